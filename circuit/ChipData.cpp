/*
 * Turns the text of a device resource file into a ChipData: the clocks, resources, power figures
 * and four CABs of one part. DeviceLibrary::Load makes the path from a chip type and
 * ReadDeviceResourceFile reads the lines; Parse then splits each line into tokens and hands them
 * to Line, which fills the data keyword by keyword. Faults are gathered with their line numbers
 * while reading goes on, and Parse throws them together at the end, so a caller gets either the
 * data or a KvError. The CAB and ChipData methods serve lookups and usage counts afterwards.
 */
#include "circuit/ChipData.h"

#include <charconv>
#include <cmath>
#include <set>

#include "foundation/KvError.h"
#include "foundation/cStdioFileArray.h"
#include "foundation/ip_parse.h"
#include "platform/Folders.h"

// An entry is -1 for a clock the CAB cannot use, 0 for a free one and above 0 for one in use. A
// clock takes one slot however often it is used: 2 0 1 -1 gives 2.
int CAB::UsedClockSlots() const {
    int n = 0;
    for (int use : clockUse)
        if (use > 0)
            ++n;
    return n;
}

CAB* ChipData::GetCab(int n) {
    return n >= 1 && n <= GetCabCount() ? &m_cabs[n - 1] : nullptr;
}

const CAB* ChipData::GetCab(int n) const {
    return n >= 1 && n <= GetCabCount() ? &m_cabs[n - 1] : nullptr;
}

double ChipData::LookupPower(const std::string& key) const {
    auto it = m_power.find(key);
    return it == m_power.end() ? 0.0 : it->second;
}

void ChipData::ResetUsage() {
    for (auto& [name, c] : m_chipComponents)
        c.ClampUsed(c.GetCount());
    for (CAB& cab : m_cabs) {
        for (auto& [name, c] : cab.components)
            c.ClampUsed(c.GetCount());
        // Only counts above 0 are cleared. The -1 entries mark clocks that are not available and
        // must survive, or they would turn into free clocks.
        for (int& use : cab.clockUse)
            if (use > 0)
                use = 0;
        cab.camIds.clear();
    }
}

// ---------------------------------------------------------------------------
// Device resource file reader.
//
//   file      := DEVICE: "<part>" FAMILY: "<family>" CHIPCLOCKS: n
//                [CHOPPERCODES: first last] { CHIPRESOURCE: "<name>" n }
//                cab cab cab cab { POWER: "<key>" value } ENDDEVICE:
//   cab       := CAB: n { RESOURCE: "<name>" n } CLOCKSLOTS: n
//                CLOCKAVAILABLE: a0 .. a(n-1) ENDCAB:
// One keyword per line with its parameters; "//" starts a comment.

namespace {

enum CfgKeyword : int {
    kDevice = 1,
    kFamily,
    kChipClocks,
    kChopperCodes,
    kChipResource,
    kCab,
    kResource,
    kClockSlots,
    kClockAvailable,
    kEndCab,
    kPower,
    kEndDevice,
};

constexpr int kMaxResourceCount = 1000;

// The third field is the number of parameters that Line demands, the last the text it reports when
// the number differs. CLOCKAVAILABLE: carries -1 because its number depends on the CHIPCLOCKS:
// line read earlier.
const KeywordRecord kCfgKeywords[] = {
    {"DEVICE:", kDevice, 1, "DEVICE: requires 1 parameter, example DEVICE: \"KV641R4\""},
    {"FAMILY:", kFamily, 1, "FAMILY: requires 1 parameter, example FAMILY: \"Zephan\""},
    {"CHIPCLOCKS:", kChipClocks, 1, "CHIPCLOCKS: requires 1 parameter, example CHIPCLOCKS: 4"},
    {"CHOPPERCODES:", kChopperCodes, 2,
     "CHOPPERCODES: requires 2 parameters, example CHOPPERCODES: 0 255"},
    {"CHIPRESOURCE:", kChipResource, 2,
     "CHIPRESOURCE: requires 2 parameters, example CHIPRESOURCE: \"LUT\" 1"},
    {"CAB:", kCab, 1, "CAB: requires 1 parameter, example CAB: 1"},
    {"RESOURCE:", kResource, 2, "RESOURCE: requires 2 parameters, example RESOURCE: \"opamp\" 2"},
    {"CLOCKSLOTS:", kClockSlots, 1, "CLOCKSLOTS: requires 1 parameter, example CLOCKSLOTS: 3"},
    {"CLOCKAVAILABLE:", kClockAvailable, -1,
     "CLOCKAVAILABLE: requires one 0 or 1 per chip clock, example CLOCKAVAILABLE: 1 1 1 1"},
    {"ENDCAB:", kEndCab, 0, "ENDCAB: does not require any parameters"},
    {"POWER:", kPower, 2, "POWER: requires 2 parameters, example POWER: \"opamp_11\" 8.54"},
    {"ENDDEVICE:", kEndDevice, 0, "ENDDEVICE: does not require any parameters"},
    {"", 9999, 0, ""},
};

// The whole text must be the number: 4x, a leading blank, a plus sign and an overflow are refused.
// After 4x the value already holds 4, so it counts only when the result is true.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && !text.empty();
}

