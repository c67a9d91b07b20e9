// KD20's command states: every command that the menus and the toolbar of the
// main window show asks a state handler, and the commands that need a chip,
// a selection or a free oscilloscope channel are greyed without one.
#include "app/ui/tests/ViewFixture.h"
#include "cam/tests/RecordingOpener.h"

#include "app/SelectionManager.h"
#include "app/ui/KD20Commands.h"
#include "cam/CamDialog.h"
#include "circuit/ChipManager.h"
#include "foundation/ui/CommandTable.h"
#include "platform/Folders.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

using namespace kd20;

namespace {

// The command actions of a menu and its submenus.
void CollectMenu(QMenu* menu, std::vector<QAction*>& out) {
    for (QAction* a : menu->actions()) {
        if (a->menu())
            CollectMenu(a->menu(), out);
        else if (!a->isSeparator())
            out.push_back(a);
    }
}

SelectionManager& Selection() {
    return Singleton<SelectionManager>::Instance();
}

} // namespace

class CommandRulesTest : public ViewShellTest {
protected:
    CommandTable& Commands() { return m_app->Commands(); }
    bool Enabled(int id) {
        Commands().UpdateStates();
        return Commands().Action(id)->isEnabled();
    }
};

TEST_F(CommandRulesTest, EveryMenuAndToolbarCommandAsksAStateHandler) {
    Open("zephan_gain_chain.kd2");
    std::vector<QAction*> actions;
    for (QAction* a : m_app->MainFrame()->menuBar()->actions())
        if (a->menu())
            CollectMenu(a->menu(), actions);
    const size_t inMenus = actions.size();
    for (QToolBar* bar : m_app->MainFrame()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator())
                actions.push_back(a);
    ASSERT_GT(inMenus, 0u);
    ASSERT_GT(actions.size(), inMenus) << "the toolbar has commands";
    std::set<int> seen;
    for (QAction* a : actions) {
        bool isCommand = false;
        const int id = a->data().toInt(&isCommand);
        ASSERT_TRUE(isCommand && id != 0) << a->text().toStdString() << ": not a command";
        EXPECT_EQ(Commands().Action(id), a) << id << ": not the table's action";
        EXPECT_TRUE(Commands().HasStateHandler(id)) << id << " " << a->text().toStdString();
        seen.insert(id);
    }
    // The chip types, the Tools items and the recent files are among them.
    EXPECT_TRUE(seen.count(ID_CHIP_TYPE_FIRST) && seen.count(ID_CHIP_TYPE_FIRST + 12));
    EXPECT_TRUE(seen.count(ID_TOOL_ITEM_0));
    EXPECT_TRUE(seen.count(ID_ACTIVE_CHIP_SETTINGS));
}

// A command without a handler is one of a part not built yet: greyed, and
// choosing it (or its shortcut) does nothing.
TEST_F(CommandRulesTest, CommandsNotBuiltYetAreGreyed) {
    Open("zephan_gain_chain.kd2");
    m_app->Commands().Execute(ID_SELECT_ALL);
    for (int id : Commands().Ids()) {
        if (Commands().HasHandler(id) || !Commands().Action(id))
            continue;
        EXPECT_FALSE(Enabled(id)) << id;
        EXPECT_FALSE(Commands().Execute(id)) << id;
    }
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    EXPECT_EQ(Commands().Action(ID_EDIT_UNDO)->text().toStdString(), "Undo Unavailable");
}

// The check sheet (F4) and Save all CAMs are File menu commands, in no other menu (texts
// without their shortcuts).
TEST_F(CommandRulesTest, CheckSheetAndSaveAllCamsAreInTheFileMenu) {
    Open("zephan_gain_chain.kd2");
    std::map<std::string, std::vector<std::string>> texts; // menu title -> item texts
    for (QAction* a : m_app->MainFrame()->menuBar()->actions()) {
        if (!a->menu())
            continue;
        std::vector<QAction*> items;
        CollectMenu(a->menu(), items);
        for (QAction* item : items)
            texts[a->text().toStdString()].push_back(
                item->text().section('\t', 0, 0).toStdString());
    }
    for (const std::string item : {"&Check Sheet...", "Save all &CAMs to file..."})
        for (const auto& [menu, items] : texts)
            EXPECT_EQ(std::count(items.begin(), items.end(), item), menu == "&File" ? 1 : 0)
                << menu << ": " << item;
}

