// The parameter dialog's window driven as a user drives it (offscreen): the
// clock rows of the netlist, Enter in a field, the out-of-range colour, an
// illegal name, OK on a CAM that does not fit its chip, and Cancel through
// CAMg::DoModal restoring the CAM.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cam/CamHelp.h"
#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "cam/ui/CamDialogWindow.h"
#include "circuit/chip.h"
#include "platform/Folders.h"

namespace {

// Counts the applies: each ends by showing everything again.
class CountingWindow : public CamDialogWindow {
public:
    using CamDialogWindow::CamDialogWindow;
    // Counts the call and then hands it on, so the window behaves as usual. It relies on
    // RefreshAll being virtual, because the base class makes the calls.
    void RefreshAll() override {
        ++refreshes;
        CamDialogWindow::RefreshAll();
    }
    int refreshes = 0;
};

// Opens the window on a placed CAM and finds its controls by object name. The window refers to the
// dialog and the dialog to the CAM, and this chain decides the order in which they are made and
// destroyed.
class CamDialogWindowTest : public ChipFixture {
protected:
    void SetUp() override {
        ChipFixture::SetUp();
        c = MakeChip("KV641R4");
        c->SetZephanSystemClockFrequency(4000.0);
        // 4000 kHz divided by 4 makes chip clock 0 run at 1000 kHz, the figure that the clock test
        // expects in the combo box text.
        c->SetZephanClockDivisor(0, 4);
        cam = LoadCam("DialogAmp.cam", "Amp1");
        cam->SetOwner(c);
        cam->runDialogEquations();
        ASSERT_TRUE(cam->PlaceMeInChip(c));
        // Every evaluation of the dialog equations leaves a block in the traffic file.
        cam->SetIntVariable("traffic_save_status", 1);
        // Logging is switched on after the CAM has been placed, so the evaluations of the setup
        // are not in the file. Evaluations() reads the same file name from the log folder.
        cam->SetStringVariable("traffic_dump_file_name", "traffic.txt");
    }
    void TearDown() override {
        // The window goes first because it holds a reference to the dialog, then the dialog
        // because it refers to the CAM, and the base fixture clears up last.
        window.reset();
        dialog.reset();
        ChipFixture::TearDown();
    }
    // Window lets a test open a derived class such as CountingWindow. The typed pointer is kept
    // beside the unique_ptr, which knows just the base class, so the caller can reach the extra
    // members.
    template <class Window = CamDialogWindow> Window& Open() {
        dialog = std::make_unique<CAM_Dialog>(*cam);
        EXPECT_EQ(dialog->InitDialog(), CAM_Dialog::kStayOpen);
        auto* opened = new Window(*dialog);
        window.reset(opened);
        window->show();
        // Focus and key events need a window that is really on screen, so the tests go on only
        // after it has been exposed.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *opened;
    }
    // Searches the window anew on each call. An apply can rebuild the page and delete its widgets,
    // so a test should fetch a control again and not keep an old pointer. A missing name is
    // reported as a failure and gives nullptr.
    template <class T> T* Child(const char* name) {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Counts the marker that each evaluation writes into the traffic file. The number grows over
    // the whole test, so the tests compare differences. A file that does not exist yet reads as
    // empty text and gives 0.
    int Evaluations() const {
        std::ifstream in(LogFolder() + "traffic.txt");
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        int n = 0;
        for (std::size_t p = all.find("Equation Run Input Parameter"); p != std::string::npos;
             p = all.find("Equation Run Input Parameter", p + 1))
            ++n;
        return n;
    }
    // Types the text into the value's field and presses Enter.
    void Enter(const char* field, const QString& text) {
        QLineEdit* edit = Child<QLineEdit>(field);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Selecting the old text makes the typed keys replace it. Otherwise "12" could be added to
        // the "2" already there.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    void Click(const char* name) {
        QWidget* w = Child<QWidget>(name);
        ASSERT_NE(w, nullptr);
        // Clicks 6 pixels from the left edge at half height, where a radio button or check box has
        // its mark. The centre of a wide one may lie beyond its text, where a click has no effect.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
        QApplication::processEvents();
    }

    chip* c = nullptr;
    CAMg* cam = nullptr;
    std::unique_ptr<CAM_Dialog> dialog;
    std::unique_ptr<CamDialogWindow> window;
};

} // namespace

TEST_F(CamDialogWindowTest, TheClockRowsAreThoseOfTheNetlist) {
    cam->SetIntVariable("clockb_chipClock_assignment", 2);
    Open();
    for (const char* shown : {"clocka", "clockb"})
        EXPECT_TRUE(Child<QComboBox>(shown)->isVisible()) << shown;
    for (const char* hidden : {"clockc", "clockd"})
        EXPECT_FALSE(Child<QComboBox>(hidden)->isVisible()) << hidden;
    QComboBox* a = Child<QComboBox>("clocka");
    // The combo box lists the chip's clocks, four of them, and an entry's index is the value kept
    // in the "..._chipClock_assignment" variable.
    ASSERT_EQ(a->count(), 4);
    EXPECT_EQ(a->itemText(0), "Clock0   (1000 kHz)");
    EXPECT_EQ(Child<QComboBox>("clockb")->currentIndex(), 2);
    EXPECT_EQ(Child<QLabel>("titleLine")->text().toStdString(),
              cam->GetLibraryName() + "\\TestDialogAmp 103 (Dialog amplifier)");
    EXPECT_EQ(Child<QLabel>("sourceLine")->text().toStdString(), cam->GetSourceAndApprovalText());

    // Another chip clock for A: the frequency follows and the page is rebuilt.
    const int before = Evaluations();
    a->setCurrentIndex(0);
    // Clock 1 now runs at 4000 / 8 = 500 kHz, which is the 500000.0 Hz expected in CAMa_ClockA
    // below.
    c->SetZephanClockDivisor(1, 8);
    a->setCurrentIndex(1);
    // setCurrentIndex does not send activated(), which Qt keeps for choices made by the user. The
    // test sends it by hand, or the window would not react.
    emit a->activated(1);
    EXPECT_EQ(IntVar(*cam, "clocka_chipClock_assignment"), 1);
    EXPECT_EQ(DoubleVar(*cam, "CAMa_ClockA"), 500000.0);
    EXPECT_GT(Evaluations(), before);
}

TEST_F(CamDialogWindowTest, EnterAppliesOnceAndKeepsTheValueAsTyped) {
    CountingWindow& counting = Open<CountingWindow>();
    // Taken after opening, so that evaluations caused by building the window are not counted.
    const int before = Evaluations();
    Enter("Gain", "3.14159265");
    // One apply (no second one when the field loses the focus to the rebuilt
    // page): the equations run, and once more, as every apply does.
    EXPECT_EQ(counting.refreshes, 1);
    EXPECT_EQ(Evaluations() - before, 2);
    // The stored value keeps all typed digits, while the label further down shows the realized
    // value as 3.142. values[0] is the Gain entry of the list.
    EXPECT_EQ(cam->GetCurrentDialogItemList().values[0].value, 3.14159265);
    // Fetched after the apply, because the field typed into belonged to the page that has since
    // been rebuilt.
    QLineEdit* gain = Child<QLineEdit>("Gain");
    EXPECT_EQ(gain->text(), "3.14159265");
    EXPECT_TRUE(gain->hasFocus()) << "the focus is back in the field";
    EXPECT_EQ(Child<QLabel>("Gain_realized")->text(), "(3.142 realized)");

    // Enter again without an edit: the stored value stays exact.
    Enter("Gain", "3.14159265");
    EXPECT_EQ(cam->GetCurrentDialogItemList().values[0].value, 3.14159265);
    // The second Enter costs the same two evaluations as the first, 2 + 2 = 4, even though the
    // value did not change.
    EXPECT_EQ(Evaluations() - before, 4);
}

TEST_F(CamDialogWindowTest, ABadNumberIsRefusedAndNothingRuns) {
    Open();
    const int before = Evaluations();
    // A decimal comma is not accepted as a number. The stored 2.0 stays and the equations do not
    // run.
    Enter("Gain", "2,5");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Please enter a number.");
    EXPECT_EQ(Evaluations(), before);
    EXPECT_EQ(cam->GetCurrentDialogItemList().values[0].value, 2.0);
    EXPECT_EQ(Child<QLineEdit>("Gain")->text(), "2,5") << "the page is left as it is";
    // OK tries the entry again and stays open.
    sink.shown.clear();
    // The refused text is still in the field, so OK meets the same error. One new message appears
    // and the window stays open.
    Click("ok");
    EXPECT_EQ(sink.shown.size(), 1u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(CamDialogWindowTest, AValueAboveItsLimitIsShownInRed) {
    Open();
    QLineEdit* gain = Child<QLineEdit>("Gain");
    EXPECT_EQ(gain->palette().color(QPalette::Base), QColor("#FFFFFF"));
    Enter("Gain", "12");
    // Enter has rebuilt the page, so the field is looked up again before its colour is read.
    gain = Child<QLineEdit>("Gain");
    EXPECT_EQ(gain->text(), "12");
    EXPECT_EQ(gain->palette().color(QPalette::Base), QColor("#FF7575"));
    EXPECT_EQ(Child<QLabel>("Gain_limits")->text(), "[0.5 To 10]");
    // Exactly at the limit is in range; Tab to the next field refreshes in place.
    gain->setFocus();
    gain->selectAll();
    QTest::keyClicks(gain, "10");
    QTest::keyClick(gain, Qt::Key_Tab);
    QApplication::processEvents();
    // Looking the name up again and getting the same object shows that the page was refreshed in
    // place. Leaving for a field of the same page must not rebuild it.
    EXPECT_EQ(Child<QLineEdit>("Gain"), gain) << "no rebuild";
    EXPECT_EQ(gain->palette().color(QPalette::Base), QColor("#FFFFFF"));
    EXPECT_TRUE(Child<QLineEdit>("Offset")->hasFocus());
}

TEST_F(CamDialogWindowTest, AnIllegalNameIsRefusedAndTheOldNameKept) {
    Open();
    QLineEdit* name = Child<QLineEdit>("instanceName");
    EXPECT_EQ(name->text(), "Amp1");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Amp:2");
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text,
              " The following characters are illegal in the CAM name:\n.\"/\\[]:;=,*");
    EXPECT_EQ(sink.shown[0].caption, "KorvaneDesigner2");
    // A refused name is replaced by the old one, unlike a refused number, which stays in its field
    // for correction.
    EXPECT_EQ(name->text(), "Amp1");
    EXPECT_EQ(cam->GetUserVisibleInstanceName(), "Amp1");
    EXPECT_TRUE(name->hasFocus());

    name->selectAll();
    // A blank is not among the illegal characters, so this name is taken over.
    QTest::keyClicks(name, "Amp 2");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(cam->GetUserVisibleInstanceName(), "Amp 2");
}

TEST_F(CamDialogWindowTest, OkOnACamThatDoesNotFitAsksWhetherToKeepIt) {
    Open();
    // Choices are named after their item and index, so "Size:1" is the second choice of Size.
    Click("Size:1"); // Big: a netlist no CAB can hold
    ASSERT_EQ(cam->GetCurrentNetlistName(), "big");
    EXPECT_FALSE(Child<QComboBox>("clocka")->isVisible()) << "big uses clock C only";
    EXPECT_TRUE(Child<QComboBox>("clockc")->isVisible());

    // The prepared answer to the next message box. It has to be set before the click, because the
    // question is asked and answered inside it.
    sink.replies = {{kIdNo}};
    Click("ok");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, dialog->BuildChipFitQuestion(c->GetName()));
    EXPECT_EQ(sink.shown[0].type, unsigned(kMbYesNo | kMbIconQuestion));
    EXPECT_TRUE(window->isVisible()) << "No keeps the dialog open";

    sink.replies = {{kIdYes}};
    Click("ok");
    EXPECT_FALSE(window->isVisible());
    // The result differs from the plain OK code, so the caller learns that the user kept a CAM
    // that does not fit.
    EXPECT_EQ(window->result(), kCamDialogKeepUnfit);
}

TEST_F(CamDialogWindowTest, AGrayedChoiceCannotBeChosenAndTheChoppingBoxFollowsTheChip) {
    Open();
    EXPECT_FALSE(Child<QRadioButton>("Spare:1")->isEnabled());
    EXPECT_EQ(Child<QRadioButton>("Spare:1")->styleSheet(), "color: gray");
    EXPECT_EQ(Child<QRadioButton>("Spare:0")->styleSheet(), "");
    EXPECT_TRUE(Child<QRadioButton>("Spare:0")->isChecked());
    QCheckBox* chopping = Child<QCheckBox>("opamp_chopping");
    // Compared with the CAM's own answer and not with a fixed value, so the check holds whether or
    // not chopping is available.
    EXPECT_EQ(chopping->isEnabled(), cam->IsOpampChoppingAvailable());
    EXPECT_EQ(chopping->styleSheet(), cam->IsOpampChoppingAvailable() ? "" : "color: gray");
}

TEST_F(CamDialogWindowTest, CancelRestoresEverythingTheDialogChanged) {
    InstallCamDialogs();
    Singleton<CamDialogServices>::Reset();
    cam->SetAcceptParametersSilently(1);
    // Runs DoModal once without a window before the snapshot is taken, so that what this run
    // changes is not mistaken for something the cancelled dialog left behind.
    ASSERT_EQ(cam->DoModal(), kCamDialogOk) << "silent: no window";
    GenericVariableList saved = cam->GetVariables();
    // The restore adds this mark, as the check near the end shows. It is taken out of both lists
    // so that the line comparison sees just the real variables.
    saved.Remove("circuit_restore");
    const LineArray before = saved.ToLines("variables");
    const std::string list = cam->GetCurrentDialogItemList().GetName();
    bool edited = false;
    // DoModal blocks, so the user's steps are queued beforehand. They run in the dialog's own
    // event loop, where the window can be found as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<CamDialogWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        auto edit = [&](const char* field, const char* text) {
            auto* e = w->findChild<QLineEdit*>(field);
            ASSERT_NE(e, nullptr) << field;
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, text);
            QTest::keyClick(e, Qt::Key_Return);
            QApplication::processEvents();
        };
        edit("instanceName", "Renamed");
        edit("Gain", "7.5");
        auto click = [&](const char* name) {
            auto* b = w->findChild<QAbstractButton*>(name);
            ASSERT_NE(b, nullptr) << name;
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
            QApplication::processEvents();
        };
        click("Size:1");
        click("Mode:2");
        // Evaluated before Cancel. Without this proof that name, netlist and item list had really
        // changed, the checks after DoModal would also pass if the edits had done nothing.
        edited = cam->GetUserVisibleInstanceName() == "Renamed" &&
                 cam->GetCurrentNetlistName() == "big" &&
                 cam->GetCurrentDialogItemList().GetName() == "advanced";
        click("cancel");
    });
    EXPECT_EQ(cam->DoModal(), kCamDialogCancel);
    EXPECT_TRUE(edited) << "the dialog changed the CAM before Cancel";
    EXPECT_EQ(cam->GetUserVisibleInstanceName(), "Amp1");
    EXPECT_EQ(cam->GetCurrentNetlistName(), "ab");
    EXPECT_EQ(cam->GetCurrentDialogItemList().GetName(), list);
    EXPECT_EQ(cam->GetCurrentDialogItemList().values[0].value, 2.0);
    // The restore marks the variables for the next run of the equations.
    GenericVariableList restored = cam->GetVariables();
    EXPECT_TRUE(restored.Remove("circuit_restore"));
    const LineArray after = restored.ToLines("variables");
    // Runs to the end of the longer list, with an empty text in place of a missing line. With 5
    // lines before and 6 after, index 5 compares the extra line with "" and fails visibly.
    for (std::size_t i = 0; i < before.size() || i < after.size(); ++i)
        EXPECT_EQ(i < after.size() ? after[i] : "", i < before.size() ? before[i] : "") << i;
    // Cancel must also clear the static mark of an open dialog, which outlives this CAM_Dialog
    // object.
    EXPECT_EQ(CAM_Dialog::s_dialogOpen, 0);
}

