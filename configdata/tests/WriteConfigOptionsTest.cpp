/*
 * Checks with GoogleTest the WriteConfig options table, its loading from and saving to an INI
 * file, the fields derived for the view, the format code picked from a file dialog entry and name,
 * and the limits of a start address. Nearly all the cases are tables of rows walked by a loop, and
 * many checks print the row's key or text so that a failure names its row. The tests that touch
 * the disk share the WriteConfig fixture, which gives each its own folder. The expected texts and
 * numbers are written out here instead of being taken from the code under test, so a changed
 * default, range, caption or filter order has to be changed here too.
 */
#include "configdata/WriteConfigOptions.h"

#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using CS = ChipConfigSettings;

// Gives a test an INI path in a scratch folder plus raw byte access to the file, so that a test
// can check the exact text written as well as the parsed values.
class WriteConfig : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test processes running side by side from sharing
        // a folder. Only the folder is created: iniPath names a file that does not exist until a
        // test writes it, which the missing-file test relies on.
        scratch = std::filesystem::temp_directory_path() /
                  ("wcfg-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(scratch);
        iniPath = (scratch / "KD20.ini").string();
    }
    // GoogleTest runs this after a failed ASSERT in the test body as well, so the folder goes in
    // that case too, along with whatever a test renamed or added inside it.
    void TearDown() override { std::filesystem::remove_all(scratch); }
    // Binary mode stops newline translation, and the temporary stream closes at the end of the
    // statement, so the bytes are on disk before the next call opens the file.
    void WriteFile(const std::string& text) { std::ofstream(iniPath, std::ios::binary) << text; }
    std::string ReadFile() const {
        // A file that cannot be opened gives an empty string here, not an error.
        std::ifstream in(iniPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A record whose every index holds a marker, so that untouched indexes show.
    static CS Marked() {
        CS s;
        // The markers start at 100, and no option has a default that high, so a default that was
        // stored can't be mistaken for an index left alone. Index 7, for example, holds 107.
        for (int i = 0; i < CS::kCount; ++i)
            s[i] = 100 + i;
        return s;
    }
    std::filesystem::path scratch;
    std::string iniPath;
};

// The options table: keys, indexes, defaults and ranges, in the order read and written.
TEST(WriteConfigTable, KeysIndexesDefaultsRanges) {
    struct Row {
        const char* key;
        int index, def, min, max;
    };
    // Position and index part ways at the end: index 7 belongs to no option, so useCRC is the
    // entry at position 7 but has index 8. A loop over the table must therefore use o.index to
    // reach the settings.
    const Row rows[] = {
        {"ExecuteImmediateFlag", 0, 0, 0, 1}, {"headerByteCount", 1, 5, 0, 255},
        {"trailerByteCount", 2, 1, 0, 255},   {"individualFiles", 3, 0, 0, 1},
        {"configType", 4, 0, 0, 1},           {"compression", 5, 1, 0, 1},
        {"includeDummyBytes", 6, 1, 0, 1},    {"useCRC", 8, 0, 0, 1},
    };
    // Has to be an ASSERT: the loop below indexes both arrays with one counter, and a table of
    // another length would be read past its end.
    ASSERT_EQ(std::size(rows), kWriteConfigOptions.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const WriteConfigOption& o = kWriteConfigOptions[i];
        EXPECT_STREQ(o.key, rows[i].key);
        EXPECT_EQ(o.index, rows[i].index) << o.key;
        EXPECT_EQ(o.defaultValue, rows[i].def) << o.key;
        EXPECT_EQ(o.minValue, rows[i].min) << o.key;
        EXPECT_EQ(o.maxValue, rows[i].max) << o.key;
        EXPECT_STREQ(CS::Name(o.index), o.key);
        // Compares addresses, so Find has to return the table's own entry and not a copy of it.
        EXPECT_EQ(WriteConfigOptions::Find(o.key), &o);
    }
    // The lookup ignores case. The 7 is the position in the table, not the option's settings
    // index, which is 8. A name that is no option gives null.
    EXPECT_EQ(WriteConfigOptions::Find("USECRC"), &kWriteConfigOptions[7]);
    EXPECT_EQ(WriteConfigOptions::Find("zeroSkipping"), nullptr);
}

TEST(WriteConfigTable, DialogTexts) {
    struct Row {
        const char* key;
        const char* group;
        const char* label0;
        const char* label1;
    };
    // ExecuteImmediateFlag is the one option without a row here. An empty label marks a choice
    // that has no text, as with the two byte counts, which carry only a group caption.
    const Row rows[] = {
        {"individualFiles", "File Options", "Individual Files", "Single File"},
        {"configType", "Configuration Type", "Primary", "Dynamic"},
        {"compression", "Compression Options", "Uncompressed", "Compressed"},
        {"includeDummyBytes", "Null Bytes", "Include Null Bytes", ""},
        {"headerByteCount", "Null Header Bytes", "", ""},
        {"trailerByteCount", "Null Trailer Bytes", "", ""},
        {"useCRC", "Data Block Terminator", "Standard", "CRC16"},
    };
    for (const Row& row : rows) {
        const WriteConfigOption* o = WriteConfigOptions::Find(row.key);
        // Stops the test on an unknown key, because the checks after it dereference the pointer.
        ASSERT_NE(o, nullptr) << row.key;
        EXPECT_STREQ(o->group, row.group);
        EXPECT_STREQ(o->label0, row.label0);
        EXPECT_STREQ(o->label1, row.label1);
    }
    EXPECT_STREQ(WriteConfigOptions::kDialogCaption, "Configuration File Options");
    EXPECT_STREQ(WriteConfigOptions::kSection, "WriteConfig");
}

TEST_F(WriteConfig, MissingFileGivesDefaultsAndLeavesOtherIndexes) {
    CS s = Marked();
    WriteConfigOptions::Load(iniPath, s);
    // Indexes 0 to 6 and 8 take the defaults, while 7 and 9 to 13 keep their markers, which shows
    // that Load writes nothing but the options' own indexes.
    const int expected[CS::kCount] = {0, 5, 1, 0, 0, 1, 1, 107, 0, 109, 110, 111, 112, 113};
    for (int i = 0; i < CS::kCount; ++i)
        EXPECT_EQ(s[i], expected[i]) << CS::Name(i);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(std::filesystem::exists(iniPath));
}

TEST_F(WriteConfig, RestoreDefaultsSetsOnlyTheEightOptions) {
    CS s = Marked();
    WriteConfigOptions::RestoreDefaults(s);
    // Loading from a missing file serves as the reference. Both records start from the same
    // markers, so comparing them whole also catches a write to an index that belongs to no option.
    CS fromFile = Marked();
    WriteConfigOptions::Load(iniPath, fromFile);
    EXPECT_EQ(s, fromFile);
}

TEST_F(WriteConfig, RoundTrip) {
    // Each value differs from its option's default, so a Load that merely fell back to the
    // defaults would fail below. The byte counts 255 and 0 are also the two ends of their range.
    CS saved;
    saved[CS::ExecuteImmediateFlag] = 1;
    saved[CS::headerByteCount] = 255;
    saved[CS::trailerByteCount] = 0;
    saved[CS::individualFiles] = 1;
    saved[CS::configType] = 1;
    saved[CS::compression] = 0;
    saved[CS::includeDummyBytes] = 0;
    saved[CS::useCRC] = 1;
    // An empty string from Save means success; otherwise it is the message to show.
    ASSERT_EQ(WriteConfigOptions::Save(iniPath, saved), "");
    // Fixes the file byte for byte: the section line, then one key=value line per option in table
    // order, each ended by a bare line feed.
    EXPECT_EQ(ReadFile(), "[WriteConfig]\nExecuteImmediateFlag=1\nheaderByteCount=255\n"
                          "trailerByteCount=0\nindividualFiles=1\nconfigType=1\ncompression=0\n"
                          "includeDummyBytes=0\nuseCRC=1\n");
    CS loaded = Marked();
    WriteConfigOptions::Load(iniPath, loaded);
    for (const WriteConfigOption& o : kWriteConfigOptions)
        EXPECT_EQ(loaded[o.index], saved[o.index]) << o.key;
    EXPECT_EQ(loaded[CS::chipPreference5], 107);
}

TEST_F(WriteConfig, GarbageAndOutOfRangeFallBackToTheDefault) {
    struct Row {
        const char* key;
        const char* text;
        int expected;
    };
    // A value counts only if the whole text is an integer, with at most one sign, inside the
    // option's range; anything else gives the default and is not clamped. So 256 for
    // headerByteCount gives 5 and not 255, 12abc gives 5 and not 12, and the twenty-digit number,
    // too big for 64 bits, gives 5 instead of a wrapped value. The text -0 is accepted as 0.
    const Row rows[] = {
        {"headerByteCount", "12", 12},  {"headerByteCount", "+7", 7},
        {"headerByteCount", "256", 5},  {"headerByteCount", "-1", 5},
        {"headerByteCount", "abc", 5},  {"headerByteCount", "12abc", 5},
        {"headerByteCount", "", 5},     {"headerByteCount", "ERROR", 5},
        {"headerByteCount", "99999999999999999999", 5},
        {"trailerByteCount", "0", 0},   {"trailerByteCount", "4096", 1},
        {"trailerByteCount", "1.5", 1}, {"compression", "0", 0},
        {"compression", "2", 1},        {"compression", "yes", 1},
        {"useCRC", "1", 1},             {"useCRC", "-0", 0},
        {"useCRC", "7", 0},             {"configType", "++1", 0},
        {"includeDummyBytes", "0x1", 1}, {"ExecuteImmediateFlag", " 1 ", 1},
    };
    for (const Row& row : rows) {
        WriteFile(std::string("[WriteConfig]\n") + row.key + "=" + row.text + "\n");
        CS s = Marked();
        WriteConfigOptions::Load(iniPath, s);
        const WriteConfigOption* o = WriteConfigOptions::Find(row.key);
        EXPECT_EQ(s[o->index], row.expected) << row.key << "=" << row.text;
        // The row with blanks is the one where the two paths differ: Load gets the value with the
        // blanks stripped and reads 1, while ParseValue sees them and returns the default 0. The
        // string_view makes this a comparison of characters and not of pointers.
        EXPECT_EQ(WriteConfigOptions::ParseValue(*o, row.text),
                  std::string_view(row.text) == " 1 " ? o->defaultValue : row.expected)
            << row.text;
    }
}

TEST_F(WriteConfig, BinaryJunkFileDoesNotCrash) {
    std::string junk;
    // Since 37 is odd, 256 steps in a row run through all the byte values once, and 2048 steps do
    // so eight times. The junk therefore contains zero bytes, carriage returns and line feeds as
    // well as printable characters.
    for (int i = 0; i < 2048; ++i)
        junk += static_cast<char>((i * 37 + 11) % 256);
    // The newline after the first junk puts the section header at the start of a line. The control
    // bytes are no number, so useCRC falls back to 0, while the key after it must still be read as
    // 3.
    WriteFile(junk + "\n[WriteConfig]\nuseCRC=\x01\x02\nheaderByteCount=3\n" + junk);
    CS s;
    WriteConfigOptions::Load(iniPath, s);
    EXPECT_EQ(s[CS::useCRC], 0);
    EXPECT_EQ(s[CS::headerByteCount], 3);
}

TEST_F(WriteConfig, SaveKeepsOtherSectionsAndKeys) {
    WriteFile("; settings\n[Settings]\nChip=1,2,3,4,5\n[WriteConfig]\nuseCRC=0\nmyOwnKey=keep\n"
              "[OverrideKVx41Version]\nVersion=4\n");
    CS s;
    s[CS::useCRC] = 1;
    s[CS::headerByteCount] = 300; // out of range: written as the default
    ASSERT_EQ(WriteConfigOptions::Save(iniPath, s), "");
    IniFile ini(iniPath);
    EXPECT_EQ(ini.GetString("Settings", "Chip", ""), "1,2,3,4,5");
    EXPECT_EQ(ini.GetString("WriteConfig", "myOwnKey", ""), "keep");
    EXPECT_EQ(ini.GetString("OverrideKVx41Version", "Version", ""), "4");
    EXPECT_EQ(ini.GetString("WriteConfig", "useCRC", ""), "1");
    EXPECT_EQ(ini.GetString("WriteConfig", "headerByteCount", ""), "5");
    // A reverse search that starts at position 0 can match only there, so this asks whether the
    // file still begins with these exact bytes, comment line included.
    EXPECT_EQ(ReadFile().rfind("; settings\n[Settings]\nChip=1,2,3,4,5\n", 0), 0u);
}

TEST_F(WriteConfig, UnwritableFileGivesTheMessage) {
    // The path runs through a regular file, so opening it fails even for a user who may write
    // anywhere. Taking away permissions would not stop a privileged user.
    std::string bad = (scratch / "file" / "KD20.ini").string();
    WriteFile("x"); // a file where the folder should be
    std::filesystem::rename(iniPath, scratch / "file");
    // The message has two blanks on either side of the path.
    EXPECT_EQ(WriteConfigOptions::Save(bad, CS{}), "Could not write to  " + bad + "  file.");
    EXPECT_STREQ(WriteConfigOptions::kWriteFailedCaption, "ERROR");
}

TEST(WriteConfigView, CompleteForView) {
    struct Row {
        int exec, individual, type, compression, code;
        int zero, dynamic, writeIndividual, notExec;
    };
    // The rows are opposites of each other. In both, zeroSkipping equals compression and
    // dynamicType equals configType, while writeIndividualFiles and notExecuteImmediate are the
    // inverse of individualFiles and ExecuteImmediateFlag. The format code is passed in and stored
    // unchanged.
    const Row rows[] = {
        {0, 0, 0, 1, 6, 1, 0, 1, 1},
        {1, 1, 1, 0, 8, 0, 1, 0, 0},
    };
    for (const Row& r : rows) {
        CS s;
        s[CS::ExecuteImmediateFlag] = r.exec;
        s[CS::individualFiles] = r.individual;
        s[CS::configType] = r.type;
        s[CS::compression] = r.compression;
        WriteConfigOptions::CompleteForView(s, r.code);
        EXPECT_EQ(s[CS::zeroSkipping], r.zero);
        EXPECT_EQ(s[CS::dynamicType], r.dynamic);
        EXPECT_EQ(s[CS::writeIndividualFiles], r.writeIndividual);
        EXPECT_EQ(s[CS::notExecuteImmediate], r.notExec);
        EXPECT_EQ(s[CS::formatCode], r.code);
    }
}

// ---- File dialog -----------------------------------------------------------------------

TEST(ConfigFileDialogTest, FilterTable) {
    struct Row {
        const char* text;
        const char* extension;
        int code;
    };
    // The order is that of the dialog's entries, not of the codes: the plain forms have the even
    // codes 0 to 6, the reversed ones the odd codes 1 to 7, and 8 and 9 come last.
    const Row rows[] = {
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
    };
    ASSERT_EQ(std::size(rows), kConfigFileFilters.size());
    std::string joined;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_STREQ(kConfigFileFilters[i].text, rows[i].text);
        EXPECT_STREQ(kConfigFileFilters[i].extension, rows[i].extension);
        EXPECT_EQ(kConfigFileFilters[i].formatCode, rows[i].code);
        // Filter entries count from 1, so code 1, the fifth row, gives entry 5. The result 0 is
        // kept for a code that no filter has, as checked below with 10 and -1.
        EXPECT_EQ(ConfigFileDialog::InitialFilterIndex(rows[i].code), static_cast<int>(i) + 1);
        joined += rows[i].text;
    }
    // Each text already ends in a bar, so the extra one makes the double bar that closes the list.
    EXPECT_EQ(ConfigFileDialog::FilterString(), joined + "|");
    EXPECT_EQ(ConfigFileDialog::InitialFilterIndex(10), 0);
    EXPECT_EQ(ConfigFileDialog::InitialFilterIndex(-1), 0);
    EXPECT_STREQ(ConfigFileDialog::kTitle, "Write Configuration Data");
    EXPECT_STREQ(ConfigFileDialog::kOptionsButtonText, "Configuration File Options");
}

