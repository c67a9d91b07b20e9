// Wire interconnections of the first family in process: the output cells' inputs
// from every location, the candidates and the order they are tried in, the checks
// and claims with their crossovers, and the failures of a branch.
#include "TestSupport.h"
#include "router/Router.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

using namespace router;
using router::test::FakeCam;
using router::test::FakeChip;
using router::test::TestRouter;

namespace {

// A router whose virtual CAB n sits at location[n] (the CABs are locked there).
struct WireFixture : ::testing::Test {
    FakeChip chip;
    RecordingRouterNotifier notifier;
    std::vector<std::unique_ptr<FakeCam>> cams;
    std::unique_ptr<TestRouter> router;
    int ids = 0;
    void Make(std::array<int, 5> location = {0, 1, 2, 3, 4}) {
        for (int cab = 1; cab <= 4; ++cab) {
            chip.locked[cab] = 1;
            chip.hwLoc[cab] = location[cab];
        }
        RouterOptions options;
        options.notifier = &notifier;
        router = std::make_unique<TestRouter>(&chip, options);
    }
    int Add(int cab, std::vector<std::string> lines) {
        cams.push_back(std::make_unique<FakeCam>());
        router->vtSubNetList(lines, cab, ++ids, cams.back().get());
        return ids;
    }
    vtNodeTree* Tree(int cab, const std::string& node) {
        for (auto& t : router->vmIPModNodeTreeArray[cab - 1])
            if (t->vtNodeID == node)
                return t.get();
        return nullptr;
    }
    std::vector<std::string> Choices() const {
        std::vector<std::string> out;
        for (const WicChoice& c : router->vmWicChoices)
            out.push_back(c.choice);
        return out;
    }
};

struct OutputCellCase {
    int location;       // of the source CAB
    const char* source; // "oa1", "oa2" or "sar"
    const char* cell;
    int selected;    // the cell's input, 0 when the branch fails
    const char* tag; // the failure, or null
};

// clang-format off
const OutputCellCase kOutputCellCases[] = {
    {1, "oa1", "OutputCell2", vEnums::VL1, nullptr}, {1, "oa2", "OutputCell2", vEnums::VL2, nullptr},
    {2, "oa1", "OutputCell2", vEnums::VL6, nullptr}, {2, "oa2", "OutputCell2", vEnums::VL7, nullptr},
    {3, "oa1", "OutputCell2", vEnums::VG2, nullptr}, {4, "oa2", "OutputCell2", vEnums::VG1, nullptr},
    {2, "oa1", "OutputCell1", vEnums::VL1, nullptr}, {2, "oa2", "OutputCell1", vEnums::VL2, nullptr},
    {1, "oa1", "OutputCell1", vEnums::VL4, nullptr}, {1, "oa2", "OutputCell1", vEnums::VL5, nullptr},
    {3, "oa2", "OutputCell1", vEnums::VG2, nullptr}, {4, "oa1", "OutputCell1", vEnums::VG1, nullptr},
    {1, "sar", "OutputCell2", vEnums::VL3, nullptr}, {4, "sar", "OutputCell2", vEnums::VL3, nullptr},
    {2, "sar", "OutputCell2", 0, tags::kWicOutputCell2NoInput},
    {2, "sar", "OutputCell1", vEnums::VL3, nullptr}, {3, "sar", "OutputCell1", vEnums::VL3, nullptr},
    {1, "sar", "OutputCell1", 0, tags::kWicOutputCell1NoInput},
};
// clang-format on

// An op-amp or a SAR of the CAB at each location wired to each output cell: beside the
// cell on a local input, further away over a global output and vertical wire.
TEST_F(WireFixture, OutputCellsTakeTheirInputFromEveryLocation) {
    for (const OutputCellCase& c : kOutputCellCases) {
        std::array<int, 5> location = {0, c.location, 0, 0, 0};
        for (int cab = 2, next = 1; cab <= 4; ++cab, ++next) {
            if (next == c.location)
                ++next;
            location[cab] = next;
        }
        cams.clear();
        ids = 0;
        Make(location);
        std::string source = c.source;
        if (source == "sar")
            Add(1, {"SAR sar1 out in clock1 clock2"});
        else
            Add(1, {"opamp a1 o1 i1", "opamp a2 o2 i2"});
        std::string node = source == "oa1" ? "o1" : source == "oa2" ? "o2" : "out";
        router->vIOCellNetList({"KV20outputCell " + std::string(c.cell) + " voltage 8"});
        router->vtWireInterConnections("1 1 " + node + " 0 0 " + c.cell);
        RoutingResult result = router->Route();
        std::string name =
            std::string(c.source) + " at " + std::to_string(c.location) + " to " + c.cell;
        ASSERT_EQ(router->vmCabs[0]->vtHWCabLoc, c.location) << name;
        const vIOCell& cell =
            std::string(c.cell) == "OutputCell1" ? *router->vmOutputCell1 : *router->vmOutputCell2;
        EXPECT_EQ(cell.vmSelectedInput, c.selected) << name;
        if (c.tag)
            EXPECT_EQ(result.failureTags, std::vector<std::string>{c.tag}) << name;
        else
            EXPECT_TRUE(result.ok())
                << name << " " << (result.failureTags.empty() ? "" : result.failureTags[0]);
        // A global route drives the source column's vertical wire from the op-amp's
        // output; the core routing closes the global output switch.
        if (c.selected == vEnums::VG1 || c.selected == vEnums::VG2) {
            bool cell2 = std::string(c.cell) == "OutputCell2";
            int wire = (c.selected == vEnums::VG1 ? 0 : 2) + (cell2 ? 1 : 2);
            EXPECT_EQ(router->vmGlobalVertWire[wire]->vmUse, c.location) << name;
            EXPECT_EQ(router->vmGlobalVertWire[wire]->vmSourceNode, node) << name;
            EXPECT_TRUE(router->vmCabs[0]->vmGlobalOutV[cell2 ? 0 : 1]) << name;
        }
    }
}

// A comparator at CL10 into a node at CL01 crosses: first candidate "GlobalOutH1" onto
// "GI-V2", horizontal wire 3 onto vertical wire 2 at CL00 with its right multiplexer.
TEST_F(WireFixture, ADiagonalComparatorCrossesAtTheCornerBetween) {
    Make({0, 3, 1, 4, 2}); // CAB 1 at CL10, CAB 2 at CL01, CAB 3 at CL00
    Add(1, {"comp k ko ki clock1 phase1"});
    Add(2, {"cap c x y 5"});
    router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
    router->vtWireInterConnections("1 1 ko 2 2 y");
    RoutingResult result = router->Route();
    EXPECT_TRUE(result.ok()) << (result.failureTags.empty() ? "" : result.failureTags[0]);
    EXPECT_EQ(Choices(), std::vector<std::string>{"GlobalOutH1 GI-V2 H2V 3 2 RIGHT"});
    const vCab& corner = *router->vmCabs[2];
    EXPECT_EQ(corner.vmRightGimInput, "GI-H1");
    EXPECT_TRUE(corner.vmGimCrossover[0]); // right GI-H1
    EXPECT_TRUE(corner.vmGimCrossover[4]); // right GI-V2
    EXPECT_EQ(router->vmGlobalVertWire[2]->vmUse, vEnums::OWNER_RIGHT + vEnums::CL00);
    EXPECT_EQ(router->vmGlobalHorizWire[3]->vmUse, vEnums::CL10);
    EXPECT_EQ(router->vmGlobalHorizWire[3]->vmSourceNode, "ko");
    // The receiving node takes a multiplexer of its own CAB; the comparator's output
    // node its global output.
    EXPECT_EQ(Tree(2, "y")->vtAssociatedNodes,
              (std::vector<std::string>{"C8_BP", "GI-V2", "LGIM-Out"}));
    EXPECT_EQ(router->vmCabs[1]->vmLeftGimInput, "GI-V2");
    EXPECT_EQ(Tree(1, "ko")->vtAssociatedNodes,
              (std::vector<std::string>{"CompOut", "GlobalOutH1"}));
}

// With both multiplexers of the corner CAB taken, the eight candidates are tried with
// the right and then the left multiplexers before the branch is reported.
TEST_F(WireFixture, ABranchWithoutAFreeCandidateIsReported) {
    Make({0, 3, 1, 4, 2});
    Add(1, {"comp k ko ki clock1 phase1"});
    Add(2, {"cap c x y 5"});
    router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
    router->vtWireInterConnections("1 1 ko 2 2 y");
    router->vmCabs[2]->vmRightGimInput = "GI-V1"; // CL00's multiplexers are in use
    router->vmCabs[2]->vmLeftGimInput = "GI-V1";
    router->vmCabs[3]->vmRightGimInput = "GI-H1"; // and so are CL11's
    router->vmCabs[3]->vmLeftGimInput = "GI-H1";
    RoutingResult result = router->Route();
    EXPECT_EQ(result.failureTags, std::vector<std::string>{tags::kWicNoCandidate});
    EXPECT_EQ(Choices(), std::vector<std::string>{"failed " + std::string(tags::kWicNoCandidate)});
}

// Three different global inputs into one CAB: the first takes one multiplexer, the
// second the other, the third finds none.
TEST_F(WireFixture, ACabTakesTwoGlobalInputsAtMost) {
    Make({0, 1, 2, 3, 4});
    Add(1, {"comp k1 o1 i1 clock1 phase1"});                  // CL01
    Add(2, {"comp k2 o2 i2 clock1 phase1"});                  // CL11, same row
    Add(4, {"comp k4 o4 i4 clock1 phase1"});                  // CL00, same column
    Add(3, {"cap c1 a b 1", "cap c2 d e 2", "cap c3 f g 3"}); // CL10
    router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
    // CL10 is diagonal to CL01, in CL11's column and in CL00's row.
    router->vtWireInterConnections("2 2 o2 3 4 b");
    router->vtWireInterConnections("4 3 o4 3 4 e");
    router->vtWireInterConnections("1 1 o1 3 4 g");
    RoutingResult result = router->Route();
    ASSERT_EQ(Choices().size(), 3u);
    EXPECT_EQ(Choices()[0], "GlobalOutV1 GI-V1");
    EXPECT_EQ(Choices()[1], "GlobalOutH1 GI-H1");
    EXPECT_EQ(Choices()[2], "failed " + std::string(tags::kWicNoCandidate));
    const vCab& cab3 = *router->vmCabs[2];
    EXPECT_EQ(cab3.vmLeftGimInput, "GI-V1");
    EXPECT_EQ(cab3.vmRightGimInput, "GI-H1");
    EXPECT_FALSE(result.ok());
}

// A node joined to something else takes the right multiplexer and records the input
// as routed; one joined to bottom plates only takes the left one.
TEST_F(WireFixture, TheReceivingClaimChoosesTheMultiplexerByTheNode) {
    Make();
    Add(1, {"opamp a o i", "cap c i x 4"});
    EXPECT_TRUE(
        router->vAugmentRecvngEndAssocNodes("GI-H1", vEnums::SOURCE_CAB, 1, "i", 1, 2, "src", 2));
    EXPECT_EQ(router->vmCabs[0]->vmRightGimInput, "GI-H1");
    EXPECT_EQ(router->vmCabs[0]->vmRightGimRoutedInput, "GI-H1");
    EXPECT_EQ(Tree(1, "i")->vtAssociatedNodes.back(), "RGIM-Out");
    EXPECT_TRUE(
        router->vAugmentRecvngEndAssocNodes("GI-V1", vEnums::SOURCE_CAB, 1, "x", 1, 2, "src2", 2));
    EXPECT_EQ(router->vmCabs[0]->vmLeftGimInput, "GI-V1");
    EXPECT_EQ(router->vmCabs[0]->vmLeftGimRoutedInput, "");
    EXPECT_EQ(Tree(1, "x")->vtAssociatedNodes.back(), "LGIM-Out");
    // Selected again: shared.
    EXPECT_TRUE(
        router->vAugmentRecvngEndAssocNodes("GI-V1", vEnums::SOURCE_CAB, 1, "x", 1, 2, "src2", 2));
    EXPECT_TRUE(router->vmCabs[0]->vmLeftGimShared);
    EXPECT_TRUE(router->vmFailureTags.empty());
    // A third input finds neither; the name stays on the node.
    EXPECT_FALSE(router->vCheckRecvngEndAssocNodesAvailability("GI-H2", 26, 1, "x", 1, "s"));
    EXPECT_TRUE(
        router->vAugmentRecvngEndAssocNodes("GI-H2", vEnums::SOURCE_CAB, 1, "x", 1, 2, "src3", 2));
    EXPECT_EQ(router->vmFailureTags, std::vector<std::string>{tags::kWicNoMultiplexer});
    EXPECT_EQ(Tree(1, "x")->vtAssociatedNodes.back(), "GI-H2");
    // A node that is not there claims nothing.
    EXPECT_FALSE(router->vAugmentRecvngEndAssocNodes("LI-N1", 26, 1, "none", 1, 2, "s", 2));
}

TEST_F(WireFixture, CrossoversAreClaimedOncePerSideAndNeedAPlacedCab) {
    Make();
    router->vCabPlacement();
    // Kind H2V from horizontal wire 3 onto vertical wire 2 crosses at CL00 (CAB 4).
    EXPECT_TRUE(router->vGlobalCrossover(vEnums::H2V, 3, 2, vEnums::RIGHT));
    EXPECT_EQ(router->vmCabs[3]->vmRightGimInput, "GI-H1");
    EXPECT_EQ(router->vmGlobalVertWire[2]->vmUse, 48);
    EXPECT_TRUE(router->vGlobalCrossover(vEnums::H2V, 3, 2, vEnums::RIGHT)); // again: no change
    EXPECT_EQ(router->vmGlobalVertWire[2]->vmUse, 48);
    // The other side needs the wire free or carrying its own tag 52.
    EXPECT_FALSE(router->vGlobalCrossover(vEnums::H2V, 3, 2, vEnums::LEFT));
    EXPECT_TRUE(router->vGlobalCrossover(vEnums::V2H, 3, 2, vEnums::LEFT));
    EXPECT_EQ(router->vmCabs[3]->vmLeftGimInput, "GI-V2");
    EXPECT_EQ(router->vmGlobalHorizWire[3]->vmUse, 52);
    EXPECT_FALSE(router->vGlobalCrossover(0, 1, 1, vEnums::RIGHT));
    EXPECT_FALSE(router->vGlobalCrossover(vEnums::H2V, 1, 1, 0));
    // After a failed placement no CAB may sit at a location: nothing crosses there.
    router->vmCabCompassCMCabNumCorrelation[2] = -1;
    EXPECT_FALSE(router->vGlobalCrossover(vEnums::H2V, 1, 3, vEnums::RIGHT));
    EXPECT_EQ(router->vmGlobalVertWire[3]->vmUse, 0);
}

// Input cells: one beside a CAB feeds it on a local input, one on the other side over a
// horizontal wire of the CAB's row; into another input cell over the first free wire of
// 1, 3, 2, 4; into an output cell over a wire crossed onto the cell's vertical wire.
TEST_F(WireFixture, InputCellsReachCabsInputCellsAndOutputCells) {
    Make();
    Add(1, {"cap c1 t1 b1 1"});
    Add(2, {"cap c2 t2 b2 2"});
    router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
    router->vtWireInterConnections("0 0 InputCell1 1 1 b1");
    router->vtWireInterConnections("0 0 InputCell2 2 2 b2 0 0 InputCell4");
    router->vtWireInterConnections("0 0 InputCell3 0 0 OutputCell1");
    RoutingResult result = router->Route();
    EXPECT_TRUE(result.ok()) << (result.failureTags.empty() ? "" : result.failureTags[0]);
    EXPECT_EQ(Choices(),
              (std::vector<std::string>{"LI-W1", "GHW1 GI-H1", "ToInputCell4FromInputCell2",
                                        "OutputCell1 VG1"}));
    // Input cell 2 drives wire 1 for CL11 and, shared, for input cell 4.
    EXPECT_EQ(router->vmGlobalHorizWire[1]->vmUse, vEnums::INPUTCELL2);
    EXPECT_TRUE(router->vmInputCellGlobalWireUse[4][1]);
    EXPECT_TRUE(router->vmInputCellGlobalWireUse[2][1]);
    // Input cell 3 on the first free wire, 2, crossed onto vertical wire 2 at CL01.
    EXPECT_EQ(router->vmGlobalHorizWire[2]->vmUse, vEnums::INPUTCELL3);
    EXPECT_EQ(router->vmGlobalVertWire[2]->vmUse, vEnums::OWNER_RIGHT + vEnums::CL01);
    EXPECT_EQ(router->vmCabs[0]->vmRightGimInput, "GI-H2");
}

// The output cells: a second source (an input cell too) and no free wire are failures; a
// branch without candidates is not.
TEST_F(WireFixture, OutputCellFailures) {
    struct Case {
        std::vector<std::string> wires;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {{"1 1 o1 0 0 OutputCell2", "1 1 o2 0 0 OutputCell2"}, {tags::kWicSecondSource}},
        {{"1 1 k 0 0 OutputCell2", "1 1 o1 0 0 OutputCell2"}, {tags::kWicSecondSource}},
        {{"1 1 o1 0 0 OutputCell2", "0 0 InputCell1 0 0 OutputCell2"}, {tags::kWicSecondSource}},
        {{"0 0 InputCell1 0 0 OutputCell2", "0 0 InputCell2 0 0 OutputCell1"}, {}},
        {{"0 0 vsource_positive 0 0 InputCell1", "1 1 sarout 2 2 x"}, {}},
    };
    for (const Case& c : cases) {
        cams.clear();
        ids = 0;
        Make();
        Add(1, {"opamp a1 o1 i1", "opamp a2 o2 i2", "comp cmp k ki clock1 phase1"});
        Add(2, {"cap c x y 1"});
        router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
        for (const std::string& w : c.wires)
            router->vtWireInterConnections(w);
        RoutingResult result = router->Route();
        EXPECT_EQ(result.failureTags, c.tags) << c.wires[0] << " / " << c.wires[1];
    }
    // Every horizontal wire carries another signal: no combination fits output cell 2.
    cams.clear();
    Make();
    router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
    for (int h = 1; h <= 4; ++h)
        router->vmGlobalHorizWire[h]->vmUse = 1;
    router->vConnectOutputCell(vEnums::INPUTCELL1, vEnums::OUTPUTCELL2, "InputCell1", 0);
    EXPECT_EQ(router->vmFailureTags, std::vector<std::string>{tags::kWicOutputCellNoWire});
    EXPECT_EQ(router->vmOutputCell2->vmSelectedInput, 0);
    router->vmOutputCell1->vmSelectedInput = vEnums::VL1;
    router->vConnectOutputCell(vEnums::INPUTCELL1, vEnums::OUTPUTCELL1, "InputCell1", 0);
    EXPECT_EQ(router->vmFailureTags.back(), tags::kWicOutputCellDriven);
}

// A reference into a switch node marks the switch's line and the CAB; a node wired to
// the auxiliary cell marks the comparator-bus input of its CAB and claims nothing.
TEST_F(WireFixture, ReferencesAndTheAuxiliaryCell) {
    Make();
    // The switch sits on the capacitor's bottom plate (its bank is C8_LSB).
    Add(1, {"dynswitch3 s m p q clock1 phase1", "cap c z m 3", "comp k ko ki clock1 phase1"});
    router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
    router->vtWireInterConnections("0 0 vsource_negative 1 1 p");
    router->vtWireInterConnections("1 1 ko 0 0 AuxiliaryCell");
    router->Route();
    EXPECT_EQ(Choices(), std::vector<std::string>{"NegRef"});
    EXPECT_TRUE(router->vmCabs[0]->vmNegRefUsed);
    EXPECT_TRUE(router->vmCabs[0]->vmCompToCompBusInput);
    const auto& line = *router->vmIPMSubNetLists[0]->vtTokenLines[0];
    EXPECT_EQ(line.back(), "NegRef");
    // Input cell to itself: no wire to take.
    EXPECT_FALSE(router->vAugmentRecvngEndAssocNodes("ToInputCell2FromInputCell2", 25, 0,
                                                     "InputCell2", 0, 0, "InputCell2", 0));
    EXPECT_EQ(router->vmFailureTags.back(), tags::kWicInputCellToInputCell);
}

} // namespace
