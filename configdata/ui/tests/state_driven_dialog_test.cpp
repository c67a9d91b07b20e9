// The state-driven dialog driven offscreen as a user would: the address combo
// in its text order and the states of an address, the states page's
// refusals (already loaded, the load-chips choice), the transitions page's
// refusals, primary marks and modes, the parameter ranges page in the browser
// (the first bound typed, counts and total, a number that cannot be read, the
// name refusals, Cancel), the Generation page's choices and folder, Generate
// writing its files and asking before replacing them, and a sheet without a
// reconfigurable chip.
#include "configdata/ui/StateDrivenDlg.h"

#include "cam/CamDialog.h"
#include "cam/tests/RecordingOpener.h"
#include "configdata/testing/TestRouting.h"
#include "configdata/tests/StateDrivenSupport.h"
#include "configdata/ui/ParameterGroupsDlg.h"
#include "foundation/ui/ListControls.h"
#include "foundation/ui/UiFeedback.h"
#include "platform/Folders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <deque>
#include <fstream>
#include <sstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// The test mode, with dialogs handled by the test: each handler gets the
// dialog (not yet shown) and returns its result.
class DialogScript : public TestModeFeedback {
public:
    std::deque<std::function<int(QDialog&)>> dialogs;
    std::deque<std::vector<std::string>> fileLists;

    int RunDialog(QDialog& dialog) override {
        if (dialogs.empty())
            return TestModeFeedback::RunDialog(dialog);
        auto handler = std::move(dialogs.front());
        dialogs.pop_front();
        return handler(dialog);
    }
    std::optional<std::vector<std::string>> AskFileNames(const FileDialogRequest& r) override {
        if (fileLists.empty())
            return TestModeFeedback::AskFileNames(r);
        auto files = fileLists.front();
        fileLists.pop_front();
        return files;
    }
};

template <class F> bool WaitUntil(F condition, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!condition() && t.elapsed() < ms)
        QTest::qWait(10);
    return condition();
}

template <class W = QPushButton> W* Child(QWidget& parent, const char* name) {
    return parent.findChild<W*>(name);
}

void Click(QAbstractButton* button) {
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
    button->click();
}

std::vector<std::string> Rows(QTreeWidget* list, int column) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.push_back(list->topLevelItem(i)->text(column).toStdString());
    return rows;
}

std::vector<std::string> Items(QComboBox* combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i)
        items.push_back(combo->itemText(i).toStdString());
    return items;
}

// Runs a script in the page and waits for its result.
QVariant InPage(ParameterGroupsDlg& d, const QString& script) {
    QVariant result;
    bool done = false;
    d.RunScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return done; }));
    return result;
}

// Types the text into the page's input and leaves it (as a tab away would), then waits until
// the dialog has read the page. The page's event reaches the dialog on its own way, some time
// after the script's result: the wait is for the read itself, never for a while. The input is
// given no real focus, so no blur of the page (the dialog hiding, another window) reads it again
// at a moment of its own.
void TypeAndLeave(ParameterGroupsDlg& d, const std::string& id, const std::string& text) {
    QSignalSpy read(&d, &ParameterGroupsDlg::pageRead);
    InPage(d, QString("(function(){var e=document.getElementById('%1');e.value='%2';"
                      "e.dispatchEvent(new FocusEvent('focusout',{bubbles:true}));return 1;})()")
                  .arg(QString::fromStdString(id), QString::fromStdString(text)));
    EXPECT_TRUE(WaitUntil([&] { return read.count() > 0; }));
    EXPECT_TRUE(d.IsIdle());
}

std::string Span(ParameterGroupsDlg& d, const std::string& id) {
    return InPage(
               d,
               QString("document.getElementById('%1').textContent").arg(QString::fromStdString(id)))
        .toString()
        .toStdString();
}

class StateDialog : public StateDrivenTest {
protected:
    void SetUp() override {
        StateDrivenTest::SetUp();
        InstallUiFeedback(&script);
        out = Scratch("out") + "/";
        fs::create_directories(out);
    }
    void TearDown() override {
        dialog.reset();
        InstallUiFeedback(nullptr);
        StateDrivenTest::TearDown();
    }
    StateDrivenDlg& Open() {
        dialog = std::make_unique<StateDrivenDlg>();
        dialog->show();
        // The first showing fills the pages once the sheet is up.
        QTest::qWait(20);
        return *dialog;
    }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const std::string& r : script.RecordsStartingWith("box "))
            texts.push_back(r);
        script.ClearRecords();
        return texts;
    }
    static std::string Box(const std::string& text, const std::string& answer = "ok",
                           const std::string& type = "0") {
        return "box KorvaneDesigner2|" + type + "|" + text + " -> " + answer;
    }
    // A handler that shows the dialog, lets the test act on it and returns
    // its result once it has closed.
    template <class D> static std::function<int(QDialog&)> Handle(std::function<void(D&)> act) {
        return [act](QDialog& d) {
            d.show();
            act(static_cast<D&>(d));
            WaitUntil([&] { return !d.isVisible(); });
            return d.result();
        };
    }

    DialogScript script;
    std::unique_ptr<StateDrivenDlg> dialog;
    std::string out;
};

} // namespace

