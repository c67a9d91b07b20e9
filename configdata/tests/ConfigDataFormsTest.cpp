// Configuration data file forms: golden files of every form for one chip, two
// chips in one file and dummy bytes off; the record rules, reversal, dummy bytes
// and the whole-file save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "configdata/ChipConfigData.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"

#include "configdata/tests/GoldenCases.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps CR LF pairs as they are on disk, so the comparison with a golden file is exact
// to the byte. A file that can't be opened gives an empty string, and the mismatch shows up in the
// caller's comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Golden(const std::string& name) {
    return ReadFile(std::string(KV_TEST_DATA_DIR) + "/tests/golden/" + name);
}

// Indexed by form code, so the order must follow the codes: each plain form is followed by its
// reversed one, then Intel HEX (8) and the C array (9). The file dialog's order, checked in
// FormatTable, is different.
const char* const kExtensions[kConfigFormatCount] = {
    "khf", "rev.khf", "ms1", "rev.ms1", "ms2", "rev.ms2", "bin", "rev.bin", "hex", "c.txt"};

// Takes hex words separated by any white space, line ends included. A word that doesn't start with
// a hex number makes std::stoi throw, which fails the test.
Bytes ParseHex(const std::string& text) {
    Bytes out;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        out.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
    return out;
}

// Sets just the three values that shape the dummy bytes; the others keep the defaults of
// ChipConfigSettings.
ChipConfigSettings FileSettings(bool dummy, int header, int trailer) {
    ChipConfigSettings s;
    s[ChipConfigSettings::includeDummyBytes] = dummy;
    s[ChipConfigSettings::headerByteCount] = header;
    s[ChipConfigSettings::trailerByteCount] = trailer;
    return s;
}

// The environment is a singleton shared by the tests of this process, so it is reset both before
// and after each test.
class ConfigForms : public ::testing::Test {
protected:
    void SetUp() override {
        Singleton<ConfigDataEnvironment>::Reset();
        // A default ChipPreference stands in for the environment's own source, so the built
        // streams depend only on the test's inputs.
        Singleton<ConfigDataEnvironment>::Instance().chipPreference = [] {
            return ChipPreference{};
        };
        // The process id and the test name keep test programs running at the same time out of each
        // other's folder.
        scratch = std::filesystem::temp_directory_path() /
                  ("cfgforms-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(scratch);
    }
    void TearDown() override {
        Singleton<ConfigDataEnvironment>::Reset();
        std::filesystem::remove_all(scratch);
    }
    std::filesystem::path scratch;
};

// The file text of one chip's stream in one form, by the same rules as WriteToFile.
std::string Render(const Bytes& stream, const ChipConfigSettings& s, int code, int& address,
                   bool first, bool last) {
    // Built only to ask for the dummy byte counts, which depend on whether the chip is the first
    // or the last in the file.
    ChipConfigData rules(s);
    int h = rules.HeaderCountFor(first), t = rules.TrailerCountFor(last);
    // Binary data leaves before the line end step below, which would put a 0x0D before every data
    // byte 0x0A.
    if (code == kFormatBinary || code == kFormatBinaryReversed)
        return ChipConfigData::ToBinary(stream, code == kFormatBinaryReversed, h, t);
    std::string text;
    // Codes 3 and 5 are the reversed record forms, and codes from 4 on use S2. The record forms
    // advance address through the reference, so the caller can compare it with the address
    // WriteToFile leaves.
    switch (code) {
    case 0:
    case 1:
        text = ChipConfigData::ToKhfText(stream, code == 1, h, t);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        text = ChipConfigData::ToSRecordText(stream, code == 3 || code == 5, code >= 4, address, h,
                                             t, first, last);
        break;
    case 8:
        text = ChipConfigData::ToIntelHexText(stream, address, h, t, first, last);
        break;
    default:
        text = ChipConfigData::ToCArrayText(stream, h, t);
        break;
    }
    // The renderers end lines with a bare LF while the file holds CR LF: "D5\n" becomes "D5\r\n".
    std::string crlf;
    for (char ch : text) {
        if (ch == '\n')
            crlf += '\r';
        crlf += ch;
    }
    return crlf;
}

} // namespace

