// The C code windows offscreen: Generate C Code over the C code example
// circuit, the generation options' pages, the folder picker. Message boxes
// and dialogs are answered by the test mode.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <filesystem>

#include "cam/CamChipServices.h"
#include "cam/CamServices.h"
#include "cam/IOCellFactory.h"
#include "ccode/McuCode.h"
#include "ccode/McuFunction.h"
#include "ccode/McuGlobalPersist.h"
#include "ccode/tests/McuRoutedTest.h"
#include "ccode/ui/McuBrowser.h"
#include "ccode/ui/McuCheckView.h"
#include "ccode/ui/McuCodeView.h"
#include "ccode/ui/McuFolderBrowser.h"
#include "ccode/ui/McuOutputSettingsDlg.h"
#include "ccode/ui/McuWriteCodeDlg.h"
#include "circuit/ChipRouting.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/com/KvCom.h"
#include "router/chiprouters/ChipRouters.h"
#include "wiring/WireMeshManager.h"
#include "wiring/WireNodeManager.h"

namespace fs = std::filesystem;

namespace {

// The macro must expand to a string literal, because the path is formed by joining adjacent
// literals at compile time.
const std::string kExample = KV_SOURCE_DIR "/examples/ccode_two_families.kd2";

// Searches the whole subtree by object name, so the names set in the dialogs are something these
// tests depend on. A missing child is reported with its name and returned as null.
template <class W> W* Child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Finds a button by its exact visible text, for buttons looked up without an object name. The
// first match wins, and changing a label in a dialog makes the lookup fail.
QPushButton* Button(QWidget& parent, const QString& text) {
    for (QPushButton* b : parent.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

// Gives each test its own scratch folder, a scripted UiFeedback in place of real boxes, and a
// context whose callbacks lead back to the fixture's members. A test queues answers in feedback,
// works the dialog, then checks the recorded boxes, the options and the modified counter.
class CCodeWindowsTest : public McuRoutedTest {
protected:
    void SetUp() override {
        McuRoutedTest::SetUp();
        InstallUiFeedback(&feedback);
        // The process id keeps test processes that run side by side out of each other's folder.
        // The trailing slash matters, since tests append file names directly.
        folder = KV_BINARY_DIR "/tests/ccode_ui_scratch_" + std::to_string(::getpid()) + "/";
        // Clears what an earlier, aborted run with the same process id may have left behind.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The callbacks capture this and read the member when called, so a path set later by
        // OpenExample is seen by dialogs that use this context.
        context.documentPath = [this] { return documentPath; };
        // Deliberately not created here: one test checks that opening the dialog makes this
        // folder.
        context.lastFolder = [this] { return folder + "last/"; };
        // Counts the calls instead of setting a flag, so a test can tell one mark from two.
        context.setModified = [this] { ++modified; };
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it must be withdrawn before
        // the fixture is destroyed.
        InstallUiFeedback(nullptr);
        // The display manager is shared, and some tests change its flags. Without the reset those
        // settings would carry over into the next test.
        Singleton<McuDisplayManager>::Reset();
        fs::remove_all(folder);
        McuRoutedTest::TearDown();
    }
    void OpenExample() {
        OpenResult opened = OpenCircuit(*sheet, kExample);
        ASSERT_TRUE(opened.Ok()) << opened.report;
        // Set only after a successful open. While it is empty, the context describes a circuit
        // that was never saved.
        documentPath = kExample;
    }
    chip* Named(const std::string& name) {
        return Singleton<ChipManager>::Instance().FindChip(ChipFromName(name));
    }

    TestModeFeedback feedback;
    std::string folder;
    std::string documentPath;
    int modified = 0;
    McuUiContext context;
};

} // namespace

// Generate writes the four files into the chosen folder and stays open; a
// second Generate asks before replacing, and No writes nothing; Generate does
// not mark the document, Close does when a setting changed.
TEST_F(CCodeWindowsTest, GenerateWritesTheFourFiles) {
    OpenExample();
    McuWriteCodeDlg dialog(context);
    // The circuit folder is the document path up to and including its last slash.
    EXPECT_EQ(Child<QLineEdit>(dialog, "CircuitDirectory")->text().toStdString(),
              KV_SOURCE_DIR "/examples/");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "UseCircuitDirectory")->isChecked());
    // The browse button follows the radio choice: disabled for the circuit folder, enabled for a
    // chosen one.
    EXPECT_FALSE(Button(dialog, "...")->isEnabled());
    Child<QRadioButton>(dialog, "UseSpecifiedDirectory")->setChecked(true);
    EXPECT_TRUE(Button(dialog, "...")->isEnabled());
    Child<QLineEdit>(dialog, "SpecifiedDirectory")->setText(QString::fromStdString(folder));
    // Only one of the four names is changed, so the file list below checks this name together with
    // three defaults.
    Child<QLineEdit>(dialog, "ApiHeader")->setText("HostApi");

