// Configuration byte streams: golden streams, comment texts and images of fixed
// images and chip settings, the header and block rules, check bytes, bit arrays,
// silicon-version overrides, option variants and bad input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/chip.h"
#include "configdata/ChipConfigData.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include "configdata/tests/GoldenCases.h"

namespace {

using namespace golden;

using Bytes = std::vector<std::uint8_t>;

// Reads in binary mode, so line ends are compared byte for byte. A file that cannot be opened
// gives an empty string instead of an error; a test then fails with its whole actual text as the
// difference.
std::string ReadGolden(const std::string& name) {
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/tests/golden/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Turns bytes into the layout of the golden files: two upper-case digits each, sixteen to a line.
// A line ends after the sixteenth byte or after the last one, so 17 bytes give a full line and a
// line of one, and no bytes give an empty string.
std::string HexLines(const Bytes& bytes) {
    std::string out;
    // Room for two digits and the terminator; a byte cannot need more.
    char text[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(text, sizeof text, "%02X", bytes[i]);
        out += text;
        // A space follows a byte only when another comes after it on the same line, so lines carry
        // no trailing space that would upset the text comparison.
        out += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
    }
    return out;
}

// Every test starts from a program environment that reads nothing from disk.
class ConfigData : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come before the hooks are set: they are stored in the instance, and a
        // later reset would drop them.
        Singleton<ConfigDataEnvironment>::Reset();
        // Default preferences stand in for whatever the user's settings file holds, so that
        // results do not depend on the machine.
        Env().chipPreference = [] { return ChipPreference{}; };
        // The lambda reads the member when it is called, so it may be installed before the path is
        // worked out below. It captures the fixture, which is why the environment must not outlive
        // it.
        Env().iniPath = [this] { return iniPath; };
        // Process number and test name together keep test processes that run side by side out of
        // each other's folder.
        scratch = std::filesystem::temp_directory_path() /
                  ("cfgdata-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(scratch);
        iniPath = (scratch / "KD20.ini").string();
    }
    void TearDown() override {
        // Drops the hooks that captured this fixture before it is destroyed.
        Singleton<ConfigDataEnvironment>::Reset();
        std::filesystem::remove_all(scratch);
    }
    // Asks for the instance at each call. Do not keep the reference across a Reset.
    static ConfigDataEnvironment& Env() { return Singleton<ConfigDataEnvironment>::Instance(); }
    std::filesystem::path scratch;
    std::string iniPath;
};

} // namespace

// ---- Golden streams ------------------------------------------------------------------

struct GoldenCase {
    // Serves as the trace label and as the stem of the three golden files: .stream, .comment and
    // .ram.
    const char* name;
    // A function instead of a stored image, so each case builds its own copy when it runs, not
    // during static initialization.
    ConfigRamImage (*image)();
    ChipConfigInputs (*inputs)();
    // Chooses the header form: 0 gives the long one of seven bytes, 1 the short one of three, as
    // the header test below spells out.
    int configType;
    bool zeroSkipping, crc;
};

const GoldenCase kGoldenCases[] = {
    {"kv641_zs_crc", ImageA, InputsA, 0, true, true},
    {"kv641_full_inv", ImageA, InputsA, 0, false, false},
    {"kv672_full_crc", ImageB, InputsB, 0, false, true},
    {"kv642_dyn_zs", ImageA, InputsC, 1, true, false},
    {"kv641_zero", [] { return ConfigRamImage{}; }, InputsZero, 0, true, true},
};

// Compares three results of one build: the bytes, their commented text and the RAM image. The
// image is the one left after the chip-level bits have been written into it, not the routed image
// that went in.
TEST_F(ConfigData, GoldenStreamsCommentsAndImages) {
    for (const GoldenCase& c : kGoldenCases) {
        // Without the trace a mismatch would not tell which row of the table it came from.
        SCOPED_TRACE(c.name);
        ChipConfigData data(Settings(c.configType, c.zeroSkipping, c.crc));
        data.BuildFromInputs(c.image(), c.inputs());
        EXPECT_EQ(HexLines(data.GetStream()), ReadGolden(std::string(c.name) + ".stream"));
        EXPECT_EQ(data.GetCommentText(), ReadGolden(std::string(c.name) + ".comment"));
        EXPECT_EQ(HexLines(data.GetRamImage()), ReadGolden(std::string(c.name) + ".ram"));
    }
}

// Each range is bank, first byte and count, where a count of 0 stands for 256. So {1, 19, 4} sends
// bytes 19 to 22 of bank 1, and {2, 0, 0} sends the eight banks 2 to 9.
TEST_F(ConfigData, GoldenTransition) {
    ConfigRamImage img = ImageB();
    ChipConfigData data(false);
    data.BuildTransitionFromImage(img.bytes, 5, {{1, 19, 4}, {17, 30, 3}, {2, 0, 0}}, true, true);
    EXPECT_EQ(HexLines(data.GetStream()), ReadGolden("kv672_transition.stream"));
    EXPECT_EQ(data.GetCommentText(), ReadGolden("kv672_transition.comment"));
    // A transition takes the image as it is: unlike BuildFromInputs it writes no chip-level bits
    // into it.
    EXPECT_EQ(data.GetRamImage(), Bytes(img.bytes.begin(), img.bytes.end()));
}

// ---- Headers -------------------------------------------------------------------------

TEST_F(ConfigData, HeaderIdentificationBytes) {
    struct Row {
        int chipType, configType;
        Bytes header;
    };
    const Row rows[] = {
        {0, 0, {0xD5, 0xB7, 0x22, 0x00, 0x30, 0x01, 0x05}},
        {1, 0, {0xD5, 0xB7, 0x12, 0x00, 0x30, 0x01, 0x05}},
        {2, 0, {0xD5, 0xB7, 0x22, 0x00, 0x80, 0x01, 0x05}},
        {3, 0, {0xD5, 0xB7, 0x12, 0x00, 0x80, 0x01, 0x05}},
        {4, 0, {0xD5, 0xB7, 0x22, 0x01, 0x00, 0x01, 0x05}},
        {8, 0, {0xD5, 0xB7, 0x12, 0x03, 0x00, 0x01, 0x05}},
        {9, 0, {0xD5, 0xB7, 0x20, 0x01, 0x00, 0x01, 0xC1}},
        {10, 0, {0xD5, 0xB7, 0x20, 0x02, 0x00, 0x01, 0xC1}},
        {11, 0, {0xD5, 0xB7, 0x00, 0x00, 0x00, 0x01, 0xC1}},
        {12, 0, {0xD5, 0xB7, 0x00, 0x00, 0x00, 0x01, 0xC1}},
        {0, 1, {0xD5, 0x01, 0x05}},
        {9, 1, {0xD5, 0x01, 0xC1}},
    };
    // With zero skipping an all-zero image yields no blocks, so the whole stream can be compared
    // with the header alone.
    ConfigRamImage empty;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.chipType);
        ChipConfigSettings s = Settings(r.configType, true, false);
        ChipConfigData data(s);
        // The address 0x101 does not fit the one address byte; the expected headers hold its low
        // byte, 0x01.
        data.BuildPrimaryFromImage(empty.bytes, r.chipType, 0x101, true, false);
        EXPECT_EQ(data.GetStream(), r.header);
    }
}

