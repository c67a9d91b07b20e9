// Loading the filter instances stored in a KD20 circuit, with the program against a KD20
// started for automation in this test's own session bus: a circuit whose chips hold tagged
// CAMs and instance tags (written through the client) comes back at start-up as the
// document's instances with their CAMs read from KD20; the command asks before it replaces a
// modified document; a circuit without instance tags leaves a fresh document.
#include "../FilterFixture.h"

#include "filtertool/link/FilterInstances.h"
#include "filtertool/link/tests/Kd20BusFixture.h"
#include "filtertool/ui/CamListDlg.h"

#include <QStatusBar>

namespace kfilter {
namespace {

std::string Text(const QVariant& v) {
    return v.toString().toStdString();
}

class ImportBusTest : public FilterAppTest {
protected:
    void SetUp() override {
        FilterAppTest::SetUp();
        m_kd20 = std::make_unique<QProcess>();
        ASSERT_TRUE(kd20test::StartAutomationKd20(*m_kd20));
        DesignerLink& link = DesignerLink::Instance();
        link.SetProcessId(int(m_kd20->processId()));
        ASSERT_TRUE(WaitUntil([&] { return link.Attach().IsLinked(); }));
        SetBuildChipList(nullptr);
    }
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
    std::string ProcessIdFlag() const {
        return "/processid:" + std::to_string(m_kd20->processId());
    }

    // A tagged CAM of the type on the chip, as the build describes it.
    std::unique_ptr<BiquadCAM> NewCam(const Kd20Object& chip, const std::string& chipTag,
                                      const std::string& type, const std::string& name,
                                      double top) {
        auto cam = std::make_unique<BiquadCAM>();
        cam->camType = type;
        cam->name = name;
        cam->chipGuid = chipTag;
        const Kd20Object made =
            FindOrCreateCam(chip.Ref("IChip", "Cams"), cam->camGuid, name, CamTypePath(0, type),
                            0.2, top, true, false, false, false);
        EXPECT_FALSE(made.IsNull());
        return cam;
    }
    // An instance of the filter type with the CAMs, stored on the chip of its first CAM.
    void StoreInstance(const std::string& name, int filterType,
                       std::vector<std::unique_ptr<BiquadCAM>> cams) {
        FilterInstance instance;
        instance.name = name;
        instance.instanceGuid = "GUID-" + name;
        instance.filter.FilterType = filterType;
        ASSERT_TRUE(instance.filter.Design());
        instance.chipGuids = {cams.at(0)->chipGuid};
        for (auto& cam : cams)
            instance.realisedCams.Add(std::move(cam));
        ASSERT_TRUE(WriteInstanceTag(instance).written);
    }
    // Two chips: "lowpass" (two CAMs) and "stale" (its CAM deleted since) on the first,
    // "bandpass" on the second.
    void StoreThreeInstances() {
        std::string tagA, tagB;
        const Kd20Object a = FindOrCreateChip(tagA, "Filter", 0, true);
        const Kd20Object b = FindOrCreateChip(tagB, "Filter", 0, true);
        std::vector<std::unique_ptr<BiquadCAM>> lowpass;
        lowpass.push_back(NewCam(a, tagA, "FilterBiquad", "lowpass_0", 0.3));
        lowpass.push_back(NewCam(a, tagA, "FilterBilinear", "lowpass_1", 2.6));
        m_biquadTag = lowpass[0]->camGuid;
        StoreInstance("lowpass", 0, std::move(lowpass));
        std::vector<std::unique_ptr<BiquadCAM>> stale;
        stale.push_back(NewCam(a, tagA, "FilterBiquad", "stale_0", 5.0));
        const std::string staleTag = stale[0]->camGuid;
        StoreInstance("stale", 0, std::move(stale));
        FindCamOnChipByFilterGuid(a, staleTag).Call("ICam", "Delete");
        std::vector<std::unique_ptr<BiquadCAM>> bandpass;
        bandpass.push_back(NewCam(b, tagB, "FilterBiquad", "bandpass_0", 0.3));
        StoreInstance("bandpass", 2, std::move(bandpass));
        // The user edits the first CAM in KD20.
        FindCamOnChipByFilterGuid(a, m_biquadTag)
            .Ref("ICam", "Parameters")
            .CallRef("ICamParameters", "Item", {Variant("Q")})
            .Set("ICamParameter", "Value", 2.0);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < m_app->Document().GetInstanceCount(); ++i)
            names.push_back(m_app->Document().GetInstanceName(i));
        return names;
    }
    Kd20Object Kd20() const { return DesignerLink::Instance().Application().Root(); }
    std::string StatusBar() {
        return m_app->MainFrame()->statusBar()->currentMessage().toStdString();
    }

