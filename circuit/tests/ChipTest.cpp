/*
 * Exercises the chip object: looking up part numbers, reading resources from the device file,
 * storing clock settings, hit testing, moving, and the hooks that later subsystems install. Tests
 * mostly build a chip on the stack from a type index and a sheet position, and read it back
 * through its getters. Where chips compete for the active flag they are handed to the chip
 * manager, which settles the conflict. Functions installed in the ChipServices singleton outlive a
 * test unless they are reset, because the fixture restores just the chip registry, the object ids
 * and the device folder.
 */
#include <cmath>
#include <fstream>
#include <memory>

#include "CircuitTestSupport.h"
#include "circuit/ChipBlock.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/KvError.h"

namespace {

using ChipTest = CircuitTest;

// Expected facts about one chip type. The type number is not stored: it is the row's index in
// kParts.
struct PartRow {
    const char* name;
    bool nimb;
    bool dynamic;
};

// Row order matters, since the index is the type number. Tests below use such numbers directly: 0
// is KV641R4, 9 is KV672R4, the first row with nimb set, and 11 is KV675R4. A type added to
// kChipTypeCount without a row here would still compile, leaving a row with a null name.
const PartRow kParts[kChipTypeCount] = {
    {"KV641R4", false, true},  {"KV541R4", false, false}, {"KV642R4", false, true},
    {"KV542R4", false, false}, {"KV642R2", false, true},  {"KV643R4", false, true},
    {"KV543R4", false, false}, {"KV648R4", false, true},  {"KV548R4", false, false},
    {"KV672R4", true, true},   {"KV572R4", true, false},  {"KV675R4", true, true},
    {"KV575R4", true, false},
};

TEST_F(ChipTest, PartNumberTable) {
    for (int t = 0; t < kChipTypeCount; ++t) {
        EXPECT_EQ(GetChipTypeName(t), kParts[t].name);
        // The two lookups must be inverses, so a name listed under the wrong index fails here as
        // well as above.
        EXPECT_EQ(GetChipTypeFromName(kParts[t].name), t);
        EXPECT_EQ(IsNimbChipType(t), kParts[t].nimb) << t;
        EXPECT_EQ(IsDynamicChipType(t), kParts[t].dynamic) << t;
    }
    // Valid types are 0 to 12, so -1 and 13 are the nearest values outside the range on both
    // sides.
    for (int t : {-1, 13, 100})
        EXPECT_EQ(GetChipTypeName(t), "");
    // Names match exactly: lower case or one trailing blank is enough to make a part unknown.
    for (const char* name : {"", "kv641r4", "KV641R4 ", "KV999R4"})
        EXPECT_EQ(GetChipTypeFromName(name), kUnknownChipType) << name;
    EXPECT_FALSE(IsNimbChipType(13));
}

// Every part number makes a chip with the resources of its own .cfg file.
TEST_F(ChipTest, EveryPartNumberReadsItsDeviceResourceFile) {
    for (int t = 0; t < kChipTypeCount; ++t) {
        // Constructing the chip is what loads its resource data, so everything checked below comes
        // from the constructor's choice of file.
        chip c(t, 10, 20);
        const ChipData& data = c.GetChipData();
        SCOPED_TRACE(kParts[t].name);
        EXPECT_EQ(c.GetChipType(), t);
        EXPECT_EQ(c.GetChipDataName(), kParts[t].name);
        EXPECT_EQ(c.IsNimb(), kParts[t].nimb);
        EXPECT_EQ(c.IsDynamic(), kParts[t].dynamic);
        EXPECT_EQ(c.GetObjectType(), kObjectChip);
        // The path includes the Libraries folder, which differs between machines, so the test
        // looks for the file name inside it instead of comparing the whole path.
        EXPECT_NE(data.GetSourcePath().find(std::string(kParts[t].name) + ".cfg"),
                  std::string::npos);
        EXPECT_EQ(data.GetChipClockCount(), kParts[t].nimb ? 6 : 4);
        // An ASSERT, because the loop below dereferences the result of GetCab(n) and a wrong count
        // could give it a null pointer.
        ASSERT_EQ(data.GetCabCount(), 4);
        // CABs are numbered from 1 to 4, not from 0. The numbers on either side, 0 and 5, give a
        // null pointer, as checked after the loop.
        for (int n = 1; n <= 4; ++n) {
            const CAB* cab = c.GetCab(n);
            EXPECT_EQ(cab->number, n);
            EXPECT_EQ(cab->components.at("opamp").GetCount(), 2);
            EXPECT_EQ(cab->components.at("cap").GetCount(), 8);
            EXPECT_EQ(cab->components.at("comp").GetFree(), 1);
            EXPECT_EQ(cab->components.at("SAR").GetCount(), 1);
            EXPECT_EQ(cab->clockSlots, 3);
            // The list has six places for every chip type. A 0 marks a clock that exists but that
            // nobody uses yet, while -1 marks a clock the chip does not have, here the fifth and
            // sixth on chips that are not Nimb.
            const std::vector<int> clocks = kParts[t].nimb ? std::vector<int>{0, 0, 0, 0, 0, 0}
                                                           : std::vector<int>{0, 0, 0, 0, -1, -1};
            EXPECT_EQ(cab->clockUse, clocks);
            EXPECT_EQ(cab->CAB_HW_Loc, kCabLocNone);
        }
        EXPECT_EQ(c.GetCab(0), nullptr);
        EXPECT_EQ(c.GetCab(5), nullptr);
        EXPECT_EQ(data.GetChipComponents().at("LUT").GetCount(), 1);
        EXPECT_EQ(data.GetChipComponents().at("counter").GetCount(), 1);
        EXPECT_DOUBLE_EQ(data.LookupPower("voltage"), kParts[t].nimb ? 3.6 : 5.0);
        EXPECT_DOUBLE_EQ(data.LookupPower("opamp_11"), kParts[t].nimb ? 4.86 : 8.54);
        // An unknown key reads as 0.0 instead of throwing, so a caller that must tell an absent
        // entry from a zero one has to look in the power table, as the next check does.
        EXPECT_DOUBLE_EQ(data.LookupPower("no such key"), 0.0);
        EXPECT_EQ(data.GetPowerTable().count("watch_dog"), kParts[t].nimb ? 1u : 0u);
    }
    // A type outside the table cannot give a half-built chip: the constructor throws on both sides
    // of the range.
    EXPECT_THROW(chip(13, 0, 0), KvError);
    EXPECT_THROW(chip(-1, 0, 0), KvError);
}

TEST_F(ChipTest, AMissingDeviceFileRefusesTheChipNamingTheFile) {
    // The folder is shared by the whole process. The library has to honour the new one even if an
    // earlier test already loaded this type, and the fixture's SetUp puts the real folder back for
    // the next test.
    Singleton<DeviceLibrary>::Instance().SetFolder("/nonexistent/Libraries");
    try {
        chip c(0, 0, 0);
        FAIL() << "made a chip without its device file";
    } catch (const KvError& e) {
        EXPECT_NE(e.Text().find("/nonexistent/Libraries/KV641R4.cfg"), std::string::npos)
            << e.Text();
    }
}

TEST_F(ChipTest, FirstFamilyClockGettersAndSetters) {
    // The first default feeds both the master and the system clock, and the chopper clock starts
    // at a quarter of it: 8000 / 4 = 2000. The second default turns on offset nulling, which is
    // kept as an int.
    chip c(0, 0, 0, ChipDefaults{8000.0, true});
    EXPECT_DOUBLE_EQ(c.GetZephanMasterClockFrequency(), 8000.0);
    EXPECT_DOUBLE_EQ(c.GetZephanSystemClockFrequency(), 8000.0);
    EXPECT_DOUBLE_EQ(c.GetZephanChopperClockFrequency(), 2000.0);
    EXPECT_EQ(c.UseOffsetNulling, 1);
    c.SetZephanMasterClockFrequency(4000);
    c.SetZephanSystemDivisor(2);
    // The test works out this frequency itself, 4000 / 2, as it does for the chopper below,
    // because setting a divisor does not update the matching frequency.
    c.SetZephanSystemClockFrequency(2000);
    c.SetZephanChopperDivisor(12);
    c.SetZephanChopperClockFrequency(4000.0 / 12);
    // Gives clocks 0 to 3 the divisors 2, 4, 6 and 8, so that a read of the wrong index shows up
    // as a wrong value.
    for (int k = 0; k < 4; ++k)
        c.SetZephanClockDivisor(k, 2 * (k + 1));
    c.SetZephanClockDivisor(4, 99); // no such clock: ignored
    EXPECT_DOUBLE_EQ(c.GetZephanMasterClockFrequency(), 4000);
    EXPECT_DOUBLE_EQ(c.GetZephanSystemDivisor(), 2);
    EXPECT_DOUBLE_EQ(c.GetZephanSystemClockFrequency(), 2000);
    EXPECT_DOUBLE_EQ(c.GetZephanChopperDivisor(), 12);
    EXPECT_DOUBLE_EQ(c.GetZephanClockDivisor(3), 8);
    // Reading a clock outside 0 to 3 gives 0, so the 99 written to index 4 was dropped and not
    // kept anywhere visible.
    EXPECT_DOUBLE_EQ(c.GetZephanClockDivisor(4), 0);
    EXPECT_DOUBLE_EQ(c.GetZephanClockDivisor(-1), 0);
    // The setters only store: the master clock does not drive the others.
    c.SetZephanMasterClockFrequency(1000);
    EXPECT_DOUBLE_EQ(c.GetZephanSystemClockFrequency(), 2000);
}

TEST_F(ChipTest, SecondFamilyClockGettersAndSetters) {
    chip c(9, 0, 0);
    c.SetNimbMasterClockFrequency(12000);
    c.SetNimbSys1Divisor(4);
    c.SetNimbSys2Divisor(6);
    c.SetNimbSys1ClockFrequency(3000);
    c.SetNimbSys2ClockFrequency(2000);
    c.SetNimbChopperDivisor(8);
    // Divisors run from 10 to 15, which makes clock 5 read 15. The system base alternates: nonzero
    // for even clocks, zero for odd ones.
    for (int k = 0; k < 6; ++k) {
        c.SetNimbClockDivisor(k, 10 + k);
        c.SetNimbClockSystemBase(k, k % 2 == 0);
    }
    c.SetNimbClock4DelayPeriods(3);
    c.SetNimbClock5DelayPeriods(7);
    EXPECT_DOUBLE_EQ(c.GetNimbMasterClockFrequency(), 12000);
    EXPECT_DOUBLE_EQ(c.GetNimbSys1Divisor(), 4);
    EXPECT_DOUBLE_EQ(c.GetNimbSys2Divisor(), 6);
    EXPECT_DOUBLE_EQ(c.GetNimbSys1ClockFrequency(), 3000);
    EXPECT_DOUBLE_EQ(c.GetNimbSys2ClockFrequency(), 2000);
    EXPECT_DOUBLE_EQ(c.GetNimbChopperDivisor(), 8);
    EXPECT_DOUBLE_EQ(c.GetNimbClockDivisor(5), 15);
    // Only zero against nonzero is checked, so the getter is free to use another nonzero value for
    // true.
    EXPECT_NE(c.GetNimbClockSystemBase(0), 0);
    EXPECT_EQ(c.GetNimbClockSystemBase(1), 0);
    EXPECT_DOUBLE_EQ(c.GetNimbClock4DelayPeriods(), 3);
    EXPECT_DOUBLE_EQ(c.GetNimbClock5DelayPeriods(), 7);
    EXPECT_DOUBLE_EQ(c.GetNimbClockDivisor(6), 0);
    EXPECT_EQ(c.GetNimbClockSystemBase(6), 0);
}

TEST_F(ChipTest, ChipClockFrequencyDividesByTheGcdWhenBothSystemClocksAreUsed) {
    chip nimb(11, 0, 0);
    nimb.SetNimbMasterClockFrequency(24000);
    nimb.SetNimbSys1Divisor(4);
    nimb.SetNimbSys2Divisor(6);
    struct Row {
        bool sys1, sys2;
        double expected;
    };
    // With master 24000 and divisors 4 and 6: no system clock used gives the master itself, the
    // first alone 24000 / 4 = 6000, the second alone 24000 / 6 = 4000. With both, the result must
    // be a multiple of 6000 and of 4000, so the master is divided by gcd(4, 6) = 2, giving 12000.
    for (Row r : {Row{false, false, 24000}, Row{true, false, 6000}, Row{false, true, 4000},
                  Row{true, true, 12000}})
        EXPECT_DOUBLE_EQ(GetChipClockFrequency(nimb, {r.sys1, r.sys2}), r.expected)
            << r.sys1 << r.sys2;
    // On a chip that is not Nimb the two usage flags have no effect: the stored system clock comes
    // back unchanged.
    chip zephan(0, 0, 0);
    zephan.SetZephanSystemClockFrequency(1234);
    EXPECT_DOUBLE_EQ(GetChipClockFrequency(zephan, {true, true}), 1234);
    // Without the CAMs' answer neither system clock counts as used.
    EXPECT_DOUBLE_EQ(GetChipClockFrequency(nimb), 24000);
    // When the caller passes no usage, this function is asked for it. Reporting both clocks as
    // used gives the same 12000 as the explicit call above.
    Singleton<ChipServices>::Instance().systemClockUse = [](const chip&) {
        return SystemClockUse{true, true};
    };
    EXPECT_DOUBLE_EQ(GetChipClockFrequency(nimb), 12000);
    nimb.SetNimbSys1Divisor(0); // a damaged divisor divides by 1, never by 0
    // The zero is replaced before the gcd is taken: gcd(1, 6) = 1 leaves 24000, whereas gcd(0, 6)
    // = 6 would have given 4000.
    EXPECT_DOUBLE_EQ(GetChipClockFrequency(nimb), 24000);
    Singleton<ChipServices>::Reset();
}

TEST_F(ChipTest, ChopperDivisorTable) {
    chip c(0, 0, 0);
    struct Row {
        int divisor;
        ChopperDivisorEntry expected;
    };
    // The two numbers after the divisor are factors. If the first is 0 the divisor is twice the
    // second, as in 12 = 2 * 6; otherwise it is four times their product, as in 1024 = 4 * 2 *
    // 128. Both stop at 255, so 510 * 510 is the largest divisor. Divisor 1 has its own entry, and
    // a value that cannot be built gives three zeros.
    for (Row r :
         {Row{1, {1, 0, 0}}, Row{2, {2, 0, 1}}, Row{12, {12, 0, 6}}, Row{512, {512, 1, 128}},
          Row{1024, {1024, 2, 128}}, Row{510 * 510, {510 * 510, 255, 255}}, Row{3, {0, 0, 0}},
          Row{0, {0, 0, 0}}, Row{-4, {0, 0, 0}}, Row{510 * 510 + 2, {0, 0, 0}}})
        EXPECT_EQ(c.LookUpChopperDivisorEntry(r.divisor), r.expected) << r.divisor;
    const auto& table = c.GetChopperDivisorTable();
    EXPECT_EQ(c.FindChopperDivisor(1), 0);
    EXPECT_EQ(c.FindChopperDivisor(2), 1);
    EXPECT_EQ(c.FindChopperDivisor(3), -1);
    EXPECT_EQ(c.FindChopperDivisor(510 * 510), static_cast<int>(table.size()) - 1);
    // Strictly ascending order also means one entry per divisor, although many have several
    // factorings: 1024 could equally be 4 * 4 * 64, but the table keeps the one with the smaller
    // first factor.
    for (std::size_t i = 1; i < table.size(); ++i)
        ASSERT_LT(table[i - 1].divisor, table[i].divisor);
}

TEST_F(ChipTest, ActiveFlagIsHeldByAtMostOneChip) {
    // The manager takes ownership, and the raw pointer stays usable until the fixture deletes all
    // chips.
    chip* a = Chips().AddChip(std::make_unique<chip>(0, 0, 0));
    chip* b = Chips().AddChip(std::make_unique<chip>(9, 100, 0));
    a->SetActive(true);
    b->SetActive(true);
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(b->IsActive());
    EXPECT_EQ(Chips().GetActiveChip(), b);
    LineArray lines; // a chip saved as the active one and read back
    a->saveCircuitVariables(lines);
    // Chip a was saved inactive, so its line is rewritten to produce a block that claims to be the
    // active chip.
    for (std::string& line : lines)
        if (line.find("\"Active\"") != std::string::npos)
            line = "\"Active\" INTEGER_VARIABLE: 1\n";
    int position = 0;
    std::unique_ptr<chip> c = ReadChipBlock(lines, position);
    ASSERT_TRUE(c && c->IsActive());
    // Outside the manager the chip may keep its flag. Adding it is the moment of conflict, and the
    // chip that is already active wins.
    chip* added = Chips().AddChip(std::move(c));
    EXPECT_FALSE(added->IsActive());
    EXPECT_EQ(Chips().GetActiveChip(), b);
    EXPECT_EQ(Chips().FindChipById(ChipFromName(added->GetName())), added);
}

TEST_F(ChipTest, ContainsPointUsesTheOutlineGrownByTwo) {
    chip c(0, 0, 0);
    c.SetDeviceRect(100, 50, 200, 150);
    struct Row {
        int x, y, mode, expected;
    };
    // The outline 100..200 by 50..150 grows to 98..202 by 48..152, with left and top inside and
    // right and bottom outside: x = 201 hits and x = 202 misses. Mode 1 misses even in the middle
    // of the chip, while mode 2 hits there.
    for (Row r : {Row{98, 48, 0, 1}, Row{97, 100, 0, 0}, Row{201, 151, 0, 1}, Row{202, 100, 0, 0},
                  Row{150, 152, 0, 0}, Row{150, 100, 1, 0}, Row{150, 100, 2, 1}})
        EXPECT_EQ(c.ContainsPoint(r.x, r.y, r.mode), r.expected) << r.x << "," << r.y;
}

TEST_F(ChipTest, CabRecordsAreCheckedByNumberAndLocation) {
    chip c(4, 0, 0);
    EXPECT_TRUE(c.SetCabHwLoc(1, kCabLocSW));
    EXPECT_EQ(c.GetCabHwLoc(1), kCabLocSW);
    // The first three pairs have a CAB number outside 1 to 4, the last two a location out of
    // range. CAB 2 must still have no location afterwards, which shows that a refused call writes
    // nothing.
    for (auto [cab, loc] : {std::pair{0, 1}, {5, 1}, {-1, 1}, {2, 5}, {2, -1}})
        EXPECT_FALSE(c.SetCabHwLoc(cab, loc)) << cab << " " << loc;
    EXPECT_EQ(c.GetCabHwLoc(2), kCabLocNone);
    EXPECT_EQ(c.GetCabHwLoc(99), kCabLocNone);
    c.GetCab(3)->NumOfCamsLockedInPositionInCab = 2;
    EXPECT_EQ(c.GetNumOfCamsLockedInPositionInCab(3), 2);
    EXPECT_EQ(c.GetNumOfCamsLockedInPositionInCab(0), 0);
}

TEST_F(ChipTest, IoCellsComeFromTheInstalledServiceAndBelongToTheChip) {
    Singleton<ChipServices>::Instance().createIOCells = [](chip& c) {
        struct Cell : Drawable {
            Cell() { m_objectType = kObjectIOCell; }
        };
        c.AdoptIOCell(std::make_unique<Cell>());
        // Adopting null must be ignored, otherwise the chip would hold two cells and the size
        // check would fail.
        c.AdoptIOCell(nullptr);
    };
    // Kept outside the block, because once the chip is gone its cell may be looked up only by id,
    // not through a pointer.
    int cellId = 0;
    {
        chip c(9, 0, 0);
        ASSERT_EQ(c.GetIOCells().size(), 1u);
        EXPECT_EQ(c.GetIOCells()[0]->GetOwner(), &c);
        cellId = c.GetIOCells()[0]->GetObjectId();
        EXPECT_NE(GetObjectById(cellId), nullptr);
    }
    EXPECT_EQ(GetObjectById(cellId), nullptr);
    Singleton<ChipServices>::Reset();
    chip plain(0, 0, 0);
    EXPECT_TRUE(plain.GetIOCells().empty());
}

TEST_F(ChipTest, MoveByAndTheHeaderBand) {
    chip c(0, 10, 20);
    c.SetDeviceRect(100, 50, 250, 150); // 150 pixels wide: a band of 10
    c.SetAddr1LabelRect(DRect(11, 21, 15, 22));
    EXPECT_EQ(c.GetBandThickness(), 10);
    EXPECT_EQ(c.GetBandThickness(1), 2);
    struct Row {
        int x, y, option;
        bool inBand;
    };
    // The band spans x from 100 to 249 and y from 50 to 59, or y from 50 to 51 with option 1.
    // Unlike ContainsPoint it does not grow the outline, so x = 99 misses.
    for (Row r : {Row{100, 50, 0, true}, Row{249, 59, 0, true}, Row{150, 60, 0, false},
                  Row{99, 55, 0, false}, Row{250, 55, 0, false}, Row{150, 51, 1, true},
                  Row{150, 52, 1, false}})
        EXPECT_EQ(c.HitTestHeader(r.x, r.y, r.option), r.inBand) << r.x << "," << r.y;
    c.MoveBy(5, -10); // without a drawing layer one pixel is one sheet unit
    int l, t, rr, b;
    c.GetDeviceRect(l, t, rr, b);
    EXPECT_EQ((std::vector<int>{l, t, rr, b}), (std::vector<int>{105, 40, 255, 140}));
    EXPECT_DOUBLE_EQ(c.GetPosition().x, 15);
    EXPECT_DOUBLE_EQ(c.GetPosition().y, 10);
    EXPECT_EQ(c.GetAddr1LabelRect(), DRect(16, 11, 20, 12));
    chip empty(9, 0, 0); // no device outline drawn yet
    EXPECT_EQ(empty.GetBandThickness(), 0);
    EXPECT_FALSE(empty.HitTestHeader(0, 0));
}

// What the later subsystems plug into a chip, and what a chip does without them.
TEST_F(ChipTest, ServicesOfTheLaterSubsystems) {
    // Logs the calls a chip makes on its panel. The log belongs to the test and not to the panel,
    // so the entry written by the destructor can still be read.
    struct Panel : ChipResourcePanel {
        std::vector<std::string>* log;
        bool open = false;
        explicit Panel(std::vector<std::string>* l) : log(l) {}
        bool IsExpanded() const override { return open; }
        // The comma joins two complete steps: the flag is set first, then the call is logged.
        void Expand() override { open = true, log->push_back("expand"); }
        void Collapse() override { open = false, log->push_back("collapse"); }
        void SetDirty() override { log->push_back("dirty"); }
        void OffsetRects(int dx, int dy) override {
            log->push_back("offset " + std::to_string(dx) + " " + std::to_string(dy));
        }
        ~Panel() override { log->push_back("deleted"); }
    };
    {
        chip plain(0, 0, 0);
        Contact cam("cam", nullptr);
        EXPECT_EQ(plain.GetResourcePanel(), nullptr);
        // Without a panel the chip remembers the open state itself.
        plain.SetResourcePanelOpen(true);
        EXPECT_TRUE(plain.IsResourcePanelOpen());
        EXPECT_FALSE(plain.CanAccommodateCam(cam));
        EXPECT_EQ(plain.BuildRamTransferTriggerMessage(), "");
        EXPECT_EQ(plain.ResetRamTransferTriggers(), "");
    }
    std::vector<std::string> log;
    ChipServices& services = Singleton<ChipServices>::Instance();
    services.createResourcePanel = [&](chip&) { return std::make_unique<Panel>(&log); };
    services.canAccommodateCam = [](chip& c, Drawable& cam) { return cam.GetName() == "fits"; };
    services.buildRamTransferTriggerMessage = [](chip& c) { return "notice " + c.GetName(); };
    services.resetRamTransferTriggers = [](chip& c) { return "reset " + c.GetName(); };
    {
        chip c(9, 0, 0);
        ASSERT_NE(c.GetResourcePanel(), nullptr);
        EXPECT_FALSE(c.IsResourcePanelOpen());
        c.SetResourcePanelOpen(true);
        EXPECT_TRUE(c.IsResourcePanelOpen());
        c.MoveBy(3, 4);
        c.SetResourcePanelOpen(false);
        Contact fits("fits", nullptr), big("big", nullptr);
        EXPECT_TRUE(c.CanAccommodateCam(fits));
        EXPECT_FALSE(c.CanAccommodateCam(big));
        EXPECT_EQ(c.BuildRamTransferTriggerMessage(), "notice Chip1");
        EXPECT_EQ(c.ResetRamTransferTriggers(), "reset Chip1");
    }
    // Comparing the whole log fixes the number and order of calls: one per action, the move
    // forwarded while the panel is open, no "dirty", and deletion last, when the chip goes out of
    // scope.
    EXPECT_EQ(log, (std::vector<std::string>{"expand", "offset 3 4", "collapse", "deleted"}));
    Singleton<ChipServices>::Reset();
}

} // namespace