// The golden stream builds, with the file settings of one golden file.
ChipConfigData BuildGolden(ChipConfigInputs (*inputs)(), int configType, bool zeroSkipping,
                           bool crc, bool dummy, int header, int trailer) {
    // The settings must be complete before the ChipConfigData is constructed from them. Every
    // golden build uses ImageA; only inputs and settings differ.
    ChipConfigSettings s = golden::Settings(configType, zeroSkipping, crc);
    s[ChipConfigSettings::includeDummyBytes] = dummy;
    s[ChipConfigSettings::headerByteCount] = header;
    s[ChipConfigSettings::trailerByteCount] = trailer;
    ChipConfigData data(s);
    data.BuildFromInputs(golden::ImageA(), inputs());
    return data;
}

TEST_F(ConfigForms, GoldenFilesOfEveryForm) {
    // kv641_zs_crc and kv642_dyn_zs of the stream tests.
    const ChipConfigData single = BuildGolden(golden::InputsA, 0, true, true, true, 5, 1);
    const ChipConfigData first = BuildGolden(golden::InputsA, 0, true, true, true, 3, 2);
    const ChipConfigData second = BuildGolden(golden::InputsC, 1, true, false, true, 3, 2);
    // Same inputs and stream settings as second. The counts stay nonzero with the dummy bytes off,
    // so the golden file also fixes how they are treated then.
    const ChipConfigData noDummy = BuildGolden(golden::InputsC, 1, true, false, false, 5, 1);
    // Streams are checked first and stop the test on a mismatch, so a later difference in a file
    // points to the form and not to the stream build.
    ASSERT_EQ(single.GetStream(), ParseHex(Golden("kv641_zs_crc.stream")));
    ASSERT_EQ(second.GetStream(), ParseHex(Golden("kv642_dyn_zs.stream")));
    for (int code = 0; code < kConfigFormatCount; ++code) {
        SCOPED_TRACE(code);
        std::string file;
        // WriteToFile advances the address, so it is set again for each file; otherwise the
        // records would start where the previous file ended.
        int address = 0;
        single.WriteToFile(file, code, address, true, true);
        EXPECT_EQ(file, Golden(std::string("form_single.") + kExtensions[code]));

        file.clear();
        // Both chips write to the same string and the same address variable, so the second chip's
        // records continue behind the first's. The flags mark the first chip as the start and the
        // second as the end of the file.
        address = 0x100;
        first.WriteToFile(file, code, address, true, false);
        second.WriteToFile(file, code, address, false, true);
        EXPECT_EQ(file, Golden(std::string("form_two.") + kExtensions[code]));

        file.clear();
        address = 0;
        noDummy.WriteToFile(file, code, address, true, true);
        EXPECT_EQ(file, Golden(std::string("form_nodummy.") + kExtensions[code]));
    }
}

TEST_F(ConfigForms, WriteToFileAppendsTheChosenForm) {
    // The stream of kv641_zs_crc, rebuilt from its image and settings.
    ChipConfigSettings s = FileSettings(true, 5, 1);
    s[ChipConfigSettings::useCRC] = 1;
    ChipConfigData data(s);
    ConfigRamImage img;
    img.At(3, 4) = 0x77;
    data.BuildPrimaryFromImage(img.bytes, 0, 1, true, true);
    for (int code = 0; code < kConfigFormatCount; ++code) {
        SCOPED_TRACE(code);
        // One address is advanced by WriteToFile and the other by Render; both must end at the
        // same value.
        int address = 0x20, expectedAddress = 0x20;
        // Text already in the string must survive, since files of several chips are built by
        // repeated calls.
        std::string file = "previous";
        data.WriteToFile(file, code, address, true, true);
        EXPECT_EQ(file,
                  "previous" + Render(data.GetStream(), s, code, expectedAddress, true, true));
        EXPECT_EQ(address, expectedAddress);
    }
    int address = 0;
    std::string file;
    // 10 and -1 lie just outside the valid codes 0 to 9.
    EXPECT_THROW(data.WriteToFile(file, 10, address, true, true), KvError);
    EXPECT_THROW(data.WriteToFile(file, -1, address, true, true), KvError);
    // A negative start address is refused for S1 records. The file is still empty after all three
    // refusals, so nothing was appended before a throw.
    address = -1;
    EXPECT_THROW(data.WriteToFile(file, 2, address, true, true), KvError);
    EXPECT_TRUE(file.empty());
    // FormatText reports a code without a text form by its return value, not by throwing. Code 6
    // is valid for a file, but binary has no text.
    EXPECT_EQ(data.FormatText(6, 0, 0, address, true, true), "Invalid Format");
    EXPECT_EQ(data.FormatText(10, 0, 0, address, true, true), "Invalid Format");
}

