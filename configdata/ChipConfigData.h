// ChipConfigData: the configuration byte stream of one chip and its file forms.
//
// A chip is configured by a byte stream on its configuration port: a header that
// addresses the chip (and, for a primary configuration, identifies the part),
// then data blocks for its configuration memory, each followed by check bytes.
//
//   header, primary (configType 0):   D5 B7 J1 J2 J3 A1 CTL
//   header, dynamic (configType 1):   D5 A1 CTL
//   data block:                       FLAG BANK COUNT data[COUNT] CHECK
//
//   FLAG  = 1 M C b b b b b    M: another block follows, C: CRC16 check bytes,
//                              b: start byte address 0..31 in the bank
//   BANK  = start bank 0..23
//   COUNT = number of data bytes modulo 256 (256 is sent as 00)
//   CHECK = with CRC: ~CRC16 (poly 0x1021, init 0, MSB first), high byte, low byte;
//           the first check covers the header (D5 counted as 01) and the first
//           block, every later check one block (flag, bank, count, data);
//           without CRC: the single byte 2A (the inverse of the synch byte)
//
// Before the image is cut into blocks the chip-level settings (clock dividers,
// clock enables, power and pin options) are written into it, mostly into banks 0
// and 1 (ChipLevelBits.cpp). The core build is a function of the image, the
// settings and a ChipConfigInputs record; BuildForChip gathers that record from a
// routed chip and the design (through ConfigDataEnvironment).
//
// The file forms (format codes 0 to 9, ConfigDataForms.cpp) are described in
// docs/file-formats.md, "Configuration data files".
//
// Failures: bad input (an image of the wrong size, a chip type outside 0..12, a
// byte count outside 0..255, an unknown format code, a range outside the image,
// an unrouted chip) is a KvError with a text saying what is wrong; nothing is
// read or written outside the image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "circuit/ChipRouting.h"
#include "configdata/ChipConfigSettings.h"
#include "configdata/ConfigRamImage.h"
#include "platform/AtomicFile.h"

class chip;

// ---- Format codes -------------------------------------------------------------

enum ConfigFormatCode {
    kFormatKhf = 0,
    kFormatKhfReversed = 1,
    kFormatS1 = 2,
    kFormatS1Reversed = 3,
    kFormatS2 = 4,
    kFormatS2Reversed = 5,
    kFormatBinary = 6,
    kFormatBinaryReversed = 7,
    kFormatIntelHex = 8,
    kFormatCArray = 9,
};
constexpr int kConfigFormatCount = 10;

struct ConfigFormatInfo {
    int code;
    const char* filter;    // the file dialog's filter text
    const char* extension; // ".khf", ...
    bool reversed;         // every stream byte bit-reversed
    bool recordForm;       // takes a start address (S1, S2, Intel HEX)
};
// The forms in the order in which the file dialog offers them.
const std::vector<ConfigFormatInfo>& ConfigFormats();
// The row of a code; nullptr outside 0..9.
const ConfigFormatInfo* FindConfigFormat(int code);
// Throws KvError, before anything is rendered, when byteCount bytes of record
// data from startAddress would run past the highest address of a record form
// (S1 0xFFFF, S2 0xFFFFFF; Intel HEX goes on with extended linear address
// records). Other forms have no limit.
void CheckRecordRange(int formatCode, long long startAddress, std::size_t byteCount);

// ---- What the build reads of a chip and its design ------------------------------

struct ChipConfigInputs {
    int chipType = 0;            // 0..12 (circuit/ChipTypes.h)
    int address1 = 1;            // ID1; its low byte is sent
    int address2 = 2;            // ID2; its low byte goes into the image
    bool download = false;       // the stream goes to a board (not to a file)
    int boardChipType = -1;      // the type the board reports for the chip's position, -1 none
    bool hasBoardBanner = false; // the board is the USB board or says "DVK Version:"

