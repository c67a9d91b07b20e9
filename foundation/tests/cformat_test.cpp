#include "foundation/CFormat.h"
#include "foundation/testing/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Texts {
    std::string formatted, appended, plainInside, plainAfter;
    int fields = 0;
    double scanned = 0, scannedG = 0, strtodValue = 0, commaValue = 0, atofValue = 0;
    std::size_t strtodLength = 0, commaLength = 0;
};

// Everything the helper writes and reads, in the locale the process runs in; plain snprintf
// beside it shows which locale that is.
Texts Collect() {
    Texts t;
    t.formatted =
        CFormat("%f|%g|%.3e|%5.3f|%15.3f|%.17g|%d", 1.5, 0.25, -1234.5, 2.0, 4e6, 0.1, 1000000);
    t.appended = "x = ";
    AppendCFormat(t.appended, "%.2f;%s", 3.14159, "end");
    char plain[32];
    {
        const CLocaleScope inC;
        std::snprintf(plain, sizeof plain, "%.1f", 2.5);
        t.plainInside = plain;
    }
    std::snprintf(plain, sizeof plain, "%.1f", 2.5);
    t.plainAfter = plain;
    t.fields = CScan("  7 1.25 2.5e-3", "%*d %lf %lg", &t.scanned, &t.scannedG);
    const char* number = "-0.125e2rest";
    char* end = nullptr;
    t.strtodValue = CStrtod(number, &end);
    t.strtodLength = static_cast<std::size_t>(end - number);
    const char* comma = "1,5";
    t.commaValue = CStrtod(comma, &end);
    t.commaLength = static_cast<std::size_t>(end - comma);
    t.atofValue = CAtof(" 4000000.000000,");
    return t;
}

void ExpectCTexts(const Texts& t) {
    EXPECT_EQ(t.formatted, "1.500000|0.25|-1.234e+03|2.000|    4000000.000|0.10000000000000001|"
                           "1000000");
    EXPECT_EQ(t.appended, "x = 3.14;end");
    EXPECT_EQ(t.plainInside, "2.5");
    EXPECT_EQ(t.fields, 2);
    EXPECT_EQ(t.scanned, 1.25);
    EXPECT_EQ(t.scannedG, 2.5e-3);
    EXPECT_EQ(t.strtodValue, -12.5);
    EXPECT_EQ(t.strtodLength, 8u);
    EXPECT_EQ(t.commaValue, 1.0); // a comma ends the number
    EXPECT_EQ(t.commaLength, 1u);
    EXPECT_EQ(t.atofValue, 4e6);
}

TEST(CFormat, WritesAndReadsTheCLocaleForms) {
    const Texts t = Collect();
    ExpectCTexts(t);
    EXPECT_EQ(t.plainAfter, "2.5");
    EXPECT_EQ(CFormat("%s", ""), "");
    EXPECT_EQ(CFormat("%s", std::string(5000, 'a').c_str()).size(), 5000u); // no length limit
    double unread = 0;
    EXPECT_EQ(CScan("", "%lf", &unread), EOF);
    EXPECT_EQ(CAtof("none"), 0.0);
}

// Under a decimal-comma locale the helper still writes and reads ".", while the plain C
// library around it follows the locale (so the test shows that the locale was in force), and
// a scope gives the previous locale back when it ends.
TEST(CFormat, IgnoresADecimalCommaLocale) {
    Texts t;
    {
        kvtest::DecimalCommaLocale comma;
        if (!comma.active)
            GTEST_SKIP() << "no decimal-comma locale on this machine";
        t = Collect();
    }
    ExpectCTexts(t);
    EXPECT_EQ(t.plainAfter, "2,5");
}

} // namespace
