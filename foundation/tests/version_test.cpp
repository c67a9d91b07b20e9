/*
 * Checks how version texts are parsed and compared, what the version table gives for the selected
 * program, and what the system query reports on Linux. The selected program is state that lasts
 * beyond a call: the product, version and legal texts follow the last SelectProgramVersion, so the
 * table test ends by selecting KD20 again.
 */
#include "foundation/Singleton.h"
#include "foundation/Version.h"

#include <gtest/gtest.h>

TEST(VersionStrings, Parse) {
    int a = -1, b = -1, c = -1;
    EXPECT_TRUE(ParseVersionString("2 5 1", a, b, c));
    EXPECT_EQ(a * 100 + b * 10 + c, 251);
    EXPECT_TRUE(ParseVersionString(" 2.5.1 beta\n", a, b, c));
    EXPECT_TRUE(ParseVersionString("2.5.1.7", a, b, c));
    EXPECT_EQ(c, 1);
    EXPECT_TRUE(ParseVersionString("2.0.16a", a, b, c)); // the leading number of a token
    EXPECT_EQ(c, 16);
    a = -1;
    // Refused are texts with fewer than three fields, a field that does not start with a digit,
    // and a number beyond int.
    for (const char* bad : {"", "2.5", "2.x.1", "2..", "v2.5.1", "2.-5.1", "2.5.99999999999"})
        EXPECT_FALSE(ParseVersionString(bad, a, b, c)) << bad;
    EXPECT_EQ(a, -1); // outputs untouched on failure
    // A field is at most INT_MAX; white space of every kind around the text is dropped.
    EXPECT_TRUE(ParseVersionString("\t2.5.2147483647\r\n", a, b, c));
    EXPECT_EQ(c, 2147483647);
    EXPECT_FALSE(ParseVersionString("2.5.2147483648", a, b, c));
    EXPECT_TRUE(ParseVersionString("\v\f 3.0.1 \f\v", a, b, c));
    EXPECT_EQ(a * 100 + b * 10 + c, 301);
}

TEST(VersionStrings, Compare) {
    const struct {
        const char* first;
        const char* second;
        // 1 means the first is newer, -1 older, 0 equal, and -2 that one of the texts is no full
        // version. Fields compare as numbers, so 2.10.0 is above 2.9.9.
        int result;
    } rows[] = {
        {"2.10.0", "2.9.9", 1}, {"2.0.15", "2.0.16", -1}, {"2.5.1", "2 5 1", 0},
        {"2.5", "2.5.0", -2},   {"2.5.0", "x", -2},       {"3.0.0", "2.99.99", 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CompareVersionStrings(r.first, r.second), r.result) << r.first << " " << r.second;
}

TEST(VersionTable, PerProgram) {
    SelectProgramVersion(ProgramId::KD20);
    EXPECT_EQ(GetAppProductName(), "KorvaneDesigner2");
    EXPECT_EQ(ModuleVersion().GetValue("CompanyName"), "Korvane");
    EXPECT_EQ(ModuleVersion().GetValue("NoSuchEntry"), "");
    const std::string product = ModuleVersion().GetValue("ProductVersion");
    EXPECT_TRUE(ParseVersionString(product));
    // A search backwards from position 0 can match only there, so this checks that the text begins
    // with the product version.
    EXPECT_EQ(GetAppVersionText().rfind(product, 0), 0u);
    EXPECT_EQ(GetAppLegalText(), ModuleVersion().GetValue("LegalCopyright") + " Korvane");
    SelectProgramVersion(ProgramId::KorvaneFilter);
    EXPECT_EQ(GetAppProductName(), "KorvaneFilter");
    SelectProgramVersion(ProgramId::KD20);
}

TEST(OsVersionInfo, LinuxHasNoWindowsCode) {
    const OsVersionInfo& os = Singleton<OsVersionInfo>::Instance();
    EXPECT_EQ(os.GetVersionCode(), 0);
    EXPECT_FALSE(os.GetName().empty());
    EXPECT_FALSE(os.HasServicePack());
}
