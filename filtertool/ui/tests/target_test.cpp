// The target controls and the target chip settings in the running program, against a
// KD20 stand-in: the chip and clock lists, a new chip, the chip question of a new
// document, the instance list, and the "Advanced Target Options" pages with their
// questions and refusals.
#include "FilterFixture.h"

#include "filtertool/ui/FilterCommands.h"
#include "filtertool/ui/TargetDialogs.h"

#include <QPushButton>
#include <QTabWidget>

namespace kfilter {
namespace {

constexpr int kInstanceList = 1238, kChipList = 1234, kClockList = 1239, kAutoClock = 1240,
              kPrependHold = 1242;

QStringList Items(QWidget* combo) {
    auto* c = qobject_cast<QComboBox*>(combo);
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

class TargetTest : public FilterAppTest {
protected:
    void SetUp() override {
        FilterAppTest::SetUp();
        InstallFilterDesigner(&m_kd20);
    }
    // Two chips; the first one already carries its tag.
    void TwoChips() {
        m_kd20.chips.push_back({"Alpha", "GUID-A", {{"Clock 0", 4000}, {"Clock 1", 250}}});
        m_kd20.chips.push_back({"Beta", "", {{"Clock 0", 1000}}});
    }
    QComboBox* Combo(int id) { return qobject_cast<QComboBox*>(View().Control(id)); }
    // Chooses an entry of a form list as the user does.
    void Choose(int id, int index) {
        QComboBox* c = Combo(id);
        c->setCurrentIndex(index);
        emit c->activated(index);
        QApplication::processEvents();
    }

    FakeDesigner m_kd20;
};

TEST_F(TargetTest, TheChipListTagsEveryChipAndTheClockListFollowsTheChip) {
    TwoChips();
    ASSERT_TRUE(Start());
    // The new document's instance took the first chip.
    ASSERT_EQ(m_app->Document().GetChipGuids(-1), std::vector<std::string>{"GUID-A"});
    EXPECT_EQ(Items(View().Control(kChipList)), (QStringList{"Alpha", "Beta", "New Chip..."}));
    EXPECT_EQ(Combo(kChipList)->currentText(), "Alpha");
    EXPECT_TRUE(Combo(kChipList)->isEnabled());
    EXPECT_FALSE(m_kd20.chips[1].guid.empty()); // listing tagged the second chip
    EXPECT_EQ(Items(View().Control(kClockList)),
              (QStringList{"Clock 0: 4 MHz", "Clock 1: 250 kHz"}));
    EXPECT_EQ(Combo(kClockList)->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(PlotState().nyquistFrequency, 2e6);
    // The target is there: the filter can be sent; nothing was read back yet.
    m_app->Commands().UpdateStates();
    EXPECT_TRUE(m_app->Commands().Action(ID_SEND_FILTER)->isEnabled());
    EXPECT_FALSE(m_app->Commands().Action(ID_UPDATE_FILTER)->isEnabled());
    // Another clock: the instance keeps its index, the Nyquist frequency follows; the
    // document is not marked modified.
    Choose(kClockList, 1);
    EXPECT_EQ(ActiveFilterInstance().clockData.ChipClock, 1);
    EXPECT_DOUBLE_EQ(PlotState().nyquistFrequency, 125e3);
    EXPECT_FALSE(m_app->Document().IsModified());
    // Another chip: its own clocks; a clock index beyond them falls back to 0.
    Choose(kChipList, 1);
    EXPECT_EQ(m_app->Document().GetChipGuids(-1), std::vector<std::string>{m_kd20.chips[1].guid});
    EXPECT_EQ(Items(View().Control(kClockList)), QStringList{"Clock 0: 1 MHz"});
    EXPECT_EQ(ActiveFilterInstance().clockData.ChipClock, 0);
    EXPECT_DOUBLE_EQ(PlotState().nyquistFrequency, 5e5);
    EXPECT_FALSE(m_app->Document().IsModified());
}

TEST_F(TargetTest, AChipThatIsGoneOffersSelectOne) {
    TwoChips();
    ASSERT_TRUE(Start());
    m_app->Document().GetChipGuids(-1) = {"GUID-GONE"};
    View().UpdateTargetControls();
    EXPECT_EQ(Items(View().Control(kChipList)),
              (QStringList{"Select One", "Alpha", "Beta", "New Chip..."}));
    EXPECT_EQ(Combo(kChipList)->currentIndex(), 0);
    EXPECT_EQ(Items(View().Control(kClockList)), QStringList{"Select Chip First"});
    EXPECT_DOUBLE_EQ(PlotState().nyquistFrequency, -1);
    // Choosing the placeholder changes nothing.
    Choose(kChipList, 0);
    EXPECT_EQ(m_app->Document().GetChipGuids(-1), std::vector<std::string>{"GUID-GONE"});
    Choose(kClockList, 0);
    EXPECT_EQ(ActiveFilterInstance().clockData.ChipClock, 0);
}

TEST_F(TargetTest, AFailedListIsReportedAndLeavesConnect) {
    TwoChips();
    ASSERT_TRUE(Start());
    m_kd20.failLists = true;
    View().UpdateTargetControls();
    EXPECT_EQ(Items(View().Control(kChipList)), QStringList{"Connect..."});
    EXPECT_EQ(Items(View().Control(kClockList)), QStringList{"Select Chip First"});
    ASSERT_FALSE(m_kd20.calls.empty());
    EXPECT_EQ(m_kd20.calls.back(),
              "Report Problem communicating with KorvaneDesigner2: The RPC server is "
              "unavailable.");
}

TEST_F(TargetTest, NewChipAddsAChipAndTargetsIt) {
    TwoChips();
    ASSERT_TRUE(Start());
    Answer("fill name Gamma");
    Answer("fill family KorvaneNimb");
    Answer("dialog OK");
    Choose(kChipList, 2); // "New Chip..."
    EXPECT_EQ(m_kd20.calls.back(), "AddChip Gamma 9"); // KV672R4 preselected for the family
    ASSERT_EQ(m_kd20.chips.size(), 3u);
    EXPECT_EQ(m_app->Document().GetChipGuids(-1), std::vector<std::string>{m_kd20.chips[2].guid});
    EXPECT_EQ(Combo(kChipList)->currentText(), "Gamma");
    EXPECT_EQ(Items(View().Control(kClockList)), QStringList{"Clock 0: 4 MHz"});
}

TEST_F(TargetTest, AddChipListsThePartsOfTheFamily) {
    ASSERT_TRUE(Start());
    AddChipDlg dialog;
    auto* family = dialog.findChild<QComboBox*>("family");
    EXPECT_EQ(family->currentText(), "All Families");
    std::vector<int> all(13);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(dialog.ListedParts(), all); // 11 and 12 included
    EXPECT_EQ(dialog.SelectedPart(), 2);  // KV642R4
    family->setCurrentIndex(1);
    EXPECT_EQ(dialog.ListedParts(), (std::vector<int>{9, 10}));
    EXPECT_EQ(dialog.SelectedPart(), 9);
    auto* type = dialog.findChild<QComboBox*>("type");
    type->setCurrentIndex(1); // KV572R4 stays selected while it is listed
    family->setCurrentIndex(3);
    EXPECT_EQ(dialog.SelectedPart(), 10);
    family->setCurrentIndex(2);
    EXPECT_EQ(dialog.ListedParts(), (std::vector<int>{11, 12}));
    EXPECT_EQ(dialog.SelectedPart(), 11); // KV642R4 is not listed either: the first one
    family->setCurrentIndex(0);
    EXPECT_EQ(type->currentText(), "KV642R4");
}

TEST_F(TargetTest, AFailedAddChipIsReportedAndTheDialogStays) {
    TwoChips();
    ASSERT_TRUE(Start());
    m_kd20.failAdd = true;
    AddChipDlg dialog;
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.GetChipGuid().empty());
    EXPECT_EQ(m_kd20.calls.back(), "Report Problem adding new chip:You cannot add a chip "
                                   "because a dialog is active.");
}

TEST_F(TargetTest, ANewDocumentWithoutChipsAsksForOne) {
    // No: the instance stays without a target.
    Script({"no"});
    ASSERT_TRUE(Start());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("No compatible chips were found in the KorvaneDesigner2 "
                              "workspace.  Would you like to select a new chip to target "
                              "for your filter? -> no"),
              std::string::npos)
        << Boxes()[0];
    EXPECT_TRUE(m_app->Document().GetChipGuids(-1).empty());
    EXPECT_EQ(Items(View().Control(kChipList)), (QStringList{"Select One", "New Chip..."}));
    // Yes on File New: the "Add Chip" dialog makes the target.
    Answer("yes");
    Answer("dialog OK");
    ASSERT_TRUE(Execute(ID_FILE_NEW));
    ASSERT_EQ(m_kd20.chips.size(), 1u);
    EXPECT_EQ(m_kd20.calls.back(), "AddChip  2");
    EXPECT_EQ(m_app->Document().GetChipGuids(-1), std::vector<std::string>{m_kd20.chips[0].guid});
    EXPECT_EQ(Combo(kChipList)->currentText(), "Chip1");
}

TEST_F(TargetTest, AFailedChipQuestionIsSkipped) {
    m_kd20.failLists = true;
    ASSERT_TRUE(Start());
    // The failed look-up asks nothing; the form's list then reports the failure.
    for (const std::string& box : Boxes())
        EXPECT_EQ(box.find("No compatible chips"), std::string::npos) << box;
    EXPECT_TRUE(m_app->Document().GetChipGuids(-1).empty());
}

TEST_F(TargetTest, InstancesAreAddedSwitchedAndRenamed) {
    TwoChips();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Items(View().Control(kInstanceList)), (QStringList{"filt0", "New Instance..."}));
    Choose(kInstanceList, 1);
    EXPECT_EQ(m_app->Document().GetInstanceCount(), 2);
    EXPECT_EQ(m_app->Document().GetActiveIndex(), 1);
    EXPECT_EQ(m_app->MainFrame()->windowTitle().toStdString(),
              "DudurAva - Filter Instance 2 of 2 (" + m_app->Document().GetInstanceName(1) +
                  ") - KorvaneFilter");
    EXPECT_TRUE(m_app->Document().IsModified());
    // Typing a name: the characters of a path or a list are taken out.
    QLineEdit* edit = Combo(kInstanceList)->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "lo.w/pass");
    EXPECT_EQ(m_app->Document().GetInstanceName(-1), "lowpass");
    EXPECT_EQ(Combo(kInstanceList)->itemText(1), "lowpass");
    // Back to the first instance.
    Choose(kInstanceList, 0);
    EXPECT_EQ(m_app->Document().GetActiveIndex(), 0);
    EXPECT_EQ(m_app->MainFrame()->windowTitle().toStdString(),
              "DudurAva - Filter Instance 1 of 2 (filt0) - KorvaneFilter");
}

