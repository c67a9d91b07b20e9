/*
 * Checks ChipClocks, the view of a chip's clocks that serves both families through one set of
 * calls, against the settings of the chips themselves. Reads go from Clocks() to the Zephan or
 * Nimb settings, and changes through it must write back to the same settings. A chip keeps its
 * system and chopper frequencies beside the divisors, so several tests store a frequency that does
 * not fit its divisor, to tell values read from the kept frequency from those calculated from the
 * master clock.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "CircuitTestSupport.h"
#include "circuit/ChipClocks.h"
#include "circuit/chip.h"

namespace {

using ChipClocksTest = CircuitTest;

// The family constants of every part number.
TEST_F(ChipClocksTest, FamilyConstants) {
    // The expected constants are written out here, so a change to a family's table has to be made
    // in both places.
    struct Row {
        ChipFamily family;
        const char* name;
        const char* folder;
        int clocks, systems;
        bool userChopper, phaseDelay;
        double supply, mid;
        int selectByte;
    };
    const Row rows[] = {
        {ChipFamily::Zephan, "Zephan", "KorvaneZephan", 4, 1, true, false, 5.0, 2.0, 127},
        {ChipFamily::Nimb, "Nimb", "KorvaneNimb", 6, 2, false, true, 3.3, 1.5, 128},
    };
    for (const Row& r : rows) {
        const FamilyConstants& f = FamilyConstantsOf(r.family);
        SCOPED_TRACE(r.name);
        EXPECT_EQ(f.family, r.family);
        EXPECT_STREQ(f.name, r.name);
        EXPECT_STREQ(f.name, GetChipFamilyName(r.family));
        EXPECT_STREQ(f.productName, r.folder);
        EXPECT_EQ(f.clockCount, r.clocks);
        EXPECT_EQ(f.clockCount, GetFamilyClockCount(r.family));
        EXPECT_EQ(f.systemClockCount, r.systems);
        EXPECT_EQ(f.userChopperClock, r.userChopper);
        EXPECT_EQ(f.phaseDelayClocks, r.phaseDelay);
        EXPECT_EQ(f.maxClockDivisor, 510);
        EXPECT_EQ(f.supplyVolts, r.supply);
        EXPECT_EQ(f.midLevelVolts, r.mid);
        EXPECT_EQ(f.cabClockSelectByte, r.selectByte);
    }
    // Comparing addresses shows that there is one shared table per family. Types outside the known
    // range fall back to the first family instead of failing.
    for (int t : {-1, kUnknownChipType, 100})
        EXPECT_EQ(&FamilyConstantsOfType(t), &FamilyConstantsOf(ChipFamily::Zephan)) << t;
    for (int t = 0; t < kChipTypeCount; ++t) {
        EXPECT_EQ(FamilyConstantsOfType(t).family,
                  IsNimbChipType(t) ? ChipFamily::Nimb : ChipFamily::Zephan);
        // A real chip of each type is built as well, since its view must point to the same table
        // as the lookup by type.
        chip c(t, 0, 0);
        EXPECT_EQ(&c.Clocks().Constants(), &FamilyConstantsOf(c.GetFamily())) << t;
        EXPECT_EQ(c.Clocks().Constants().family,
                  IsNimbChipType(t) ? ChipFamily::Nimb : ChipFamily::Zephan);
        EXPECT_EQ(c.Clocks().ClockCount(), c.GetChipData().GetChipClockCount()) << t;
    }
}

// A divider takes 1 and the even numbers up to 510: the edges at, below and above.
TEST_F(ChipClocksTest, ClockDivisorLimits) {
    struct Row {
        int d;
        bool ok;
    };
    // 256 passes and 255 does not because of parity, not size. 512 and 1020 are even but above the
    // limit of 510, so both conditions are needed.
    const Row rows[] = {{-2, false}, {0, false},   {1, true},    {2, true},    {3, false},
                        {4, true},   {255, false}, {256, true},  {508, true},  {509, false},
                        {510, true}, {511, false}, {512, false}, {1020, false}};
    for (ChipFamily family : {ChipFamily::Zephan, ChipFamily::Nimb})
        for (const Row& r : rows)
            EXPECT_EQ(IsClockDivisor(FamilyConstantsOf(family), r.d), r.ok) << r.d;
}

// Every clock row of a first-family chip against the chip's own settings.
TEST_F(ChipClocksTest, FirstFamilyClockRows) {
    chip c(0, 0, 0);
    // The kept values are off on purpose: 12000 / 4 is 3000 but 2500 is stored, and 12000 / 16 is
    // 750 but 700 is stored. Each expectation below therefore shows which of the two sources a
    // call uses.
    c.SetZephanMasterClockFrequency(12000);
    c.SetZephanSystemDivisor(4);
    c.SetZephanSystemClockFrequency(2500); // kept apart from master / divisor (3000)
    c.SetZephanChopperDivisor(16);
    c.SetZephanChopperClockFrequency(700);
    const double divisors[4] = {1, 2, 6, 510};
    for (int k = 0; k < 4; ++k)
        c.SetZephanClockDivisor(k, divisors[k]);
    const ChipClocks& clocks = c.Clocks();

    EXPECT_EQ(clocks.MasterFrequency(), 12000);
    EXPECT_STREQ(clocks.MasterClockPin(), "DCLK");
    // The view reads the chip at each call, so a change made after the reference was taken is seen
    // at once. In this family the master clock pin depends on the programming mode.
    c.ProgrammingMode = 1;
    EXPECT_STREQ(clocks.MasterClockPin(), "ACLK");

    struct SystemRow {
        int system;
        double frequency, divisor;
        const char* name;
    };
    // The family has system clock 1 alone. An absent one gives frequency 0, divisor 0 and an empty
    // name, not a null pointer.
    for (const SystemRow& r :
         {SystemRow{0, 0, 0, ""}, SystemRow{1, 2500, 4, "sys"}, SystemRow{2, 0, 0, ""}}) {
        EXPECT_EQ(clocks.HasSystemClock(r.system), r.system == 1) << r.system;
        EXPECT_EQ(clocks.SystemFrequency(r.system), r.frequency) << r.system;
        EXPECT_EQ(clocks.SystemDivisor(r.system), r.divisor) << r.system;
        EXPECT_STREQ(clocks.SystemClockName(r.system), r.name);
    }
    EXPECT_EQ(clocks.SystemFrequencyFromMaster(1), 3000);

    struct ClockRow {
        int clock;
        bool present;
        double divisor, frequency, fromMaster;
    };
    // Clock 2 shows both sources: 2500 / 6 from the kept system frequency and 3000 / 6 = 500 from
    // the master. An absent clock has divisor 0, so its frequencies come out infinite; callers
    // need to ask HasClock first.
    const ClockRow rows[] = {
        {-1, false, 0, INFINITY, INFINITY},
        {0, true, 1, 2500, 3000},
        {1, true, 2, 1250, 1500},
        {2, true, 6, 2500.0 / 6, 500},
        {3, true, 510, 2500.0 / 510, 3000.0 / 510},
        {4, false, 0, INFINITY, INFINITY},
        {5, false, 0, INFINITY, INFINITY},
    };
    for (const ClockRow& r : rows) {
        SCOPED_TRACE(r.clock);
        EXPECT_EQ(clocks.HasClock(r.clock), r.present);
        EXPECT_EQ(clocks.ClockDivisor(r.clock), r.divisor);
        EXPECT_EQ(clocks.ClockDivisor(r.clock), c.GetZephanClockDivisor(r.clock));
        EXPECT_EQ(clocks.SystemClockOf(r.clock), 1);
        // The base frequency is given for absent clocks as well, because every clock number maps
        // to system clock 1 here.
        EXPECT_EQ(clocks.ClockBaseFrequency(r.clock), 2500);
        EXPECT_EQ(clocks.ClockFrequency(r.clock), r.frequency);
        EXPECT_EQ(clocks.ClockFrequencyFromMaster(r.clock), r.fromMaster);
        EXPECT_FALSE(clocks.HasPhaseDelay(r.clock));
        EXPECT_EQ(clocks.DelayPeriods(r.clock), 0);
    }

    EXPECT_EQ(clocks.ChopperDivisor(), 16);
    EXPECT_EQ(clocks.ChopperFrequency(), 700);
    EXPECT_EQ(clocks.ChopperFrequencyFromMaster(), 750);
    // This family ignores which system clocks are in use and simulates at the kept 2500, not at
    // the calculated 3000.
    for (SystemClockUse use : {SystemClockUse{false, false}, SystemClockUse{true, true}})
        EXPECT_EQ(clocks.SimulationFrequency(use), 2500);
}

// Every clock row of a second-family chip against the chip's own settings.
TEST_F(ChipClocksTest, SecondFamilyClockRows) {
    chip c(9, 0, 0);
    c.SetNimbMasterClockFrequency(24000);
    c.SetNimbSys1Divisor(4);
    c.SetNimbSys1ClockFrequency(6000);
    c.SetNimbSys2Divisor(6);
    // Only system clock 2 and the chopper are stored out of step with the master; system clock 1
    // fits, since 24000 / 4 = 6000.
    c.SetNimbSys2ClockFrequency(3000); // kept apart from master / divisor (4000)
    c.SetNimbChopperDivisor(8);
    c.SetNimbChopperClockFrequency(2000);
    c.SetNimbClock4DelayPeriods(3);
    c.SetNimbClock5DelayPeriods(7);
    const double divisors[6] = {1, 2, 4, 10, 12, 510};
    for (int k = 0; k < 6; ++k) {
        c.SetNimbClockDivisor(k, divisors[k]);
        // Base 1 selects system clock 1 and base 0 system clock 2, so clocks 0, 2 and 4 run from
        // the first and 1, 3 and 5 from the second.
        c.SetNimbClockSystemBase(k, k % 2 == 0 ? 1 : 0);
    }
    const ChipClocks& clocks = c.Clocks();

    EXPECT_EQ(clocks.MasterFrequency(), 24000);
    EXPECT_STREQ(clocks.MasterClockPin(), "ACLK");
    c.ProgrammingMode = 1;
    EXPECT_STREQ(clocks.MasterClockPin(), "ACLK");

    struct SystemRow {
        int system;
        double frequency, divisor, fromMaster;
        const char* name;
    };
    // NAN marks rows without an expected value. It equals nothing, so using it in a comparison by
    // mistake would fail; these rows are tested for infinity instead.
    for (const SystemRow& r : {SystemRow{0, 0, 0, NAN, ""}, SystemRow{1, 6000, 4, 6000, "sys1"},
                               SystemRow{2, 3000, 6, 4000, "sys2"}, SystemRow{3, 0, 0, NAN, ""}}) {
        SCOPED_TRACE(r.system);
        EXPECT_EQ(clocks.HasSystemClock(r.system), r.system == 1 || r.system == 2);
        EXPECT_EQ(clocks.SystemFrequency(r.system), r.frequency);
        EXPECT_EQ(clocks.SystemDivisor(r.system), r.divisor);
        EXPECT_STREQ(clocks.SystemClockName(r.system), r.name);
        if (clocks.HasSystemClock(r.system))
            EXPECT_EQ(clocks.SystemFrequencyFromMaster(r.system), r.fromMaster);
        else
            EXPECT_TRUE(std::isinf(clocks.SystemFrequencyFromMaster(r.system)));
    }

    struct ClockRow {
        int clock;
        bool present;
        int system;
        double divisor, frequency, fromMaster;
        bool delayed;
        double periods;
    };
    // Clock 3 runs from system clock 2: 3000 / 10 = 300 with the kept frequency, 24000 / 6 / 10 =
    // 400 from the master. Clocks -1 and 6 do not exist, yet they report system clock 2, so that
    // answer does not prove a clock is present. Clocks 4 and 5 are the ones with a phase delay.
    const ClockRow rows[] = {
        {-1, false, 2, 0, INFINITY, INFINITY, false, 0},
        {0, true, 1, 1, 6000, 6000, false, 0},
        {1, true, 2, 2, 1500, 2000, false, 0},
        {2, true, 1, 4, 1500, 1500, false, 0},
        {3, true, 2, 10, 300, 400, false, 0},
        {4, true, 1, 12, 500, 500, true, 3},
        {5, true, 2, 510, 3000.0 / 510, 4000.0 / 510, true, 7},
        {6, false, 2, 0, INFINITY, INFINITY, false, 0},
    };
    for (const ClockRow& r : rows) {
        SCOPED_TRACE(r.clock);
        EXPECT_EQ(clocks.HasClock(r.clock), r.present);
        EXPECT_EQ(clocks.ClockDivisor(r.clock), r.divisor);
        EXPECT_EQ(clocks.ClockDivisor(r.clock), c.GetNimbClockDivisor(r.clock));
        EXPECT_EQ(clocks.SystemClockOf(r.clock), r.system);
        EXPECT_EQ(clocks.ClockBaseFrequency(r.clock), r.system == 1 ? 6000 : 3000);
        EXPECT_EQ(clocks.ClockFrequency(r.clock), r.frequency);
        EXPECT_EQ(clocks.ClockFrequencyFromMaster(r.clock), r.fromMaster);
        EXPECT_EQ(clocks.HasPhaseDelay(r.clock), r.delayed);
        EXPECT_EQ(clocks.DelayPeriods(r.clock), r.periods);
    }

    EXPECT_EQ(clocks.ChopperDivisor(), 8);
    EXPECT_EQ(clocks.ChopperFrequency(), 2000);
    EXPECT_EQ(clocks.ChopperFrequencyFromMaster(), 3000);

    struct UseRow {
        SystemClockUse use;
        double sys1Divisor;
        double expected;
    };
    // The result is the master divided by the greatest common divisor of the divisors in use: 4
    // and 6 give 24000 / 2 = 12000, 9 and 6 give 24000 / 3 = 8000. Divisors are cut to whole
    // numbers first, so 4.9 counts as 4. One that ends up below 1 makes the result the master
    // frequency, which is also the answer when neither system clock is used. The kept 3000 plays
    // no part, as system clock 2 alone gives 4000.
    const UseRow uses[] = {
        {{false, false}, 4, 24000},  {{true, false}, 4, 6000},   {{false, true}, 4, 4000},
        {{true, true}, 4, 12000},    {{true, true}, 9, 8000},    {{true, false}, 0, 24000},
        {{true, false}, 0.5, 24000}, {{true, false}, 4.9, 6000}, {{true, true}, 0, 24000},
    };
    for (const UseRow& r : uses) {
        // System clock 2 keeps its divisor of 6 in all rows; this is the one setting that changes.
        c.SetNimbSys1Divisor(r.sys1Divisor);
        EXPECT_EQ(clocks.SimulationFrequency(r.use), r.expected)
            << r.use.sys1 << r.use.sys2 << " " << r.sys1Divisor;
        EXPECT_EQ(GetChipClockFrequency(c, r.use), r.expected);
    }
}

// The changes keep the kept frequencies with their divisors, as the settings do.
TEST_F(ChipClocksTest, ChangesSetTheFamilysOwnSettings) {
    chip z(0, 0, 0);
    z.SetZephanSystemDivisor(4);
    z.SetZephanChopperDivisor(8);
    // A new master frequency recalculates the dependent ones from the divisors already set: 16000
    // / 4 = 4000 and 16000 / 8 = 2000. The plain setters used before this do not, so the divisors
    // have to be in place first.
    z.Clocks().SetMasterFrequency(16000);
    EXPECT_EQ(z.GetZephanMasterClockFrequency(), 16000);
    EXPECT_EQ(z.GetZephanSystemClockFrequency(), 4000);
    EXPECT_EQ(z.GetZephanChopperClockFrequency(), 2000);
    z.Clocks().SetSystemDivisor(1, 2);
    EXPECT_EQ(z.GetZephanSystemDivisor(), 2);
    EXPECT_EQ(z.GetZephanSystemClockFrequency(), 8000);
    z.Clocks().SetSystemDivisor(2, 8); // the first family has no system clock 2
    EXPECT_EQ(z.GetZephanSystemDivisor(), 2);
    EXPECT_EQ(z.GetZephanSystemClockFrequency(), 8000);
    z.Clocks().SetClockDivisor(3, 6);
    // Clock 4 does not exist in this family. The change is dropped, and the getter goes on giving
    // 0 for it.
    z.Clocks().SetClockDivisor(4, 6);
    EXPECT_EQ(z.GetZephanClockDivisor(3), 6);
    EXPECT_EQ(z.GetZephanClockDivisor(4), 0);
    // With a single system clock there is nothing to choose, so the request has no effect.
    z.Clocks().SetSystemClockOf(0, 2);
    EXPECT_EQ(z.Clocks().SystemClockOf(0), 1);

    chip n(11, 0, 0);
    n.SetNimbSys1Divisor(4);
    n.SetNimbSys2Divisor(8);
    n.SetNimbChopperDivisor(2);
    n.SetNimbChopperClockFrequency(123);
    n.Clocks().SetMasterFrequency(16000);
    EXPECT_EQ(n.GetNimbMasterClockFrequency(), 16000);
    EXPECT_EQ(n.GetNimbSys1ClockFrequency(), 4000);
    EXPECT_EQ(n.GetNimbSys2ClockFrequency(), 2000);
    EXPECT_EQ(n.GetNimbChopperClockFrequency(), 8000); // not left at what it was
    // Each change must touch its own system clock alone: 16000 / 2 = 8000 for the first and 16000
    // / 16 = 1000 for the second. The third call names a system clock that does not exist and must
    // alter neither.
    n.Clocks().SetSystemDivisor(1, 2);
    n.Clocks().SetSystemDivisor(2, 16);
    n.Clocks().SetSystemDivisor(3, 32);
    EXPECT_EQ(n.GetNimbSys1Divisor(), 2);
    EXPECT_EQ(n.GetNimbSys1ClockFrequency(), 8000);
    EXPECT_EQ(n.GetNimbSys2Divisor(), 16);
    EXPECT_EQ(n.GetNimbSys2ClockFrequency(), 1000);
    n.Clocks().SetClockDivisor(5, 6);
    n.Clocks().SetClockDivisor(6, 6);
    EXPECT_EQ(n.GetNimbClockDivisor(5), 6);
    EXPECT_EQ(n.GetNimbClockDivisor(6), 0);
    // The view counts system clocks from 1 while the chip stores a base of 0 or 1, so system clock
    // 2 is stored as 0 and system clock 1 as 1.
    n.Clocks().SetSystemClockOf(5, 2);
    EXPECT_EQ(n.GetNimbClockSystemBase(5), 0);
    EXPECT_EQ(n.Clocks().SystemClockOf(5), 2);
    n.Clocks().SetSystemClockOf(5, 1);
    EXPECT_EQ(n.GetNimbClockSystemBase(5), 1);
    EXPECT_EQ(n.Clocks().SystemClockOf(5), 1);
}

} // namespace

namespace {

// The simulation clock asks the CAMs' use of the system clocks only where it depends on it.
TEST_F(ChipClocksTest, SimulationClockAsksTheUseOnlyOfTheSecondFamily) {
    chip z(0, 0, 0), n(9, 0, 0);
    z.SetZephanSystemClockFrequency(1500);
    n.SetNimbMasterClockFrequency(24000);
    n.SetNimbSys1Divisor(4);
    n.SetNimbSys2Divisor(6);
    EXPECT_EQ(n.Clocks().SimulationFrequency(), 24000); // no service: neither is used
    // The destructor runs on every way out of the test, including the early return of a failed
    // ASSERT, so the callback does not stay in the shared services for later tests.
    struct ServicesReset {
        ~ServicesReset() { Singleton<ChipServices>::Reset(); }
    } reset;
    std::vector<const chip*> asked;
    // Stands in for the real count of CAM clock use: it records which chip was asked about and
    // says that system clock 2 alone is used.
    Singleton<ChipServices>::Instance().systemClockUse = [&asked](const chip& c) {
        asked.push_back(&c);
        return SystemClockUse{false, true};
    };
    EXPECT_EQ(z.Clocks().SimulationFrequency(), 1500);
    EXPECT_TRUE(asked.empty());
    // 24000 / 6 = 4000, so the answer of the callback has reached the calculation.
    EXPECT_EQ(n.Clocks().SimulationFrequency(), 4000);
    // Must be an ASSERT, because the next line reads the first element.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], &n);
    // The free function asks for every chip, as the editor's clock read-out did.
    EXPECT_EQ(GetChipClockFrequency(z), 1500);
    // The callback ran for the first-family chip too, although its result does not depend on the
    // answer.
    EXPECT_EQ(asked.size(), 2u);
}

} // namespace
