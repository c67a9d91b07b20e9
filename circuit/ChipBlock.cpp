/*
 * Writes a chip as a block of named text variables and builds a chip from such a block. For
 * saving, ChipToVariables collects the values and saveCircuitVariables frames them with a begin
 * and an end keyword. For loading, ReadChipBlock looks for the next framed block and hands its
 * variables to a ChipBlockReader, whose Build starts from a default chip and replaces its values
 * one by one. Both directions rely on the same key names, so a key has to be changed on both
 * sides. A bad value is replaced, reported and marks the chip corrupted; a block without a usable
 * part number is reported and skipped.
 */
#include "circuit/ChipBlock.h"

#include <climits>
#include <cmath>

#include "circuit/ObjectRegistry.h"
#include "foundation/CFormat.h"
#include "foundation/GenericVariable.h"
#include "foundation/Keywords.h"
#include "foundation/KvError.h"
#include "foundation/TextHelpers.h"
#include "foundation/ip_parse.h"

namespace {

// Master clocks and derived frequencies accepted from a file (kHz).
constexpr double kMinFrequency = 0.001;
// Both limits belong to the range: 40000 is accepted, 40000.5 is replaced by the fallback. The
// lower limit keeps out zero and negative frequencies.
constexpr double kMaxFrequency = 40000.0;
// Divisors: the chip's dividers count up to 510 (system and clock dividers); the
// chopper divisor up to the largest table product.
constexpr double kMaxDivisor = 510.0 * 510.0;

} // namespace

// Collects the values under the keys that Build looks up. Frequencies and divisors are both
// written as they stand, although they are related, and Build takes each of them over by itself.
GenericVariableList ChipToVariables(const chip& cIn) {
    chip& c = const_cast<chip&>(cIn); // GetName is a non-const virtual
    GenericVariableList v;
    v.SetText("ChipType", GetChipTypeName(c.GetChipType()));
    v.SetInt("objectId", c.GetObjectId());
    v.SetText("ChipName", c.GetName());
    v.SetDouble("vLeftCoordinate", c.GetPosition().x);
    v.SetDouble("vTopCoordinate", c.GetPosition().y);
    v.SetInt("ID1", c.GetID1());
    v.SetInt("ID2", c.GetID2());
    v.SetInt("LoadOrder", c.GetLoadOrder());
    // Written as plain 0 or 1, the only two values that Build accepts for this key.
    v.SetInt("Active", c.IsActive() ? 1 : 0);
    v.SetInt("LowPower", c.LowPower);
    v.SetInt("DINEnable", c.DINEnable);
    v.SetInt("CFGFLG_ACTIVATE_Enable", c.CFGFLG_ACTIVATE_Enable);
    v.SetInt("DOUTCLKEnable", c.DOUTCLKEnable);
    v.SetInt("XtalOscEnable", c.XtalOscEnable);
    v.SetInt("VMREnable", c.VMREnable);
    v.SetInt("VREFPlusAndMinusEnable", c.VREFPlusAndMinusEnable);
    v.SetInt("WatchdogEnable", c.WatchdogEnable);
    v.SetInt("UseOffsetNulling", c.UseOffsetNulling);
    v.SetInt("PowerMode", c.PowerMode);
    v.SetInt("ProgrammingMode", c.ProgrammingMode);
    // Only the keys of the chip's own family are written. Build makes the same choice from the
    // part number stored under ChipType, so the two branches have to stay matched.
    if (!c.IsNimb()) {
        v.SetDouble("ZephanMasterClockFrequency", c.GetZephanMasterClockFrequency());
        v.SetDouble("ZephanSystemClockFrequency", c.GetZephanSystemClockFrequency());
        v.SetDouble("ZephanChopperClockFrequency", c.GetZephanChopperClockFrequency());
        v.SetDouble("ZephanSystemDivisor", c.GetZephanSystemDivisor());
        v.SetDouble("ZephanChopperDivisor", c.GetZephanChopperDivisor());
        for (int k = 0; k < 4; ++k)
            v.SetDouble(CFormat("ZephanClockDivisor%d", k), c.GetZephanClockDivisor(k));
    } else {
        v.SetDouble("NimbMasterClockFrequency", c.GetNimbMasterClockFrequency());
        v.SetDouble("NimbSys1ClockFrequency", c.GetNimbSys1ClockFrequency());
        v.SetDouble("NimbSys2ClockFrequency", c.GetNimbSys2ClockFrequency());
        v.SetDouble("NimbSys1Divisor", c.GetNimbSys1Divisor());
        v.SetDouble("NimbSys2Divisor", c.GetNimbSys2Divisor());
        v.SetDouble("NimbChopperClockFrequency", c.GetNimbChopperClockFrequency());
        v.SetDouble("NimbChopperDivisor", c.GetNimbChopperDivisor());
        // The index in the key counts from 0, giving NimbClockDivisor0 to NimbClockDivisor5; the
        // CAB keys further down count from 1.
        for (int k = 0; k < 6; ++k) {
            v.SetDouble(CFormat("NimbClockDivisor%d", k), c.GetNimbClockDivisor(k));
            v.SetInt(CFormat("NimbClockSystemBase%d", k), c.GetNimbClockSystemBase(k));
        }
        v.SetDouble("NimbClock4DelayPeriods", c.GetNimbClock4DelayPeriods());
        v.SetDouble("NimbClock5DelayPeriods", c.GetNimbClock5DelayPeriods());
        v.SetInt("NimbClockSetting", c.GetNimbClockSetting());
    }
    v.SetInt("cabLockCount", c.cabLockCount);
    // The count goes with the numbered CAB keys that follow: Build uses it to decide how many of
    // them to read.
    v.SetInt("NumberOfCabsInThisChip", c.GetChipData().GetCabCount());
    for (int n = 1; n <= c.GetChipData().GetCabCount(); ++n) {
        const CAB* cab = c.GetCab(n);
        v.SetInt(CFormat("NumOfCamsLockedInPositionInCab%d", n),
                 cab->NumOfCamsLockedInPositionInCab);
        v.SetInt(CFormat("CAB_HW_Loc_%d", n), cab->CAB_HW_Loc);
    }
    v.SetInt("ResourcePanel_Open", c.IsResourcePanelOpen() ? 1 : 0);
    return v;
}