    // click() runs the slot before it returns, so the result can be read on the next line.
    Button(dialog, "Generate")->click();
    ASSERT_TRUE(dialog.LastResult().ok) << dialog.LastResult().error;
    for (const char* name : {"HostApi.h", "ApiCode.c", "CAMCode.h", "CAMCode.c"})
        EXPECT_TRUE(fs::exists(folder + name)) << name;
    EXPECT_EQ(feedback.RecordsStartingWith("box ").back(),
              "box KorvaneDesigner2|0|C Code Generated Successfully -> ok");
    EXPECT_NE(ReadFileText(folder + "HostApi.h").find("kv_"), std::string::npos);
    // Generate has already stored the new names and folder at this point, yet the document is not
    // marked.
    EXPECT_EQ(modified, 0);

    // Three of the four files remain, which is enough to bring up the replace question. The
    // deleted one shows whether No was respected, since it would reappear if anything were
    // written.
    fs::remove(folder + "CAMCode.c");
    // The answer has to be queued before the click, because the question is asked and answered
    // inside it.
    feedback.AddAnswer("no");
    Button(dialog, "Generate")->click();
    EXPECT_FALSE(dialog.LastResult().ok);
    EXPECT_FALSE(fs::exists(folder + "CAMCode.c"));
    EXPECT_NE(feedback.RecordsStartingWith("box ").back().find(
                  "The C code files already exist. Replace existing files? -> no"),
              std::string::npos)
        << feedback.RecordsStartingWith("box ").back();

    Button(dialog, "Close")->click();
    // The record already matches the fields after Generate, so this mark can only come from
    // comparing with the state at opening.
    EXPECT_EQ(modified, 1);
    const McuOutputFiles files = Options().GetOutputFiles();
    EXPECT_FALSE(files.useCircuitDir);
    EXPECT_EQ(files.specified, folder);
    // The resolved output folder, which equals the specified one because the circuit folder is
    // switched off.
    EXPECT_EQ(files.directory, folder);
    EXPECT_EQ(files.apiH, "HostApi");

    // Opened again with nothing changed: Close leaves the document alone;
    // Escape stores nothing.
    McuWriteCodeDlg again(context);
    EXPECT_EQ(Child<QLineEdit>(again, "ApiHeader")->text(), "HostApi");
    EXPECT_TRUE(Child<QRadioButton>(again, "UseSpecifiedDirectory")->isChecked());
    Button(again, "Close")->click();
    // Still 1 from the first dialog: closing without a change added no mark.
    EXPECT_EQ(modified, 1);
    McuWriteCodeDlg escaped(context);
    Child<QLineEdit>(escaped, "ApiHeader")->setText("Other");
    escaped.reject();
    EXPECT_EQ(Options().GetOutputFiles().apiH, "HostApi");
}

// A circuit never saved writes into the profile's last folder, made on disk.
TEST_F(CCodeWindowsTest, ACircuitNeverSavedUsesTheLastFolder) {
    // The example is not opened here, so documentPath is empty and the dialog has to fall back to
    // the last folder.
    McuWriteCodeDlg dialog(context);
    EXPECT_EQ(Child<QLineEdit>(dialog, "CircuitDirectory")->text().toStdString(), folder + "last/");
    // Constructing the dialog is enough to create the folder; no button was pressed.
    EXPECT_TRUE(fs::is_directory(folder + "last/"));
}