    // Options of the chip (0 off).
    bool LowPower = false, DINEnable = false, CFGFLG_ACTIVATE_Enable = false;
    bool DOUTCLKEnable = false, XtalOscEnable = false, VMREnable = false;
    bool VREFPlusAndMinusEnable = false, WatchdogEnable = false, UseOffsetNulling = false;
    int ProgrammingMode = 0;

    // First family: whole-number divisors and the chopper table entry of the
    // chopper divisor (codes i, k; both 0 when the divisor is not in the table).
    double zephanSystemDivisor = 2;
    double zephanClockDivisor[4] = {2, 2, 2, 2};
    int chopperCode1 = 0, chopperCode2 = 0;

    // Second family.
    double nimbMasterClockKHz = 16000;
    double nimbSys1Divisor = 2, nimbSys2Divisor = 2;
    double nimbClockDivisor[6] = {2, 2, 2, 2, 2, 2};
    std::uint8_t nimbClockSystemBase[6] = {1, 1, 1, 1, 1, 1};
    double nimbClock4DelayPeriods = 0, nimbClock5DelayPeriods = 0;

    // Design facts: bit j (chip clock 0..5) of clockUseMask is set when a CAB of
    // a chip of the design uses clock j; bit j of camClockMask when a CAM has
    // assigned chip clock j to one of its clocks A to D.
    int clockUseMask = 0;
    int camClockMask = 0;
    bool forceChipClocksOn = false; // C code option ForceChipClocksOn
    bool executeFromPin = false;    // the router's execute-from-pin flag
};

// The chip preference of KD20.ini ("Settings", "Chip": "%d %g %d %d %d").
struct ChipPreference {
    int useCRC16 = 0;   // fourth value
    int fifthValue = 1; // fifth value
};
// Reads it from the ini file at path (missing entry or values: the defaults).
ChipPreference ReadChipPreference(const std::string& iniPath);

// A routed chip's image and the router's execute-from-pin flag.
struct RoutedImage {
    ConfigRamImage image;
    bool executeFromPin = false;
};

// What the build asks of the program, installed at start-up as
// Singleton<ConfigDataEnvironment>. Every member may be empty:
//   chipPreference     none: read from KD20.ini (Folders::KD20IniPath)
//   forceChipClocksOn  none: false
//   hasBoardBanner     none: false
//   routedImage        none: the chip's router, when it is a router::Router
//   clockUseMask       none: from the CAB records of every chip of ChipManager
//   camClockMask       none: from the clock assignments of every CAM of CAMManager
//   iniPath            none: Folders::KD20IniPath() (the silicon-version overrides)
struct ConfigDataEnvironment {
    std::function<ChipPreference()> chipPreference;
    std::function<bool()> forceChipClocksOn;
    std::function<bool()> hasBoardBanner;
    std::function<std::optional<RoutedImage>(const chip&)> routedImage;
    std::function<int()> clockUseMask;
    std::function<int()> camClockMask;
    std::function<std::string()> iniPath;
};

// One entry of a transition's byte ranges: count bytes from (bank, byte), the
// byte wrapping from 31 to 0 of the next bank; count 0 stands for 256.
struct TransitionRangeEntry {
    int bank = 0;
    int byte = 0;
    int count = 0;
};

class ChipConfigData {
public:
    static constexpr std::uint8_t kSynch = 0xD5;
    static constexpr std::uint8_t kInverseSynch = 0x2A;
    static constexpr std::uint8_t kJtag0 = 0xB7;
    static constexpr std::uint8_t kControl1Start = 0x05;
    static constexpr std::uint8_t kControl2Start = 0xC1;

    // Defaults; settings 7 and 8 from the chip preference. With
    // readVersionOverrides (downloads) the silicon versions come from KD20.ini.
    explicit ChipConfigData(bool readVersionOverrides = false);
    // The given settings (validated: KvError), no version overrides.
    explicit ChipConfigData(const ChipConfigSettings& settings);
    virtual ~ChipConfigData() = default;
    ChipConfigData(const ChipConfigData&) = default;
    ChipConfigData& operator=(const ChipConfigData&) = default;