// Also takes an exponent, as in 1e3, and the words inf and nan.
bool ParseDouble(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && !text.empty();
}

} // namespace

// Reads one file and is then spent: the data, the error text and the file-wide flags build up over
// the lines and are not reset.
class DeviceResourceReader {
public:
    DeviceResourceReader(const std::string& path, const std::string& partName)
        : m_path(path), m_partName(partName), m_parser(kCfgKeywords) {}

    ChipData Parse(const std::vector<std::string>& lines);

private:
    void Error(int line, const std::string& text) {
        m_errors += m_path + ", line " + std::to_string(line) + ": " + text + "\n";
    }
    bool Count(int line, const std::string& token, int min, int max, int& value);
    void Line(int lineNo, const std::vector<std::string>& tokens);
    void AddResource(int lineNo, ComponentMap& map, const std::vector<std::string>& t);
    void CloseCab(int lineNo);

    std::string m_path;
    std::string m_partName;
    ip_parse m_parser;
    std::string m_errors;
    ChipData m_data;
    CAB* m_cab = nullptr; // CAB being read
    CAB m_scratch;        // a fifth CAB, read for its faults only
    bool m_cabSlotsSeen = false, m_cabClocksSeen = false;
    bool m_deviceSeen = false, m_familySeen = false, m_clocksSeen = false, m_ended = false;
};

// Reports the fault itself, so callers only skip the value. A whole number outside the range is
// left in value even though the result is false.
bool DeviceResourceReader::Count(int line, const std::string& token, int min, int max, int& value) {
    if (ParseInt(token, value) && value >= min && value <= max)
        return true;
    Error(line, "\"" + token + "\" is not a whole number from " + std::to_string(min) + " to " +
                    std::to_string(max) + ".");
    return false;
}

// Serves both the chip's and a CAB's resources. Line has already checked that there are two
// parameters, so t[1] and t[2] exist. On a repeated name the first entry stays.
void DeviceResourceReader::AddResource(int lineNo, ComponentMap& map,
                                       const std::vector<std::string>& t) {
    int n = 0;
    if (t[1].empty()) {
        Error(lineNo, "A resource needs a name.");
        return;
    }
    if (!Count(lineNo, t[2], 0, kMaxResourceCount, n))
        return;
    if (map.count(t[1])) {
        Error(lineNo, "Resource \"" + t[1] + "\" is given twice.");
        return;
    }
    map.emplace(t[1], ComponentType(t[1], n, n));
}

// Needs an open section, since it reads m_cab. Called for ENDCAB: and also when another keyword
// shows that ENDCAB: was left out.
void DeviceResourceReader::CloseCab(int lineNo) {
    if (!m_cabSlotsSeen)
        Error(lineNo, "CAB " + std::to_string(m_cab->number) + " has no CLOCKSLOTS: line.");
    if (!m_cabClocksSeen)
        Error(lineNo, "CAB " + std::to_string(m_cab->number) + " has no CLOCKAVAILABLE: line.");
    m_cab = nullptr;
}

