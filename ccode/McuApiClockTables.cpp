// The clock tables of the API files: clock power-up bytes, each chip's divider
// table, the divider table pointers, the master clocks and the CAM clock maps.
#include "ccode/McuApiFileMaker.h"

#include <cmath>

#include "ccode/McuApi.h"
#include "ccode/McuApiTextHelpers.h"
#include "ccode/McuCircuitAccess.h"
#include "ccode/McuGeneration.h"
#include "circuit/chip.h"
#include "foundation/CFormat.h"

using mcutext::Hex2;
using mcutext::Pad;

namespace {

// Divisors kept as floating-point values are written truncated toward zero.
int Truncated(double value) {
    return static_cast<int>(std::trunc(value));
}

} // namespace

void McuApiFileMaker::WriteZephanClockTable(const McuFileChip& entry) {
    const chip& c = entry.GetChip();
    const std::string l = entry.GetClocksName();
    Comment("/* Table to map clock divider ID's to the divider's current value for chip " +
                c.GetName() + " */",
            true);
    m_header += "extern short " + l + "[7];\n\n";
    m_source += "short " + l + "[7] =\n{\n";
    const ChopperDivisorEntry chop =
        c.LookUpChopperDivisorEntry(Truncated(c.GetZephanChopperDivisor()));
    const int rows[7] = {
        chop.code2 ? 2 * chop.code2 : 1,       chop.code1 ? 2 * chop.code1 : 1,
        Truncated(c.GetZephanClockDivisor(3)), Truncated(c.GetZephanClockDivisor(2)),
        Truncated(c.GetZephanClockDivisor(1)), Truncated(c.GetZephanClockDivisor(0)),
        Truncated(c.GetZephanSystemDivisor())};
    static const char* const kLabels[7] = {"ChopClockDiv2", "ChopClockDiv1", "Clock3",  "Clock2",
                                           "Clock1",        "Clock0",        "PreScale"};
    for (int i = 0; i < 7; ++i)
        m_source +=
            Pad(CFormat(i < 6 ? "   %d," : "   %d", rows[i]), 10) + " /* " + kLabels[i] + " */\n";
    m_source += "};\n\n";
}

void McuApiFileMaker::WriteNimbClockTable(const McuFileChip& entry) {
    const chip& c = entry.GetChip();
    const std::string l = entry.GetClocksName();
    Comment("/* Table to map clock divider ID's to the divider's current value for chip " +
                c.GetName() + " */",
            true);
    m_header += "extern short " + l + "[12];\n\n";
    m_source += "short " + l + "[12] =\n{\n";
    static const int kFlagBits[6] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x02};
    int flags = 0;
    for (int clock = 0; clock < 6; ++clock)
        if (c.GetNimbClockSystemBase(clock))
            flags += kFlagBits[clock];
    struct Row {
        int value;
        const char* comment;
    } rows[12] = {
        {Truncated(c.GetNimbClock5DelayPeriods()), " /* NimbClock5DelayPeriods */\n"},
        {Truncated(c.GetNimbClockDivisor(5)), " /* NimbClock5 */\n"},
        {Truncated(c.GetNimbClock4DelayPeriods()), " /* NimbClock4DelayPeriods */\n"},
        {Truncated(c.GetNimbClockDivisor(4)), " /* NimbClock4 */\n"},
        {Truncated(c.GetNimbClockDivisor(3)), " /* NimbClock3 */\n"},
        {Truncated(c.GetNimbClockDivisor(2)), " /* NimbClock2 */\n"},
        {Truncated(c.GetNimbClockDivisor(1)), " /* NimbClock1 */\n"},
        {Truncated(c.GetNimbClockDivisor(0)), " /* NimbClock0 */\n"},
        {0, " /* ClockPowerUps DO NOT USE*/\n"},
        {Truncated(c.GetNimbSys1Divisor()), " /* Sys1Divisor */\n"},
        {Truncated(c.GetNimbSys2Divisor()), " /* Sys2Divisor */\n"},
        {flags, " /* Sys1/Sys2 flags - true implies Sys1 */\n"},
    };
    for (int i = 0; i < 12; ++i)
        m_source += Pad(CFormat(i < 11 ? "   %d," : "   %d", rows[i].value), 10) + rows[i].comment;
    m_source += "};\n\n";
}