namespace {

// Records the documents and help pages it is asked to open.
class RecordingOpener : public CamDocumentOpener {
public:
    // The argument is the answer that OpenDocument gives, so a test can play a desktop that fails
    // to open the file.
    explicit RecordingOpener(bool opens) : opens(opens) {}
    bool OpenDocument(const std::string& path) override {
        // The path is noted before the answer is returned, so failed attempts are recorded too.
        opened.push_back(path);
        return opens;
    }
    bool opens;
    std::vector<std::string> opened;
};

} // namespace

// Help opens the dialog's page of KD20's help beside the program; without
// the page, or when it cannot be opened, the user is told.
TEST_F(CamDialogWindowTest, HelpOpensTheDialogsPageOfTheProgramsHelp) {
    EXPECT_EQ(kCamDialogHelpContext, 0x20000 + 3000);
    EXPECT_EQ(CamHelpPage(kCamDialogHelpContext), "KD20_CAM_Parameters.html");
    Folders::SetProgramFolder(scratch.string());
    struct ResetFolder {
        // A destructor does this because a failed ASSERT returns early, and the program folder
        // would otherwise stay changed for the following tests.
        ~ResetFolder() { Folders::SetProgramFolder(""); }
    } resetFolder;
    auto opener = std::make_unique<RecordingOpener>(true);
    // The raw pointer is taken before the unique_ptr is moved into the services, which own the
    // opener from then on. It is valid until the Reset at the end of the test.
    RecordingOpener* recorder = opener.get();
    Singleton<CamDialogServices>::Instance().documentOpener = std::move(opener);
    Open();
    QPushButton* help = Child<QPushButton>("help");
    ASSERT_TRUE(help->isEnabled());

    // No help page beside the program.
    help->click();
    // The missing page is noticed first, so the opener is not asked at all.
    EXPECT_TRUE(recorder->opened.empty());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Failed to launch help.");
    EXPECT_EQ(sink.shown[0].caption, "KorvaneDesigner2");

    // The page that ships with the program.
    const std::filesystem::path page = scratch / "help" / "KD20_CAM_Parameters.html";
    std::filesystem::create_directories(scratch / "help");
    std::filesystem::copy_file(KV_SOURCE_DIR "/app/ui/help/KD20_CAM_Parameters.html", page);
    sink.shown.clear();
    help->click();
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(recorder->opened, std::vector<std::string>{page.string()});

    // The desktop cannot open it.
    recorder->opens = false;
    // The page exists this time and the opener itself says no. The user gets the same message as
    // for a missing page.
    help->click();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Failed to launch help.");
    Singleton<CamDialogServices>::Reset();
}