void DeviceResourceReader::Line(int lineNo, const std::vector<std::string>& t) {
    int id = m_parser.GetKeywordId(t[0]);
    if (id < 0) {
        Error(lineNo, "Unknown keyword \"" + t[0] + "\".");
        return;
    }
    int params = static_cast<int>(t.size()) - 1;
    int expected = m_parser.GetKeywordParamCount(id);
    // CHIPCLOCKS: 4 makes CLOCKAVAILABLE: need four values; this bounds the t[k + 1] reads further
    // down.
    if (id == kClockAvailable)
        expected = m_data.m_chipClocks;
    if (params != expected) {
        Error(lineNo, m_parser.GetKeywordUsage(id));
        return;
    }
    if (m_ended) {
        Error(lineNo, "Text after ENDDEVICE:.");
        return;
    }
    if (!m_deviceSeen && id != kDevice) {
        Error(lineNo, "The file must begin with DEVICE:.");
        m_deviceSeen = true; // report once
    }
    bool inCab = m_cab != nullptr;
    bool cabOnly = id == kResource || id == kClockSlots || id == kClockAvailable || id == kEndCab;
    if (cabOnly && !inCab) {
        Error(lineNo, t[0] + " stands outside a CAB: ... ENDCAB: section.");
        return;
    }
    // The section is closed and the line is still carried out, so one missing ENDCAB: does not
    // make the chip-level lines after it faulty too. A following CAB:, POWER: or ENDDEVICE: comes
    // this way.
    if (!cabOnly && inCab) {
        Error(lineNo, "ENDCAB: missing before " + t[0]);
        CloseCab(lineNo);
    }
    int n = 0;
    switch (id) {
    case kDevice:
        m_deviceSeen = true;
        m_data.m_partName = t[1];
        if (t[1] != m_partName)
            Error(lineNo, "The file describes \"" + t[1] + "\", not \"" + m_partName + "\".");
        break;
    case kFamily: {
        m_familySeen = true;
        // The family is checked against the part that was asked for, not the name in the file;
        // without a type record for that part the check is skipped.
        const ChipTypeInfo* info = GetChipTypeInfo(GetChipTypeFromName(m_partName));
        if (t[1] == "Zephan")
            m_data.m_family = ChipFamily::Zephan;
        else if (t[1] == "Nimb")
            m_data.m_family = ChipFamily::Nimb;
        else {
            Error(lineNo, "Unknown family \"" + t[1] + "\" (Zephan or Nimb).");
            break;
        }
        if (info && info->family != m_data.m_family)
            Error(lineNo,
                  m_partName + " is a part of the " + GetChipFamilyName(info->family) + " family.");
        break;
    }
    case kChipClocks:
        if (!Count(lineNo, t[1], 1, 6, n))
            break;
        m_clocksSeen = true;
        m_data.m_chipClocks = n;
        if (m_familySeen && n != GetFamilyClockCount(m_data.m_family))
            Error(lineNo, std::string("A ") + GetChipFamilyName(m_data.m_family) + " chip has " +
                              std::to_string(GetFamilyClockCount(m_data.m_family)) +
                              " chip clocks.");
        break;
    case kChopperCodes: {
        int first = 0, last = 0;
        if (Count(lineNo, t[1], 0, 255, first) && Count(lineNo, t[2], 0, 255, last)) {
            if (first > last)
                Error(lineNo, "The first chopper code is above the last.");
            m_data.m_chopperFirst = first;
            m_data.m_chopperLast = last;
        }
        break;
    }
    case kChipResource:
        AddResource(lineNo, m_data.m_chipComponents, t);
        break;
    case kCab: {
        if (!m_clocksSeen) {
            Error(lineNo, "CHIPCLOCKS: must come before the first CAB:.");
            m_clocksSeen = true;
        }
        if (!Count(lineNo, t[1], 1, kCabsPerChip, n))
            n = m_data.GetCabCount() + 1; // keep reading the section
        // A wrong number is only reported: if the second section says CAB: 3, it is still stored,
        // and numbered, as CAB 2.
        if (n != m_data.GetCabCount() + 1)
            Error(lineNo, "CAB " + std::to_string(n) + " out of order; expected CAB " +
                              std::to_string(m_data.GetCabCount() + 1) + ".");
        if (m_data.GetCabCount() >= kCabsPerChip) {
            Error(lineNo, "A chip has four CABs.");
            m_scratch = CAB{};
            m_cab = &m_scratch;
        } else {
            m_data.m_cabs.push_back(CAB{});
            // The pointer stays valid while the section is open, because another CAB is appended
            // only after CloseCab has dropped it.
            m_cab = &m_data.m_cabs.back();
        }
        m_cab->number = m_data.GetCabCount();
        m_cab->clockUse.assign(kMaxChipClocks, -1); // clocks the family lacks stay -1
        m_cabSlotsSeen = m_cabClocksSeen = false;
        break;
    }
    case kResource:
        AddResource(lineNo, m_cab->components, t);
        break;
    case kClockSlots:
        if (Count(lineNo, t[1], 0, 6, n)) {
            m_cab->clockSlots = n;
            m_cabSlotsSeen = true;
        }
        break;
    case kClockAvailable:
        // Set before the values are checked, so a bad value is reported once and not again by
        // CloseCab as a missing line.
        m_cabClocksSeen = true;
        // The file's 1 becomes 0, available and unused, and its 0 becomes -1: the values 1 1 0 1
        // give 0 0 -1 0.
        for (int k = 0; k < m_data.m_chipClocks; ++k)
            if (Count(lineNo, t[k + 1], 0, 1, n))
                m_cab->clockUse[k] = n ? 0 : -1;
        break;
    case kEndCab:
        CloseCab(lineNo);
        break;
    case kPower: {
        double v = 0;
        // NaN would pass the test for a negative number, so isfinite is needed to refuse it; it
        // also refuses infinity.
        if (!ParseDouble(t[2], v) || !std::isfinite(v) || v < 0)
            Error(lineNo, "\"" + t[2] + "\" is not a number of 0 or more.");
        else if (m_data.m_power.count(t[1]))
            Error(lineNo, "Power key \"" + t[1] + "\" is given twice.");
        else
            m_data.m_power[t[1]] = v;
        break;
    }
    case kEndDevice:
        m_ended = true;
        break;
    }
}