TEST(ConfigFileDialogTest, FormatCodeOfTheChosenFile) {
    struct Row {
        int entry;
        const char* name;
        int code;
    };
    // A known extension in the name outweighs the chosen entry: entry 1 with design.ms2 gives 4.
    // The entry decides between the plain and the reversed form, and there the case matters: entry
    // 5 gives 1 for design.khf but 0 for design.KHF. An unknown extension leaves the choice to the
    // entry, so entry 7 with x.weird gives 5.
    const Row rows[] = {
        {1, "design.ms2", 4},        {9, "design.hex", 8},    {1, "design", 0},
        {1, "design.khf", 0},        {5, "design.khf", 1},    {5, "design.KHF", 0},
        {6, "/tmp/a.b/design.ms1", 3}, {2, "design.MS1", 2},  {3, "x.Bin", 6},
        {10, "prog.txt", 9},         {10, "prog.bin", 9},     {8, "x.bin", 7},
        {4, "x.ms2", 4},             {7, "x.weird", 5},       {1, "x.", 0},
        {0, "x.khf", 0},             {11, "x.q", 6},          {9, "x.HEX", 8},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ConfigFileDialog::GetFormatCode(r.entry, r.name), r.code)
            << r.entry << " " << r.name;
    // A name without an extension takes the form and the extension of the
    // selected filter, for every entry (entries outside 1..10 as entry 4).
    struct Bare {
        int entry;
        const char* named;
        int code;
    };
    const Bare bare[] = {{1, "design.khf", 0}, {2, "design.ms1", 2}, {3, "design.ms2", 4},
                         {4, "design.bin", 6}, {5, "design.khf", 1}, {6, "design.ms1", 3},
                         {7, "design.ms2", 5}, {8, "design.bin", 7}, {9, "design.HEX", 8},
                         {10, "design.txt", 9}, {0, "design.bin", 6}, {11, "design.bin", 6}};
    for (const Bare& b : bare) {
        EXPECT_EQ(ConfigFileDialog::WithFilterExtension(b.entry, "design"), b.named) << b.entry;
        EXPECT_EQ(ConfigFileDialog::GetFormatCode(b.entry, "design"), b.code) << b.entry;
    }
    // The dot in the folder name must not count as the start of an extension.
    EXPECT_EQ(ConfigFileDialog::WithFilterExtension(1, "/a.b/design"), "/a.b/design.khf");
    // An extension that is already there stays, even if it isn't the selected filter's.
    EXPECT_EQ(ConfigFileDialog::WithFilterExtension(1, "design.hex"), "design.hex");
}