TEST_F(CommandRulesTest, ChipSelectionAndChannelRules) {
    Open("zephan_gain_chain.kd2");
    // Greyed without a chip, enabled with one.
    const int needChip[] = {
        ID_INSERT_NEW_CAM,     ID_ACTIVE_CHIP_SETTINGS,    ID_WRITE_CONFIG_SERIAL,
        ID_WRITE_CONFIG_FILE,  ID_CREATE_SIGNAL_GENERATOR, ID_BEGIN_SIMULATION,
        ID_CREATE_SCOPE_PROBE, ID_SETUP_SIMULATION,        ID_ALGORITHMIC_METHOD};
    // Greyed without a selection as well.
    const int needSelection[] = {ID_DELETE, ID_WRITE_CONFIG_SERIAL_SELECTED,
                                 ID_WRITE_CONFIG_FILE_SELECTED};
    Selection().Clear();
    for (int id : needChip)
        EXPECT_TRUE(Enabled(id)) << id << " with a chip";
    for (int id : needSelection)
        EXPECT_FALSE(Enabled(id)) << id << " without a selection";
    Commands().Execute(ID_SELECT_ALL);
    for (int id : needSelection)
        EXPECT_TRUE(Enabled(id)) << id << " with a selection";

    // Every channel taken: no new scope probe; one free again: there is.
    SchematicSheet& sheet = Sheet();
    std::vector<int> taken;
    while (int channel = sheet.TakeScopeChannel())
        taken.push_back(channel);
    EXPECT_FALSE(Enabled(ID_CREATE_SCOPE_PROBE));
    EXPECT_TRUE(Enabled(ID_CREATE_SIGNAL_GENERATOR));
    ASSERT_FALSE(taken.empty());
    sheet.FreeScopeChannel(taken.back());
    EXPECT_TRUE(Enabled(ID_CREATE_SCOPE_PROBE));

    // No chip: the chip commands and the selected-chip writes are greyed;
    // the others keep working.
    Selection().Clear();
    Singleton<ChipManager>::Instance().DeleteAllChips();
    QApplication::processEvents();
    ASSERT_EQ(Singleton<ChipManager>::Instance().GetCount(), 0);
    Commands().Execute(ID_SELECT_ALL);
    for (int id : needChip)
        EXPECT_FALSE(Enabled(id)) << id << " without a chip";
    for (int id : {ID_WRITE_CONFIG_SERIAL_SELECTED, ID_WRITE_CONFIG_FILE_SELECTED})
        EXPECT_FALSE(Enabled(id)) << id << " without a chip";
    for (int id : std::vector<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_ZOOM_IN, ID_CHIP_TYPE_FIRST,
                                   ID_GET_NEW_CHIP, ID_PREFERENCES, ID_CHECK_SHEET})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Commands().Execute(ID_INSERT_NEW_CAM)) << "a greyed command does not run";
}

// Help > Help Topics opens the help's contents page beside the program with the
// desktop's handler; every page it links to is there too. Without the page or
// a handler the user is told.
TEST_F(CommandRulesTest, HelpTopicsOpensTheContentsPage) {
    Open("zephan_gain_chain.kd2");
    const std::string folder = KV_SOURCE_DIR "/app/ui/";
    const std::string contents = folder + "help/KD20_Contents.html";
    Folders::SetProgramFolder(folder);
    std::vector<std::string> opened;
    auto& services = Singleton<CamDialogServices>::Instance();
    services.documentOpener = std::make_unique<RecordingOpener>(opened);
    EXPECT_TRUE(Enabled(ID_HELP_TOPICS));
    Records().ClearRecords();
    ASSERT_TRUE(Commands().Execute(ID_HELP_TOPICS));
    EXPECT_EQ(opened, std::vector<std::string>{contents});
    EXPECT_TRUE(Boxes().empty());

    std::ifstream in(contents);
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = text.str();
    const std::regex link("href=\"([^\"#]+)");
    int pages = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link);
         it != std::sregex_iterator(); ++it, ++pages)
        EXPECT_TRUE(std::filesystem::is_regular_file(folder + "help/" + (*it)[1].str()))
            << (*it)[1].str();
    EXPECT_GE(pages, 2);

    const std::string failed = "box KorvaneDesigner2|30|Failed to launch help. -> ok";
    services.documentOpener.reset();
    Commands().Execute(ID_HELP_TOPICS);
    EXPECT_EQ(Boxes(), std::vector<std::string>{failed});
    services.documentOpener = std::make_unique<RecordingOpener>(opened);
    Folders::SetProgramFolder(KV_BINARY_DIR "/no-such-folder/");
    Records().ClearRecords();
    Commands().Execute(ID_HELP_TOPICS);
    EXPECT_EQ(Boxes(), std::vector<std::string>{failed}) << "no page installed";
    EXPECT_EQ(opened.size(), 1u);
    services.documentOpener.reset();
    Folders::SetProgramFolder(KV_BINARY_DIR "/bin");
}

// Ctrl+Shift+Alt+A draws every obstacle rectangle on the sheet with a white
// pen; the next repaint takes them away.
TEST_F(CommandRulesTest, ShowObstaclesDrawsTheObstacleRectangles) {
    Open("zephan_gain_chain.kd2");
    View().PaintSheet();
    const AvoidanceList& obstacles = *Sheet().GetAvoidanceObjects();
    ASSERT_FALSE(obstacles.empty());
    // A corner of a record that lies in the window, away from white drawings.
    const QImage before = View().BackBuffer();
    std::optional<QPoint> corner;
    for (const AvoidanceObject& record : obstacles) {
        DRect r = record.rect;
        r.NormalizeRect();
        const IRect d = Sheet().GetLayer().WorldToDeviceRect(r, true);
        const QPoint p(static_cast<int>(d.left), static_cast<int>(d.top));
        if (before.rect().contains(p) && (before.pixel(p) & 0xFFFFFF) != 0xFFFFFF) {
            corner = p;
            break;
        }
    }
    ASSERT_TRUE(corner.has_value());
    QTest::keyClick(Viewport(), Qt::Key_A,
                    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(View().BackBuffer().pixel(*corner) & 0xFFFFFF, 0xFFFFFFu);
    View().PaintSheet();
    EXPECT_EQ(View().BackBuffer().pixel(*corner), before.pixel(*corner));
}
