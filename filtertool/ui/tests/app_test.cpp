// KorvaneFilter's start-up, command line, title and documents, driven through the
// program's own commands with the test mode answering the dialogs.
#include "FilterFixture.h"

#include "filtertool/ui/FilterCommands.h"

#include <QAction>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <fstream>
#include <sstream>

namespace kfilter {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> MenuTexts(QMenuBar* bar) {
    std::vector<std::string> texts;
    for (QAction* menu : bar->actions()) {
        texts.push_back(menu->text().toStdString());
        for (QAction* item : menu->menu()->actions())
            texts.push_back(
                "  " + (item->menu() ? item->menu()->title() : item->text()).toStdString());
    }
    return texts;
}

TEST_F(FilterAppTest, StartsWithANewDocument) {
    ASSERT_TRUE(Start({"-nosplash"}));
    CKorvaneFilterDoc& doc = m_app->Document();
    EXPECT_EQ(doc.GetTitle(), "DudurAva");
    EXPECT_EQ(doc.GetInstanceCount(), 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(m_app->MainFrame()->windowTitle().toStdString(),
              "DudurAva - Filter Instance 1 of 1 (filt0) - KorvaneFilter");
    // The form shows the default low pass.
    EXPECT_EQ(View().Edit(1038)->text(), "1 k");
    EXPECT_EQ(View().Edit(1036)->text(), "4 k");
    EXPECT_EQ(View().Edit(1021)->text(), "30 ");
    EXPECT_FALSE(View().Edit(1040)->isEnabled());
    // Not linked to KD20 (no process id), the program's own link is installed: the chip list
    // offers only "Connect..."; the link's commands are there and disabled.
    EXPECT_TRUE(Designer().IsAvailable());
    EXPECT_FALSE(Designer().IsLinked());
    auto* chips = qobject_cast<QComboBox*>(View().Control(1234));
    EXPECT_EQ(chips->count(), 1);
    EXPECT_EQ(chips->itemText(0), "Connect...");
    EXPECT_TRUE(chips->isEnabled());
    EXPECT_EQ(chips->toolTip(), "");
    m_app->Commands().UpdateStates();
    for (int id : {ID_LOAD_INSTANCES, ID_SEND_FILTER, ID_UPDATE_FILTER})
        EXPECT_FALSE(m_app->Commands().Action(id)->isEnabled()) << id;
    EXPECT_TRUE(m_app->Commands().Action(ID_NEW_INSTANCE)->isEnabled());
    // Save is enabled only while the document is modified.
    EXPECT_FALSE(m_app->Commands().Action(ID_FILE_SAVE)->isEnabled());
}

TEST_F(FilterAppTest, MenusToolbarAndTheHiddenEditor) {
    ASSERT_TRUE(Start());
    const std::vector<std::string> menus = MenuTexts(m_app->MainFrame()->menuBar());
    const std::vector<std::string> expected = {
        "&File", "  New", "  &Open...", "  &Save", "  Save &As...", "  ",
        "  Export", "  Print", "  Print Preview", "  ", "  E&xit", "&View",
        "  Frequency/Phase (&Bode Plot)", "  &Pole Zero Plot", "  ", "  &Zoom Fit",
        "  Zoom &Area", "  Pan Area", "  ", "  &Toolbar", "  &Status Bar", "&Target",
        "  &Send Filter to KorvaneDesigner2", "  Update Filter from KorvaneDesigner2", "  ",
        "  New &Filter Instance", "  &Load Filter Instances from KorvaneDesigner2",
        "  &Manage Filter Instances", "&Settings", "  &Preferences", "&Help",
        "  &Help Topics", "  &What's This? (Context Help)", "  ",
        "  &About KorvaneFilter..."};
    EXPECT_EQ(menus, expected);
    // Preferences has nothing to set: it is greyed, not an item that does nothing.
    m_app->Commands().UpdateStates();
    EXPECT_FALSE(m_app->Commands().Action(ID_PREFERENCES)->isEnabled());
    // The five buttons with a text beside the image.
    QToolBar* bar = m_app->MainFrame()->findChild<QToolBar*>("Toolbar128");
    auto* send = qobject_cast<QToolButton*>(
        bar->widgetForAction(m_app->Commands().Action(ID_SEND_FILTER)));
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->text(), "To KorvaneDesigner2");
    EXPECT_EQ(send->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

// The hidden editor is switched on in the file the README names, as a user does it by hand.
TEST_F(FilterAppTest, TheTransferFunctionEditorNeedsTheHiddenFeature) {
    std::ifstream readme(KV_SOURCE_DIR "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    const std::string all = text.str();
    const std::size_t feature = all.find("`TransferFunctionEditor`");
    ASSERT_NE(feature, std::string::npos);
    const std::string folder = "$XDG_CONFIG_HOME/Korvane/";
    const std::size_t at = all.find(folder, feature);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = all.find('`', at);
    const std::string named = all.substr(at + folder.size(), end - at - folder.size());
    ASSERT_TRUE(Folders::EnsureFolder(Folders::ConfigFolder()));
    std::ofstream(Folders::ConfigFolder() + named) << "[HiddenFeatures]\n"
                                                      "TransferFunctionEditor=ENABLED\n";
    ASSERT_TRUE(Start());
    EXPECT_EQ(Folders::ConfigFolder() + named, Folders::ProfileIniPath());
    const std::vector<std::string> menus = MenuTexts(m_app->MainFrame()->menuBar());
    EXPECT_NE(std::find(menus.begin(), menus.end(), "  Transfer &Function"), menus.end());
}

TEST_F(FilterAppTest, CommandLineOpensAFileAndKnowsTheSwitches) {
    // A document written by the engine, opened from the command line.
    {
        CKorvaneFilterDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.GetFilter(-1).SetHighPass(500, 1, 100, 40));
        ASSERT_TRUE(doc.GetFilter(-1).Design());
        ASSERT_TRUE(doc.OnSaveDocument(Path("highpass.fd2")));
    }
    ASSERT_TRUE(Start({"-nosplash", "--nocrashhandler", "-unknownflag", Path("highpass.fd2")}));
    EXPECT_EQ(m_app->Document().GetTitle(), "highpass.fd2");
    EXPECT_EQ(ActiveFilter().FilterType, kHighPass);
    EXPECT_EQ(View().Edit(1038)->text(), "500 ");
    EXPECT_TRUE(m_app->CommandLine().nocrashhandler);
    EXPECT_FALSE(m_app->IsLinked());
}

TEST_F(FilterAppTest, AFileThatCannotBeOpenedEndsTheStartUp) {
    Script({"ok"});
    EXPECT_FALSE(Start({Path("missing.fd2")}));
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Can't open file " + Path("missing.fd2") + ", error = 2"),
              std::string::npos)
        << boxes[0];
}

TEST_F(FilterAppTest, AToolStartedByKD20ImportsInsteadOfOpening) {
    FakeDesigner designer;
    designer.chips.push_back({"Chip1", "", {{"Clock 0", 4000}}});
    InstallFilterDesigner(&designer);
    {
        CKorvaneFilterDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        ASSERT_TRUE(doc.OnSaveDocument(Path("other.fd2")));
    }
    // "/processid:N" is one of the system's switches; "/home/..." paths are files.
    ASSERT_TRUE(Start({"/PROCESSID:42", Path("other.fd2")}));
    EXPECT_EQ(designer.calls.front(), "Attach 42");
    EXPECT_TRUE(m_app->IsLinked());
    EXPECT_EQ(m_app->Document().GetTitle(), "DudurAva"); // the file is not opened
    // The new document's instance took the first chip of KD20 as its target.
    ASSERT_EQ(m_app->Document().GetChipGuids(-1).size(), 1u);
    EXPECT_EQ(m_app->Document().GetChipGuids(-1)[0], designer.chips[0].guid);
}

TEST_F(FilterAppTest, SavesAndOpensDocuments) {
    ASSERT_TRUE(Start());
    EnterParameter(1038, "2k");
    ASSERT_TRUE(m_app->Document().IsModified());
    m_app->Commands().UpdateStates();
    EXPECT_TRUE(m_app->Commands().Action(ID_FILE_SAVE)->isEnabled());
    // Save of an untitled document asks for a name; the extension is added.
    Answer("file " + Path("mine"));
    ASSERT_TRUE(Execute(ID_FILE_SAVE));
    EXPECT_EQ(m_app->Document().GetPathName(), Path("mine.fd2"));
    EXPECT_FALSE(m_app->Document().IsModified());
    EXPECT_NE(ReadFile(Path("mine.fd2")).find("<CenterFreq>2000.000000</CenterFreq>"),
              std::string::npos);
    EXPECT_EQ(m_app->MainFrame()->windowTitle().toStdString(),
              "mine.fd2 - Filter Instance 1 of 1 (filt0) - KorvaneFilter");
    // New asks nothing while unmodified; Open brings the file back.
    ASSERT_TRUE(Execute(ID_FILE_NEW));
    EXPECT_EQ(ActiveFilter().CenterFreq, 1000);
    Answer("file " + Path("mine.fd2"));
    ASSERT_TRUE(Execute(ID_FILE_OPEN));
    EXPECT_EQ(ActiveFilter().CenterFreq, 2000);
    EXPECT_EQ(View().Edit(1038)->text(), "2 k");
    // A modified document asks before New; Cancel keeps it.
    EnterParameter(1038, "3k");
    Answer("cancel");
    Execute(ID_FILE_NEW);
    EXPECT_EQ(ActiveFilter().CenterFreq, 3000);
    EXPECT_NE(Boxes().back().find("Save changes to mine.fd2?"), std::string::npos);
    // A malformed file is refused and the document kept.
    std::ofstream(Path("bad.fd2")) << "garbage";
    Answer("file " + Path("bad.fd2"));
    Answer("no");
    Answer("ok");
    Execute(ID_FILE_OPEN);
    EXPECT_EQ(ActiveFilter().CenterFreq, 3000);
    EXPECT_NE(Boxes().back().find("Corrupted file and/or invalid file format."),
              std::string::npos)
        << Boxes().back();
}

TEST_F(FilterAppTest, AboutShowsTheProductVersion) {
    ASSERT_TRUE(Start());
    Answer("dialog OK");
    ASSERT_TRUE(Execute(ID_APP_ABOUT));
    CAboutDlg about;
    auto* version = about.findChild<QLabel*>("version");
    EXPECT_EQ(version->text().toStdString(),
              "Version " + ModuleVersion().GetValue("ProductVersion"));
    EXPECT_EQ(Records().RecordsStartingWith("dialog About KorvaneFilter -> OK").size(), 1u);
}

} // namespace
} // namespace kfilter