// Leaving the last field for a control outside the page rebuilds the page;
// an in-place refresh shows a read-only value's realized text.
TEST_F(CamDialogWindowTest, LeavingThePageRebuildsItAndReadOnlyValuesShowTheirRealizedText) {
    Open();
    EXPECT_EQ(Child<QLabel>("Delay")->text(), "1.5") << "as built: the value";
    // A QPointer turns null when its widget is deleted, so it can tell whether the page was
    // rebuilt. A plain pointer would be left dangling.
    QPointer<QLineEdit> gain = Child<QLineEdit>("Gain");
    gain->setFocus();
    QTest::keyClick(gain, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_FALSE(gain.isNull()) << "Tab to the next field: no rebuild";
    EXPECT_EQ(Child<QLabel>("Delay")->text(), "1.5us") << "refreshed in place: realized text";

    QLineEdit* offset = Child<QLineEdit>("Offset");
    ASSERT_TRUE(offset->hasFocus());
    const int before = Evaluations();
    // The button lies outside the page, so moving the focus to it leaves the last field for good.
    // This is what triggers the apply with the rebuild.
    Child<QPushButton>("documentation")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(gain.isNull()) << "the page was rebuilt";
    EXPECT_EQ(Evaluations() - before, 2) << "one apply";
}

// "Lookup Table" is shown while the current dialog item list has a table.
TEST_F(CamDialogWindowTest, TheLookupTableButtonFollowsTheItemList) {
    // The editor is static and does nothing here. It is there so that the button has something to
    // open and is enabled.
    CamDialogWindow::SetLookupTableEditor([](QWidget&, CAM_Dialog&) {});
    struct ResetEditor {
        ~ResetEditor() { CamDialogWindow::SetLookupTableEditor({}); }
    } resetEditor;
    Open();
    QPushButton* table = Child<QPushButton>("lookupTable");
    EXPECT_TRUE(table->isVisible()) << "the default list has the table Shape";
    EXPECT_TRUE(table->isEnabled());
    Click("Mode:2"); // Slow: the list "advanced", without a table
    ASSERT_EQ(cam->GetCurrentDialogItemList().GetName(), "advanced");
    // The button is hidden, not removed, so it can still be found by name.
    EXPECT_FALSE(Child<QPushButton>("lookupTable")->isVisible());
}

// Documentation opens the file beside the CAM's .cam in the libraries, or
// says there is none.
TEST_F(CamDialogWindowTest, TheDocumentationButton) {
    const std::filesystem::path libraries = scratch / "Libraries";
    std::filesystem::create_directories(libraries / "Test");
    std::filesystem::copy_file(kCamData + "DialogAmp.cam", libraries / "Test" / "DialogAmp.cam");
    // Loaded by its full path inside the libraries folder, because the documentation is looked for
    // beside that file. This CAM replaces the one from SetUp in the steps below.
    cam = LoadCam((libraries / "Test" / "DialogAmp.cam").string(), "Amp2");
    ASSERT_EQ(cam->GetOriginalCAMbPath(), (libraries / "Test" / "DialogAmp.cam").string());
    auto opener = std::make_unique<RecordingOpener>(true);
    RecordingOpener* recorder = opener.get();
    Singleton<CamDialogServices>::Instance().documentOpener = std::move(opener);
    Singleton<CamDialogServices>::Instance().librariesFolder = libraries.string();
    Open();
    Child<QPushButton>("documentation")->click();
    ASSERT_EQ(sink.shown.size(), 1u);
    // The message names the .html file as the one expected, although a .pdf beside the CAM is
    // accepted as well, as the next step shows.
    EXPECT_EQ(sink.shown[0].text, "Documentation for this CAM is not available:  \n" +
                                      (libraries / "Test" / "DialogAmp.html").string());
    EXPECT_TRUE(recorder->opened.empty());

    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the click. Four characters are enough, since the opener just records the path.
    std::ofstream(libraries / "Test" / "DialogAmp.pdf") << "%PDF";
    sink.shown.clear();
    Child<QPushButton>("documentation")->click();
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(recorder->opened,
              std::vector<std::string>{(libraries / "Test" / "DialogAmp.pdf").string()});
    Singleton<CamDialogServices>::Reset();
}
