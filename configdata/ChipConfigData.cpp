// The configuration byte stream: header, blocks, check bytes and the commented
// C text that lists the stream byte by byte.
#include "configdata/ChipConfigData.h"

#include <cstdio>
#include <cstdlib>

#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "foundation/CFormat.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace {

// Identification bytes JTAG1, JTAG2 per chip type; JTAG3 is a constant or the
// silicon version (1: KVx41 parts, 2: KVx42 parts) in the high nibble.
struct Identification {
    std::uint8_t jtag1, jtag2, jtag3;
    int version; // 0: jtag3 as given, 1 or 2: version1 or version2 x 16
};
constexpr Identification kIdentification[kChipTypeCount] = {
    {0x22, 0x00, 0x00, 1}, // 0 KV641R4
    {0x12, 0x00, 0x00, 1}, // 1 KV541R4
    {0x22, 0x00, 0x00, 2}, // 2 KV642R4
    {0x12, 0x00, 0x00, 2}, // 3 KV542R4
    {0x22, 0x01, 0x00, 0}, // 4 KV642R2
    {0x22, 0x02, 0x00, 0}, // 5 KV643R4
    {0x12, 0x02, 0x00, 0}, // 6 KV543R4
    {0x22, 0x03, 0x00, 0}, // 7 KV648R4
    {0x12, 0x03, 0x00, 0}, // 8 KV548R4
    {0x20, 0x01, 0x00, 0}, // 9 KV672R4
    {0x20, 0x02, 0x00, 0}, // 10 KV572R4
    {0x00, 0x00, 0x00, 0}, // 11 KV675R4: no identification bytes yet
    {0x00, 0x00, 0x00, 0}, // 12 KV575R4
};

void CheckChipType(int chipType) {
    if (chipType < 0 || chipType >= kChipTypeCount)
        throw KvError("Unknown chip type " + std::to_string(chipType) + " for configuration data.");
}

// "0x%02X" of a byte.
std::string Hex(std::uint8_t b) {
    static const char kDigits[] = "0123456789ABCDEF";
    return {'0', 'x', kDigits[b >> 4], kDigits[b & 0x0F]};
}

// "%2d" of a count or address (0 to 256).
std::string Dec2(int v) {
    std::string text = std::to_string(v);
    return text.size() < 2 ? " " + text : text;
}

ConfigDataEnvironment& Env() {
    return Singleton<ConfigDataEnvironment>::Instance();
}

ChipPreference CurrentChipPreference() {
    auto& env = Env();
    return env.chipPreference ? env.chipPreference() : ReadChipPreference(Folders::KD20IniPath());
}

} // namespace

bool IsSecondFamilyStream(int chipType) {
    // Every part of the second family, the single-ended KV675R4 and KV575R4
    // too: their router fills the second family's memory map.
    return IsNimbChipType(chipType);
}

ChipPreference ReadChipPreference(const std::string& iniPath) {
    ChipPreference pref;
    std::string text = ReadIniString(iniPath, "Settings", "Chip", "ERROR");
    if (text == "ERROR")
        return pref;
    int type = 0, reserved = 0, crc = 0, fifth = 1;
    double freq = 0;
    int n = CScan(text.c_str(), "%d %lg %d %d %d", &type, &freq, &reserved, &crc, &fifth);
    if (n >= 4)
        pref.useCRC16 = crc;
    if (n >= 5)
        pref.fifthValue = fifth;
    return pref;
}

// ---- Construction ------------------------------------------------------------

ChipConfigData::ChipConfigData(bool readOverrides) : readVersionOverrides(readOverrides) {
    ChipPreference pref = CurrentChipPreference();
    settings[ChipConfigSettings::chipPreference5] = pref.fifthValue;
    settings[ChipConfigSettings::useCRC] = pref.useCRC16;
    ReadVersionOverrides();
}

ChipConfigData::ChipConfigData(const ChipConfigSettings& s) : settings(s) {
    settings.Validate();
    ReadVersionOverrides();
}

void ChipConfigData::ReadVersionOverrides() {
    version1 = 3;
    version2 = 8;
    if (!readVersionOverrides)
        return;
    auto& env = Env();
    std::string path = env.iniPath ? env.iniPath() : Folders::KD20IniPath();
    version1 = std::atoi(ReadIniString(path, "OverrideKVx41Version", "Version", "3", 64).c_str());
    version2 = std::atoi(ReadIniString(path, "OverrideKVx42Version", "Version", "8", 64).c_str());
}

