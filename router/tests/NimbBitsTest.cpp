// The second family's bit writers: element bits of the CABs, the IO-cell netlist
// (analog, digital output and RAM-transfer cells), the look-up table and the counter.
// Each case gives its inputs and the exact cells of the image that must be set.
//
// The CABs are placed without wires: CAB 1 at CL00 (banks 4/3), CAB 2 at CL11
// (10/9), CAB 3 at CL01 (6/5), CAB 4 at CL10 (8/7).
#include "NimbTestSupport.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

#include <list>

using namespace router;
using namespace router::test;

namespace {

// Fixture for the bit writers. A case normally calls Reset, sets the router's inputs, optionally
// presets cells, runs one writer and compares the complete set of cells that are set, so an extra
// bit fails as surely as a missing one. The chip and the notifier are declared before the router
// because it is built with pointers to them: members are destroyed in reverse order, so both
// outlive it.
struct NimbBits : ::testing::Test {
    FakeChip chip;
    RecordingRouterNotifier notifier;
    std::unique_ptr<TestNimb> r;
    // A list keeps its elements in place when it grows, so the pointers handed out by Line stay
    // valid. A vector could move them. Reset does not empty it, so the lines live until the test
    // ends.
    std::list<TokenArray> lines; // token lines the router points into

    void SetUp() override { Reset(); }
    // A new router drops the bits, inputs and failure tags of the case before, so inputs must be
    // set after this call. The messages are cleared last, so that those sent during construction
    // or placement do not count towards a case.
    void Reset() {
        r = std::make_unique<TestNimb>(&chip, &notifier);
        r->Place();
        notifier.messages.clear();
    }
    TokenArray* Line(const std::string& text) {
        lines.push_back(SplitIntoTokens(text, " "));
        return &lines.back();
    }
    // Finds a chip component by its instance name in a CAB numbered from 1. A wrong name is
    // recorded as a failure, and the first component is returned only because a reference has to
    // refer to something.
    vtComponent& Chip(int cab, const std::string& id) {
        for (auto& c : *r->vtWhichComponentArray(kKindChip, cab))
            if (c->vtInstanceID == id)
                return *c;
        ADD_FAILURE() << id;
        return *r->vtWhichComponentArray(kKindChip, cab)->front();
    }
    // Sets cells before the writer runs. One that is gone afterwards was cleared by the writer,
    // and one that remains was left alone, which is how the cases tell owned bits from their
    // neighbours.
    void Preset(const Cells& cells) {
        for (auto [bank, bit] : cells)
            r->SetRamBit(bank, bit);
    }
    // Looks up where a named field of the chip-level map starts. An unknown name is recorded as a
    // failure, and a default-made address is returned.
    vBankBit Aux(const std::string& name) {
        vBankBit at;
        EXPECT_TRUE(r->GetAuxRamMemoryMapBankBitAddress(name, at)) << name;
        return at;
    }
    std::vector<std::string> Tags() const { return r->vmFailureTags; }
};

// ---- CAB-side element writers ------------------------------------------------------

TEST_F(NimbBits, DecoderCodeIsStoredInFourBits) {
    // Bit 41 is set beforehand to show that the whole field is rewritten. LI-2 has code 13, or
    // 1101 with its lowest bit at 40, so bits 40, 42 and 43 are set and 41 is cleared.
    r->SetRamBit(9, 41);
    r->SetLSB_Decoder_Control_CodeBits("LI-2", 9, 40);
    EXPECT_EQ(SetCells(*r), (Cells{{9, 40}, {9, 42}, {9, 43}}));
    // Code 2 replaces 13 in the same field, so the three bits of the earlier code have to go.
    r->SetLSB_Decoder_Control_CodeBits("OA2Out", 9, 40);
    EXPECT_EQ(SetCells(*r), (Cells{{9, 41}}));
    r->SetLSB_Decoder_Control_CodeBits("SigGnd", 9, 40);
    EXPECT_EQ(SetCells(*r), (Cells{{9, 40}}));
    // The field still reads 1, the code of SigGnd, after a name that is not of this family.
    r->SetLSB_Decoder_Control_CodeBits("LI-N1", 9, 40); // a first-family node
    EXPECT_EQ(SetCells(*r), (Cells{{9, 40}}));
}

TEST_F(NimbBits, OscillatorStartUpSetsTheBitOfTheCabLocation) {
    // The bit follows the location and not the CAB number: 132 plus the two location digits read
    // in binary. CAB 2 at CL11 gives 132 + 3 = 135, and CAB 4 at CL10 gives 134.
    const std::pair<int, int> cases[] = {{1, 132}, {3, 133}, {4, 134}, {2, 135}};
    for (auto [cab, bit] : cases) {
        Reset();
        r->SetOscillatorStartUpBits(*r->vmCabs[cab - 1]);
        EXPECT_EQ(SetCells(*r), (Cells{{0, bit}})) << cab;
    }
    // Without Place the CAB has no location, so there is no bit to choose and none is set.
    TestNimb unplaced(&chip);
    unplaced.SetOscillatorStartUpBits(*unplaced.vmCabs[0]);
    EXPECT_TRUE(SetCells(unplaced).empty());
}

TEST_F(NimbBits, OpAmpPowerCode) {
    // The code takes three bits from 168 of bank 4 for OA2 of CAB 1, lowest first: power2 is 111,
    // power3 is 001 and power1 is 101. A line without a power word gets the power1 code together
    // with a warning.
    const struct {
        const char* line;
        Cells cells;
        bool warned;
    } cases[] = {
        {"opamp o out in power2", {{4, 168}, {4, 169}, {4, 170}}, false},
        {"opamp o out in power3", {{4, 168}}, false},
        {"opamp o out in power1", {{4, 168}, {4, 170}}, false},
        {"opamp o out in", {{4, 168}, {4, 170}}, true},
    };
    for (const auto& c : cases) {
        Reset();
        vtComponent& oa2 = Chip(1, "OA2");
        oa2.vtTokens = Line(c.line);
        r->SetOpAmpBits(oa2, 1);
        EXPECT_EQ(SetCells(*r), c.cells) << c.line;
        // Asserted, because the text of the first message is read just below.
        ASSERT_EQ(notifier.messages.size(), c.warned ? 1u : 0u) << c.line;
        if (c.warned) {
            EXPECT_EQ(notifier.messages[0].text, kOpAmpPowerProblemText);
        }
    }
}

// The first chopped op-amp fixes the chopper clock (NOL4); another clock takes NOL5.
TEST_F(NimbBits, ChoppedOpAmpsShareTwoChopperClocks) {
    vtComponent& first = Chip(1, "OA1");
    first.vtTokens = Line("opamp o out in power1 chopper clock1");
    // The power1 code 101 lands on bits 216 and 218, and bit 219 is the chopper bit. Bits 84 to 86
    // of bank 3 hold the NOL4 code, and bit 105 of bank 0 is 104 plus the clock number. The clock
    // is also remembered for the op-amps that follow.
    r->SetOpAmpBits(first, 1);
    EXPECT_EQ(SetCells(*r),
              (Cells{{4, 216}, {4, 218}, {4, 219}, {3, 84}, {3, 85}, {3, 86}, {0, 105}}));
    EXPECT_EQ(r->vmOpAmpChopperClock, "clock1");

    Reset();
    // Stands in for an earlier op-amp on clock1. Since clock3 differs from it, the chopper bit is
    // now 172 instead of 171, the code goes to bits 80 and 83 of bank 9, and the clock bit is 104
    // + 3 = 107.
    r->vmOpAmpChopperClock = "clock1";
    vtComponent& second = Chip(2, "OA2");
    second.vtTokens = Line("opamp o out in power3 chop clock3");
    r->SetOpAmpBits(second, 2);
    EXPECT_EQ(SetCells(*r), (Cells{{10, 168}, {10, 172}, {9, 80}, {9, 83}, {0, 107}}));

    // A clock without a NOL code only sets the op-amp's chopper bit.
    Reset();
    vtComponent& third = Chip(2, "OA2");
    third.vtTokens = Line("opamp o out in power3 chop clock5");
    r->SetOpAmpBits(third, 2);
    EXPECT_EQ(SetCells(*r), (Cells{{10, 168}, {10, 171}}));
}

TEST_F(NimbBits, ComparatorField) {
    // Offsets count from the start of the comparator field. Offset 8 is set by each phase1 line
    // and by no phase2 line, and 14 by the two synchronous lines only. PDAnalog sets 20 and 21,
    // and CRAnalog sets 22 as well.
    const struct {
        const char* line;
        int selection;
        std::initializer_list<int> offsets;
    } cases[] = {
        {"comp k out in CompIn2 x phase1", 0, {0, 1, 5, 8}},
        {"comp k out in clock2 phase1 hyst1 invertOut ZC synchronous x synch2 synchNeg",
         2,
         {0, 1, 3, 4, 6, 8, 9, 11, 14, 15, 18}},
        {"comp k out in clock0 phase2 hyst0 referenceOut pulseOut SAR", 1, {0, 1, 2, 7, 16}},
        {"comp k out in none phase2 PDAnalog", 0, {20, 21}},
        {"comp k out in NONE phase1 synchronous x synch1 synchPos CRAnalog",
         0,
         {8, 14, 20, 21, 22}},
        {"comp k out in clock1 phase1 ZCRF PD", 0, {8, 19}},
    };
    for (const auto& c : cases) {
        Reset();
        vtComponent& comp = Chip(3, "Comp");
        comp.vtTokens = Line(c.line);
        r->SetCompBits("comp", comp, 1, c.selection, 6, 5, 5);
        EXPECT_EQ(SetCells(*r), CabCells(*r, "Comparator", 3, c.offsets)) << c.line;
        // The writer also records in the component where its field starts, bit 72 of bank 6 for
        // the CAB at CL01. Offset 8 is therefore bit 80.
        EXPECT_EQ(comp.vtRamBank, 6);
        EXPECT_EQ(comp.vtBitAddress, 72);
        EXPECT_TRUE(Tags().empty());
    }
    Reset();
    vtComponent& comp = Chip(3, "Comp");
    // Four tokens are too few for the comparator's options, so no bit is written and the failure
    // is tagged.
    comp.vtTokens = Line("comp k out in");
    r->SetCompBits("comp", comp, 1, 0, 6, 5, 5);
    EXPECT_TRUE(SetCells(*r).empty());
    EXPECT_EQ(Tags(), (std::vector<std::string>{tags::kNimbCompBitsShort}));
}

// ---- Chopper and output blocks ---------------------------------------------------------

TEST_F(NimbBits, ChopperCellPowersClocksAndFeedsTheChopper) {
    r->vIOCellNetList({"KVx7Type1 IOCell3 input choppercell differential clock3 40"});
    // IOCell3's field starts at bit 88 of bank 2. Bit 92 has to be cleared by the chopper line,
    // while bit 96 belongs to another setting and must survive.
    Preset({{2, 92}, {2, 96}}); // IOCell3 field bits 4 (owned) and 8 (not owned)
    r->HandleIOCellNetlist();
    EXPECT_EQ(SetCells(*r),
              (Cells{{2, 96}, {2, 191}, {0, 99}, {2, 188}, {2, 190}, {2, 185}, {2, 186}}));

    Reset();
    // Clock0 gives bit 96 of bank 0, as clock3 gave 99 above. Bit 185 is the route for IOCell4,
    // which the test of the single writers sets on its own, and gain 0 adds no gain bit.
    r->vIOCellNetList({"KVx7Type1 IOCell4 input choppercell inverted clock0 0"});
    r->HandleIOCellNetlist();
    EXPECT_EQ(SetCells(*r), (Cells{{2, 71}, {2, 69}, {2, 68}, {2, 191}, {0, 96}, {2, 185}}));

    // A simple cell's chopper line: its cell field is left alone; token 5 is both the
    // clock and the gain position, so a gain there selects no clock.
    Reset();
    r->vIOCellNetList({"KVx7Type2 IOCell7 input choppercell clock2 40"});
    Preset({{2, 160}});
    r->HandleIOCellNetlist();
    // There is no cell of bank 0 here: clock2 is token 4, and token 5, where the clock is read,
    // holds 40.
    EXPECT_EQ(SetCells(*r), (Cells{{2, 160}, {2, 191}, {2, 188}, {2, 190}, {2, 186}}));
    EXPECT_TRUE(Tags().empty());
}

TEST_F(NimbBits, ChopperWritersAlone) {
    vBankBit field;
    // The gain writer needs a known cell type in token 0 and a gain in token 6. A wrong type and a
    // missing token each add a tag, while a value outside its table sets nothing.
    r->SetChopperGain(*Line("anything IOCell3 a b c d 40"), field);
    EXPECT_TRUE(SetCells(*r).empty());
    EXPECT_EQ(Tags(), (std::vector<std::string>{tags::kNimbChopperGain}));
    r->SetChopperGain(*Line("KVx7Type1 IOCell3 a b c d"), field); // no token 6
    EXPECT_EQ(Tags().size(), 2u);
    r->SetChopperGain(*Line("KVx7Type1 IOCell3 a b c d 35"), field); // not a gain of the table
    EXPECT_TRUE(SetCells(*r).empty());

    // These three bits lie in the chopper clock field, which starts at 96. The upper-case NONE
    // clears them, clock5 then sets 96 + 5 = 101, and the lower-case none leaves that bit as it
    // is.
    Preset({{0, 96}, {0, 98}, {0, 101}});
    r->SetChopperClockBits(*Line("x x x x x NONE"), field);
    EXPECT_TRUE(SetCells(*r).empty());
    r->SetChopperClockBits(*Line("x x x x x clock5"), field);
    EXPECT_EQ(SetCells(*r), (Cells{{0, 101}}));
    r->SetChopperClockBits(*Line("x x x x x none"), field);
    EXPECT_EQ(SetCells(*r), (Cells{{0, 101}}));
    r->SetChopperRouteIn(*Line("x IOCell4"), field);
    EXPECT_EQ(SetCells(*r), (Cells{{0, 101}, {2, 185}}));
    // IOCell1 adds no route bit, and the one set for IOCell4 is still there afterwards.
    r->SetChopperRouteIn(*Line("x IOCell1"), field);
    EXPECT_EQ(SetCells(*r), (Cells{{0, 101}, {2, 185}}));
}

TEST_F(NimbBits, OutputBlocksOfTheSimpleCells) {
    // The output line says only "comparator". Which CAB that means comes from this member, and the
    // writer enables that CAB's comparator output too: CL01 is CAB 3.
    r->vmIOCell6In2CompSource = "CL01";
    r->vIOCellNetList({"KVx7Type2 IOCell6 logic inP outN comparator invert",
                       "KVx7Type2 IOCell5 logic inN outP clock5 invert"});
    r->HandleIOCellNetlist();
    EXPECT_EQ(SetCells(*r),
              Union({AuxCells(*r, "IOCell6", {7, 4}),
                     AuxCells(*r, "Sioblk2_ctrlbits", {1, 5, 6, 7}), // 11100010
                     CabCells(*r, "CompPlusEnable", 3, {0}),         // the CAB at CL01
                     AuxCells(*r, "IOCell5", {6, 5}),
                     AuxCells(*r, "Sioblk5_ctrlbits", {0, 1, 2, 3, 5, 6, 7})})); // 11101111

    // Each block that is written has offsets 5 and 7 set, and 6 as well for invert. The lower five
    // bits select the source: a clock is 10 plus its number, so clock0 is 01010 and clock5, used
    // above, is 01111. The low source writes nothing, and neither does "inverted", because the
    // word has to be exactly invert or noninvert.
    const struct {
        const char* line;
        const char* block;
        std::initializer_list<int> offsets;
    } cases[] = {
        {"x IOCell7 outP clock0 noninvert", "Sioblk1_ctrlbits", {1, 3, 5, 7}},
        {"x IOCell7 outP execute invert", "Sioblk1_ctrlbits", {0, 3, 4, 5, 6, 7}},
        {"x IOCell7 outP high noninvert", "Sioblk1_ctrlbits", {2, 3, 4, 5, 7}},
        {"x IOCell7 outP comparator noninvert", "Sioblk1_ctrlbits", {5, 7}}, // no source: 0
        {"x IOCell7 outP low noninvert", "Sioblk1_ctrlbits", {}},
        {"x IOCell7 outP clock0 inverted", "Sioblk1_ctrlbits", {}},
    };
    for (const auto& c : cases) {
        Reset();
        r->SetComparatorOptions(*Line(c.line), Aux(c.block), "outP");
        EXPECT_EQ(SetCells(*r), AuxCells(*r, c.block, c.offsets)) << c.line;
    }
    // A comparator source enables its CAB whatever the inversion word.
    Reset();
    r->vmIOCell7In1CompSource = "CL10";
    r->SetComparatorOptions(*Line("x IOCell7 outP comparator sideways"), Aux("Sioblk1_ctrlbits"),
                            "outP");
    // The only cell set is the enable bit of CAB 4. The output block stays empty, since "sideways"
    // is neither of the two inversion words.
    EXPECT_EQ(SetCells(*r), CabCells(*r, "CompPlusEnable", 4, {0}));
}

// ---- Analog IO cells ---------------------------------------------------------------------

struct CellCase {
    // Printed when a case fails, since several cases share the same netlist line.
    const char* name;
    std::vector<std::string> lines;
    // Cells set before the netlist is handled. The ones the cell does not own have to be listed
    // again among the expected cells.
    Cells preset;
    std::string sar6; // SAR source of IOCell6
    // The complete set of cells after the run, not just the changes.
    Cells expected;
    std::vector<std::string> tags;
};

TEST_F(NimbBits, AnalogCellModes) {
    // Complex cells have 24 bits each in bank 2: IOCell1 starts at 136 and IOCell2 at 112. In the
    // first case offset 4 (bit 140) is owned and cleared, offsets 0 and 8 stay, and 158 is the
    // bypass bit. A line that matches no mode must leave even owned bits alone. With a SAR source
    // at CL10, IOCell6 also gets bit 124 of bank 7, the second bank of CAB 4.
    const CellCase cases[] = {
        {"type 1 input bypass writes its owned bits",
         {"KVx7Type1 IOCell1 input bypass"},
         {{2, 140}, {2, 136}, {2, 144}},
         "",
         {{2, 136}, {2, 144}, {2, 158}},
         {}},
        {"a fifth token matches no mode",
         {"KVx7Type1 IOCell1 input bypass extra"},
         {{2, 140}},
         "",
         {{2, 140}},
         {}},
        {"buffer singleP",
         {"KVx7Type1 IOCell2 input buffer singleP"},
         {},
         "",
         {{2, 130}, {2, 128}, {2, 121}, {2, 118}, {2, 117}},
         {}},
        {"buffer singleN is the same",
         {"KVx7Type1 IOCell2 input buffer singleN"},
         {},
         "",
         {{2, 130}, {2, 128}, {2, 121}, {2, 118}, {2, 117}},
         {}},
        {"filter singleP",
         {"KVx7Type1 IOCell2 input filter singleP"},
         {},
         "",
         {{2, 130}, {2, 128}, {2, 127}, {2, 121}, {2, 118}, {2, 117}, {2, 116}},
         {}},
        {"filter singleN differs in bit 4",
         {"KVx7Type1 IOCell2 input filter singleN"},
         {},
         "",
         {{2, 130}, {2, 128}, {2, 127}, {2, 121}, {2, 118}, {2, 117}},
         {}},
        {"a sampled input sets its bits and its clock",
         {"KVx7Type1 IOCell2 input hold differential clock3 phase2"},
         {{2, 132}, {2, 125}},
         "",
         {{2, 132},
          {2, 130},
          {2, 128},
          {2, 126},
          {2, 121},
          {2, 119},
          {2, 118},
          {2, 117},
          {2, 116},
          {2, 123},
          {2, 124}},
         {}},
        {"a sampled line with choppercell matches no mode",
         {"KVx7Type1 IOCell2 input hold differential choppercell phase2"},
         {{2, 132}},
         "",
         {{2, 132}},
         {}},
        {"a sampled output",
         {"KVx7Type1 IOCell4 output hold clock1 phase1"},
         {},
         "",
         {{2, 81}, {2, 80}, {2, 78}, {2, 74}, {2, 73}, {2, 75}},
         {}},
        {"output filter sets without clearing",
         {"KVx7Type1 IOCell4 output filter"},
         {{2, 87}},
         "",
         {{2, 87}, {2, 80}, {2, 79}, {2, 73}, {2, 71}, {2, 70}, {2, 69}, {2, 68}},
         {}},
        {"a simple cell carries the SAR output of CL10",
         {"KVx7Type2 IOCell6 output bypass"},
         {},
         "CL10",
         {{2, 175}, {2, 174}, {2, 173}, {2, 172}, {2, 171}, {2, 169}, {7, 124}},
         {}},
        {"without a SAR source the same line is a bypass",
         {"KVx7Type2 IOCell6 output bypass"},
         {{2, 168}},
         "",
         {{2, 171}},
         {}},
        {"a SAR source that is no CAB",
         {"KVx7Type2 IOCell6 output bypass"},
         {},
         "Digital",
         {},
         {tags::kNimbSarOutputSource}},
        {"logic with both inputs",
         {"KVx7Type2 IOCell5 logic inP inN"},
         {},
         "",
         {{2, 183}, {2, 181}},
         {}},
        {"lines without a cell and unknown types set nothing",
         {"KVx7Type1", "KVx7Other IOCell1 input bypass"},
         {},
         "",
         {},
         {}},
        {"an empty line ends the netlist",
         {"KVx7Type2 IOCell5 input bypass", "", "KVx7Type2 IOCell6 input bypass"},
         {},
         "",
         {{2, 179}},
         {tags::kNimbIOCellLineEmpty}},
    };
    for (const CellCase& c : cases) {
        Reset();
        // This has to follow Reset, which makes a new router, and come before the netlist is
        // handled, because the same bypass line means a SAR output or a plain bypass depending on
        // it.
        r->vmIOCell6SarSource = c.sar6;
        r->vIOCellNetList(c.lines);
        Preset(c.preset);
        r->HandleIOCellNetlist();
        EXPECT_EQ(SetCells(*r), c.expected) << c.name;
        EXPECT_EQ(Tags(), c.tags) << c.name;
    }
}

// A line for a cell without a field of its kind would write into the fields beside
// it: the chopper cell has none, the simple cells 8 bits, the complex cells 24. Such
// lines are left out with one warning.
TEST_F(NimbBits, LinesForCellsWithoutTheirFieldAreLeftOut) {
    // The first line has extra spaces on purpose: the warning shows it with single ones, so its
    // text is put together from the tokens.
    r->vIOCellNetList({"KVx7Type1   IOCellChopper  input bypass", "KVx7Type1 IOCell5 input bypass",
                       "KVx7Type2 IOCell1 input bypass", "KVx7Type2 IOCell6 input bypass",
                       "KVx7Type1 IOCell9 output bypass"});
    r->HandleIOCellNetlist();
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].kind, RouterMessageKind::Warning);
    // The rejected lines appear in netlist order within one message. The IOCell6 line is missing
    // from it because a simple cell does fit KVx7Type2.
    EXPECT_EQ(notifier.messages[0].text,
              "These IO-cell lines name a cell without configuration bits of that kind and are "
              "not used:\nKVx7Type1 IOCellChopper input bypass\nKVx7Type1 IOCell5 input "
              "bypass\nKVx7Type2 IOCell1 input bypass\nKVx7Type1 IOCell9 output bypass");
    EXPECT_EQ(SetCells(*r), (Cells{{2, 171}})); // IOCell6's bypass only
    EXPECT_TRUE(Tags().empty());
}

