#include "configdata/KhfFile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "configdata/ChipConfigData.h"
#include "foundation/FileRead.h"
#include "foundation/KvError.h"

namespace {

// The identification bytes that the stream writer emits with the default
// silicon versions (3 and 8); parts 11 and 12 have none and are not read.
const std::vector<KhfIdentification> kIdentifications = {
    {"B7220030", 0, true},  {"B7120030", 1, false}, {"B7220080", 2, true},
    {"B7120080", 3, false}, {"B7220100", 4, true},  {"B7220200", 5, true},
    {"B7120200", 6, false}, {"B7220300", 7, true},  {"B7120300", 8, false},
    {"B7200100", 9, true},  {"B7200200", 10, false},
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The words of the text, consumed from the front; a read past the last word
// is a premature end.
class WordReader {
public:
    explicit WordReader(std::string_view text) : words(KhfWords(text)) {}
    bool AtEnd() const { return next >= words.size(); }
    // ReadValue: the next word's byte, bit-reversed while reversed is set.
    std::uint8_t ReadValue() {
        if (AtEnd())
            throw KvError(kKhfPrematureEnd);
        std::uint8_t v = KhfWordValue(words[next++]);
        return reversed ? ChipConfigData::ReverseBits(v) : v;
    }
    bool reversed = false;

private:
    std::vector<std::string_view> words;
    std::size_t next = 0;
};

// ReadBlock: FLAG BANK COUNT data[COUNT] check [check]; true when the
// more-flag of FLAG is set. The data start at byte (FLAG & 0x1F) of BANK and
// run on into the next banks.
bool ReadBlock(WordReader& in, ConfigRamImage& image) {
    const std::uint8_t flag = in.ReadValue();
    const int bank = in.ReadValue();
    const int countByte = in.ReadValue();
    const int count = countByte == 0 ? 256 : countByte;
    const int start = bank * ConfigRamImage::kBytesPerBank + (flag & 0x1F);
    if (bank >= ConfigRamImage::kBanks || start + count > ConfigRamImage::kSize)
        throw KvError(kKhfBlockOutsideImage);
    for (int i = 0; i < count; ++i)
        image.bytes[static_cast<std::size_t>(start + i)] = in.ReadValue();
    in.ReadValue();
    if (flag & 0x20)
        in.ReadValue();
    return (flag & 0x40) != 0;
}

} // namespace

const std::vector<KhfIdentification>& KhfIdentifications() {
    return kIdentifications;
}

std::vector<std::string_view> KhfWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        std::size_t start = i;
        while (i < text.size() && !IsSpace(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::uint8_t KhfWordValue(std::string_view word) {
    // "%X," converts like strtoul in base 16: an optional sign and "0x", then
    // hexadecimal digits; a value too large for the conversion saturates.
    std::string copy(word);
    unsigned long value = std::strtoul(copy.c_str(), nullptr, 16);
    return static_cast<std::uint8_t>(value & 0xFF);
}

KhfConfiguration ReadKhfConfiguration(std::string_view text) {
    KhfConfiguration result;
    WordReader in(text);
    bool found = false;
    while (!in.AtEnd()) {
        in.reversed = false;
        const std::uint8_t value = in.ReadValue();
        if (value != ChipConfigData::kSynch && value != 0xAB)
            continue; // the dummy bytes around a configuration
        if (found)
            throw KvError(kKhfMultipleConfigurations);
        found = true;
        in.reversed = result.reversed = value == 0xAB;
        std::uint8_t jtag[4];
        for (std::uint8_t& b : jtag)
            b = in.ReadValue();
        if (jtag[0] != ChipConfigData::kJtag0)
            throw KvError(kKhfNotPrimary);
        char id[9];
        std::snprintf(id, sizeof id, "%02X%02X%02X%02X", jtag[0], jtag[1], jtag[2], jtag[3]);
        const KhfIdentification* row = nullptr;
        for (const KhfIdentification& r : kIdentifications)
            if (std::string_view(r.text) == id)
                row = &r;
        if (!row)
            throw KvError(kKhfInvalidJtag);
        if (!row->accepted)
            throw KvError(kKhfStaticChip);
        result.chipType = row->chipType;
        result.address1 = in.ReadValue();
        in.ReadValue(); // the control byte
        while (ReadBlock(in, result.image)) {
        }
    }
    if (!found)
        throw KvError(kKhfNoConfiguration);
    return result;
}

KhfConfiguration ReadKhfConfigurationFile(const std::string& path) {
    FileReadResult file = ReadRegularFile(path, kMaxKhfFileBytes);
    if (file.status != FileReadResult::Status::Ok)
        throw KvError(kKhfCannotOpen);
    return ReadKhfConfiguration(file.data);
}

std::vector<std::uint8_t> KhfTextBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (std::string_view word : KhfWords(text)) {
        if (!std::isxdigit(static_cast<unsigned char>(word.front())))
            throw KvError(kKhfNotAKhfFile);
        bytes.push_back(KhfWordValue(word));
    }
    return bytes;
}
