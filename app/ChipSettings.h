// Active Chip Settings (command 33027, also a double click on a chip): the
// clock settings and options of the active chip, edited in the settings sheet
// of its family, and what accepting or cancelling the sheet does to the chip
// and its CAMs.
//
// The sheets are windows (app/ui/ChipSettingsDlg.h); they reach this code
// through ChipSettingsEditor, which tests replace with a scripted one. The
// values a sheet shows and edits are the plain structs below: filled from the
// chip before the sheet runs, stored back after OK.
//
// Units: frequencies in kHz, divisors whole numbers (the chip keeps them as
// doubles).
#pragma once

#include "circuit/ChipRouting.h"

#include <array>
#include <string>

class SchematicSheet;
class chip;

// The first family's sheet (part indices 0 to 8).
struct ZephanChipSettings {
    std::string masterFrequency; // "%f" of the master clock, kHz
    std::array<int, 4> clockDivisor{1, 1, 1, 1};
    int chopperDivisor = 1;
    int systemDivisor = 1;
    bool LowPower = false;
    bool DINEnable = false;
    bool CFGFLG_ACTIVATE_Enable = false;
    bool DOUTCLKEnable = false;
    bool XtalOscEnable = false;
    bool VMREnable = false;
    bool VREFPlusAndMinusEnable = false;
    int ProgrammingMode = 0;
};

// The second family's sheet (part indices 9 to 12).
struct NimbChipSettings {
    std::string masterFrequency; // "%f" of the master clock, kHz
    int sys1Divisor = 1;
    int sys2Divisor = 1;
    std::array<bool, 6> clockSystemBase{}; // true: system clock 1, false: system clock 2
    std::array<int, 6> clockDivisor{1, 1, 1, 1, 1, 1};
    int clock4DelayPeriods = 0;
    int clock5DelayPeriods = 0;
    int chopperDivisor = 1;
    int clockSetting = 0; // the further integer clock setting
    int ProgrammingMode = 0;
    bool VMREnable = false;
    bool VREFPlusAndMinusEnable = false;
    bool CFGFLG_ACTIVATE_Enable = false;
    bool WatchdogEnable = false;
    bool UseOffsetNulling = false;
};

// ---- the divisors a sheet accepts ----
// The chip's register of a system or chip clock divider holds the divisor
// halved, so the chip divides by 1 or by an even number only (IsClockDivisor);
// the sheets' fields of those divisors take no other on OK. The chopper divisor
// (a choice of the chip's table) takes what it offers. The field names are the
// sheets' object names.
inline constexpr const char kSystemDivisorField[] = "systemDivisor"; // first family
inline constexpr const char kSys1DivisorField[] = "sys1Divisor";     // second family
inline constexpr const char kSys2DivisorField[] = "sys2Divisor";
inline constexpr const char* kClockDivisorFields[6] = {"clockDivisor0", "clockDivisor1",
                                                       "clockDivisor2", "clockDivisor3",
                                                       "clockDivisor4", "clockDivisor5"};

// The field of the first halved divisor that the chip cannot divide by (in the
// order the sheet shows them); null when the chip takes all of them.
const char* FirstInvalidDivisor(const ZephanChipSettings& s);
const char* FirstInvalidDivisor(const NimbChipSettings& s);
// The chip's registers of the start delays of clocks 4 and 5 (second family)
// hold them in one byte (IsClockDelay); the sheet's delay fields take no
// longer delay on OK.
inline constexpr const char* kClockDelayFields[2] = {"clock4DelayPeriods",
                                                     "clock5DelayPeriods"};
// The field of the first delay that the chip's register cannot hold; null when
// it holds both.
const char* FirstInvalidDelay(const NimbChipSettings& s);
// The divisor that a divisor field's arrows reach from d in that many steps
// (negative: down): through 1, 2, 4, 6 ... and no further than 1 and largest.
// An odd d from a file steps to its even neighbour.
int StepClockDivisor(int d, int steps, int largest);

// Whether the part index uses the first family's sheet (0 to 8).
bool UsesZephanSettingsSheet(int chipType);

ZephanChipSettings ReadZephanChipSettings(const chip& c);
NimbChipSettings ReadNimbChipSettings(const chip& c);
// Store what an accepted sheet holds: the master frequency when its text is a
// number (else the chip keeps its own, which the derived clocks then use), the
// system and chopper clock frequencies derived from it, the divisors, choices
// and options.
void StoreZephanChipSettings(chip& c, const ZephanChipSettings& s);
void StoreNimbChipSettings(chip& c, const NimbChipSettings& s);

// Runs a sheet modally over the values; true for OK.
class ChipSettingsEditor {
public:
    virtual ~ChipSettingsEditor() = default;
    virtual bool EditZephan(const chip& c, const std::string& caption,
                            ZephanChipSettings& settings) = 0;
    virtual bool EditNimb(const chip& c, const std::string& caption,
                          NimbChipSettings& settings) = 0;
};

struct ChipSettingsOutcome {
    chip* target = nullptr; // the chip whose settings ran; null without chips
    bool accepted = false;  // OK was chosen
    // The routing run of the resource meter's recount after OK (status
    // Skipped when the recount routed nothing: a closed meter, Cancel).
    RouteChipResult routing{RouteStatus::Skipped, {}, 0, 0};
};

// The command: the active chip (made active when none is) in its family's
// sheet. On OK the document is marked modified, the traces stale, the values
// stored, and the chip's resource meter recounts and repaints. OK or Cancel,
// every CAM of the chip then takes the chip's clock frequencies and runs its
// dialog equations. Without chips nothing happens.
ChipSettingsOutcome RunActiveChipSettings(SchematicSheet& sheet, ChipSettingsEditor& editor);

// Every CAM whose owner is the chip takes the chip's current clock
// frequencies and runs its dialog equations.
void RecomputeCamsOfChip(chip& c);