TEST_F(ConfigForms, KhfAndCArrayDummyBytes) {
    const Bytes s{0xD5, 0xB7, 0x22};
    EXPECT_EQ(ChipConfigData::ToKhfText(s, false, 2, 1), "00\n00\nD5\nB7\n22\n00\n");
    // Reversal mirrors the bits in each byte and keeps the byte order: D5 = 11010101 becomes
    // 10101011 = AB.
    EXPECT_EQ(ChipConfigData::ToKhfText(s, true, 0, 0), "AB\nED\n44\n");
    // A line holds eight entries: five header zeros and three data bytes fill the first, and the
    // trailer zero opens the second. The separator is left out only after the last trailer zero,
    // so without a trailer the text ends in a comma and a space.
    EXPECT_EQ(ChipConfigData::ToCArrayText(s, 5, 1),
              "0x00, 0x00, 0x00, 0x00, 0x00, 0xD5, 0xB7, 0x22, \n0x00\n");
    EXPECT_EQ(ChipConfigData::ToCArrayText(s, 0, 0), "0xD5, 0xB7, 0x22, \n");
    EXPECT_EQ(ChipConfigData::ToCArrayText(s, 0, 5),
              "0xD5, 0xB7, 0x22, 0x00, 0x00, 0x00, 0x00, 0x00\n");
    EXPECT_EQ(ChipConfigData::ToCArrayText({}, 0, 0), "");
}

TEST_F(ConfigForms, RecordRules) {
    // 47 stream bytes + 3 header zeros = 50 bytes of S1 data at 0x0100.
    Bytes s(47, 0x11);
    int address = 0x0100;
    std::string text = ChipConfigData::ToSRecordText(s, false, false, address, 3, 0, true, true);
    std::istringstream lines(text);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line.substr(0, 8));
    // 50 bytes split into 16 + 16 + 16 + 2. The count also covers two address bytes and the
    // checksum, so 16 gives 13 hex and 2 gives 05. The address ends at 0x0100 + 50 = 0x0132.
    EXPECT_EQ(got, (std::vector<std::string>{"S1130100", "S1130110", "S1130120", "S1050130",
                                             "S9030000"}));
    EXPECT_EQ(address, 0x0132);

    Bytes thirtyTwo(31, 0x00);
    address = 0x012345;
    text = ChipConfigData::ToSRecordText(thirtyTwo, false, true, address, 0, 0, false, false);
    // 31 bytes and the one zero of a chip that is not the last: one record of 32.
    int sum = 0x24 + 0x01 + 0x23 + 0x45;
    char check[3];
    // The checksum is the inverted low byte of the sum: 24 + 01 + 23 + 45 = 8D gives 72. The zero
    // data adds nothing, and the mask keeps the result to the two digits that fit check.
    std::snprintf(check, sizeof check, "%02X", ~sum & 0xFF);
    EXPECT_EQ(text, "S224012345" + std::string(64, '0') + check + "\n");
    EXPECT_EQ(address, 0x012345 + 32);

    address = 0;
    // All bytes of an Intel HEX record sum to 0 modulo 256: 02 + D5 = D7, and 29 brings it to 100
    // hex. No end record follows, as the chip is not the last.
    EXPECT_EQ(ChipConfigData::ToIntelHexText(Bytes{0xD5}, address, 0, 1, false, false),
              ":02000000D500" + std::string("29") + "\n");
    address = 0;
    EXPECT_EQ(ChipConfigData::ToIntelHexText(Bytes{0xD5, 0xB7}, address, 0, 0, true, true),
              ":02000000D5B772\n:00000001FF\n");
    address = 0;
    EXPECT_EQ(ChipConfigData::ToSRecordText(Bytes{0xD5}, true, false, address, 0, 0, true, true),
              "S1040000AB50\nS9030000FC\n");
    // Intel HEX past 64 KiB: an extended linear address record gives the
    // upper address bits, the record its lower 16 bits.
    address = 0x12345;
    // 0x12345 splits into upper part 0001 and lower part 2345. The caller's address stays whole
    // and moves on by two, for the data byte and the zero behind it.
    EXPECT_EQ(ChipConfigData::ToIntelHexText(Bytes{0x01}, address, 0, 0, true, false),
              ":020000040001F9\n:022345000100" + std::string("95") + "\n");
    EXPECT_EQ(address, 0x12347);
}