void ChipConfigData::GetIdentification(int chipType, std::uint8_t& j1, std::uint8_t& j2,
                                       std::uint8_t& j3) const {
    CheckChipType(chipType);
    const Identification& id = kIdentification[chipType];
    j1 = id.jtag1;
    j2 = id.jtag2;
    j3 = id.version == 1   ? static_cast<std::uint8_t>((version1 * 16) & 0xFF)
         : id.version == 2 ? static_cast<std::uint8_t>((version2 * 16) & 0xFF)
                           : id.jtag3;
}

bool ChipConfigData::HasBoardBanner() {
    auto& env = Env();
    return env.hasBoardBanner && env.hasBoardBanner();
}

// ---- Builders ------------------------------------------------------------------

void ChipConfigData::StartBuild() {
    stream.clear();
    image.clear();
    imagePos = 0;
    bankCounter = byteCounter = 0;
    commentText.clear();
    commentText.reserve(16384);
    // A stream without CRC leaves its bytes here; they belong to no later check.
    checkInput.clear();
}

void ChipConfigData::BuildForChip(const chip& c, bool download, int boardChipType, int) {
    auto& env = Env();
    std::optional<RoutedImage> routed;
    routed = env.routedImage ? env.routedImage(c) : RoutedImageOfChip(c);
    if (!routed)
        throw KvError("The chip " + c.GetName() +
                      " has not been routed; its configuration data cannot be built.");
    ChipConfigInputs in = GatherChipConfigInputs(c, download, boardChipType);
    in.executeFromPin = routed->executeFromPin;
    BuildFromInputs(routed->image, in);
}

void ChipConfigData::BuildFromInputs(const ConfigRamImage& source, const ChipConfigInputs& in) {
    CheckChipType(in.chipType);
    StartBuild();
    ConfigRamImage work = source;
    bool second = IsSecondFamilyStream(in.chipType);
    if (second) {
        control2 = kControl2Start;
        WriteSecondFamilyChipBits(work, in);
    } else {
        control1 = kControl1Start;
        WriteFirstFamilyChipBits(work, in);
    }
    image.assign(work.bytes.begin(), work.bytes.end());
    if (!in.CFGFLG_ACTIVATE_Enable && !in.download) {
        control1 &= static_cast<std::uint8_t>(~0x01);
        control2 &= static_cast<std::uint8_t>(~0x40);
    }
    if (in.executeFromPin)
        control1 &= static_cast<std::uint8_t>(~0x04);
    AppendHeader(in.chipType, in.address1, second ? control2 : control1, in.download,
                 in.boardChipType, in.hasBoardBanner);
    AppendBlocksFromRam(settings.IsSet(ChipConfigSettings::useCRC), in.chipType,
                        settings.IsSet(ChipConfigSettings::zeroSkipping));
    image.assign(work.bytes.begin(), work.bytes.end());
}

void ChipConfigData::BuildPrimaryFromImage(std::span<const std::uint8_t> bytes, int chipType,
                                           int address1, bool zeroSkipping) {
    BuildPrimaryFromImage(bytes, chipType, address1, zeroSkipping,
                          CurrentChipPreference().useCRC16 != 0);
}

void ChipConfigData::BuildPrimaryFromImage(std::span<const std::uint8_t> bytes, int chipType,
                                           int address1, bool zeroSkipping, bool crc) {
    ConfigRamImage source = ConfigRamImage::FromBytes(bytes);
    CheckChipType(chipType);
    StartBuild();
    image.assign(source.bytes.begin(), source.bytes.end());
    AppendHeader(chipType, address1, IsSecondFamilyStream(chipType) ? control2 : control1, false,
                 -1, false);
    AppendBlocksFromRam(crc, chipType, zeroSkipping);
    image.assign(source.bytes.begin(), source.bytes.end());
}

void ChipConfigData::BuildTransitionFromImage(std::span<const std::uint8_t> bytes, int address1,
                                              const std::vector<TransitionRangeEntry>& ranges) {
    bool second = false;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->GetID1() == (address1 & 0xFF)) {
            second = IsSecondFamilyStream(c->GetChipType());
            break;
        }
    BuildTransitionFromImage(bytes, address1, ranges, second,
                             CurrentChipPreference().useCRC16 != 0);
}

void ChipConfigData::BuildTransitionFromImage(std::span<const std::uint8_t> bytes, int address1,
                                              const std::vector<TransitionRangeEntry>& ranges,
                                              bool secondFamily, bool crc) {
    ConfigRamImage source = ConfigRamImage::FromBytes(bytes);
    for (const TransitionRangeEntry& r : ranges) {
        int count = r.count == 0 ? 256 : r.count;
        if (r.bank < 0 || r.bank >= ConfigRamImage::kBanks || r.byte < 0 ||
            r.byte >= ConfigRamImage::kBytesPerBank || count < 0 || count > 256 ||
            ConfigRamImage::Offset(r.bank, r.byte) + count > ConfigRamImage::kSize)
            throw KvError("The byte range of " + std::to_string(r.count) + " bytes from byte " +
                          std::to_string(r.byte) + " of bank " + std::to_string(r.bank) +
                          " lies outside the configuration memory.");
    }
    StartBuild();
    image.assign(source.bytes.begin(), source.bytes.end());
    AppendShortHeader(address1, secondFamily ? control2 : control1);
    AppendBlocksFromRanges(source, ranges, crc);
}

