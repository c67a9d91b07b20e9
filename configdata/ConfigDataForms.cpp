// The file forms of a configuration stream (format codes 0 to 9).
//
//   KHF text        one line per byte: two upper-case hex digits
//   Motorola S1     "S1" cc aaaa dd.. ss   (at most 16 data bytes, cc = n + 3)
//   Motorola S2     "S2" cc aaaaaa dd.. ss (at most 32 data bytes, cc = n + 4)
//                   ss = ~(cc + address bytes + data) low byte; end "S9030000FC"
//   Intel HEX       ":" ll aaaa 00 dd.. ss (at most 16 data bytes)
//                   ss = -(ll + address bytes + 00 + data) low byte; end ":00000001FF";
//                   past 64 KiB ":02000004" uuuu ss gives the upper address bits
//                   (a record never crosses a 64 KiB boundary)
//   binary          the raw bytes
//   C array         "0xDD, " entries, eight to a line
//
// Dummy zero bytes go before the first chip's stream and after the last; a chip
// that is not the last of its file is followed by one zero byte. In a file the
// text lines end in "\r\n". S1 and S2 data that would run past their address
// field (0xFFFF, 0xFFFFFF) is refused before a record is made.
#include <algorithm>
#include <cstdio>

#include "configdata/ChipConfigData.h"
#include "foundation/KvError.h"

namespace {

const std::vector<ConfigFormatInfo> kFormats = {
    {kFormatKhf, "KHF File (*.khf)|*.khf|", ".khf", false, false},
    {kFormatS1, "Motorola S1 File (*.ms1)|*.ms1|", ".ms1", false, true},
    {kFormatS2, "Motorola S2 File (*.ms2)|*.ms2|", ".ms2", false, true},
    {kFormatBinary, "Binary File (*.bin)|*.bin|", ".bin", false, false},
    {kFormatKhfReversed, "Reversed KHF File (*.khf)|*.khf|", ".khf", true, false},
    {kFormatS1Reversed, "Reversed Motorola S1 File (*.ms1)|*.ms1|", ".ms1", true, true},
    {kFormatS2Reversed, "Reversed Motorola S2 File (*.ms2)|*.ms2|", ".ms2", true, true},
    {kFormatBinaryReversed, "Reversed Binary File (*.bin)|*.bin|", ".bin", true, false},
    {kFormatIntelHex, "Intel HEX File (*.HEX)|*.HEX|", ".HEX", false, true},
    {kFormatCArray, "Standard C File (*.txt)|*.txt|", ".txt", false, false},
};

std::string HexField(const char* format, int value, std::size_t digits) {
    char text[24];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
    return std::string(text).substr(0, digits);
}

// The record data of the record forms: header zeros when first, the stream,
// then the trailer zeros when last, else one zero.
std::vector<std::uint8_t> RecordData(std::span<const std::uint8_t> stream, int headerCount,
                                     int trailerCount, bool isFirst, bool isLast) {
    std::vector<std::uint8_t> data;
    if (isFirst && headerCount > 0)
        data.assign(static_cast<std::size_t>(headerCount), 0);
    data.insert(data.end(), stream.begin(), stream.end());
    std::size_t trailer = isLast ? static_cast<std::size_t>(std::max(trailerCount, 0)) : 1;
    data.insert(data.end(), trailer, 0);
    return data;
}

// The highest address of the record forms: S1 and S2 have 16- and 24-bit
// address fields; Intel HEX reaches 32 bits through its extended linear
// address records (limited here by the int that carries the address).
long long MaxRecordAddress(int formatCode) {
    switch (formatCode) {
    case kFormatS1:
    case kFormatS1Reversed:
        return 0xFFFF;
    case kFormatS2:
    case kFormatS2Reversed:
        return 0xFFFFFF;
    default:
        return 0x7FFFFFFF;
    }
}

std::string HexAddress(long long value) {
    char text[24];
    std::snprintf(text, sizeof text, "%llX", value);
    return text;
}

void AppendHex(std::string& text, std::uint8_t b, bool reverse, int& sum) {
    char high, low;
    sum += ChipConfigData::ByteToHex(b, reverse, high, low);
    text += high;
    text += low;
}

} // namespace

const std::vector<ConfigFormatInfo>& ConfigFormats() {
    return kFormats;
}

void CheckRecordRange(int formatCode, long long startAddress, std::size_t byteCount) {
    const ConfigFormatInfo* info = FindConfigFormat(formatCode);
    if (!info || !info->recordForm)
        return;
    const long long max = MaxRecordAddress(formatCode);
    const long long last = startAddress + static_cast<long long>(byteCount) - 1;
    if (startAddress < 0 || last <= max)
        return;
    const bool s2 = formatCode == kFormatS2 || formatCode == kFormatS2Reversed;
    const bool hex = formatCode == kFormatIntelHex;
    const std::string form = hex ? "Intel HEX" : s2 ? "Motorola S2" : "Motorola S1";
    std::string advice = hex ? "Choose a lower start address."
                         : s2 ? "Choose a lower start address or write the chips to "
                                "individual files."
                              : "Choose a lower start address, write the chips to individual "
                                "files or use Motorola S2 records.";
    throw KvError("The configuration data does not fit into " + form +
                  " records: it would run from address " + HexAddress(startAddress) + " to " +
                  HexAddress(last) + ", past " + HexAddress(max) +
                  ", the highest address of the form.\n\n" + advice +
                  "\n\nNo configuration data was written.");
}