// The General page: the ANSI C question for a prefix that is no identifier,
// the truncation minimum only while truncation is on.
TEST_F(CCodeWindowsTest, GeneralPage) {
    // Each row is one attempt to accept the General page. Row one passes with count 3 because
    // truncation is off and the minimum is not checked. The next two sit on either side of the
    // limit, 8 accepted and 7 refused. The last two use a prefix that starts with a digit and
    // answer the question with no and yes.
    struct Row {
        const char* prefix;
        bool truncate;
        const char* count;
        const char* answer; // to the question, when one is asked
        bool accepted;
        const char* box; // the box's text, "" for none
    } rows[] = {
        {"my_", false, "3", "", true, ""},
        {"", true, "8", "", true, ""},
        {"", true, "7", "", false, "Please enter a value of 8 or greater."},
        {"9ab", false, "31", "no", false,
         "Prefixing functions and variables with \"9ab\" will not compile under ANSI C.  Do you "
         "still wish to continue?"},
        {"9ab", false, "31", "yes", true, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.prefix + std::string(" ") + r.count);
        // Puts the options back to their defaults, so a value accepted by one row cannot satisfy
        // the next.
        Options().Reset();
        modified = 0;
        feedback.ClearRecords();
        // Queued only for rows that expect a question, so no unused answer is left for a later
        // row.
        if (*r.answer)
            feedback.AddAnswer(r.answer);
        McuOutputSettingsDlg sheet(context);
        Child<QLineEdit>(sheet, "Prefix")->setText(r.prefix);
        Child<QCheckBox>(sheet, "Truncate")->setChecked(r.truncate);
        // The count field must follow the check box at once, before anything is accepted.
        EXPECT_EQ(Child<QLineEdit>(sheet, "TruncateCount")->isEnabled(), r.truncate);
        Child<QLineEdit>(sheet, "TruncateCount")->setText(r.count);
        sheet.accept();
        // A refused accept leaves the dialog's result at its initial value 0, which is also the
        // value of Rejected.
        EXPECT_EQ(sheet.result(), r.accepted ? QDialog::Accepted : QDialog::Rejected);
        const auto boxes = feedback.RecordsStartingWith("box ");
        // The row answered with yes has no box text but does have an answer, so it takes neither
        // branch; the question it raises is covered by the row before it.
        if (*r.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(r.box), std::string::npos) << boxes[0];
        } else if (!*r.answer) {
            EXPECT_TRUE(boxes.empty());
        }
        if (r.accepted) {
            EXPECT_EQ(Options().GetPrefix(), r.prefix);
            EXPECT_EQ(Options().GetTruncate(), r.truncate);
            EXPECT_EQ(modified, 1);
        } else {
            // A refused page must write nothing, so the default prefix from the reset is still in
            // place.
            EXPECT_EQ(Options().GetPrefix(), "kv_");
            EXPECT_EQ(modified, 0);
        }
    }
}

