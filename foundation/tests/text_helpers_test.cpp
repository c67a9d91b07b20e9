/*
 * Drives the text helpers with tables of inputs and expected results, many of them at or next to a
 * limit: the ends of integer ranges, a buffer's capacity, the lengths of UTF-8 sequences, the
 * 255-byte bound of names. The name tests pass in callbacks that say whether a candidate is free
 * or taken, so they need no real objects. For number conversions and hex reading, the tests also
 * check what the output holds after a failure.
 */
#include "foundation/RtfMessage.h"
#include "foundation/testing/DecimalCommaLocale.h"
#include "foundation/TextHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <vector>

TEST(RangeChecks, IntegerAndReal) {
    // Blanks around the number are skipped, but the rest must be an integer as a whole: "1.5"
    // gives 0 although 1 and 2 both lie in the range.
    EXPECT_EQ(IsIntegerInRange(" -12 ", -20, 0), 1);
    EXPECT_EQ(IsIntegerInRange("5", 6, 9), 0);
    EXPECT_EQ(IsIntegerInRange("", 0, 9), 0);
    EXPECT_EQ(IsIntegerInRange("1.5", 0, 9), 0);
    EXPECT_EQ(IsIntegerInRange("99999999999999999999", 0, 9), 0); // saturates, no overflow
    // Signs and the ends of the range, each at, below and above.
    static const struct {
        const char* text;
        // The limits need a 64-bit long. In the last row the text exceeds LONG_MAX and saturates
        // to it, so it counts as inside a range that ends at LONG_MAX, while the same text is
        // outside 0 to 9 above.
        long minimum, maximum;
        int inRange;
    } rows[] = {
        {"-12", -20, -1, 1},
        {"-12", -5, 5, 0},
        {"+7", 7, 7, 1},
        {"7", 8, 9, 0},
        {"9", 8, 9, 1},
        {"10", 8, 9, 0},
        {"-21", -20, 0, 0},
        {"9223372036854775799", 9223372036854775799L, 9223372036854775799L, 1},
        {"-9223372036854775799", -9223372036854775799L, 0, 1},
        {"99999999999999999999", 9223372036854775806L, LONG_MAX, 1},
    };
    for (const auto& r : rows)
        EXPECT_EQ(IsIntegerInRange(r.text, r.minimum, r.maximum), r.inRange) << r.text;
    for (const char* noDigit : {"-", "+", " ", "- +"}) // no value, although 0 is in range
        EXPECT_EQ(IsIntegerInRange(noDigit, -5, 5), 0) << noDigit;
    // A point or a sign without a digit is no number, so it must not be read as 0, which this
    // range would accept.
    for (const char* noDigit : {".", "-", "-.", " "})
        EXPECT_EQ(IsRealInRange(noDigit, -5, 5, false), 0) << noDigit;
    EXPECT_EQ(IsRealInRange("2.5", 2.5, 3.0, false), 1);
    EXPECT_EQ(IsRealInRange("2.5e1", 0, 100, false), 0); // exponents are not allowed
    EXPECT_EQ(IsRealInRange("-0.1", 0, 1, false), 0);
    // With true as the last argument the value is compared as a float: 0.1 becomes about
    // 0.1000000015, which exceeds the maximum. With false it stays a double and equals the
    // maximum, and both ends belong to the range.
    EXPECT_EQ(IsRealInRange("0.1", 0.0, 0.1, true), 0); // 0.1f is above 0.1
    EXPECT_EQ(IsRealInRange("0.1", 0.0, 0.1, false), 1);
}

TEST(FormatRealToFit, FixedDecimalsAndWidth) {
    // The second argument is the number of decimals. Both 0 and 13 are outside what the function
    // accepts and give 5 decimals.
    EXPECT_EQ(FormatRealToFit(3.14159, 2), "3.14");
    EXPECT_EQ(FormatRealToFit(3.14159, 5), "3.14159");
    EXPECT_EQ(FormatRealToFit(3.14159, 0), "3.14159"); // unknown n: 5 decimals
    EXPECT_EQ(FormatRealToFit(1.0, 13), "1.00000");
    // The width counts every character, sign and point included: "1." leaves 8 of 10 for decimals,
    // "-123." leaves 5. A number too long for the width is not cut but keeps one decimal, so the
    // last text has 14 characters.
    EXPECT_EQ(FormatRealToFitWidth(1.5, 10), "1.50000000");
    EXPECT_EQ(FormatRealToFitWidth(-123.25, 10), "-123.25000");
    EXPECT_EQ(FormatRealToFitWidth(123456789012.0, 10), "123456789012.0"); // nothing fits
}

