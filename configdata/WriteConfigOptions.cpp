/*
 * Moves the write-configuration options between the ini file and ChipConfigSettings, and works out
 * format codes and start-address limits for the file dialog. Loading, saving and restoring
 * defaults all loop over kWriteConfigOptions, so a new row takes part in each of them without
 * further code. CompleteForView derives further settings from the options and therefore has to run
 * after they are final. The dialog functions share EntryOf for picking a filter row, and the
 * address functions derive their limits from the width that a format code has.
 */
#include "configdata/WriteConfigOptions.h"

#include "foundation/TextHelpers.h"
#include "platform/IniFile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

using CS = ChipConfigSettings;

// A row's default must lie inside its own range: ParseValue and Save fall back to it without
// checking it again.
const std::array<WriteConfigOption, 8> kWriteConfigOptions{{
    {"ExecuteImmediateFlag", CS::ExecuteImmediateFlag, 0, 0, 1, "", "", ""},
    {"headerByteCount", CS::headerByteCount, 5, 0, CS::kMaxDummyBytes, "Null Header Bytes", "", ""},
    {"trailerByteCount", CS::trailerByteCount, 1, 0, CS::kMaxDummyBytes, "Null Trailer Bytes", "",
     ""},
    {"individualFiles", CS::individualFiles, 0, 0, 1, "File Options", "Individual Files",
     "Single File"},
    {"configType", CS::configType, 0, 0, 1, "Configuration Type", "Primary", "Dynamic"},
    {"compression", CS::compression, 1, 0, 1, "Compression Options", "Uncompressed", "Compressed"},
    {"includeDummyBytes", CS::includeDummyBytes, 1, 0, 1, "Null Bytes", "Include Null Bytes", ""},
    {"useCRC", CS::useCRC, 0, 0, 1, "Data Block Terminator", "Standard", "CRC16"},
}};

// The position of a row matters: the dialog's index is the row number plus one, and EntryOf falls
// back to row 3. For codes 0 to 7 an even code is the plain form and the next odd code its
// reversed form.
const std::array<ConfigFileFilter, 10> kConfigFileFilters{{
    {"KHF File (*.khf)|*.khf|", "khf", 0},
    {"Motorola S1 File (*.ms1)|*.ms1|", "ms1", 2},
    {"Motorola S2 File (*.ms2)|*.ms2|", "ms2", 4},
    {"Binary File (*.bin)|*.bin|", "bin", 6},
    {"Reversed KHF File (*.khf)|*.khf|", "khf", 1},
    {"Reversed Motorola S1 File (*.ms1)|*.ms1|", "ms1", 3},
    {"Reversed Motorola S2 File (*.ms2)|*.ms2|", "ms2", 5},
    {"Reversed Binary File (*.bin)|*.bin|", "bin", 7},
    {"Intel HEX File (*.HEX)|*.HEX|", "bin", 8},
    {"Standard C File (*.txt)|*.txt|", "bin", 9},
}};

namespace {

bool InRange(const WriteConfigOption& option, int value) {
    return value >= option.minValue && value <= option.maxValue;
}

} // namespace

namespace WriteConfigOptions {

const WriteConfigOption* Find(std::string_view key) {
    for (const WriteConfigOption& option : kWriteConfigOptions)
        if (EqualsIgnoringCase(option.key, key))
            return &option;
    return nullptr;
}

void RestoreDefaults(ChipConfigSettings& settings) {
    for (const WriteConfigOption& option : kWriteConfigOptions)
        settings[option.index] = option.defaultValue;
}

int ParseValue(const WriteConfigOption& option, std::string_view text) {
    if (text == "ERROR")
        return option.defaultValue;
    // from_chars accepts a minus sign but no plus sign, so one leading plus is removed first: "+5"
    // reads as 5, while "++5" gives the default.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+')
        return option.defaultValue;
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Three failures end in the default: no number or one too big for int (ec), characters left
    // over as in "5x" (end), and a value outside the option's range.
    if (ec != std::errc() || end != digits.data() + digits.size() || !InRange(option, value))
        return option.defaultValue;
    return value;
}

void Load(const IniFile& ini, ChipConfigSettings& settings) {
    for (const WriteConfigOption& option : kWriteConfigOptions)
        settings[option.index] =
            ParseValue(option, ini.GetString(kSection, option.key, "ERROR", 256));
}

void Load(const std::string& iniPath, ChipConfigSettings& settings) {
    IniFile ini(iniPath);
    Load(ini, settings);
}

std::string WriteFailedText(const std::string& iniPath) {
    return std::string("Could not write to ") + " " + iniPath + " " + " file.";
}

std::string Save(const std::string& iniPath, const ChipConfigSettings& settings) {
    IniFile ini(iniPath);
    // Without automatic saving the eight writes change the file in one step, at the Save call
    // below.
    ini.SetAutoSave(false);
    bool ok = true;
    for (const WriteConfigOption& option : kWriteConfigOptions) {
        int value = settings[option.index];
        if (!InRange(option, value))
            value = option.defaultValue;
        // WriteInt stands to the left of && so that it still runs for the remaining options after
        // one has failed.
        ok = ini.WriteInt(kSection, option.key, value) && ok;
    }
    if (ok)
        ok = static_cast<bool>(ini.Save());
    return ok ? std::string() : WriteFailedText(iniPath);
}

void CompleteForView(ChipConfigSettings& settings, int formatCode) {
    // These settings restate options in the form the view reads, two of them inverted:
    // individualFiles 0 is the choice "Individual Files", so writeIndividualFiles becomes 1 for
    // it. Changing an option later does not update them.
    settings[CS::zeroSkipping] = settings[CS::compression];
    settings[CS::dynamicType] = settings[CS::configType] == 1 ? 1 : 0;
    settings[CS::writeIndividualFiles] = settings[CS::individualFiles] == 0 ? 1 : 0;
    settings[CS::notExecuteImmediate] = settings[CS::ExecuteImmediateFlag] == 0 ? 1 : 0;
    settings[CS::formatCode] = formatCode;
}

} // namespace WriteConfigOptions

