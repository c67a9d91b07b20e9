// A CAM's own commands through KD20's window (offscreen): its context menu on
// a right click, "C Code Functions", "Save CAM to File...", the documentation,
// the CAB locks and the developer switch of its information text.
#include "app/ui/tests/ViewFixture.h"

#include "app/SelectionManager.h"
#include "app/ShellRules.h"
#include "app/ui/CKD20View.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/KD20Commands.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "foundation/ui/CommandTable.h"
#include "foundation/ui/UiFeedback.h"
#include "simulator/DisplayText.h"

#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWhatsThis>

#include <filesystem>
#include <regex>

using namespace kd20;

namespace {

QPoint CentreOf(const IRect& r) {
    return QPoint(static_cast<int>((r.left + r.right) / 2),
                  static_cast<int>((r.top + r.bottom) / 2));
}

class CamCommandsUiTest : public ViewShellTest {
protected:
    // Right click on the CAM, choosing the menu item; the menu's record.
    std::string RightClickChoosing(CAMg* cam, const std::string& item) {
        Records().ClearRecords();
        Records().SetScript({"menu " + item});
        const QPoint at = CentreOf(cam->GetSymbolExtent());
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(Viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(Viewport(), Qt::RightButton, {}, at);
        QApplication::processEvents(); // the chosen command is posted
        const auto menus = Records().RecordsStartingWith("menu ");
        return menus.empty() ? std::string() : menus.front();
    }
};

} // namespace

TEST_F(CamCommandsUiTest, TheCamMenuAndItsCommands) {
    Open("zephan_gain_chain.kd2");
    const std::vector<CAMg*> cams = PlainCams();
    ASSERT_FALSE(cams.empty());
    CAMg* cam = cams[0];

    // The menu of one CAM.
    std::string menu = RightClickChoosing(cam, "none");
    EXPECT_EQ(menu.rfind("menu CAM Context Menu|CAM Settings|C Code Functions|CAM "
                         "Documentation|Lock CAM Location|Chip Settings|",
                         0),
              0u)
        << menu;
    EXPECT_NE(menu.find("|Save CAM to File..."), std::string::npos) << menu;
    EXPECT_EQ(menu.substr(menu.size() - 8), " -> none") << menu;

    // CAM Settings runs the parameter dialog (cancelled here: the CAM stays as it was).
    const std::string name = cam->GetUserVisibleInstanceName();
    menu = RightClickChoosing(cam, "CAM Settings");
    EXPECT_EQ(menu.substr(menu.size() - 16), " -> CAM Settings") << menu;
    EXPECT_EQ(Records().RecordsStartingWith("dialog Set CAM Parameters").size(), 1u)
        << ::testing::PrintToString(Records().Records());
    EXPECT_EQ(cam->GetUserVisibleInstanceName(), name);
    EXPECT_EQ(cam->GetOwner(), Singleton<ChipManager>::Instance().GetChips().front());

    // C Code Functions opens the CAM's C code dialog.
    Records().ClearRecords();
    menu = RightClickChoosing(cam, "C Code Functions");
    EXPECT_EQ(menu.substr(menu.size() - 20), " -> C Code Functions") << menu;
    const auto dialogs = Records().RecordsStartingWith(
        "dialog \"" + cam->GetUserVisibleInstanceName() + "\" C Code Functions");
    EXPECT_EQ(dialogs.size(), 1u) << ::testing::PrintToString(Records().Records());

    // Save CAM to File... writes the module where the user chose.
    const std::string path = Path("Saved.cam");
    Records().ClearRecords();
    Records().SetScript({"menu Save CAM to File...", "file " + path});
    const QPoint at = CentreOf(cam->GetSymbolExtent());
    QTest::mousePress(Viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(Viewport(), Qt::RightButton, {}, at);
    QApplication::processEvents();
    const auto files = Records().RecordsStartingWith("file ");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find(cam->GetModuleId() + ".cam -> " + path), std::string::npos) << files[0];
    ASSERT_TRUE(std::filesystem::exists(path));
    CAMg copy("copy", nullptr);
    ASSERT_EQ(copy.LoadCAMFromFile(path), 0) << copy.GetMessageText();
    EXPECT_EQ(copy.GetModuleId(), cam->GetModuleId());

    // The documentation: a test module has none, and the user is told.
    Records().ClearRecords();
    RightClickChoosing(cam, "CAM Documentation");
    const auto boxes = Records().RecordsStartingWith("box ");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Documentation for this CAM is not available"), std::string::npos)
        << boxes[0];
}

TEST_F(CamCommandsUiTest, LocksThroughTheCommandTableAndTheDiagnosticSwitch) {
    Open("zephan_gain_chain.kd2");
    CAMg* cam = PlainCams().front();
    auto* owner = dynamic_cast<chip*>(cam->GetOwner());
    ASSERT_NE(owner, nullptr);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, CentreOf(cam->GetSymbolExtent()));
    ASSERT_TRUE(Singleton<SelectionManager>::Instance().IsSelected(cam));
    CommandTable& c = m_app->Commands();
    EXPECT_TRUE(c.Execute(CAMg::kCmdLockInPresentCab));
    EXPECT_TRUE(cam->lockedInPresentCab);
    EXPECT_EQ(owner->cabLockCount, 1);
    EXPECT_TRUE(c.Execute(CAMg::kCmdNotLocked));
    EXPECT_EQ(owner->cabLockCount, 0);

