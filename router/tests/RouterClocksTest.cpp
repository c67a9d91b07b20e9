// The clock selection of a CAB and its SAR, look-up-table and counter hooks, as a
// table of one-CAB circuits with the clocks, hooks, bits, messages and failures each
// must give.
#include "TestSupport.h"
#include "router/Router.h"
#include "router/RouterFailureTags.h"

#include <gtest/gtest.h>

#include <set>

using namespace router;
using router::test::FakeCam;
using router::test::FakeChip;
using router::test::TestRouter;

namespace {

// Opens the failure list of the run to the test.
struct NamedBit {
    // For staged bits this must equal the Description of a memory-map record; for image bits it
    // goes through GetCabMemoryMapBankBitAddress.
    std::string name;
    // Reaches a bit inside an entry that has one record for several bits: {"CAB-NOL_SEL1", 2}
    // means bit 100 + 2 = 102.
    int offset = 0; // from the named entry's bit address
};

// Rows are brace-initialised by position, so a field inserted in the middle shifts the meaning of
// the existing rows. A new field belongs at the end with a default, as lutSlots has.
struct ClockCase {
    const char* name;
    const char* family;             // "Zephan" or "Nimb"
    std::vector<std::string> lines; // one sub-netlist, id 1, in virtual CAB 1 at location 1
    // Core clock numbers for Selclk1 to Selclk3, -1 where none is assigned. A SAR or comparator
    // chooses first, then the used clocks fill the free places in the order the lines name them.
    // With "SAR s o i clock1 clock3" and a comparator naming clock0 and clock2, the SAR gives 1
    // and 3, clock 0 takes the last place and clock 2 gets none.
    std::array<int, 3> selClk;
    // Expected hook values. {false, -1, 1, 2} is a CAB without a SAR whose comparator has its
    // second clock on SelClk2; a last value of 1 means the second clock equals the first, 0 that
    // no second clock was found.
    CabClockHooks hooks;
    std::vector<NamedBit> bits;   // image bits set, and no others
    std::vector<NamedBit> staged; // staging bits set, and no others
    std::vector<const char*> warnings;
    std::vector<const char*> tags;
    // Positions count from 0 at the word LUT: in "LUT l fromSAR out C5 ADDRESS 3 7", C5 is token 4
    // and ADDRESS token 5. The default lets rows without a look-up table leave the field out.
    std::vector<std::pair<std::string, int>> lutSlots = {}; // name and token position, slots 1..
};

// A case as the test lists show it (and ctest names it): its name.
void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.name;
}

const char* const kSel = "Select core clock ";

