// The second family's router: its set-up, the routing-matrix bits and its place in
// the routing run.
#include "router/RouterNimb.h"
#include "TestSupport.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

#include <set>

using namespace router;
using router::test::FakeCam;
using router::test::FakeChip;

namespace {

std::unique_ptr<RouterNimb> MakeNimb(FakeChip& chip, RouterNotifier* notifier = nullptr) {
    chip.type = 9;
    RouterOptions options;
    options.notifier = notifier;
    std::unique_ptr<Router> r = CreateRouterForChip(chip, options);
    auto* nimb = dynamic_cast<RouterNimb*>(r.get());
    EXPECT_NE(nimb, nullptr);
    if (!nimb)
        return nullptr;
    r.release();
    return std::unique_ptr<RouterNimb>(nimb);
}

// Every set bit of the image as {bank, bit address}.
std::set<std::pair<int, int>> SetBits(const Router& r) {
    std::set<std::pair<int, int>> bits;
    for (int b = 0; b < kRamBanks; ++b)
        for (int a = 0; a < kBitsPerBank; ++a)
            if (r.vmRamImage[b][a])
                bits.insert({b, a});
    return bits;
}

void Claim(RouterNimb& r, const std::string& name) {
    for (auto& c : r.m_aRoutingMatrixConnections)
        if (c.ConnectionName == name) {
            c.DrivingNode = "OA1Out";
            return;
        }
    ADD_FAILURE() << "no connection " << name;
}

TEST(RouterNimbSetup, EverySecondFamilyTypeGetsItsRouterSetUp) {
    for (int type : {9, 10, 11, 12}) {
        FakeChip chip;
        chip.type = type;
        std::unique_ptr<Router> r = CreateRouterForChip(chip, RouterOptions());
        ASSERT_NE(dynamic_cast<RouterNimb*>(r.get()), nullptr) << type;
        EXPECT_EQ(r->vmChipFamily, "Nimb");
        EXPECT_EQ(r->vmChip, &chip);
    }
}

TEST(RouterNimbSetup, SetUpReachesTheSecondFamilysTables) {
    FakeChip chip;
    auto r = MakeNimb(chip);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->vtChipNodeNetList.size(), 438u);
    for (const auto& line : r->vtChipNodeNetList)
        EXPECT_EQ(line->size(), 3u);
    EXPECT_EQ(*r->vtChipNodeNetList[0], (TokenArray{"OA1In", "C8_TP", "C8_USB_StaticOn_OA1In"}));
    ASSERT_EQ(r->vtStep2Routes.size(), 143u);
    ASSERT_EQ(r->vtStep3Routes.size(), 64u);
    EXPECT_EQ(*r->vtStep2Routes[0], (TokenArray{"3", "2", ":", "GI-H1", "RGIM-Out", "OA1In", ":",
                                                "RGIM_GI-H1", "SS2", "SS10"}));
    EXPECT_EQ(r->vmInputNames,
              (std::vector<std::string>{"GI-V1", "GI-V2", "GI-H1", "GI-H2", "GI-H3", "LI-0", "LI-1",
                                        "LI-2", "LI-3", "LI-4", "LI-5", "LI-6", "LI-7"}));

    const auto& table = nimb::RoutingMatrixConnections();
    ASSERT_EQ(r->m_aRoutingMatrixConnections.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(r->m_aRoutingMatrixConnections[i].ConnectionName, table[i].ConnectionName);
        EXPECT_TRUE(r->m_aRoutingMatrixConnections[i].DrivingNode.empty());
    }

    EXPECT_EQ(r->vmHorizWires[0], nullptr);
    for (int w = 1; w <= 4; ++w)
        EXPECT_EQ(r->vmHorizWires[w], r->vmGlobalHorizWire[w]) << w;
    EXPECT_EQ(r->vmHorizWires[5], &r->vmHorizWire5);
    EXPECT_EQ(r->vmHorizWires[6], &r->vmHorizWire6);
    EXPECT_EQ(r->vmDout3Setting, 0);
    EXPECT_EQ(r->vmChosenHorizWire, 0);

    // The common set-up ran as for the first family; the first family's own set-up
    // did not (no output cells, no first-family map).
    EXPECT_EQ(r->vmCoreRoutingRefNode, "NotSet");
    EXPECT_EQ(r->vmCapSwitchNodeNames.size(), 48u);
    EXPECT_EQ(r->vmChipComponentArray[0].size(), 29u);
    EXPECT_EQ(r->vmOutputCell1, nullptr);
    EXPECT_TRUE(r->vmCabMemoryMap.empty());
    EXPECT_TRUE(r->vmAuxMemoryMap.empty());
    EXPECT_TRUE(r->vmWicImplementations.empty());
    EXPECT_TRUE(SetBits(*r).empty());
}

