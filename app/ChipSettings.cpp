/*
 * Moves the clock settings and options of a chip into a plain struct, lets an editor change that
 * struct, and writes it back when the editor accepts. The command picks one of two families by the
 * part index, and each family has its own pair of read and store functions. After the editor
 * closes, the CAMs owned by the chip are recomputed whether or not anything was stored. The checks
 * of divisors and delays stand apart from storing: the store functions do not call them, so a
 * caller has to run them beforehand.
 */
#include "app/ChipSettings.h"

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamDialog.h"
#include "circuit/ChipClocks.h"
#include "circuit/chip.h"
#include "document/SchematicSheet.h"
#include "foundation/CFormat.h"
#include "foundation/Singleton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// Six decimals are written, so 4000 becomes "4000.000000"; a smaller fraction is lost when the
// text is stored back.
std::string FrequencyText(double kHz) {
    return CFormat("%f", kHz);
}

// The text as a number, when all of it is one (blanks around it allowed).
std::optional<double> ParseFrequency(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = CStrtod(begin, &end);
    // No characters consumed means there was no number at all; infinity and NaN are turned down
    // here too.
    if (end == begin || !std::isfinite(value))
        return std::nullopt;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything left after the trailing blanks rejects the whole text: "16000 " gives 16000, while
    // "16000x" gives nothing.
    if (*end != '\0')
        return std::nullopt;
    return value;
}

// Cuts the fraction off toward zero, so 2.9 becomes 2.
int Whole(double d) {
    return static_cast<int>(d);
}

unsigned char Flag(bool on) {
    return on ? 1 : 0;
}

// f / divisor, or f when the divisor is no divisor (the sheet keeps them >= 1).
double Divided(double f, int divisor) {
    return divisor > 0 ? f / divisor : f;
}

} // namespace

// Returns one of the field name constants, not a message, so that the caller can find the field
// concerned. The system divisor is tested before the clock divisors, and the chopper divisor is
// not tested.
const char* FirstInvalidDivisor(const ZephanChipSettings& s) {
    const FamilyConstants& family = FamilyConstantsOf(ChipFamily::Zephan);
    if (!IsClockDivisor(family, s.systemDivisor))
        return kSystemDivisorField;
    for (int i = 0; i < 4; ++i)
        if (!IsClockDivisor(family, s.clockDivisor[i]))
            return kClockDivisorFields[i];
    return nullptr;
}

const char* FirstInvalidDivisor(const NimbChipSettings& s) {
    const FamilyConstants& family = FamilyConstantsOf(ChipFamily::Nimb);
    if (!IsClockDivisor(family, s.sys1Divisor))
        return kSys1DivisorField;
    if (!IsClockDivisor(family, s.sys2Divisor))
        return kSys2DivisorField;
    for (int i = 0; i < 6; ++i)
        if (!IsClockDivisor(family, s.clockDivisor[i]))
            return kClockDivisorFields[i];
    return nullptr;
}

// Works like FirstInvalidDivisor: index 0 of the field names stands for clock 4 and index 1 for
// clock 5.
const char* FirstInvalidDelay(const NimbChipSettings& s) {
    const FamilyConstants& family = FamilyConstantsOf(ChipFamily::Nimb);
    if (!IsClockDelay(family, s.clock4DelayPeriods))
        return kClockDelayFields[0];
    if (!IsClockDelay(family, s.clock5DelayPeriods))
        return kClockDelayFields[1];
    return nullptr;
}

int StepClockDivisor(int d, int steps, int largest) {
    // Integer division finds the next even number above: 4 gives (4 / 2 + 1) * 2 = 6, and 5 also
    // gives 6. Values below 1 go to 1 first, and 1 goes to 2.
    for (; steps > 0 && d < largest; --steps)
        d = d < 1 ? 1 : d == 1 ? 2 : (d / 2 + 1) * 2;
    // Downwards, subtracting 1 before halving makes an even number move too: 6 gives 5 / 2 * 2 =
    // 4, and 5 gives 4 as well. From 2 the step ends at 1.
    for (; steps < 0 && d > 1; ++steps)
        d = d <= 2 ? 1 : (d - 1) / 2 * 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    return std::clamp(d, 1, std::max(1, largest));
}

