// The element bits of the first family: decoder control codes, comparator, op-amps,
// each a table of inputs with the exact bits, named from the CAB memory map, that
// they must set.
#include "TestSupport.h"
#include "router/Router.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

#include <set>

using namespace router;
using router::test::Cells;
using router::test::FakeCam;
using router::test::FakeChip;
using router::test::ImageCells;
using router::test::TestRouter;

namespace {

constexpr int kUpper = 3, kLower = 2; // banks of hardware location 1

// The cells of the named entries of CAB 1 (at location 1).
Cells NamedCells(Router& router, const std::vector<std::string>& names) {
    Cells cells;
    for (const std::string& name : names) {
        vBankBit at;
        EXPECT_TRUE(router.GetCabMemoryMapBankBitAddress(name, 1, at)) << name;
        cells.insert({at.Bank, at.BitAddress});
    }
    return cells;
}

// The bits every first-family run sets besides its CAMs': the chip's power-up and CRC
// bits, and "Comp<4> SAR Mode" of each comparator no CAM uses (bit 250 of the CAB's
// lower bank).
Cells AlwaysOnCells(const std::vector<int>& unusedComparatorBanks) {
    Cells cells = {{0, 184}, {0, 240}, {0, 241}, {0, 242}, {0, 243}, {1, 112}};
    for (int bank : unusedComparatorBanks)
        cells.insert({bank, 250});
    return cells;
}

vtComponent* ChipComponent(Router& router, int cab, const std::string& id) {
    for (auto& c : *router.vtWhichComponentArray(kKindChip, cab))
        if (c->vtInstanceID == id)
            return c.get();
    return nullptr;
}

struct ElementBits : ::testing::Test {
    FakeChip chip;
    RecordingRouterNotifier notifier;
    std::unique_ptr<TestRouter> router;
    void SetUp() override {
        RouterOptions options;
        options.notifier = &notifier;
        router = std::make_unique<TestRouter>(&chip, options);
        router->vmCabs[0]->vtHWCabLoc = 1;
    }
};

// ---- Decoder control codes ------------------------------------------------------

struct DecoderCase {
    const char* node;
    int bank, bitAddress;
    std::vector<int> cells; // the five cells from bitAddress; empty: nothing written
};

// clang-format off
const DecoderCase kDecoderCases[] = {
    {"LI-N1", 5, 230, {1, 0, 1, 1, 1}},
    {"LGIM-Out", 2, 0, {1, 1, 1, 1, 1}},
    {"OA1Out", 3, 100, {1, 1, 0, 0, 1}},
    {"PosRef", 0, 10, {0, 0, 1, 0, 1}},
    {"RB2", 0, 10, {0, 0, 1, 0, 1}},
    {"LI-NW2", 23, 251, {1, 0, 0, 1, 0}},
    {"CompIn1", 4, 20, {}},
    {"li-n1", 4, 20, {}},
};
// clang-format on

TEST_F(ElementBits, DecoderCodesAreStoredLeastSignificantDigitFirst) {
    for (const DecoderCase& c : kDecoderCases) {
        router->ClearRamImage();
        router->SetLSB_Decoder_Control_CodeBits(c.node, c.bank, c.bitAddress);
        Cells expected;
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            if (c.cells[i])
                expected.insert({c.bank, c.bitAddress + static_cast<int>(i)});
        EXPECT_EQ(ImageCells(*router), expected) << c.node;
    }
}

TEST_F(ElementBits, DecoderCodesClearTheirZeroDigitsAndStayInsideTheImage) {
    vBankBit at;
    ASSERT_TRUE(router->GetCabMemoryMapBankBitAddress("C3_LSB", 1, at));
    for (int i = 0; i < 5; ++i)
        router->SetRamBit(at.Bank, at.BitAddress + 11 + i);
    router->SetLSB_Decoder_Control_CodeBits("OA1Out", at.Bank, at.BitAddress + 11);
    EXPECT_EQ(ImageCells(*router), (Cells{{at.Bank, at.BitAddress + 11},
                                          {at.Bank, at.BitAddress + 12},
                                          {at.Bank, at.BitAddress + 15}}));
    router->ClearRamImage();
    router->SetLSB_Decoder_Control_CodeBits("LGIM-Out", 5, 253); // cells 253 to 255 only
    router->SetLSB_Decoder_Control_CodeBits("LGIM-Out", 24, 0);
    router->SetLSB_Decoder_Control_CodeBits("LGIM-Out", -1, 0);
    EXPECT_EQ(ImageCells(*router), (Cells{{5, 253}, {5, 254}, {5, 255}}));
}

// ---- Comparator -------------------------------------------------------------------

struct CompCase {
    const char* name;
    const char* line; // the paired CAM "comp" line
    int clockFlag, clockSelection;
    std::vector<std::string> bits; // comparator cells set, by map name
};

const char* const kPowerUp = "Comp<14> Local Power Up";

// clang-format off
const CompCase kCompCases[] = {
    {"zero crossing and inverted output", "comp k o i clock1 clock3 hyst2 ZC invertOut", 1, 1,
     {"Comp", "Comp<5> Positive output invert", "Comp<6> Negative output invert",
      "Comp<2> Hysteresis 1", kPowerUp}},
    {"clock 2 trigger", "comp k o i clock1 clock3 hyst2 ZC invertOut", 1, 2,
     {"Comp", "Comp<5> Positive output invert", "Comp<6> Negative output invert",
      "Comp<2> Hysteresis 1", "Comp<10> Clock 2 trigger", kPowerUp}},
    {"a node in token 4 gives two inputs", "comp k o i ki2 clock3 hyst2 ZC invertOut", 0, 0,
     {"Comp", "Comp<5> Positive output invert", "Comp<6> Negative output invert",
      "Comp<0> Dual Input Mode", kPowerUp}},
    {"two inputs read the hysteresis from token 7", "comp k o i ki2 clock3 x hyst1", 0, 0,
     {"Comp<1> Hysteresis 0", "Comp<0> Dual Input Mode", kPowerUp}},
    {"none in any case is one input", "comp k o i NoNe clock1 hyst3", 0, 0,
     {"Comp<1> Hysteresis 0", "Comp<2> Hysteresis 1", kPowerUp}},
    {"hysteresis 38", "comp k o i clock0 phase2 38", 0, 0, {"Comp<1> Hysteresis 0", kPowerUp}},
    {"hysteresis 74", "comp k o i clock0 phase2 74", 0, 0, {"Comp<2> Hysteresis 1", kPowerUp}},
    {"hysteresis 110", "comp k o i clock0 phase2 110", 0, 0,
     {"Comp<1> Hysteresis 0", "Comp<2> Hysteresis 1", kPowerUp}},
    {"hysteresis hyst1", "comp k o i clock0 phase2 hyst1", 0, 0,
     {"Comp<1> Hysteresis 0", kPowerUp}},
    {"hysteresis hyst3", "comp k o i clock0 phase2 hyst3", 0, 0,
     {"Comp<1> Hysteresis 0", "Comp<2> Hysteresis 1", kPowerUp}},
    {"other hysteresis values give none", "comp k o i clock0 phase2 39", 0, 0, {kPowerUp}},
    {"a line without hysteresis", "comp k o i clock0", 0, 0, {kPowerUp}},
    {"every option", "comp k o i clock0 phase1 hyst0 synchNeg synchronous synch2 SAR", 1, 0,
     {"Comp<12> Trigger invert", "Comp<9>", "Comp<11> Phase 2 trigger", "Comp<4> SAR Mode",
      "Comp<8>", kPowerUp}},
    {"options before token 5 are not options", "comp ZC SAR phase1 clock0 hyst0", 0, 0,
     {kPowerUp}},
    {"phase detect from token 7 on powers down", "comp k o i clock0 phase2 hyst0 PD", 0, 0,
     {"Comp<3> Phase Detect"}},
    {"phase detect in token 5 keeps the power", "comp k o i clock0 PD hyst0", 0, 0,
     {"Comp<3> Phase Detect", kPowerUp}},
    {"clock flag 2 sets Comp<7>", "comp k o i clock0 phase2 hyst0", 2, 0, {"Comp<7>", kPowerUp}},
};
// clang-format on

TEST_F(ElementBits, ComparatorLinesSetTheirBlockCells) {
    vtComponent* comp = ChipComponent(*router, 1, "Comp");
    ASSERT_NE(comp, nullptr);
    for (const CompCase& c : kCompCases) {
        router->ClearRamImage();
        TokenArray tokens = SplitIntoTokens(c.line, " ");
        comp->vtTokens = &tokens;
        comp->vtRamBank = comp->vtBitAddress = -7;
        router->SetCompBits("comp", *comp, c.clockFlag, c.clockSelection, kUpper, kLower, 0);
        EXPECT_EQ(ImageCells(*router), NamedCells(*router, c.bits)) << c.name;
        EXPECT_EQ(comp->vtRamBank, kLower) << c.name;
        EXPECT_EQ(comp->vtBitAddress, 240) << c.name;
        comp->vtTokens = nullptr;
    }
    EXPECT_TRUE(router->vmFailureTags.empty());
}

TEST_F(ElementBits, ComparatorHysteresisCellsAreStoredAndShortLinesFail) {
    vtComponent* comp = ChipComponent(*router, 1, "Comp");
    ASSERT_NE(comp, nullptr);
    for (int offset = 0; offset < 15; ++offset)
        router->SetRamBit(kLower, 240 + offset);
    TokenArray tokens = SplitIntoTokens("comp k o i clock0 phase2 hyst1 PD", " ");
    comp->vtTokens = &tokens;
    router->SetCompBits("comp", *comp, 0, 0, kUpper, kLower, 0);
    Cells expected;
    for (int offset = 0; offset < 15; ++offset)
        if (offset != 8) // hysteresis bit 1 cleared; everything else left set
            expected.insert({kLower, 240 + offset});
    EXPECT_EQ(ImageCells(*router), expected);

    router->ClearRamImage();
    tokens = SplitIntoTokens("comp k o i", " ");
    router->SetCompBits("comp", *comp, 0, 0, kUpper, kLower, 0);
    comp->vtTokens = nullptr;
    router->SetCompBits("comp", *comp, 0, 0, kUpper, kLower, 0);
    EXPECT_TRUE(ImageCells(*router).empty());
    EXPECT_EQ(router->vmFailureTags,
              (std::vector<std::string>{tags::kCompBitsShort, tags::kCompBitsShort}));
}

TEST_F(ElementBits, AComparatorWithoutAMapEntrySetsNothing) {
    vtComponent comp;
    comp.vtInstanceID = "Comp2";
    TokenArray tokens = SplitIntoTokens("comp k o i clock0 phase2 hyst3 ZC", " ");
    comp.vtTokens = &tokens;
    router->SetCompBits("comp", comp, 0, 0, kUpper, kLower, 0);
    EXPECT_TRUE(ImageCells(*router).empty());
    EXPECT_EQ(comp.vtRamBank, 0);
}

// ---- Op-amps ------------------------------------------------------------------------

struct OpAmpCase {
    const char* id;
    std::vector<std::string> staged; // lower-half entries staged
};

const OpAmpCase kOpAmpCases[] = {
    {"OA1", {"OA1", "Op1Prog<1> Idd programming state - MSB", "Op1Prog<2> Local Power Up"}},
    {"OA2", {"OA2", "Op2Prog<1> Idd programming state - MSB", "Op2Prog<2> Local Power Up"}},
    {"OA3", {}},
};

TEST_F(ElementBits, OpAmpsStageTheirThreeCells) {
    for (const OpAmpCase& c : kOpAmpCases)
        for (int cab = 1; cab <= 4; ++cab) {
            vCab& record = *router->vmCabs[cab - 1];
            record.vmUpperStaging.fill(0);
            record.vmLowerStaging.fill(0);
            vtComponent opAmp;
            opAmp.vtInstanceID = c.id;
            router->SetOpAmpBits(opAmp, cab);
            std::set<int> expected, staged;
            for (const std::string& name : c.staged)
                for (const vBitInfo& entry : router->vmCabMemoryMap)
                    if (entry.Description == name) {
                        EXPECT_EQ(entry.Bank, 0) << name;
                        expected.insert(entry.BitAddress);
                        break;
                    }
            for (int bit = 0; bit < kBitsPerBank; ++bit) {
                EXPECT_EQ(record.vmUpperStaging[bit], 0) << c.id;
                if (record.vmLowerStaging[bit])
                    staged.insert(bit);
            }
            EXPECT_EQ(staged, expected) << c.id << " cab " << cab;
        }
    EXPECT_TRUE(ImageCells(*router).empty());
}

// ---- In the CAB bits pass --------------------------------------------------------

TEST_F(ElementBits, TheCabPassSetsThePairedComparatorAndOpAmp) {
    FakeCam cam;
    router->vtSubNetList({"opamp a1 x y", "comp k ko ki clock1 phase1 hyst2 ZC"}, 1, 1, &cam);
    router->vIOCellNetList({"OutputCell1 line"});
    router->vmCabs[0]->vtHWCabLoc = 0; // the run places every CAB
    RoutingResult result = router->Route();
    ASSERT_TRUE(result.ok());
    int location = router->vmCabs[0]->vtHWCabLoc;
    ASSERT_EQ(location, 1);
    Cells expected =
        NamedCells(*router, {"OA1", "Op1Prog<1> Idd programming state - MSB",
                             "Op1Prog<2> Local Power Up", "Comp", "Comp<8>", "Comp<2> Hysteresis 1",
                             kPowerUp, "Select core clock 1 as Selclk1"});
    Cells alwaysOn = AlwaysOnCells({4, 8, 6}); // CABs 2 to 4 at locations 2 to 4
    expected.insert(alwaysOn.begin(), alwaysOn.end());
    EXPECT_EQ(ImageCells(*router), expected);
    vtComponent* comp = ChipComponent(*router, 1, "Comp");
    EXPECT_EQ(comp->vtRamBank, kLower);
    EXPECT_EQ(comp->vtBitAddress, 240);
}

// ---- Look-up table ----------------------------------------------------------------

struct Capture {
    int slot, byte, bank; // what the CAB bits pass captured for a capacitor
};

struct LutCase {
    const char* name;
    const char* line;
    std::vector<Capture> captured;
    std::vector<std::string> bits; // single bits set, by name
    int firstBank, firstByte, secondBank, secondByte;
    std::vector<const char*> tags;
};

// clang-format off
const LutCase kLutCases[] = {
    {"no overwrite address stores all ones", "LUT l fromSAR clock2", {},
     {"LUT_en", "SAR_rd_en_enable", "fast clock select - clock2"}, -1, -1, -1, -1, {}},
    {"an empty second address repeats the first", "LUT l fromCounter clock0 ADDRESS 3 7", {},
     {"LUT_en", "LUT counter select", "fast clock select - clock0"}, 3, 7, 3, 7, {}},
    {"two addresses", "LUT l x clock1 ADDRESS 3 7 ADDRESS 10 31", {},
     {"LUT_en", "fast clock select - clock1"}, 3, 7, 10, 31, {}},
    {"a capacitor keeps its capture", "LUT l x clock3 C5 ADDRESS 2 4", {{1, 12, 5}},
     {"LUT_en", "fast clock select - clock3"}, 5, 12, 2, 4, {}},
    {"two capacitors", "LUT l x clock3 C5 C6", {{1, 12, 5}, {2, 20, 4}},
     {"LUT_en", "fast clock select - clock3"}, 5, 12, 4, 20, {}},
    {"fields keep the low bits", "LUT l x clock1 ADDRESS 300 40", {},
     {"LUT_en", "fast clock select - clock1"}, 300 & 255, 40 & 31, 300 & 255, 40 & 31, {}},
    {"an address without its numbers", "LUT l x clock1 ADDRESS", {},
     {"LUT_en", "fast clock select - clock1"}, -1, -1, -1, -1, {tags::kLutAddressShort}},
    {"an address without its byte", "LUT l x clock1 ADDRESS 3", {},
     {"LUT_en", "fast clock select - clock1"}, -1, -1, -1, -1, {tags::kLutAddressShort}},
    {"a second address without its byte", "LUT l x clock1 C5 ADDRESS 9", {{1, 12, 5}},
     {"LUT_en", "fast clock select - clock1"}, 5, 12, -1, -1, {tags::kLutAddressShort}},
    {"a short line sets only the enable", "LUT l", {}, {"LUT_en"}, -1, -1, -1, -1,
     {tags::kLutLineShort}},
    {"a clock word without a bit", "LUT l fromSAR clock9", {}, {"LUT_en", "SAR_rd_en_enable"},
     -1, -1, -1, -1, {}},
};
// clang-format on

// Where the test places the look-up table's chip-level bits (bank 1).
const std::vector<vBitInfo> kLutAuxBits = {
    {1, 10, "LUT_en"},
    {1, 11, "LUT counter select"},
    {1, 12, "SAR_rd_en_enable"},
    {1, 20, "fast clock select - clock0"},
    {1, 21, "fast clock select - clock1"},
    {1, 22, "fast clock select - clock2"},
    {1, 23, "fast clock select - clock3"},
    {1, 100, "LUT_first_address<0>"},
    {1, 105, "LUT_first_address<5>"},
    {1, 120, "LUT_second_address<0>"},
    {1, 125, "LUT_second_address<5>"},
};

TEST_F(ElementBits, LookUpTableLinesSetTheirChipBits) {
    for (const LutCase& c : kLutCases) {
        FakeChip lutChip;
        TestRouter lut(&lutChip);
        FakeCam cam;
        lut.vtSubNetList({c.line}, 1, 1, &cam);
        lut.vmCabs[0]->vtHWCabLoc = 1;
        CabClockHooks hooks;
        lut.SetCabSelectedClksEtc(1, hooks, kUpper, kLower);
        for (const Capture& k : c.captured) {
            lut.vmLutCapByteAddr[k.slot] = k.byte;
            lut.vmLutCapBank[k.slot] = k.bank;
        }
        lut.ClearRamImage();
        lut.vmAllRamBits = kLutAuxBits;
        lut.SetLutBits();

        Cells expected;
        for (const std::string& name : c.bits)
            for (const vBitInfo& entry : kLutAuxBits)
                if (entry.Description == name)
                    expected.insert({entry.Bank, entry.BitAddress});
        auto field = [&](int from, int value, int width) {
            for (int i = 0; i < width; ++i)
                if ((value >> i) & 1)
                    expected.insert({1, from + i});
        };
        field(105, c.firstBank, 8);
        field(100, c.firstByte, 5);
        field(125, c.secondBank, 8);
        field(120, c.secondByte, 5);
        EXPECT_EQ(ImageCells(lut), expected) << c.name;
        EXPECT_EQ(lut.vmFailureTags, std::vector<std::string>(c.tags.begin(), c.tags.end()))
            << c.name;
    }
}

TEST_F(ElementBits, LookUpTableFieldsClearTheirZeroBits) {
    FakeCam cam;
    router->vtSubNetList({"LUT l x clock1 ADDRESS 3 7"}, 1, 1, &cam);
    CabClockHooks hooks;
    router->SetCabSelectedClksEtc(1, hooks, kUpper, kLower);
    router->ClearRamImage();
    router->vmAllRamBits = kLutAuxBits;
    for (int bit = 100; bit < 113; ++bit)
        router->SetRamBit(1, bit);
    router->SetLutBits();
    // Bank field 00000011 from bit 105, byte field 7 (1 1 1 0 0) from bit 100.
    const int first[13] = {1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(router->vmRamImage[1][100 + i], first[i]) << i;
}

TEST_F(ElementBits, TheRunChecksTheOverwriteAddresses) {
    FakeCam cam;
    router->vtSubNetList({"LUT l x clock1 C5 ADDRESS 9", "cap C5 p q 7"}, 1, 1, &cam);
    router->vIOCellNetList({"OutputCell1 line"});
    RoutingResult result = router->Route();
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failureTags, (std::vector<std::string>{tags::kLutAddressShort}));
}

// An overwrite address naming a capacitor the table's sub-netlist does not have
// would overwrite all-ones addresses: it is a routing failure.
TEST_F(ElementBits, AnOverwriteCapacitorThatIsNotThereFails) {
    FakeCam cam;
    router->vtSubNetList({"LUT l x clock1 C5 C6", "cap C6 p q 7"}, 1, 1, &cam);
    router->vIOCellNetList({"OutputCell1 line"});
    RoutingResult result = router->Route();
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failureTags, (std::vector<std::string>{tags::kLutCapNotCaptured}));
}

} // namespace
