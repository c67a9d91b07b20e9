/*
 * Gives a chip's clock settings one interface over two sets of chip accessors, with one
 * implementation per device family. MakeChipClocks picks the implementation from the chip's
 * family; a view holds a reference to the chip and no clock values of its own, so reads and
 * changes go straight to the chip. The setters that change the master clock, a system divisor or
 * the chopper divisor also rewrite the kept frequencies that follow from it. The free functions at
 * the end look up a family's constants and check divisors and delays against their limits.
 */
#include "circuit/ChipClocks.h"

#include <cstdint>

#include "circuit/chip.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"

namespace {

// The values are positional and follow the field order of FamilyConstants, so a field added there
// must be added here and in kNimb at the same place. The last one is the clock select byte of CAB
// 1: CAB 3's lies at 127 + 64 x 2 = 255.
constexpr FamilyConstants kZephan{
    ChipFamily::Zephan, "Zephan", "KorvaneZephan", 4, 1, true, false, 510, 0, 5.0, 2.0, 127};
constexpr FamilyConstants kNimb{
    ChipFamily::Nimb, "Nimb", "KorvaneNimb", 6, 2, false, true, 510, 255, 3.3, 1.5, 128};

// The first family: one system clock, four chip clocks, a chopper clock of the user's.
class ZephanClocks final : public ChipClocks {
public:
    explicit ZephanClocks(chip& c) : m_chip(c) {}

    const FamilyConstants& Constants() const override { return kZephan; }
    double MasterFrequency() const override { return m_chip.GetZephanMasterClockFrequency(); }
    const char* MasterClockPin() const override {
        return m_chip.ProgrammingMode != 0 ? "ACLK" : "DCLK";
    }
    double SystemFrequency(int system) const override {
        return system == 1 ? m_chip.GetZephanSystemClockFrequency() : 0.0;
    }
    double SystemDivisor(int system) const override {
        return system == 1 ? m_chip.GetZephanSystemDivisor() : 0.0;
    }
    const char* SystemClockName(int system) const override { return system == 1 ? "sys" : ""; }
    double ClockDivisor(int clock) const override { return m_chip.GetZephanClockDivisor(clock); }
    int SystemClockOf(int) const override { return 1; }
    bool HasPhaseDelay(int) const override { return false; }
    double DelayPeriods(int) const override { return 0.0; }
    double ChopperDivisor() const override { return m_chip.GetZephanChopperDivisor(); }
    double ChopperFrequency() const override { return m_chip.GetZephanChopperClockFrequency(); }
    double SimulationFrequency(const SystemClockUse&) const override {
        return m_chip.GetZephanSystemClockFrequency();
    }
    double SimulationFrequency() const override { return m_chip.GetZephanSystemClockFrequency(); }

    // The divisors stay as they are and the kept frequencies are worked out again: 16000 kHz with
    // a system divisor of 4 keeps 4000 kHz. Chip clocks need no update, because ClockFrequency
    // derives theirs on demand.
    void SetMasterFrequency(double f) override {
        m_chip.SetZephanMasterClockFrequency(f);
        m_chip.SetZephanSystemClockFrequency(f / m_chip.GetZephanSystemDivisor());
        m_chip.SetZephanChopperClockFrequency(f / m_chip.GetZephanChopperDivisor());
    }
    void SetSystemDivisor(int system, double d) override {
        if (system != 1)
            return;
        m_chip.SetZephanSystemDivisor(d);
        m_chip.SetZephanSystemClockFrequency(m_chip.GetZephanMasterClockFrequency() / d);
    }
    void SetClockDivisor(int clock, double d) override { m_chip.SetZephanClockDivisor(clock, d); }
    void SetSystemClockOf(int, int) override {}
    void SetDelayPeriods(int, double) override {}
    void SetChopperDivisor(double d) override {
        m_chip.SetZephanChopperDivisor(d);
        m_chip.SetZephanChopperClockFrequency(m_chip.GetZephanMasterClockFrequency() / d);
    }

private:
    chip& m_chip;
};

// The second family: two system clocks, six chip clocks (4 and 5 with a start delay).
class NimbClocks final : public ChipClocks {
public:
    explicit NimbClocks(chip& c) : m_chip(c) {}