TEST_F(TargetTest, PrependHoldOnlyForHighPassAndBandStop) {
    ASSERT_TRUE(Start());
    EXPECT_FALSE(View().Control(kPrependHold)->isEnabled()); // low pass
    qobject_cast<QRadioButton*>(View().Control(1001))->click();
    EXPECT_TRUE(View().Control(kPrependHold)->isEnabled());
    auto* prepend = qobject_cast<QCheckBox*>(View().Control(kPrependHold));
    if (!ActiveFilterInstance().PrependHoldCAM)
        prepend->click();
    ASSERT_TRUE(ActiveFilterInstance().PrependHoldCAM);
    EXPECT_TRUE(prepend->isChecked());
    const int cams = View().IdealCams().GetSize();
    EXPECT_EQ(View().IdealCams().GetAt(0).GetCamTypeName(), "Hold");
    EXPECT_EQ(View().IdealCams().GetAt(0).GetOption("isp"), "Phase 2");
    // Unchecked: the list starts with the first section.
    prepend->click();
    EXPECT_FALSE(ActiveFilterInstance().PrependHoldCAM);
    ASSERT_EQ(View().IdealCams().GetSize(), cams - 1);
    EXPECT_NE(View().IdealCams().GetAt(0).GetCamTypeName(), "Hold");
    // The automatic clock box goes into the instance.
    qobject_cast<QCheckBox*>(View().Control(kAutoClock))->click();
    EXPECT_FALSE(ActiveFilterInstance().clockData.AutoClock);
}