// One row per case, laid out by hand.
// clang-format off
const ClockCase kCases[] = {
    {"used clocks fill what is unassigned", "Zephan",
     {"dynswitch2 s a b clock0 phase1", "dynswitch2 t c d clock2 phase1",
      "dynswitch2 u e f clock3 phase1"},
     {0, 2, 3}, {},
     {{std::string(kSel) + "0 as Selclk1"}, {std::string(kSel) + "2 as Selclk2"},
      {std::string(kSel) + "3 as Selclk3"}},
     {}, {}, {}},
    {"one used clock selects one", "Zephan", {"dynswitch2 s a b clock2 phase1"}, {2, -1, -1}, {},
     {{std::string(kSel) + "2 as Selclk1"}}, {}, {}, {}},
    {"the fourth used clock is never selected", "Zephan",
     {"dynswitch2 s a b clock3 phase1", "dynswitch2 t c d clock1 phase1",
      "dynswitch2 u e f clock0 phase1", "dynswitch2 v g h clock2 phase1"},
     {3, 1, 0}, {},
     {{std::string(kSel) + "3 as Selclk1"}, {std::string(kSel) + "1 as Selclk2"},
      {std::string(kSel) + "0 as Selclk3"}},
     {}, {}, {}},
    {"core clocks 4 and 5 have no bit", "Zephan", {"dynswitch2 s a b clock5 phase1"}, {5, -1, -1},
     {}, {}, {}, {}, {}},
    {"the SAR picks the first two and a comparator beside it nothing", "Zephan",
     {"SAR s o i clock1 clock3", "comp k ko ki clock0 clock2"}, {1, 3, 0}, {true, 1, 0, 0},
     {{std::string(kSel) + "1 as Selclk1"}, {std::string(kSel) + "3 as Selclk2"},
      {std::string(kSel) + "0 as Selclk3"}},
     {{"SARUSB2"}}, {}, {}},
    {"a SAR without its second clock", "Zephan", {"SAR s o i clock2"}, {2, -1, -1},
     {true, 1, 0, 0}, {{std::string(kSel) + "2 as Selclk1"}}, {{"SARUSB2"}},
     {kScClockProblemText}, {}},
    {"a SAR without clocks", "Zephan", {"SAR s o i"}, {-1, -1, -1}, {true, 1, 0, 0}, {}, {},
     {kSarClockProblemText, kScClockProblemText}, {tags::kSarShort}},
    {"the comparator's second clock equals the first", "Zephan",
     {"comp k ko ki clock0 clock2 hyst0 clock2"}, {2, 0, -1}, {false, -1, 1, 1},
     {{std::string(kSel) + "2 as Selclk1"}, {std::string(kSel) + "0 as Selclk2"}}, {}, {}, {}},
    {"the comparator's second clock becomes SelClk2", "Zephan",
     {"comp k ko ki clock1 phase2 hyst0 clock3"}, {1, 3, -1}, {false, -1, 1, 2},
     {{std::string(kSel) + "1 as Selclk1"}, {std::string(kSel) + "3 as Selclk2"}}, {}, {}, {}},
    {"the last clock of tokens 7 to 10 is the second", "Zephan",
     {"comp k ko ki clock0 phase1 a clock1 b clock2 x clock3"}, {0, 2, 1}, {false, -1, 1, 2},
     {{std::string(kSel) + "0 as Selclk1"}, {std::string(kSel) + "2 as Selclk2"},
      {std::string(kSel) + "1 as Selclk3"}},
     {}, {}, {}},
    {"none in any case takes the comparator out", "Zephan", {"comp k ko ki None clock1"},
     {1, -1, -1}, {}, {{std::string(kSel) + "1 as Selclk1"}}, {}, {}, {}},
    {"a comparator without a clock", "Zephan", {"comp k ko ki ki2 phase1"}, {-1, -1, -1}, {}, {},
     {}, {kCompClockProblemText}, {}},
    {"a short comparator line names fewer clocks", "Zephan", {"comp k ko ki clock3"},
     {3, -1, -1}, {false, -1, 1, 0}, {{std::string(kSel) + "3 as Selclk1"}}, {}, {}, {}},
    {"pre-charge stages SARUSB2", "Zephan", {"capCompPreCharge"}, {-1, -1, -1}, {}, {},
     {{"SARUSB2"}}, {}, {}},
    {"a look-up table read from the SAR", "Zephan", {"LUT l fromSAR out C5 ADDRESS 3 7"},
     {-1, -1, -1}, {}, {{"SARLUT_WE"}, {"SARMonotonic"}}, {}, {}, {},
     {{"C5", 4}, {"ADDRESS", 5}}},
    {"a look-up table too short to read from the SAR", "Zephan", {"LUT l"}, {-1, -1, -1}, {},
     {}, {}, {}, {}},
    {"a third overwrite capacitor", "Zephan", {"LUT l a b C5 C6 C7"}, {-1, -1, -1}, {}, {}, {},
     {}, {tags::kLutSlot3Cap}, {{"C5", 4}, {"C6", 5}, {"C7", 6}}},
    {"a fourth overwrite address", "Zephan", {"LUT l a b C5 C6 C7 ADDRESS 1 2"}, {-1, -1, -1},
     {}, {}, {}, {}, {tags::kLutSlot3Cap, tags::kLutSlot4Addr},
     {{"C5", 4}, {"C6", 5}, {"C7", 6}, {"ADDRESS", 7}}},
    {"a third address and a fourth capacitor", "Zephan",
     {"LUT l a b ADDRESS 1 2 C5 ADDRESS 3 4 C6 C7"}, {-1, -1, -1}, {}, {}, {}, {},
     {tags::kLutSlot3Addr, tags::kLutSlot4Cap},
     {{"ADDRESS", 4}, {"C5", 7}, {"ADDRESS", 8}, {"C6", 11}}},
    {"a counter resetting from the comparator", "Zephan", {"counter k x step resetCOMP r"},
     {-1, -1, -1}, {}, {{"LUT reset"}}, {}, {}, {}},
    {"a counter with resetCOMP elsewhere", "Zephan", {"counter k x step y resetCOMP r"},
     {-1, -1, -1}, {}, {}, {}, {}, {}},
    {"second family: a signed SAR", "Nimb", {"SAR s o i clock1 clock4 x signed"}, {1, 4, -1},
     {true, 1, 0, 0},
     {{"SAR_signMag"}, {"SARUSB2"}, {"Comparator", 17}, {"CAB-NOL_SEL1", 0},
      {"CAB-NOL_SEL1", 2}, {"CAB-NOL_SEL1", 3}, {"CAB-NOL_SEL2", 1}, {"CAB-NOL_SEL2", 3}},
     {}, {}, {}},
    {"second family: selector rows of every clock", "Nimb",
     {"dynswitch2 s a b clock0 phase1", "dynswitch2 t c d clock5 phase1",
      "dynswitch2 u e f clock3 phase1"},
     {0, 5, 3}, {},
     {{"CAB-NOL_SEL1", 2}, {"CAB-NOL_SEL1", 3}, {"CAB-NOL_SEL2", 0}, {"CAB-NOL_SEL2", 1},
      {"CAB-NOL_SEL2", 3}, {"CAB-NOL_SEL3", 0}, {"CAB-NOL_SEL3", 1}, {"CAB-NOL_SEL3", 2},
      {"CAB-NOL_SEL3", 3}},
     {}, {}, {}},
    {"second family: a look-up table takes four addresses", "Nimb",
     {"LUT l x fromSAR y C1 C2 C3 C4 C5"}, {-1, -1, -1}, {}, {{"SARLUT_WE"}}, {}, {}, {},
     {{"C1", 5}, {"C2", 6}, {"C3", 7}, {"C4", 8}}},
    {"second family: a counter sets nothing", "Nimb", {"counter k x step resetCOMP r"},
     {-1, -1, -1}, {}, {}, {}, {}, {}},
};
// clang-format on

