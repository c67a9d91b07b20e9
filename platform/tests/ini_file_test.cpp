/*
 * Exercises an ini file reader and writer that treats names, repeats and numbers as the Windows
 * private profile calls do, yet keeps the lines it does not change. An IniFile object holds the
 * text; a write or delete goes to the file at once unless auto-save is off, in which case Save
 * does it. Many checks compare the complete text afterwards, so a lost comment, a moved key or a
 * changed blank shows up.
 */
#include "platform/IniFile.h"
#include "platform_test_util.h"

using IniFileTest = ScratchFolder;

namespace {

// Mixes what the reader must cope with: CRLF line ends, a comment, blanks around the equals sign
// and after the value, an empty line and a line that is no entry.
const char kOriginal[] = "; written by hand\r\n"
                         "[Settings]\r\n"
                         "Chip = 1 0 0 1 1 \r\n"
                         "CAM=1\r\n"
                         "\r\n"
                         "[WriteConfig]\r\n"
                         "useCRC=0\r\n"
                         "garbage line\r\n";

} // namespace

TEST_F(IniFileTest, ReadsLikePrivateProfileFiles) {
    WriteFile(Path("KD20.ini"), kOriginal);
    IniFile ini(Path("KD20.ini"));
    EXPECT_EQ(ini.GetString("Settings", "Chip", "ERROR"), "1 0 0 1 1");
    EXPECT_EQ(ini.GetString("settings", "CHIP", "ERROR"),
              "1 0 0 1 1"); // names are case-insensitive
    EXPECT_EQ(ini.GetString("Settings", "Missing", "ERROR"), "ERROR");
    EXPECT_EQ(ini.GetString("NoSection", "CAM", "NONE"), "NONE");
    // The size counts the terminator, so 4 leaves three characters: "1 0".
    EXPECT_EQ(ini.GetString("Settings", "Chip", "ERROR", 4), "1 0"); // a 4-character buffer
    EXPECT_EQ(ini.GetInt("WriteConfig", "useCRC", 7), 0);
    EXPECT_EQ(ini.GetInt("WriteConfig", "headerByteCount", 7), 7);
    EXPECT_EQ(ini.GetInt("Settings", "Chip", 7), 1); // the leading number
    // A line without an equals sign is not listed as a key, though writing still keeps it.
    EXPECT_EQ(ini.GetKeys("WriteConfig"), (std::vector<std::string>{"useCRC"}));
    EXPECT_EQ(ini.GetSections(), (std::vector<std::string>{"Settings", "WriteConfig"}));
    // A missing file reads as an empty one.
    EXPECT_EQ(ReadIniString(Path("none.ini"), "Settings", "CAM", "ERROR"), "ERROR");
}

TEST_F(IniFileTest, WritingKeepsEverythingElse) {
    WriteFile(Path("KD20.ini"), kOriginal);
    // Finds the existing line whatever the case and changes just its value; the spelling CAM
    // stays.
    ASSERT_TRUE(WriteIniString(Path("KD20.ini"), "SETTINGS", "cam", "0"));
    // A new key goes after the last entry of its section, before the empty line that separates it
    // from the next one.
    ASSERT_TRUE(WriteIniInt(Path("KD20.ini"), "Settings", "Wire", -3));
    ASSERT_TRUE(WriteIniString(Path("KD20.ini"), "DynamicToolsMenu", "Tool0", "KorvaneFilter"));
    // Line ends become plain LF throughout, while the blanks in the Chip line stay as they were,
    // even the one at its end. The new section follows an empty line at the end of the file.
    EXPECT_EQ(ReadFile(Path("KD20.ini")), "; written by hand\n"
                                          "[Settings]\n"
                                          "Chip = 1 0 0 1 1 \n"
                                          "CAM=0\n"
                                          "Wire=-3\n"
                                          "\n"
                                          "[WriteConfig]\n"
                                          "useCRC=0\n"
                                          "garbage line\n"
                                          "\n"
                                          "[DynamicToolsMenu]\n"
                                          "Tool0=KorvaneFilter\n");
    EXPECT_EQ(ReadIniInt(Path("KD20.ini"), "settings", "WIRE", 0), -3);

    IniFile ini(Path("KD20.ini"));
    EXPECT_TRUE(ini.DeleteKey("Settings", "Chip"));
    EXPECT_TRUE(ini.DeleteSection("writeconfig"));
    // A fresh object reads the file again, so this shows that the delete reached the disk without
    // a call to Save.
    EXPECT_FALSE(IniFile(Path("KD20.ini")).HasSection("WriteConfig"));
    EXPECT_EQ(IniFile(Path("KD20.ini")).GetString("DynamicToolsMenu", "Tool0", ""),
              "KorvaneFilter");
}

TEST_F(IniFileTest, RefusesWhatTheFileCannotHold) {
    IniFile ini(Path("x.ini"));
    // Each of these would read back as something else: the name would end at the equals sign, the
    // section at the bracket, and the line break in the value would start a section named Evil.
    // Refused writes do not even create the file.
    EXPECT_FALSE(ini.WriteString("Settings", "a=b", "1"));
    EXPECT_FALSE(ini.WriteString("Set]tings", "a", "1"));
    EXPECT_FALSE(ini.WriteString("Settings", "", "1"));
    EXPECT_FALSE(ini.WriteString("Settings", "a", "1\n[Evil]\nb=2"));
    EXPECT_FALSE(std::filesystem::exists(Path("x.ini")));
    EXPECT_TRUE(ini.WriteString("Settings", "a", "  padded = value  "));
    // Blanks around a value are lost on the way through the file. The inner equals sign stays,
    // because only the first one on the line ends the name.
    EXPECT_EQ(IniFile(Path("x.ini")).GetString("Settings", "a", ""), "padded = value");
}