// The single-ended parts of the second family (KV675R4, KV572R4's twin
// KV575R4) are routed into the second family's memory map: their stream is the
// KV672R4's, control byte 0xC1 (0x81 with the activate flag off), chip-level
// bytes and blocks alike, but for their identification bytes (none yet).
TEST_F(ConfigData, TheSingleEndedPartsStreamAsTheirFamilyDoes) {
    for (bool activate : {true, false}) {
        ChipConfigInputs nimb = InputsB();
        nimb.CFGFLG_ACTIVATE_Enable = activate;
        // Built without CRC on purpose. A CRC also covers the header, so different identification
        // bytes would change the first block's check bytes, and blanking three bytes would no
        // longer make the streams equal.
        ChipConfigData reference(Settings(0, false, false));
        reference.BuildFromInputs(ImageB(), nimb);
        for (int type : {11, 12}) {
            SCOPED_TRACE(std::to_string(type) + (activate ? " activated" : " not activated"));
            ChipConfigInputs in = nimb;
            in.chipType = type;
            ChipConfigData data(Settings(0, false, false));
            data.BuildFromInputs(ImageB(), in);
            const Bytes header = {0xD5, 0xB7, 0x00, 0x00, 0x00, 0x05,
                                  static_cast<std::uint8_t>(activate ? 0xC1 : 0x81)};
            // Stops the test before the iterators below could run past the end of a short stream.
            ASSERT_GE(data.GetStream().size(), header.size());
            EXPECT_EQ(Bytes(data.GetStream().begin(), data.GetStream().begin() + 7), header);
            Bytes expected = reference.GetStream();
            // Blanks bytes 2 to 4, the identification, which is the one place where the two
            // streams may differ.
            std::fill(expected.begin() + 2, expected.begin() + 5, 0x00);
            EXPECT_EQ(HexLines(data.GetStream()), HexLines(expected));
            EXPECT_EQ(data.GetRamImage(), reference.GetRamImage());
        }
    }
}

// The start delays of clocks 4 and 5 are written as they are, each into its
// one-byte register: 255 is the longest; a longer one is refused, never
// written wrapped (300 would be 44).
TEST_F(ConfigData, ClockDelaysFillTheirByteAndNoMore) {
    const struct {
        double clock4, clock5;
        bool taken;
    } rows[] = {{0, 0, true},     {255, 254, true}, {1, 255, true},   {256, 0, false},
                {0, 256, false},  {300, 0, false},  {-1, 0, false},   {0, -1, false},
                {255.5, 0, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.clock4) + " " + std::to_string(r.clock5));
        ChipConfigInputs in = InputsB();
        in.nimbClock4DelayPeriods = r.clock4;
        in.nimbClock5DelayPeriods = r.clock5;
        ChipConfigData data(Settings(0, false, false));
        // Refused rows must throw with exactly this text. A build that returns is reported by
        // hand, since an uncaught success would otherwise pass unnoticed.
        if (!r.taken) {
            try {
                data.BuildFromInputs(ImageB(), in);
                ADD_FAILURE() << "a delay the register cannot hold was written";
            } catch (const KvError& e) {
                EXPECT_EQ(std::string(e.what()), "Invalid clock delay.");
            }
            // Leaves the row here, as there is no image to look at. It also keeps the casts below
            // to values a byte can hold; converting an out-of-range double to an integer is
            // undefined.
            continue;
        }
        data.BuildFromInputs(ImageB(), in);
        const Bytes& image = data.GetRamImage();
        // 24 banks of 32 bytes, 768 in all. A byte's index is bank * 32 + byte, so index 2 is
        // (0,2).
        ASSERT_EQ(image.size(), 24u * 32u);
        EXPECT_EQ(image[2], static_cast<std::uint8_t>(r.clock4)) << "(0,2)";
        EXPECT_EQ(image[0], static_cast<std::uint8_t>(r.clock5)) << "(0,0)";
    }
}

// The version sits in the upper four bits of the fifth header byte: an override of 4 turns 0x30
// into 0x40. The object made for a file keeps 0x30 although the same INI file is in place.
TEST_F(ConfigData, VersionOverridesOnlyForDownloads) {
    // The INI entries must be there before the download object is made, because its versions are
    // asked for right after construction, ahead of any build.
    ASSERT_TRUE(WriteIniString(iniPath, "OverrideKVx41Version", "Version", "4"));
    ASSERT_TRUE(WriteIniString(iniPath, "OverrideKVx42Version", "Version", "x"));
    ChipConfigInputs in = InputsA();
    ChipConfigData file(false);
    file.BuildFromInputs(ConfigRamImage{}, in);
    EXPECT_EQ(Bytes(file.GetStream().begin(), file.GetStream().begin() + 5),
              (Bytes{0xD5, 0xB7, 0x22, 0x00, 0x30}));
    ChipConfigData download(true);
    EXPECT_EQ(download.GetVersion1(), 4);
    EXPECT_EQ(download.GetVersion2(), 0); // not a number
    // The download choice is given twice, to the constructor and in the inputs; the test sets both
    // to the same value.
    in.download = true;
    download.BuildFromInputs(ConfigRamImage{}, in);
    EXPECT_EQ(Bytes(download.GetStream().begin(), download.GetStream().begin() + 5),
              (Bytes{0xD5, 0xB7, 0x22, 0x00, 0x40}));
}