// ---- Header ----------------------------------------------------------------------

void ChipConfigData::Append(std::uint8_t b) {
    stream.push_back(b);
    checkInput.push_back(b);
}

void ChipConfigData::AppendHeader(int chipType, int address1, std::uint8_t control, bool download,
                                  int boardChipType, bool hasBanner) {
    int idType = download && boardChipType == 2 && hasBanner ? 2 : chipType;
    std::uint8_t j1, j2, j3;
    GetIdentification(idType, j1, j2, j3);
    const std::string& P = linePrefix;
    commentText += P + "/* The header for the configuration stream */\n";
    stream.push_back(kSynch);
    checkInput.push_back(0x01);
    commentText += P + Hex(kSynch) + ", /* Synch     */\n";
    if (!settings.IsSet(ChipConfigSettings::configType)) {
        const std::uint8_t jtag[4] = {kJtag0, j1, j2, j3};
        for (int i = 0; i < 4; ++i) {
            Append(jtag[i]);
            commentText += P + Hex(jtag[i]) + ", /* JTAG" + std::to_string(i) + "     */\n";
        }
    }
    auto a1 = static_cast<std::uint8_t>(address1 & 0xFF);
    Append(a1);
    Append(control);
    commentText += P + Hex(a1) + ", /* Address1  */\n";
    commentText += P + Hex(control) + ", /* Control   */\n";
    commentText += "\n";
}

void ChipConfigData::AppendShortHeader(int address1, std::uint8_t control) {
    const std::string& P = linePrefix;
    auto a1 = static_cast<std::uint8_t>(address1 & 0xFF);
    stream.push_back(kSynch);
    checkInput.push_back(0x01);
    Append(a1);
    Append(control);
    commentText += P + "/* The header for the configuration stream */\n";
    commentText += P + Hex(kSynch) + ", /* Synch     */\n";
    commentText += P + Hex(a1) + ", /* Address1  */\n";
    commentText += P + Hex(control) + ", /* Control   */\n";
    commentText += "\n";
}

// ---- Cutting the image into blocks ------------------------------------------------

// Takes the next block from the front of the working image. With zero skipping,
// leading zeros are dropped and a run of five zeros ends the block (trailing
// zeros are then removed). Without it, the first family never sends bank 0
// bytes 0..11, bank 1 bytes 0..13 nor banks 10..15, and a block ends at 256
// bytes or at the start of bank 1 or bank 2.
bool ChipConfigData::NextBlockFromRam(Block& block, bool zeroSkipping, int chipType) {
    block = Block{};
    const std::size_t size = image.size();
    auto take = [&] {
        std::uint8_t b = image[imagePos++];
        bankCounter = static_cast<int>(imagePos / 32);
        byteCounter = static_cast<int>(imagePos % 32);
        return b;
    };
    if (zeroSkipping) {
        while (imagePos < size && image[imagePos] == 0)
            take();
        block.bank = bankCounter;
        block.byte = byteCounter;
        int zeros = 0;
        while (imagePos < size && block.data.size() < 256 && zeros < 5) {
            std::uint8_t b = take();
            block.data.push_back(b);
            zeros = b == 0 ? zeros + 1 : 0;
        }
        while (!block.data.empty() && block.data.back() == 0)
            block.data.pop_back();
        return !block.data.empty();
    }
    const bool first = !IsSecondFamilyStream(chipType);
    auto neverSent = [&] {
        return first &&
               ((bankCounter == 0 && byteCounter < 12) || (bankCounter == 1 && byteCounter < 14) ||
                (bankCounter >= 10 && bankCounter <= 15));
    };
    while (true) {
        while (imagePos < size && neverSent())
            take();
        if (imagePos >= size)
            break;
        if (block.data.empty()) {
            block.bank = bankCounter;
            block.byte = byteCounter;
        }
        block.data.push_back(take());
        if (block.data.size() == 256 || imagePos >= size || imagePos == 32 || imagePos == 64)
            break;
    }
    return !block.data.empty();
}