    std::unique_ptr<QProcess> m_kd20;
    std::string m_biquadTag;
};

TEST_F(ImportBusTest, AToolStartedByKd20LoadsTheInstancesOfTheCircuit) {
    StoreThreeInstances();
    const std::string title = Text(Kd20().Get("IApplication", "Caption"));
    ASSERT_TRUE(Start({ProcessIdFlag()}));
    ASSERT_TRUE(WaitUntil([&] { return m_app->Document().GetInstanceCount() == 3; }));
    CKorvaneFilterDoc& doc = m_app->Document();
    // Chips in workspace order, slots in order.
    EXPECT_EQ(Names(), (std::vector<std::string>{"lowpass", "stale", "bandpass"}));
    EXPECT_EQ(doc.GetActiveIndex(), 0);
    EXPECT_EQ(doc.GetInstanceGuid(2), "GUID-bandpass");
    // Its one CAM in KD20 (a biquad left as it was made, a low pass) is not its band-pass design:
    // KD20's CAMs win, and the instance becomes a custom filter with their response.
    EXPECT_EQ(doc.GetFilter(2).FilterType, kCustom);
    EXPECT_EQ(doc.GetFilter(2).GetTransferFunction().GetSectionCount(), 1);
    // The CAMs as KD20 holds them now: types, names, the edited Q, limits.
    const CamPtrArray& lowpass = doc.GetCamPtrArray(0);
    ASSERT_EQ(lowpass.GetSize(), 2);
    EXPECT_EQ(lowpass.GetAt(0).GetCamTypeName(), "FilterBiquad");
    EXPECT_EQ(lowpass.GetAt(0).name, "lowpass_0");
    EXPECT_EQ(lowpass.GetAt(0).camGuid, m_biquadTag);
    EXPECT_DOUBLE_EQ(lowpass.GetAt(0).GetRequestedValue("Q"), 2.0);
    EXPECT_TRUE(lowpass.GetAt(0).IsRealisable());
    EXPECT_GT(lowpass.GetAt(0).GetUpperLimit("Q"), lowpass.GetAt(0).GetLowerLimit("Q"));
    EXPECT_EQ(lowpass.GetAt(1).GetCamTypeName(), "FilterBilinear");
    EXPECT_EQ(doc.GetCamPtrArray(1).GetSize(), 0); // its CAM was deleted in KD20
    ASSERT_EQ(doc.GetCamPtrArray(2).GetSize(), 1);
    EXPECT_EQ(doc.GetCamPtrArray(2).GetAt(0).name, "bandpass_0");
    // The end of the progress in both programs; KD20 has its own title back.
    const std::string found = "3 filters found and loaded into KorvaneFilter";
    EXPECT_EQ(Text(Kd20().Get("IApplication", "StatusBar")), found);
    EXPECT_EQ(StatusBar(), found);
    EXPECT_EQ(Text(Kd20().Get("IApplication", "Caption")), title);
    EXPECT_NE(m_app->MainFrame()->windowTitle().toStdString().find("(lowpass)"), std::string::npos);
    m_app->Commands().UpdateStates();
    EXPECT_TRUE(m_app->Commands().Action(ID_LOAD_INSTANCES)->isEnabled());
    // The active instance's CAMs differ from its design (the edited Q): they are adopted, and
    // the CAM listing shows them with what KD20 realised.
    EXPECT_EQ(doc.GetFilter(0).FilterType, kCustom);
    CamListDlg& listing = *View().GetCamListDlg();
    EXPECT_EQ(listing.GetCamList(), &doc.GetCamPtrArray(0));
    ASSERT_EQ(listing.ListCtrl()->topLevelItemCount(), 2);
    EXPECT_EQ(listing.ListCtrl()->topLevelItem(0)->text(0), "FilterBiquad");
    EXPECT_TRUE(listing.ListCtrl()->topLevelItem(0)->text(6).startsWith("2 ("))
        << listing.ListCtrl()->topLevelItem(0)->text(6).toStdString();
    EXPECT_TRUE(listing.ListCtrl()->topLevelItem(0)->text(6).contains(" realized) ["));
    EXPECT_TRUE(PlotState().realisedDataShown);
}

TEST_F(ImportBusTest, TheCommandAsksFirstAndACircuitWithoutInstancesLeavesAFreshDocument) {
    std::string tag;
    FindOrCreateChip(tag, "Filter", 0, true);
    ASSERT_TRUE(Start());
    Designer().Attach(int(m_kd20->processId()));
    ASSERT_TRUE(Designer().IsLinked());
    m_app->Commands().UpdateStates();
    ASSERT_TRUE(m_app->Commands().Action(ID_LOAD_INSTANCES)->isEnabled());
    // No instance tags: a fresh document whose instance targets KD20's chip.
    m_app->Document().SetInstanceName("mine", -1);
    ASSERT_TRUE(Execute(ID_LOAD_INSTANCES));
    EXPECT_EQ(Names(), std::vector<std::string>{"filt0"});
    EXPECT_EQ(m_app->Document().GetChipGuids(-1), std::vector<std::string>{tag});
    EXPECT_EQ(Text(Kd20().Get("IApplication", "StatusBar")), "No filters found");
    EXPECT_EQ(StatusBar(), "No filters found");

    // A modified document: Cancel keeps it, OK replaces it.
    StoreThreeInstances();
    m_app->Document().SetInstanceName("unsaved", -1);
    m_app->Document().SetModifiedFlag(true);
    Answer("cancel");
    ASSERT_TRUE(Execute(ID_LOAD_INSTANCES));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].find("box KorvaneFilter|"), 0u) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("Warning, importing filters from KorvaneDesigner2"),
              std::string::npos);
    EXPECT_EQ(Names(), std::vector<std::string>{"unsaved"});
    Answer("ok");
    ASSERT_TRUE(Execute(ID_LOAD_INSTANCES));
    EXPECT_EQ(Names(), (std::vector<std::string>{"lowpass", "stale", "bandpass"}));
    EXPECT_EQ(m_app->Document().GetCamPtrArray(0).GetSize(), 2);
}

} // namespace
} // namespace kfilter