// The Reconfiguration page lists the dynamic chips; a size below 8 keeps the
// shown chip; Apply To All then Cancel leaves every chip as it was; the
// other pages mark the document when they change an option.
TEST_F(CCodeWindowsTest, ChipPages) {
    OpenExample();
    chip* dyn1 = Named("Dyn1");
    chip* dyn2 = Named("Dyn2");
    chip* fixed = Named("Fixed1");
    ASSERT_TRUE(dyn1 && dyn2 && fixed);
    // Gives Dyn2 values that differ from the defaults. Otherwise the check after Cancel could not
    // tell restored settings from reset ones.
    Options().SetReconfigSettings(*dyn2, {true, 40, 4});
    {
        McuOutputSettingsDlg sheet(context);
        sheet.Tabs()->setCurrentIndex(1);
        auto* chips = Child<QComboBox>(sheet, "Chip");
        // Fixed1 is missing from the list because it is not a dynamic chip.
        ASSERT_EQ(chips->count(), 2);
        EXPECT_EQ(chips->itemText(0), "Dyn1");
        EXPECT_EQ(chips->itemText(1), "Dyn2");
        EXPECT_EQ(Child<QLineEdit>(sheet, "InitSize")->text(), "64");
        EXPECT_FALSE(Child<QLineEdit>(sheet, "GrowSize")->isEnabled());

        Child<QLineEdit>(sheet, "InitSize")->setText("4");
        // Setting the index from code does not emit activated, which Qt reserves for a choice by
        // the user. The next line emits it by hand, so that the page reacts as it would to a real
        // selection.
        chips->setCurrentIndex(1);
        emit chips->activated(1);
        // The size 4 fails the minimum of 8, so the page moves the combo back to the chip whose
        // input is wrong.
        EXPECT_EQ(chips->currentIndex(), 0); // stays on Dyn1
        EXPECT_NE(feedback.RecordsStartingWith("box ").back().find(
                      "Please enter a value of 8 or greater."),
                  std::string::npos);

        Child<QLineEdit>(sheet, "InitSize")->setText("100");
        feedback.AddAnswer("ok");
        Button(sheet, "Apply To All")->click();
        // Apply To All reaches the options at once, before OK. Dyn2 changes from {true, 40, 4} to
        // {false, 100, 64}, so the Cancel below has something to undo.
        EXPECT_EQ(Options().GetReconfigSettings(*dyn2), (McuReconfigSettings{false, 100, 64}));
        sheet.reject();
    }
    EXPECT_EQ(Options().GetReconfigSettings(*dyn1), (McuReconfigSettings{false, 64, 64}));
    // Dyn2 returns to its own earlier values, not to the defaults.
    EXPECT_EQ(Options().GetReconfigSettings(*dyn2), (McuReconfigSettings{true, 40, 4}));
    EXPECT_EQ(modified, 0);

    {
        McuOutputSettingsDlg sheet(context);
        sheet.Tabs()->setCurrentIndex(1);
        Child<QLineEdit>(sheet, "InitSize")->setText("32");
        sheet.Tabs()->setCurrentIndex(2);
        McuCheckView* primary = sheet.Primary().View();
        EXPECT_EQ(primary->Labels(), (std::vector<std::string>{"Dyn1", "Dyn2", "Fixed1"}));
        EXPECT_EQ(primary->GetCheck("Fixed1", fixed), 1);
        primary->SetCheck("Fixed1", 0, fixed);
        sheet.Tabs()->setCurrentIndex(3);
        McuCheckView* clocks = sheet.Clocks().View();
        EXPECT_EQ(clocks->Labels(),
                  (std::vector<std::string>{"Dyn1", "Dyn2", "Fixed1  (Not Reconfigurable)"}));
        clocks->SetCheck("Dyn2", 1, dyn2);
        // Tries to switch on a chip that does not allow it; the check after accept shows that the
        // attempt has no effect.
        clocks->SetCheck("Fixed1  (Not Reconfigurable)", 1, fixed);
        sheet.accept();
    }
    EXPECT_EQ(Options().GetReconfigSettings(*dyn1), (McuReconfigSettings{false, 32, 64}));
    EXPECT_FALSE(Options().GetPrimaryOn(*fixed));
    EXPECT_TRUE(Options().GetPrimaryOn(*dyn1));
    EXPECT_TRUE(Options().GetClocksOn(*dyn2));
    EXPECT_FALSE(Options().GetClocksOn(*fixed)); // not reconfigurable: never changed
    // Three pages changed options, but one accept marks the document once.
    EXPECT_EQ(modified, 1);

    // Only the General page shown and nothing changed: the document stays.
    McuOutputSettingsDlg unchanged(context);
    unchanged.accept();
    EXPECT_EQ(modified, 1);
}

// A circuit without dynamic chips: the Reconfiguration page is inert.
TEST_F(CCodeWindowsTest, NoReconfigurableChips) {
    // No circuit is opened, so there are no chips to list.
    McuOutputSettingsDlg sheet(context);
    sheet.Tabs()->setCurrentIndex(1);
    auto* chips = Child<QComboBox>(sheet, "Chip");
    EXPECT_EQ(chips->currentText(), "<No Chips>");
    EXPECT_FALSE(chips->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(sheet, "InitSize")->text(), "0");
    // The size shows 0, which is below the minimum of 8, yet accept succeeds: the page does not
    // check its fields when there is no chip.
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// The picker: an existing folder, a file, a missing folder made on request.
TEST_F(CCodeWindowsTest, FolderPicker) {
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // the picker looks at it.
    std::ofstream(folder + "file.txt") << "x";
    // The entries are used in order. The file is refused with a box and the picker returns. The
    // missing folder brings the question, and no leads back to the picker. The same folder is
    // picked again, and yes creates it. That makes three boxes for one DoModal.
    feedback.SetScript({"file " + folder + "file.txt", "file " + folder + "new/deep", "no",
                        "file " + folder + "new/deep", "yes"});
    McuFolderBrowser browser(folder, "", nullptr);
    ASSERT_EQ(browser.DoModal(), kIdOk);
    // The result ends with a slash although the picked path had none, so callers can append a file
    // name directly.
    EXPECT_EQ(browser.GetFolderPath(), folder + "new/deep/");
    // Both levels were missing, so creating the folder has to make the parent too.
    EXPECT_TRUE(fs::is_directory(folder + "new/deep"));
    const auto boxes = feedback.RecordsStartingWith("box ");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].find("file.txt This is a file not a directory."), std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[1].find("deep This folder does not exist.  Do you want to create it?"),
              std::string::npos)
        << boxes[1];

    feedback.SetScript({"file " + folder});
    // The starting folder does not exist, which must not stop the user from picking one that does.
    McuFolderBrowser existing(folder + "x/", "", nullptr);
    ASSERT_EQ(existing.DoModal(), kIdOk);
    EXPECT_EQ(existing.GetFolderPath(), folder);
    // The same object can be run again, and this time the result is a cancel.
    feedback.SetScript({"cancel"});
    EXPECT_EQ(existing.DoModal(), kIdCancel);
}