// ReadChipBlock recognises a block by these two keyword lines and then checks the block name, so
// all three have to agree with what it looks for.
void chip::saveCircuitVariables(LineArray& lines) {
    ip_parse parser;
    lines.push_back(parser.GetKeywordText(kw::BEGIN_KD20_CHIPSAVE) + "\n");
    ChipToVariables(*this).Write(lines, kChipVariablesBlockName);
    lines.push_back(parser.GetKeywordText(kw::END_KD20_CHIPSAVE) + "\n");
}

// ---------------------------------------------------------------------------

class ChipBlockReader {
public:
    // The variables are kept by reference and must outlive the reader. A null report is allowed
    // and only silences the texts. A reader serves one block, because m_corrected is never set
    // back.
    ChipBlockReader(const GenericVariableList& vars, int line, std::string* report)
        : m_vars(vars), m_line(line), m_report(report) {}

    std::unique_ptr<chip> Build(const ChipDefaults& defaults);

private:
    // Marks the chip as corrected even when there is no report to write to, so the corrupted flag
    // does not depend on the caller wanting texts.
    void Note(const std::string& text) {
        m_corrected = true;
        if (m_report)
            *m_report += "Chip block at line " + std::to_string(m_line) + ": " + text + "\n";
    }
    // Only writes the report; the caller has to return null itself.
    void Refuse(const std::string& text) {
        if (m_report)
            *m_report += "Chip block at line " + std::to_string(m_line) + ": " + text +
                         " The chip is left out.\n";
    }
    int Int(const std::string& name, int min, int max, int fallback);
    unsigned char Flag(const std::string& name, unsigned char fallback);
    double Real(const std::string& name, double min, double max, double fallback);
    // The lower limit of 1 keeps a stored zero from becoming a divisor.
    double Divisor(const std::string& name, double fallback) {
        return Real(name, 1, kMaxDivisor, fallback);
    }
    double Frequency(const std::string& name, double fallback) {
        return Real(name, kMinFrequency, kMaxFrequency, fallback);
    }

    const GenericVariableList& m_vars;
    int m_line;
    std::string* m_report;
    bool m_corrected = false;
};

// Returns the stored value if it lies within min and max, both included, and the fallback
// otherwise. For ID1 = 300 with the range 0 to 255 the chip keeps its present id and a note is
// made. The fallback itself is not checked against the range.
int ChipBlockReader::Int(const std::string& name, int min, int max, int fallback) {
    int value = fallback;
    if (!m_vars.GetInt(name, value)) {
        // GetInt fails both for an absent key and for an unreadable value. IndexOf tells them
        // apart, so that only a key that is there but unreadable counts as damage.
        if (m_vars.IndexOf(name))
            Note(name + " is not a whole number; " + std::to_string(fallback) + " is used.");
        return fallback; // absent: the default (older files lack newer keys)
    }
    if (value < min || value > max) {
        Note(name + " " + std::to_string(value) + " is outside " + std::to_string(min) + " to " +
             std::to_string(max) + "; " + std::to_string(fallback) + " is used.");
        return fallback;
    }
    return value;
}