    // Ctrl+Alt+F12 adds the module id to the information text.
    EXPECT_EQ(cam->GetInfoText().find("File = "), std::string::npos);
    ASSERT_TRUE(c.Execute(ID_DEV_CAM_TEXT));
    EXPECT_NE(cam->GetInfoText().find("\n\nFile = " + cam->GetModuleId()), std::string::npos);
    ASSERT_TRUE(c.Execute(ID_DEV_CAM_TEXT));
    EXPECT_EQ(cam->GetInfoText().find("File = "), std::string::npos);
}

namespace {
// Answers every dialog with the button of the script (STEP, else RUN) and
// keeps what each "Text Display" showed: its title, text, owner and buttons.
class TextDisplayInspector : public TestModeFeedback {
public:
    struct Shown {
        std::string title, text, buttons;
        bool owned = false;
    };
    int RunDialog(QDialog& dialog) override {
        Shown shown;
        shown.title = dialog.windowTitle().toStdString();
        shown.owned = dialog.parentWidget() != nullptr;
        if (auto* box = dialog.findChild<QPlainTextEdit*>())
            shown.text = box->toPlainText().toStdString();
        QPushButton* press = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
            shown.buttons += "|" + b->text().toStdString() + (b->isDefault() ? "*" : "");
            if (b->text() == (pressRun ? "RUN" : "STEP"))
                press = b;
        }
        shows.push_back(shown);
        QTimer::singleShot(0, &dialog, [press] {
            if (press)
                press->click();
        });
        return dialog.exec();
    }
    bool pressRun = false;
    std::vector<Shown> shows;
};
} // namespace

