// The second family's wire interconnections: the four passes, the sources recorded
// for cells and the counter, and the checks and claims of the candidates.
#include "NimbTestSupport.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

using namespace router;
using namespace router::test;

namespace {

using Strings = std::vector<std::string>;

struct NimbWires : ::testing::Test {
    FakeChip chip;
    RecordingRouterNotifier notifier;
    std::unique_ptr<TestNimb> r;
    std::vector<std::unique_ptr<FakeCam>> cams;

    void SetUp() override { r = std::make_unique<TestNimb>(&chip, &notifier); }
    void Cam(const Strings& lines, int cab, int id) {
        cams.push_back(std::make_unique<FakeCam>("Cam" + std::to_string(id)));
        r->vtSubNetList(lines, cab, id, cams.back().get());
    }
    void Wires(const Strings& lines) {
        for (const std::string& w : lines)
            r->vtWireInterConnections(w);
    }
    const vtNodeTree& Node(int cab, int id, const std::string& name) {
        for (const auto& t : r->vmIPModNodeTreeArray[cab - 1])
            if (t->vtNodeID == name && t->vtSubNetListID == id)
                return *t;
        ADD_FAILURE() << name;
        return *r->vmIPModNodeTreeArray[cab - 1].front();
    }
    Strings Driven() const {
        Strings names;
        for (const auto& c : r->m_aRoutingMatrixConnections)
            if (!c.DrivingNode.empty())
                names.push_back(c.ConnectionName + "<" + c.DrivingNode);
        return names;
    }
    // pass, key, outcome and candidate of every logged branch
    Strings Log() const {
        Strings log;
        for (const auto& b : r->vmWicBranchLog) {
            const char* outcome = b.outcome == RouterNimb::WicOutcome::Routed   ? "routed"
                                  : b.outcome == RouterNimb::WicOutcome::Failed ? "failed"
                                                                                : "configuration";
            log.push_back(std::to_string(b.pass) + " " + b.key + " " + outcome + " " +
                          std::to_string(b.candidate));
        }
        return log;
    }
    // A candidate with the branch members the checks read.
    wicImplementation Candidate(const std::string& recvNode, const std::string& sourceNode,
                                int sourceLocation, const std::string& source, int sourceCab = 0,
                                int recvCab = 0, const std::string& recvCamNode = "",
                                int recvCamId = 0) {
        wicImplementation w;
        w.RecvngEndAssocNode = recvNode;
        w.SourceEndAssocNode = sourceNode;
        w.SourceEndLocation = sourceLocation;
        w.SourceEndNode = source;
        w.SourceEndCab = sourceCab;
        w.SourceEndCamId = sourceCab ? 1 : 0;
        w.RecvngEndCab = recvCab;
        w.RecvngEndNode = recvCamNode;
        w.RecvngEndCamId = recvCamId;
        return w;
    }
};

const Strings kOpAmps = {"opamp OA1 out in power1", "opamp OA2 o2 i2 power1"};

// A west IO cell feeding a CAB on the east side crosses the chip in pass 1; its
// branch to a west CAB then takes a horizontal global wire in pass 2, where the local
// line that pass 3 would try first is not offered.
TEST_F(NimbWires, ACrossingCellTakesGlobalWiresInPassesOneAndTwo) {
    chip.locked[1] = 1;
    chip.hwLoc[1] = 2; // CL11, east
    Cam(kOpAmps, 1, 1);
    Cam(kOpAmps, 2, 2);
    Wires({"0 0 IOCell1_In 1 1 in 2 2 i2"});
    r->RouteWires();
    EXPECT_EQ(r->vmCabs[1]->vtHWCabLoc, 4); // CL00, west
    EXPECT_EQ(Log(), (Strings{"1 11in routed 160", "2 22i2 routed 86"}));
    EXPECT_EQ(r->vmRoutedWicBranches, (Strings{"11in", "22i2"}));
    EXPECT_EQ(r->vmCrossChipIOCells, (Strings{"IOCell1"}));
    EXPECT_EQ(Driven(), (Strings{"IOCell1-GHW1<IOCell1_In", "IOCell1-GHW4<IOCell1_In"}));
    EXPECT_EQ(r->vmHorizWires[1]->vmUse, 17);
    EXPECT_EQ(r->vmHorizWires[4]->vmUse, 17);
    // Each input node, joined to its op-amp input as well, takes the right multiplexer
    // and keeps its output.
    EXPECT_EQ(Node(1, 1, "in").vtAssociatedNodes, (Strings{"OA1In", "GI-H1", "RGIM-Out"}));
    EXPECT_EQ(Node(2, 2, "i2").vtAssociatedNodes, (Strings{"OA2In", "GI-H1", "RGIM-Out"}));
    EXPECT_EQ(r->vmCabs[0]->vmRightGimInput, "GI-H1");
    EXPECT_EQ(r->vmCabs[0]->vmRightGimRoutedInput, "GI-H1");
    EXPECT_EQ(SetCells(*r), (Cells{{2, 44}, {2, 46}, {2, 60}, {2, 62}}));
    EXPECT_TRUE(r->vmFailureTags.empty());
}

TEST_F(NimbWires, IOCellToIOCellTakesAGlobalWireInPassOne) {
    Wires({"0 0 IOCell1_In 0 0 IOCell2_Out"});
    r->RouteWires();
    EXPECT_EQ(Log(), (Strings{"1 00IOCell2_Out routed 390"}));
    EXPECT_EQ(Driven(), (Strings{"IOCell1-GHW1<IOCell1_In", "IOCell2-GHW1<IOCell1_In"}));
    EXPECT_EQ(r->vmHorizWires[1]->vmUse, 17);
    EXPECT_EQ(SetCells(*r), (Cells{{2, 40}, {2, 42}, {2, 44}, {2, 46}}));
}

// Every line starts from a cleared branch: a source that names nothing does not take
// the previous line's IO cell, and an IO cell's source does not keep the previous
// line's comparator kind.
TEST_F(NimbWires, EachLineStartsFromAClearedBranch) {
    Cam(kOpAmps, 1, 1);
    Cam(kOpAmps, 2, 2);
    Wires({"0 0 IOCell1_In 1 1 in", "0 0 nothing 2 2 i2"});
    r->RouteWires();
    EXPECT_EQ(Log(), (Strings{"3 11in routed 84", "3 22i2 failed -1", "4 22i2 failed -1"}));
    EXPECT_EQ(r->vmFailureTags, (Strings{tags::kNimbWirePass3, tags::kNimbWirePass4}));

    SetUp();
    Cam({"comp k cout cin clock0"}, 1, 1);
    Wires({"1 1 cout 0 0 IOCell6_In1", "0 0 IOCell1_In 0 0 IOCell5_In1"});
    r->RouteWires();
    EXPECT_EQ(r->vmIOCell6In1CompSource, "CL00");
    EXPECT_EQ(r->vmIOCell5In1CompSource, "");
    EXPECT_EQ(Log(), (Strings{"1 00IOCell6_In1 configuration -1", "1 00IOCell5_In1 routed 600"}));
}

// A candidate whose receiving node has no node tree cannot be claimed: the branch
// fails with its own tag instead of counting as routed.
TEST_F(NimbWires, AClaimWithoutItsNodeTreeFailsTheBranch) {
    Cam(kOpAmps, 1, 1);
    Wires({"0 0 IOCell1_In 1 1 nosuchnode"});
    r->RouteWires();
    EXPECT_EQ(r->vmFailureTags, (Strings{tags::kNimbClaimTarget, tags::kNimbWirePass3,
                                         tags::kNimbClaimTarget, tags::kNimbWirePass4}));
    EXPECT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(Driven().empty());
    EXPECT_TRUE(r->vmRoutedWicBranches.empty());
}

// One selector field holds one setting: a second source into the same field of an IO
// cell is refused (rather than ORing the two patterns into a third).
TEST_F(NimbWires, ASelectorFieldTakesOneSource) {
    Cam(kOpAmps, 1, 1);
    Wires({"1 1 out 0 0 IOCell1_Out", "1 1 o2 0 0 IOCell1_Out1"});
    r->RouteWires();
    EXPECT_EQ(r->vmCabs[0]->vtHWCabLoc, 4);
    EXPECT_EQ(Driven(), (Strings{"IOCell1-LeftLocalOut3<out"}));
    EXPECT_EQ(r->vmFailureTags, (Strings{tags::kNimbWirePass3, tags::kNimbWirePass4}));
    EXPECT_EQ(SetCells(*r), (Cells{{2, 62}, {2, 63}}));
}

TEST_F(NimbWires, ConnectionChecksFollowTheirField) {
    r->Place();
    for (auto& c : r->m_aRoutingMatrixConnections)
        if (c.ConnectionName == "IOCell1-GHW1")
            c.DrivingNode = "A";
    struct Case {
        const char* receiving;
        const char* source;
        const char* node;
        bool free;
    } cases[] = {
        // source ends
        {"LI-6", "IOCell1-LeftLocalIn1-LI_A", "A", false}, // other setting of the field
        {"GI-H1", "IOCell1-GHW1", "A", true},
        {"GI-H1", "IOCell1-GHW1", "B", false},
        {"GI-H1", "IOCell1-GHW4", "B", true}, // the cell's other field
        {"GI-H1", "IOCell2-GHW1", "B", true},
        // receiving ends (always checked by the receiving-end check)
        {"IOCell1-LeftLocalOut1", "", "B", false},
        {"IOCell1-GHW1", "", "A", true},
        {"IOCell1-GHW1", "", "B", false},
        {"IOCell1-LeftLocalOut3", "", "B", true},
    };
    for (const Case& c : cases) {
        wicImplementation w = Candidate(c.receiving, c.source, 17, c.node, 0, 1);
        bool free = r->vCheckRecvngEndAssocNodesAvailability(w);
        if (std::string(c.source).find("IOCell") != std::string::npos)
            free = r->vCheckSourceEndAssocNodesAvailability(w, c.source, c.node);
        EXPECT_EQ(free, c.free) << c.receiving << " " << c.source << " " << c.node;
    }
}

TEST_F(NimbWires, GlobalCrossovers) {
    EXPECT_FALSE(r->vGlobalCrossover(vEnums::H2V, 6, 2, vEnums::LEFT)); // no CABs placed
    r->Place(); // CAB 1 at CL00, 2 at CL11, 3 at CL01, 4 at CL10
    const vCab& cl00 = *r->vmCabs[0];
    const vCab& cl10 = *r->vmCabs[3];
    EXPECT_TRUE(r->vGlobalCrossover(vEnums::H2V, 6, 2, vEnums::LEFT));
    EXPECT_EQ(cl00.vmLeftGimInput, "GI-H3");
    EXPECT_EQ(r->vmGlobalVertWire[2]->vmUse, 52);
    EXPECT_EQ(cl00.vmGimCrossover, (std::array<bool, 10>{0, 0, 0, 0, 0, 0, 0, 1, 0, 1}));
    EXPECT_TRUE(r->vGlobalCrossover(vEnums::H2V, 6, 2, vEnums::LEFT)); // again: shared
    // The right side needs wire 2 free or its own tag (48).
    EXPECT_FALSE(r->vGlobalCrossover(vEnums::H2V, 6, 2, vEnums::RIGHT));
    EXPECT_EQ(cl00.vmRightGimInput, "");

    EXPECT_TRUE(r->vGlobalCrossover(vEnums::V2H, 4, 3, vEnums::RIGHT));
    EXPECT_EQ(cl10.vmRightGimInput, "GI-V1");
    EXPECT_EQ(r->vmHorizWires[4]->vmUse, 47);
    EXPECT_EQ(cl10.vmGimCrossover, (std::array<bool, 10>{1, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
    // The right multiplexer of CL10 holds GI-V1 now.
    EXPECT_FALSE(r->vGlobalCrossover(vEnums::H2V, 4, 3, vEnums::RIGHT));
    EXPECT_FALSE(r->vGlobalCrossover(0, 4, 3, vEnums::RIGHT));
    EXPECT_FALSE(r->vGlobalCrossover(vEnums::V2H, 4, 3, 0));
    EXPECT_FALSE(r->vGlobalCrossover(vEnums::V2H, 7, 3, vEnums::LEFT));
    // A wire a source end claimed is not free for a crossover.
    r->vmHorizWires[5]->vmUse = 4;
    r->vmHorizWires[5]->vmSourceNode = "out";
    EXPECT_FALSE(r->vGlobalCrossover(vEnums::V2H, 5, 3, vEnums::LEFT));
}

// Global inputs: a node without other connections takes the left multiplexer while
// both are free, a node with others the right one (and keeps its output); a second
// branch of the same input shares it; a third input into a full CAB is refused.
TEST_F(NimbWires, GlobalInputsChooseAMultiplexer) {
    Cam({"cap c1 n1 b1 10", "cap c2 n2 b2 10"}, 1, 1);
    r->Place();
    const vCab& c = *r->vmCabs[0];
    auto branch = [&](const char* input, const char* node) {
        return Candidate(input, "", 2, "src", 2, 1, node, 1);
    };
    wicImplementation w = branch("GI-H1", "b1");
    ASSERT_TRUE(r->vCheckRecvngEndAssocNodesAvailability(w));
    r->vAugmentRecvngEndAssocNodes(w);
    EXPECT_EQ(c.vmLeftGimInput, "GI-H1");
    EXPECT_EQ(c.vmLeftGimRoutedInput, "");
    EXPECT_EQ(Node(1, 1, "b1").vtAssociatedNodes, (Strings{"C8_BP", "GI-H1", "LGIM-Out"}));

    w = branch("GI-H1", "b2");
    ASSERT_TRUE(r->vCheckRecvngEndAssocNodesAvailability(w));
    r->vAugmentRecvngEndAssocNodes(w);
    EXPECT_TRUE(c.vmLeftGimShared);
    EXPECT_EQ(Node(1, 1, "b2").vtAssociatedNodes, (Strings{"C7_BP", "GI-H1", "LGIM-Out"}));

    w = branch("GI-V2", "n1");
    ASSERT_TRUE(r->vCheckRecvngEndAssocNodesAvailability(w));
    r->vAugmentRecvngEndAssocNodes(w);
    EXPECT_EQ(c.vmRightGimInput, "GI-V2");
    EXPECT_EQ(c.vmRightGimRoutedInput, "GI-V2");
    EXPECT_EQ(Node(1, 1, "n1").vtAssociatedNodes, (Strings{"C8_TP", "GI-V2", "RGIM-Out"}));

    w = branch("GI-H2", "b1");
    EXPECT_FALSE(r->vCheckRecvngEndAssocNodesAvailability(w));
    // Claimed without its check, the input finds no side: reported, still recorded.
    EXPECT_TRUE(r->vAugmentRecvngEndAssocNodes(w));
    EXPECT_EQ(r->vmFailureTags, (Strings{tags::kNimbNoMultiplexer}));
    EXPECT_EQ(Node(1, 1, "b1").vtAssociatedNodes.back(), "GI-H2");
}

TEST_F(NimbWires, SourceEndsOnHorizontalWires) {
    Cam(kOpAmps, 1, 1);
    r->Place(); // CAB 1 at CL00
    // An IO cell on wire 5: claimed for its source, refused to another one.
    wicImplementation w = Candidate("GI-H2", "IOCell3-GHW5", 19, "IOCell3_In");
    ASSERT_TRUE(r->vCheckSourceEndAssocNodesAvailability(w, w.SourceEndAssocNode, "IOCell3_In"));
    EXPECT_TRUE(r->vAugmentSourceEndAssocNodes(w, w.SourceEndAssocNode, "IOCell3_In"));
    EXPECT_EQ(r->vmHorizWires[5]->vmUse, 19);
    EXPECT_EQ(r->vmHorizWires[5]->vmSourceNode, "IOCell3_In");
    wicImplementation other = Candidate("GI-H2", "IOCell4-GHW5", 20, "IOCell4_In");
    EXPECT_FALSE(
        r->vCheckSourceEndAssocNodesAvailability(other, other.SourceEndAssocNode, "IOCell4_In"));
    EXPECT_TRUE(r->vCheckSourceEndAssocNodesAvailability(w, w.SourceEndAssocNode, "IOCell3_In"));

    // A CAB's global output H1 in row 0 is wire 4; the node gets the output once.
    wicImplementation out = Candidate("GI-H1", "GHW4-GlobalOutH1", 4, "out", 1);
    ASSERT_TRUE(r->vCheckSourceEndAssocNodesAvailability(out, out.SourceEndAssocNode, "out"));
    EXPECT_EQ(r->vmChosenHorizWire, 4);
    EXPECT_TRUE(r->vAugmentSourceEndAssocNodes(out, out.SourceEndAssocNode, "out"));
    EXPECT_EQ(r->vmHorizWires[4]->vmUse, 4);
    EXPECT_EQ(Node(1, 1, "out").vtAssociatedNodes, (Strings{"OA1Out", "GlobalOutH1"}));
    ASSERT_TRUE(r->vCheckSourceEndAssocNodesAvailability(out, out.SourceEndAssocNode, "out"));
    EXPECT_FALSE(r->vAugmentSourceEndAssocNodes(out, out.SourceEndAssocNode, "out"));
    // Another source finds wire 4 taken and no other wire for output H1.
    wicImplementation o2 = Candidate("GI-H1", "GHW4-GlobalOutH1", 4, "o2", 1);
    EXPECT_FALSE(r->vCheckSourceEndAssocNodesAvailability(o2, o2.SourceEndAssocNode, "o2"));
    // Candidates through a vertical global wire never pass.
    wicImplementation v = Candidate("GI-V1", "GVW1-GlobalOutV1", 4, "out", 1);
    EXPECT_FALSE(r->vCheckSourceEndAssocNodesAvailability(v, v.SourceEndAssocNode, "out"));
}

// Branches that only configure a cell or the counter record their source and route
// nothing.
TEST_F(NimbWires, ConfigurationOnlyBranchesRecordTheirSources) {
    Cam({"counter k Mode0 step x resetCOMP rst"}, 1, 1);
    Cam({"comp k2 cout cin clock0"}, 2, 2);
    Cam({"SAR s sout sin clock1 clock2"}, 3, 3);
    Wires({"2 2 cout 1 1 step 0 0 Digital_IOCell_In2 0 0 RAM_Transfer_Cell_Arm",
           "0 0 IOCell5_Out1 1 1 rst", "0 0 Digital_IOCell_Out 0 0 RAM_Transfer_Cell_Trigger",
           "3 3 sout 0 0 IOCell7_In"});
    r->RouteWires();
    const CounterInfo& k = r->vmCounterInfo;
    EXPECT_EQ(k.StepSourceNode, "cout");
    EXPECT_EQ(k.StepSourceKind, "Comp");
    EXPECT_EQ(k.StepSourceLocation, r->vmCabs[1]->vtHWCabLoc);
    EXPECT_EQ(k.ResetSourceNode, "IOCell5_Out1");
    EXPECT_EQ(k.ResetSourceKind, "");
    const std::string cab2 = nimb::GetLocationName(r->vmCabs[1]->vtHWCabLoc);
    EXPECT_EQ(r->vmDigitalIn2Source, cab2);
    EXPECT_EQ(r->vmRamXferArmSource, cab2);
    EXPECT_EQ(r->vmRamXferTriggerSource, "Digital_IOCell_Out");
    EXPECT_EQ(r->vmIOCell7SarSource, nimb::GetLocationName(r->vmCabs[2]->vtHWCabLoc));
    for (const std::string& entry : Log())
        EXPECT_NE(entry.find("configuration"), std::string::npos) << entry;
    EXPECT_EQ(Log().size(), 6u);
    EXPECT_TRUE(r->vmFailureTags.empty());
    EXPECT_TRUE(Driven().empty());
}

// A SAR output into an input pin other than "In" is recorded and still routed.
TEST_F(NimbWires, ASarOutputIntoIn1IsRecordedAndRouted) {
    Cam({"SAR s sout sin clock1 clock2"}, 1, 1);
    Wires({"1 1 sout 0 0 IOCell5_In1"});
    r->RouteWires();
    EXPECT_EQ(r->vmIOCell5SarSource, "CL00");
    EXPECT_EQ(Log(), (Strings{"3 00IOCell5_In1 routed 594"}));
    EXPECT_EQ(Driven(), (Strings{"IOCell5-GHW4<sout"}));
    EXPECT_EQ(r->vmHorizWires[4]->vmUse, 4);
    EXPECT_EQ(Node(1, 1, "sout").vtAssociatedNodes.back(), "GlobalOutH1");
}

// IOCell3 set up as the chopper's input is the chopper cell as a source.
TEST_F(NimbWires, ChopperInputIsTheChopperCell) {
    Cam(kOpAmps, 1, 1);
    r->vIOCellNetList({"KVx7Type1 IOCell3 input choppercell differential clock0 0"});
    Wires({"0 0 IOCell3_In 1 1 in"});
    r->RouteWires();
    ASSERT_EQ(r->vmWicBranchLog.size(), 1u);
    EXPECT_EQ(r->vmWicBranchLog[0].branch.SourceEndLocation, vEnums::IOCELLCHOPPER);
    EXPECT_EQ(r->vmWicBranchLog[0].branch.SourceEndLocationName, "IOCellChopper");
    EXPECT_EQ(Driven(), (Strings{"IOCellChopper-RightLocalIn1-LI_A<IOCell3_In"}));
    EXPECT_EQ(r->vmCabs[0]->vmLIA, "IOCellChopper-RightLocalIn1-LI_A");
    EXPECT_EQ(Node(1, 1, "in").vtAssociatedNodes.back(), "LI-0");
}

// A reference joins the node's capacitor: its line names the reference.
TEST_F(NimbWires, AReferenceIsAddedToTheCapacitorsLine) {
    Cam({"cap c1 n1 b1 10"}, 1, 1);
    Wires({"0 0 vsource_negative 1 1 b1"});
    r->RouteWires();
    EXPECT_EQ(Log(), (Strings{"3 11b1 routed 151"}));
    EXPECT_EQ(Node(1, 1, "b1").vtAssociatedNodes, (Strings{"C8_BP", "NegRef"}));
    const vtComponent& cap = *r->vmIPModComponentArray[0].front();
    EXPECT_EQ(cap.vtTokens->back(), "NegRef");
}

} // namespace
