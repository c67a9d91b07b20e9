/*
 * Runs the whole application inside the test process and checks it from its start to its exit. A
 * test usually calls Start with the command line, then drives m_app through commands, close
 * requests or direct calls to the document. Message boxes and scripted dialogs take their answers
 * from a script, which must be set before the step that opens them, and they leave text records
 * that Boxes() and Records() give back. The ini file and the recovery folder carry state between a
 * test and the application, so they are filled before Start and read after the close or the answer
 * under test.
 */
#include "app/ui/tests/ShellFixture.h"

#include "app/ui/CKD20View.h"
#include "app/ui/KD20Commands.h"
#include "app/ui/SimulationUi.h"
#include "app/ui/StartupDialogs.h"

#include "foundation/ui/CommandTable.h"
#include "foundation/ui/GuardedApplication.h"
#include "simulator/ui/oScopeWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace kd20;

TEST_F(ShellTest, StartsWithAnUntitledCircuitAndTheMenus) {
    ASSERT_TRUE(Start({}));
    CMainFrame* frame = m_app->MainFrame();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Untitled - KorvaneDesigner2");
    EXPECT_FALSE(m_app->Document()->IsModified());
    CommandTable& c = m_app->Commands();
    // Refreshes the enabled states that the checks below read.
    c.UpdateStates();
    // Commands of parts that are not built are present and disabled, and so
    // are those that cannot work now (Delete without a selection).
    for (int id : std::vector<int>{ID_DELETE, ID_CUT})
        EXPECT_FALSE(c.Action(id)->isEnabled()) << id;
    for (int id :
         std::vector<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_ZOOM_IN, ID_ZOOM_OUT, ID_APP_ABOUT,
                          ID_BEGIN_SIMULATION, ID_CREATE_SCOPE_PROBE, ID_OSCILLOSCOPE,
                          ID_SELECT_ALL, ID_INSERT_NEW_CAM, ID_FILE_PRINT})
        EXPECT_TRUE(c.Action(id)->isEnabled()) << id;
    EXPECT_EQ(c.Action(ID_EDIT_UNDO)->text(), "Undo Unavailable");
    // A disabled command can still be asked for by its id; Execute then does nothing useful and
    // must say so by returning false.
    EXPECT_FALSE(c.Execute(ID_EDIT_UNDO));
    // The chip-type submenu: thirteen part names and "Help me choose...".
    ASSERT_NE(frame->ChipTypeMenu(), nullptr);
    const QList<QAction*> chips = frame->ChipTypeMenu()->actions();
    // Thirteen parts and one help entry make 14. The ASSERT guards the indexes up to 13 below.
    ASSERT_EQ(chips.size(), 14);
    EXPECT_EQ(chips[0]->text(), "KV641R4");
    EXPECT_EQ(chips[12]->text(), "KV575R4");
    EXPECT_EQ(chips[13]->text(), "Help me choose...");
}

TEST_F(ShellTest, ZoomCommandsStepAndStopAtTheLimits) {
    ASSERT_TRUE(Start({}));
    CKD20View* view = m_app->View();
    CommandTable& c = m_app->Commands();
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0);
    c.Execute(ID_ZOOM_IN);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 2.0);
    // Already at the upper limit, so a second step in must change nothing.
    c.Execute(ID_ZOOM_IN);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 2.0);
    // Four steps out from 2.0 must end at 1/3. The key press below then goes one step in to 1/2,
    // so it also shows that the way back from the limit works.
    for (int i = 0; i < 4; ++i)
        c.Execute(ID_ZOOM_OUT);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 1.0 / 3.0);
    // The keys of the accelerator table reach the same commands.
    QApplication::setActiveWindow(m_app->MainFrame());
    // Qt matches a window's shortcuts only while that window is active, so the window is activated
    // and the view focused before the key is sent.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_I);
    EXPECT_DOUBLE_EQ(view->GetZoom(), 0.5);
}