TEST_F(StateDialog, AddressComboInTextOrderAndTheChipsOfAnAddress) {
    chip* one = AddChip(0, 1, "One");
    AddChip(0, 2, "Two");
    AddChip(0, 10, "TenB");
    AddChip(0, 10, "TenA");
    AddChip(1, 10, "Fixed"); // not reconfigurable
    StateDrivenDlg& d = Open();
    auto* combo = Child<QComboBox>(d, "ActiveChipAddress");
    EXPECT_EQ(Items(combo), (std::vector<std::string>{"Addr1: 1", "Addr1: 10", "Addr1: 2"}));
    EXPECT_EQ(combo->currentText(), "Addr1: 1");
    EXPECT_EQ(Singleton<StateManager>::Instance().GetCurrentAddress1(), one->GetID1());

    combo->setCurrentIndex(1);
    EXPECT_EQ(Singleton<StateManager>::Instance().GetCurrentAddress1(), 10);

    // "Complete Chips...": the chips of address 10 by name; both chosen.
    std::vector<std::string> offered;
    script.dialogs.push_back(Handle<LoadChipsDlg>([&](LoadChipsDlg& l) {
        offered = Rows(l.List(), 0);
        EXPECT_EQ(Rows(l.List(), 1), (std::vector<std::string>{"10", "10"}));
        l.List()->selectAll();
        l.accept();
    }));
    Click(Child(d, "CompleteChips"));
    EXPECT_EQ(offered, (std::vector<std::string>{"TenA", "TenB"}));
    auto* list = Child<QTreeWidget>(d, "StateList");
    EXPECT_EQ(Rows(list, 0), (std::vector<std::string>{"TenA", "TenB"}));
    EXPECT_EQ(Rows(list, 1), (std::vector<std::string>{"Chip", "Chip"}));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});

    // The same chip again: reported once, under the chips heading; kept once.
    script.dialogs.push_back(Handle<LoadChipsDlg>([&](LoadChipsDlg& l) {
        l.List()->topLevelItem(0)->setSelected(true);
        l.accept();
    }));
    Click(Child(d, "CompleteChips"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              Box("The following errors occurred while loading the chips:     "
                                  "State 'TenA' is already loaded.")}));
    EXPECT_EQ(Rows(list, 0).size(), 2u);

    // Edit... is for parameter states only; Remove takes the selected state.
    list->topLevelItem(0)->setSelected(true);
    EXPECT_FALSE(Child(*d.States(), "Edit")->isEnabled());
    Click(Child(*d.States(), "Remove"));
    EXPECT_EQ(Rows(list, 0), std::vector<std::string>{"TenB"});
    // Address 1 shows none of them; back at 10 the state is there.
    combo->setCurrentIndex(0);
    EXPECT_EQ(Rows(list, 0), std::vector<std::string>{});
    combo->setCurrentIndex(1);
    EXPECT_EQ(Rows(list, 0), std::vector<std::string>{"TenB"});
}

// "Add Chips" has OK, Cancel and Help; Help opens the dialog's section of
// KD20's help and leaves the dialog open.
TEST_F(StateDialog, AddChipsHelpOpensItsSectionOfTheHelp) {
    AddChip(0, 4, "Dyn");
    const std::string help = KV_SOURCE_DIR "/app/ui/help/";
    Folders::SetProgramFolder(KV_SOURCE_DIR "/app/ui/");
    std::vector<std::string> opened;
    Singleton<CamDialogServices>::Instance().documentOpener =
        std::make_unique<RecordingOpener>(opened);
    LoadChipsDlg chips;
    chips.show();
    std::vector<std::string> texts;
    for (QAbstractButton* b : chips.findChildren<QAbstractButton*>())
        texts.push_back(b->text().remove('&').toStdString());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"Cancel", "Help", "OK"}));
    Click(Child(chips, "Help"));
    EXPECT_EQ(opened, std::vector<std::string>{help + "KD20_State_Driven.html#add-chips"});
    EXPECT_TRUE(chips.isVisible());
    std::ifstream page(help + "KD20_State_Driven.html");
    std::stringstream text;
    text << page.rdbuf();
    EXPECT_NE(text.str().find("id=\"add-chips\""), std::string::npos);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    Singleton<CamDialogServices>::Instance().documentOpener.reset();
    Folders::SetProgramFolder("");
}