// ---- Digital output and RAM-transfer cells ---------------------------------------------------

struct DigitalCase {
    const char* line;
    // Bits set beforehand. Those at both ends of a field, such as 16 and 23 for KVx7Dout2, show
    // that the full width is rewritten.
    Cells preset;
    // Runs parallel to the bit strings that follow: entry i here is checked against string i
    // there.
    std::vector<std::pair<std::string, int>> fields; // name, width
    std::vector<std::string> bits;                   // each field's bits, highest first
    Cells others;                                    // other cells set
};

TEST_F(NimbBits, DigitalOutputCells) {
    // In KVx7Dout1 bit 6 is on for a written output, bit 5 inverts and the low five bits select
    // the source, so "clock3 invert" is 1, 1 and 01101, which is 10 + 3. A low output leaves the
    // preset bit 48 standing. Off is not zero for KVx7Dout2, where bit 6 is on. KVx7Dout3 keeps
    // its inversion outside its field, in Memsetup_invert.
    const DigitalCase cases[] = {
        {"KVx7Dout1 clock3 invert", {}, {{"KVx7Dout1", 7}}, {"1101101"}, {}},
        {"KVx7Dout1 low noninvert extra", {{1, 48}}, {{"KVx7Dout1", 7}}, {"0000001"}, {}},
        {"KVx7Dout1 clock0 noninvert extra", {}, {{"KVx7Dout1", 7}}, {"1001010"}, {}},
        {"KVx7Dout1 off", {}, {{"KVx7Dout1", 7}}, {"0000000"}, {}},
        {"KVx7Dout1 comparator noninvert",
         {},
         {{"KVx7Dout1", 7}},
         {"1000001"},
         {{4, 64}}}, // CompPlusEnable of CAB 1 at CL00
        {"KVx7Dout2 off", {{1, 16}, {1, 23}}, {{"KVx7Dout2", 8}}, {"01000000"}, {}},
        {"KVx7Dout2 high invert", {}, {{"KVx7Dout2", 8}}, {"10111101"}, {}},
        {"KVx7Dout2 autonull noninvert", {}, {{"KVx7Dout2", 8}}, {"00111011"}, {}},
        {"KVx7Dout3 comparator invert",
         {},
         {{"KVx7Dout3", 8}, {"Memsetup_invert", 1}},
         {"11100011", "1"},
         {{8, 64}}}, // CompPlusEnable of CAB 4 at CL10
        {"KVx7Dout3 nonsense",
         {},
         {{"KVx7Dout3", 8}, {"Memsetup_invert", 1}},
         {"11100000", "0"},
         {}},
        {"KVx7Dout3 off",
         {{1, 24}, {1, 31}, {1, 55}},
         {{"KVx7Dout3", 8}, {"Memsetup_invert", 1}},
         {"00000000", "0"},
         {}},
        {"KVx7Dout3 execute noninvert",
         {{1, 55}},
         {{"KVx7Dout3", 8}, {"Memsetup_invert", 1}},
         {"11111000", "0"},
         {}},
    };
    for (const DigitalCase& c : cases) {
        Reset();
        // Both sources are set in each case, but only the lines with the word comparator may
        // enable a CAB: bank 4 for CL00 and bank 8 for CL10.
        r->vmDigitalIn1Source = "CL00";
        r->vmDigitalIn3Source = "CL10";
        r->vIOCellNetList({c.line});
        Preset(c.preset);
        r->HandleIOCellNetlist();
        // Gathers the cells of the checked fields, so that what remains can be compared on its
        // own. This catches a write that strays outside the named fields.
        Cells fieldCells;
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(AuxField(*r, c.fields[i].first, c.fields[i].second), c.bits[i]) << c.line;
            vBankBit at = Aux(c.fields[i].first);
            for (int b = 0; b < c.fields[i].second; ++b)
                fieldCells.insert({at.Bank, at.BitAddress + b});
        }
        Cells rest;
        for (const auto& cell : SetCells(*r))
            if (!fieldCells.count(cell))
                rest.insert(cell);
        EXPECT_EQ(rest, c.others) << c.line;
    }
}