// --- the "Advanced Target Options" sheet ---------------------------------------------------

TEST_F(TargetTest, TheClockPageAsksBeforeItLeavesAChangedInstance) {
    ASSERT_TRUE(Start());
    CKorvaneFilterDoc& doc = m_app->Document();
    doc.AddFilterInstance();
    TargetPropertySheet sheet(doc);
    TargetClockPropertyPage& page = *sheet.ClockPage();
    auto* autoClock = page.findChild<QCheckBox*>("autoClock");
    auto* fixedSystem = page.findChild<QCheckBox*>("fixedSystemClock");
    auto* applyAll = page.findChild<QPushButton*>("applyAll");
    auto* names = page.findChild<QComboBox*>("instance");
    EXPECT_EQ(names->count(), 2);
    EXPECT_TRUE(autoClock->isChecked());
    EXPECT_TRUE(fixedSystem->isEnabled());
    EXPECT_FALSE(applyAll->isEnabled());
    // Unchecking the automatic clock disables the system clock box and enables Apply All.
    autoClock->click();
    EXPECT_FALSE(fixedSystem->isEnabled());
    EXPECT_TRUE(applyAll->isEnabled());
    EXPECT_TRUE(page.IsModified());
    // Cancel keeps the shown instance.
    Answer("cancel");
    names->setCurrentIndex(1);
    EXPECT_EQ(page.ShownIndex(), 0);
    EXPECT_EQ(names->currentIndex(), 0);
    EXPECT_NE(Boxes().back().find("Do you want to apply your changes first? -> cancel"),
              std::string::npos);
    // No: the change is dropped.
    Answer("no");
    names->setCurrentIndex(1);
    EXPECT_EQ(page.ShownIndex(), 1);
    EXPECT_TRUE(doc.GetClockData(0).AutoClock);
    // Yes: applied to the instance that was shown.
    autoClock->click();
    Answer("yes");
    names->setCurrentIndex(0);
    EXPECT_FALSE(doc.GetClockData(1).AutoClock);
    EXPECT_TRUE(doc.GetClockData(0).AutoClock);
    // Apply to All: every instance, the button disabled again.
    ASSERT_TRUE(fixedSystem->isEnabled());
    fixedSystem->click();
    const bool fixed = fixedSystem->isChecked();
    EXPECT_TRUE(applyAll->isEnabled());
    applyAll->click();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(doc.GetClockData(i).AutoClock) << i;
        EXPECT_EQ(doc.GetClockData(i).AutoSysClock, !fixed) << i;
    }
    EXPECT_FALSE(applyAll->isEnabled());
}