TEST_F(StateDialog, TransitionsPageRefusalsPrimaryMarksAndModes) {
    AddChip(0, 4, "Dyn");
    ImageState* a = HoldImage("A", 4);
    a->Sub("x", ImageWith({{5, 1}})).Sub("y", ImageWith({{5, 2}}));
    HoldImage("B", 4)->Sub("B", ImageWith({{5, 3}}));
    HoldImage("Elsewhere", 9);
    Singleton<TransitionManager>::Instance().SetTransMode(TransitionManager::kIndividual);
    StateDrivenDlg& d = Open();
    d.Tabs()->setCurrentIndex(1);
    QWidget& page = *d.Transitions();
    auto* from = Child<QComboBox>(page, "From");
    auto* to = Child<QComboBox>(page, "To");
    EXPECT_EQ(Items(from), (std::vector<std::string>{"A: x", "A: y", "B"}));
    EXPECT_EQ(Items(to), Items(from));

    from->setCurrentIndex(0);
    to->setCurrentIndex(0);
    Click(Child(page, "Add"));
    from->setCurrentIndex(0);
    to->setCurrentIndex(1);
    Click(Child(page, "Add")); // two sub-states of one state may be joined
    from->setCurrentIndex(2);
    to->setCurrentIndex(0);
    Click(Child(page, "Add"));
    Click(Child(page, "Add"));
    from->setCurrentIndex(0);
    to->setCurrentIndex(2);
    Click(Child(page, "Add")); // the reverse direction is another transition
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              Box("A transition cannot be made between a state and itself."),
                              Box("The selected transition already exists.")}));
    auto* list = Child<QTreeWidget>(page, "TransitionList");
    EXPECT_EQ(Rows(list, 1), (std::vector<std::string>{"A: x", "A: x", "B"}));
    EXPECT_EQ(Rows(list, 2), (std::vector<std::string>{"A: y", "B", "A: x"}));

    // A tick marks the transition primary at once.
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    std::vector<Transition*> held;
    Singleton<TransitionManager>::Instance().GetAll(held);
    ASSERT_EQ(held.size(), 3u);
    EXPECT_TRUE(held[1]->IsPrimary()) << held[1]->GetFromLabel();
    EXPECT_FALSE(held[0]->IsPrimary());

    // The other mode hides the list and keeps the transitions; its own list
    // marks sub-states primary.
    auto* mode = Child<QComboBox>(page, "TransitionType");
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    EXPECT_EQ(Singleton<TransitionManager>::Instance().GetTransMode(), 1);
    EXPECT_FALSE(list->isVisible());
    auto* primaries = Child<QTreeWidget>(page, "PrimaryList");
    EXPECT_TRUE(primaries->isVisible());
    EXPECT_EQ(Rows(primaries, 1), (std::vector<std::string>{"A: x", "A: y", "B"}));
    primaries->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(SubState(a, "y").IsPrimary());
    EXPECT_EQ(Singleton<TransitionManager>::Instance().GetCount(), 3u);

    // Removing a state on the states page drops its transitions.
    mode->setCurrentIndex(0);
    emit mode->activated(0);
    d.Tabs()->setCurrentIndex(0);
    auto* states = Child<QTreeWidget>(*d.States(), "StateList");
    ASSERT_EQ(Rows(states, 0), (std::vector<std::string>{"A", "B"}));
    states->topLevelItem(1)->setSelected(true);
    Click(Child(*d.States(), "Remove"));
    d.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(Items(from), (std::vector<std::string>{"A: x", "A: y"}));
    EXPECT_EQ(Rows(list, 2), std::vector<std::string>{"A: y"});
    Click(Child(page, "ClearAll"));
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(StateDialog, ParameterRangesInTheBrowser) {
    chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    c->SetName("Chip1");
    CAMg* gain = AddCamFromFile(*sheet, *c, kTestModules + "SwitchedCapGain.cam", 8, 4, "SCGain");
    StateDrivenDlg& d = Open();
    const std::string minId = gain->GetUserVisibleInstanceName() + "$$Gain$$Min";
    const std::string countId = gain->GetUserVisibleInstanceName() + "$$Gain$$count";

    script.dialogs.push_back(Handle<ParameterGroupsDlg>([&](ParameterGroupsDlg& p) {
        ASSERT_TRUE(WaitUntil([&] { return p.IsDocumentWritten(); }));
        EXPECT_EQ(p.ChipCombo()->currentText(), "Chip1");
        // The first bound typed sets both ends with one step: a count of 2.
        TypeAndLeave(p, minId, "5");
        EXPECT_EQ(Span(p, countId), "2");
        EXPECT_EQ(Span(p, "TotalCount"), "2");
        EXPECT_EQ(InPage(p, QString("document.getElementById('%1').value")
                                .arg(QString::fromStdString(gain->GetUserVisibleInstanceName() +
                                                            "$$Gain$$Max")))
                      .toString(),
                  "5");
        // A bound that is not a number: the prompt; the range stays.
        TypeAndLeave(p, minId, "abc");
        TypeAndLeave(p, minId, "5");
        // OK without a name is refused; with one it closes. (OK's read of the page is under
        // way from the call on.)
        p.accept();
        ASSERT_FALSE(p.IsIdle());
        ASSERT_TRUE(WaitUntil([&] { return p.IsIdle(); }));
        EXPECT_TRUE(p.isVisible());
        p.NameEdit()->setText("Sweep");
        TypeAndLeave(p, minId, "1");
        p.accept();
    }));
    Click(Child(*d.States(), "ParameterRanges"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              Box("Please enter a number.", "ok", "30"),
                              Box("Please enter a parameter group name."),
                          }));
    auto* states = Child<QTreeWidget>(*d.States(), "StateList");
    ASSERT_EQ(Rows(states, 0), std::vector<std::string>{"Sweep"});
    EXPECT_EQ(Rows(states, 1), std::vector<std::string>{"Parameters"});
    std::vector<State*> held;
    Singleton<StateManager>::Instance().GetAll(held);
    std::vector<std::string> subs;
    held.at(0)->AppendSubStateNames(subs);
    EXPECT_EQ(subs, (std::vector<std::string>{"Gain[1]", "Gain[5]"}));

    // A second sweep of that name is refused (Cancel then adds nothing); Edit...
    // with Cancel puts the ranges back.
    script.dialogs.push_back(Handle<ParameterGroupsDlg>([&](ParameterGroupsDlg& p) {
        ASSERT_TRUE(WaitUntil([&] { return p.IsDocumentWritten(); }));
        p.NameEdit()->setText("Sweep");
        p.accept();
        ASSERT_FALSE(p.IsIdle());
        ASSERT_TRUE(WaitUntil([&] { return p.IsIdle(); }));
        p.reject();
    }));
    Click(Child(*d.States(), "ParameterRanges"));
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{
                  Box("The chosen group name already exists. Please enter a unique name.")}));
    EXPECT_EQ(Rows(states, 0), std::vector<std::string>{"Sweep"});

    states->topLevelItem(0)->setSelected(true);
    script.dialogs.push_back(Handle<ParameterGroupsDlg>([&](ParameterGroupsDlg& p) {
        ASSERT_TRUE(WaitUntil([&] { return p.IsDocumentWritten(); }));
        EXPECT_EQ(Span(p, "TotalCount"), "2");
        TypeAndLeave(p, gain->GetUserVisibleInstanceName() + "$$Gain$$Number of Steps", "4");
        EXPECT_EQ(Span(p, "TotalCount"), "5");
        p.reject();
    }));
    Click(Child(*d.States(), "Edit"));
    subs.clear();
    held.at(0)->AppendSubStateNames(subs);
    EXPECT_EQ(subs, (std::vector<std::string>{"Gain[1]", "Gain[5]"}));
}

