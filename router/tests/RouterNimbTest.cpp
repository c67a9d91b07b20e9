// The second family's router: its set-up, RAM banks and maps, CAB placement, the
// routing-matrix bits and the chip-level pass, and its place in the routing run.
#include "NimbTestSupport.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

using namespace router;
using namespace router::test;

namespace {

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
    TestNimb r(&chip);
    ASSERT_EQ(r.vtChipNodeNetList.size(), 438u);
    EXPECT_EQ(*r.vtChipNodeNetList[0], (TokenArray{"OA1In", "C8_TP", "C8_USB_StaticOn_OA1In"}));
    ASSERT_EQ(r.vtStep2Routes.size(), 143u);
    ASSERT_EQ(r.vtStep3Routes.size(), 64u);
    EXPECT_EQ(r.vmInputNames,
              (std::vector<std::string>{"GI-V1", "GI-V2", "GI-H1", "GI-H2", "GI-H3", "LI-0", "LI-1",
                                        "LI-2", "LI-3", "LI-4", "LI-5", "LI-6", "LI-7"}));
    EXPECT_EQ(r.vmCabMemoryMap.size(), 107u);
    EXPECT_EQ(r.vmAuxMemoryMap.size(), 53u);
    const auto& table = nimb::RoutingMatrixConnections();
    ASSERT_EQ(r.m_aRoutingMatrixConnections.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(r.m_aRoutingMatrixConnections[i].ConnectionName, table[i].ConnectionName);
        EXPECT_TRUE(r.m_aRoutingMatrixConnections[i].DrivingNode.empty());
    }
    EXPECT_EQ(r.vmHorizWires[0], nullptr);
    for (int w = 1; w <= 4; ++w)
        EXPECT_EQ(r.vmHorizWires[w], r.vmGlobalHorizWire[w]) << w;
    EXPECT_EQ(r.vmHorizWires[5], &r.vmHorizWire5);
    EXPECT_EQ(r.vmHorizWires[6], &r.vmHorizWire6);
    EXPECT_EQ(r.vmDout3Setting, 0);
    // The common set-up ran; the first family's own did not (no output cells).
    EXPECT_EQ(r.vmCoreRoutingRefNode, "NotSet");
    EXPECT_EQ(r.vmChipComponentArray[0].size(), 29u);
    EXPECT_EQ(r.vmOutputCell1, nullptr);
    EXPECT_TRUE(SetCells(r).empty());
    r.vmChipFamily = "Changed";
    r.SetChipType();
    EXPECT_EQ(r.vmChipFamily, "Nimb");
}