// The range of a byte makes the cast lossless. The value is not reduced to 0 or 1: a stored 2
// stays 2.
unsigned char ChipBlockReader::Flag(const std::string& name, unsigned char fallback) {
    return static_cast<unsigned char>(Int(name, 0, 255, fallback));
}

double ChipBlockReader::Real(const std::string& name, double min, double max, double fallback) {
    double value = fallback;
    if (!m_vars.GetDouble(name, value)) {
        if (m_vars.IndexOf(name))
            Note(name + " is not a number; " + std::to_string(fallback) + " is used.");
        return fallback;
    }
    // The finite test is needed for NaN, which compares false with both limits and would otherwise
    // pass as a value within the range.
    if (!std::isfinite(value) || value < min || value > max) {
        Note(name + " is outside its range; " + std::to_string(fallback) + " is used.");
        return fallback;
    }
    return value;
}

// Returns null only when the part number is absent or unknown or the chip's constructor throws.
// Whatever else is wrong costs a single value, not the chip. The part number has to come first,
// since it decides the chip's type and thereby its family and defaults.
std::unique_ptr<chip> ChipBlockReader::Build(const ChipDefaults& defaults) {
    std::string part;
    if (!m_vars.GetText("ChipType", part)) {
        Refuse("The block names no part number.");
        return nullptr;
    }
    int type = GetChipTypeFromName(part);
    if (!IsValidChipType(type)) {
        Refuse("Unknown part number \"" + part + "\".");
        return nullptr;
    }
    double x = 0, y = 0;
    std::unique_ptr<chip> c;
    try {
        // The chip starts at the origin with its defaults, which then serve as the fallbacks
        // below; MoveTo gives it its place later. A KvError is turned into a refusal, so one bad
        // block does not stop the reading of the next.
        c = std::make_unique<chip>(type, 0.0, 0.0, defaults);
    } catch (const KvError& e) {
        Refuse(e.Text());
        return nullptr;
    }
    // The stored id only enters the cross-reference; an id no object can have
    // is reported and left out, so nothing refers to it.
    int storedId = 0;
    if (m_vars.GetInt("objectId", storedId)) {
        if (storedId >= ObjectRegistry::kFirstId && storedId <= ObjectRegistry::kLastId)
            c->MapOldIdToThis(storedId);
        else
            Note("objectId " + std::to_string(storedId) + " is outside " +
                 std::to_string(ObjectRegistry::kFirstId) + " to " +
                 std::to_string(ObjectRegistry::kLastId) + "; it is not used.");
    } else if (m_vars.IndexOf("objectId")) {
        Note("objectId is not a whole number; it is not used.");
    }
    std::string name;
    // An absent or empty name leaves the one that the chip was constructed with.
    if (m_vars.GetText("ChipName", name) && !name.empty()) {
        // A longer name is cut as the chip is kept (the name is not damage).
        if (name.size() > kMaxObjectNameLength) {
            const std::size_t length = name.size();
            name = CutObjectName(name);
            if (m_report)
                *m_report += "Chip block at line " + std::to_string(m_line) + ": ChipName has " +
                             std::to_string(length) + " characters, more than a name may have (" +
                             std::to_string(kMaxObjectNameLength) + "); it is cut to \"" + name +
                             "\".\n";
        }
        c->SetName(name);
    }
    x = Real("vLeftCoordinate", -1e7, 1e7, 0.0);
    y = Real("vTopCoordinate", -1e7, 1e7, 0.0);
    c->MoveTo(x, y);
    // The chip's present value is passed as the fallback here and for most keys below, so an
    // absent key leaves the default untouched.
    c->SetID1(Int("ID1", 0, 255, c->GetID1()));
    c->SetID2(Int("ID2", 0, 255, c->GetID2()));
    c->SetLoadOrder(Int("LoadOrder", 1, chip::kMaxLoadOrder, c->GetLoadOrder()));
    // Here the fallback is a fixed 0: a chip whose block has no such key is loaded inactive.
    c->m_active = Int("Active", 0, 1, 0) != 0;
    c->LowPower = Flag("LowPower", c->LowPower);
    c->DINEnable = Flag("DINEnable", c->DINEnable);
    c->CFGFLG_ACTIVATE_Enable = Flag("CFGFLG_ACTIVATE_Enable", c->CFGFLG_ACTIVATE_Enable);
    c->DOUTCLKEnable = Flag("DOUTCLKEnable", c->DOUTCLKEnable);
    c->XtalOscEnable = Flag("XtalOscEnable", c->XtalOscEnable);
    c->VMREnable = Flag("VMREnable", c->VMREnable);
    c->VREFPlusAndMinusEnable = Flag("VREFPlusAndMinusEnable", c->VREFPlusAndMinusEnable);
    c->WatchdogEnable = Flag("WatchdogEnable", c->WatchdogEnable);
    c->UseOffsetNulling = Flag("UseOffsetNulling", c->UseOffsetNulling);
    c->PowerMode = Flag("PowerMode", c->PowerMode);
    c->ProgrammingMode = Int("ProgrammingMode", 0, 255, c->ProgrammingMode);
    if (!c->IsNimb()) {
        // The fields are set directly and nothing is recalculated from them here, so one rejected
        // value falls back alone while its neighbours keep what was stored.
        c->m_zMaster = Frequency("ZephanMasterClockFrequency", c->m_zMaster);
        c->m_zSystemFreq = Frequency("ZephanSystemClockFrequency", c->m_zSystemFreq);
        c->m_zChopperFreq = Frequency("ZephanChopperClockFrequency", c->m_zChopperFreq);
        c->m_zSystemDiv = Divisor("ZephanSystemDivisor", c->m_zSystemDiv);
        c->m_zChopperDiv = Divisor("ZephanChopperDivisor", c->m_zChopperDiv);
        for (int k = 0; k < 4; ++k)
            c->m_zClockDiv[k] = Divisor(CFormat("ZephanClockDivisor%d", k), c->m_zClockDiv[k]);
    } else {
        c->m_nMaster = Frequency("NimbMasterClockFrequency", c->m_nMaster);
        c->m_nSys1Freq = Frequency("NimbSys1ClockFrequency", c->m_nSys1Freq);
        c->m_nSys2Freq = Frequency("NimbSys2ClockFrequency", c->m_nSys2Freq);
        c->m_nSys1Div = Divisor("NimbSys1Divisor", c->m_nSys1Div);
        c->m_nSys2Div = Divisor("NimbSys2Divisor", c->m_nSys2Div);
        c->m_nChopperFreq = Frequency("NimbChopperClockFrequency", c->m_nChopperFreq);
        c->m_nChopperDiv = Divisor("NimbChopperDivisor", c->m_nChopperDiv);
        for (int k = 0; k < 6; ++k) {
            c->m_nClockDiv[k] = Divisor(CFormat("NimbClockDivisor%d", k), c->m_nClockDiv[k]);
            c->m_nSystemBase[k] = Flag(CFormat("NimbClockSystemBase%d", k), c->m_nSystemBase[k]);
        }
        // A delay that the chip's one-byte register cannot hold is not taken
        // (IsClockDelay: its whole part at most the family's limit).
        const double maxDelay =
            std::nextafter(c->Clocks().Constants().maxClockDelayPeriods + 1.0, 0.0);
        // nextafter gives the largest double below the limit plus one, so a fraction above the
        // limit still passes. If the limit were 255, then 255.9 would be taken, as its whole part
        // is 255, and 256.0 would not.
        c->m_nDelay4 = Real("NimbClock4DelayPeriods", 0, maxDelay, c->m_nDelay4);
        c->m_nDelay5 = Real("NimbClock5DelayPeriods", 0, maxDelay, c->m_nDelay5);
        c->m_nClockSetting = Int("NimbClockSetting", 0, 255, c->m_nClockSetting);
    }
    c->cabLockCount = Int("cabLockCount", 0, 65000, 0);
    // An absent count is taken as the usual one without a note. Any other number is noted and thus
    // marks the chip corrupted, even when it lies within 0 to 1000.
    int cabs = Int("NumberOfCabsInThisChip", 0, 1000, kCabsPerChip);
    if (cabs != kCabsPerChip)
        Note("NumberOfCabsInThisChip is " + std::to_string(cabs) + "; a chip has four CABs.");
    // The smaller of the two counts ends the loop. With a stored 2 only CABs 1 and 2 are read and
    // the others keep their initial values; with a stored 6 the loop still stops at the last CAB
    // that the chip has.
    for (int n = 1; n <= kCabsPerChip && n <= cabs; ++n) {
        CAB* cab = c->GetCab(n);
        cab->NumOfCamsLockedInPositionInCab =
            Int(CFormat("NumOfCamsLockedInPositionInCab%d", n), 0, 65000, 0);
        cab->CAB_HW_Loc = Int(CFormat("CAB_HW_Loc_%d", n), 0, 4, kCabLocNone);
        // Two virtual CABs cannot stand at one hardware location: the later one
        // gives its location up and is placed again by the next routing.
        for (int m = 1; m < n && cab->CAB_HW_Loc != kCabLocNone; ++m)
            if (c->GetCab(m)->CAB_HW_Loc == cab->CAB_HW_Loc) {
                // If CABs 1 and 3 both name location 2, CAB 1 keeps it and CAB 3 is set to none.
                // That also ends the inner loop, whose condition asks for a location. CABs without
                // a location never clash with each other.
                Note(CFormat("CAB_HW_Loc_%d", n) + " " + std::to_string(cab->CAB_HW_Loc) +
                     " is the location of CAB " + std::to_string(m) + "; 0 is used.");
                cab->CAB_HW_Loc = kCabLocNone;
            }
    }
    // Any value but 0 opens the resource panel.
    c->SetResourcePanelOpen(Int("ResourcePanel_Open", INT_MIN, INT_MAX, 0) != 0);
    // A wrong checksum does not discard the chip. The values read above are kept, and the mismatch
    // is reported and marks the chip corrupted.
    if (!m_vars.IsChecksumValid()) {
        m_corrected = true;
        if (m_report)
            *m_report += "Chip block at line " + std::to_string(m_line) +
                         ": the checksum does not match the values.\n";
    }
    // Has to stay after the last check, because every Note above and the checksum feed this one
    // flag.
    c->SetCorrupted(m_corrected);
    return c;
}