bool UsesZephanSettingsSheet(int chipType) {
    return chipType >= 0 && chipType <= 8;
}

// The chip's doubles and byte flags become the ints and bools of the struct; the chip itself is
// not changed.
ZephanChipSettings ReadZephanChipSettings(const chip& c) {
    ZephanChipSettings s;
    s.masterFrequency = FrequencyText(c.GetZephanMasterClockFrequency());
    for (int i = 0; i < 4; ++i)
        s.clockDivisor[i] = Whole(c.GetZephanClockDivisor(i));
    s.chopperDivisor = Whole(c.GetZephanChopperDivisor());
    s.systemDivisor = Whole(c.GetZephanSystemDivisor());
    s.LowPower = c.LowPower != 0;
    s.DINEnable = c.DINEnable != 0;
    s.CFGFLG_ACTIVATE_Enable = c.CFGFLG_ACTIVATE_Enable != 0;
    s.DOUTCLKEnable = c.DOUTCLKEnable != 0;
    s.XtalOscEnable = c.XtalOscEnable != 0;
    s.VMREnable = c.VMREnable != 0;
    s.VREFPlusAndMinusEnable = c.VREFPlusAndMinusEnable != 0;
    s.ProgrammingMode = c.ProgrammingMode;
    return s;
}

NimbChipSettings ReadNimbChipSettings(const chip& c) {
    NimbChipSettings s;
    s.masterFrequency = FrequencyText(c.GetNimbMasterClockFrequency());
    s.sys1Divisor = Whole(c.GetNimbSys1Divisor());
    s.sys2Divisor = Whole(c.GetNimbSys2Divisor());
    for (int i = 0; i < 6; ++i) {
        s.clockSystemBase[i] = c.GetNimbClockSystemBase(i) != 0;
        s.clockDivisor[i] = Whole(c.GetNimbClockDivisor(i));
    }
    s.clock4DelayPeriods = Whole(c.GetNimbClock4DelayPeriods());
    s.clock5DelayPeriods = Whole(c.GetNimbClock5DelayPeriods());
    s.chopperDivisor = Whole(c.GetNimbChopperDivisor());
    s.clockSetting = c.GetNimbClockSetting();
    s.ProgrammingMode = c.ProgrammingMode;
    s.VMREnable = c.VMREnable != 0;
    s.VREFPlusAndMinusEnable = c.VREFPlusAndMinusEnable != 0;
    s.CFGFLG_ACTIVATE_Enable = c.CFGFLG_ACTIVATE_Enable != 0;
    s.WatchdogEnable = c.WatchdogEnable != 0;
    s.UseOffsetNulling = c.UseOffsetNulling != 0;
    return s;
}

void StoreZephanChipSettings(chip& c, const ZephanChipSettings& s) {
    // The master frequency has to be settled first, since the system and chopper clocks are
    // derived from it. It is read back from the chip rather than taken from the text, so text that
    // is no number leaves the old value in use. With 16000 kHz and a system divisor of 4, the
    // system clock becomes 4000 kHz.
    if (std::optional<double> f = ParseFrequency(s.masterFrequency))
        c.SetZephanMasterClockFrequency(*f);
    const double f = c.GetZephanMasterClockFrequency();
    c.SetZephanSystemClockFrequency(Divided(f, s.systemDivisor));
    c.SetZephanChopperClockFrequency(Divided(f, s.chopperDivisor));
    for (int i = 0; i < 4; ++i)
        c.SetZephanClockDivisor(i, s.clockDivisor[i]);
    c.SetZephanChopperDivisor(s.chopperDivisor);
    c.SetZephanSystemDivisor(s.systemDivisor);
    c.LowPower = Flag(s.LowPower);
    c.DINEnable = Flag(s.DINEnable);
    c.CFGFLG_ACTIVATE_Enable = Flag(s.CFGFLG_ACTIVATE_Enable);
    c.DOUTCLKEnable = Flag(s.DOUTCLKEnable);
    c.XtalOscEnable = Flag(s.XtalOscEnable);
    c.VMREnable = Flag(s.VMREnable);
    c.VREFPlusAndMinusEnable = Flag(s.VREFPlusAndMinusEnable);
    c.ProgrammingMode = s.ProgrammingMode;
}