// The inputs describe a chip of type 9, identified by 20 01 00. The first row gets 22 00 80
// instead, which is what the header table lists for type 2. Each other row breaks one of the three
// conditions (download, banner, reported type 2) and keeps the chip's own bytes.
TEST_F(ConfigData, UsbBoardReportingTypeTwoGetsItsIdentification) {
    struct Row {
        bool download, banner;
        int boardType;
        std::uint8_t jtag1, jtag2, jtag3;
    };
    const Row rows[] = {
        {true, true, 2, 0x22, 0x00, 0x80},
        {true, false, 2, 0x20, 0x01, 0x00},
        {false, true, 2, 0x20, 0x01, 0x00},
        {true, true, 3, 0x20, 0x01, 0x00},
    };
    for (const Row& r : rows) {
        ChipConfigInputs in = InputsB();
        in.download = r.download;
        in.hasBoardBanner = r.banner;
        in.boardChipType = r.boardType;
        ChipConfigData data(false);
        data.BuildFromInputs(ConfigRamImage{}, in);
        EXPECT_EQ(Bytes(data.GetStream().begin() + 2, data.GetStream().begin() + 5),
                  (Bytes{r.jtag1, r.jtag2, r.jtag3}));
    }
}

// In the first family activation is bit 0x01 and running from the pin clears 0x04, so 0x05 becomes
// 0x04 or 0x01. In the second family activation is 0x40, so 0xC1 becomes 0x81, and the pin option
// changes nothing. A download switches activation on even when the option is off.
TEST_F(ConfigData, ControlByteOptions) {
    struct Row {
        int chipType;
        bool activate, download, fromPin;
        std::uint8_t control;
    };
    const Row rows[] = {
        {0, true, false, false, 0x05},  {0, false, false, false, 0x04},
        {0, false, true, false, 0x05},  {0, true, false, true, 0x01},
        {9, false, false, false, 0x81}, {9, false, true, false, 0xC1},
        {9, true, false, true, 0xC1},
    };
    for (const Row& r : rows) {
        ChipConfigInputs in = r.chipType == 9 ? InputsB() : InputsA();
        in.CFGFLG_ACTIVATE_Enable = r.activate;
        in.download = r.download;
        in.executeFromPin = r.fromPin;
        // Config type 1 gives the short header, which puts the control byte at index 2.
        ChipConfigData data(Settings(1, true, false));
        data.BuildFromInputs(ConfigRamImage{}, in);
        EXPECT_EQ(data.GetStream()[2], r.control) << r.chipType << r.activate << r.download;
    }
    // A later build starts from the family's starting value again.
    ChipConfigData data(Settings(1, true, false));
    ChipConfigInputs off = InputsA();
    off.CFGFLG_ACTIVATE_Enable = false;
    // This build leaves 0x04 in the control byte. Were the next one to go on from there, the
    // activation bit could stay lost.
    data.BuildFromInputs(ConfigRamImage{}, off);
    data.BuildFromInputs(ConfigRamImage{}, InputsA());
    EXPECT_EQ(data.GetStream()[2], 0x05);
}

// ---- Blocks ----------------------------------------------------------------------------

struct BlockInfo {
    // The count is the real number of data bytes, 1 to 256, after the 0 of the stream has been
    // translated.
    int flag, bank, count;
};

// Walks the blocks of a stream with the given header and check-byte lengths.
std::vector<BlockInfo> Blocks(const Bytes& s, std::size_t header, std::size_t check) {
    std::vector<BlockInfo> blocks;
    std::size_t pos = header;
    // At least the three leading bytes must remain, or reading them would run past the end.
    while (pos + 3 <= s.size()) {
        // A single byte cannot hold 256, so the stream writes it as 0.
        BlockInfo b{s[pos], s[pos + 1], s[pos + 2] == 0 ? 256 : s[pos + 2]};
        blocks.push_back(b);
        pos += 3 + static_cast<std::size_t>(b.count) + check;
    }
    // Catches both left-over bytes and a count that reaches past the end. The check is not fatal,
    // so the blocks found so far are still returned for the caller's own checks.
    EXPECT_EQ(pos, s.size());
    return blocks;
}

// The layout is fixed per family. The first sends bank 0 from byte 12, bank 1 from byte 14, then
// banks 2 to 9 and 16 to 23; banks 10 to 15 get no block although they are filled here. The second
// sends all 768 bytes: 32 + 32 + 256 + 256 + 192.
TEST_F(ConfigData, BlocksWithoutZeroSkipping) {
    ConfigRamImage full;
    // Non-zero everywhere, so that no gap in the expected blocks can be put down to skipped zeros.
    full.bytes.fill(0x11);
    struct Row {
        int chipType;
        std::vector<BlockInfo> blocks; // flag without more/crc bits, bank, count
    };
    const Row rows[] = {
        {0, {{12, 0, 20}, {14, 1, 18}, {0, 2, 256}, {0, 16, 256}}},
        {9, {{0, 0, 32}, {0, 1, 32}, {0, 2, 256}, {0, 10, 256}, {0, 18, 192}}},
        {11, {{0, 0, 32}, {0, 1, 32}, {0, 2, 256}, {0, 10, 256}, {0, 18, 192}}},
        {12, {{0, 0, 32}, {0, 1, 32}, {0, 2, 256}, {0, 10, 256}, {0, 18, 192}}},
    };
    for (const Row& r : rows) {
        for (bool crc : {false, true}) {
            ChipConfigData data(false);
            data.BuildPrimaryFromImage(full.bytes, r.chipType, 1, false, crc);
            // The long header has 7 bytes; a block ends in two check bytes with CRC and in one
            // without.
            auto blocks = Blocks(data.GetStream(), 7, crc ? 2 : 1);
            // Fatal, because the loop below indexes both lists by the same position.
            ASSERT_EQ(blocks.size(), r.blocks.size());
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                bool last = i + 1 == blocks.size();
                // Bit 0x80 is set on each block, 0x40 says that another follows, 0x20 that a CRC
                // is used, and the low five bits give the first byte in the bank. The first block
                // of type 0 with CRC is thus 0x80 | 0x40 | 0x20 | 12 = 0xEC.
                int flag = 0x80 | (last ? 0 : 0x40) | (crc ? 0x20 : 0) | r.blocks[i].flag;
                EXPECT_EQ(blocks[i].flag, flag);
                EXPECT_EQ(blocks[i].bank, r.blocks[i].bank);
                EXPECT_EQ(blocks[i].count, r.blocks[i].count);
            }
        }
    }
}

