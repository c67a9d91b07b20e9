// The CAB bits pass in process: the switch-bank controllers and their decoder codes
// or node switches by role, mode and clock, and the capacitor, feedback-switch, SAR,
// look-up-table and raw bits of a CAB at location 1 (upper bank 3, lower bank 2).
#include "TestSupport.h"
#include "router/Router.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

using namespace router;
using router::test::FakeCam;
using router::test::FakeChip;
using router::test::TestRouter;

namespace {

constexpr int kUpper = 3, kLower = 2;

vtComponent* ChipComponent(Router& r, int cab, const std::string& id) {
    for (auto& c : r.vmChipComponentArray[cab - 1])
        if (c->vtInstanceID == id)
            return c.get();
    return nullptr;
}

struct SwitchCase {
    const char* name;
    const char* line; // token line of the switch bank's chip component; null: its own
    int bank;         // the bank whose cells are checked
    int from;         // first checked cell
    std::vector<int> cells;
    int stagedLower; // a lower-bank staging cell that must hold 1, or -1
    const char* tag;
};

// C3_LSB's controller sits at upper bit 160 (decoder groups at 166 and 171), C3_USB's
// at lower bit 168 (node switches at 176 and 180). SelClk1 = 1, SelClk2 = 2. Every
// checked cell starts at 1, so the stored zeros show and the cells left alone stay 1.
// clang-format off
const SwitchCase kSwitchCases[] = {
    {"C3_LSB_StaticOn_OA1Out", nullptr, kUpper, 160,
     {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1}, -1, nullptr},
    {"C3_USB_StaticOn_OA2In", nullptr, kLower, 168, {0, 0, 0, 0, 0, 0}, 168 + 12 + 1, nullptr},
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 phase1", kUpper, 160,
     {0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1}, -1, nullptr},
    {"C3_LSB_secondaryNode_LI-N1", "dynswitch3 s a b c clock2 phase1", kUpper, 160,
     {0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1}, -1, nullptr},
    {"C3_USB_primaryNode_CompIn1", "dynswitch3 s a b c clock1 phase2", kLower, 168,
     {1, 0, 0, 0, 0, 0}, 168 + 12 + 2, nullptr},
    {"C3_LSB_primaryNode_SigGnd", "dynswitch3 s a b c clock5 openSwapClosed", kUpper, 160,
     {0, 0, 1, 1, 0, 1, 1, 0, 1, 0, 1}, -1, nullptr},
    {"C3_LSB_primaryNode_SigGnd", "dynswitch2 s a b clock1 2SwapOpen", kUpper, 160,
     {1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1}, -1, nullptr},
    // Every swap mode on the second selected clock: its six controller bits.
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 1Swap2", kUpper, 160, {0, 1, 1, 0, 0, 0}, -1, nullptr},
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 1SwapClosed", kUpper, 160, {0, 1, 1, 1, 0, 1}, -1, nullptr},
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 1SwapOpen", kUpper, 160, {0, 1, 1, 1, 0, 0}, -1, nullptr},
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 closedSwap1", kUpper, 160, {0, 1, 1, 1, 1, 1}, -1, nullptr},
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 openSwap1", kUpper, 160, {0, 1, 1, 1, 1, 0}, -1, nullptr},
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 2Swap1", kUpper, 160, {0, 1, 1, 0, 0, 0}, -1, nullptr},
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 2SwapOpen", kUpper, 160, {0, 1, 1, 1, 0, 1}, -1, nullptr},
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 2SwapClosed", kUpper, 160, {0, 1, 1, 1, 0, 0}, -1, nullptr},
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 openSwap2", kUpper, 160, {0, 1, 1, 1, 1, 1}, -1, nullptr},
    {"C3_LSB_primaryNode_LI-N1", "dynswitch3 s a b c clock2 closedSwap2", kUpper, 160, {0, 1, 1, 1, 1, 0}, -1, nullptr},
    // A bank line that is no dynamic switch: no mode, phase 0, the code at offset 0.
    {"C3_LSB_primaryNode_SigGnd", nullptr, kUpper, 160, {1, 0, 1, 0, 1, 0, 1}, -1, nullptr},
    {"C3_LSB_primaryNode_SigGnd", "dynswitch3 s a b c clock1", kUpper, 160,
     {1, 1, 1, 1, 1, 1}, -1, tags::kSwitchLineShort},
    {"C3_LSB_StaticOn", nullptr, kUpper, 160, {1, 1, 1, 1, 1, 1}, -1, tags::kSwitchNameShort},
    {"C9_LSB_primaryNode_LI-N1", nullptr, kUpper, 160, {1, 1, 1, 1, 1, 1}, -1, nullptr},
    {"SS10", nullptr, kUpper, 160, {1, 1, 1, 1, 1, 1}, -1, nullptr},
};
// clang-format on