void McuApiFileMaker::WriteClockTables() {
    const bool core = m_generation.dependencies.Contains(kCoreClockAPI);
    const bool clocks = EvaluateMcuCondition(m_generation, kClockFunctionsEnabled);
    const std::string b = N("Byte"), k = N("apiChipCount"), c = N("apiCAMCount"),
                      v = N("apiInvalid");
    if (clocks) {
        const std::string pw = N("apiClockPowerByte");
        Comment("/* This array maps a chip ID to its clock powerup byte */", true);
        m_header += "extern " + b + " " + pw + "[" + k + "];\n\n";
        m_source += b + " " + pw + "[" + k + "] =\n{\n";
        for (McuFileChip* chipEntry : m_chips)
            m_source += "   " + Hex2(chipEntry->GetImageByte(0, 19)) +
                        (IsLastChip(chipEntry) ? "" : ",") + "\n";
        m_source += "};\n\n";
    }
    if (!core && !clocks)
        return;

    bool zephanTables = false, nimbTables = false;
    for (McuFileChip* chipEntry : m_chips) {
        if (!chipEntry->NeedsClockCode())
            continue;
        if (chipEntry->IsNimb()) {
            WriteNimbClockTable(*chipEntry);
            nimbTables = true;
        } else {
            WriteZephanClockTable(*chipEntry);
            zephanTables = true;
        }
    }

    const std::string dv = N("apiClockDivisorData");
    Comment("/* This array maps the numeric ID assigned to each chip in the ApiCode.h file to the "
            "chip's clock data. */",
            true);
    m_header += "extern short* " + dv + "[" + k + "];\n\n";
    m_source += "short* " + dv + "[" + k + "] =\n{\n";
    for (McuFileChip* chipEntry : m_chips)
        m_source += "   " +
                    (chipEntry->NeedsClockCode() ? chipEntry->GetClocksName() : "(short*) " + v) +
                    (IsLastChip(chipEntry) ? "" : ",") + "\n";
    m_source += "};\n\n";

    const std::string mc = N("apiMasterClockData");
    Comment("/* This array maps the numeric ID assigned to each chip in the ApiCode.h file to the "
            "chip's master clock frequency. */",
            true);
    m_header += "extern const long " + mc + "[" + k + "];\n\n";
    m_source += "const long " + mc + "[" + k + "] =\n{\n";
    for (McuFileChip* chipEntry : m_chips) {
        const double kHz = chipEntry->GetChip().Clocks().MasterFrequency();
        const std::string value =
            chipEntry->NeedsClockCode() ? CFormat("%f", kHz * 1000.0) : std::string("0.0");
        m_source += "   (long) " + value + (IsLastChip(chipEntry) ? "" : ",") + "\n";
    }
    m_source += "};\n\n";
    if (!core)
        return;

    const bool selectable = m_generation.dependencies.Contains(kCabClockSelect);
    const std::string qualifier = selectable ? "" : "const ";
    const std::string t1 = N("ClockDivisor"), t2 = N("NimbClockDivisor");
    for (McuFileModule* m : m_model.GetModules()) {
        if (!m->UsesClockApi())
            continue;
        const bool nimb = m->GetChip().IsNimb();
        const std::string t = nimb ? t2 : t1, r = m->GetCAMClocksName();
        Comment("/* Table to map module virtual clocks to actual chip clock for module " +
                    m->GetInstanceName() + " */",
                true);
        m_header += "extern " + qualifier + t + " " + r + "[4];\n\n";
        m_source += qualifier + t + " " + r + "[4] =\n{\n";
        static const char* const kClockNames[4] = {"ClockA", "ClockB", "ClockC", "ClockD"};
        for (int i = 0; i < 4; ++i) {
            const int n = GetCamChipClockAssignment(m->GetCAM(), static_cast<char>('a' + i));
            // A clock the CAM does not assign, or a chip clock the family lacks.
            const bool valid = m->GetChip().GetChip().Clocks().HasClock(n);
            std::string text =
                valid ? "   " + N(std::string(nimb ? "NimbClockDivisor_" : "ClockDivisor_") +
                                  CFormat("Clock%d", n))
                      : "   (" + t + ") " + v;
            text += i < 3 ? "," : " ";
            m_source += Pad(text, 40) + " /* " + kClockNames[i] + " */\n";
        }
        m_source += "};\n\n";
    }

    Comment("/* This array maps the numeric ID assigned to each CAM in the ApiCode.h file to the "
            "CAM's virtual clock mapping. */",
            true);
    auto mapTable = [&](bool nimb, const std::string& t, const std::string& x) {
        m_header += "extern const " + t + "* " + x + "[" + c + "];\n\n";
        m_source += "const " + t + "* " + x + "[" + c + "] =\n{\n";
        for (McuFileModule* m : m_model.GetModules()) {
            const bool own = m->UsesClockApi() && m->GetChip().IsNimb() == nimb;
            m_source += "   " + (own ? m->GetCAMClocksName() : "(" + t + "*) " + v) +
                        (IsLastModule(m) ? "" : ",") + "\n";
        }
        m_source += "};\n\n";
    };
    if (zephanTables)
        mapTable(false, t1, N("apiCAMClockToChipClock"));
    if (nimbTables)
        mapTable(true, t2, N("apiCAMClockToNimbChipClock"));
}