// Four zeros between two values stay inside the block, five end it: the second value, six places
// after byte 2, then opens its own block at byte 8, hence 0x88. A new block costs three leading
// bytes and one check byte, as much as four zeros. Zeros after the last value are not sent. 0x2A
// is the fixed check byte used without CRC.
TEST_F(ConfigData, ZeroSkippingRuns) {
    struct Row {
        Bytes bytes;  // placed from (3, 2) on
        Bytes stream; // after the 7 header bytes
    };
    const Row rows[] = {
        {{}, {}},
        {{0x11, 0, 0, 0, 0, 0x22}, {0x82, 3, 6, 0x11, 0, 0, 0, 0, 0x22, 0x2A}},
        {{0x11, 0, 0, 0, 0, 0, 0x22}, {0xC2, 3, 1, 0x11, 0x2A, 0x88, 3, 1, 0x22, 0x2A}},
        {{0x11, 0x22, 0, 0, 0}, {0x82, 3, 2, 0x11, 0x22, 0x2A}},
    };
    for (const Row& r : rows) {
        ConfigRamImage img;
        for (std::size_t i = 0; i < r.bytes.size(); ++i)
            img.bytes[3 * 32 + 2 + i] = r.bytes[i];
        ChipConfigData data(false);
        data.BuildPrimaryFromImage(img.bytes, 0, 1, true, false);
        EXPECT_EQ(Bytes(data.GetStream().begin() + 7, data.GetStream().end()), r.stream);
    }
    // Asking for CRC adds nothing to an empty stream: the header has no check bytes of its own and
    // is covered by those of the first block, which does not exist here.
    ChipConfigData empty(false);
    empty.BuildPrimaryFromImage(ConfigRamImage{}.bytes, 0, 1, true, true);
    EXPECT_EQ(empty.GetStream().size(), 7u);
}

// The 256 values fill banks 1 to 8 and must come out as one block. Its flag is plain 0x80: first
// byte 0, no CRC, no block to follow. The count byte reads 0x00 while the comment text gives the
// true 256.
TEST_F(ConfigData, FullBankIsCountedAs256) {
    ConfigRamImage img;
    for (int i = 0; i < 256; ++i)
        img.bytes[32 + static_cast<std::size_t>(i)] = 0x5A;
    ChipConfigData data(false);
    data.BuildPrimaryFromImage(img.bytes, 9, 1, true, false);
    EXPECT_EQ(data.GetStream()[7], 0x80);
    EXPECT_EQ(data.GetStream()[8], 1);
    EXPECT_EQ(data.GetStream()[9], 0x00);
    EXPECT_NE(data.GetCommentText().find("0x00, /* Byte count:   256 */\n"), std::string::npos);
}

// ---- Check bytes -----------------------------------------------------------------------

TEST_F(ConfigData, Crc16) {
    EXPECT_EQ(ChipConfigData::ComputeCrc16(Bytes{}), 0x0000);
    const Bytes check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ChipConfigData::ComputeCrc16(check), 0x31C3); // the XMODEM check value
}

TEST_F(ConfigData, CrcCoversHeaderWithSynchAsOneThenEachBlock) {
    // The two values lie too far apart to share a block, so each gets one of its own: 3 leading
    // bytes, 1 data byte and 2 check bytes.
    ConfigRamImage img = MakeImage({{0, 0, 0x11}, {5, 0, 0x22}});
    ChipConfigData data(false);
    data.BuildPrimaryFromImage(img.bytes, 0, 7, true, true);
    const Bytes& s = data.GetStream();
    ASSERT_EQ(s.size(), 7u + 6 + 6);
    // The 7 header bytes and the first 4 bytes of block one, up to but not including its check
    // bytes.
    Bytes first(s.begin(), s.begin() + 11);
    // For the sum, the leading 0xD5 counts as 0x01; the stream itself keeps 0xD5.
    first[0] = 0x01;
    // The complement is worked out as an int, with the upper bits set. The cast brings it back to
    // 16 bits, without which the shift below would not give a plain byte.
    auto crc1 = static_cast<std::uint16_t>(~ChipConfigData::ComputeCrc16(first));
    EXPECT_EQ(s[11], crc1 >> 8);
    EXPECT_EQ(s[12], crc1 & 0xFF);
    // The second sum starts afresh at its own block: 4 bytes from index 13, with neither the
    // header nor the first block in it. Both sums are stored high byte first.
    auto crc2 = static_cast<std::uint16_t>(
        ~ChipConfigData::ComputeCrc16(Bytes(s.begin() + 13, s.begin() + 17)));
    EXPECT_EQ(s[17], crc2 >> 8);
    EXPECT_EQ(s[18], crc2 & 0xFF);
}

// The bytes to be summed are state kept in the object. If the second build still counted those of
// the first, its first CRC would differ from that of a fresh object.
TEST_F(ConfigData, CrcOfANewBuildIgnoresAnEarlierStreamWithoutCrc) {
    ConfigRamImage img = MakeImage({{0, 0, 0x11}});
    ChipConfigData fresh(false), reused(false);
    reused.BuildPrimaryFromImage(img.bytes, 0, 7, true, false);
    reused.BuildPrimaryFromImage(img.bytes, 0, 7, true, true);
    fresh.BuildPrimaryFromImage(img.bytes, 0, 7, true, true);
    EXPECT_EQ(reused.GetStream(), fresh.GetStream());
}

// ---- Bit arrays and hex digits ---------------------------------------------------------