// The 794 candidates, CAB-index rows first, each row's nine fields as codes and nodes.
TEST(RouterNimbSetup, CandidatesAreReadFromTheirRows) {
    FakeChip chip;
    TestNimb r(&chip);
    ASSERT_EQ(r.vmWicImplementations.size(), 794u);
    struct Expected {
        std::size_t index;
        int recv, source, opAmp;
        const char *recvNode, *sourceNode;
        int kind, h, v, side;
    };
    const Expected rows[] = {
        {0, 1, 2, 30, "LI-0", "", 0, 0, 0, 0},
        {8, 1, 17, 0, "LI-6", "IOCell1-LeftLocalIn1-LI_A", 0, 0, 0, 0},
        {50, 1, 3, 0, "GI-V1", "GHW4-GlobalOutH1", 79, 4, 1, 76},
        {63, 1, 3, 0, "GI-H1", "GVW3-GlobalOutV1", 80, 1, 3, 75},
        {74, 1, 0, 68, "PosRef", "", 0, 0, 0, 0},
        {303, 3, 0, 69, "NegRef", "", 0, 0, 0, 0},
        {304, 17, 1, 30, "IOCell1-LeftLocalOut1", "", 0, 0, 0, 0},
        {793, 23, 24, 0, "IOCell7-RightLocalIn4-LI_B", "IOCellChopper-RightLocalIn4-LI_B", 0, 0, 0,
         0},
    };
    for (const Expected& e : rows) {
        const wicImplementation& w = r.vmWicImplementations[e.index];
        EXPECT_EQ(w.RecvngEndLocation, e.recv) << e.index;
        EXPECT_EQ(w.SourceEndLocation, e.source) << e.index;
        EXPECT_EQ(w.SourceOpAmp, e.opAmp) << e.index;
        EXPECT_EQ(w.RecvngEndAssocNode, e.recvNode) << e.index;
        EXPECT_EQ(w.SourceEndAssocNode, e.sourceNode) << e.index;
        EXPECT_EQ(w.CrossoverKind, e.kind) << e.index;
        EXPECT_EQ(w.CrossoverHorizWire, e.h) << e.index;
        EXPECT_EQ(w.CrossoverVertWire, e.v) << e.index;
        EXPECT_EQ(w.CrossoverSide, e.side) << e.index;
        EXPECT_EQ(w.SourceType, 0);
        EXPECT_TRUE(w.RecvngEndNode.empty());
        EXPECT_TRUE(w.SourceEndNode.empty());
    }
    // The base class's set-up operations leave a first-family router's list empty.
    KV20 first(nullptr);
    first.SetupInterCAB_IOCellRoutingCAB_Index();
    first.SetupInterCAB_IOCellRoutingIOCell_Index();
    EXPECT_TRUE(first.vmWicImplementations.empty());
}

TEST(RouterNimbMaps, RamBanksFollowTheCabLocation) {
    FakeChip chip;
    TestNimb r(&chip);
    const int banks[5][2] = {{0, 0}, {6, 5}, {10, 9}, {8, 7}, {4, 3}};
    for (int location = 0; location <= 4; ++location) {
        r.vmCabs[1]->vtHWCabLoc = location;
        int upper = -1, lower = -1;
        r.DetermineCabRamBankNumbers(2, upper, lower);
        EXPECT_EQ(upper, banks[location][0]) << location;
        EXPECT_EQ(lower, banks[location][1]) << location;
    }
    for (int cab : {0, -1, 5}) {
        int upper = -1, lower = -1;
        r.DetermineCabRamBankNumbers(cab, upper, lower);
        EXPECT_EQ(upper, 0) << cab;
        EXPECT_EQ(lower, 0) << cab;
    }
    r.vmCabs[0]->vtHWCabLoc = 4;
    vBankBit at;
    ASSERT_TRUE(r.GetCabMemoryMapBankBitAddress("SS7aux", 1, at));
    EXPECT_EQ(at.Bank, 3);
    EXPECT_EQ(at.BitAddress, 116);
    r.vmCabs[0]->vtHWCabLoc = 2;
    ASSERT_TRUE(r.GetCabMemoryMapBankBitAddress("USM_LI-3", 1, at));
    EXPECT_EQ(at.Bank, 10);
    EXPECT_EQ(at.BitAddress, 51);

    ASSERT_TRUE(r.GetAuxRamMemoryMapBankBitAddress("IOCell7", at));
    EXPECT_EQ(at.Bank, 2);
    EXPECT_EQ(at.BitAddress, 160);
    at = {5, 7};
    EXPECT_FALSE(r.GetAuxRamMemoryMapBankBitAddress("InputCell1", at));
    EXPECT_EQ(at.Bank, 0);
    EXPECT_EQ(at.BitAddress, 0);
}

struct PlacementCase {
    const char* name;
    std::vector<std::string> wires;
    std::array<int, 5> locked, stored; // chip CAB records, [1..4]
    std::array<int, 5> expected;       // hardware location of virtual CAB [1..4]
    std::array<int, 5> west, east;
};

