// The clocks of a chip as its device family has them, and the family's constants.
//
// Every chip has a master clock. Its system clocks (one in the first family, two
// in the second) divide the master clock; each of its chip clocks (four in the
// first family, six in the second) divides one system clock; the chopper clock
// divides the master clock. The chip keeps the settings of both families
// (circuit/chip.h); chip::Clocks() is the view of its own family, one
// implementation per family, and code that needs a family's fact asks the view
// (or FamilyConstants of a family) instead of branching on the family.
//
// Numbering: chip clocks 0 .. ClockCount() - 1; system clocks 1 .. SystemClockCount()
// (the first family's one system clock is system clock 1).
//
// Two frequencies of a system clock are told apart: the one the chip keeps
// (SystemFrequency: set together with the divisor by the settings sheets and the
// automation interface, saved in the circuit file and read back as saved) and the
// master clock divided by the system divisor (SystemFrequencyFromMaster). They
// agree unless a circuit file carries a system frequency that its master and
// divisor do not give; the design checks name which of the two each of them
// judges. The same holds for the chopper clock.
//
// Units: frequencies in kHz; divisors are whole numbers kept as doubles. The
// frequencies divide as they are: a divisor of 0 gives an infinite (or not a
// number) frequency, which a caller that shows or compares one guards against.
#pragma once

#include <memory>

#include "circuit/ChipTypes.h"

class chip;

// Which system clocks the CAMs use (for the simulation clock of a chip).
struct SystemClockUse {
    bool sys1 = false;
    bool sys2 = false;
};

// The constants of a device family.
struct FamilyConstants {
    ChipFamily family;
    const char* name;        // "Zephan", "Nimb" (GetChipFamilyName)
    const char* productName; // "KorvaneZephan", "KorvaneNimb": also its CAM library folder
    int clockCount;          // chip clocks 0 .. clockCount - 1
    int systemClockCount;    // system clocks 1 .. systemClockCount
    // Whether the user sets the chopper clock as a clock of its own (the
    // automation interface's Chopper Clock); the second family's chopper
    // divisor is a setting of its sheet only.
    bool userChopperClock;
    // Whether chip clocks 4 and 5 can start after a delay (the phase delay).
    bool phaseDelayClocks;
    // The highest divisor of a system or chip clock divider; a divisor is 1 or
    // an even number from 2 to it (IsClockDivisor).
    int maxClockDivisor;
    // The longest start delay of chip clocks 4 and 5, in master periods: the
    // chip's register holds it in one byte (0 for a family without the delay).
    int maxClockDelayPeriods;
    double supplyVolts;   // the chip's supply, the top of its IO pins' range
    double midLevelVolts; // the analogue mid-level (ground) of its signals
    // The offset in the configuration memory image of the byte that selects
    // CAB 1's clocks; CAB n's is 64 x (n - 1) bytes after it.
    int cabClockSelectByte;
};

// The constants of the family.
const FamilyConstants& FamilyConstantsOf(ChipFamily family);
// The constants of a part number's family; the first family's for a type outside 0..12.
const FamilyConstants& FamilyConstantsOfType(int chipType);
// Whether d is a divisor that a system or chip clock divider takes (1, or even up
// to the family's maxClockDivisor).
bool IsClockDivisor(const FamilyConstants& family, int d);
// What the user is told of a divisor that a divider does not take.
inline constexpr const char kInvalidClockDividerText[] = "Invalid clock divider.";
// Whether a start delay of chip clocks 4 and 5 (in master periods) is one that
// the chip's register holds: its whole part 0 to the family's
// maxClockDelayPeriods (the register and the simulation take the whole part).
bool IsClockDelay(const FamilyConstants& family, double periods);
// What the user is told of a delay that the register does not hold.
inline constexpr const char kInvalidClockDelayText[] = "Invalid clock delay.";

class ChipClocks {
public:
    virtual ~ChipClocks() = default;

    virtual const FamilyConstants& Constants() const = 0;
    int ClockCount() const { return Constants().clockCount; }
    int SystemClockCount() const { return Constants().systemClockCount; }
    // 0 <= clock < ClockCount().
    bool HasClock(int clock) const { return clock >= 0 && clock < ClockCount(); }
    // 1 <= system <= SystemClockCount().
    bool HasSystemClock(int system) const { return system >= 1 && system <= SystemClockCount(); }