TEST_F(ConfigData, BitArraysMostSignificantBitFirst) {
    ConfigRamImage img = MakeImage({{0, 0, 0x01}, {23, 31, 0x80}});
    // The short header places the address right behind 0xD5, so the first 16 bits are 0xD5 and
    // 0x96, 11010101 and 10010110.
    ChipConfigData data(Settings(1, true, false));
    data.BuildPrimaryFromImage(img.bytes, 0, 0x96, true, false);
    std::vector<int> bits = data.GetStreamBits();
    ASSERT_EQ(bits.size(), data.GetStream().size() * 8);
    EXPECT_EQ(std::vector<int>(bits.begin(), bits.begin() + 16),
              (std::vector<int>{1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0}));
    // The same order holds for the RAM image. Byte (0,0) is 0x01 and so sets the last of its eight
    // entries; byte (23,31), index 767, is 0x80 and sets the first of its own.
    std::vector<int> ram = data.GetRamBits();
    ASSERT_EQ(ram.size(), 768u * 8);
    EXPECT_EQ(std::vector<int>(ram.begin(), ram.begin() + 8),
              (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ram[767 * 8], 1);
    EXPECT_EQ(ram[767 * 8 + 7], 0);
}

// Reversing mirrors the eight bits; it does not swap the two digits. 0xD5 is 11010101, mirrored
// 10101011, which is 0xAB. The return value and the two digits both describe the mirrored byte.
TEST_F(ConfigData, ByteToHex) {
    struct Row {
        std::uint8_t value;
        bool reverse;
        const char* text;
        std::uint8_t result;
    };
    const Row rows[] = {{0xD5, false, "D5", 0xD5}, {0xD5, true, "AB", 0xAB},
                        {0x01, true, "80", 0x80},  {0x0A, false, "0A", 0x0A},
                        {0x00, true, "00", 0x00},  {0xF0, true, "0F", 0x0F}};
    for (const Row& r : rows) {
        char high, low;
        EXPECT_EQ(ChipConfigData::ByteToHex(r.value, r.reverse, high, low), r.result);
        // The two characters are passed as a list because they carry no terminator.
        EXPECT_EQ(std::string({high, low}), r.text);
    }
}

// ---- Chip-level bits --------------------------------------------------------------------

TEST_F(ConfigData, ChipLevelBitVariants) {
    struct Row {
        const char* what;
        ChipConfigInputs (*inputs)();
        // Applied to a fresh copy of the row's inputs, so rows do not affect one another.
        void (*change)(ChipConfigInputs&);
        int bank, byte, expected;
    };
    // Most rows pair up to show the effect of one option. The byte (0,21) has 0x02 set for a file
    // and not for a download, and (1,17) is 0x48 for type 5 on a download but 0 for a file. The
    // divisor 1e300 fits no int; the expected byte is 0.
    const Row rows[] = {
        {"download keeps DOUTCLK", InputsA, [](ChipConfigInputs& i) { i.download = true; }, 0, 21,
         0x08},
        {"file sets DOUTCLK", InputsA, [](ChipConfigInputs&) {}, 0, 21, 0x0A},
        {"force clocks", InputsA, [](ChipConfigInputs& i) { i.forceChipClocksOn = true; }, 0, 19,
         0x7F},
        {"type 5 download bank 1", InputsA,
         [](ChipConfigInputs& i) {
             i.chipType = 5;
             i.download = true;
         },
         1, 17, 0x48},
        {"type 5 file bank 1", InputsA, [](ChipConfigInputs& i) { i.chipType = 5; }, 1, 17, 0},
        {"type 4 clears (7,30)", InputsA, [](ChipConfigInputs& i) { i.chipType = 4; }, 7, 30, 0},
        {"master clock code", InputsB, [](ChipConfigInputs& i) { i.nimbMasterClockKHz = 0; }, 0, 14,
         1},
        {"programming mode download", InputsB, [](ChipConfigInputs& i) { i.download = true; }, 1, 3,
         0x21},
        {"huge divisor", InputsA, [](ChipConfigInputs& i) { i.zephanSystemDivisor = 1e300; }, 0, 18,
         0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ChipConfigInputs in = r.inputs();
        r.change(in);
        // The planted 0x55 makes the clearing of (7,30) for type 4 visible, which an empty image
        // could not show. The 0x21 at (1,3) is the value the programming mode row expects to find
        // again after a download.
        ConfigRamImage img = MakeImage({{7, 30, 0x55}, {1, 3, 0x21}});
        ChipConfigData data(false);
        data.BuildFromInputs(img, in);
        EXPECT_EQ(data.GetRamImage()[static_cast<std::size_t>(r.bank * 32 + r.byte)], r.expected);
    }
}

// ---- Chips of the sheet ------------------------------------------------------------------

TEST_F(ConfigData, BuildForChipGathersTheChip) {
    // The program folder is global and is not restored by TearDown, so the test clears it again at
    // its end.
    Folders::SetProgramFolder(std::string(KV_SOURCE_DIR) + "/bin/");
    chip c(0, 0, 0);
    c.SetID1(0x21);
    c.SetID2(0x42);
    c.DINEnable = c.CFGFLG_ACTIVATE_Enable = c.DOUTCLKEnable = c.VMREnable = 1;
    c.VREFPlusAndMinusEnable = 1;
    c.SetZephanSystemDivisor(4);
    for (int j = 0; j < 4; ++j)
        c.SetZephanClockDivisor(j, 2.0 * (j + 1));
    c.SetZephanChopperDivisor(60);
    // The hooks supply the clock masks directly, so no CAMs or other chips need to be set up.
    Env().clockUseMask = [] { return 0b0010; };
    Env().camClockMask = [] { return 0; };
    ChipConfigData data(Settings(0, true, true));
    // Has to run before the hook for the routed image is installed, since that hook is what makes
    // the chip count as routed.
    EXPECT_THROW(data.BuildForChip(c, false, -1), KvError); // not routed
    Env().routedImage = [](const chip&) { return std::optional<RoutedImage>({ImageA(), false}); };
    data.BuildForChip(c, false, -1);
    ChipConfigInputs expected = InputsA();
    // The codes are asked of the chip's own table and replace those of InputsA, so the test does
    // not repeat the table's contents.
    ChopperDivisorEntry e = c.LookUpChopperDivisorEntry(60);
    expected.chopperCode1 = e.code1;
    expected.chopperCode2 = e.code2;
    ChipConfigData reference(Settings(0, true, true));
    reference.BuildFromInputs(ImageA(), expected);
    EXPECT_EQ(data.GetStream(), reference.GetStream());
    EXPECT_EQ(data.GetCommentText(), reference.GetCommentText());
    Folders::SetProgramFolder("");
}

// Each option of the chip reaches its own input, and only that one; any non-zero value is on.
TEST_F(ConfigData, EveryChipOptionReachesItsInput) {
    Folders::SetProgramFolder(std::string(KV_SOURCE_DIR) + "/bin/");
    Singleton<ChipManager>::Reset();
    using Flag = unsigned char chip::*;
    using Input = bool ChipConfigInputs::*;
    // Pairs of pointers to members: the chip keeps each option as an unsigned char, the inputs as
    // a bool. A new option of this kind needs a row here to be covered.
    static const struct {
        Flag flag;
        Input input;
    } rows[] = {
        {&chip::LowPower, &ChipConfigInputs::LowPower},
        {&chip::DINEnable, &ChipConfigInputs::DINEnable},
        {&chip::CFGFLG_ACTIVATE_Enable, &ChipConfigInputs::CFGFLG_ACTIVATE_Enable},
        {&chip::DOUTCLKEnable, &ChipConfigInputs::DOUTCLKEnable},
        {&chip::XtalOscEnable, &ChipConfigInputs::XtalOscEnable},
        {&chip::VMREnable, &ChipConfigInputs::VMREnable},
        {&chip::VREFPlusAndMinusEnable, &ChipConfigInputs::VREFPlusAndMinusEnable},
        {&chip::WatchdogEnable, &ChipConfigInputs::WatchdogEnable},
        {&chip::UseOffsetNulling, &ChipConfigInputs::UseOffsetNulling},
    };
    // Switches on one option at a time and then looks at all nine inputs, which finds swapped and
    // doubled assignments as well as missing ones. It relies on a new chip having these options
    // off. The value 2 would be lost if just the lowest bit were taken.
    for (const auto& on : rows)
        for (const unsigned char value : {1, 2}) {
            chip c(0, 0, 0);
            c.*on.flag = value;
            const ChipConfigInputs in = GatherChipConfigInputs(c, false, -1);
            for (const auto& r : rows)
                EXPECT_EQ(in.*r.input, r.input == on.input) << int(value);
        }
    chip c(0, 0, 0);
    // A number, not a switch, so it must arrive as 3 and not be reduced to 1.
    c.ProgrammingMode = 3;
    EXPECT_EQ(GatherChipConfigInputs(c, false, -1).ProgrammingMode, 3);
    Folders::SetProgramFolder("");
}

// A CAM's assignment of chip clock 0..5 to one of its clocks A..D sets that clock's bit; other
// values set none.
TEST_F(ConfigData, CamClockAssignmentsGiveTheCamClockMask) {
    Folders::SetProgramFolder(std::string(KV_SOURCE_DIR) + "/bin/");
    Singleton<ChipManager>::Reset();
    Singleton<CAMManager>::Reset();
    CAMg first("first", nullptr), second("second", nullptr);
    first.SetIntVariable("clocka_chipClock_assignment", 0);
    first.SetIntVariable("clockd_chipClock_assignment", 5);
    second.SetIntVariable("clockb_chipClock_assignment", 3);
    second.SetIntVariable("clockc_chipClock_assignment", 6);
    second.SetIntVariable("clockd_chipClock_assignment", -1);
    Singleton<CAMManager>::Instance().AddCam(&first);
    Singleton<CAMManager>::Instance().AddCam(&second);
    chip c(0, 0, 0);
    EXPECT_EQ(GatherChipConfigInputs(c, false, -1).camClockMask, 0b101001);
    // The manager was given the addresses of two local CAMs, so it is emptied while they still
    // exist.
    Singleton<CAMManager>::Reset();
    Folders::SetProgramFolder("");
}

// The mask is gathered over the whole design, not just the chip that is asked about.
TEST_F(ConfigData, DesignClockUseFromTheCabsOfEveryChip) {
    Folders::SetProgramFolder(std::string(KV_SOURCE_DIR) + "/bin/");
    // Removes chips left by other tests, whose CABs would otherwise add to the mask.
    Singleton<ChipManager>::Reset();
    // The manager takes ownership; the raw pointers stay usable until the reset at the end.
    chip* a = Singleton<ChipManager>::Instance().AddChip(std::make_unique<chip>(0, 0, 0));
    chip* b = Singleton<ChipManager>::Instance().AddChip(std::make_unique<chip>(9, 50, 0));
    auto& cabsA = a->GetChipData().GetCabs();
    auto& cabsB = b->GetChipData().GetCabs();
    ASSERT_FALSE(cabsA.empty());
    ASSERT_FALSE(cabsB.empty());
    // Only values above zero count as use: the 2 sets bit 1, while 0 and -1 set nothing.
    cabsA[0].clockUse = {0, 2, -1, 0, -1, -1};
    // Uses the last CAB of the other chip, so a walk that stops at the first chip or the first CAB
    // would miss bit 5. Together the two give 0b100010.
    cabsB.back().clockUse = {0, 0, 0, 0, 0, 1};
    ChipConfigInputs in = GatherChipConfigInputs(*a, true, 2);
    EXPECT_EQ(in.clockUseMask, 0b100010);
    EXPECT_EQ(in.camClockMask, 0); // no CAMs
    EXPECT_TRUE(in.download);
    // The banner is reported when the environment has one and the build is a download; the three
    // checks cover each condition failing and then both holding.
    EXPECT_FALSE(in.hasBoardBanner);
    Env().hasBoardBanner = [] { return true; };
    EXPECT_TRUE(GatherChipConfigInputs(*a, true, 2).hasBoardBanner);
    EXPECT_FALSE(GatherChipConfigInputs(*a, false, 2).hasBoardBanner);
    // A transition takes the family of the design's chip with that Address1.
    ConfigRamImage img;
    ChipConfigData data(false);
    // The transition is given no chip type, just an address, and the control byte at index 2 shows
    // which family was found: 0xC1 for the type 9 chip, 0x05 for the type 0 chip.
    data.BuildTransitionFromImage(img.bytes, b->GetID1(), {});
    EXPECT_EQ(data.GetStream()[2], 0xC1);
    data.BuildTransitionFromImage(img.bytes, a->GetID1(), {});
    EXPECT_EQ(data.GetStream()[2], 0x05);
    // The single-ended parts of the second family take its control byte too.
    for (int type : {11, 12}) {
        // The chip has to be in the manager before the build, because its family is looked up
        // there by address.
        chip* single = Singleton<ChipManager>::Instance().AddChip(
            std::make_unique<chip>(type, 100.0 * type, 0));
        data.BuildTransitionFromImage(img.bytes, single->GetID1(), {});
        const Bytes& stream = data.GetStream();
        ASSERT_GE(stream.size(), 3u);
        EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 3),
                  (Bytes{0xD5, static_cast<std::uint8_t>(single->GetID1()), 0xC1}))
            << type;
    }
    Singleton<ChipManager>::Reset();
    Folders::SetProgramFolder("");
}

