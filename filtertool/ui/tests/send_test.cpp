// Send Filter and Update Filter in the running program, against stand-ins of KD20: what the
// commands ask of the builder and in which order, the instance's record, the boxes of a
// missing target or of CAMs that are gone, a send that fails part-way and is sent again, and
// the adoption of CAMs read back (KD20's CAMs win).
#include "FilterFixture.h"

#include "filtertool/ui/CamListDlg.h"
#include "filtertool/ui/FilterCommands.h"

namespace kfilter {
namespace {

// A KD20 that realises every CAM as asked and records what the commands ask of it.
class BuildingDesigner : public FakeDesigner {
public:
    std::vector<std::string> build; // the calls of the commands' progress and build
    int camCounter = 0;
    int failAfterCams = -1; // BuildChain fails once this many CAMs were made
    bool slotsFull = false; // the chip already holds 20 other instances
    CamPtrArray inKd20;     // what ReadBack finds (camGuid -> description)
    bool readBackUnchanged = true;

    std::string caption = "KD20";
    void ActivateDesigner() override { build.push_back("Activate"); }
    void SetStatusBarText(const std::string& text) override { build.push_back("Status " + text); }
    std::string GetCaption() override { return caption; }
    void SetCaption(const std::string& text) override { build.push_back("Caption " + text); }
    void BuildChain(FilterInstance& instance, CamPtrArray& chain) override {
        std::string names;
        for (int i = 0; i < chain.GetSize(); ++i) {
            BiquadCAM& cam = chain.GetAt(i);
            names += " " + cam.name;
            if (cam.camGuid.empty()) {
                if (failAfterCams >= 0 && camCounter >= failAfterCams) {
                    failAfterCams = -1;
                    build.push_back("BuildChain" + names + " failed");
                    throw DesignerError(0x80020009L, "Not enough resources in chip Chip1 for CAM "
                                                     "\\KorvaneZephan\\FilterBiquad");
                }
                cam.camGuid = "CAM-" + std::to_string(++camCounter);
            }
            cam.chipGuid = instance.chipGuids.at(0);
            cam.realised = cam.requested;
        }
        build.push_back("BuildChain" + names);
        inKd20 = chain;
    }
    bool StoreInstanceRecord(FilterInstance& instance, std::string& warning) override {
        build.push_back("Store " + std::to_string(instance.InstanceIndex));
        if (slotsFull) {
            warning = "The chip already holds 20 filter instances.";
            return false;
        }
        return true;
    }
    void RefreshCams(CamPtrArray& chain) override {
        build.push_back("RefreshCams");
        chain = inKd20;
    }
};

class SendTest : public FilterAppTest {
protected:
    void SetUp() override {
        FilterAppTest::SetUp();
        m_kd20.chips.push_back({"Chip1", "GUID-A", {{"Clock 0", 4000}}});
        InstallFilterDesigner(&m_kd20);
    }
    // A band pass of three sections, designed.
    void DesignBandPass() {
        Filter& f = ActiveFilter();
        ASSERT_TRUE(f.SetBandPass(1000, 300, 1, 1200, 35));
        f.SetApproximationType(3);
        ASSERT_TRUE(f.Design());
        const FilterUpdateHint all;
        View().UpdateAllViews(&all);
    }
    bool Enabled(int id) {
        m_app->Commands().UpdateStates();
        return m_app->Commands().Action(id)->isEnabled();
    }

    BuildingDesigner m_kd20;
    BuildingDesigner& m_builder = m_kd20;
};

const std::string kWarn = "|30|";

TEST_F(SendTest, SendBuildsTheInstancesChainAndStoresItsRecord) {
    ASSERT_TRUE(Start());
    DesignBandPass();
    const int sections = View().IdealCams().GetSize();
    ASSERT_GE(sections, 2);
    EXPECT_TRUE(Enabled(ID_SEND_FILTER));
    EXPECT_FALSE(Enabled(ID_UPDATE_FILTER));
    m_app->Document().SetModifiedFlag(false);
    ASSERT_TRUE(Execute(ID_SEND_FILTER));

    std::string names;
    for (int i = 0; i < sections; ++i)
        names += " filt0_" + std::to_string(i);
    EXPECT_EQ(m_builder.build,
              (std::vector<std::string>{"Activate", "Status Building Filter...",
                                        "Caption KD20 (Building Filter)", "BuildChain" + names,
                                        "Store 0", "Status ", "Caption "}));
    const FilterInstance& instance = ActiveFilterInstance();
    ASSERT_EQ(instance.realisedCams.GetSize(), sections);
    EXPECT_EQ(instance.realisedCams.GetAt(0).camGuid, "CAM-1");
    EXPECT_EQ(instance.instanceGuid.size(), 36u);
    EXPECT_TRUE(m_app->Document().IsModified());
    EXPECT_TRUE(PlotState().realisedDataShown);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Enabled(ID_UPDATE_FILTER));
    // The CAM listing shows the realised chain.
    CamListDlg& listing = *View().GetCamListDlg();
    EXPECT_EQ(listing.GetCamList(), &instance.realisedCams);
    EXPECT_EQ(listing.ListCtrl()->topLevelItemCount(), sections);