    // ---- Builders (each replaces stream, image copy and comment text) ----------
    // The stream of a routed chip (KvError when the chip has no routed image).
    void BuildForChip(const chip& c, bool download, int boardChipType, int unused = 0);
    // The core of BuildForChip: the chip-level bits of `in` written into the
    // image, the full header, blocks cut with settings 8 (CRC) and 9 (zero skipping).
    void BuildFromInputs(const ConfigRamImage& image, const ChipConfigInputs& in);
    // A primary configuration: full header for (chipType, address1) with the
    // family's control byte as the object holds it; CRC as the chip preference.
    void BuildPrimaryFromImage(std::span<const std::uint8_t> image, int chipType, int address1,
                               bool zeroSkipping);
    void BuildPrimaryFromImage(std::span<const std::uint8_t> image, int chipType, int address1,
                               bool zeroSkipping, bool crc);
    // A transition: short header for address1 (the family of the design's chip
    // with that ID1, first family when none), one block per range entry.
    void BuildTransitionFromImage(std::span<const std::uint8_t> image, int address1,
                                  const std::vector<TransitionRangeEntry>& ranges);
    void BuildTransitionFromImage(std::span<const std::uint8_t> image, int address1,
                                  const std::vector<TransitionRangeEntry>& ranges,
                                  bool secondFamily, bool crc);

    // ---- Results ------------------------------------------------------------
    const std::vector<std::uint8_t>& GetStream() const { return stream; }
    // One int (0 or 1) per bit, most significant bit of each byte first.
    std::vector<int> GetStreamBits() const;
    std::vector<int> GetRamBits() const;
    const std::vector<std::uint8_t>& GetRamImage() const { return image; }
    std::string GetCommentText() const { return commentText; }
    // Bit-reverses value when asked, writes its two upper-case hex digits and
    // returns the value so converted.
    static std::uint8_t ByteToHex(std::uint8_t value, bool reverse, char& high, char& low);
    static std::uint8_t ReverseBits(std::uint8_t value);
    // One int (0 or 1) per bit of the bytes, most significant bit of each byte first.
    static std::vector<int> BitsOf(const std::vector<std::uint8_t>& bytes);
    // The CRC16 register before inversion (XMODEM: poly 0x1021, init 0).
    static std::uint16_t ComputeCrc16(std::span<const std::uint8_t> bytes);

    // ---- File forms (ConfigDataForms.cpp) --------------------------------------
    // Appends this chip's stream in the given form to the bytes of an open file
    // (text forms with "\r\n" line ends). KvError for a code outside 0..9 or a
    // negative start address. The start address of the record forms advances.
    void WriteToFile(std::string& file, int formatCode, int& startAddress, bool isFirst,
                     bool isLast) const;
    // The same into an open stdio file; KvError when the write fails.
    void WriteToFile(std::FILE* file, int formatCode, int& startAddress, bool isFirst,
                     bool isLast) const;
    // The text form ("\n" line ends); "Invalid Format" for a code without one.
    std::string FormatText(int formatCode, int headerCount, int trailerCount, int& startAddress,
                           bool isFirst, bool isLast) const;
    static std::string ToKhfText(std::span<const std::uint8_t> stream, bool reversed,
                                 int headerCount, int trailerCount);
    static std::string ToCArrayText(std::span<const std::uint8_t> stream, int headerCount,
                                    int trailerCount);
    static std::string ToSRecordText(std::span<const std::uint8_t> stream, bool reversed, bool s2,
                                     int& startAddress, int headerCount, int trailerCount,
                                     bool isFirst, bool isLast);
    static std::string ToIntelHexText(std::span<const std::uint8_t> stream, int& startAddress,
                                      int headerCount, int trailerCount, bool isFirst, bool isLast);
    static std::string ToBinary(std::span<const std::uint8_t> stream, bool reversed,
                                int headerCount, int trailerCount);
    // The dummy byte counts that WriteToFile uses for a chip of a file.
    int HeaderCountFor(bool isFirst) const;
    int TrailerCountFor(bool isLast) const;