class ClockSelection : public ::testing::TestWithParam<ClockCase> {};

// Runs the clock selection alone, without Route(), so the CAB's location and the bank numbers have
// to be supplied by hand. Image, staging, warnings and tags are compared whole, so an extra bit or
// message fails a row just as a missing one does.
TEST_P(ClockSelection, ChoosesClocksAndSetsHookBits) {
    const ClockCase& c = GetParam();
    FakeChip chip;
    RecordingRouterNotifier notifier;
    RouterOptions options;
    options.notifier = &notifier;
    TestRouter router(&chip, options);
    router.vmChipFamily = c.family;
    // Changing the family text does not change the map the constructor loaded, so the second
    // family's names are appended here. The selector entries lie ten addresses apart, which keeps
    // the offsets 0 to 3 used in the rows from overlapping.
    if (router.vmChipFamily == "Nimb") // names of the second family's map
        for (const vBitInfo& entry :
             {vBitInfo{0, 100, "CAB-NOL_SEL1"}, vBitInfo{0, 110, "CAB-NOL_SEL2"},
              vBitInfo{0, 120, "CAB-NOL_SEL3"}, vBitInfo{1, 50, "SAR_signMag"},
              vBitInfo{1, 60, "Comparator"}})
            router.vmCabMemoryMap.push_back(entry);
    FakeCam cam;
    router.vtSubNetList(c.lines, 1, 1, &cam);
    // A CAB without a location resolves to bank 0 for both halves, so the expected bits would be
    // looked up in the wrong banks.
    router.vmCabs[0]->vtHWCabLoc = 1;
    CabClockHooks hooks;
    // 3 and 2 are the upper and lower RAM banks of location 1. They must agree with the location
    // set above, because the expected addresses below are resolved from that location.
    router.SetCabSelectedClksEtc(1, hooks, 3, 2);

    EXPECT_EQ(router.vmCabs[0]->vmSelClk, c.selClk);
    EXPECT_EQ(hooks.SarPresent, c.hooks.SarPresent);
    EXPECT_EQ(hooks.SarSubNetListId, c.hooks.SarSubNetListId);
    EXPECT_EQ(hooks.CompClockFlag, c.hooks.CompClockFlag);
    EXPECT_EQ(hooks.CompClockSelection, c.hooks.CompClockSelection);

    std::set<std::pair<int, int>> expected, set;
    for (const NamedBit& b : c.bits) {
        vBankBit at;
        // Stops the row on an unknown name, since the address left in the output would mean
        // nothing.
        ASSERT_TRUE(router.GetCabMemoryMapBankBitAddress(b.name, 1, at)) << b.name;
        expected.insert({at.Bank, at.BitAddress + b.offset});
    }
    for (int bank = 0; bank < kRamBanks; ++bank)
        for (int bit = 0; bit < kBitsPerBank; ++bit)
            if (router.vmRamImage[bank][bit])
                set.insert({bank, bit});
    EXPECT_EQ(set, expected);

    // Staging belongs to the CAB and knows no location, so expected bits keep the bank of the map
    // record, 1 for the upper half and 0 for the lower, instead of a resolved bank number. The
    // first record with the name counts.
    std::set<std::pair<int, int>> expectedStaged, staged;
    for (const NamedBit& b : c.staged)
        for (const vBitInfo& entry : router.vmCabMemoryMap)
            if (entry.Description == b.name) {
                expectedStaged.insert({entry.Bank, entry.BitAddress + b.offset});
                break;
            }
    for (int bit = 0; bit < kBitsPerBank; ++bit) {
        if (router.vmCabs[0]->vmUpperStaging[bit])
            staged.insert({1, bit});
        if (router.vmCabs[0]->vmLowerStaging[bit])
            staged.insert({0, bit});
    }
    EXPECT_EQ(staged, expectedStaged);

    std::vector<std::string> warnings;
    for (const RouterMessage& m : notifier.messages)
        if (m.kind == RouterMessageKind::Warning)
            warnings.push_back(m.text);
    // The expected texts are turned into strings first, so the comparison is by content and order
    // and not by pointer.
    EXPECT_EQ(warnings, std::vector<std::string>(c.warnings.begin(), c.warnings.end()));
    EXPECT_EQ(router.vmFailureTags, std::vector<std::string>(c.tags.begin(), c.tags.end()));

    // Derived from the lines because even a bare "LUT l", which fills no slot, must mark the
    // look-up table as used.
    bool lut = false;
    for (const std::string& line : c.lines)
        lut = lut || line.rfind("LUT", 0) == 0;
    EXPECT_EQ(router.vmLutUsed, lut);
    for (int slot = 1; slot <= 4; ++slot) {
        // Slots count from 1 and the list from 0. Slots past the end of the list must still hold
        // an empty name and position 0, so a capacitor or address too many cannot slip into one
        // unnoticed.
        std::pair<std::string, int> want = static_cast<std::size_t>(slot) <= c.lutSlots.size()
                                               ? c.lutSlots[slot - 1]
                                               : std::pair{std::string(), 0};
        EXPECT_EQ(router.vmLutCapNames[slot], want.first) << "slot " << slot;
        EXPECT_EQ(router.vmLutAddressTokenIndex[slot], want.second) << "slot " << slot;
    }
}