TEST_F(NimbBits, RamTransferCell) {
    // The bit strings have the highest bit first. Trigger lines begin with 00011, whether or not
    // the look-up table is used. For immediate and clockSynch, the look-up table adds bit 9, as in
    // 00101000000000 against 00100000000000. A trigger or arm given as a location also enables
    // that CAB's comparator output, so CL01 and CL11 set bit 64 of banks 6 and 10.
    const struct {
        const char* line;
        bool lut;
        const char *trigger, *arm;
        const char *execute, *driver, *synch1, *synch2;
        Cells enabled; // CompPlusEnable bits
    } cases[] = {
        {"KVx7RAMxfer trigger", false, "IOCell6_Out2", "", "00011001100011", "011", "0", "0", {}},
        {"KVx7RAMxfer trigger arm",
         false,
         "CL01",
         "CL11",
         "00011011101100",
         "000",
         "0",
         "0",
         {{6, 64}, {10, 64}}},
        {"KVx7RAMxfer trigger arm",
         false,
         "IOCell7_Out1",
         "IOCell5_Out2",
         "00011001100110",
         "001",
         "0",
         "0",
         {}},
        {"KVx7RAMxfer immediate x", false, "", "", "00000000000000", "000", "1", "1", {}},
        {"KVx7RAMxfer immediate", true, "", "", "00001000000000", "000", "0", "0", {}},
        {"KVx7RAMxfer clockSynch", true, "", "", "00101000000000", "000", "0", "1", {}},
        {"KVx7RAMxfer clockSynch", false, "", "", "00100000000000", "000", "0", "1", {}},
        {"KVx7RAMxfer trigger", true, "CL00", "", "00011011110101", "000", "0", "0", {{4, 64}}},
        {"KVx7RAMxfer trigger", false, "OA1Out", "", "00011000000011", "000", "0", "0", {}},
    };
    for (const auto& c : cases) {
        Reset();
        r->vmLutUsed = c.lut;
        r->vmRamXferTriggerSource = c.trigger;
        r->vmRamXferArmSource = c.arm;
        r->vIOCellNetList({c.line});
        // Starting from 1 makes clearing visible: immediate clears both bits and clockSynch only
        // the first. The line "immediate x" matches nothing, so both stay set.
        Preset({{0, 95}, {1, 9}}); // both synchronous-update bits
        r->HandleIOCellNetlist();
        EXPECT_EQ(AuxField(*r, "Execute_cfgbits", 14), c.execute) << c.line;
        EXPECT_EQ(AuxField(*r, "Fncdriver1_ctrlbits", 3), c.driver) << c.line;
        EXPECT_EQ(AuxField(*r, "Synch_update1", 1), c.synch1) << c.line;
        EXPECT_EQ(AuxField(*r, "Synch_update2", 1), c.synch2) << c.line;
        Cells rest;
        for (const auto& cell : SetCells(*r))
            if (cell.first != 1 && cell.first != 0)
                rest.insert(cell);
        EXPECT_EQ(rest, c.enabled) << c.line;
    }
}

