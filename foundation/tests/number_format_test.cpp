/*
 * Checks the text form of numbers with unit prefixes and the parser that reads it back. Formatting
 * scales a value in steps of 1000 and appends a prefix letter or an exponent; parsing accepts
 * either. Exact tables fix the edge cases, a round trip ties the two functions together, and the
 * last test keeps both independent of the process locale.
 */
#include "foundation/NumberFormat.h"
#include "foundation/testing/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

TEST(FormatWithUnitPrefix, Table) {
    // The form decides the ending: 1500 gives "1.5 k", "1.5E+3 " or "1.5k". The first two keep
    // their blank even without a prefix, as in "2 ". Letters cover 1e-15 up to just below 1e18;
    // outside that range an exponent appears. 9.999999e17 rounds up to 1000 but stays at P, the
    // largest prefix used.
    const struct {
        double value;
        int decimals;
        int form;
        const char* text;
    } rows[] = {
        {1500, 3, kUnitPrefixForm, "1.5 k"},
        {0.5, 3, kUnitPrefixForm, "500 m"},
        {2, 3, kUnitPrefixForm, "2 "},
        {0, 3, kUnitPrefixForm, "0 "},
        {4000000, 3, kUnitPrefixForm, "4 M"},
        {250000, 3, kUnitPrefixForm, "250 k"},
        {-2.2e-6, 3, kUnitPrefixForm, "-2.2 u"},
        {1e-15, 3, kUnitPrefixForm, "1 f"},
        {9.99e-16, 3, kUnitPrefixForm, "9.99E-16 "},
        {5e15, 3, kUnitPrefixForm, "5 P"},
        {2.5e17, 3, kUnitPrefixForm, "250 P"},
        {1e18, 3, kUnitPrefixForm, "1E+18 "},
        {1500, 3, kUnitExponentForm, "1.5E+3 "},
        {2, 3, kUnitExponentForm, "2 "},
        {0.001, 3, kUnitExponentForm, "1E-3 "},
        {1500, 5, kUnitPrefixJoinedForm, "1.5k"},
        {2, 5, kUnitPrefixJoinedForm, "2"},
        {1000, 0, kUnitPrefixForm, "1 k"},
        {1234.5678, 2, kUnitPrefixForm, "1.23 k"},
        {10, 3, kUnitPrefixForm, "10 "}, // zeros before the point stay
        // Rounding up to 1000 moves to the next prefix.
        {999.9996, 3, kUnitPrefixForm, "1 k"},
        {999.9994, 3, kUnitPrefixForm, "999.999 "},
        {-0.9999996, 3, kUnitPrefixForm, "-1 "},
        {999999.7, 0, kUnitExponentForm, "1E+6 "},
        {9.999999e17, 3, kUnitPrefixForm, "1000 P"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FormatWithUnitPrefix(r.value, r.decimals, r.form), r.text) << r.value;
}

TEST(ParseWithUnitPrefix, Table) {
    // Micro is read as u, as the single byte B5 and as the UTF-8 pair C2 B5. An exponent and a
    // prefix exclude each other, so 1e3k fails, and nothing may follow the prefix, so kHz fails.
    const struct {
        const char* text;
        bool ok;
        double value;
    } rows[] = {
        {"1.5 k", true, 1500},     {" 500m", true, 0.5},   {"2", true, 2},
        {"4 M", true, 4e6},        {"3u", true, 3e-6},     {"3\xB5", true, 3e-6},
        {"3\xC2\xB5", true, 3e-6}, {"1.5E+3", true, 1500}, {"+7p", true, 7e-12},
        {"-2 G", true, -2e9},      {"", false, 0},         {"   ", false, 0},
        {"k", false, 0},           {"1.5 kHz", false, 0},  {"1x", false, 0},
        {"inf", false, 0},         {"nan", false, 0},      {"1e3k", false, 0},
        {"+-1", false, 0},         {"1.2.3", false, 0},
    };
    for (const auto& r : rows) {
        // No row parses to -99, so a write on a failed parse would be noticed.
        double v = -99.0;
        EXPECT_EQ(ParseWithUnitPrefix(r.text, v), r.ok) << r.text;
        if (r.ok)
            EXPECT_DOUBLE_EQ(v, r.value) << r.text;
        else
            EXPECT_EQ(v, -99.0) << r.text; // untouched on failure
    }
}

TEST(FormatWithUnitPrefix, RoundTripsThroughTheParser) {
    // The values must stay positive, because v * 1e-6 is also the tolerance and a negative one
    // could never be met.
    for (double v : {1.5e-14, 3.3e-9, 47e-6, 0.25, 7.5, 1234.0, 8.2e7, 3.3e11}) {
        double back = 0;
        ASSERT_TRUE(ParseWithUnitPrefix(FormatWithUnitPrefix(v, 6, kUnitPrefixForm), back)) << v;
        EXPECT_NEAR(back, v, v * 1e-6);
        ASSERT_TRUE(ParseWithUnitPrefix(FormatWithUnitPrefix(v, 6, kUnitExponentForm), back)) << v;
        EXPECT_NEAR(back, v, v * 1e-6);
    }
}

TEST(FormatWithUnitPrefix, IgnoresTheProcessLocale) {
    std::string text;
    bool parsed = false;
    double v = 0;
    {
        // Both calls run while comma is alive, and the results are checked after its scope ends. A
        // reader that followed the locale would stop at the point in "2.5m".
        kvtest::DecimalCommaLocale comma;
        if (!comma.active)
            GTEST_SKIP() << "no locale with a decimal comma available";
        text = FormatWithUnitPrefix(1500, 3, kUnitPrefixForm);
        parsed = ParseWithUnitPrefix("2.5m", v);
    }
    EXPECT_EQ(text, "1.5 k");
    EXPECT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(v, 0.0025);
}