// The settings a dialog stored survive save and reopen.
TEST_F(CCodeWindowsTest, SettingsSurviveSaveAndReopen) {
    OpenExample();
    {
        McuWriteCodeDlg dialog(context);
        Child<QRadioButton>(dialog, "UseSpecifiedDirectory")->setChecked(true);
        Child<QLineEdit>(dialog, "SpecifiedDirectory")->setText(QString::fromStdString(folder));
        // The name is given without an extension and is compared in that form after reopening.
        Child<QLineEdit>(dialog, "CamSource")->setText("Functions");
        Button(dialog, "Close")->click();
        McuOutputSettingsDlg sheet(context);
        Child<QLineEdit>(sheet, "Prefix")->setText("ex_");
        sheet.Tabs()->setCurrentIndex(2);
        // Changes Dyn2 only. Dyn1 stays on and serves as the control after reopening.
        sheet.Primary().View()->SetCheck("Dyn2", 0, Named("Dyn2"));
        sheet.accept();
    }
    std::string error;
    // Saved into the scratch folder, so the example in the source tree is not touched.
    ASSERT_TRUE(SaveCircuit(*sheet, folder + "Saved.kd2", &error)) << error;
    // Everything checked below has to come from the saved file, because loading it replaces the
    // settings held so far.
    ASSERT_TRUE(OpenCircuit(*sheet, folder + "Saved.kd2").Ok());
    EXPECT_EQ(Options().GetPrefix(), "ex_");
    EXPECT_EQ(Options().GetOutputFiles().modC, "Functions");
    EXPECT_EQ(Options().GetOutputFiles().specified, folder);
    EXPECT_FALSE(Options().GetOutputFiles().useCircuitDir);
    // The chip is looked up again by name, and no pointer from before the reopen is used.
    EXPECT_FALSE(Options().GetPrimaryOn(*Named("Dyn2")));
    EXPECT_TRUE(Options().GetPrimaryOn(*Named("Dyn1")));
}

namespace {

// The tree as indented lines.
void Dump(QTreeWidgetItem* item, int depth, std::string& out) {
    // Prints the children and not the item itself, so starting at the invisible root puts the
    // top-level items at depth 0. Each level adds two spaces.
    for (int i = 0; i < item->childCount(); ++i) {
        out += std::string(2 * depth, ' ') + item->child(i)->text(0).toStdString() + "\n";
        Dump(item->child(i), depth + 1, out);
    }
}

// Turns the tree into a single string, so one comparison covers labels, order and nesting.
std::string TreeText(McuModuleTree& tree) {
    std::string out;
    Dump(tree.invisibleRootItem(), 0, out);
    return out;
}

// Walks down one label per path part, split at "/". For "Chip Name/Dyn1" it finds the child "Chip
// Name" and then searches there for "Dyn1". Type labels contain backslashes, which are not
// separators. The result is null when a part is not found.
QTreeWidgetItem* Find(QTreeWidgetItem* item, const std::string& path) {
    const std::size_t slash = path.find('/');
    // Without a slash the position is npos, and substr then returns the whole path as the last
    // label.
    const std::string head = path.substr(0, slash);
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0).toStdString() == head)
            return slash == std::string::npos ? item->child(i)
                                              : Find(item->child(i), path.substr(slash + 1));
    return nullptr;
}

} // namespace