TEST_F(StateDialog, GenerationPageAndGenerateWritesItsFiles) {
    FixedImageRouting routing;
    chip* c = AddChip(GetChipTypeFromName("KV641R4"), 7, "Dyn");
    chip* other = AddChip(GetChipTypeFromName("KV641R4"), 7, "Dyn2");
    routing.SetImage(*c, FixedImageRouting::PatternImage(1));
    routing.SetImage(*other, FixedImageRouting::PatternImage(2));
    StateDrivenOptions& o = Singleton<StateDrivenOptions>::Instance();
    bool modified = false;
    Singleton<StateDrivenEnvironment>::Instance().markModified = [&] { modified = true; };
    AddChipStates({c, other});
    StateDrivenDlg& d = Open();
    QWidget& page = *d.Generation();
    d.Tabs()->setCurrentIndex(2);

    // KHF text: the other kinds off, the C names and Options... disabled, the layout enabled.
    Click(Child<QRadioButton>(page, "GenerateKhf"));
    EXPECT_TRUE(o.GetOutputKHF());
    EXPECT_FALSE(o.GetOutputCCode());
    EXPECT_FALSE(o.GetOutputCFORMAT());
    EXPECT_FALSE(Child<QLineEdit>(page, "FileH")->isEnabled());
    EXPECT_FALSE(Child(page, "Options")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(page, "SeparateFiles")->isEnabled());
    EXPECT_TRUE(modified);
    modified = false;
    Click(Child<QRadioButton>(page, "GenerateKhf")); // already chosen: nothing changes
    EXPECT_FALSE(modified);

    // The folder picker: a choice is stored with its "/", a cancel stores nothing.
    Click(Child<QRadioButton>(page, "SpecifyDirectory"));
    modified = false;
    script.AddAnswer("file " + out.substr(0, out.size() - 1));
    Click(Child(page, "Browse"));
    EXPECT_EQ(o.GetSpecifyDirectory(), out);
    EXPECT_TRUE(modified);
    modified = false;
    script.AddAnswer("cancel");
    Click(Child(page, "Browse"));
    EXPECT_EQ(o.GetSpecifyDirectory(), out);
    EXPECT_FALSE(modified);

    // Generate: one file for Address1 7 with both chips' primary blocks, once
    // marked primary on the transitions page.
    d.Tabs()->setCurrentIndex(1);
    auto* primaries = Child<QTreeWidget>(*d.Transitions(), "PrimaryList");
    ASSERT_EQ(primaries->topLevelItemCount(), 2);
    primaries->topLevelItem(0)->setCheckState(0, Qt::Checked);
    script.ClearRecords();
    Click(d.GenerateButton());
    const std::string file = out + "StateDrivenOutput_Address1_7.txt";
    ASSERT_TRUE(fs::exists(file));
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("Primary Configurations"), std::string::npos);
    EXPECT_NE(text.find("Transition Configurations"), std::string::npos);
    EXPECT_NE(text.find("Dyn2 ("), std::string::npos);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Box("Code Generated Successfully")});

    // Again: the question names the folder; No keeps the file as it was.
    fs::resize_file(file, 10);
    script.AddAnswer("no");
    Click(d.GenerateButton());
    EXPECT_EQ(fs::file_size(file), 10u);
    const std::vector<std::string> boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The output files already exist. Replace existing files?"),
              std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find(out), std::string::npos) << boxes[0];

    // Esc keeps the options as Close does.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(o.GetOutputKHF());
    EXPECT_EQ(o.GetSpecifyDirectory(), out);
}