TEST(CabBits, SwitchBankControllersAndCodes) {
    for (const SwitchCase& c : kSwitchCases) {
        FakeChip chip;
        TestRouter router(&chip);
        router.vmCabs[0]->vtHWCabLoc = 1;
        router.vmCabs[0]->vmSelClk = {1, 2, -1};
        TokenArray line;
        if (c.line) {
            line = SplitIntoTokens(c.line, " ");
            for (const char* bank : {"C3_LSB", "C3_USB"})
                ChipComponent(router, 1, bank)->vtTokens = &line;
        }
        for (int i = 0; i < 16; ++i)
            router.vmRamImage[c.bank][c.from + i] = 1;
        router.SetSwitchBankBits(1, c.name, kUpper, kLower);
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(router.vmRamImage[c.bank][c.from + i], c.cells[i])
                << c.name << " " << (c.line ? c.line : "") << " offset " << i;
        if (c.stagedLower >= 0) {
            EXPECT_EQ(router.vmCabs[0]->vmLowerStaging[c.stagedLower], 1) << c.name;
        }
        EXPECT_EQ(router.vmFailureTags,
                  c.tag ? std::vector<std::string>{c.tag} : std::vector<std::string>{})
            << c.name;
    }
}

struct PassFixture : ::testing::Test {
    FakeChip chip;
    FakeCam cam;
    std::unique_ptr<TestRouter> router;
    RoutingResult Run(const std::vector<std::string>& lines) {
        router = std::make_unique<TestRouter>(&chip);
        router->vtSubNetList(lines, 1, 1, &cam);
        router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
        RoutingResult result = router->Route();
        EXPECT_EQ(router->vmCabs[0]->vtHWCabLoc, 1);
        return result;
    }
    int Cell(int bank, int bit) const { return router->vmRamImage[bank][bit]; }
    int Bit(const char* name) const {
        for (const vBitInfo& e : router->vmCabMemoryMap)
            if (e.Description == name)
                return Cell(e.Bank == 1 ? kUpper : kLower, e.BitAddress);
        ADD_FAILURE() << name;
        return -1;
    }
};

// A capacitor's eight value bits, least significant first, at its field.
TEST_F(PassFixture, CapacitorValuesAndTheirLocation) {
    ASSERT_TRUE(Run({"cap ca x y 165", "cap cb z w 2"}).ok());
    const int c8[8] = {1, 0, 1, 0, 0, 1, 0, 1}; // 165 = 1010 0101
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Cell(kLower, i), c8[i]) << i; // C8 at bit 0
    EXPECT_EQ(Cell(kLower, 24 + 1), 1);         // C7 at bit 24, value 2
    vtComponentLocation at = router->GetChipComponentLocation("cb", 1);
    EXPECT_EQ(at.RamBank, kLower);
    EXPECT_EQ(at.BitAddress, 24);
}

