/*
 * Converts numbers and lines of text between the forms a CAM's files and values need. The number
 * functions rest on a round trip: a value counts as written when its text reads back equal, and
 * ten-decimal rounding gives what printing and reading back would. The text functions trim, split
 * and quote. None keeps state between calls.
 */
#include "cam/CamText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/ip_parse.h"

// Tries six decimals first, then 15, 16 and 17 significant digits: 0.5 gives "0.500000", while
// 1e-7 reads back as 0 from "%f" and becomes "1e-07". NaN equals nothing and so reaches the last
// return.
std::string CamRealText(double value) {
    std::string fixed = CFormat("%f", value);
    if (CAtof(fixed) == value)
        return fixed;
    for (int precision = 15; precision < 17; ++precision) {
        std::string shortest = CFormat("%.*g", precision, value);
        if (CAtof(shortest) == value)
            return shortest;
    }
    return CFormat("%.17g", value);
}

// CamTenDecimalValue the long way: "%.10f" of v read back, for any value
// (below 2^53 / 10^10 in magnitude v x 10^10 is formed exactly in 128 bits and
// rounded to the nearest whole number, ties to even, without the text).
double CamTenDecimalValueExact(double v) {
    // The negated test also catches NaN, which is returned as it is, like the infinities.
    if (!(std::fabs(v) < 900719.0))
        return std::isfinite(v) ? CAtof(CFormat("%.10f", v)) : v;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0)
        mantissa |= std::uint64_t{1} << 52;
    // The value is mantissa x 2^exponent; 1075 is the bias 1023 plus 52 fraction bits. Subnormals
    // have no implied top bit and use the exponent of biased 1.
    const int exponent = (biased == 0 ? 1 : biased) - 1075;
    // 10^10 is 5^10 x 2^10: only 5^10 is multiplied in, at most 77 bits, and the 2^10 goes into
    // the shift. For 0.5 the mantissa is 2^52 and the shift 43, giving q = 5000000000.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 9765625u; // 5^10
    const int shift = -(exponent + 10);
    std::uint64_t q = 0;
    if (shift <= 0) {
        q = static_cast<std::uint64_t>(scaled << -shift);
    } else if (shift < 128) {
        unsigned __int128 quotient = scaled >> shift;
        const unsigned __int128 rest = scaled - (quotient << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (quotient & 1) != 0))
            ++quotient;
        q = static_cast<std::uint64_t>(quotient);
    }
    // Both q (below 2^53) and 1e10 are exact doubles, so this division rounds just once, as
    // reading the decimal text does.
    const double value = static_cast<double>(q) / 1e10;
    return negative ? -value : value;
}

// Does the rounding in plain double arithmetic and leaves large values, infinities and NaN to
// CamTenDecimalValueExact.
double CamTenDecimalValueNear(double v) {
    if (!(v < 900719.0 && v > -900719.0))
        return CamTenDecimalValueExact(v);
    constexpr double kScale = 1e10;
    const double p = v * kScale;
    // Splits v into two halves short enough that their products with 1e10 are exact; e is then
    // what rounding took from p, and p + e is the true product. The order of operations matters: a
    // compiler allowed to reassociate would cancel the split.
    const double split = 134217729.0 * v; // 2^27 + 1
    const double high = split - (split - v);
    const double low = v - high;
    const double e = (high * kScale - p) + low * kScale;
    // The nearest whole number, ties to even: below 2^52 adding and taking away 2^52 rounds
    // the fraction off; above it p is whole already.
    constexpr double kWhole = 4503599627370496.0; // 2^52
    const double a = std::fabs(p);
    double r = std::copysign(a < kWhole ? (a + kWhole) - kWhole : a, p);
    // The error can only change the result at a tie. With p = 2.5, r is 2 and d 0.5: a positive e
    // puts the true product above the half, so r becomes 3; a negative one leaves 2.
    if (e != 0) {
        const double d = p - r;
        if (d == 0.5 || d == -0.5) {
            if ((d > 0) == (e > 0))
                r += d + d;
        } else if (d == 0 && (e == 0.5 || e == -0.5)) {
            if (std::fmod(r, 2.0) != 0)
                r += e + e;
        }
    }
    return r / kScale;
}

// Returns by how many the line count changed. Each break stays at the end of its fragment and
// empty elements vanish, so the result can be negative: {"a\nb"} gives 1, {""} gives -1.
int SplitLinesAtBreaks(LineArray& lines, int firstIndex) {
    if (firstIndex < 0)
        firstIndex = 0;
    if (static_cast<std::size_t>(firstIndex) >= lines.size())
        return 0;
    LineArray fragments;
    for (std::size_t k = static_cast<std::size_t>(firstIndex); k < lines.size(); ++k) {
        const std::string& element = lines[k];
        std::size_t start = 0;
        while (start < element.size()) {
            std::size_t end = element.find('\n', start);
            if (end == std::string::npos) {
                fragments.push_back(element.substr(start));
                break;
            }
            fragments.push_back(element.substr(start, end - start + 1));
            start = end + 1;
        }
    }
    int before = static_cast<int>(lines.size()) - firstIndex;
    lines.resize(static_cast<std::size_t>(firstIndex));
    lines.insert(lines.end(), fragments.begin(), fragments.end());
    return static_cast<int>(fragments.size()) - before;
}

// Keeps one line end if a break directly followed the kept text: "a\n \n" becomes "a\n", but "a
// \n" becomes "a". Text of whitespace alone becomes empty.
void TrimTrailingWhitespace(std::string& text) {
    std::size_t end = text.size();
    char nextToKept = 0;
    while (end > 0) {
        char c = text[end - 1];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            break;
        nextToKept = c;
        --end;
    }
    if (end == text.size())
        return;
    text.resize(end);
    if (end > 0 && (nextToKept == '\n' || nextToKept == '\r'))
        text += '\n';
}

std::string TrimBlanks(const std::string& text) {
    const char* blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Takes off every trailing break, not just one, and leaves blanks before them.
std::string WithoutLineEnd(const std::string& line) {
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    return line.substr(0, end);
}

bool HoldsQuote(const std::string& text) {
    return text.find('"') != std::string::npos;
}

std::string QuotedTextMessage(const std::string& source, const std::string& token) {
    return CFormat("File %s Token %s is illegal, a name or text of a CAM holds no double "
                   "quote\n",
                   source.c_str(), token.c_str());
}

// Asks the parser itself whether the value survives as a single token after the keyword, and
// quotes it if not. The keyword must be one token too, or the count is never 2, and the value must
// hold no double quote (HoldsQuote).
std::string OneToken(const char* keyword, const std::string& value) {
    const std::vector<std::string> tokens = ip_parse().Tokenize(keyword + (" " + value));
    if (tokens.size() == 2 && tokens[1] == value)
        return value;
    return "\"" + value + "\"";
}