TEST(FormatRealToFit, IgnoresTheProcessLocale) {
    std::string text;
    {
        // The block ends before the comparison, so the locale object is gone by then and only the
        // formatting runs under it. Without a locale that has a decimal comma the test would prove
        // nothing, hence the skip.
        kvtest::DecimalCommaLocale comma;
        if (!comma.active)
            GTEST_SKIP() << "no locale with a decimal comma available";
        text = FormatRealToFit(0.5, 1);
    }
    EXPECT_EQ(text, "0.5");
}

TEST(StringHelpers, FindMidAndWholeTextConversions) {
    // The search starts at index 2, passes over the match at 1 and returns the one at 4, counted
    // from the start of the text. A start below 0 or behind the end finds nothing.
    EXPECT_EQ(FindInString("abcabc", "bc", 2), 4);
    EXPECT_EQ(FindInString("abc", "bc", -1), -1);
    EXPECT_EQ(FindInString("abc", "bc", 4), -1);
    EXPECT_EQ(FindInString("abc", "x", 0), -1);
    // The count is cut at the end of the text, and a start behind the end gives an empty string. A
    // negative start is taken as 0 without shortening the count: -3 with 2 still gives two
    // characters.
    EXPECT_EQ(MidString("abcdef", 4, 10), "ef");
    EXPECT_EQ(MidString("abcdef", 9, 2), "");
    EXPECT_EQ(MidString("abcdef", -3, 2), "ab");

    int i = 7;
    EXPECT_TRUE(StringToInt(" +42\t", i));
    EXPECT_EQ(i, 42);
    // The output is set to 7 before each call, so that any write by a failing conversion shows.
    // White space around the number is accepted, as in the call above, but not inside it.
    for (const char* bad : {"", "4 2", "42x", "+-4", "99999999999"}) {
        i = 7;
        EXPECT_FALSE(StringToInt(bad, i)) << bad;
        EXPECT_EQ(i, 7);
    }
    double d = 1.0;
    EXPECT_TRUE(StringToReal("-2.5e3", d));
    EXPECT_EQ(d, -2500.0);
    // The forms "nan", "inf" and "0x10" are ones that strtod would take; here they are refused.
    // "1e999" has a valid form but is too large for a double.
    for (const char* bad : {"", "nan", "inf", "1.5.", "0x10", "1e999"}) {
        d = 1.0;
        EXPECT_FALSE(StringToReal(bad, d)) << bad;
        EXPECT_EQ(d, 1.0);
    }
}

TEST(HexText, BytesToHexText) {
    const std::uint8_t bytes[] = {0x00, 0x9F, 0xAB};
    // Each byte gives two uppercase digits, leading zeros included, and the line end is written
    // even when there are no bytes.
    EXPECT_EQ(BytesToHexText(bytes), "009FAB\n");
    EXPECT_EQ(BytesToHexText({}), "\n");
}

TEST(HexText, ResultCodes) {
    // A digit that lacks its partner is told apart from a character where a pair should start.
    // "0AB" stores 0A and then finds B alone, so the result is kHexOddDigit with a count of 1.
    // "0G" gives the same code with a count of 0, because 0 has already opened a pair, while "G0"
    // fails on its first character with kHexBadCharacter.
    const struct {
        const char* text;
        std::size_t capacity;
        int result;
        // The count tells how many bytes were stored, also after an error: "0A0B0C" with room for
        // 2 stores both and then gives kHexNoCapacity.
        std::size_t count;
    } rows[] = {
        {"0a1B\n", 4, kHexLineEnd, 2},      {"", 4, kHexLineEnd, 0},
        {"0A  \t", 4, kHexLineEnd, 1},      {"0A  \\\\ comment", 4, kHexLineEnd, 1},
        {"0A\\\\", 4, kHexBadCharacter, 1}, // backslashes only after white space
        {"0A  0B", 4, kHexBadCharacter, 1}, // nothing but white space after it
        {"0A  \\", 4, kHexBadCharacter, 1}, {"0AB", 4, kHexOddDigit, 1},
        {"0AB\n", 4, kHexOddDigit, 1},      {"0A0B0C", 2, kHexNoCapacity, 2},
        {"0G", 4, kHexOddDigit, 0},         {"G0", 4, kHexBadCharacter, 0},
    };
    for (const auto& r : rows) {
        std::vector<std::uint8_t> buffer(r.capacity, 0);
        std::size_t count = 0;
        EXPECT_EQ(HexTextToBytes(r.text, buffer, count), r.result) << r.text;
        EXPECT_EQ(count, r.count) << r.text;
    }
    std::vector<std::uint8_t> buffer(3, 0);
    std::size_t count = 1; // continues behind what earlier lines stored
    EXPECT_EQ(HexTextToBytes("fF01", buffer, count), kHexLineEnd);
    // Index 0 keeps its value and the two new bytes fill the buffer to its end, which is no
    // capacity error because no further byte follows.
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{0, 0xFF, 0x01}));
}