// GoogleTest accepts no spaces or punctuation in a parameter name and needs each name to be
// unique. "second family: a signed SAR" becomes "second_family__a_signed_SAR", so two case names
// must differ in more than punctuation.
INSTANTIATE_TEST_SUITE_P(Rules, ClockSelection, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

struct ClockFixture : ::testing::Test {
    FakeChip chip;
    RecordingRouterNotifier notifier;
    // Declared after the chip and the notifier it was given pointers to, so it is destroyed before
    // them.
    std::unique_ptr<Router> router;
    void SetUp() override {
        RouterOptions options;
        options.notifier = &notifier;
        router = std::make_unique<KV20>(&chip, options);
    }
};

// The hooks keep the lines of the last CAB that has them; the CAB bits pass runs the
// selection for every CAB in the banks of its location.
TEST_F(ClockFixture, TheLastCabWithAHookWinsAndEachCabUsesItsOwnBanks) {
    FakeCam a, b;
    router->vtSubNetList({"LUT l1 a b C1", "counter k1 x s", "dynswitch2 s a b clock1 x"}, 1, 1,
                         &a);
    // CAB 3 carries sub-netlist 2, which keeps the CAB number, its array index 2 and the
    // sub-netlist id apart in the checks below. This CAB has a look-up table and a SAR but no
    // counter.
    router->vtSubNetList({"LUT l2 a b C2", "cap C2 t p 9", "SAR s o i clock2 clock0"}, 3, 2, &b);
    router->vIOCellNetList({"OutputCell1 line"});
    RoutingResult result = router->Route();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(router->vmLutSubNetListId, 2);
    EXPECT_EQ(router->vmLutCapNames[1], "C2");
    ASSERT_NE(router->vmSarTokens, nullptr);
    EXPECT_EQ((*router->vmSarTokens)[0], "SAR");
    // CAB 3 has no counter and leaves the pointer alone, so it still shows the line of CAB 1.
    ASSERT_NE(router->vmCounterTokens, nullptr);
    EXPECT_EQ((*router->vmCounterTokens)[1], "k1");
    // Indexed by CAB number minus one, so this is CAB 3; the 2 in the next check is the
    // sub-netlist id.
    EXPECT_TRUE(router->vmCabClockHooks[2].SarPresent);
    EXPECT_EQ(router->vmCabClockHooks[2].SarSubNetListId, 2);
    EXPECT_FALSE(router->vmCabClockHooks[0].SarPresent);
    // CAB 1 at location 1 (bank 3), CAB 3 at location 3 (bank 9; SARUSB2 in bank 8).
    EXPECT_EQ(router->vmRamImage[3][253], 1); // Select core clock 1 as Selclk1
    // "SAR s o i clock2 clock0" gives its first clock to Selclk1 and its second to Selclk2.
    EXPECT_EQ(router->vmRamImage[9][254], 1); // Select core clock 2 as Selclk1
    EXPECT_EQ(router->vmRamImage[9][248], 1); // Select core clock 0 as Selclk2
    EXPECT_EQ(router->vmRamImage[8][211], 1); // SARUSB2, staged by the pre-charge
}

} // namespace