// Every chip, CAM and type under each grouping scheme; a CAM on no chip is
// listed by instance and type only.
TEST_F(CCodeWindowsTest, BrowserSchemes) {
    OpenExample();
    McuSettingsDlg dialog(context);
    McuModuleTree& tree = dialog.Tree();
    // The tree opens grouped by type, before any choice is made in the combo.
    EXPECT_EQ(TreeText(tree), "CAM Type\n"
                              "  data\\TestCCodeComparator\n"
                              "    Comp1\n"
                              "  data\\TestCCodeGain\n"
                              "    Gain1\n"
                              "    Gain2\n"
                              "    Gain3\n");
    dialog.GroupBy().setCurrentText("Chip Name");
    // Every CAM on a chip is listed twice below it, once by instance and once by type.
    EXPECT_EQ(TreeText(tree), "Chip Name\n"
                              "  Dyn1\n"
                              "    Instance Name\n"
                              "      Gain1\n"
                              "      Gain2\n"
                              "    CAM Type\n"
                              "      data\\TestCCodeGain\n"
                              "        Gain1\n"
                              "        Gain2\n"
                              "  Dyn2\n"
                              "    Instance Name\n"
                              "      Comp1\n"
                              "    CAM Type\n"
                              "      data\\TestCCodeComparator\n"
                              "        Comp1\n"
                              "  Fixed1\n"
                              "    Instance Name\n"
                              "      Gain3\n"
                              "    CAM Type\n"
                              "      data\\TestCCodeGain\n"
                              "        Gain3\n");
    dialog.GroupBy().setCurrentText("Instance Name");
    EXPECT_EQ(TreeText(tree), "Instance Name\n  Comp1\n  Gain1\n  Gain2\n  Gain3\n");

    // A CAM without C code shows only when "Only show programmable items." is off.
    CAMg* plain = AddCam("GainStage.cam", "Ref", nullptr);
    McuSettingsDlg more(context);
    more.GroupBy().setCurrentText("Instance Name");
    EXPECT_EQ(TreeText(more.Tree()).find("Ref"), std::string::npos);
    more.findChild<QCheckBox*>("OnlyShowProgrammable")->setChecked(false);
    EXPECT_NE(TreeText(more.Tree()).find("  Ref\n"), std::string::npos);
    more.GroupBy().setCurrentText("Chip Name");
    EXPECT_EQ(TreeText(more.Tree()).find("Ref"), std::string::npos); // on no chip
    more.reject();
    // The flag lives in the shared display manager and is not part of what Cancel undoes.
    EXPECT_FALSE(Singleton<McuDisplayManager>::Instance().onlyShowProgrammable); // kept
    Singleton<CAMManager>::Instance().DeleteCam(plain);
    // An unknown scheme leaves an empty tree with a message, not the items of the previous scheme.
    tree.LoadScheme("no such scheme");
    EXPECT_EQ(tree.GetMessage(), "Error Loading Tree Scheme");
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    tree.Reload(); // no scheme is current: nothing
    EXPECT_EQ(tree.GetMessage(), "Error Loading Tree Scheme");
    dialog.reject();
}