TEST(RouterNimbPlacement, PlacesCabsByTheirIOCellSides) {
    const PlacementCase cases[] = {
        {"no IO cells", {}, {}, {}, {0, 4, 2, 1, 3}, {}, {}},
        {"CAB 3 wired twice to IOCell1",
         {"0 0 IOCell1_In 3 1 a 3 1 b"},
         {},
         {},
         {0, 2, 1, 4, 3},
         {0, 0, 0, 2, 0},
         {}},
        {"equal west counts: the lower number takes location 4",
         {"0 0 IOCell2_In 1 1 a 1 1 b 2 2 c 2 2 d"},
         {},
         {},
         {0, 4, 1, 2, 3},
         {0, 2, 2, 0, 0},
         {}},
        {"equal west and east counts: placed by the fill",
         {"0 0 IOCell1_In 1 1 a", "0 0 IOCell3_In 1 1 b", "0 0 IOCell4_In 3 1 x"},
         {},
         {},
         {0, 4, 1, 2, 3},
         {0, 1, 0, 0, 0},
         {0, 1, 0, 1, 0}},
        {"a CAB wired to IOCell7 goes east",
         {"1 1 out 0 0 IOCell7_In"},
         {},
         {},
         {0, 2, 4, 1, 3},
         {},
         {0, 1, 0, 0, 0}},
        {"a CAB fed by IOCell6 goes west",
         {"0 0 IOCell6_Out 2 1 in"},
         {},
         {},
         {0, 2, 4, 1, 3},
         {0, 0, 1, 0, 0},
         {}},
        {"one wire to two west cells counts 2",
         {"1 1 out 0 0 IOCell1_In 0 0 IOCell2_In", "0 0 IOCellChopper_In 3 1 x"},
         {},
         {},
         {0, 4, 1, 2, 3},
         {0, 2, 0, 0, 0},
         {0, 0, 0, 1, 0}},
        {"a locked CAB keeps its location; its counts are not taken",
         {"0 0 IOCell3_In 2 1 x", "0 0 IOCell1_In 3 1 y"},
         {0, 0, 1, 0, 0},
         {0, 3, 4, 2, 1},
         {0, 2, 4, 1, 3},
         {0, 0, 0, 1, 0},
         {}},
    };
    for (const PlacementCase& c : cases) {
        FakeChip chip;
        for (int i = 1; i <= 4; ++i) {
            chip.locked[i] = c.locked[i];
            chip.hwLoc[i] = c.stored[i];
        }
        TestNimb r(&chip);
        FakeCam unlocked("A"), locked("B");
        r.vtSubNetList({"opamp OA1 out in power1"}, 1, 1, &unlocked);
        r.vtSubNetList({"opamp OA1 out in power1"}, 2, 2, &locked);
        for (const std::string& w : c.wires)
            r.vtWireInterConnections(w);
        r.Place();
        for (int cab = 1; cab <= 4; ++cab) {
            EXPECT_EQ(r.vmCabs[cab - 1]->vtHWCabLoc, c.expected[cab]) << c.name << " CAB " << cab;
            EXPECT_EQ(r.vmCabCompassCMCabNumCorrelation[c.expected[cab]], cab) << c.name;
            EXPECT_EQ(chip.hwLoc[cab], c.expected[cab]) << c.name << " CAB " << cab;
            EXPECT_EQ(r.vmCabs[cab - 1]->vmWest, c.west[cab]) << c.name << " CAB " << cab;
            EXPECT_EQ(r.vmCabs[cab - 1]->vmEast, c.east[cab]) << c.name << " CAB " << cab;
        }
        EXPECT_EQ(unlocked.camHwLocation, c.expected[1]) << c.name;
        // The CAMs of a locked CAB are not told again.
        EXPECT_EQ(locked.camHwLocation, c.locked[2] ? 0 : c.expected[2]) << c.name;
        EXPECT_TRUE(r.vmFailureTags.empty()) << c.name;
        EXPECT_EQ(r.vmWestIOCells,
                  (std::vector<std::string>{"IOCell1", "IOCell2", "IOCell5", "IOCell6"}));
        EXPECT_EQ(r.vmEastIOCells,
                  (std::vector<std::string>{"IOCell3", "IOCell4", "IOCell7", "IOCellChopper"}));
    }
}