// Ctrl+Alt+F10 switches the equation display on and off: while it is on, a
// run of a CAM's dialog equations first shows its whole program (the
// declarations and the script) in the "Text Display" window, owned by no
// window, which STEP and RUN close. Ctrl+Alt+F11 toggles the CAM menu's switch.
TEST_F(CamCommandsUiTest, TheEquationDisplaySwitchShowsEachProgramBeforeItRuns) {
    Open("zephan_gain_chain.kd2");
    CAMg* cam = PlainCams().front();
    CommandTable& c = m_app->Commands();
    // Each also with Shift: under X, Ctrl+Alt+F1 to F12 switch virtual terminals.
    for (auto [id, key] : {std::pair{int(ID_DEV_CAM_TEXT), "F12"}, {int(ID_DEV_DOWNLOAD), "F9"},
                           {int(ID_DEV_DIALOG_EQUATIONS), "F10"}, {int(ID_DEV_CAM_MENU), "F11"}})
        EXPECT_EQ(c.Action(id)->shortcuts(),
                  (QList<QKeySequence>{QKeySequence(QString("Ctrl+Alt+") + key),
                                       QKeySequence(QString("Ctrl+Shift+Alt+") + key)}))
            << id;
    TextDisplayInspector inspector;
    InstallUiFeedback(&inspector);
    cam->runDialogEquations();
    EXPECT_TRUE(inspector.shows.empty()) << "off at start";

    QTest::keyClick(Viewport(), Qt::Key_F10, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(View().GetSheet().IsEquationDisplayOn());
    EXPECT_TRUE(c.StateOf(ID_DEV_DIALOG_EQUATIONS).checked);
    cam->runDialogEquations();
    ASSERT_FALSE(inspector.shows.empty());
    const TextDisplayInspector::Shown& first = inspector.shows.front();
    EXPECT_EQ(first.title, "Text Display");
    EXPECT_FALSE(first.owned);
    EXPECT_EQ(first.buttons, "|RUN|STEP*");
    // The last program shown is the last one run, line by line (the text box
    // gives its lines back ended by a newline each).
    std::string lines = DisplayText::FormatLines(cam->GetDialogProgramText());
    for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at))
        lines.erase(at, 1);
    EXPECT_EQ(inspector.shows.back().text, lines);
    const std::size_t shown = inspector.shows.size();
    inspector.pressRun = true;
    cam->runDialogEquations();
    EXPECT_EQ(inspector.shows.size(), 2 * shown) << "RUN closes it as well";

    // The boxes had the keyboard: the main window has it back.
    m_app->MainFrame()->activateWindow();
    QApplication::setActiveWindow(m_app->MainFrame());
    QTest::keyClick(Viewport(), Qt::Key_F10,
                    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_FALSE(View().GetSheet().IsEquationDisplayOn());
    cam->runDialogEquations();
    EXPECT_EQ(inspector.shows.size(), 2 * shown) << "off again";
    InstallUiFeedback(m_app->TestMode());

    EXPECT_FALSE(View().GetSheet().IsCamMenuSwitchOn());
    QTest::keyClick(Viewport(), Qt::Key_F11, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(View().GetSheet().IsCamMenuSwitchOn());
    EXPECT_TRUE(c.StateOf(ID_DEV_CAM_MENU).checked);
    QTest::keyClick(Viewport(), Qt::Key_F11, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(View().GetSheet().IsCamMenuSwitchOn());
}

// Help > What's This? (Shift+F1) starts the context-help mode; a click on an
// object of the sheet then shows that object's topic, elsewhere the sheet's.
TEST_F(CamCommandsUiTest, WhatsThisShowsTheTopicOfTheObjectUnderTheCursor) {
    Open("zephan_gain_chain.kd2");
    CAMg* cam = PlainCams().front();
    CommandTable& c = m_app->Commands();
    c.UpdateStates();
    QAction* whatsThis = c.Action(ID_CONTEXT_HELP);
    EXPECT_TRUE(whatsThis->isEnabled());
    EXPECT_EQ(whatsThis->shortcut(), QKeySequence("Shift+F1"));
    const QPoint at = CentreOf(cam->GetSymbolExtent());
    CMainFrame& frame = *m_app->MainFrame();
    EXPECT_EQ(frame.ContextHelpTextAt(Viewport()->mapToGlobal(at)).toStdString(),
              WhatsThisTopicText(1527));
    auto* owner = dynamic_cast<chip*>(cam->GetOwner());
    ASSERT_NE(owner, nullptr);
    // A point of the sheet outside every chip.
    QPoint empty(2, 2);
    EXPECT_EQ(frame.ContextHelpTextAt(Viewport()->mapToGlobal(empty)).toStdString(),
              WhatsThisTopicText(1530));

    ASSERT_TRUE(c.Execute(ID_CONTEXT_HELP));
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode()) << "one click answers";
    bool popup = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        popup = popup || (w->isVisible() && QString(w->metaObject()->className()) == "QWhatsThat");
    EXPECT_TRUE(popup);
    EXPECT_FALSE(Singleton<SelectionManager>::Instance().IsSelected(cam))
        << "the click went to the help, not to the sheet";
    QWhatsThis::hideText();
    // A command's button shows its status text.
    EXPECT_EQ(c.Action(ID_FILE_NEW)->whatsThis(), "Create a new circuit");
    EXPECT_EQ(c.Action(ID_CREATE_SCOPE_PROBE)->whatsThis(), "Create Oscilloscope Probe");
}

// Under Ctrl+Alt+F12 the information text of a CAM in a chip tells, after its
// capacitors, where each of its sub-netlists was routed: the CAB's location and
// the CAM's components with the chip's, two to a line.
TEST_F(CamCommandsUiTest, TheDiagnosticSwitchShowsWhereTheSubNetlistsWereRouted) {
    Open("zephan_gain_chain.kd2");
    CAMg* cam = PlainCams().front();
    ASSERT_NE(dynamic_cast<chip*>(cam->GetOwner()), nullptr);
    CommandTable& c = m_app->Commands();
    ASSERT_TRUE(c.Execute(ID_DEV_CAM_TEXT));
    const std::string text = cam->GetInfoText();
    ASSERT_TRUE(c.Execute(ID_DEV_CAM_TEXT));
    const std::string capacitors = cam->GetCapacitorListText();
    const std::size_t from = text.find(capacitors);
    const std::size_t to = text.find("\n\nFile = " + cam->GetModuleId());
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string routes = text.substr(from + capacitors.size(), to - from - capacitors.size());
    ASSERT_FALSE(cam->routerCellNumbers.empty());
    const std::regex one("\n\nCab Location = CL(01|11|10|00)"
                         "(\n     [^ \n]+ -> [^ \n]+(        [^ \n]+ -> [^ \n]+)?)+");
    std::smatch m;
    std::string rest = routes;
    std::size_t found = 0;
    while (std::regex_search(rest, m, one, std::regex_constants::match_continuous)) {
        ++found;
        rest = m.suffix();
    }
    EXPECT_EQ(rest, "") << routes;
    EXPECT_EQ(found, cam->routerCellNumbers.size()) << routes;
}