TEST_F(ConfigData, ChipPreferenceFromTheIniFile) {
    // The last value, 0, differs from the default of 1 checked below, so a value that was not read
    // would show.
    ASSERT_TRUE(WriteIniString(iniPath, "Settings", "Chip", "2 16000 1 1 0"));
    ChipPreference p = ReadChipPreference(iniPath);
    EXPECT_EQ(p.useCRC16, 1);
    EXPECT_EQ(p.fifthValue, 0);
    // A missing file is no error: the defaults 0 and 1 are used.
    ChipPreference none = ReadChipPreference((scratch / "missing.ini").string());
    EXPECT_EQ(none.useCRC16, 0);
    EXPECT_EQ(none.fifthValue, 1);
    // The hook has to be in place before the object is made, as its settings are filled from the
    // preferences at construction.
    Env().chipPreference = [] { return ChipPreference{1, 7}; };
    ChipConfigData data(false);
    EXPECT_EQ(data.GetSettings()[ChipConfigSettings::useCRC], 1);
    EXPECT_EQ(data.GetSettings()[ChipConfigSettings::chipPreference5], 7);
}

// ---- Bad input ----------------------------------------------------------------------------

TEST_F(ConfigData, BadInputIsAClearError) {
    ChipConfigData data(false);
    // An image must have exactly 768 bytes; these are one short, one over and right.
    Bytes small(767, 0), large(769, 0), good(768, 0);
    EXPECT_THROW(data.BuildPrimaryFromImage(small, 0, 1, true), KvError);
    EXPECT_THROW(data.BuildPrimaryFromImage(large, 0, 1, true), KvError);
    EXPECT_THROW(data.BuildTransitionFromImage(small, 1, {{0, 0, 1}}, false, true), KvError);
    // Types run from 0 to 12 in the header table; 13 and -1 are the first values on either side.
    EXPECT_THROW(data.BuildPrimaryFromImage(good, 13, 1, true), KvError);
    EXPECT_THROW(data.BuildPrimaryFromImage(good, -1, 1, true), KvError);
    ChipConfigInputs in = InputsA();
    in.chipType = 99;
    // The type is checked on this path too, where it comes from the inputs.
    EXPECT_THROW(data.BuildFromInputs(ConfigRamImage{}, in), KvError);
    // In turn: bank too high, bank negative, byte too high, two bytes from the last place, a count
    // of 0 that means 256, and a count over 256. For {16, 1, 0} the start is 16 * 32 + 1 = 513,
    // and 513 + 256 = 769 is one more than the image holds.
    const std::vector<TransitionRangeEntry> badRanges[] = {
        {{24, 0, 1}}, {{-1, 0, 1}}, {{0, 32, 1}}, {{23, 31, 2}}, {{16, 1, 0}}, {{0, 0, 300}}};
    for (const auto& r : badRanges)
        EXPECT_THROW(data.BuildTransitionFromImage(good, 1, r, false, true), KvError);
    data.BuildTransitionFromImage(good, 1, {{15, 0, 0}}, false, true); // ends at the last byte
    EXPECT_THROW(ConfigRamImage{}.At(24, 0), KvError);
    EXPECT_THROW(ConfigRamImage{}.At(0, -1), KvError);

    // Pairs of a setting's index and a value it must refuse.
    for (auto [index, value] : std::vector<std::pair<int, int>>{
             {1, -1}, {1, 256}, {2, -5}, {2, 4096}, {13, 10}, {13, -1}}) {
        ChipConfigSettings s;
        // Storing the value is not checked; the ChipConfigData constructor is what refuses it. An
        // exception from here would escape the try block below.
        s[index] = value;
        try {
            ChipConfigData bad(s);
            ADD_FAILURE() << index << " " << value;
        } catch (const KvError& e) {
            // The message has to name the setting, so that a user can tell which of them is wrong.
            EXPECT_NE(e.Text().find(ChipConfigSettings::Name(index)), std::string::npos);
        }
    }
    // The indices end at 13. A wrong index is a programming error and gives the standard
    // exception, not a KvError.
    EXPECT_THROW(ChipConfigSettings()[14], std::out_of_range);
}