void ChipConfigData::AppendBlocksFromRam(bool crc, int chipType, bool zeroSkipping) {
    Block current, next;
    if (!NextBlockFromRam(current, zeroSkipping, chipType)) {
        commentText += "\n";
        return;
    }
    while (true) {
        bool more = NextBlockFromRam(next, zeroSkipping, chipType);
        AppendDataBlock(current, crc, more);
        AppendCheckBytes(crc);
        if (!more)
            break;
        commentText += ",\n\n";
        current = std::move(next);
    }
    commentText += "\n";
}

void ChipConfigData::AppendBlocksFromRanges(const ConfigRamImage& img,
                                            const std::vector<TransitionRangeEntry>& ranges,
                                            bool crc) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const TransitionRangeEntry& r = ranges[i];
        Block block;
        block.bank = r.bank;
        block.byte = r.byte;
        int count = r.count == 0 ? 256 : r.count;
        int start = ConfigRamImage::Offset(r.bank, r.byte);
        block.data.assign(img.bytes.begin() + start, img.bytes.begin() + start + count);
        bool more = i + 1 < ranges.size();
        AppendDataBlock(block, crc, more);
        AppendCheckBytes(crc);
        if (more)
            commentText += ",\n\n";
    }
    commentText += "\n";
}

// ---- Block encoding and check bytes ------------------------------------------------

void ChipConfigData::AppendDataBlock(const Block& block, bool crc, bool more) {
    const std::string& P = linePrefix;
    int count = static_cast<int>(block.data.size());
    auto flag = static_cast<std::uint8_t>(0x80 | (more ? 0x40 : 0) | (crc ? 0x20 : 0) |
                                          (block.byte & 0x1F));
    auto bank = static_cast<std::uint8_t>(block.bank);
    auto countByte = static_cast<std::uint8_t>(count & 0xFF);
    Append(flag);
    Append(bank);
    Append(countByte);
    commentText += P + "/* Start of data block */\n";
    commentText += P + Hex(flag) + ", /* Byte address: " + Dec2(block.byte) + " */\n";
    commentText += P + Hex(bank) + ", /* Bank address: " + Dec2(block.bank) + " */\n";
    commentText += P + Hex(countByte) + ", /* Byte count:   " + Dec2(count) + " */\n";
    commentText += "\n";
    commentText += P + "/* Data bytes for block */\n";
    for (int i = 0; i < count; ++i) {
        std::uint8_t b = block.data[static_cast<std::size_t>(i)];
        Append(b);
        if (i % 8 == 0)
            commentText += P;
        commentText += Hex(b) + ",  ";
        if (i % 8 == 7 && i != count - 1)
            commentText += "\n";
    }
    commentText += "\n\n";
}

std::uint16_t ChipConfigData::ComputeCrc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t reg = 0;
    for (std::uint8_t b : bytes) {
        reg ^= static_cast<std::uint16_t>(b << 8);
        for (int i = 0; i < 8; ++i)
            reg = (reg & 0x8000) ? static_cast<std::uint16_t>((reg << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(reg << 1);
    }
    return reg;
}

void ChipConfigData::AppendCheckBytes(bool crc) {
    const std::string& P = linePrefix;
    if (crc) {
        auto value = static_cast<std::uint16_t>(~ComputeCrc16(checkInput));
        auto high = static_cast<std::uint8_t>(value >> 8);
        auto low = static_cast<std::uint8_t>(value & 0xFF);
        stream.push_back(high);
        stream.push_back(low);
        checkInput.clear();
        commentText += P + "/* Check Byte: CRC16 */\n";
        commentText += P + Hex(high) + ",\n";
        commentText += P + Hex(low);
    } else {
        stream.push_back(kInverseSynch);
        commentText += P + "/* Check Byte: Inverse Synch */\n";
        commentText += P + "0x2A";
    }
}

// ---- Results ----------------------------------------------------------------------

std::vector<int> ChipConfigData::BitsOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<int> bits;
    bits.reserve(bytes.size() * 8);
    for (std::uint8_t b : bytes)
        for (int k = 7; k >= 0; --k)
            bits.push_back((b >> k) & 1);
    return bits;
}

std::vector<int> ChipConfigData::GetStreamBits() const {
    return BitsOf(stream);
}
std::vector<int> ChipConfigData::GetRamBits() const {
    return BitsOf(image);
}

std::uint8_t ChipConfigData::ReverseBits(std::uint8_t v) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (v & (1 << i))
            r |= static_cast<std::uint8_t>(0x80 >> i);
    return r;
}

std::uint8_t ChipConfigData::ByteToHex(std::uint8_t value, bool reverse, char& high, char& low) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (reverse)
        value = ReverseBits(value);
    high = kDigits[value >> 4];
    low = kDigits[value & 0x0F];
    return value;
}