TEST(RtfText, Escaping) {
    // Backslash and braces are markup in RTF and get a backslash in front. Both "\n" and "\r\n"
    // become one \par and a newline, so the carriage return of a pair disappears.
    EXPECT_EQ(EscapeRtfText("a\\b{c}\nd\r\ne"), "a\\\\b\\{c\\}\\par\nd\\par\ne");
    // A line end at the very end of the text, and a lone carriage return.
    EXPECT_EQ(EscapeRtfText("a\r\n"), "a\\par\n");
    // A carriage return that no newline follows is not taken as a line end and passes unchanged,
    // even as the last character.
    EXPECT_EQ(EscapeRtfText("a\rb\r"), "a\rb\r");
}

TEST(HtmlText, Escaping) {
    // Every character that HTML reads as markup, and what it passes through.
    const struct {
        // The text is always taken as plain, so "&amp;" is escaped once more. Escaping a text
        // twice therefore gives a different result from escaping it once.
        const char* text;
        const char* html;
    } cases[] = {
        {"&", "&amp;"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"\"", "&quot;"},
        {"'", "&#39;"},
        {"A<b>&\"..\\x", "A&lt;b&gt;&amp;&quot;..\\x"},
        {"&amp;", "&amp;amp;"},
        {"plain 1/2 \xC2\xB1 %20", "plain 1/2 \xC2\xB1 %20"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeHtmlText(c.text), c.html) << c.text;
}

TEST(EqualsIgnoringCase, OnlyAsciiLettersFold) {
    const struct {
        // Upper and lower case differ by 0x20 in ASCII, but so do '@' and '`', and '[' and '{'.
        // Ignoring that bit without a check for letters would make the third and fourth rows
        // equal.
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Chip1", "cHIP1", true},
        {"AZ", "az", true},
        {"@[", "`{", false}, // the neighbours of A and Z, of a and z
        {"\xC3\x84", "\xC3\xA4", false}, // UTF-8 letters compare as bytes
        {"abc", "abcd", false},
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.equal) << c.a << " ~ " << c.b;
    EXPECT_EQ(AsciiLower('A'), 'a');
    EXPECT_EQ(AsciiLower('Z'), 'z');
    EXPECT_EQ(AsciiLower('@'), '@');
    EXPECT_EQ(AsciiLower('['), '[');
    EXPECT_EQ(AsciiLower('a'), 'a');
}

TEST(HexDigitValue, EachRangeAtItsEdges) {
    // The neighbours of every range ('/' ':', '@' 'G', '`' 'g') are no digits.
    const std::pair<char, int> cases[] = {
        {'0', 0},   {'9', 9},   {'a', 10},  {'f', 15}, {'A', 10}, {'F', 15},
        {'/', -1},  {':', -1},  {'@', -1},  {'G', -1}, {'`', -1}, {'g', -1},
        {'\0', -1}, {' ', -1}, {'\xFF', -1}};
    // The cast prints the character's code, 255 for '\xFF', where a signed char would print -1.
    for (const auto& [c, value] : cases)
        EXPECT_EQ(HexDigitValue(c), value) << int(static_cast<unsigned char>(c));
}

TEST(LeadingInt, ReadsLikeAtoiAndSaturates) {
    const struct {
        const char* text;
        // Reading stops at the first character that cannot continue the number, and a text without
        // a leading number gives 0, so "abc" cannot be told from "0". The smallest int is written
        // as -2147483647 - 1 because the literal 2147483648 does not fit an int.
        int value;
    } cases[] = {
        {"17", 17},
        {" \t\n\v\f\r-5x", -5},
        {"+8", 8},
        {"+-1", 0},
        {"-", 0},
        {"abc", 0},
        {"", 0},
        {"12 3", 12},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", -2147483647 - 1},
        {"99999999999999999999999", 2147483647},
        {"-99999999999999999999999", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeadingInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(MarkupText, EachQuoteSet) {
    // &, < and > always; " from kDouble on, ' only with kBoth; the rest passes.
    const struct {
        // One input with the expected text for each of the three quote sets. Only the rows with a
        // quote differ between the columns.
        const char* text;
        const char* none;
        const char* doubleQuote;
        const char* both;
    } cases[] = {
        {"&", "&amp;", "&amp;", "&amp;"},
        {"<", "&lt;", "&lt;", "&lt;"},
        {">", "&gt;", "&gt;", "&gt;"},
        {"\"", "\"", "&quot;", "&quot;"},
        {"'", "'", "'", "&#39;"},
        {"a'b\"c", "a'b\"c", "a'b&quot;c", "a&#39;b&quot;c"},
        {"&lt;", "&amp;lt;", "&amp;lt;", "&amp;lt;"},
        {"<<>>", "&lt;&lt;&gt;&gt;", "&lt;&lt;&gt;&gt;", "&lt;&lt;&gt;&gt;"},
        {"\xC2\xB1 %20\t\\", "\xC2\xB1 %20\t\\", "\xC2\xB1 %20\t\\", "\xC2\xB1 %20\t\\"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeMarkup(c.text, MarkupQuotes::kNone), c.none) << c.text;
        EXPECT_EQ(EscapeMarkup(c.text, MarkupQuotes::kDouble), c.doubleQuote) << c.text;
        EXPECT_EQ(EscapeMarkup(c.text, MarkupQuotes::kBoth), c.both) << c.text;
    }
    // A NUL byte inside the view is text like any other.
    EXPECT_EQ(EscapeMarkup(std::string_view("<\0>", 3), MarkupQuotes::kNone),
              std::string("&lt;\0&gt;", 9));
}

TEST(AppendUtf8, EachLengthAtItsLimits) {
    const struct {
        // The rows lie on both sides of each change of length: 0x7F and 0x80, 0x7FF and 0x800,
        // 0xFFFF and 0x10000. For 0x20AC the bits split into 0x2, 0x02 and 0x2C, which give E2, 82
        // and AC.
        char32_t c;
        // A std::string, since the first row is a single NUL byte, which a plain C string would
        // take as empty.
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xFF, "\xC3\xBF"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        // The x must survive, because the function appends to the text and does not replace it.
        std::string out = "x";
        AppendUtf8(out, c.c);
        EXPECT_EQ(out, "x" + c.bytes) << static_cast<unsigned>(c.c);
    }
}

TEST(Gcd, Euclid) {
    // 18 mod 12 is 6 and 12 mod 6 is 0, so the result is 6. When one argument is 0, the other is
    // the result.
    EXPECT_EQ(Gcd(12, 18), 6u);
    EXPECT_EQ(Gcd(7, 0), 7u);
    EXPECT_EQ(Gcd(0, 7), 7u);
    EXPECT_EQ(Gcd(4000000, 250000), 250000u);
}

TEST(ObjectNames, MakeUniqueObjectName) {
    const std::vector<std::string> taken = {"Gain1", "Gain2", "Gain12", "Sum3"};
    int calls = 0;
    auto freeName = [&](const std::string& candidate, int id) {
        ++calls;
        // The id must reach the callback unchanged with each candidate.
        EXPECT_EQ(id, 77);
        return std::find(taken.begin(), taken.end(), candidate) == taken.end();
    };
    // Blanks around the name are dropped, and a name without a number starts at 1: Gain1 and Gain2
    // are taken, so Gain3 is made. Digits at the end are the counter, so "Gain12" goes on with 13
    // and does not fall back to the free Gain3. A free name that already has a number, such as
    // "7", stays as it is.
    EXPECT_EQ(MakeUniqueObjectName("  Gain ", 77, freeName), "Gain3");
    EXPECT_EQ(MakeUniqueObjectName("Gain12", 77, freeName), "Gain13");
    EXPECT_EQ(MakeUniqueObjectName("Sum3", 77, freeName), "Sum4");
    EXPECT_EQ(MakeUniqueObjectName("7", 77, freeName), "7");
    // The callback accepts anything, so the result is the first candidate: the counter saturates
    // at the largest int.
    EXPECT_EQ(MakeUniqueObjectName("X99999999999999999999", 77,
                                   [](const std::string&, int) { return true; }),
              "X2147483647");
}

// A name has at most 255 bytes: a longer one is cut there, and never within a
// character of two or more bytes.
TEST(ObjectNames, CutObjectNameAtTheBound) {
    const std::string e = "\xC3\xA9";         // é, two bytes
    const std::string euro = "\xE2\x82\xAC"; // €, three bytes
    const struct {
        std::string name;
        std::string cut;
    } rows[] = {
        {"", ""},
        {std::string(254, 'a'), std::string(254, 'a')},
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(256, 'a'), std::string(255, 'a')},
        {std::string(300000, 'a'), std::string(255, 'a')},
        {std::string(253, 'a') + e, std::string(253, 'a') + e},           // 255 bytes
        {std::string(254, 'a') + e, std::string(254, 'a')},               // é would end at 256
        {std::string(253, 'a') + euro, std::string(253, 'a')},            // € from 254 to 256
        {std::string(252, 'a') + euro + "b", std::string(252, 'a') + euro}, // € ends at 255
    };
    for (const auto& r : rows)
        EXPECT_EQ(CutObjectName(r.name), r.cut) << r.name.size();
    // The name has 6 bytes. A bound of 5 would keep only half of the last character, so the whole
    // character goes.
    EXPECT_EQ(CutObjectName("Gain" + e, 5), "Gain");
    EXPECT_EQ(CutObjectName("Gain" + e, 6), "Gain" + e);
    EXPECT_EQ(kMaxObjectNameLength, 255u);
}

// A made name has at most 255 bytes: the name is cut before its counter.
TEST(ObjectNames, MakeUniqueObjectNameStaysWithinTheBound) {
    // The first leaves room for exactly one digit of a counter, the second for none.
    const std::string a254(254, 'a'), a255(255, 'a');
    const struct {
        std::string name;
        std::vector<std::string> taken;
        // A longer counter takes its room from the name: after 254 letters and a taken 9 comes 10,
        // so only 253 letters stay. In the last row the counter leaves 254 bytes, which would
        // split the two-byte character. It is dropped whole, and the result has 254 bytes.
        std::string made;
    } rows[] = {
        {a254, {}, a254 + "1"},
        {a254, {a254 + "1"}, a254 + "2"},
        {a255, {}, a254 + "1"},
        {a255 + "7", {}, a254 + "7"},
        {a254 + "9", {a254 + "9"}, a254.substr(0, 253) + "10"},
        {std::string(300000, 'a'), {}, a254 + "1"},
        {std::string(253, 'a') + "\xC3\xA9", {}, std::string(253, 'a') + "1"},
    };
    for (const auto& r : rows) {
        auto isFree = [&](const std::string& candidate, int) {
            return std::find(r.taken.begin(), r.taken.end(), candidate) == r.taken.end();
        };
        EXPECT_EQ(MakeUniqueObjectName(r.name, 5, isFree), r.made) << r.name.size();
    }
}

// The largest counter taken: the search goes on from 1 and finds the first
// free one there, so that a name is always found while some counter is free.
TEST(ObjectNames, MakeUniqueObjectNameGoesOnFromOnePastTheLargestCounter) {
    const struct {
        const char* name;
        std::vector<std::string> taken;
        // Counters below the starting one are tried only after the wrap: with A5 and A1 taken the
        // result is A6, not A2. From A2147483646 the search goes through 2147483647, then 1, and
        // ends at 2. A number too large for int starts at 2147483647.
        const char* made;
    } rows[] = {
        {"A2147483646", {"A2147483646"}, "A2147483647"},
        {"A2147483647", {}, "A2147483647"},
        {"A2147483647", {"A2147483647"}, "A1"},
        {"A2147483647", {"A2147483647", "A1", "A2"}, "A3"},
        {"A99999999999", {"A2147483647", "A1"}, "A2"},
        {"A2147483646", {"A2147483646", "A2147483647", "A1"}, "A2"},
        {"A5", {"A5", "A1"}, "A6"},
    };
    for (const auto& r : rows) {
        auto isFree = [&](const std::string& candidate, int) {
            return std::find(r.taken.begin(), r.taken.end(), candidate) == r.taken.end();
        };
        EXPECT_EQ(MakeUniqueObjectName(r.name, 5, isFree), r.made) << r.name;
    }
}

TEST(ObjectNames, ValidateObjectName) {
    RecordingMessageSink sink;
    // Chip1 counts as taken unless object 5 is left out of the search, so object 5 may keep that
    // name.
    auto taken = [](const std::string& name, int excluded) {
        return name == "Chip1" && excluded != 5;
    };
    EXPECT_TRUE(ValidateObjectName("Chip2", 1, taken, &sink));
    EXPECT_FALSE(ValidateObjectName("Chip1", 1, taken, &sink));
    EXPECT_TRUE(ValidateObjectName("Chip1", 5, taken, &sink)); // its own name
    EXPECT_FALSE(ValidateObjectName("", 1, taken, &sink));
    EXPECT_FALSE(ValidateObjectName(" Chip", 1, taken, &sink));
    EXPECT_FALSE(ValidateObjectName("2Chip", 1, taken, &sink));
    // An empty, duplicate or badly started name is refused without a message.
    EXPECT_TRUE(sink.shown.empty());
    for (const char* bad :
         {"a.b", "a\"b", "a/b", "a\\b", "a[b", "a]b", "a:b", "a;b", "a=b", "a,b", "a*b"})
        EXPECT_FALSE(ValidateObjectName(bad, 1, taken, &sink)) << bad;
    // One message for each of the 11 names with a forbidden character, while the refusals before
    // them added none.
    ASSERT_EQ(sink.shown.size(), 11u);
    EXPECT_EQ(sink.shown[0].type, unsigned(kMbIconInformation));
    EXPECT_FALSE(sink.shown[0].isRichText);
    EXPECT_NE(sink.shown[0].text.find(". \" / \\ [ ] : ; = , *"), std::string::npos);
    EXPECT_EQ(GetObjectNameOrNull(nullptr), "NULL");
}

TEST(ObjectNames, CamInstanceNames) {
    // An entry holds an id, the name of the chip and the name of the CAM. An empty chip name
    // stands for a CAM without a chip.
    const std::vector<CamNameEntry> cams = {
        {10, "ChipA", "Gain1"}, {11, "ChipB", "Gain1"}, {12, "", "Sum1"}, {13, "A", "Bc"}};
    EXPECT_FALSE(IsCamInstanceNameFree("Gain1", 99, std::string("ChipA"), cams));
    EXPECT_TRUE(IsCamInstanceNameFree("Gain1", 10, std::string("ChipA"), cams)); // itself
    EXPECT_TRUE(IsCamInstanceNameFree("Gain1", 99, std::string("ChipC"), cams));
    EXPECT_FALSE(IsCamInstanceNameFree("Sum1", 99, std::string(""), cams)); // both chipless
    EXPECT_TRUE(IsCamInstanceNameFree("Sum1", 99, std::string("ChipA"), cams));
    // With no chip given, the names are compared across all chips, so one Gain1 anywhere is enough
    // to make the name taken.
    EXPECT_FALSE(IsCamInstanceNameFree("Gain1", 99, std::nullopt, cams)); // plain names
    EXPECT_TRUE(IsCamInstanceNameFree("gain1", 99, std::nullopt, cams));  // case-sensitive

    EXPECT_FALSE(IsCamNameUnique("Gain1", 11, {{10, "ChipA", "Gain1"}, {11, "ChipA", "Gain2"}}));
    // The chip is found through the id: 11 belongs to ChipB, so the Gain1 of ChipA does not count,
    // and its own entry is left out. In the call above both entries share ChipA.
    EXPECT_TRUE(IsCamNameUnique("Gain1", 11, cams));
    EXPECT_FALSE(IsCamNameUnique("Sum1", 99, cams)); // unknown id counts as chipless
    // CAM "Bc" in chip "A" is not CAM "c" in chip "AB".
    EXPECT_TRUE(IsCamNameUnique("Bc", 14, {{13, "AB", "c"}, {14, "A", "x"}}));
}
