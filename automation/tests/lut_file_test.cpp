// The look-up-table files of ILut: the exact bytes SaveFile writes, the tokens
// LoadFile takes, and both unchanged under a locale with a decimal comma.
#include "automation/LutFile.h"

#include "foundation/testing/DecimalCommaLocale.h"

#include <gtest/gtest.h>

namespace automation {
namespace {

void ExpectFilesInTheCLocale() {
    EXPECT_EQ(LutFileText({1.5, 12.25, 0, -0.0005, 123456.789}),
              "1.500,\r\n12.250,\r\n0.000,\r\n-0.001,\r\n123456.789,\r\n");
    std::vector<double> values;
    int bad = 0;
    ASSERT_TRUE(ReadLutFileValues("1 2.5,3|4\t\n  ,, 5e-1 \r\n6", 10, values, bad));
    EXPECT_EQ(values, (std::vector<double>{1, 2.5, 3, 4, 0.5, 6}));
    // At most count values; what lies beyond is not read.
    ASSERT_TRUE(ReadLutFileValues("7 8 9 x", 3, values, bad));
    EXPECT_EQ(values, (std::vector<double>{7, 8, 9}));
    // The position of a bad token counts the values only.
    for (const auto& [text, position] :
         std::vector<std::pair<std::string, int>>{{"5 x 6", 2}, {"  ,1,,2.5.3", 2},
                                                  {"1,5", 0}, {"4 1,5x", 3}}) {
        bad = 0;
        EXPECT_EQ(ReadLutFileValues(text, 10, values, bad), position == 0) << text;
        EXPECT_EQ(bad, position) << text;
    }
}

TEST(LutFile, WritesAndReadsThreeDecimalsWithAPoint) {
    ExpectFilesInTheCLocale();
}

TEST(LutFile, TheUsersDecimalCommaChangesNothing) {
    kvtest::DecimalCommaLocale comma;
    if (!comma.active)
        GTEST_SKIP() << "no locale with a decimal comma available";
    ExpectFilesInTheCLocale();
}

} // namespace
} // namespace automation