// ---- Look-up table and counter -----------------------------------------------------------

TEST_F(NimbBits, LookUpTableFields) {
    // Bit 150 is set whenever the table is used. The mode is stored from bit 144, so Mode3 sets
    // 144 and 145, and Mode9 sets none. A clock is stored from bit 156 as its number plus one:
    // clock2 gives 3, bits 156 and 157.
    const struct {
        const char* name;
        const char* line;
        // A slot holds a capacitor name, the word ADDRESS or nothing. An address has a bank part
        // and a byte part, at bits 128 and 136 for slot 1 and at 184 and 192 for slot 2. Bank 5
        // and byte 7 thus set 128 and 130, then 136 to 138. If the address cannot be found, the 13
        // bits from 128 to 140 are all set and a tag is added.
        std::vector<std::string> slots; // vmLutCapNames 1 to 4
        int position;                   // vmLutAddressTokenIndex of the "ADDRESS" slot
        int capturedBank, capturedByte; // of slot 1 when it names a capacitor
        Cells expected;
        std::vector<std::string> tags;
    } cases[] = {
        {"SAR source, mode and clock",
         "LUT l Mode3 fromSAR clock2",
         {"", "", "", ""},
         0,
         -1,
         -1,
         {{1, 150}, {1, 144}, {1, 145}, {1, 151}, {1, 143}, {1, 169}, {1, 156}, {1, 157}},
         {}},
        {"clock 4 comes before Master",
         "LUT l Mode6 x clock4 Master",
         {"", "", "", ""},
         0,
         -1,
         -1,
         {{1, 150}, {1, 145}, {1, 146}, {1, 156}, {1, 158}},
         {}},
        {"Master alone",
         "LUT l Mode9 x Master",
         {"", "", "", ""},
         0,
         -1,
         -1,
         {{1, 150}, {1, 159}},
         {}},
        {"second address given as ADDRESS 3 7",
         "LUT l Mode0 a b ADDRESS 3 7",
         {"", "ADDRESS", "", ""},
         5,
         -1,
         -1,
         {{1, 150}, {1, 184}, {1, 185}, {1, 192}, {1, 193}, {1, 194}},
         {}},
        {"ADDRESS without its byte writes all ones",
         "LUT l Mode0 a b ADDRESS 3",
         {"ADDRESS", "", "", ""},
         5,
         -1,
         -1,
         {{1, 150},
          {1, 128},
          {1, 129},
          {1, 130},
          {1, 131},
          {1, 132},
          {1, 133},
          {1, 134},
          {1, 135},
          {1, 136},
          {1, 137},
          {1, 138},
          {1, 139},
          {1, 140}},
         {tags::kNimbLutAddressShort}},
        {"a captured capacitor",
         "LUT l Mode0 a b c5",
         {"c5", "", "", ""},
         0,
         5,
         7,
         {{1, 150}, {1, 128}, {1, 130}, {1, 136}, {1, 137}, {1, 138}},
         {}},
        {"a capacitor that was not captured",
         "LUT l Mode0 a b c5",
         {"c5", "", "", ""},
         0,
         -1,
         -1,
         {{1, 150},
          {1, 128},
          {1, 129},
          {1, 130},
          {1, 131},
          {1, 132},
          {1, 133},
          {1, 134},
          {1, 135},
          {1, 136},
          {1, 137},
          {1, 138},
          {1, 139},
          {1, 140}},
         {tags::kNimbLutCapNotCaptured}},
    };
    for (const auto& c : cases) {
        Reset();
        r->vmLutUsed = true;
        r->vmLutTokens = Line(c.line);
        // The router's slots count from 1 and the table's from 0. Only an ADDRESS slot gets a
        // token position: its bank and byte are the two tokens after that word.
        for (int k = 1; k <= 4; ++k) {
            r->vmLutCapNames[k] = c.slots[k - 1];
            r->vmLutAddressTokenIndex[k] = c.slots[k - 1] == "ADDRESS" ? c.position : 0;
        }
        // A value of -1 means that the capacitor was not captured, so it has no address to store.
        r->vmLutCapBank[1] = c.capturedBank;
        r->vmLutCapByteAddr[1] = c.capturedByte;
        r->SetLutBits();
        EXPECT_EQ(SetCells(*r), c.expected) << c.name;
        EXPECT_EQ(Tags(), c.tags) << c.name;
    }
}