const ConfigFormatInfo* FindConfigFormat(int code) {
    for (const ConfigFormatInfo& f : kFormats)
        if (f.code == code)
            return &f;
    return nullptr;
}

// ---- KHF and C array ---------------------------------------------------------------

std::string ChipConfigData::ToKhfText(std::span<const std::uint8_t> stream, bool reversed,
                                      int headerCount, int trailerCount) {
    std::string text;
    text.reserve((stream.size() + 8) * 3);
    for (int i = 0; i < headerCount; ++i)
        text += "00\n";
    for (std::uint8_t b : stream) {
        char high, low;
        ByteToHex(b, reversed, high, low);
        text += high;
        text += low;
        text += '\n';
    }
    for (int i = 0; i < trailerCount; ++i)
        text += "00\n";
    return text;
}

std::string ChipConfigData::ToCArrayText(std::span<const std::uint8_t> stream, int headerCount,
                                         int trailerCount) {
    std::string text;
    int entries = 0;
    auto entry = [&](const std::string& e) {
        text += e;
        if (++entries % 8 == 0)
            text += "\n";
    };
    for (int i = 0; i < headerCount; ++i)
        entry("0x00, ");
    for (std::uint8_t b : stream) {
        char high, low;
        ByteToHex(b, false, high, low);
        entry(std::string("0x") + high + low + ", ");
    }
    for (int i = 0; i < trailerCount; ++i)
        entry(i == trailerCount - 1 ? "0x00" : "0x00, ");
    if (entries % 8 != 0)
        text += "\n";
    return text;
}

// ---- Record forms ------------------------------------------------------------------

std::string ChipConfigData::ToSRecordText(std::span<const std::uint8_t> stream, bool reversed,
                                          bool s2, int& startAddress, int headerCount,
                                          int trailerCount, bool isFirst, bool isLast) {
    std::vector<std::uint8_t> data = RecordData(stream, headerCount, trailerCount, isFirst, isLast);
    CheckRecordRange(s2 ? kFormatS2 : kFormatS1, startAddress, data.size());
    const std::size_t maxLength = s2 ? 32 : 16;
    std::string text;
    for (std::size_t pos = 0; pos < data.size(); pos += maxLength) {
        std::size_t length = std::min(maxLength, data.size() - pos);
        int count = static_cast<int>(length) + (s2 ? 4 : 3);
        int sum = count + (startAddress & 0xFF) + ((startAddress >> 8) & 0xFF);
        if (s2)
            sum += (startAddress >> 16) & 0xFF;
        text += s2 ? "S2" : "S1";
        text += HexField("%02X", count, 2);
        text += s2 ? HexField("%06X", startAddress, 6) : HexField("%04X", startAddress, 4);
        startAddress += static_cast<int>(length);
        for (std::size_t i = 0; i < length; ++i)
            AppendHex(text, data[pos + i], reversed, sum);
        text += HexField("%02X", ~sum & 0xFF, 2);
        text += "\n";
    }
    if (isLast)
        text += "S9030000FC\n";
    return text;
}

// Records of at most 16 bytes that never cross a 64 KiB boundary; before the
// first record of every 64 KiB segment but segment 0 (where the file starts),
// an extended linear address record (type 04) gives the upper 16 address bits.
std::string ChipConfigData::ToIntelHexText(std::span<const std::uint8_t> stream, int& startAddress,
                                           int headerCount, int trailerCount, bool isFirst,
                                           bool isLast) {
    std::vector<std::uint8_t> data = RecordData(stream, headerCount, trailerCount, isFirst, isLast);
    CheckRecordRange(kFormatIntelHex, startAddress, data.size());
    // The segment the file is in: the one of the last byte written before.
    int segment = isFirst || startAddress == 0 ? 0 : (startAddress - 1) >> 16;
    std::string text;
    for (std::size_t pos = 0; pos < data.size();) {
        if ((startAddress >> 16) != segment) {
            segment = startAddress >> 16;
            int sum = 0x02 + 0x04 + ((segment >> 8) & 0xFF) + (segment & 0xFF);
            text += ":02000004" + HexField("%04X", segment, 4) +
                    HexField("%02X", (0x100 - (sum & 0xFF)) & 0xFF, 2) + "\n";
        }
        std::size_t room = 0x10000 - static_cast<std::size_t>(startAddress & 0xFFFF);
        std::size_t length = std::min<std::size_t>({16, data.size() - pos, room});
        int sum = static_cast<int>(length) + ((startAddress >> 8) & 0xFF) + (startAddress & 0xFF);
        text += ":";
        text += HexField("%02X", static_cast<int>(length), 2);
        text += HexField("%04X", startAddress & 0xFFFF, 4);
        text += "00";
        startAddress += static_cast<int>(length);
        for (std::size_t i = 0; i < length; ++i)
            AppendHex(text, data[pos + i], false, sum);
        text += HexField("%02X", (0x100 - (sum & 0xFF)) & 0xFF, 2);
        text += "\n";
        pos += length;
    }
    if (isLast)
        text += ":00000001FF\n";
    return text;
}