// Returns the next chip that can be built from position on and moves position behind its block, so
// a caller repeats the call with the same variable until it gets null. Blocks that give no chip
// are reported and passed over within the call; null therefore means that no further chip follows.
std::unique_ptr<chip> ReadChipBlock(const LineArray& lines, int& position, std::string* report,
                                    const ChipDefaults& defaults) {
    ip_parse parser;
    const int count = static_cast<int>(lines.size());
    if (position < 0)
        position = 0;
    while (position < count) {
        // Find the next block.
        int begin = position;
        while (begin < count &&
               parser.GetKeywordIdOfString(lines[begin]) != kw::BEGIN_KD20_CHIPSAVE)
            ++begin;
        if (begin >= count) {
            position = count;
            return nullptr;
        }
        // The search for the end also stops at another begin keyword, so a block without its end
        // line cannot swallow the block after it.
        int end = begin + 1;
        while (end < count && parser.GetKeywordIdOfString(lines[end]) != kw::END_KD20_CHIPSAVE &&
               parser.GetKeywordIdOfString(lines[end]) != kw::BEGIN_KD20_CHIPSAVE)
            ++end;
        if (end >= count || parser.GetKeywordIdOfString(lines[end]) != kw::END_KD20_CHIPSAVE) {
            if (report)
                *report += "Chip block at line " + std::to_string(begin + 1) +
                           ": END_KD20_CHIPSAVE: is missing. The chip is left out.\n";
            position = end;
            continue;
        }
        // Moved on before the block is examined, so that a block which is refused below is not
        // found again and the loop comes to its end.
        position = end + 1;
        GenericVariableList vars;
        vars.Read(lines, begin + 1, end);
        if (vars.GetBlockName() != kChipVariablesBlockName) {
            if (report)
                *report += "Chip block at line " + std::to_string(begin + 1) + ": no \"" +
                           kChipVariablesBlockName + "\" variables. The chip is left out.\n";
            continue;
        }
        // Turns the zero-based index into the line number, counted from 1, that the reports show.
        ChipBlockReader reader(vars, begin + 1, report);
        // A null result has already been reported by Build, so the loop simply tries the next
        // block.
        if (std::unique_ptr<chip> c = reader.Build(defaults))
            return c;
    }
    // Reached when position is already at the end, for instance after a last block that was
    // refused.
    return nullptr;
}

// Forwards to ReadChipBlock, so the same rules hold for position, the report and the null result.
std::unique_ptr<chip> GetNextChipFromStringArray(const LineArray& lines, int& position,
                                                 std::string* report,
                                                 const ChipDefaults& defaults) {
    return ReadChipBlock(lines, position, report, defaults);
}