TEST_F(IniFileTest, SaveCreatesTheFolderAndBatchesWithoutAutoSave) {
    IniFile ini(Path("Korvane/sub/KD20.ini"));
    // From here on writes change memory alone; Save puts both keys into the file in one go and
    // makes the missing folders.
    ini.SetAutoSave(false);
    ini.WriteString("Settings", "A", "1");
    ini.WriteString("Settings", "B", "2");
    EXPECT_FALSE(std::filesystem::exists(Path("Korvane/sub/KD20.ini")));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(ReadFile(Path("Korvane/sub/KD20.ini")), "[Settings]\nA=1\nB=2\n");
}

TEST_F(IniFileTest, IgnoredMessagesKeepTheOtherKeys) {
    WriteFile(Path("KD20.ini"), "[Settings]\nCAM=1\nIgnoreMessageBox=9 3 \n");
    // The set of ignored messages is shared by the whole process, so it is emptied before the test
    // and again at its end.
    KDMsgBox::ClearIgnoredMessages();
    LoadIgnoredMessages(Path("KD20.ini"));
    EXPECT_EQ(KDMsgBox::GetIgnoredMessages(), (std::set<int>{3, 9}));
    // The numbers are written in ascending order, whatever their order in the file: 9 3 plus the
    // new 1 becomes 1 3 9.
    KDMsgBox::SetIgnored(1, true);
    ASSERT_TRUE(SaveIgnoredMessages(Path("KD20.ini")));
    EXPECT_EQ(ReadFile(Path("KD20.ini")), "[Settings]\nCAM=1\nIgnoreMessageBox=1 3 9 \n");
    KDMsgBox::ClearIgnoredMessages();
}

TEST_F(IniFileTest, TheFirstOfARepeatedKeyOrSectionCounts) {
    // This object has no path, so auto-save is turned off and the results are checked through
    // ToText.
    IniFile ini;
    ini.SetAutoSave(false);
    ini.FromText("[S]\nk=1\nK=2\n[s]\nk=3\nother=4\n");
    EXPECT_EQ(ini.GetString("S", "k", ""), "1");
    EXPECT_EQ(ini.GetInt("s", "K", 0), 1);
    // A second section of the name is never read.
    EXPECT_EQ(ini.GetString("S", "other", "none"), "none");
    // The list of keys still shows the repeated name, although lookups stop at the first.
    EXPECT_EQ(ini.GetKeys("S"), (std::vector<std::string>{"k", "K"}));
    // Writing replaces the first occurrence, in its own spelling, and nothing else.
    ASSERT_TRUE(ini.WriteString("s", "K", "9"));
    EXPECT_EQ(ini.ToText(), "[S]\nk=9\nK=2\n[s]\nk=3\nother=4\n");
    // Deleting it lets the next one of the name count.
    ASSERT_TRUE(ini.DeleteKey("S", "k"));
    EXPECT_EQ(ini.GetString("S", "k", ""), "2");
    // Only the first section of the name goes. The second then becomes the one that is read, so
    // other, hidden until now, gives 4.
    ASSERT_TRUE(ini.DeleteSection("S"));
    EXPECT_EQ(ini.ToText(), "[s]\nk=3\nother=4\n");
    EXPECT_EQ(ini.GetString("S", "other", "none"), "4");
}

TEST_F(IniFileTest, IntegersAndBufferSizesAtTheirLimits) {
    // Reading takes an optional sign and the digits that follow directly, so -345x gives -345 and
    // "- 1" gives 0. Values beyond the range of int stop at its ends: 2147483648 gives 2147483647.
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    static const struct {
        const char* value;
        int expected;
    } rows[] = {
        {"12", 12},
        {"-345x", -345},
        {"+7", 7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-2147483647", -2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999", -2147483647 - 1},
        {"x1", 0},
        {"", 0},
        {"- 1", 0},
    };
    IniFile ini;
    ini.SetAutoSave(false);
    for (const auto& r : rows) {
        ASSERT_TRUE(ini.WriteString("S", "n", r.value));
        // The default 99 is for a missing key only; a key that is present without a leading number
        // gives 0.
        EXPECT_EQ(ini.GetInt("S", "n", 99), r.expected) << r.value;
    }
    ASSERT_TRUE(ini.WriteString("S", "t", "abc"));
    // A size of 1 has room for the terminator alone; 4 is the first size that holds all of abc.
    EXPECT_EQ(ini.GetString("S", "t", "", 1), "");
    EXPECT_EQ(ini.GetString("S", "t", "", 2), "a");
    EXPECT_EQ(ini.GetString("S", "t", "", 3), "ab");
    EXPECT_EQ(ini.GetString("S", "t", "", 4), "abc");
    EXPECT_EQ(ini.GetString("S", "none", "default", 4), "def"); // the default is cut as well
}