TEST_F(TargetTest, TheFilterPageListsRenamesAndRemovesInstances) {
    TwoChips();
    ASSERT_TRUE(Start());
    CKorvaneFilterDoc& doc = m_app->Document();
    const int second = doc.AddFilterInstance();
    doc.GetFilter(second).SetHighPass(500, 1, 100, 40);
    doc.GetFilter(second).Design();
    doc.GetClockData(0).ChipClock = 1;
    TargetPropertySheet sheet(doc);
    TargetFiltersPropertyPage& page = *sheet.FiltersPage();
    FilterInstanceListCtrl& list = *page.List();
    ASSERT_EQ(list.topLevelItemCount(), 2);
    QTreeWidgetItem* row = list.topLevelItem(0);
    EXPECT_EQ(row->text(0), "filt0");
    EXPECT_EQ(row->text(1), "Alpha");
    EXPECT_EQ(row->text(2), "Clock 1");
    EXPECT_EQ(row->text(3), "Butterworth Low Pass");
    EXPECT_EQ(list.topLevelItem(1)->text(1), " - "); // no target chip
    EXPECT_EQ(list.topLevelItem(1)->text(3), "Butterworth High Pass");
    // A renamed row loses the characters of the set.
    list.topLevelItem(1)->setText(0, "hi.gh:pass");
    EXPECT_EQ(doc.GetInstanceName(1), "highpass");
    EXPECT_EQ(list.topLevelItem(1)->text(0), "highpass");
    // Deleting in KD20 asks first; Cancel keeps everything and the sheet open.
    auto* remove = page.findChild<QCheckBox*>("remove");
    auto* deleteInKd20 = page.findChild<QCheckBox*>("deleteInDesigner");
    EXPECT_FALSE(deleteInKd20->isEnabled());
    remove->setChecked(true);
    EXPECT_TRUE(deleteInKd20->isEnabled());
    deleteInKd20->setChecked(true);
    list.topLevelItem(0)->setSelected(true);
    Answer("cancel");
    EXPECT_FALSE(page.Apply());
    EXPECT_EQ(doc.GetInstanceCount(), 2);
    // No: removed from the document only.
    Answer("no");
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(doc.GetInstanceCount(), 1);
    EXPECT_EQ(doc.GetInstanceName(0), "highpass");
    EXPECT_TRUE(std::none_of(m_kd20.calls.begin(), m_kd20.calls.end(), [](const std::string& c) {
        return c.rfind("DeleteInstance", 0) == 0;
    }));
    EXPECT_FALSE(remove->isChecked());
    EXPECT_FALSE(deleteInKd20->isEnabled());
    // Yes on the last one: its KD20 work goes too, and a new "filt0" takes its place.
    remove->setChecked(true);
    deleteInKd20->setChecked(true);
    list.topLevelItem(0)->setSelected(true);
    Answer("yes");
    Answer("ok");
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(m_kd20.calls.back(), "DeleteInstance highpass");
    ASSERT_EQ(doc.GetInstanceCount(), 1);
    EXPECT_EQ(doc.GetInstanceName(0), "filt0");
    EXPECT_NE(Boxes().back().find("All filters have been removed.  A new filter \"filt0\" has "
                                  "been created."),
              std::string::npos)
        << Boxes().back();
    ASSERT_EQ(list.topLevelItemCount(), 1);
    // The clock page shows the first instance when the one shown before is gone.
    sheet.Tabs()->setCurrentIndex(1);
    sheet.Tabs()->setCurrentIndex(0);
    EXPECT_EQ(sheet.ClockPage()->ShownIndex(), 0);
}

TEST_F(TargetTest, ManageFilterInstancesMarksTheDocumentOnOk) {
    ASSERT_TRUE(Start());
    Answer("fill autoClock 0");
    Answer("dialog OK");
    ASSERT_TRUE(Execute(ID_MANAGE_INSTANCES));
    EXPECT_FALSE(ActiveFilterInstance().clockData.AutoClock);
    EXPECT_TRUE(m_app->Document().IsModified());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(View().Control(kAutoClock))->isChecked());
    // Cancel changes nothing.
    m_app->Document().SetModifiedFlag(false);
    Answer("fill autoClock 1");
    Answer("dialog Cancel");
    Execute(ID_MANAGE_INSTANCES);
    EXPECT_FALSE(ActiveFilterInstance().clockData.AutoClock);
    EXPECT_FALSE(m_app->Document().IsModified());
}

} // namespace
} // namespace kfilter