// The source wired to the counter's step or reset input.
CounterInfo StepFrom(const char* node, const char* kind = "", int location = 0) {
    // The remaining members keep their defaults, so only the step input is wired. The location
    // matters only for the kind "Comp", where 3 is CL10, 2 is CL11, and 0 and 7 are no location.
    CounterInfo c;
    c.StepSourceNode = node;
    c.StepSourceKind = kind;
    c.StepSourceLocation = location;
    return c;
}

CounterInfo ResetFrom(const char* node, const char* kind = "", int location = 0) {
    CounterInfo c;
    c.ResetSourceNode = node;
    c.ResetSourceKind = kind;
    c.ResetSourceLocation = location;
    return c;
}

TEST_F(NimbBits, CounterFields) {
    // The mode is stored from bit 147, and clock and phase share one code from bit 152: clock1 on
    // phase1 is 2, and clock5 on phase2 is 15. A roll-over of 300 is cut to its low byte, 300 -
    // 256 = 44, or 101100, which sets bits 162, 163 and 165.
    const struct {
        const char* name;
        const char* line;
        // The wiring of the step or reset input is given directly here, so no netlist is needed. A
        // comparator source also enables its CAB, as in bank 8 for the step at CL10, but only when
        // the line selects that input: with "slow" instead of "fastclock" nothing is stored.
        CounterInfo sources;
        Cells expected;
        std::vector<std::string> tags;
    } cases[] = {
        {"clock 1 on phase 1 comes before every clock-4 pair",
         "counter k Mode2 s clock1 clock4 phase1 phase2",
         {},
         {{1, 148}, {1, 153}},
         {}},
        {"clock 5 on phase 2",
         "counter k Mode0 s clock5 phase2",
         {},
         {{1, 152}, {1, 153}, {1, 154}, {1, 155}},
         {}},
        {"5toggle4", "counter k Mode1 s 5toggle4 phase1", {}, {{1, 147}, {1, 153}, {1, 154}}, {}},
        {"roll-over 300 keeps its low byte",
         "counter k Mode0 s x resetCOUNT 300",
         {},
         {{1, 162}, {1, 163}, {1, 165}},
         {}},
        {"both reset modes",
         "counter k Mode0 s x configHalt configRun",
         {},
         {{1, 180}, {1, 181}},
         {}},
        {"a fast-clocked step from IOCell7_Out2",
         "counter k Mode0 IOCell7_Out2 fastclock",
         StepFrom("IOCell7_Out2"),
         {{1, 168}, {1, 169}, {1, 56}, {1, 58}},
         {}},
        {"a step comparator at CL10",
         "counter k Mode0 n fastclock",
         StepFrom("n", "Comp", 3),
         {{1, 169}, {1, 170}, {8, 64}},
         {}},
        {"a step comparator without a location",
         "counter k Mode0 n fastclock",
         StepFrom("n", "Comp", 0),
         {},
         {tags::kNimbCounterStepSource}},
        {"a slow step input stores nothing for it",
         "counter k Mode0 n slow",
         StepFrom("n", "Comp", 3),
         {},
         {}},
        {"a reset comparator at CL11",
         "counter k Mode0 n x resetCOMP r",
         ResetFrom("r", "Comp", 2),
         {{1, 178}, {10, 64}},
         {}},
        {"a reset from IOCell5_Out1",
         "counter k Mode0 n x resetCOMP r",
         ResetFrom("IOCell5_Out1"),
         {{1, 177}, {1, 179}, {1, 60}},
         {}},
        {"a reset comparator without a location",
         "counter k Mode0 n x resetCOMP r",
         ResetFrom("r", "Comp", 7),
         {},
         {tags::kNimbCounterResetSource}},
    };
    for (const auto& c : cases) {
        Reset();
        r->vmCounterUsed = true;
        r->vmCounterTokens = Line(c.line);
        r->vmCounterInfo = c.sources;
        r->SetCounterBits();
        EXPECT_EQ(SetCells(*r), c.expected) << c.name;
        EXPECT_EQ(Tags(), c.tags) << c.name;
    }
}

// The look-up table reading from the SAR and a counter stepped by an IO-cell output
// both need "Lut_Synch_source": the second is refused and reported.
TEST_F(NimbBits, LutAndCounterCannotShareTheSynchronisationSource) {
    // Both writers run in one call, and the table's comes first. Its fromSAR code 0010 stays in
    // the shared field, while the counter's request only adds a tag.
    r->vmLutUsed = true;
    r->vmLutTokens = Line("LUT l Mode0 fromSAR");
    r->vmCounterUsed = true;
    r->vmCounterTokens = Line("counter k Mode0 IOCell5_Out2 fastclock");
    r->vmCounterInfo.StepSourceNode = "IOCell5_Out2";
    r->DetermineAuxRamBankBitValues();
    EXPECT_EQ(AuxField(*r, "Lut_Synch_source", 4), "0010");
    // The refusal covers only the shared field: the driver bits that bring in IOCell5_Out2 are
    // still written.
    EXPECT_EQ(AuxField(*r, "Fncdriver0_ctrlbits", 3), "001");
    EXPECT_EQ(Tags(), (std::vector<std::string>{tags::kNimbLutSynchConflict}));
}

} // namespace