    // ---- Settings and state ----------------------------------------------------
    const ChipConfigSettings& GetSettings() const { return settings; }
    ChipConfigSettings& GetSettings() { return settings; }
    int GetVersion1() const { return version1; }
    int GetVersion2() const { return version2; }
    std::uint8_t GetControl1() const { return control1; }
    std::uint8_t GetControl2() const { return control2; }

    // Identification bytes JTAG1..3 of a chip type with the object's versions.
    void GetIdentification(int chipType, std::uint8_t& j1, std::uint8_t& j2,
                           std::uint8_t& j3) const;
    // The program's board banner query (ConfigDataEnvironment::hasBoardBanner).
    static bool HasBoardBanner();

private:
    struct Block {
        int bank = 0, byte = 0;
        std::vector<std::uint8_t> data;
    };

    void StartBuild();
    void ReadVersionOverrides();
    void Append(std::uint8_t b);
    void AppendHeader(int chipType, int address1, std::uint8_t control, bool download,
                      int boardChipType, bool hasBanner);
    void AppendShortHeader(int address1, std::uint8_t control);
    bool NextBlockFromRam(Block& block, bool zeroSkipping, int chipType);
    void AppendBlocksFromRam(bool crc, int chipType, bool zeroSkipping);
    void AppendBlocksFromRanges(const ConfigRamImage& img,
                                const std::vector<TransitionRangeEntry>& ranges, bool crc);
    void AppendDataBlock(const Block& block, bool crc, bool more);
    void AppendCheckBytes(bool crc);

    ChipConfigSettings settings;
    std::vector<std::uint8_t> checkInput;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> image;
    std::string commentText;
    std::string linePrefix = "   ";
    bool readVersionOverrides = false;
    int bankCounter = 0, byteCounter = 0;
    std::size_t imagePos = 0; // front of image while blocks are cut
    int version1 = 3, version2 = 8;
    std::uint8_t control1 = kControl1Start;
    std::uint8_t control2 = kControl2Start;
};

// The chip-level bits of each family written into an image (ChipLevelBits.cpp).
void WriteFirstFamilyChipBits(ConfigRamImage& image, const ChipConfigInputs& in);
void WriteSecondFamilyChipBits(ConfigRamImage& image, const ChipConfigInputs& in);
// True for the types that the stream builds as second-family chips (9 to 12).
bool IsSecondFamilyStream(int chipType);
// The chip-level inputs of a chip and the design (through ConfigDataEnvironment).
ChipConfigInputs GatherChipConfigInputs(const chip& c, bool download, int boardChipType);

// The image of the chip's router when it is a router::Router; none otherwise.
std::optional<RoutedImage> RoutedImageOfChip(const chip& c);

// Routes the chip with the program's routing services (Singleton<RoutingServices>,
// which the router glue installs; without them the chip has no router and the
// result says so). A routing failure is reported by the result, not thrown.
RouteChipResult RouteChipForConfiguration(chip& c);

// One configuration data file as it is made: the streams of its chips appended
// in one form, in order (the first with the header dummy bytes, the last with the
// trailer ones; the record forms' addresses run on from the start address), then
// saved atomically, so that a failed save leaves the file that was there as it
// was. The view's write commands and the automation's IChip.WriteConfigData
// write their files through it.
class ConfigurationFile {
public:
    ConfigurationFile(int formatCode, int startAddress);
    // Appends the chip's stream (isLast: the file's last chip). KvError for an
    // unknown form, a negative start address or settings out of their range.
    void Add(const ChipConfigData& data, bool isLast);
    // Writes the bytes to a temporary file beside path and renames it over path.
    FileResult Save(const std::string& path) const;
    const std::string& Bytes() const { return m_bytes; }

private:
    int m_formatCode;
    int m_startAddress;
    bool m_first = true;
    std::string m_bytes;
};

// Writes the streams of several chips into one file in one form (the first with
// the header dummy bytes, the last with the trailer ones) and saves it safely.
FileResult SaveConfigurationFile(const std::string& path,
                                 const std::vector<const ChipConfigData*>& chips, int formatCode,
                                 int startAddress = 0);
