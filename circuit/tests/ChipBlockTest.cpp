/*
 * Checks the saved text form of a chip and the registry that holds chips. The block tests write a
 * chip with saveCircuitVariables, or edit its variable list and wrap it in the block markers by
 * hand, then pass the lines to ReadChipBlock and look at the chip, the position and the report it
 * leaves. The registry tests add chips through Chips(), which adjusts clashing names, addresses
 * and load orders and notifies observers. Object ids, the registry and the id translation are
 * shared state, so the order in which a test creates chips and opens or closes a translation
 * matters.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "CircuitTestSupport.h"
#include "circuit/ChipBlock.h"
#include "foundation/GenericVariable.h"
#include "foundation/KvError.h"

namespace {

using ChipBlockTest = CircuitTest;

// Saved lines carry their own newline, so plain concatenation gives the text exactly as it would
// stand in a file.
std::string Join(const LineArray& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l;
    return s;
}

// Binary mode keeps line ends untranslated, so the comparison is byte for byte. A file that cannot
// be opened gives an empty string and no error, which then shows up as a mismatch with the written
// block.
std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/tests/golden/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The saved variables without the object id (a read chip has a fresh one).
GenericVariableList Comparable(const chip& c) {
    // The original still holds its id while the copy is read, so the ids differ even after a
    // perfect round trip and would spoil the comparison.
    GenericVariableList v = ChipToVariables(c);
    v.Remove("objectId");
    return v;
}

// Changes settings of either family, so that a value lost in writing or reading shows up. The
// common settings come first; the clock settings depend on the family, because each has its own
// setters.
void Customise(chip& c) {
    c.SetName("Filter chip");
    c.MoveTo(12.5, -3.25);
    c.SetID1(0x41);
    c.SetID2(0xC2);
    c.SetLoadOrder(7);
    c.LowPower = 1;
    c.VMREnable = 1;
    c.WatchdogEnable = 1;
    c.ProgrammingMode = 2;
    c.PowerMode = 1;
    c.cabLockCount = 2;
    c.GetCab(2)->NumOfCamsLockedInPositionInCab = 2;
    c.GetCab(2)->CAB_HW_Loc = kCabLocSE;
    c.GetCab(4)->CAB_HW_Loc = kCabLocNW;
    c.SetResourcePanelOpen(true);
    if (c.IsNimb()) {
        c.SetNimbMasterClockFrequency(16000);
        c.SetNimbSys1Divisor(2);
        c.SetNimbSys2Divisor(6);
        // The clock frequencies are stored beside the divisors and are not derived by these
        // setters, so matching values are given by hand: 16000 / 2 = 8000 here and 16000 / 6 for
        // the second system clock.
        c.SetNimbSys1ClockFrequency(8000);
        c.SetNimbSys2ClockFrequency(16000.0 / 6);
        c.SetNimbClockDivisor(5, 24);
        // Base 0 puts clock 3 on the second system clock; base 1 would mean the first.
        c.SetNimbClockSystemBase(3, 0);
        c.SetNimbClock4DelayPeriods(2);
        c.SetNimbClock5DelayPeriods(5);
        c.SetNimbClockSetting(3);
    } else {
        c.SetZephanMasterClockFrequency(2000);
        c.SetZephanSystemDivisor(2);
        c.SetZephanSystemClockFrequency(1000);
        c.SetZephanChopperDivisor(12);
        c.SetZephanChopperClockFrequency(2000.0 / 12);
        c.SetZephanClockDivisor(2, 40);
    }
}

TEST_F(ChipBlockTest, WriteThenReadGivesTheSameChip) {
    // Types 0 and 9 belong to different families, so both branches of Customise are exercised.
    for (int type : {0, 4, 8, 9, 12}) {
        SCOPED_TRACE(GetChipTypeName(type));
        chip original(type, 0, 0);
        Customise(original);
        LineArray lines;
        original.saveCircuitVariables(lines);
        int position = 0;
        std::string report;
        std::unique_ptr<chip> back = ReadChipBlock(lines, position, &report);
        ASSERT_TRUE(back);
        EXPECT_EQ(report, "");
        EXPECT_FALSE(back->IsCorrupted());
        // The position ends one past the last line of the block, which is where a following block
        // would start.
        EXPECT_EQ(position, static_cast<int>(lines.size()));
        EXPECT_EQ(back->GetChipType(), type);
        // Comparing the lists as text lets a failure print the differing variables.
        EXPECT_EQ(Comparable(*back).ToLines("x"), Comparable(original).ToLines("x"));
        // These two look at the chip itself. The comparison above uses ChipToVariables on both
        // sides, so a field missing from that list would go unnoticed there.
        EXPECT_EQ(back->GetCab(2)->CAB_HW_Loc, kCabLocSE);
        EXPECT_TRUE(back->IsResourcePanelOpen());
        // Writing the chip read back gives the same text, but for its object id.
        LineArray again;
        // The line count is compared instead of the text, because the two chips carry different
        // object ids.
        back->saveCircuitVariables(again);
        EXPECT_EQ(again.size(), lines.size());
    }
}

TEST_F(ChipBlockTest, BlockTextOfANewChip) {
    // The id is part of the golden text, so creating another object earlier in this test would
    // change the block.
    chip c(0, 10, 20); // the first object of a clean registry: id 2
    LineArray lines;
    c.saveCircuitVariables(lines);
    EXPECT_EQ(Join(lines), ReadGolden("chip_block_KV641R4.txt"));
}

// A customised second-family chip with every clock field distinct: each field of the block,
// by name and value (a round trip alone passes with a field dropped at its default).
TEST_F(ChipBlockTest, BlockTextOfACustomisedSecondFamilyChip) {
    chip c(9, 10, 20);
    ASSERT_TRUE(c.IsNimb());
    Customise(c);
    // Customise sets no chopper values for this family, so they are added here.
    c.SetNimbChopperDivisor(14);
    c.SetNimbChopperClockFrequency(16000.0 / 14);
    // Overwrites what Customise set for clocks 3 and 5. The divisors become 4, 6, 8, 10, 12 and 14
    // and the bases alternate 0, 1, so two clocks swapped in the block would change the text.
    for (int k = 0; k < 6; ++k) {
        c.SetNimbClockDivisor(k, 2 * k + 4);
        c.SetNimbClockSystemBase(k, k % 2);
    }
    LineArray lines;
    c.saveCircuitVariables(lines);
    const std::string golden = std::string(KV_TEST_DATA_DIR) + "/tests/golden/chip_block_nimb.txt";
    // A missing golden file fails the test but leaves a candidate beside it. The .new suffix keeps
    // that candidate from being taken as the golden file on the next run; it has to be looked at
    // and renamed first.
    if (!std::filesystem::exists(golden)) {
        std::ofstream(golden + ".new", std::ios::binary) << Join(lines);
        FAIL() << "no golden file; wrote " << golden << ".new";
    }
    EXPECT_EQ(Join(lines), ReadGolden("chip_block_nimb.txt"));
}

TEST_F(ChipBlockTest, ReaderSkipsRefusedBlocksAndReadsTheNext) {
    chip a(0, 0, 0), b(10, 0, 0);
    a.SetName("first");
    b.SetName("second");
    // The list starts with a line that belongs to no chip block, which the reader has to pass over
    // to reach the first chip.
    LineArray lines = {"SOMETHING_ELSE:\n"};
    a.saveCircuitVariables(lines);
    LineArray bad;
    b.saveCircuitVariables(bad);
    // The line is replaced as text, so the block's checksum is not renewed. The report is still
    // expected to name the part number as the reason for leaving the chip out.
    for (auto& l : bad) // an unknown part number
        if (l.find("\"ChipType\"") != std::string::npos)
            l = "\"ChipType\" STRING_VARIABLE: KV999R9\n";
    // The refused block stands between two good ones: a reader that gave up at the refusal would
    // return "first" alone.
    lines.insert(lines.end(), bad.begin(), bad.end());
    b.saveCircuitVariables(lines);
    int position = 0;
    std::string report;
    std::vector<std::string> names;
    // The position is passed by reference and moves on with each call, and a null result ends the
    // loop. A refused block must therefore not come back as null while a readable one follows.
    while (std::unique_ptr<chip> c = GetNextChipFromStringArray(lines, position, &report))
        names.push_back(c->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
    EXPECT_NE(report.find("Unknown part number \"KV999R9\". The chip is left out."),
              std::string::npos)
        << report;
}

TEST_F(ChipBlockTest, OutOfRangeValuesAreCorrectedAndReported) {
    chip original(0, 0, 0);
    LineArray lines;
    original.saveCircuitVariables(lines);
    // Replace values through a variable list, so that the checksum stays right.
    GenericVariableList v = ChipToVariables(original);
    // Each value breaks a limit of its own: a location that does not exist, an address too large,
    // a CAB count far too high, a negative count, a zero divisor and an absurd frequency. The
    // reader has to correct them one by one and still return a chip.
    v.SetInt("CAB_HW_Loc_3", 9);
    v.SetInt("ID1", 300);
    v.SetInt("NumberOfCabsInThisChip", 70000);
    v.SetInt("NumOfCamsLockedInPositionInCab1", -4);
    v.SetDouble("ZephanClockDivisor1", 0.0);
    v.SetDouble("ZephanMasterClockFrequency", 1e12);
    // Write emits the inner variables block alone, so the outer markers that ReadChipBlock looks
    // for are added by hand.
    LineArray edited = {"BEGIN_KD20_CHIPSAVE:\n"};
    v.Write(edited, kChipVariablesBlockName);
    edited.push_back("END_KD20_CHIPSAVE:\n");
    int position = 0;
    std::string report;
    std::unique_ptr<chip> c = ReadChipBlock(edited, position, &report);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->IsCorrupted());
    EXPECT_EQ(c->GetCab(3)->CAB_HW_Loc, kCabLocNone);
    EXPECT_EQ(c->GetCab(1)->NumOfCamsLockedInPositionInCab, 0);
    // A refused address or master frequency leaves the value of a new chip, which is what the
    // untouched original still has.
    EXPECT_EQ(c->GetID1(), original.GetID1());
    // A zero divisor becomes 1, so that dividing a frequency by it stays finite.
    EXPECT_DOUBLE_EQ(c->GetZephanClockDivisor(1), 1.0);
    EXPECT_DOUBLE_EQ(c->GetZephanMasterClockFrequency(), original.GetZephanMasterClockFrequency());
    for (const char* name :
         {"CAB_HW_Loc_3", "ID1 300", "NumberOfCabsInThisChip", "ZephanClockDivisor1",
          "ZephanMasterClockFrequency", "NumOfCamsLockedInPositionInCab1"})
        EXPECT_NE(report.find(name), std::string::npos) << name << "\n" << report;
}

// The start delays of clocks 4 and 5 fill a one-byte register: a stored delay
// of 0 to 255 periods is read as it is, a longer or negative one is reported
// and the chip keeps none (the stream would hold it wrapped).
TEST_F(ChipBlockTest, ClockDelaysAreReadUpToWhatTheirRegisterHolds) {
    // The table brackets the limit: 255.5 is taken and comes back unrounded, while 256 is refused.
    const struct {
        double stored;
        bool taken;
    } rows[] = {{0, true},    {1, true},     {254, true},   {255, true},
                {255.5, true}, {256, false}, {300, false}, {-1, false}};
    for (const char* name : {"NimbClock4DelayPeriods", "NimbClock5DelayPeriods"}) {
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(r.stored));
            chip original(9, 0, 0);
            GenericVariableList v = ChipToVariables(original);
            v.SetDouble(name, r.stored);
            LineArray edited = {"BEGIN_KD20_CHIPSAVE:\n"};
            v.Write(edited, kChipVariablesBlockName);
            edited.push_back("END_KD20_CHIPSAVE:\n");
            int position = 0;
            std::string report;
            std::unique_ptr<chip> c = ReadChipBlock(edited, position, &report);
            ASSERT_TRUE(c);
            // The name is turned into a std::string because comparing two char pointers with ==
            // would compare addresses, not text.
            const double read = std::string(name) == "NimbClock4DelayPeriods"
                                    ? c->GetNimbClock4DelayPeriods()
                                    : c->GetNimbClock5DelayPeriods();
            // A refused delay reads as 0, and the flag and the report below must agree with that:
            // both are set for a refused value and neither for one that was taken.
            EXPECT_DOUBLE_EQ(read, r.taken ? r.stored : 0.0);
            EXPECT_EQ(c->IsCorrupted(), !r.taken);
            EXPECT_EQ(report.find(name) != std::string::npos, !r.taken) << report;
        }
    }
}

TEST_F(ChipBlockTest, DamagedAndTruncatedBlocks) {
    chip original(9, 0, 0);
    LineArray lines;
    original.saveCircuitVariables(lines);
    { // a changed value without a matching checksum: read, but corrupted
        // ID2 77 is a legal value, so nothing but the checksum can tell that the line was changed.
        // The reader keeps the value and marks the chip, unlike an out-of-range value, which is
        // replaced.
        LineArray damaged = lines;
        for (auto& l : damaged)
            if (l.find("\"ID2\"") != std::string::npos)
                l = "\"ID2\" INTEGER_VARIABLE: 77\n";
        int position = 0;
        std::string report;
        std::unique_ptr<chip> c = ReadChipBlock(damaged, position, &report);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->IsCorrupted());
        EXPECT_EQ(c->GetID2(), 77);
        EXPECT_NE(report.find("checksum"), std::string::npos);
    }
    // The cut runs from 0 to one line short of the whole block, so the end marker is missing each
    // time and no chip may come back. The position must still reach the end of the lines, or a
    // caller reading in a loop would meet the same broken block again.
    for (std::size_t cut = 0; cut < lines.size(); ++cut) { // every truncation
        LineArray part(lines.begin(), lines.begin() + cut);
        int position = 0;
        std::string report;
        EXPECT_EQ(ReadChipBlock(part, position, &report), nullptr) << cut;
        EXPECT_EQ(position, static_cast<int>(part.size()));
    }
    // An empty list with a negative start position must give null without indexing the list.
    // Leaving out the report checks that it is optional.
    int position = -5;
    EXPECT_EQ(ReadChipBlock({}, position), nullptr);
}

// Every line of a block cut at every third length: read, corrected or refused,
// never a crash.
TEST_F(ChipBlockTest, CutLinesNeverBreakTheReader) {
    chip original(10, 0, 0);
    LineArray lines;
    original.saveCircuitVariables(lines);
    // Lengths start at 0 and stay below the full length, so a line is emptied or loses at least
    // its newline, and keywords, names and values are cut in the middle. The other lines stay
    // whole.
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (std::size_t len = 0; len < lines[i].size(); len += 3) {
            LineArray cut = lines;
            cut[i] = lines[i].substr(0, len);
            int position = 0;
            std::string report;
            std::unique_ptr<chip> c = ReadChipBlock(cut, position, &report);
            EXPECT_LE(position, static_cast<int>(cut.size()));
            if (c) {
                // Whatever CAB count the cut text yields, it must not make a CAB 5 reachable.
                EXPECT_EQ(c->GetCab(5), nullptr);
            }
        }
}

TEST_F(ChipBlockTest, StoredIdOnlyEntersTheCrossReference) {
    chip original(0, 0, 0);
    LineArray lines;
    original.saveCircuitVariables(lines);
    int stored = original.GetObjectId();
    // The translation has to be open before the block is read, because the reader enters the pair
    // of stored and new id into it. It is closed after the last lookup.
    BeginIdTranslation();
    int position = 0;
    std::unique_ptr<chip> c = ReadChipBlock(lines, position);
    ASSERT_TRUE(c);
    EXPECT_NE(c->GetObjectId(), stored); // the original still holds it
    // References saved under the old id can be resolved to the new chip this way, although the
    // chip never takes the stored id itself.
    EXPECT_EQ(TranslateObjectId(stored), c->GetObjectId());
    EXPECT_TRUE(c->WasCreatedDuringRead());
    EndIdTranslation();
}

TEST_F(ChipBlockTest, AddingMakesNameAddressesAndLoadOrderUnique) {
    // AddChip takes ownership and returns a plain pointer, which stays usable as long as the chip
    // remains in the registry.
    chip* a = Chips().AddChip(std::make_unique<chip>(0, 0, 0));
    chip* b = Chips().AddChip(std::make_unique<chip>(0, 50, 0));
    EXPECT_EQ(a->GetName(), "Chip1");
    EXPECT_EQ(b->GetName(), "Chip2");
    EXPECT_NE(a->GetID1(), b->GetID1());
    EXPECT_NE(a->GetID2(), b->GetID2());
    EXPECT_NE(a->GetLoadOrder(), b->GetLoadOrder());
    // An order held by another chip is not available, but a chip's own order is available to
    // itself, so setting it again is no clash.
    EXPECT_FALSE(a->IsLoadOrderAvailable(b->GetLoadOrder()));
    EXPECT_TRUE(a->IsLoadOrderAvailable(a->GetLoadOrder()));
    EXPECT_FALSE(a->IsLoadOrderAvailable(1000));
    EXPECT_EQ(Chips().FindChip(ChipFromName("Chip2")), b);
    // Finding a chip by name is case-sensitive.
    EXPECT_EQ(Chips().FindChip(ChipFromName("chip2")), nullptr);
    EXPECT_EQ(Chips().FindChipById(a->GetObjectId()), a);
    EXPECT_EQ(Chips().GetChips(), (std::vector<chip*>{a, b}));
}

// Address1 and Address2 share one address space: a chip added later never takes
// an address that another chip has as either of its two.
TEST_F(ChipBlockTest, AddressesAreUniqueAcrossAddress1AndAddress2) {
    struct Row {
        int id1, id2;         // of the chip added second
        int wantId1, wantId2; // after AddChip; the first chip keeps 1 and 2
    };
    // A clashing address is replaced by the lowest one that neither chip uses. For {7, 2} the
    // first chip holds 1 and 2, so 7 stays and 2 becomes 3; for {1, 1} the first replacement takes
    // 3 and the second has to go on to 4. Addresses of 0 are left as they are.
    const Row rows[] = {
        {1, 2, 3, 4}, // a second new chip
        {2, 1, 3, 4}, // both addresses taken crosswise
        {7, 2, 7, 3}, // only Address2 clashes
        {2, 9, 3, 9}, // only Address1 clashes (with the first chip's Address2)
        {5, 5, 5, 5}, // a chip may give both its addresses one value
        {1, 1, 3, 4}, // both clash: the replacements differ
        {0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // Emptying the registry lets the first chip of each round get addresses 1 and 2 again, on
        // which the expected columns rest.
        Chips().DeleteAllChips();
        chip* a = Chips().AddChip(std::make_unique<chip>(0, 0, 0));
        ASSERT_EQ(a->GetID1(), 1);
        ASSERT_EQ(a->GetID2(), 2);
        auto second = std::make_unique<chip>(9, 50, 0);
        second->SetID1(r.id1);
        second->SetID2(r.id2);
        chip* b = Chips().AddChip(std::move(second));
        EXPECT_EQ(b->GetID1(), r.wantId1) << r.id1 << "," << r.id2;
        EXPECT_EQ(b->GetID2(), r.wantId2) << r.id1 << "," << r.id2;
        bool changed = r.id1 != r.wantId1 || r.id2 != r.wantId2;
        // Other fix-ups may be listed too, so the text is searched for "Addr", which must appear
        // exactly when one of the two addresses was changed.
        EXPECT_EQ(Chips().GetLastFixUps().find("Addr") != std::string::npos, changed)
            << Chips().GetLastFixUps();
    }
    // Three new chips: every address used once.
    Chips().DeleteAllChips();
    std::set<int> used;
    for (int k = 0; k < 3; ++k) {
        chip* c = Chips().AddChip(std::make_unique<chip>(0, 60.0 * k, 0));
        // insert reports false for a value already in the set, so any address given twice among
        // the six fails here.
        EXPECT_TRUE(used.insert(c->GetID1()).second);
        EXPECT_TRUE(used.insert(c->GetID2()).second);
    }
}

// Stored ids no object can have, and two CABs claiming one hardware location,
// are reported and corrected.
TEST_F(ChipBlockTest, StoredIdAndHardwareLocationsAreChecked) {
    chip original(0, 0, 0);
    struct Row {
        int objectId;
        int loc1, loc2, loc3;
        int want2, want3;
        bool corrected;
    };
    // When two CABs claim a location, the lower-numbered one keeps it: for 4, 2, 4 CAB 1 keeps 4
    // and CAB 3 goes to 0. Location 0 means none, so it may occur several times without a
    // correction. The ids 70000, 1 and -8 lie outside the accepted range and are corrected even
    // where the locations are fine.
    const Row rows[] = {
        {5, 1, 2, 3, 2, 3, false}, {70000, 1, 2, 3, 2, 3, true}, {1, 0, 0, 0, 0, 0, true},
        {-8, 0, 0, 0, 0, 0, true}, {5, 3, 3, 1, 0, 1, true},     {5, 4, 2, 4, 2, 0, true},
        {5, 0, 0, 4, 0, 4, false},
    };
    for (const Row& r : rows) {
        GenericVariableList v = ChipToVariables(original);
        v.SetInt("objectId", r.objectId);
        v.SetInt("CAB_HW_Loc_1", r.loc1);
        v.SetInt("CAB_HW_Loc_2", r.loc2);
        v.SetInt("CAB_HW_Loc_3", r.loc3);
        LineArray lines = {"BEGIN_KD20_CHIPSAVE:\n"};
        v.Write(lines, kChipVariablesBlockName);
        lines.push_back("END_KD20_CHIPSAVE:\n");
        // Several rows use the stored id 5 for different chips, so each row opens and closes its
        // own translation.
        BeginIdTranslation();
        int position = 0;
        std::string report;
        std::unique_ptr<chip> c = ReadChipBlock(lines, position, &report);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->IsCorrupted(), r.corrected) << report;
        // CAB 1 is looked at first and never gives way, which is why the table has no expected
        // value for it.
        EXPECT_EQ(c->GetCabHwLoc(1), r.loc1);
        EXPECT_EQ(c->GetCabHwLoc(2), r.want2) << report;
        EXPECT_EQ(c->GetCabHwLoc(3), r.want3) << report;
        bool validId = r.objectId >= 2 && r.objectId <= 65000;
        // An id that was not entered translates to itself, or to 0 when negative: 70000 and 1 come
        // back unchanged, -8 gives 0.
        EXPECT_EQ(TranslateObjectId(r.objectId),
                  validId ? c->GetObjectId() : std::max(0, r.objectId))
            << r.objectId;
        EndIdTranslation();
    }
}

TEST_F(ChipBlockTest, AnyPanelValueButZeroOpensTheResourcePanel) {
    chip original(9, 0, 0);
    // The first element spells out std::pair because the element type cannot be deduced from bare
    // braces. The flag counts as a truth value, so 2 and -1 open the panel without marking the
    // chip as corrupted.
    for (auto [value, open] : {std::pair{0, false}, {1, true}, {2, true}, {-1, true}}) {
        GenericVariableList v = ChipToVariables(original);
        v.SetInt("ResourcePanel_Open", value);
        LineArray lines = {"BEGIN_KD20_CHIPSAVE:\n"};
        v.Write(lines, kChipVariablesBlockName);
        lines.push_back("END_KD20_CHIPSAVE:\n");
        int position = 0;
        std::unique_ptr<chip> c = ReadChipBlock(lines, position);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->IsResourcePanelOpen(), open) << value;
        EXPECT_FALSE(c->IsCorrupted()) << value;
    }
}

// Logs each event as a sign and the chip's name. The name is copied at the time of the call, so
// the log can still be read once the chips are gone.
struct RecordingObserver : ChipObserver {
    std::vector<std::string> events;
    void OnChipAdded(chip& c) override { events.push_back("+" + c.GetName()); }
    void OnChipRemoved(chip& c) override { events.push_back("-" + c.GetName()); }
};

TEST_F(ChipBlockTest, ObserversHearOfAddedAndRemovedChips) {
    RecordingObserver o;
    // The registry is given the address of a local object, so the observer must be taken off again
    // before the test returns.
    Chips().AddObserver(&o);
    chip* a = Chips().AddChip(std::make_unique<chip>(0, 0, 0));
    Chips().AddChip(std::make_unique<chip>(9, 0, 50));
    EXPECT_TRUE(Chips().Contains(a));
    Chips().RemoveChip(a);
    EXPECT_FALSE(Chips().Contains(a));
    // DeleteAllChips notifies as well: it accounts for "-Chip2", while "-Chip1" comes from the
    // single removal before it.
    Chips().DeleteAllChips();
    Chips().RemoveObserver(&o);
    EXPECT_EQ(o.events, (std::vector<std::string>{"+Chip1", "+Chip2", "-Chip1", "-Chip2"}));
    EXPECT_EQ(Chips().GetCount(), 0);

    // An observer that removes the chip it hears of, and another one with it.
    struct Remover : ChipObserver {
        // Calls RemoveChip again from inside the notification, both for the chip already being
        // removed and for the other one. The nested calls must come to an end, and the outer call
        // must still return true.
        void OnChipRemoved(chip& c) override {
            for (chip* other : Singleton<ChipManager>::Instance().GetChips())
                Singleton<ChipManager>::Instance().RemoveChip(other);
        }
    } remover;
    chip* first = Chips().AddChip(std::make_unique<chip>(0, 0, 0));
    Chips().AddChip(std::make_unique<chip>(0, 0, 50));
    Chips().AddObserver(&remover);
    EXPECT_TRUE(Chips().RemoveChip(first));
    Chips().RemoveObserver(&remover);
    EXPECT_EQ(Chips().GetCount(), 0);
}

TEST_F(ChipBlockTest, PlacementFindsFreeSpace) {
    chip* a = Chips().AddChip(std::make_unique<chip>(0, 0, 0));
    ChipPlacement(*a).Place();
    chip* b = Chips().AddChip(std::make_unique<chip>(0, -200, -200));
    ChipPlacement placeB(*b);
    placeB.Place();
    // The same spot is judged for b, so a counts as an obstacle; further down b's own position is
    // free because a chip does not block itself.
    EXPECT_FALSE(ChipPlacement(*b).IsFree(a->GetPosition().x, a->GetPosition().y));
    // With false as the last argument an occupied spot throws. With true the same request moves
    // the chip to a free spot instead.
    EXPECT_THROW(placeB.PlaceAt(a->GetPosition().x + 1, a->GetPosition().y, false), KvError);
    placeB.PlaceAt(a->GetPosition().x + 1, a->GetPosition().y, true);
    EXPECT_TRUE(ChipPlacement(*b).IsFree(b->GetPosition().x, b->GetPosition().y));
    EXPECT_EQ(Chips().FindChip(ChipFromPoint(a->GetCenter())), a);
    // The left and top edges belong to the chip, the right and bottom ones do not.
    const DRect r = a->GetSheetRect();
    EXPECT_TRUE(ChipFromPoint(DPoint(r.left, r.top)).Test(*a));
    EXPECT_FALSE(ChipFromPoint(DPoint(r.right, r.top)).Test(*a));
    EXPECT_FALSE(ChipFromPoint(DPoint(r.left, r.bottom)).Test(*a));
    EXPECT_FALSE(ChipFromPoint(DPoint(r.left - 0.01, r.top)).Test(*a));
    EXPECT_FALSE(ChipFromPoint(DPoint(r.left, r.top - 0.01)).Test(*a));

    Drawable& cam = *a; // any sheet object stands in for a CAM here
    DRect area = b->GetSheetRect();
    // The one obstacle covers the whole sheet area of b and the object to place is as large as
    // that area, so no position is left and the search throws.
    CamPlacement full(cam, chip::kSheetWidth, chip::kSheetHeight, b, {area});
    EXPECT_THROW(full.FindFreePlace(), KvError);
    // Without obstacles the first position tried is taken, which lies on the left edge of the
    // area.
    CamPlacement free(cam, 5, 5, b, {});
    DPoint p = free.FindFreePlace();
    EXPECT_DOUBLE_EQ(p.x, area.left);
}

} // namespace