namespace {

// The bytes in which two images differ, as "(bank,byte) XX->YY" words.
std::string ImageDiff(const ConfigRamImage& before, const ConfigRamImage& after) {
    std::string out;
    char word[32];
    for (int bank = 0; bank < ConfigRamImage::kBanks; ++bank)
        for (int byte = 0; byte < ConfigRamImage::kBytesPerBank; ++byte)
            if (before.At(bank, byte) != after.At(bank, byte)) {
                std::snprintf(word, sizeof word, " (%d,%d) %02X->%02X", bank, byte,
                              before.At(bank, byte), after.At(bank, byte));
                out += word;
            }
    return out;
}

struct BitsVariant {
    const char* name;
    // May change the inputs, the routed image or both. It runs before the chip-level bits are
    // written, so it can plant bits that the writer then keeps, changes or clears.
    void (*set)(ChipConfigInputs&, ConfigRamImage&);
};

// One line per variant: what the chip-level bits write into an empty image with the default
// inputs (the first line), then how the image written from each variant of the inputs or of
// the routed image differs from that.
std::string ChipBitsLines(void (*write)(ConfigRamImage&, const ChipConfigInputs&),
                          std::initializer_list<BitsVariant> variants) {
    const ConfigRamImage empty;
    ConfigRamImage base;
    // Every later line is a difference from this image, not from an empty one. A change to the
    // defaults of ChipConfigInputs can therefore alter many lines at once.
    write(base, ChipConfigInputs{});
    std::string out = "defaults:" + ImageDiff(empty, base) + "\n";
    for (const BitsVariant& v : variants) {
        // Inputs and image are new for each variant, so nothing carries over from the line before.
        ChipConfigInputs in;
        ConfigRamImage routed;
        v.set(in, routed);
        // A planted bit that the writer overwrites with the default leaves no word on the line,
        // while one that survives does. That is how the golden text tells kept routed bits from
        // replaced ones.
        write(routed, in);
        out += std::string(v.name) + ":" + ImageDiff(base, routed) + "\n";
    }
    return out;
}

} // namespace

