// KorvaneFilter's own windows against KD20s started for automation in this test's own session
// bus (KD20's service file is written before the test starts): the tool started by KD20 lists
// its chips and clocks and adds one, the filter page deletes an instance's work, "Connect..."
// finds the KD20 that its user works with or starts one, and a KD20 that went away is started
// again once per user command.
#include "../FilterFixture.h"

#include "filtertool/link/FilterInstances.h"
#include "filtertool/link/tests/Kd20BusFixture.h"
#include "filtertool/ui/TargetDialogs.h"

namespace kfilter {
namespace {

constexpr int kChipList = 1234, kClockList = 1239;
const std::string kLost = "The connection to KorvaneDesigner2 has been lost.  KorvaneFilter "
                          "will attempt to restart KorvaneDesigner2.";

std::string Name(const Kd20Object& chip) {
    return chip.Get("IChip", "Name").toString().toStdString();
}

QStringList Items(QWidget* combo) {
    auto* c = qobject_cast<QComboBox*>(combo);
    QStringList items;
    for (int i = 0; i < c->count(); ++i)
        items << c->itemText(i);
    return items;
}

class ProgramLinkTest : public FilterAppTest {
protected:
    void TearDown() override {
        DesignerLink& link = DesignerLink::Instance();
        if (link.IsLinked())
            bustest::QuitAndWait(link.Application());
        FilterAppTest::TearDown();
        link.Clear();
        link.SetProcessId(0);
        if (m_kd20)
            m_kd20->waitForFinished(10000);
    }
    // A KD20 of the test's own, with a chip "Alpha" of the type.
    void StartKd20(int chipType) {
        m_kd20 = std::make_unique<QProcess>();
        ASSERT_TRUE(kd20test::StartAutomationKd20(*m_kd20));
        Kd20Connection kd20;
        ASSERT_TRUE(WaitUntil([&] {
            kd20 = Kd20Connection::Attach(m_kd20->processId());
            return kd20.IsConnected() && kd20.IsAlive();
        }));
        kd20.Root()
            .Ref("IApplication", "Workspace")
            .Ref("IWorkspace", "Chips")
            .Call("IChips", "Add", {chipType}, {{"Name", "Alpha"}}, true);
    }
    std::string ProcessIdFlag() const {
        return "/processid:" + std::to_string(m_kd20->processId());
    }
    QComboBox* Combo(int id) { return qobject_cast<QComboBox*>(View().Control(id)); }
    void Choose(int id, int index) {
        QComboBox* c = Combo(id);
        c->setCurrentIndex(index);
        emit c->activated(index);
        QApplication::processEvents();
    }
    // A click into the main window: a new user command.
    void Click() {
        Mouse(m_app->MainFrame(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton,
              Qt::LeftButton);
        Mouse(m_app->MainFrame(), QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton,
              Qt::NoButton);
    }
    int Warnings(const std::string& text) {
        int n = 0;
        for (const std::string& box : Boxes())
            n += box.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<QProcess> m_kd20;
};

TEST_F(ProgramLinkTest, StartedByKd20ItListsTheChipsAndClocksAndAddsAChip) {
    StartKd20(0);
    ASSERT_TRUE(Start({ProcessIdFlag()}));
    ASSERT_TRUE(m_app->IsLinked());
    // The new document's instance targets KD20's chip, now tagged.
    ASSERT_EQ(m_app->Document().GetChipGuids(-1).size(), 1u);
    const std::string alpha = m_app->Document().GetChipGuids(-1)[0];
    EXPECT_EQ(Name(FindChipByFilterGuid(alpha)), "Alpha");
    EXPECT_EQ(Items(View().Control(kChipList)), (QStringList{"Alpha", "New Chip..."}));
    EXPECT_TRUE(Combo(kChipList)->isEnabled());
    EXPECT_EQ(
        Items(View().Control(kClockList)),
        (QStringList{"Clock 0: 16 MHz", "Clock 1: 16 MHz", "Clock 2: 16 MHz", "Clock 3: 16 MHz"}));
    // "New Chip..." makes the chip in KD20 and targets it.
    Answer("fill name Gamma");
    Answer("fill family KorvaneNimb");
    Answer("dialog OK");
    Choose(kChipList, 1);
    const std::string gamma = m_app->Document().GetChipGuids(-1)[0];
    const Kd20Object chip = FindChipByFilterGuid(gamma);
    ASSERT_FALSE(chip.IsNull());
    EXPECT_EQ(Name(chip), "Gamma");
    EXPECT_EQ(chip.Get("IChip", "ChipType").toInt(), 9);
    EXPECT_EQ(Combo(kChipList)->currentText(), "Gamma");
    EXPECT_EQ(Items(View().Control(kClockList)).size(), 6);
    // KD20's refusal of a second "Gamma" is shown, and the dialog stays.
    Script({});
    AddChipDlg dialog;
    dialog.findChild<QLineEdit*>()->setText("Gamma");
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().find("box KorvaneFilter|"), 0u) << Boxes().back();
    EXPECT_NE(Boxes().back().find("Problem adding new chip:  Message: Exception occurred."),
              std::string::npos)
        << Boxes().back();
}

TEST_F(ProgramLinkTest, TheFilterPageDeletesAnInstancesCamsRecordAndChip) {
    StartKd20(0);
    ASSERT_TRUE(Start({ProcessIdFlag()}));
    CKorvaneFilterDoc& doc = m_app->Document();
    // The instance's work in KD20: a chip of its own with a tagged CAM and its record.
    std::string chipTag;
    const Kd20Object chip = FindOrCreateChip(chipTag, "Filter", 0, true);
    auto cam = std::make_unique<BiquadCAM>();
    cam->camType = "FilterBiquad";
    cam->name = "filt0_0";
    cam->chipGuid = chipTag;
    FindOrCreateCam(chip.Ref("IChip", "Cams"), cam->camGuid, cam->name,
                    CamTypePath(0, "FilterBiquad"), 0.2, 0.3, true, false, false, false);
    FilterInstance& instance = doc.GetFilterInstance(-1);
    instance.instanceGuid = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
    instance.chipGuids = {chipTag};
    instance.realisedCams.Add(std::move(cam));
    ASSERT_TRUE(WriteInstanceTag(instance).written);

    TargetPropertySheet sheet(doc);
    TargetFiltersPropertyPage& page = *sheet.FiltersPage();
    page.findChild<QCheckBox*>("remove")->setChecked(true);
    page.findChild<QCheckBox*>("deleteInDesigner")->setChecked(true);
    page.List()->topLevelItem(0)->setSelected(true);
    Answer("yes");
    Answer("ok");
    EXPECT_TRUE(page.Apply());
    EXPECT_TRUE(FindChipByFilterGuid(chipTag).IsNull());
    EXPECT_EQ(CollectInstanceTags(), "");
    EXPECT_EQ(WorkspaceChips().Get("IChips", "Count").toInt(), 1); // "Alpha" stays
}

TEST_F(ProgramLinkTest, ConnectStartsAVisibleKd20) {
    Script({"no"}); // no chip question without KD20
    ASSERT_TRUE(Start());
    EXPECT_FALSE(m_app->IsLinked());
    EXPECT_EQ(Items(View().Control(kChipList)), QStringList{"Connect..."});
    Choose(kChipList, 0);
    ASSERT_TRUE(Designer().IsLinked());
    EXPECT_TRUE(
        DesignerLink::Instance().Application().Root().Get("IApplication", "Visible").toBool());
    // The new KD20 has no chip yet.
    EXPECT_EQ(Items(View().Control(kChipList)), (QStringList{"Select One", "New Chip..."}));
    EXPECT_EQ(Items(View().Control(kClockList)), QStringList{"Select Chip First"});
}

TEST_F(ProgramLinkTest, ConnectFindsTheKd20ThatItsUserWorksWith) {
    // A KD20 whose window its user sees, with a chip "Alpha"; the tool started on its own.
    StartKd20(0);
    const Kd20Connection running = Kd20Connection::Attach(m_kd20->processId());
    running.Root().Set("IApplication", "Visible", true);
    Script({"no"}); // no chip question without KD20
    ASSERT_TRUE(Start());
    EXPECT_FALSE(m_app->IsLinked());
    EXPECT_EQ(Items(View().Control(kChipList)), QStringList{"Connect..."});
    Choose(kChipList, 0);
    ASSERT_TRUE(Designer().IsLinked());
    EXPECT_EQ(DesignerLink::Instance().Application().Service(), running.Service());
    EXPECT_EQ(Items(View().Control(kChipList)),
              (QStringList{"Select One", "Alpha", "New Chip..."}));
}

TEST_F(ProgramLinkTest, AKd20ThatWentAwayIsStartedAgainOncePerCommand) {
    StartKd20(0);
    ASSERT_TRUE(Start({ProcessIdFlag()}));
    DesignerLink& link = DesignerLink::Instance();
    bustest::QuitAndWait(link.Application());
    // The next command finds KD20 gone: one warning, a new KD20, the window to the front.
    Click();
    View().UpdateTargetControls();
    EXPECT_EQ(Warnings(kLost), 1);
    ASSERT_TRUE(link.IsLinked());
    EXPECT_TRUE(link.Application().IsAlive());
    View().UpdateTargetControls();
    EXPECT_EQ(Items(View().Control(kChipList)), (QStringList{"Select One", "New Chip..."}));
    // Gone again within the same command: the error box, no second restart.
    bustest::QuitAndWait(link.Application());
    View().UpdateTargetControls();
    EXPECT_EQ(Warnings(kLost), 1);
    EXPECT_NE(Boxes().back().find("Problem communicating with KorvaneDesigner2: "),
              std::string::npos)
        << Boxes().back();
    // A new command may restart it again.
    Click();
    View().UpdateTargetControls();
    EXPECT_EQ(Warnings(kLost), 2);
    EXPECT_TRUE(link.IsLinked());
}

} // namespace
} // namespace kfilter
