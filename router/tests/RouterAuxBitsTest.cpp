// The first family's chip-level bits: each IO-cell line, the counter, the input cells
// on the global wires, the always-on bits and the "bit" lines with a bank, as a table
// of inputs with the exact named bits they set.
#include "TestSupport.h"
#include "router/Router.h"
#include "router/RouterFailureTags.h"
#include "router/kv20/Kv20Tables.h"

#include <gtest/gtest.h>

#include <set>

using namespace router;
using router::test::Cells;
using router::test::FakeChip;
using router::test::ImageCells;
using router::test::TestRouter;

namespace {

// Turns descriptions from the chip-level map into the bank and bit pairs the image is compared
// with. The match is exact, odd spellings and spaces included, so "InputCell1 Routein_NW " needs
// its last space. An unknown name fails the test, but the other names are still collected.
Cells Named(const std::vector<std::string>& names) {
    Cells cells;
    for (const std::string& name : names) {
        bool found = false;
        for (const vBitInfo& e : kv20::AuxMemoryMap())
            if (e.Description == name) {
                cells.insert({e.Bank, e.BitAddress});
                found = true;
                // The first entry with this description wins; a later entry with the same text
                // would add no cell.
                break;
            }
        EXPECT_TRUE(found) << name;
    }
    return cells;
}

// DetermineAuxRamBankBitValues sets these whatever the IO-cell or counter lines say, even when a
// line is too short to use. The tables below therefore leave them out and the loops add them.
const std::vector<std::string> kAlwaysOn = {"GPWRUP",   "PwrUpVref-", "PwrUpVref+",
                                            "PwrUpVMR", "PwrUpVGEN",  "CRCdisable"};

// One run of the chip-level pass. The ioLines are handed over together, and the image must then
// hold exactly the cells of bits plus kAlwaysOn.
struct AuxCase {
    const char* name;
    std::vector<std::string> ioLines;
    std::vector<std::string> bits; // besides the always-on bits
    // Compared as a whole list, in order; empty means that the lines must raise no failure.
    std::vector<std::string> tags;
};

// Used in two ways: bare, as the description of a map entry of its own, and as the prefix that In1
// puts before the cell's other descriptions.
const char* const kIn1 = "InputCell1";
std::string In1(const char* rest) {
    return std::string(kIn1) + " " + rest;
}

// clang-format off
const AuxCase kAuxCases[] = {
    {"an amplifier with a filter", {"KV20inputCell InputCell1 amp filter 64 93"},
     {kIn1, In1("gain_NW<1> 2x gain"), In1("PWRUPLPF_NW Filter power up."),
      In1("PWRUPAMP_NW Amplifier power up"), In1("Diff_mode_NW 0 connects VMR to Vin-"),
      In1("Routein_NW "), In1("FSET_NW<2> +32KHZ corner frequency")}, {}},
    {"single-ended", {"KV20inputCell InputCell1 amp filter single 64 93"},
     {kIn1, In1("gain_NW<1> 2x gain"), In1("PWRUPLPF_NW Filter power up."),
      In1("PWRUPAMP_NW Amplifier power up"), In1("Routein_NW "),
      In1("FSET_NW<2> +32KHZ corner frequency")}, {}},
    {"off keeps the gain, the differential mode and the corner",
     {"KV20inputCell InputCell1 amp filter off 64 93"},
     {kIn1, In1("gain_NW<1> 2x gain"), In1("Diff_mode_NW 0 connects VMR to Vin-"),
      In1("FSET_NW<2> +32KHZ corner frequency")}, {}},
    {"no option bypasses", {"KV20inputCell InputCell2 1 8"},
     {"InputCell2 Bypass_mode_SW Bypass", "InputCell2 Diff_mode_SW 0 connects VMR to Vin-"}, {}},
    {"a chopper with gain 128", {"KV20inputCell InputCell3 chopper 128 470"},
     {"InputCell3", "InputCell3 gain_SE<1> 2x gain", "InputCell3 gain_SE<2> 2x gain",
      "InputCell3 PWRUPAMP_SE Amplifier power up", "InputCell3 Chop_mode_SE Enable offset correction",
      "InputCell3 Diff_mode_SE 0 conSEcts VMR to Vin-", "InputCell3 Routeout_SE",
      "InputCell3 FSET_SE<0> +8KHz corner frequency", "InputCell3 FSET_SE<1> +16KHz corner frequency",
      "InputCell3 FSET_SE<2> +32KHZ corner frequency", "InputCell3 FSET_SE<3> +64KHZ corner frequency",
      "InputCell3 FSET_SE<4> +128KHz corner frequency",
      "InputCell3 FSET_SE<5> +256KHz corner frequency"}, {}},
    {"a buffer", {"KV20inputCell InputCell4 buffer 1 8"},
     {"InputCell4 Bypass_mode_NE Bypass", "InputCell4 PWRUPLPF_NE Filter power up.",
      "InputCell4 Diff_mode_NE 0 connects VMR to Vin-"}, {}},
    {"an output cell with a filter", {"KV20outputCell OutputCell1 voltage filter 8"},
     {"OutputCell1", "OutputCell1 PWRUP1_W Power up Diff2sing1", "OutputCell1 FilterMod_W Power up filter",
      "OutputCell1 IPSEL_W<2> VL1 -> sub cell inputs", "OutputCell1 BIAS_W<0> Diff2sing LSB bias bit",
      "OutputCell1 BIAS_W<1> Diff2sing MSB bias bit"}, {}},
    {"a corner frequency the cells cannot have gives code 0",
     {"KV20inputCell InputCell1 amp 1 93", "KV20outputCell OutputCell2 voltage negOff 100"},
     {In1("PWRUPAMP_NW Amplifier power up"), In1("Routeout_NW"),
      In1("Diff_mode_NW 0 connects VMR to Vin-"), In1("FSET_NW<2> +32KHZ corner frequency"),
      "OutputCell2 PWRUP1_W Power up Diff2sing1",
      "OutputCell2 Filter_bypass_W input -> diff2single drivers",
      "OutputCell2 BIAS_W<0> Diff2sing LSB bias bit",
      "OutputCell2 BIAS_W<1> Diff2sing MSB bias bit"}, {tags::kCornerFrequency}},
    {"the input multiplexer", {"KV20inputMux mux1 C flip"},
     {"KV20inputMux PadSelect<2> C inputs -> Output",
      "KV20inputMux PadSelect<4> Swaps positive and negative outputs"}, {}},
    {"a short input multiplexer line", {"KV20inputMux mux1"}, {}, {tags::kInputMuxShort}},
    // The first clock of clock0 to clock3 that the line names: clock0 at the entry itself.
    {"the output clock and the comparator", {"OutCLK clk clock2 clock0 comparator"},
     {"OutCLK", "Comparator_out"}, {}},
    {"the execute sources", {"executeFromComparator", "executeFromPin"},
     {"Analogue_execute_enable", "Source4execute"}, {}},
    {"a line naming no entry sets nothing", {"KV20inputCell Cell3 amp 1 93", "OutputCell1 line"},
     {}, {}},
};
// clang-format on

TEST(AuxBits, IOCellLinesSetTheirNamedBits) {
    for (const AuxCase& c : kAuxCases) {
        // A new chip and router for each case, so that no bit or failure tag of one case reaches
        // the next.
        FakeChip chip;
        TestRouter router(&chip);
        router.vIOCellNetList(c.ioLines);
        // No wires are routed here, so the output cell's input is chosen by hand. It is set in
        // every case, but only the filter case, whose line sets up OutputCell1, expects a bit from
        // it: IPSEL_W<2>.
        router.vmOutputCell1->vmSelectedInput = vEnums::VL1;
        router.DetermineAuxRamBankBitValues();
        Cells expected = Named(c.bits);
        Cells on = Named(kAlwaysOn);
        expected.insert(on.begin(), on.end());
        // Equality of the whole image also catches a bit that is set without being expected.
        EXPECT_EQ(ImageCells(router), expected) << c.name;
        EXPECT_EQ(router.vmFailureTags, c.tags) << c.name;
        // The list has an entry for each chip-level bit, set or not, so its length is the same for
        // every case, even one whose line is refused.
        EXPECT_EQ(router.vmAllRamBits.size(), 240u) << c.name;
    }
    // The table compares only cells and tags; this separate run checks the flag that the router
    // keeps besides the Source4execute bit.
    FakeChip chip;
    TestRouter router(&chip);
    router.vIOCellNetList({"executeFromPin"});
    router.DetermineAuxRamBankBitValues();
    EXPECT_TRUE(router.vmExecuteFromPin);
}

// The rollover value is spread over the Prog_counter_rollover bits, least significant first: 5 = 4
// + 1 gives <0> and <2>, and 200 = 128 + 64 + 8 gives <3>, <6> and <7>. An unknown clock such as
// clock9 selects nothing, while phase2 still inverts.
struct CounterCase {
    const char* line;
    std::vector<std::string> bits;
    // Null when the line must raise no failure. A line that is too short sets none of its bits,
    // not even its clock's.
    const char* tag;
};

// clang-format off
const CounterCase kCounterCases[] = {
    {"counter k clock1 phase2 resetCOMP 5",
     {"slow clock select - clock1", "slow_invert", "ALTLUT_reset_disable",
      "Prog_counter_rollover<0>", "Prog_counter_rollover<2>"}, nullptr},
    {"counter k clock3 phase1 200",
     {"slow clock select - clock3", "Prog_counter_rollover<3>", "Prog_counter_rollover<6>",
      "Prog_counter_rollover<7>"}, nullptr},
    {"counter k clock0 phase1 resetLUT", {"slow clock select - clock0"}, nullptr},
    {"counter k clock9 phase2", {"slow_invert"}, nullptr},
    {"counter k clock1", {}, tags::kAuxCounterShort},
};
// clang-format on

TEST(AuxBits, CounterBits) {
    for (const CounterCase& c : kCounterCases) {
        FakeChip chip;
        TestRouter router(&chip);
        TokenArray line = SplitIntoTokens(c.line, " ");
        router.vmCounterUsed = true;
        // The router gets a pointer to the local tokens, so line has to live until the bits are
        // determined.
        router.vmCounterTokens = &line;
        router.DetermineAuxRamBankBitValues();
        Cells expected = Named(c.bits);
        Cells on = Named(kAlwaysOn);
        expected.insert(on.begin(), on.end());
        EXPECT_EQ(ImageCells(router), expected) << c.line;
        EXPECT_EQ(router.vmFailureTags,
                  c.tag ? std::vector<std::string>{c.tag} : std::vector<std::string>{})
            << c.line;
    }
}

// An input cell drives a wire by its use code or by a flag, only on a wire in use;
// the "bit" lines with a bank come last.
TEST(AuxBits, InputCellWiresAndBankBits) {
    FakeChip chip;
    TestRouter router(&chip);
    // The use code itself names the driver here, so no flag is needed for "INPUTCELL3 to vmGHW2".
    router.vmGlobalHorizWire[2]->vmUse = vEnums::INPUTCELL3;
    router.vmGlobalHorizWire[4]->vmUse = 1; // a CAB drives it; input cell 2 reads it
    // Indexed by input cell, then by wire.
    router.vmInputCellGlobalWireUse[2][4] = true;
    router.vmInputCellGlobalWireUse[1][3] = true; // wire 3 is free: nothing
    // Each entry is bank, bit and value: the first sets AltID<0>, the second writes a 0. Applied
    // before the always-on bits, that 0 would be overwritten.
    router.vmAuxRamBitList = {{0, 176, 1}, {0, 184, 0}};
    router.DetermineAuxRamBankBitValues();
    // Written out instead of using kAlwaysOn, because CRCdisable must be missing.
    Cells expected = Named({"INPUTCELL3 to vmGHW2", "INPUTCELL2 to vmGHW4", "AltID<0>", "GPWRUP",
                            "PwrUpVref-", "PwrUpVref+", "PwrUpVMR", "PwrUpVGEN"});
    EXPECT_EQ(ImageCells(router), expected); // CRCdisable cleared by its "bit" line
}

// The empty chip of every first-family part number routes with only its always-on
// bits: the chip's power-up and CRC bits and the SAR mode of the four comparators.
TEST(AuxBits, EmptyChipsOfEveryFirstFamilyPartSetOnlyTheAlwaysOnBits) {
    for (int type = 0; type <= 8; ++type) {
        FakeChip chip;
        chip.type = type;
        // The factory reads the part type from the chip, so the type is set first.
        auto router = CreateRouterForChip(chip, RouterOptions{});
        ASSERT_NE(router, nullptr);
        RoutingResult result = router->Route();
        EXPECT_TRUE(result.ok()) << type;
        Cells expected = Named(kAlwaysOn);
        // With no CAMs loaded all four comparators are unused, and each gets its mode bit at bit
        // 250 of its CAB's lower bank.
        for (int bank : {2, 4, 8, 6})
            expected.insert({bank, 250}); // "Comp<4> SAR Mode" at CL01, CL11, CL10, CL00
        EXPECT_EQ(ImageCells(*router), expected) << type;
        // Without an IO-cell netlist the run says so.
        ASSERT_EQ(result.messages.size(), 1u) << type;
        // A missing netlist is reported as a message and not as a failure, which is why
        // result.ok() still holds above.
        EXPECT_EQ(result.messages[0].text, kNoIOCellNetListText);
    }
}

} // namespace