// Selecting a CAM shows its functions in the scheme's colours; switching a
// function off in the browser takes it out of the generated code on OK, and
// Cancel gives the CAMs their functions back.
TEST_F(CCodeWindowsTest, BrowserChangesWhatIsGenerated) {
    OpenExample();
    // Taken before any change, as the text to compare with after the function is switched off.
    const McuGeneratedTexts before = McuFileWriter().Generate();
    ASSERT_NE(before.camHeader.find("GetSampleRate"), std::string::npos);
    auto gainOf = [](const std::string& name) {
        for (auto it = Singleton<CAMManager>::Instance().Begin();
             it != Singleton<CAMManager>::Instance().End(); ++it)
            if ((*it)->GetUserVisibleInstanceName() == name)
                return *it;
        // The cast gives this return the type CAMg*, which a lambda without a declared return type
        // needs to match the return in the loop.
        return static_cast<CAMg*>(nullptr);
    };
    // Asks the CAM anew on each call, so the checks see commits made while a dialog is still open.
    // The result is 1 for on and 0 for off.
    auto stateOf = [&](const std::string& cam, const char* function) {
        return gainOf(cam)->GetMcuCode().GetMethodState(false).GetFunctionState("Sample rate",
                                                                                function);
    };
    ASSERT_EQ(stateOf("Gain1", "GetSampleRate"), 1);
    ASSERT_EQ(stateOf("Gain2", "GetSampleRate"), 0); // the example's own choice

    // Cancel runs first and must restore everything, because the second pass repeats the same
    // checks from the same starting state before it ends with OK.
    for (bool ok : {false, true}) {
        McuSettingsDlg dialog(context);
        McuModuleTree& tree = dialog.Tree();
        // The type item: on in Gain1, off in Gain2 shows mixed.
        QTreeWidgetItem* type = Find(tree.invisibleRootItem(), "CAM Type/data\\TestCCodeGain");
        ASSERT_TRUE(type);
        // Selecting an item also makes its grouping the current scheme, which decides the colours
        // used in the view.
        tree.setCurrentItem(type);
        EXPECT_EQ(Singleton<McuDisplayManager>::Instance().GetCurrentScheme(), kMcuSchemeType);
        // The view is reached through a general pointer. Type and instance items carry a
        // McuCodeView, while a chip item carries a McuCheckView, so each cast is checked.
        auto* merged = dynamic_cast<McuCodeView*>(tree.ItemOf(type)->View());
        ASSERT_TRUE(merged);
        for (const auto& b : merged->Boxes())
            if (b.function->GetName() == "GetSampleRate") {
                EXPECT_EQ(b.box->checkState(), Qt::PartiallyChecked);
            }

        dialog.GroupBy().setCurrentText("Instance Name"); // the type item commits: unchanged
        // The mixed box stands for 1 in Gain1 and 0 in Gain2. Committing it must keep both values
        // and not write one of them to both CAMs.
        EXPECT_EQ(stateOf("Gain1", "GetSampleRate"), 1);
        EXPECT_EQ(stateOf("Gain2", "GetSampleRate"), 0);
        // Looked up only after the regrouping, because the tree now shows a different set of
        // items.
        QTreeWidgetItem* gain1 = Find(tree.invisibleRootItem(), "Instance Name/Gain1");
        tree.setCurrentItem(gain1);
        EXPECT_EQ(Singleton<McuDisplayManager>::Instance().GetCurrentScheme(), kMcuSchemeInstance);
        auto* view = dynamic_cast<McuCodeView*>(tree.ItemOf(gain1)->View());
        ASSERT_TRUE(view);
        EXPECT_EQ(view->VariableNames(),
                  (std::vector<std::string>{"Gain control", "Presets", "Sample rate"}));
        for (const auto& b : view->Boxes()) {
            if (b.function->GetName() == "SetGain") {
                // Types in colour 7 without their token prefix, name and
                // parentheses bold in colour 6, the description as a comment.
                EXPECT_EQ(b.text->text().toStdString(),
                          "<span style=\"color:#0000be\">void </span>"
                          "<b><span style=\"color:#000000\">SetGain ( </span></b>"
                          "<span style=\"color:#0000be\">Byte</span>"
                          "<span style=\"color:#000000\"> cin</span>"
                          "<span style=\"color:#000000\">, </span>"
                          "<span style=\"color:#0000be\">Byte</span>"
                          "<span style=\"color:#000000\"> cf</span>"
                          "<b><span style=\"color:#000000\"> )</span></b>");
                EXPECT_EQ(b.description->text().toStdString(),
                          "/* Sets the gain to the ratio cin / cf of the input and the feedback "
                          "capacitor. */");
                auto& d = Singleton<McuDisplayManager>::Instance();
                // With all three flags off, the argument names and the bold tags disappear and
                // every part uses one colour, while the argument types remain.
                d.highlightParams = d.showArguments = d.showBoldFace = false;
                // Labels that are already on screen change only when the observers are told.
                d.NotifyObservers();
                EXPECT_EQ(b.text->text().toStdString(),
                          "<span style=\"color:#000000\">void </span>"
                          "<span style=\"color:#000000\">SetGain ( </span>"
                          "<span style=\"color:#000000\">Byte</span>"
                          "<span style=\"color:#000000\">, </span>"
                          "<span style=\"color:#000000\">Byte</span>"
                          "<span style=\"color:#000000\"> )</span>");
                // The flags are shared and outlive this dialog. Without the reset the second pass
                // would fail on the coloured text expected above.
                d.ResetFlags();
                d.NotifyObservers();
            }
            if (b.function->GetName() == "GetSampleRate") {
                EXPECT_EQ(b.box->checkState(), Qt::Checked);
                b.box->setCheckState(Qt::Unchecked);
            }
        }
        // The header item commits what its boxes say (Gain1 now off on its own).
        dialog.GroupBy().setCurrentText("CAM Type");
        // The change has reached the CAM before OK or Cancel, so Cancel has to bring back the
        // state from when the dialog opened.
        EXPECT_EQ(stateOf("Gain1", "GetSampleRate"), 0);
        if (ok) {
            dialog.accept();
        } else {
            dialog.reject();
            EXPECT_EQ(stateOf("Gain1", "GetSampleRate"), 1);
            EXPECT_EQ(modified, 0);
        }
    }
    // Only the pass that ended with OK marked the document.
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(stateOf("Gain1", "GetSampleRate"), 0);
    const McuGeneratedTexts after = McuFileWriter().Generate();
    EXPECT_NE(after.camSource, before.camSource);
    // Gain1 is now off, Gain2 was off from the start and Gain3 sits on a chip that is not
    // reconfigurable, so the function is gone from the header.
    EXPECT_EQ(after.camHeader.find("GetSampleRate"), std::string::npos);

    // A chip item switches every function of its CAMs.
    McuSettingsDlg dialog(context);
    dialog.GroupBy().setCurrentText("Chip Name");
    QTreeWidgetItem* dyn1 = Find(dialog.Tree().invisibleRootItem(), "Chip Name/Dyn1");
    dialog.Tree().setCurrentItem(dyn1);
    auto* check = dynamic_cast<McuCheckView*>(dialog.Tree().ItemOf(dyn1)->View());
    ASSERT_TRUE(check);
    // Gain1 and Gain2 have the sample rate function off while other functions are on, hence the
    // third state.
    EXPECT_EQ(check->GetCheck("Generate CAM C Code"), 2); // mixed
    check->SetCheck("Generate CAM C Code", 1);
    dialog.accept();
    // Gain1 was switched off by the loop above and Gain2 by the example itself; the chip item
    // turns both on.
    EXPECT_EQ(stateOf("Gain1", "GetSampleRate"), 1);
    EXPECT_EQ(stateOf("Gain2", "GetSampleRate"), 1);
    EXPECT_EQ(stateOf("Gain3", "GetSampleRate"), 1); // on Fixed1: not touched, as opened
}

