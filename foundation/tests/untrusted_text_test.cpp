// The text readers of these services get texts from files and users: random
// and truncated input must give a result, never a crash or a read past the end.
#include "foundation/NumberFormat.h"
#include "foundation/TextHelpers.h"
#include "foundation/Version.h"
#include "foundation/XmlHelper.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Gives 0 to maxLength characters drawn from the alphabet, which must not be empty: size() - 1
// would wrap around and the index would run past its end.
std::string RandomText(std::mt19937& rng, const std::string& alphabet, std::size_t maxLength) {
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string s(length(rng), ' ');
    for (char& c : s)
        c = alphabet[pick(rng)];
    return s;
}

} // namespace

TEST(UntrustedText, ParsersTakeAnyInput) {
    // The fixed seed repeats the same texts in each run, so a failure can be reproduced.
    std::mt19937 rng(20261228);
    std::string all;
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    const std::string near = "0123456789abcdefABCDEF.+-eE kMmu\\ \t\n<>/AB\xB5\xC2";
    for (int i = 0; i < 4000; ++i) {
        // Odd rounds draw from all byte values, even ones from characters near valid numbers, hex
        // and tags, which get deeper into the readers.
        const std::string t = RandomText(rng, i % 2 ? all : near, 40);
        std::uint8_t buffer[8];
        std::size_t count = 0;
        const int r = HexTextToBytes(t, buffer, count);
        // This relies on kHexNoCapacity being the smallest result code and kHexBadCharacter the
        // largest.
        EXPECT_TRUE(r >= kHexNoCapacity && r <= kHexBadCharacter);
        EXPECT_LE(count, sizeof buffer);
        double d = 0;
        ParseWithUnitPrefix(t, d);
        StringToReal(t, d);
        int n = 0;
        StringToInt(t, n);
        IsIntegerInRange(t, -5, 5);
        IsRealInRange(t, -5, 5, true);
        ParseVersionString(t);
        CompareVersionStrings(t, "2.5.1");
        XmlHelper xml("<A>" + t + "</A><B>" + t);
        xml.GetDouble("A", 0);
        xml.GetInt("B", 0);
        xml.GetText(t, "");
        // Starts run from -5 to 44 and lengths from -2 to 4, so they also fall before and behind
        // the text.
        FindInString(t, "ab", static_cast<int>(i % 50) - 5);
        MidString(t, static_cast<int>(i % 50) - 5, static_cast<int>(i % 7) - 2);
        EscapeRtfText(t);
    }
    // The values include 999.9996, which rounds up to 1000 at three decimals.
    for (double v : {1e308, -1e308, 5e-324, 0.0, -0.0, 1e-15, 999.9996, 1e18 - 1e3})
        for (int form : {kUnitExponentForm, kUnitPrefixForm, kUnitPrefixJoinedForm})
            for (int decimals : {-3, 0, 3, 12, 1000})
                EXPECT_FALSE(FormatWithUnitPrefix(v, decimals, form).empty());
}