// A feedback switch across an op-amp: its controller and phase switch staged at FB1.
TEST_F(PassFixture, FeedbackSwitchByItsModeAndPhase) {
    ASSERT_TRUE(Run({"opamp a o i", "dynswitch2 f o i clock1 phase2"}).ok());
    EXPECT_EQ(Bit("FB1"), 1); // select clock 1: SelClk1
    EXPECT_EQ(Bit("FB1<4> select clock 2"), 0);
    EXPECT_EQ(Bit("FB1<1> Switches -> channel2"), 1); // phase 2
    EXPECT_EQ(Bit("FB1<0> Switches -> channel1"), 0);
    EXPECT_EQ(router->GetChipComponentLocation("f", 1).BitAddress, 128);
}

// The SAR stages "SAR" and "SARUSB2", and the access bit of a capacitor its line names
// from token 8 on; without a SAR nothing of it is set.
TEST_F(PassFixture, SarStagingAndCapacitorAccess) {
    ASSERT_TRUE(Run({"SAR s o i clock1 clock2 a b cx", "cap cx t u 9"}).ok());
    EXPECT_EQ(Bit("SAR"), 1);
    EXPECT_EQ(Bit("SARUSB2"), 1);
    EXPECT_EQ(Bit("Cap8SarAccess"), 1); // cx took C8
    EXPECT_EQ(Bit("Cap7SarAccess"), 0);
    ASSERT_TRUE(Run({"cap cx t u 9", "opamp a o i"}).ok());
    for (const char* name : {"SAR", "SARUSB2", "Cap8SarAccess"})
        EXPECT_EQ(Bit(name), 0) << name;
}

// The look-up table's capacitors give their byte and bank to the overwrite slots;
// the "bit" lines come last and clear what the pass set.
TEST_F(PassFixture, LookUpCapacitorsAndRawBits) {
    RoutingResult result =
        Run({"LUT l fromSAR clock1 ca cb", "cap ca x y 1", "cap cb z w 2", "bit r LOWER 213 0"});
    ASSERT_TRUE(result.ok()) << result.failureTags[0];
    EXPECT_EQ(router->vmLutCapByteAddr[1], 0); // C8 at bit 0
    EXPECT_EQ(router->vmLutCapBank[1], kLower);
    EXPECT_EQ(router->vmLutCapByteAddr[2], 3); // C7 at bit 24
    EXPECT_EQ(router->vmLutCapBank[2], kLower);
    EXPECT_EQ(Bit("SARLUT_WE"), 0); // set by the look-up table, cleared by the "bit" line
    EXPECT_EQ(Bit("SARMonotonic"), 1);
    // The bit list: the CAB map for each of the four CABs, then the chip-level map.
    EXPECT_EQ(router->vmAllRamBits.size(), 4u * 426u + 240u);
    EXPECT_EQ(router->vmAllRamBits.front().Bank, kUpper);
    EXPECT_EQ(router->vmAllRamBits.back().Description, "ChopClkDivder<0>");
}

// An unused comparator gets its SAR mode bit; a CAB wired to the auxiliary cell its
// "LUT reset"; a SAR wired out of its CAB its raw output.
TEST_F(PassFixture, ComparatorBusAndSarRawOutput) {
    router = std::make_unique<TestRouter>(&chip);
    router->vtSubNetList({"SAR s so si clock1 clock2"}, 1, 1, &cam);
    router->vtSubNetList({"cap c x y 3"}, 2, 2, &cam);
    router->vIOCellNetList({"KV20outputCell OutputCell1 voltage 8"});
    router->vtWireInterConnections("1 1 so 0 0 AuxiliaryCell");
    router->vtWireInterConnections("2 2 x 0 0 AuxiliaryCell");
    RoutingResult result = router->Route();
    ASSERT_TRUE(result.ok()) << result.failureTags[0];
    EXPECT_EQ(Bit("SARRawOut"), 1);
    EXPECT_EQ(Bit("LUT reset"), 1);
    EXPECT_EQ(Bit("Comp<4> SAR Mode"), 1); // the SAR's comparator runs in SAR mode
    // CAB 2 at location 2 (lower bank 4): its comparator is unused.
    EXPECT_EQ(Cell(4, 250), 1);
    EXPECT_EQ(Cell(4, 210), 1); // "LUT reset" of CAB 2
}

} // namespace