    // Sent again: the same CAMs, the instance keeps its GUID.
    const std::string guid = instance.instanceGuid;
    m_builder.build.clear();
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_EQ(m_builder.camCounter, sections);
    EXPECT_EQ(instance.instanceGuid, guid);
    EXPECT_EQ(instance.realisedCams.GetAt(sections - 1).camGuid, "CAM-" + std::to_string(sections));
}

TEST_F(SendTest, ASendThatFailsPartWayKeepsTheCamsItMadeForTheNextSend) {
    ASSERT_TRUE(Start());
    DesignBandPass();
    m_builder.failAfterCams = 1;
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    ASSERT_EQ(m_builder.build.size(), 6u);
    EXPECT_EQ(m_builder.build.back(), "Caption ");
    EXPECT_EQ(m_kd20.calls.back(),
              "Report Problem communicating with KorvaneDesigner2: Not enough resources in chip "
              "Chip1 for CAM \\KorvaneZephan\\FilterBiquad");
    const FilterInstance& instance = ActiveFilterInstance();
    EXPECT_EQ(instance.realisedCams.GetAt(0).camGuid, "CAM-1");
    EXPECT_TRUE(instance.realisedCams.GetAt(1).camGuid.empty());
    EXPECT_FALSE(PlotState().realisedDataShown);
    // The next send makes only the CAMs that are missing.
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_EQ(m_builder.camCounter, instance.realisedCams.GetSize());
    EXPECT_EQ(instance.realisedCams.GetAt(0).camGuid, "CAM-1");
    EXPECT_EQ(instance.realisedCams.GetAt(1).camGuid, "CAM-2");
}

TEST_F(SendTest, WithoutTargetOrSlotTheUserIsTold) {
    ASSERT_TRUE(Start());
    DesignBandPass();
    m_builder.slotsFull = true;
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"box Unable to Store Filter Instance" + kWarn +
                                                "The chip already holds 20 filter instances. "
                                                "-> ok"});
    // The target chip went away in KD20.
    m_kd20.chips.clear();
    Records().ClearRecords();
    m_builder.build.clear();
    View().SendFilter();
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "box Unable to Build Circuit" + kWarn +
                           "Target chip not found.  Please specify a new target chip. -> ok"});
    EXPECT_TRUE(m_builder.build.empty());
    EXPECT_FALSE(PlotState().realisedDataShown);
}

TEST_F(SendTest, UpdateAdoptsWhatKd20HoldsWhenItDiffers) {
    ASSERT_TRUE(Start());
    DesignBandPass();
    ASSERT_TRUE(Execute(ID_SEND_FILTER));
    // Nothing changed in KD20: the design stays, the document is not marked modified.
    m_app->Document().SetModifiedFlag(false);
    m_builder.build.clear();
    ASSERT_TRUE(Execute(ID_UPDATE_FILTER));
    EXPECT_EQ(m_builder.build, (std::vector<std::string>{"Activate", "Status Reading Filter...",
                                                         "Caption KD20 (Reading Filter)",
                                                         "RefreshCams", "Status ", "Caption "}));
    EXPECT_NE(ActiveFilter().FilterType, kCustom);
    EXPECT_FALSE(m_app->Document().IsModified());
    EXPECT_TRUE(PlotState().realisedDataShown);

    // A Q edited in KD20: the filter becomes custom with the edited section (the chain
    // begins with the hold CAM, a unity section).
    ASSERT_EQ(m_builder.inKd20.GetAt(0).camType, "Hold");
    BiquadCAM& edited = m_builder.inKd20.GetAt(1);
    edited.requested["Q"] *= 2;
    edited.realised["Q"] = edited.requested["Q"];
    ASSERT_TRUE(Execute(ID_UPDATE_FILTER));
    EXPECT_EQ(ActiveFilter().FilterType, kCustom);
    EXPECT_TRUE(m_app->Document().IsModified());
    CamListDlg& listing = *View().GetCamListDlg();
    EXPECT_EQ(listing.GetCamList(), &ActiveFilterInstance().realisedCams);
    EXPECT_EQ(listing.ListCtrl()->topLevelItemCount(), m_builder.inKd20.GetSize());
    const StandardBiquad expected = *edited.ToStandardBiquad(false);
    const TransferFunction& tf = ActiveFilter().GetTransferFunction();
    ASSERT_EQ(tf.GetSectionCount(), m_builder.inKd20.GetSize());
    const double w = 2 * M_PI * 1000;
    EXPECT_NEAR(std::abs(tf.GetBiquad(1).Response(w) - expected.Response(w)), 0, 1e-9);

    // Every CAM deleted in KD20.
    m_builder.inKd20.RemoveAll();
    Records().ClearRecords();
    ASSERT_TRUE(Execute(ID_UPDATE_FILTER));
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "box Unable to Update Realized Data" + kWarn +
                           "Target cams not found.  Re-send your circuit to KorvaneDesigner2 and "
                           "try again. -> ok"});
    EXPECT_FALSE(PlotState().realisedDataShown);
    EXPECT_EQ(m_builder.build.back(), "Caption ");
    EXPECT_EQ(listing.GetCamList(), &ActiveFilterInstance().realisedCams);
    EXPECT_EQ(listing.ListCtrl()->topLevelItemCount(), 0);
}

} // namespace
} // namespace kfilter