TEST_F(ConfigForms, BinaryTrailer) {
    const Bytes s{0xD5, 0x01};
    // Even with a trailer count of 0 one zero follows the data, while a count of 2 gives exactly
    // two. The explicit lengths are needed because a plain literal would end at its first zero
    // byte.
    EXPECT_EQ(ChipConfigData::ToBinary(s, false, 2, 0), std::string("\0\0\xD5\x01\0", 5));
    EXPECT_EQ(ChipConfigData::ToBinary(s, true, 0, 2), std::string("\xAB\x80\0\0", 4));
}

TEST_F(ConfigForms, SaveConfigurationFileWritesEveryChip) {
    ChipConfigSettings s = FileSettings(true, 2, 1);
    ChipConfigData a(s), b(s);
    ConfigRamImage img;
    img.At(0, 0) = 0x33;
    a.BuildPrimaryFromImage(img.bytes, 9, 1, true, false);
    b.BuildPrimaryFromImage(img.bytes, 10, 2, true, false);
    std::string path = (scratch / "two.khf").string();
    ASSERT_TRUE(SaveConfigurationFile(path, {&a, &b}, kFormatKhf));
    int address = 0;
    std::string expected;
    // The expected text sets the position flags by hand; SaveConfigurationFile has to derive the
    // same ones from the order of its list.
    a.WriteToFile(expected, kFormatKhf, address, true, false);
    b.WriteToFile(expected, kFormatKhf, address, false, true);
    EXPECT_EQ(ReadFile(path), expected);
    // A failed write leaves the old file.
    FileResult bad = SaveConfigurationFile(path, {&a}, 12);
    // An unknown code comes back as a failed result here, whereas WriteToFile throws.
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(ReadFile(path), expected);
    std::FILE* f = std::fopen((scratch / "one.bin").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    a.WriteToFile(f, kFormatBinary, address, true, true);
    // Closing flushes the buffered bytes, so it must come before the file is read back.
    std::fclose(f);
    EXPECT_EQ(ReadFile((scratch / "one.bin").string()),
              ChipConfigData::ToBinary(a.GetStream(), false, 2, 1));
    EXPECT_THROW(a.WriteToFile(static_cast<std::FILE*>(nullptr), 0, address, true, true), KvError);
}

TEST_F(ConfigForms, FormatTable) {
    ASSERT_EQ(ConfigFormats().size(), 10u);
    EXPECT_STREQ(ConfigFormats()[0].filter, "KHF File (*.khf)|*.khf|");
    // Row number and code differ: row 4 is the reversed KHF form, which has code 1. Look rows up
    // with FindConfigFormat instead of indexing by code.
    EXPECT_EQ(ConfigFormats()[4].code, kFormatKhfReversed);
    EXPECT_STREQ(FindConfigFormat(9)->filter, "Standard C File (*.txt)|*.txt|");
    EXPECT_TRUE(FindConfigFormat(8)->recordForm);
    EXPECT_FALSE(FindConfigFormat(1)->recordForm);
    EXPECT_EQ(FindConfigFormat(10), nullptr);
    // Every row, in the order of the file dialog.
    static const struct {
        int code;
        const char* filter;
        const char* extension;
        bool reversed, recordForm;
    } rows[] = {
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
    // Stops the test before the loop could index past the shorter of the two tables.
    ASSERT_EQ(ConfigFormats().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const ConfigFormatInfo& f = ConfigFormats()[i];
        EXPECT_EQ(f.code, rows[i].code) << i;
        EXPECT_STREQ(f.filter, rows[i].filter) << i;
        EXPECT_STREQ(f.extension, rows[i].extension) << i;
        EXPECT_EQ(f.reversed, rows[i].reversed) << i;
        EXPECT_EQ(f.recordForm, rows[i].recordForm) << i;
        // Compares addresses: the lookup must return the table's own row, not a copy. Two rows
        // sharing a code would fail here as well.
        EXPECT_EQ(FindConfigFormat(rows[i].code), &f) << i;
    }
}