namespace ConfigFileDialog {

std::string FilterString() {
    std::string text;
    for (const ConfigFileFilter& filter : kConfigFileFilters)
        text += filter.text;
    // Each filter text already ends with a bar, so the extra one makes the string close with two.
    return text + "|";
}

int InitialFilterIndex(int lastFormatCode) {
    // The result counts from 1 and so differs from the code: code 1 is found in row 4 and gives 5.
    for (std::size_t i = 0; i < kConfigFileFilters.size(); ++i)
        if (kConfigFileFilters[i].formatCode == lastFormatCode)
            return static_cast<int>(i) + 1;
    return 0;
}

static std::string_view BaseName(std::string_view fileName) {
    // The view returned points into the argument's characters and is valid only as long as they
    // are.
    std::size_t slash = fileName.find_last_of('/');
    return slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
}

static const ConfigFileFilter& EntryOf(int filterIndex) {
    const int count = static_cast<int>(kConfigFileFilters.size());
    // Row 3 is entry 4 as the dialog counts, the plain binary filter.
    return kConfigFileFilters[static_cast<std::size_t>(
        filterIndex >= 1 && filterIndex <= count ? filterIndex - 1 : 3)];
}

std::string FilterExtension(int filterIndex) {
    // The pattern follows the first "|": "KHF File (*.khf)|*.khf|".
    std::string_view text = EntryOf(filterIndex).text;
    // In "KHF File (*.khf)|*.khf|" star is 16 and end is 22, so four characters from position 18
    // are taken: ".khf". Searching for the bar as well skips the pattern in parentheses.
    std::size_t star = text.find("|*.");
    std::size_t end = text.find('|', star + 1);
    return std::string(text.substr(star + 2, end - star - 2));
}

static bool HasExtension(std::string_view fileName) {
    // Looking at the base name alone keeps a dot in a folder from counting: "/a.b/design" has no
    // extension, "/a/design.x" has one.
    return BaseName(fileName).find('.') != std::string_view::npos;
}

std::string WithFilterExtension(int filterIndex, std::string_view fileName) {
    std::string name(fileName);
    if (!HasExtension(fileName))
        name += FilterExtension(filterIndex);
    return name;
}

int GetFormatCode(int filterIndex, std::string_view fileName) {
    const ConfigFileFilter& entry = EntryOf(filterIndex);
    // base and extension are views into this string, so it has to stay alive and unchanged until
    // the function returns. It contains a dot in its base name in every case, since a missing
    // extension has just been added.
    const std::string named = WithFilterExtension(filterIndex, fileName);
    std::string_view base = BaseName(named);
    std::string_view extension = base.substr(base.find_last_of('.') + 1);
    if (extension == entry.extension)
        return entry.formatCode;
    // From here the typed extension decides over the filter when it is a known one: entry 1 with
    // "a.bin" gives 6. Entry 9 with "design" becomes "design.HEX", matches none of the four and
    // keeps the entry's code 8.
    std::string lower;
    for (char c : extension)
        if (c != '.')
            lower += AsciiLower(c);
    if (lower == "khf")
        return 0;
    if (lower == "ms1")
        return 2;
    if (lower == "ms2")
        return 4;
    if (lower == "bin")
        return 6;
    return entry.formatCode;
}

} // namespace ConfigFileDialog

namespace StartAddress {

bool IsRecordForm(int formatCode) {
    return (formatCode >= 2 && formatCode <= 5) || formatCode == 8;
}

int AddressWidth(int formatCode) {
    switch (formatCode) {
    case 2:
    case 3:
    case 8:
        return 2;
    case 4:
    case 5:
        return 3;
    default:
        return 0;
    }
}

std::optional<unsigned> Accept(std::string_view text, int formatCode) {
    // The copy supplies the terminating zero that sscanf needs and a string_view need not have.
    // Six characters also keep an unsigned hexadecimal number within FFFFFF.
    std::string copy(text.substr(0, static_cast<std::size_t>(kMaxTextLength)));
    unsigned number = 0;
    if (std::sscanf(copy.c_str(), "%x", &number) != 1)
        return std::nullopt;
    // Comparing as long long lets the limit of -1 refuse every number, zero included, for a form
    // without addresses. For code 2, FC17 is accepted and FC18 refused.
    if (static_cast<long long>(number) > MaxAddress(formatCode))
        return std::nullopt;
    return number;
}

long long MaxAddress(int formatCode) {
    const int width = AddressWidth(formatCode);
    if (width == 0)
        return -1;
    // number + 1000 < 2^(8 x width)
    return (1LL << (8 * width)) - 1001;
}

std::array<std::string, 5> StaticTexts() {
    char s1[64], s2[64];
    std::snprintf(s1, sizeof s1, "For S1 records, the maximum address is %llX", MaxAddress(2));
    std::snprintf(s2, sizeof s2, "For S2 records, the maximum address is %llX", MaxAddress(4));
    return {"Start Address:  ", "(Hexadecimal)", "(This value is normally zero for Serial PROMs)",
            s1, s2};
}

} // namespace StartAddress