TEST_F(ShellTest, WindowPlacementIsSavedAndRestored) {
    {
        // The inner block ends this Profile before Start, so the application opens the file after
        // the seeding is finished.
        Profile p(Folders::ProfileIniPath());
        for (auto [k, v] : {std::pair{"flags", 0},
                            {"showCmd", 1},
                            {"x1", 40},
                            {"y1", 50},
                            {"x2", 840},
                            {"y2", 650}})
            p.WriteProfileInt("Window", k, v);
    }
    ASSERT_TRUE(Start({}));
    const QRect g = m_app->MainFrame()->geometry();
    EXPECT_EQ(g.left(), 40);
    EXPECT_EQ(g.top(), 50);
    // The file stores corners, not sizes: 840 - 40 gives the width 800 and 650 - 50 the height
    // 600.
    EXPECT_EQ(g.width(), 800);
    EXPECT_EQ(g.height(), 600);
    m_app->MainFrame()->setGeometry(100, 120, 700, 500);
    m_app->MainFrame()->close();
    // Made after the close, so that it reads what the close has saved. The default -1 would show a
    // missing key.
    Profile p(Folders::ProfileIniPath());
    EXPECT_EQ(p.GetProfileInt("Window", "x1", -1), 100);
    // The stored lower edge is top plus height, 120 + 500 = 620. QRect::bottom() would give 619.
    EXPECT_EQ(p.GetProfileInt("Window", "y2", -1), 620);
    EXPECT_EQ(p.GetProfileInt("Window", "showCmd", -1), 1);
}

// With no placement saved (the first start) the window takes three quarters of the screen,
// not the few lines that its menus and toolbar need.
TEST_F(ShellTest, FirstStartOpensOnThreeQuartersOfTheScreen) {
    ASSERT_TRUE(Start({}));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect g = m_app->MainFrame()->geometry();
    // Integer arithmetic, multiplied before it is divided: a screen 1366 wide gives 4098 / 4 =
    // 1024. Writing 3 / 4 first would give 0.
    EXPECT_EQ(g.width(), screen.width() * 3 / 4);
    EXPECT_EQ(g.height(), screen.height() * 3 / 4);
}

TEST_F(ShellTest, StoredMaximizedOpensMaximizedAndMinimizedOpensNormally) {
    // Of the stored values, 3 must open maximized, while 2 and 6 must open as a normal window,
    // never minimized.
    for (int stored : {3, 2, 6}) {
        {
            Profile p(Folders::ProfileIniPath());
            for (auto [k, v] :
                 {std::pair{"flags", 0}, {"x1", 10}, {"y1", 10}, {"x2", 500}, {"y2", 400}})
                p.WriteProfileInt("Window", k, v);
            p.WriteProfileInt("Window", "showCmd", stored);
        }
        ASSERT_TRUE(Start({}));
        EXPECT_EQ(m_app->MainFrame()->isMaximized(), stored == 3) << stored;
        EXPECT_FALSE(m_app->MainFrame()->isMinimized()) << stored;
        // Each round needs a fresh fixture. The last SetUp is matched by the TearDown that
        // GoogleTest itself calls after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(ShellTest, ReadOnlyFileQuestionOnSave) {
    ASSERT_TRUE(Start({}));
    const std::string path = Path("locked.kd2");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is made read-only.
    std::ofstream(path) << "old";
    ::chmod(path.c_str(), 0444);
    Script({}); // answers come from the recorder below
    Records().SetScript({"no"});
    // Answering no must make the save fail and leave both the permissions and the text as they
    // were.
    EXPECT_FALSE(m_app->Document()->OnSaveDocument(path));
    EXPECT_EQ((fs::status(path).permissions() & fs::perms::owner_write), fs::perms::none);
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old"); // nothing was written
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "box KorvaneDesigner2|124|The file \"locked.kd2\" is read only.  "
                              "Attempt to overwrite this file? -> no");
    Records().SetScript({"yes"});
    // Only the permission is checked: after yes the file must have become writable for its owner.
    m_app->Document()->OnSaveDocument(path);
    EXPECT_NE((fs::status(path).permissions() & fs::perms::owner_write), fs::perms::none);
    // A new path asks nothing.
    Records().ClearRecords();
    // The records were just cleared, so the loop below sees only the boxes of this save, and it
    // passes when there are none.
    m_app->Document()->OnSaveDocument(Path("new.kd2"));
    for (const std::string& b : Boxes())
        EXPECT_EQ(b.find("read only"), std::string::npos);
}

