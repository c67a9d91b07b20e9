/*
 * Checks a list of numbers kept as plain text, which free functions build, read and change in
 * place. The text opens with a header such as ";064;2;10;," that holds the entry count and the
 * entry width, and entries of that fixed width follow. The tests set and get entries by an index
 * from 0; a value that cannot be stored leaves the text as it was.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cam/LutText.h"

TEST(LutText, HeaderSizeAndWidth) {
    std::string text = FormatIndexList(64, 10, 0.0);
    EXPECT_EQ(text.substr(0, 11), ";064;2;10;,");
    EXPECT_EQ(text.size(), 11u + 64u * 10u);
    EXPECT_EQ(LutTextGetSize(text), 64);
    EXPECT_EQ(LutTextGetWidth(text), 10);
    EXPECT_EQ(LutTextGetValue(0, text), 0.0);
    EXPECT_EQ(LutTextGetValue(63, text), 0.0);
}

TEST(LutText, FormatIndexListForms) {
    // Running index, width 4: three blank-prefixed three-character entries.
    EXPECT_EQ(FormatIndexList(3, 4, 11111), ";003;2;04;, 1.0 2.0 3.0");
    // A count of 0 still yields one entry; the fixed value of DOUBLEARRAY:.
    EXPECT_EQ(FormatIndexList(0, 10, -11), ";000;2;10;, -11.00000");
    EXPECT_EQ(FormatIndexList(1, 10, 2.5), ";001;2;10;, 2.5000000");
}

TEST(LutText, SetValueChoosesTheLongestFittingForm) {
    struct Case {
        double value;
        std::string field;
    } cases[] = {
        {2.5, "2.5000000"}, // "%2.5f" padded with "0" to nine characters
        {-1.25, "-1.250000"},
        {12345.678, "12345.678"}, // five digits before the point: three decimals fit
        {1234567.8, "1234567.8"},
        {-123456.7, "-123456.7"},
    };
    for (const Case& c : cases) {
        std::string text = FormatIndexList(2, 10, 0.0);
        ASSERT_EQ(LutTextSetValue(1, text, c.value), 1) << c.value;
        // The header takes 11 characters and an entry 10, a blank and nine for the number, so the
        // number of entry 1 starts at 11 + 10 + 1 = 22 and that of entry 0 at 12.
        EXPECT_EQ(text.substr(22, 9), c.field) << c.value;
        EXPECT_EQ(text.substr(12, 9), "0.0000000") << "entry 0 unchanged";
        EXPECT_DOUBLE_EQ(LutTextGetValue(1, text), std::stod(c.field));
    }
}

TEST(LutText, FieldIsReplacedWhole) {
    std::string text = FormatIndexList(1, 10, 0.0);
    LutTextSetValue(0, text, 12345.678);
    LutTextSetValue(0, text, 2.5);
    EXPECT_EQ(text, ";001;2;10;, 2.5000000");
    EXPECT_EQ(LutTextGetValue(0, text), 2.5);
}

TEST(LutText, RefusesWhatDoesNotFitAndStaysInsideTheText) {
    std::string text = FormatIndexList(2, 10, 0.0);
    const std::string before = text;
    EXPECT_EQ(LutTextSetValue(0, text, 123456789.0), 0); // eight digits and a point: no form fits
    // The sign uses a place too: "-12345678" already fills the nine characters and leaves none for
    // a point.
    EXPECT_EQ(LutTextSetValue(0, text, -12345678.0), 0);
    EXPECT_EQ(LutTextSetValue(2, text, 1.0), 0); // past the last entry
    EXPECT_EQ(LutTextSetValue(-1, text, 1.0), 0);
    EXPECT_EQ(LutTextSetValue(0, text, std::nan("")), 0); // "nan" is no number field
    EXPECT_EQ(LutTextSetValue(0, text, HUGE_VAL), 0);
    EXPECT_EQ(text, before);
    // A position or header that cannot be read gives 0.0, so the result alone does not tell this
    // from a stored zero.
    EXPECT_EQ(LutTextGetValue(5, text), 0.0);
    EXPECT_EQ(LutTextGetValue(0, ""), 0.0);
    EXPECT_EQ(LutTextGetSize("garbage"), 0);
    std::string broken = ";";
    EXPECT_EQ(LutTextSetValue(0, broken, 1.0), 0);
}

TEST(LutText, ParseLimitsText) {
    double lo = 9, hi = 9;
    ParseLimitsText("-2 to 2", lo, hi);
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(hi, 2.0);
    ParseLimitsText("\t0.5\tto 10 ", lo, hi);
    EXPECT_EQ(lo, 0.5);
    EXPECT_EQ(hi, 10.0);
    // Text without limits sets both to 0 and does not keep the 0.5 and 10 of the call before.
    ParseLimitsText("any", lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
}
