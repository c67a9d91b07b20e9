// The look-up table editor's window, offscreen: typing into a row, Apply
// writing the table and re-running the dialog equations, the CSV buttons,
// tabs, and the parameter dialog's run of the editor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <fstream>
#include <optional>

#include "cam/CamDialog.h"
#include "cam/DialogItems.h"
#include "cam/LutText.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "cam/ui/CLUTDlg.h"
#include "cam/ui/CamDialogWindow.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Profile.h"

namespace {

// Holds one CAM with its radio choice on the table, the dialog over that CAM, and the table's
// entries. The tests that open an editor on this CAM build it themselves, so the fixture leaves
// the window's lifetime to them.
class LutEditorWindowTest : public ChipFixture {
protected:
    void SetUp() override {
        ChipFixture::SetUp();
        // The program profile of the test (the save dialog's check box).
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied into a string because the setenv below may invalidate the pointer from getenv. An
        // empty optional records that the variable was not set, which TearDown restores with
        // unsetenv rather than with an empty value.
        oldConfigHome = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", (scratch / "config").string().c_str(), 1);
        cam = LoadCam(KV_SOURCE_DIR "/Libraries/KorvaneZephan/TableGain.cam", "Gain1");
        ASSERT_TRUE(cam->SelectDialogItemList("default"));
        // The list's radio selection and the CAM's own variable both get 2, so the page and the
        // equations agree on the choice before the dialog is built from them.
        cam->GetCurrentDialogItemList().SetRadioSelection("curve", 2); // the table below
        cam->SetIntVariable("curve", 2);
        dialog = std::make_unique<CAM_Dialog>(*cam);
        entries = dialog->GetLookupTableEntries();
    }
    void TearDown() override {
        // The dialog was built on *cam, so it goes before the base fixture takes its own state
        // down.
        dialog.reset();
        if (oldConfigHome)
            ::setenv("XDG_CONFIG_HOME", oldConfigHome->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        ChipFixture::TearDown();
    }
    // Types the text into the selected row as a user does: the first key
    // starts editing the requested value, Enter ends it.
    static void TypeIntoRow(CLUTDlg& editor, int row, const QString& text) {
        // The text must have at least one character, and its characters must exist in Latin-1,
        // since they are sent as plain key codes.
        QTableWidget& list = editor.List();
        list.clearSelection();
        list.selectRow(row);
        QTest::keyClick(&list, text.at(0).toLatin1());
        QLineEdit* line = nullptr;
        // A line edit that was closed earlier can still be a child of the viewport until its
        // deferred deletion runs. Checking visibility picks the one that is open now.
        for (QLineEdit* open : list.viewport()->findChildren<QLineEdit*>())
            if (open->isVisible())
                line = open;
        // A failing ASSERT leaves just this helper; the test that called it goes on.
        ASSERT_NE(line, nullptr) << "the key started editing";
        EXPECT_EQ(line->text(), text.left(1));
        // The list has already put the first character into the editor. For "1.01" the list
        // receives "1" and the line edit ".01".
        for (QChar c : text.mid(1))
            QTest::keyClick(line, c.toLatin1());
        QTest::keyClick(line, Qt::Key_Return);
        // The editor commits and closes through queued calls, then the row is refilled.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Reads the table back from the CAM's text, not from the window, so it shows what has been
    // applied and not what is merely typed.
    double Requested(int i) const {
        std::string text;
        cam->GetStringVariable("vtable", text);
        return LutTextGetValue(i, text);
    }

    CAMg* cam = nullptr;
    std::optional<std::string> oldConfigHome;
    std::unique_ptr<CAM_Dialog> dialog;
    std::vector<CamLutEntry> entries;
};

} // namespace

TEST_F(LutEditorWindowTest, TypingAndApplyRunTheEquations) {
    CLUTDlg editor(nullptr, *dialog, entries);
    editor.show();
    editor.activateWindow();
    editor.List().setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(editor.windowTitle(), "Lookup Table - Gain for each control code (V/V)");
    EXPECT_FALSE(editor.Tabs().isVisible()) << "one tab: no tab control";
    ASSERT_EQ(editor.List().rowCount(), 256);
    // Shown as label, requested, realized.
    QHeaderView& header = *editor.List().horizontalHeader();
    // Visual position 0 shows logical column 2. The item() calls use logical columns whatever the
    // display order: 0 is requested, 1 realized, 2 index.
    EXPECT_EQ(header.logicalIndex(0), 2);
    EXPECT_EQ(editor.List().horizontalHeaderItem(0)->text(), "Requested (0 to 7.9)");
    EXPECT_EQ(editor.List().horizontalHeaderItem(2)->text(), "Index");
    EXPECT_FALSE(editor.ApplyButton().isEnabled());
    EXPECT_FALSE(editor.findChild<QLabel*>("noEntries")->isVisible());

    TypeIntoRow(editor, 0, "1.01");
    EXPECT_EQ(editor.List().item(0, 0)->text(), "1.010");
    EXPECT_TRUE(editor.List().item(1, 0)->isSelected()) << "the next row is selected";
    EXPECT_TRUE(editor.ApplyButton().isEnabled());
    TypeIntoRow(editor, 1, "9");
    EXPECT_EQ(editor.List().item(1, 0)->text(), "9.000");
    EXPECT_EQ(editor.List().item(1, 0)->background().color(), QColor(255, 0, 0)) << "above 7.9";
    EXPECT_EQ(editor.List().item(0, 0)->background().color(), QColor(255, 255, 255));
    EXPECT_EQ(editor.List().item(0, 1)->background().color(), QColor(230, 230, 230));

    QTest::mouseClick(&editor.ApplyButton(), Qt::LeftButton);
    // An exact comparison works here: the typed "1.01" and the literal give the same nearest
    // double.
    EXPECT_EQ(Requested(0), 1.01);
    // The requested value stays as typed although it is above the limit; the clamping shows up in
    // the realized column alone.
    EXPECT_EQ(Requested(1), 9.0);
    // The equations ran on the table (clamped into 0 to 7.9): whole units of 1/32.
    EXPECT_EQ(editor.List().item(0, 1)->text(), "1.000");
    // 9 is clamped to 7.9, and 7.9 * 32 = 252.8 rounds to 253 units, so 253 / 32 = 7.90625 is
    // shown as 7.906. In row 0, 1.01 * 32 = 32.32 rounds to 32 units, which is 1.000.
    EXPECT_EQ(editor.List().item(1, 1)->text(), "7.906");
    EXPECT_FALSE(editor.ApplyButton().isEnabled());

    // The label header switches the order.
    header.sectionClicked(2);
    EXPECT_EQ(editor.List().item(0, 2)->text(), "255");
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(LutEditorWindowTest, LoadAndSaveButtons) {
    // The file has a heading line, a blank line between its two data rows, and the requested value
    // in the second column. Loading has to skip the first two and give 2.5 to row 0 and 3 to row
    // 1.
    const std::string saved = (scratch / "t.csv").string();
    { std::ofstream(saved) << "Index,Requested,Realized\n0,2.5,0\n\n1,3,0\n"; }
    CLUTDlg editor(nullptr, *dialog, entries);
    std::string proposedOpen, proposedSave;
    bool proposedRequestedOnly = false;
    // These stand in for the file dialogs: they record what the editor proposes and return a fixed
    // answer. They capture locals by reference, so those locals must outlive the calls to OnLoad
    // and OnSave.
    editor.SetFileAskers(
        [&](const std::string& proposed) {
            proposedOpen = proposed;
            return std::optional<std::string>(saved);
        },
        [&](const std::string& proposed, bool requestedOnly) {
            proposedSave = proposed;
            proposedRequestedOnly = requestedOnly;
            return std::optional<CLUTDlg::SaveChoice>(
                CLUTDlg::SaveChoice{(scratch / "out.csv").string(), true});
        });
    editor.OnLoad();
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(editor.List().item(0, 0)->text(), "2.500");
    EXPECT_EQ(editor.List().item(1, 0)->text(), "3.000");
    EXPECT_TRUE(editor.ApplyButton().isEnabled());
    // The file name is kept without its folder, and the next save proposes it.
    EXPECT_EQ(TextVar(*cam, "vtable_filename_0"), "t.csv");

    // The reply has to be queued before OnSave, because the question is asked inside that call.
    sink.replies.push_back({kIdYes, false}); // apply before saving
    editor.OnSave();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Do you wish to apply your changes to \"Gain for each control "
                                  "code (V/V)\" before saving?");
    EXPECT_EQ(proposedSave, "t.csv");
    EXPECT_TRUE(proposedRequestedOnly) << "the box starts checked";
    // Yes applied the loaded values first, so the CAM holds them by the time the file is written.
    EXPECT_EQ(Requested(0), 2.5);
    // With requested values only, the file has no heading and no further columns: its first line
    // is already the value of row 0.
    std::ifstream in(scratch / "out.csv");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "2.500");
    EXPECT_EQ(second, "3.000");
    EXPECT_EQ(TextVar(*cam, "vtable_filename_0"), "out.csv");
    // The default of -1 can't be mistaken for a stored choice, so reading 1 proves that saving
    // wrote the box's state to the profile.
    EXPECT_EQ(Profile().GetProfileInt(LutEditor::kSaveRequestedOnlySection,
                                      LutEditor::kSaveRequestedOnlyKey, -1),
              1);
}

TEST_F(LutEditorWindowTest, TheSaveDialogCarriesTheRequestedOnlyBox) {
    LUTFileSaveDialog save(nullptr, "t.csv", false);
    EXPECT_EQ(save.windowTitle(), "Save Lookup Table");
    EXPECT_EQ(save.RequestedOnlyBox().text(), "Save Requested Values Only");
    EXPECT_FALSE(save.IsRequestedOnly());
    save.RequestedOnlyBox().setChecked(true);
    EXPECT_TRUE(save.IsRequestedOnly());
    EXPECT_EQ(save.defaultSuffix(), "csv");
}

TEST_F(LutEditorWindowTest, RunFromTheParameterDialog) {
    TestModeFeedback feedback;
    // The feedback object lives on this test's stack, so the pointer is taken out again at the
    // end, before the object is destroyed.
    InstallUiFeedback(&feedback);
    // Cancel: nothing is written.
    feedback.SetScript({"dialog reject"});
    EXPECT_EQ(RunLookupTableEditor(nullptr, *dialog), QDialog::Rejected);
    EXPECT_EQ(Requested(0), entries[0].requested);
    // OK: the requested values go into the table and the page is applied.
    cam->SetStringVariable("vtable", [&] {
        std::string text;
        cam->GetStringVariable("vtable", text);
        LutTextSetValue(3, text, 4.25);
        return text;
    }());
    feedback.SetScript({"dialog OK"});
    EXPECT_EQ(RunLookupTableEditor(nullptr, *dialog), QDialog::Accepted);
    EXPECT_EQ(Requested(3), 4.25);
    std::string realized;
    cam->GetStringVariable("vtable_Realized", realized);
    // 4.25 * 32 is exactly 136, so rounding to units of 1/32 changes nothing and the realized
    // value equals the requested one.
    EXPECT_EQ(LutTextGetValue(3, realized), 136.0 / 32);
    InstallUiFeedback(nullptr);
}

// The parameter dialog's "Lookup Table" button opens the editor on its CAM.
TEST_F(LutEditorWindowTest, TheParameterDialogsButtonOpensTheEditor) {
    InstallCamDialogs();
    TestModeFeedback feedback;
    InstallUiFeedback(&feedback);
    CamDialogWindow window(*dialog);
    auto* button = window.findChild<QPushButton*>("lookupTable");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    feedback.SetScript({"dialog OK"});
    button->click();
    // A record joins the window title and the way it was closed, so a prefix search finds the
    // editor's run whatever its outcome. The size is asserted before runs[0] is read.
    const auto runs = feedback.RecordsStartingWith("dialog Lookup Table - ");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], "dialog Lookup Table - Gain for each control code (V/V) -> OK");
    InstallUiFeedback(nullptr);
}