TEST_F(ShellTest, CloseRequestZeroEndsWithoutQuestion) {
    ASSERT_TRUE(Start({}));
    // Without a change there would be nothing to ask about, and the missing question would prove
    // nothing.
    m_app->Document()->SetModifiedFlag(true);
    m_app->PostCloseRequest(0);
    // The request is posted, not carried out at once, so the test must wait for the window to go.
    ASSERT_TRUE(WaitUntil([&] { return !m_app->MainFrame()->isVisible(); }));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ShellTest, CloseRequestSaveOnNeverSavedCircuitCancelledKeepsRunning) {
    ASSERT_TRUE(Start({}));
    m_app->Document()->SetModifiedFlag(true);
    Records().SetScript({"cancel"}); // the Save As dialog
    // The request -1 saves before it closes. An untitled circuit has no path, so the save has to
    // go through the Save As dialog, where the script cancels.
    m_app->PostCloseRequest(-1);
    ASSERT_TRUE(WaitUntil([&] { return !Records().RecordsStartingWith("file ").empty(); }));
    // Lets the event loop run a little longer, so that a close wrongly following the cancel would
    // happen before the check below.
    QTest::qWait(20);
    EXPECT_TRUE(m_app->MainFrame()->isVisible());
    // The first 13 characters are exactly "file Save As|"; the rest of the record is not compared.
    EXPECT_EQ(Records().RecordsStartingWith("file ").front().substr(0, 13), "file Save As|");
}

TEST_F(ShellTest, ClosingAModifiedCircuitAsksAndCancelKeepsTheWindow) {
    ASSERT_TRUE(Start({}));
    m_app->Document()->SetModifiedFlag(true);
    Records().SetScript({"cancel"});
    m_app->MainFrame()->close();
    EXPECT_TRUE(m_app->MainFrame()->isVisible());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "box KorvaneDesigner2|33|Save changes to Untitled? -> cancel");
    // The placement was saved all the same.
    Profile p(Folders::ProfileIniPath());
    // -1 is the default for a missing key, so any other value means that the placement was written
    // before the question was cancelled.
    EXPECT_NE(p.GetProfileInt("Window", "x1", -1), -1);
}

TEST_F(ShellTest, OpeningAPathWithoutTheKd2EndingIsRefused) {
    // The ending is compared with its case: "KD2" in capitals is refused.
    const std::string path = Path("circuit.KD2");
    std::ofstream(path) << "x";
    ASSERT_TRUE(Start({path}));
    // The start itself succeeds. The refusal, and the document's return to an empty path, may come
    // later, so both are waited for.
    ASSERT_TRUE(WaitUntil([&] { return !Boxes().empty(); }));
    EXPECT_EQ(Boxes()[0], "box KorvaneDesigner2|10|Invalid file type. -> ok");
    ASSERT_TRUE(WaitUntil([&] { return m_app->Document()->GetPathName().empty(); }));
}

TEST_F(ShellTest, AMissingFileOnTheCommandLineEndsTheStart) {
    // Unlike a wrong ending, which only brings a box, a missing file makes Start itself fail.
    EXPECT_FALSE(Start({Path("missing.kd2")}));
}

TEST_F(ShellTest, RegistrationSwitchesEndAtOnceWithoutWindow) {
    EXPECT_FALSE(Start({"-regserver", "-unregserver"}));
    // The application object exists even though the start ended, so it can be asked for its
    // window, which was never made.
    EXPECT_EQ(m_app->MainFrame(), nullptr);
}

TEST_F(ShellTest, RecoveryAnsweredNoIsMovedAside) {
    fs::create_directories(Folders::RecoveryFolder());
    std::ofstream(Folders::RecoveryFolder() + "Recover.kd2") << "x";
    // Set before Start, because the recovery question is asked while the application starts.
    Script({"no"});
    ASSERT_TRUE(Start({}));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes()[0], "box KorvaneDesigner2|24|KorvaneDesigner2 has detected a recovery "
                          "file.  Open the recovery? -> no");
    EXPECT_FALSE(fs::exists(Folders::RecoveryFolder() + "Recover.kd2"));
    int stamped = 0;
    // Counts names that begin with "Recover" and a space. The original "Recover.kd2" has a dot
    // there, so only the renamed file is counted.
    for (const auto& e : fs::directory_iterator(Folders::RecoveryFolder()))
        stamped += e.path().filename().string().rfind("Recover ", 0) == 0;
    EXPECT_EQ(stamped, 1);
}