// One CAM's own dialog: changes reach the CAM on OK only; a CAM on a chip
// that is not reconfigurable shows the message and writes nothing.
TEST_F(CCodeWindowsTest, OneCamsFunctions) {
    OpenExample();
    auto camNamed = [](const std::string& name) {
        for (auto it = Singleton<CAMManager>::Instance().Begin();
             it != Singleton<CAMManager>::Instance().End(); ++it)
            if ((*it)->GetUserVisibleInstanceName() == name)
                return *it;
        return static_cast<CAMg*>(nullptr);
    };
    CAMg* gain1 = camNamed("Gain1");
    ASSERT_TRUE(gain1);
    // Reads the CAM and not the dialog, so it shows what was really stored.
    auto state = [&] {
        return gain1->GetMcuCode().GetMethodState(false).GetFunctionState("Sample rate",
                                                                          "GetSampleRate");
    };
    // Cancel comes first again: it must leave the function on, or the Checked test in the second
    // pass would fail.
    for (bool ok : {false, true}) {
        McuModuleSettingsDlg dialog(*gain1, context);
        EXPECT_EQ(dialog.windowTitle(), "\"Gain1\" C Code Functions");
        // This dialog has no tree, so it must select the instance scheme by itself.
        EXPECT_EQ(Singleton<McuDisplayManager>::Instance().GetCurrentScheme(), kMcuSchemeInstance);
        for (const auto& b : dialog.View().Boxes())
            if (b.function->GetName() == "GetSampleRate") {
                EXPECT_EQ(b.box->checkState(), Qt::Checked);
                // Until accept this changes only the box; the CAM keeps its state.
                b.box->setCheckState(Qt::Unchecked);
            }
        ok ? dialog.accept() : dialog.reject();
        EXPECT_EQ(state(), ok ? 0 : 1);
        // The counter is not reset between passes: it is 0 after Cancel and 1 after OK.
        EXPECT_EQ(modified, ok ? 1 : 0);
    }
    // Gain3 is on Fixed1, so the view holds a message and no boxes.
    McuModuleSettingsDlg fixed(*camNamed("Gain3"), context);
    EXPECT_TRUE(fixed.View().Boxes().empty());
    EXPECT_EQ(fixed.View().GetMessage(), "Cannot display C Code:    Chip not Reconfigurable");
}