// Cancel after Apply keeps what Apply wrote into the CAM.
TEST_F(LutEditorWindowTest, CancelAfterApplyKeepsTheAppliedValues) {
    CLUTDlg editor(nullptr, *dialog, entries);
    // Hands the text to the editing logic behind the window, as ending a cell edit would; the
    // window need not be shown for this.
    editor.Editor().EndEdit(5, "2.5");
    editor.OnApply();
    editor.reject();
    EXPECT_EQ(Requested(5), 2.5);
}

namespace {
// Counts the calls that reach the C code dialog, and answers a request for a file name with an
// empty one.
class RecordingWindows : public CamCommandWindows {
public:
    void RunCCodeFunctions(CAMg& cam) override { ++runs; }
    std::string AskCamFileName(const std::string&) override { return {}; }
    int runs = 0;
};
} // namespace

// The parameter dialog's "C Code..." button opens the CAM's C code functions
// once the program has installed their dialog.
TEST_F(LutEditorWindowTest, TheParameterDialogsCCodeButton) {
    {
        CamDialogWindow window(*dialog);
        EXPECT_FALSE(window.findChild<QPushButton*>("cCode")->isEnabled());
    }
    auto windows = std::make_unique<RecordingWindows>();
    // Ownership moves to the services in the next statement and leaves the local pointer null, so
    // the raw pointer needed for the count is taken first.
    RecordingWindows* recorder = windows.get();
    Singleton<CamServices>::Instance().commandWindows = std::move(windows);
    // A new window is built after the installation, since the first one was created while the
    // dialog was still absent and showed a disabled button.
    CamDialogWindow window(*dialog);
    auto* button = window.findChild<QPushButton*>("cCode");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(recorder->runs, 1);
}