    const FamilyConstants& Constants() const override { return kNimb; }
    double MasterFrequency() const override { return m_chip.GetNimbMasterClockFrequency(); }
    const char* MasterClockPin() const override { return "ACLK"; }
    double SystemFrequency(int system) const override {
        return system == 1   ? m_chip.GetNimbSys1ClockFrequency()
               : system == 2 ? m_chip.GetNimbSys2ClockFrequency()
                             : 0.0;
    }
    double SystemDivisor(int system) const override {
        return system == 1   ? m_chip.GetNimbSys1Divisor()
               : system == 2 ? m_chip.GetNimbSys2Divisor()
                             : 0.0;
    }
    const char* SystemClockName(int system) const override {
        return system == 1 ? "sys1" : system == 2 ? "sys2" : "";
    }
    double ClockDivisor(int clock) const override { return m_chip.GetNimbClockDivisor(clock); }
    int SystemClockOf(int clock) const override {
        return m_chip.GetNimbClockSystemBase(clock) != 0 ? 1 : 2;
    }
    bool HasPhaseDelay(int clock) const override { return clock == 4 || clock == 5; }
    double DelayPeriods(int clock) const override {
        return clock == 4   ? m_chip.GetNimbClock4DelayPeriods()
               : clock == 5 ? m_chip.GetNimbClock5DelayPeriods()
                            : 0.0;
    }
    double ChopperDivisor() const override { return m_chip.GetNimbChopperDivisor(); }
    double ChopperFrequency() const override { return m_chip.GetNimbChopperClockFrequency(); }
    // With divisors 4 and 6 both in use the common divisor is 2, so a 16000 kHz master gives 8000
    // kHz, which is 2 and 3 times the two system clocks.
    double SimulationFrequency(const SystemClockUse& use) const override {
        // The range is tested before the cast because converting a double outside the 32-bit range
        // is undefined. NaN fails the comparison and counts as 1; 6.9 becomes 6.
        auto whole = [](double d) {
            return d >= 1 && d < 4294967296.0 ? static_cast<std::uint32_t>(d) : 1u;
        };
        std::uint32_t divisor = 1;
        if (use.sys1 && use.sys2)
            divisor = Gcd(whole(m_chip.GetNimbSys1Divisor()), whole(m_chip.GetNimbSys2Divisor()));
        else if (use.sys1)
            divisor = whole(m_chip.GetNimbSys1Divisor());
        else if (use.sys2)
            divisor = whole(m_chip.GetNimbSys2Divisor());
        if (divisor == 0)
            divisor = 1;
        return m_chip.GetNimbMasterClockFrequency() / divisor;
    }
    double SimulationFrequency() const override {
        // The callback may be unset; neither system clock then counts as used and the result is
        // the master frequency.
        auto& use = Singleton<ChipServices>::Instance().systemClockUse;
        return SimulationFrequency(use ? use(m_chip) : SystemClockUse{});
    }

    void SetMasterFrequency(double f) override {
        m_chip.SetNimbMasterClockFrequency(f);
        m_chip.SetNimbSys1ClockFrequency(f / m_chip.GetNimbSys1Divisor());
        m_chip.SetNimbSys2ClockFrequency(f / m_chip.GetNimbSys2Divisor());
        m_chip.SetNimbChopperClockFrequency(f / m_chip.GetNimbChopperDivisor());
    }
    void SetSystemDivisor(int system, double d) override {
        const double f = m_chip.GetNimbMasterClockFrequency() / d;
        if (system == 1) {
            m_chip.SetNimbSys1Divisor(d);
            m_chip.SetNimbSys1ClockFrequency(f);
        } else if (system == 2) {
            m_chip.SetNimbSys2Divisor(d);
            m_chip.SetNimbSys2ClockFrequency(f);
        }
    }
    void SetClockDivisor(int clock, double d) override { m_chip.SetNimbClockDivisor(clock, d); }
    // The choice goes to the chip as a flag, 1 for system clock 1 and 0 for system clock 2, which
    // SystemClockOf reads back. A system number other than 1 ends up as system clock 2.
    void SetSystemClockOf(int clock, int system) override {
        m_chip.SetNimbClockSystemBase(clock, system == 1 ? 1 : 0);
    }
    void SetDelayPeriods(int clock, double periods) override {
        if (clock == 4)
            m_chip.SetNimbClock4DelayPeriods(periods);
        else if (clock == 5)
            m_chip.SetNimbClock5DelayPeriods(periods);
    }
    void SetChopperDivisor(double d) override {
        m_chip.SetNimbChopperDivisor(d);
        m_chip.SetNimbChopperClockFrequency(m_chip.GetNimbMasterClockFrequency() / d);
    }

private:
    chip& m_chip;
};

} // namespace

const FamilyConstants& FamilyConstantsOf(ChipFamily family) {
    return family == ChipFamily::Nimb ? kNimb : kZephan;
}

const FamilyConstants& FamilyConstantsOfType(int chipType) {
    const ChipTypeInfo* info = GetChipTypeInfo(chipType);
    return FamilyConstantsOf(info ? info->family : ChipFamily::Zephan);
}

// Takes 1, 2, 4 and so on to 510 in both families. The lower bound of 2 matters because 0 and
// negative even numbers also pass the remainder test.
bool IsClockDivisor(const FamilyConstants& family, int d) {
    return d == 1 || (d >= 2 && d <= family.maxClockDivisor && d % 2 == 0);
}

// With a limit of 255, 255.9 passes and 256 does not; with the first family's limit of 0, delays
// from 0 to below 1 pass. A negative fraction such as -0.5 fails although its whole part is 0.
bool IsClockDelay(const FamilyConstants& family, double periods) {
    // Its whole part is what the chip holds (false for NaN).
    return periods >= 0 && periods < family.maxClockDelayPeriods + 1;
}

// The view refers to the chip, which must outlive it. The family is asked only here, so a view
// does not follow a later change of family.
std::unique_ptr<ChipClocks> MakeChipClocks(chip& c) {
    if (c.GetFamily() == ChipFamily::Nimb)
        return std::make_unique<NimbClocks>(c);
    return std::make_unique<ZephanClocks>(c);
}