struct MatrixCase {
    const char* name;
    std::vector<std::string> claimed;
    std::set<std::pair<int, int>> bits; // bank 2 only
};

TEST(RouterNimbMatrix, SetsTheSelectorBitsOfClaimedConnections) {
    const MatrixCase cases[] = {
        {"none", {}, {}},
        {"a right cell's second field", {"IOCell3-GHW5"}, {{2, 29}, {2, 30}}},
        {"the first connection", {"IOCell1-LeftLocalIn1-LI_A"}, {{2, 44}}},
        {"the last connection", {"IOCellChopper-GHW6"}, {{2, 16}, {2, 17}, {2, 18}}},
        {"a local output", {"IOCell6-LeftLocalOut3"}, {{2, 50}, {2, 51}}},
        {"line B", {"IOCell7-RightLocalIn2-LI_B"}, {{2, 5}}},
        {"two settings of one field add up",
         {"IOCell2-LeftLocalIn1-LI_A", "IOCell2-GHW2"},
         {{2, 40}, {2, 41}, {2, 42}}},
        {"fields of two cells",
         {"IOCell5-GHW4", "IOCell4-RightLocalOut4"},
         {{2, 52}, {2, 54}, {2, 27}}},
    };
    for (const MatrixCase& c : cases) {
        FakeChip chip;
        auto r = MakeNimb(chip);
        ASSERT_TRUE(r);
        for (const std::string& name : c.claimed)
            Claim(*r, name);
        r->SetRouterMatrixBits();
        EXPECT_EQ(SetBits(*r), c.bits) << c.name;
    }
}

// The run calls every step in order; the steps still to come report their own
// failure tags, so the run fails with one message and a clear image.
TEST(RouterNimbRun, RunsTheBuiltStepsInOrder) {
    {
        FakeChip chip;
        RecordingRouterNotifier notifier;
        auto r = MakeNimb(chip, &notifier);
        ASSERT_TRUE(r);
        FakeCam cam;
        r->vtSubNetList({"opamp OA1 out in", "cap C1 in out 12"}, 2, 1, &cam);
        r->vIOCellNetList({"IOCell1 line"});
        r->vtWireInterConnections("2 1 out 3 4 in");
        RoutingResult result = r->Route();
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.failureTags, (std::vector<std::string>{tags::kNimbPlacementNotBuilt,
                                                                tags::kNimbWiresNotBuilt}));
        EXPECT_EQ(result.messages.size(), 1u);
        EXPECT_TRUE(SetBits(*r).empty());
        EXPECT_EQ(cam.camCabNum, 2);
    }
    {
        FakeChip chip;
        RecordingRouterNotifier notifier;
        auto r = MakeNimb(chip, &notifier);
        ASSERT_TRUE(r);
        r->vIOCellNetList({"IOCell1 line"});
        Claim(*r, "IOCell3-GHW5");
        r->ReportRoutingFailure("T");
        RoutingResult result = r->Route();
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(notifier.messages.size(), 1u);
        EXPECT_TRUE(SetBits(*r).empty());
    }
}

TEST(RouterNimbRun, StepsStillToComeAnswerNo) {
    FakeChip chip;
    auto r = MakeNimb(chip);
    ASSERT_TRUE(r);
    wicImplementation candidate;
    EXPECT_FALSE(r->TryWic(candidate));
    EXPECT_FALSE(r->HandleCurrentWicBranch());
    EXPECT_FALSE(r->vAugmentSourceEndAssocNodes(candidate, "a", "b"));
    EXPECT_FALSE(r->vCheckSourceEndAssocNodesAvailability(candidate, "a", "b"));
    EXPECT_FALSE(r->vAugmentRecvngEndAssocNodes(candidate));
    EXPECT_FALSE(r->vCheckRecvngEndAssocNodesAvailability(candidate));
    vBankBit at{5, 7};
    EXPECT_FALSE(r->GetAuxRamMemoryMapBankBitAddress("Lut_offset", at));
    EXPECT_EQ(at.Bank, 0);
    EXPECT_EQ(at.BitAddress, 0);
    r->vmChipFamily = "Changed";
    r->SetChipType();
    EXPECT_EQ(r->vmChipFamily, "Nimb");
}

} // namespace