// A table without entries says so in its list.
TEST_F(LutEditorWindowTest, ATableWithoutEntries) {
    // The row count follows the entries passed in, not the dialog, whose own table still has 256.
    std::vector<CamLutEntry> none;
    CLUTDlg editor(nullptr, *dialog, none);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(editor.List().rowCount(), 0);
    auto* label = editor.findChild<QLabel*>("noEntries");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "There are no LUT entries available for editing.");
}

// A table of two tabs: the tabs shown, the stored tab opened, and a tab change
// with a typed value asking whether to apply it first.
TEST_F(LutEditorWindowTest, TabsOfATableAndChangingThem) {
    CAMg* amp = LoadCam("DialogAmp.cam", "Amp1");
    amp->runDialogEquations(); // the list "default", with the table Shape
    ASSERT_EQ(amp->GetCurrentDialogItemList().lookupTables.size(), 1u);
    // A reference into the CAM's current list, so the edits below change the table the dialog will
    // read. Each of these vectors needs one element per tab.
    Dialog_LookupTable& table = amp->GetCurrentDialogItemList().lookupTables.front();
    table.limitsText = {"-1 to 1", "0 to 2"};
    table.lowerLimits = {-1.0, 0.0};
    table.upperLimits = {1.0, 2.0};
    table.tableSizes = {2, 2};
    table.intervals = {1, 1};
    table.tabNames = {"Low", "High"};
    // Set before the dialog and the editor exist, because the stored tab is taken up on opening.
    amp->SetIntVariable("Shape_tab", 1);
    CAM_Dialog ampDialog(*amp);
    std::vector<CamLutEntry> ampEntries = ampDialog.GetLookupTableEntries();
    // Two tabs of two values each: the entries cover the whole table, not just the tab shown.
    ASSERT_EQ(ampEntries.size(), 4u);

    CLUTDlg editor(nullptr, ampDialog, ampEntries);
    editor.show();
    editor.activateWindow();
    editor.List().setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_EQ(editor.windowTitle(), "Lookup Table - Shape table");
    ASSERT_TRUE(editor.Tabs().isVisible());
    ASSERT_EQ(editor.Tabs().count(), 2);
    EXPECT_EQ(editor.Tabs().tabText(0), "Low");
    EXPECT_EQ(editor.Tabs().tabText(1), "High");
    EXPECT_EQ(editor.Tabs().currentIndex(), 1) << "the stored tab";
    EXPECT_EQ(editor.List().horizontalHeaderItem(0)->text(), "Requested (0 to 2)");
    ASSERT_EQ(editor.List().rowCount(), 2);
    // The index restarts at 0 in the second tab and is padded to three characters.
    EXPECT_EQ(editor.List().item(1, 2)->text(), "  1");

    TypeIntoRow(editor, 0, "1.5");
    ASSERT_TRUE(editor.ApplyButton().isEnabled());
    // Queued first, because changing the tab asks the question before the call returns.
    sink.replies.push_back({kIdYes, false});
    editor.Tabs().setCurrentIndex(0);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Do you wish to apply your changes to \"High\"?");
    std::string requested;
    amp->GetStringVariable("Shape", requested);
    // The tabs lie one after the other in the table's text: the two values of "Low" are 0 and 1,
    // so the first row of "High" is value 2.
    EXPECT_EQ(LutTextGetValue(2, requested), 1.5) << "Yes applied the typed value";
    EXPECT_EQ(editor.List().horizontalHeaderItem(0)->text(), "Requested (-1 to 1)");
    // The limit variable follows the tab shown, which is now "Low" with its upper limit of 1.
    EXPECT_EQ(DoubleVar(*amp, "Shape_upperLimit"), 1.0);
    EXPECT_FALSE(editor.ApplyButton().isEnabled());

    // OK keeps the tab shown for the next opening.
    editor.accept();
    EXPECT_EQ(IntVar(*amp, "Shape_tab"), 0);
}