    // ---- master clock ----
    virtual double MasterFrequency() const = 0;
    // The name of the master clock's input pin: "ACLK", or "DCLK" for a first-
    // family chip in programming mode 0.
    virtual const char* MasterClockPin() const = 0;

    // ---- system clocks (1 .. SystemClockCount(); 0 for any other) ----
    virtual double SystemFrequency(int system) const = 0;
    virtual double SystemDivisor(int system) const = 0;
    double SystemFrequencyFromMaster(int system) const {
        return MasterFrequency() / SystemDivisor(system);
    }
    // "sys" for the first family's system clock, "sys1" and "sys2" for the
    // second family's; "" for any other.
    virtual const char* SystemClockName(int system) const = 0;

    // ---- chip clocks ----
    // The divisor of a chip clock; 0 outside 0 .. ClockCount() - 1.
    virtual double ClockDivisor(int clock) const = 0;
    // The system clock a chip clock divides: always 1 in the first family; 1 or 2
    // by the clock's system base in the second (2 for a clock it does not have).
    virtual int SystemClockOf(int clock) const = 0;
    // The kept frequency of the clock's system clock.
    double ClockBaseFrequency(int clock) const { return SystemFrequency(SystemClockOf(clock)); }
    // The clock's frequency from the kept system frequency: ClockBaseFrequency / ClockDivisor.
    double ClockFrequency(int clock) const {
        return ClockBaseFrequency(clock) / ClockDivisor(clock);
    }
    // The clock's frequency from the master clock: SystemFrequencyFromMaster / ClockDivisor.
    double ClockFrequencyFromMaster(int clock) const {
        return SystemFrequencyFromMaster(SystemClockOf(clock)) / ClockDivisor(clock);
    }
    // Whether the clock can start after a delay (the second family's clocks 4
    // and 5), and the delay in the clock's master periods (0 for any other clock).
    virtual bool HasPhaseDelay(int clock) const = 0;
    virtual double DelayPeriods(int clock) const = 0;

    // ---- chopper clock ----
    virtual double ChopperDivisor() const = 0;
    virtual double ChopperFrequency() const = 0; // as kept
    double ChopperFrequencyFromMaster() const { return MasterFrequency() / ChopperDivisor(); }

    // ---- the simulation's clock of the chip ----
    // First family: the kept system frequency. Second family: the master clock
    // divided by the system 1 divisor when only system clock 1 is in use, by the
    // system 2 divisor when only that one is, by the greatest common divisor of
    // both when both are, and by 1 when neither is (a divisor below 1 counts as 1).
    virtual double SimulationFrequency(const SystemClockUse& use) const = 0;
    // The same with the use that ChipServices::systemClockUse reports, asked only
    // by the second family (whose CAMs the question walks).
    virtual double SimulationFrequency() const = 0;

    // ---- changes ----
    // Sets the master clock and the kept frequencies of the system clocks and the
    // chopper clock from it, as the chip settings sheets do.
    virtual void SetMasterFrequency(double f) = 0;
    // Sets a system clock's divisor and its kept frequency (master / d); nothing
    // for a system clock the family lacks.
    virtual void SetSystemDivisor(int system, double d) = 0;
    // Sets a chip clock's divisor; nothing outside 0 .. ClockCount() - 1.
    virtual void SetClockDivisor(int clock, double d) = 0;
    // Sets the system clock (1 or 2) a chip clock divides; nothing in a family
    // with one system clock.
    virtual void SetSystemClockOf(int clock, int system) = 0;
    // Sets a chip clock's start delay in periods; nothing for a clock without one.
    virtual void SetDelayPeriods(int clock, double periods) = 0;
    // Sets the chopper divisor and the chopper clock's kept frequency (master / d).
    virtual void SetChopperDivisor(double d) = 0;
};

// The family's view of the chip's clocks (what chip::Clocks() gives).
std::unique_ptr<ChipClocks> MakeChipClocks(chip& c);