// ---- Start address -----------------------------------------------------------------------

TEST(StartAddressTest, WidthAndLimits) {
    struct Row {
        int code;
        bool record;
        int width;
    };
    // The width is in bytes. Codes 2, 3 and 8 use two-byte addresses, 4 and 5 three-byte ones, and
    // the other forms have no address, which shows as width 0.
    const Row rows[] = {{0, false, 0}, {1, false, 0}, {2, true, 2}, {3, true, 2}, {4, true, 3},
                        {5, true, 3},  {6, false, 0}, {7, false, 0}, {8, true, 2}, {9, false, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(StartAddress::IsRecordForm(r.code), r.record) << r.code;
        EXPECT_EQ(StartAddress::AddressWidth(r.code), r.width) << r.code;
    }
    struct Text {
        const char* text;
        int code;
        std::optional<unsigned> address;
    };
    // Each limit is tried with the last accepted address and the next one: FC17 passes and FC18
    // doesn't. Text is read as hexadecimal in either case, so 10 gives 16. A form without
    // addresses refuses even 0.
    const Text texts[] = {
        {"0", 2, 0u},          {"FC17", 2, 0xFC17u},   {"FC18", 2, std::nullopt},
        {"fc17", 8, 0xFC17u},  {"FC18", 8, std::nullopt}, {"FFFC17", 4, 0xFFFC17u},
        {"FFFC18", 5, std::nullopt}, {"xyz", 2, std::nullopt}, {"", 2, std::nullopt},
        {"0", 0, std::nullopt}, {"10", 3, 0x10u},
    };
    for (const Text& t : texts)
        EXPECT_EQ(StartAddress::Accept(t.text, t.code), t.address) << t.text << " " << t.code;
    EXPECT_STREQ(StartAddress::kCaption, "S-Record Start Address");
    // The static texts name the limits the check applies (FC17 and FFFC17 are
    // the last addresses accepted above).
    EXPECT_EQ(StartAddress::MaxAddress(2), 0xFC17);
    EXPECT_EQ(StartAddress::MaxAddress(8), 0xFC17);
    EXPECT_EQ(StartAddress::MaxAddress(5), 0xFFFC17);
    // A form without addresses reports -1, so it can't be taken for one whose limit is 0.
    EXPECT_EQ(StartAddress::MaxAddress(0), -1);
    const auto statics = StartAddress::StaticTexts();
    EXPECT_EQ(statics[0], "Start Address:  ");
    EXPECT_EQ(statics[1], "(Hexadecimal)");
    EXPECT_EQ(statics[2], "(This value is normally zero for Serial PROMs)");
    EXPECT_EQ(statics[3], "For S1 records, the maximum address is FC17");
    EXPECT_EQ(statics[4], "For S2 records, the maximum address is FFFC17");
}

} // namespace