TEST_F(StateDialog, NoReconfigurableChipLeavesOnlyClose) {
    AddChip(GetChipTypeFromName("KV541R4"), 1, "Fixed");
    StateDrivenDlg& d = Open();
    EXPECT_FALSE(d.Tabs()->isEnabled());
    EXPECT_FALSE(d.GenerateButton()->isEnabled());
    EXPECT_FALSE(Child(*d.States(), "CompleteChips")->isEnabled());
    EXPECT_TRUE(Child(d, "Close")->isEnabled());
}

TEST_F(StateDialog, SavedTransitionsTakeEffectWhenTheSheetFirstShows) {
    AddChip(0, 4, "Dyn");
    ImageState* a = HoldImage("A", 4);
    ImageState* b = HoldImage("B", 4);
    TransitionManager& manager = Singleton<TransitionManager>::Instance();
    manager.SetTransMode(TransitionManager::kIndividual);
    ASSERT_EQ(AddTransitionBetween(SubState(a, "A"), SubState(b, "B")), "");
    const GenericVariableList saved = StateDrivenPersist::BuildTransList();
    manager.Reset();
    manager.SetPendingTransitions(saved);
    StateDrivenDlg& d = Open();
    ASSERT_TRUE(WaitUntil([&] { return !manager.HasPendingTransitions(); }));
    EXPECT_EQ(d.Tabs()->currentIndex(), 0) << "the States page is left active";
    d.Tabs()->setCurrentIndex(1);
    auto* list = Child<QTreeWidget>(*d.Transitions(), "TransitionList");
    EXPECT_EQ(Rows(list, 1), std::vector<std::string>{"A"});
    EXPECT_EQ(Rows(list, 2), std::vector<std::string>{"B"});
}