void StoreNimbChipSettings(chip& c, const NimbChipSettings& s) {
    // Same order as for the first family: master frequency first, then the two system clocks and
    // the chopper clock divided from the value the chip now holds.
    if (std::optional<double> f = ParseFrequency(s.masterFrequency))
        c.SetNimbMasterClockFrequency(*f);
    const double f = c.GetNimbMasterClockFrequency();
    c.SetNimbSys1ClockFrequency(Divided(f, s.sys1Divisor));
    c.SetNimbSys2ClockFrequency(Divided(f, s.sys2Divisor));
    c.SetNimbChopperClockFrequency(Divided(f, s.chopperDivisor));
    c.SetNimbSys1Divisor(s.sys1Divisor);
    c.SetNimbSys2Divisor(s.sys2Divisor);
    for (int i = 0; i < 6; ++i) {
        c.SetNimbClockSystemBase(i, Flag(s.clockSystemBase[i]));
        c.SetNimbClockDivisor(i, s.clockDivisor[i]);
    }
    c.SetNimbClock4DelayPeriods(s.clock4DelayPeriods);
    c.SetNimbClock5DelayPeriods(s.clock5DelayPeriods);
    c.SetNimbChopperDivisor(s.chopperDivisor);
    c.SetNimbClockSetting(s.clockSetting);
    c.ProgrammingMode = s.ProgrammingMode;
    c.VMREnable = Flag(s.VMREnable);
    c.VREFPlusAndMinusEnable = Flag(s.VREFPlusAndMinusEnable);
    c.CFGFLG_ACTIVATE_Enable = Flag(s.CFGFLG_ACTIVATE_Enable);
    c.WatchdogEnable = Flag(s.WatchdogEnable);
    c.UseOffsetNulling = Flag(s.UseOffsetNulling);
}

void RecomputeCamsOfChip(chip& c) {
    // The CAMs are gathered first: a dialog-equation run may touch the registry.
    std::vector<CAMg*> cams;
    const CAMManager& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        if ((*it)->GetOwner() == &c)
            cams.push_back(*it);
    for (CAMg* cam : cams) {
        CAM_Dialog dialog(*cam); // never shown
        // The clock frequencies must reach the CAM before its equations run, or the equations
        // would work with the previous clocks.
        dialog.UpdateClockFrequencies();
        cam->runDialogEquations();
    }
}

ChipSettingsOutcome RunActiveChipSettings(SchematicSheet& sheet, ChipSettingsEditor& editor) {
    ChipSettingsOutcome outcome;
    chip* c = sheet.GetActiveChip(true);
    if (!c)
        return outcome;
    outcome.target = c;
    const std::string caption = c->GetName();
    if (UsesZephanSettingsSheet(c->GetChipType())) {
        // The editor works on this local copy, so a cancelled sheet leaves the chip's settings as
        // they were.
        ZephanChipSettings s = ReadZephanChipSettings(*c);
        outcome.accepted = editor.EditZephan(*c, caption, s);
        if (outcome.accepted) {
            sheet.SetModified();
            sheet.SetTracesStale();
            StoreZephanChipSettings(*c, s);
        }
    } else {
        NimbChipSettings s = ReadNimbChipSettings(*c);
        outcome.accepted = editor.EditNimb(*c, caption, s);
        if (outcome.accepted) {
            sheet.SetModified();
            sheet.SetTracesStale();
            StoreNimbChipSettings(*c, s);
        }
    }
    if (outcome.accepted) {
        // A chip may have no panel, and a panel no drawable; the outcome then keeps its default
        // routing status, Skipped, in the first case.
        if (ChipResourcePanel* meter = c->GetResourcePanel()) {
            outcome.routing = meter->RecountNow();
            meter->SetDirty();
            if (Drawable* d = meter->GetDrawable())
                d->Invalidate();
        }
        sheet.SetModified();
    }
    // Placed outside the accepted branch on purpose of the flow above: the CAMs are recomputed
    // after Cancel too, from the clocks the chip still has.
    RecomputeCamsOfChip(*c);
    return outcome;
}