// ---- Binary ---------------------------------------------------------------------------

std::string ChipConfigData::ToBinary(std::span<const std::uint8_t> stream, bool reversed,
                                     int headerCount, int trailerCount) {
    std::string bytes(static_cast<std::size_t>(std::max(headerCount, 0)), '\0');
    for (std::uint8_t b : stream)
        bytes += static_cast<char>(reversed ? ReverseBits(b) : b);
    bytes.append(static_cast<std::size_t>(std::max(trailerCount, 0)), '\0');
    if (trailerCount <= 0)
        bytes += '\0';
    return bytes;
}

// ---- The file writer ------------------------------------------------------------------

int ChipConfigData::HeaderCountFor(bool isFirst) const {
    return settings.IsSet(ChipConfigSettings::includeDummyBytes) && isFirst
               ? settings[ChipConfigSettings::headerByteCount]
               : 0;
}

int ChipConfigData::TrailerCountFor(bool isLast) const {
    return settings.IsSet(ChipConfigSettings::includeDummyBytes) && isLast
               ? settings[ChipConfigSettings::trailerByteCount]
               : 1;
}

std::string ChipConfigData::FormatText(int formatCode, int headerCount, int trailerCount,
                                       int& startAddress, bool isFirst, bool isLast) const {
    switch (formatCode) {
    case kFormatKhf:
    case kFormatKhfReversed:
        return ToKhfText(stream, formatCode == kFormatKhfReversed, headerCount, trailerCount);
    case kFormatS1:
    case kFormatS1Reversed:
    case kFormatS2:
    case kFormatS2Reversed:
        return ToSRecordText(
            stream, formatCode == kFormatS1Reversed || formatCode == kFormatS2Reversed,
            formatCode >= kFormatS2, startAddress, headerCount, trailerCount, isFirst, isLast);
    case kFormatIntelHex:
        return ToIntelHexText(stream, startAddress, headerCount, trailerCount, isFirst, isLast);
    case kFormatCArray:
        return ToCArrayText(stream, headerCount, trailerCount);
    default:
        return "Invalid Format";
    }
}

void ChipConfigData::WriteToFile(std::string& file, int formatCode, int& startAddress, bool isFirst,
                                 bool isLast) const {
    if (!FindConfigFormat(formatCode))
        throw KvError("Unknown configuration data format " + std::to_string(formatCode) + ".");
    if (startAddress < 0)
        throw KvError("The start address of configuration records cannot be negative.");
    settings.Validate();
    int headerCount = HeaderCountFor(isFirst);
    int trailerCount = TrailerCountFor(isLast);
    if (formatCode == kFormatBinary || formatCode == kFormatBinaryReversed) {
        file += ToBinary(stream, formatCode == kFormatBinaryReversed, headerCount, trailerCount);
        return;
    }
    std::string text =
        FormatText(formatCode, headerCount, trailerCount, startAddress, isFirst, isLast);
    file.reserve(file.size() + text.size() * 2);
    for (char ch : text) {
        if (ch == '\n')
            file += '\r';
        file += ch;
    }
}

void ChipConfigData::WriteToFile(std::FILE* file, int formatCode, int& startAddress, bool isFirst,
                                 bool isLast) const {
    if (!file)
        throw KvError("The configuration data file is not open.");
    std::string bytes;
    WriteToFile(bytes, formatCode, startAddress, isFirst, isLast);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
        throw KvError("The configuration data could not be written to the file.");
}

ConfigurationFile::ConfigurationFile(int formatCode, int startAddress)
    : m_formatCode(formatCode), m_startAddress(startAddress) {}

void ConfigurationFile::Add(const ChipConfigData& data, bool isLast) {
    data.WriteToFile(m_bytes, m_formatCode, m_startAddress, m_first, isLast);
    m_first = false;
}

FileResult ConfigurationFile::Save(const std::string& path) const {
    return WriteFileAtomically(path, m_bytes);
}

FileResult SaveConfigurationFile(const std::string& path,
                                 const std::vector<const ChipConfigData*>& chips, int formatCode,
                                 int startAddress) {
    ConfigurationFile file(formatCode, startAddress);
    try {
        for (std::size_t i = 0; i < chips.size(); ++i)
            file.Add(*chips[i], i + 1 == chips.size());
    } catch (const KvError& e) {
        return FileResult{false, e.Text()};
    }
    return file.Save(path);
}