TEST_F(ShellTest, RecoveryIsLeftAloneAtAnAutomatedStart) {
    fs::create_directories(Folders::RecoveryFolder());
    std::ofstream(Folders::RecoveryFolder() + "Recover.kd2") << "x";
    // An automated start has nobody to answer, so it asks nothing, shows no window and leaves the
    // recovery file for a later start.
    ASSERT_TRUE(Start({"-Automation"}));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(m_app->MainFrame()->isVisible());
    EXPECT_TRUE(fs::exists(Folders::RecoveryFolder() + "Recover.kd2"));
}

TEST_F(ShellTest, StartupDialogIsOfferedAndItsBoxTurnsItOff) {
    Script({"dialog reject"});
    // The second argument lets the startup dialog appear.
    ASSERT_TRUE(Start({}, true));
    const auto dialogs = Records().RecordsStartingWith("dialog ");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "dialog Welcome to KorvaneDesigner2 -> reject");
    Profile& profile = m_app->GetProfile();
    {
        StartupDialog d(profile);
        EXPECT_TRUE(d.ContinueButton()->isDefault()); // no choice stored: 0
        d.DoNotShowBox()->setChecked(true);
        // exec() blocks, so the close is queued beforehand and runs once the dialog's own event
        // loop turns.
        QTimer::singleShot(0, &d, [&d] { d.reject(); }); // the close box
        d.exec();
    }
    // The box takes effect even though the dialog was rejected.
    EXPECT_FALSE(GetShowStartupPopup(profile));
    {
        StartupDialog d(profile);
        EXPECT_TRUE(d.DoNotShowBox()->isChecked());
        QTimer::singleShot(0, &d, [&d] { d.ChooseButton()->click(); });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
    }
    // The button pressed is stored as choice 2, and the next dialog makes that button its default.
    EXPECT_EQ(GetUserChipChoice(profile), 2);
    StartupDialog d(profile);
    EXPECT_TRUE(d.ChooseButton()->isDefault());
}

TEST_F(ShellTest, AboutBoxShowsTheVersionBlock) {
    ASSERT_TRUE(Start({}));
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), "About KorvaneDesigner2");
    EXPECT_EQ(about.findChild<QLabel*>("ProductName")->text(), "KorvaneDesigner2");
    // Compared by its beginning only, so text after the number is allowed.
    EXPECT_TRUE(about.findChild<QLabel*>("Version")->text().startsWith("Version: 2.5.1"));
    EXPECT_TRUE(about.findChild<QLabel*>("Date")->text().startsWith("Date: "));
}

TEST_F(ShellTest, AnIniFileThatCannotBeWrittenIsSaidAtExit) {
    ASSERT_TRUE(Start({}));
    // The file has to go first, since a folder cannot be created over it. Opening a folder for
    // writing fails for every user, whereas a read-only file would not stop root.
    fs::remove(Folders::KD20IniPath());
    fs::create_directories(Folders::KD20IniPath()); // a folder in its place
    Records().ClearRecords();
    m_app->ExitInstance();
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(),
              "box ERROR|0|Could not write to  \"" + Folders::KD20IniPath() + "\". -> ok");
    // Takes the empty folder away again, so that it does not block a later write to this path.
    fs::remove(Folders::KD20IniPath());
}

TEST_F(ShellTest, HidingTheMainWindowHidesItsPopupsAndTheOscilloscopeUntilItIsShownAgain) {
    ASSERT_TRUE(Start({}));
    CMainFrame* frame = m_app->MainFrame();
    QWidget& scope = m_app->Simulation().Scope();
    // Qt::Window makes both separate top-level windows although the frame is their parent. The
    // frame also owns and deletes them.
    auto* shown = new QWidget(frame, Qt::Window);
    auto* closed = new QWidget(frame, Qt::Window);
    shown->show();
    scope.show();
    ASSERT_TRUE(frame->isVisible());
    m_app->SetMainWindowVisible(false);
    EXPECT_FALSE(m_app->IsMainWindowVisible());
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(scope.isVisible());
    m_app->SetMainWindowVisible(true);
    EXPECT_TRUE(m_app->IsMainWindowVisible());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(scope.isVisible());
    // This window was never shown, so bringing the main window back must not open it.
    EXPECT_FALSE(closed->isVisible());
    // A window that was closed before the main window was hidden stays closed.
    scope.hide();
    // The windows to bring back are worked out anew at each hiding: the oscilloscope, restored the
    // first time, must now stay hidden.
    m_app->SetMainWindowVisible(false);
    m_app->SetMainWindowVisible(true);
    EXPECT_FALSE(scope.isVisible());
    EXPECT_TRUE(shown->isVisible());
}