struct MatrixCase {
    const char* name;
    std::vector<std::string> claimed;
    Cells bits; // bank 2 only
};

TEST(RouterNimbMatrix, SetsTheSelectorBitsOfClaimedConnections) {
    const MatrixCase cases[] = {
        {"none", {}, {}},
        {"a right cell's second field", {"IOCell3-GHW5"}, {{2, 29}, {2, 30}}},
        {"the first connection", {"IOCell1-LeftLocalIn1-LI_A"}, {{2, 44}}},
        {"the last connection", {"IOCellChopper-GHW6"}, {{2, 16}, {2, 17}, {2, 18}}},
        {"a local output", {"IOCell6-LeftLocalOut3"}, {{2, 50}, {2, 51}}},
        {"line B", {"IOCell7-RightLocalIn2-LI_B"}, {{2, 5}}},
        {"fields of two cells",
         {"IOCell5-GHW4", "IOCell4-RightLocalOut4"},
         {{2, 52}, {2, 54}, {2, 27}}},
    };
    for (const MatrixCase& c : cases) {
        FakeChip chip;
        TestNimb r(&chip);
        for (const std::string& name : c.claimed)
            Claim(r, name);
        r.SetRouterMatrixBits();
        EXPECT_EQ(SetCells(r), c.bits) << c.name;
    }
}

// An empty chip of every second-family part number routes with only the LUT offset
// (bank 1, bit 241) set, and says that no IO-cell netlist came.
TEST(RouterNimbRun, EmptyChipsSetOnlyTheLutOffset) {
    for (int type : {9, 10, 11, 12}) {
        FakeChip chip;
        chip.type = type;
        RecordingRouterNotifier notifier;
        RouterOptions options;
        options.notifier = &notifier;
        std::unique_ptr<Router> r = CreateRouterForChip(chip, options);
        ASSERT_TRUE(r);
        RoutingResult result = r->Route();
        EXPECT_EQ(result.code, 0) << type;
        EXPECT_TRUE(result.failureTags.empty()) << type;
        ASSERT_EQ(result.messages.size(), 1u) << type;
        EXPECT_EQ(result.messages[0].text, kNoIOCellNetListText);
        EXPECT_EQ(SetCells(*r), (Cells{{1, 241}})) << type;
        auto bytes = r->GetConfigurationBytes();
        EXPECT_EQ(bytes[32 + 30], 0x02);
        // The placement without wires, written back to the chip.
        for (int cab = 1; cab <= 4; ++cab)
            EXPECT_EQ(chip.hwLoc[cab], (std::array<int, 5>{0, 4, 2, 1, 3})[cab]);
    }
}

// The CAMs' explicit bits come last in the chip-level pass: a 0 clears the LUT offset
// bit, a 1 sets a bit of any bank.
TEST(RouterNimbRun, ExplicitBitsComeLast) {
    FakeChip chip;
    TestNimb r(&chip);
    FakeCam cam;
    r.vtSubNetList({"bit b1 1 241 0", "bit b2 2 200 1"}, 1, 1, &cam);
    r.vIOCellNetList({"KVx7Dout1 off"});
    EXPECT_EQ(r.Route().code, 0);
    EXPECT_EQ(SetCells(r), (Cells{{2, 200}}));
}

// A failure anywhere ends the run with a clear image and one message.
TEST(RouterNimbRun, AFailedRunClearsTheImage) {
    FakeChip chip;
    RecordingRouterNotifier notifier;
    TestNimb r(&chip, &notifier);
    r.vIOCellNetList({"KVx7Type1 IOCell1 input bypass", "", "KVx7Type1 IOCell2 input bypass"});
    Claim(r, "IOCell3-GHW5");
    RoutingResult result = r.Route();
    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.failureTags, (std::vector<std::string>{tags::kNimbIOCellLineEmpty}));
    EXPECT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(SetCells(r).empty());
}

} // namespace