// Every chip-level bit at its place, for both families: each option, divisor, clock use and
// routed clock field alone, against tests/golden/chip_level_bits.txt.
TEST(ChipLevelBits, EveryOptionAtItsPlace) {
    using In = ChipConfigInputs;
    using Img = ConfigRamImage;
    // The writers are called directly, without a ChipConfigData or its environment, so this test
    // needs no fixture. Names and order of the variants are part of the expected text: renaming,
    // moving or adding one means updating the golden file.
    std::string actual = "first family\n";
    actual += ChipBitsLines(
        WriteFirstFamilyChipBits,
        {
            {"LowPower", [](In& in, Img& img) { in.LowPower = true; img.At(2, 13) = 0x07; }},
            {"bit 2 without LowPower", [](In&, Img& img) { img.At(4, 17) = 0x04; }},
            {"address2 0x1A5", [](In& in, Img&) { in.address2 = 0x1A5; }},
            {"forceChipClocksOn", [](In& in, Img&) { in.forceChipClocksOn = true; }},
            {"clockUseMask 1", [](In& in, Img&) { in.clockUseMask = 1; }},
            {"clockUseMask 8", [](In& in, Img&) { in.clockUseMask = 8; }},
            {"(0,20) bit 7", [](In&, Img& img) { img.At(0, 20) = 0x80; }},
            {"(0,20) bit 0", [](In&, Img& img) { img.At(0, 20) = 0x01; }},
            {"(0,21) bit 7", [](In&, Img& img) { img.At(0, 21) = 0x80; }},
            {"(1,30) bit 7", [](In&, Img& img) { img.At(1, 30) = 0x80; }},
            {"(1,28) bit 7", [](In&, Img& img) { img.At(1, 28) = 0x80; }},
            {"(1,27) bit 7", [](In&, Img& img) { img.At(1, 27) = 0x80; }},
            {"(1,17) bit 7", [](In&, Img& img) { img.At(1, 17) = 0x80; }},
            {"(1,15) bit 7", [](In&, Img& img) { img.At(1, 15) = 0x80; }},
            {"system divisor 10", [](In& in, Img&) { in.zephanSystemDivisor = 10; }},
            {"clock divisors 4 6 8 510",
             [](In& in, Img&) {
                 in.zephanClockDivisor[0] = 4;
                 in.zephanClockDivisor[1] = 6;
                 in.zephanClockDivisor[2] = 8;
                 in.zephanClockDivisor[3] = 510;
             }},
            {"divisor beyond int", [](In& in, Img&) { in.zephanSystemDivisor = 1e12; }},
            {"chopper codes", [](In& in, Img&) { in.chopperCode1 = 0x12; in.chopperCode2 = 0x34; }},
            {"DINEnable", [](In& in, Img&) { in.DINEnable = true; }},
            {"XtalOscEnable", [](In& in, Img&) { in.XtalOscEnable = true; }},
            {"(0,23) bits 5 and 6", [](In&, Img& img) { img.At(0, 23) = 0x60; }},
            {"(0,31)", [](In&, Img& img) { img.At(0, 31) = 0xFF; }},
            {"VMREnable", [](In& in, Img&) { in.VMREnable = true; }},
            {"DOUTCLKEnable", [](In& in, Img&) { in.DOUTCLKEnable = true; }},
            {"ProgrammingMode 1", [](In& in, Img&) { in.ProgrammingMode = 1; }},
            {"VREFPlusAndMinusEnable", [](In& in, Img&) { in.VREFPlusAndMinusEnable = true; }},
            {"download", [](In& in, Img&) { in.download = true; }},
            {"download, type 5", [](In& in, Img&) { in.download = true; in.chipType = 5; }},
            {"download, type 8", [](In& in, Img&) { in.download = true; in.chipType = 8; }},
            {"download, type 9", [](In& in, Img&) { in.download = true; in.chipType = 9; }},
            {"type 4", [](In& in, Img& img) { in.chipType = 4; img.At(7, 30) = 1; img.At(9, 30) = 1; }},
        });
    actual += "second family\n";
    actual += ChipBitsLines(
        WriteSecondFamilyChipBits,
        {
            {"address2 0x1A5", [](In& in, Img&) { in.address2 = 0x1A5; }},
            {"forceChipClocksOn", [](In& in, Img&) { in.forceChipClocksOn = true; }},
            {"clockUseMask 1", [](In& in, Img&) { in.clockUseMask = 1; }},
            {"clockUseMask 32", [](In& in, Img&) { in.clockUseMask = 32; }},
            {"camClockMask 4", [](In& in, Img&) { in.camClockMask = 4; }},
            {"clock 0 from system 2",
             [](In& in, Img&) { in.clockUseMask = 1; in.nimbClockSystemBase[0] = 0; }},
            {"(1,19) 0x10", [](In&, Img& img) { img.At(1, 19) = 0x10; }},
            {"(1,19) 0x60", [](In&, Img& img) { img.At(1, 19) = 0x60; }},
            {"(1,19) 0x70", [](In&, Img& img) { img.At(1, 19) = 0x70; }},
            {"(1,19) 0x01", [](In&, Img& img) { img.At(1, 19) = 0x01; }},
            {"(1,19) 0x05", [](In&, Img& img) { img.At(1, 19) = 0x05; }},
            {"(1,19) 0x06", [](In&, Img& img) { img.At(1, 19) = 0x06; }},
            {"(1,19) 0x07", [](In&, Img& img) { img.At(1, 19) = 0x07; }},
            {"(1,19) 0x08", [](In&, Img& img) { img.At(1, 19) = 0x08; }},
            {"system divisors 6 and 8",
             [](In& in, Img&) { in.nimbSys1Divisor = 6; in.nimbSys2Divisor = 8; }},
            {"clock divisors 4 .. 14",
             [](In& in, Img&) {
                 // Gives each of the six clocks its own divisor, 4, 6, 8, 10, 12 and 14, so that
                 // two clocks exchanged by mistake would change the line.
                 for (int j = 0; j < 6; ++j)
                     in.nimbClockDivisor[j] = 4 + 2 * j;
             }},
            {"delays 3 and 5",
             [](In& in, Img&) { in.nimbClock4DelayPeriods = 3; in.nimbClock5DelayPeriods = 5; }},
            {"(1,0)", [](In&, Img& img) { img.At(1, 0) = 0xFF; }},
            {"VMREnable", [](In& in, Img&) { in.VMREnable = true; }},
            {"VREFPlusAndMinusEnable", [](In& in, Img&) { in.VREFPlusAndMinusEnable = true; }},
            {"WatchdogEnable", [](In& in, Img&) { in.WatchdogEnable = true; }},
            {"(0,17) bit 3", [](In&, Img& img) { img.At(0, 17) = 0x08; }},
            {"ProgrammingMode 1", [](In& in, Img&) { in.ProgrammingMode = 1; }},
            {"ProgrammingMode 1, download",
             [](In& in, Img&) { in.ProgrammingMode = 1; in.download = true; }},
            {"master clock 1000 kHz", [](In& in, Img&) { in.nimbMasterClockKHz = 1000; }},
            {"master clock 0 kHz", [](In& in, Img&) { in.nimbMasterClockKHz = 0; }},
            {"UseOffsetNulling", [](In& in, Img&) { in.UseOffsetNulling = true; }},
        });
    const std::string path = std::string(KV_TEST_DATA_DIR) + "/tests/golden/chip_level_bits.txt";
    std::ifstream in(path, std::ios::binary);
    // Without a golden file the test writes its result beside the expected place under another
    // name and still fails. The new text thus cannot pass as correct until someone has looked at
    // it and renamed it.
    if (!in) {
        std::ofstream(path + ".new", std::ios::binary) << actual;
        FAIL() << "no golden file; wrote " << path << ".new";
    }
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str());
}