ChipData DeviceResourceReader::Parse(const std::vector<std::string>& lines) {
    m_data.m_sourcePath = m_path;
    int lineNo = 0;
    for (const std::string& line : lines) {
        ++lineNo;
        std::vector<std::string> tokens = m_parser.Tokenize(line);
        if (!tokens.empty())
            Line(lineNo, tokens);
    }
    // Something absent has no line of its own, so it is reported at the last line read, or at 0
    // when there are no lines.
    int last = lineNo;
    if (!m_deviceSeen)
        Error(last, "No DEVICE: line.");
    if (!m_familySeen)
        Error(last, "No FAMILY: line.");
    if (!m_clocksSeen)
        Error(last, "No CHIPCLOCKS: line.");
    if (m_cab)
        Error(last, "ENDCAB: missing at the end of the file.");
    if (m_data.GetCabCount() != kCabsPerChip)
        Error(last,
              "The file gives " + std::to_string(m_data.GetCabCount()) + " CABs; a chip has four.");
    if (!m_ended)
        Error(last, "ENDDEVICE: missing at the end of the file.");
    if (!m_errors.empty())
        throw KvError("The device resource file " + m_path + " cannot be used:\n" + m_errors);
    return std::move(m_data);
}

// Opens nothing: the path serves the error texts and the data's source path.
ChipData ParseDeviceResourceLines(const std::string& path, const std::vector<std::string>& lines,
                                  const std::string& partName) {
    DeviceResourceReader reader(path, partName);
    return reader.Parse(lines);
}

ChipData ReadDeviceResourceFile(const std::string& path, const std::string& partName) {
    cStdioFileArray file;
    if (file.Open(path) < 0)
        throw KvError("The device resource file " + path + " of the " + partName +
                      " cannot be opened.");
    return ParseDeviceResourceLines(path, file.GetLines(), partName);
}

// ---- DeviceLibrary ----

DeviceLibrary::DeviceLibrary() {}

// An unset folder falls back to the libraries folder. The slash is added only when it is absent,
// so both lib and lib/ give lib/KV641R4.cfg; with no folder at all the name is relative to the
// working directory.
std::string DeviceLibrary::PathOf(const std::string& partName) const {
    std::string folder = m_folder.empty() ? Folders::LibrariesFolder() : m_folder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + partName + ".cfg";
}

// Reads the file anew at each call. The type is checked first because the file name is made from
// its part name.
ChipData DeviceLibrary::Load(int chipType) const {
    if (!IsValidChipType(chipType))
        throw KvError("Unknown chip type " + std::to_string(chipType) + ".");
    std::string part = GetChipTypeName(chipType);
    return ReadDeviceResourceFile(PathOf(part), part);
}
