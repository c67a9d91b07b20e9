#include "foundation/NumberFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

struct PrefixRow {
    double bound;         // |value| below this selects the row
    double scale;         // the value is divided by this
    const char* letter;   // the prefix letter, "" for none
    const char* exponent; // the exponent suffix, "" for none
};

// femto .. peta; the last row takes everything from 1e15 up to 1e18.
constexpr std::array<PrefixRow, 11> kPrefixes{{
    {1e-12, 1e-15, "f", "E-15"},
    {1e-9, 1e-12, "p", "E-12"},
    {1e-6, 1e-9, "n", "E-9"},
    {1e-3, 1e-6, "u", "E-6"},
    {1.0, 1e-3, "m", "E-3"},
    {1e3, 1.0, "", ""},
    {1e6, 1e3, "k", "E+3"},
    {1e9, 1e6, "M", "E+6"},
    {1e12, 1e9, "G", "E+9"},
    {1e15, 1e12, "T", "E+12"},
    {1e18, 1e15, "P", "E+15"},
}};

int ClampDecimals(int decimals) {
    return decimals < 0 ? 0 : (decimals > 40 ? 40 : decimals);
}

// "%.*G" in the C locale.
std::string GeneralText(double value, int precision) {
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general,
                           precision == 0 ? 1 : precision);
    std::string s = r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string FixedText(double value, int decimals) {
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// The number of digits before the point of a fixed-point text.
std::size_t IntegerDigits(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) {
        if (c == '.')
            break;
        if (c >= '0' && c <= '9')
            ++n;
    }
    return n;
}

const char* ExponentOfLetter(char c) {
    for (const PrefixRow& row : kPrefixes)
        if (row.letter[0] == c && c != '\0')
            return row.exponent;
    return nullptr;
}

bool IsNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

} // namespace

std::string FormatWithUnitPrefix(double value, int decimals, int form) {
    decimals = ClampDecimals(decimals);
    const double magnitude = std::fabs(value);
    if (!std::isfinite(value) || magnitude < 1e-15 || magnitude >= 1e18)
        return GeneralText(value, decimals) + " ";
    std::size_t index = kPrefixes.size() - 1;
    for (std::size_t i = 0; i < kPrefixes.size(); ++i)
        if (magnitude < kPrefixes[i].bound) {
            index = i;
            break;
        }
    std::string text = FixedText(value / kPrefixes[index].scale, decimals);
    // Rounding can carry the scaled value up to 1000 (999.9996 with three
    // decimals); the next power of 1000 then writes it as 1.
    if (IntegerDigits(text) > 3 && index + 1 < kPrefixes.size()) {
        ++index;
        text = FixedText(value / kPrefixes[index].scale, decimals);
    }
    const PrefixRow* row = &kPrefixes[index];
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    switch (form) {
    case kUnitExponentForm:
        return text + row->exponent + " ";
    case kUnitPrefixJoinedForm:
        return text + row->letter;
    default:
        return text + " " + row->letter;
    }
}

bool ParseWithUnitPrefix(std::string_view text, double& value) {
    std::string t;
    t.reserve(text.size());
    for (char c : text)
        if (c != ' ')
            t.push_back(c);
    if (t.empty())
        return false;
    // The micro sign: 0xB5 in Latin-1, 0xC2 0xB5 in UTF-8.
    if (t.size() >= 2 && static_cast<unsigned char>(t[t.size() - 2]) == 0xC2 &&
        static_cast<unsigned char>(t.back()) == 0xB5) {
        t.resize(t.size() - 2);
        t += "E-6";
    } else if (static_cast<unsigned char>(t.back()) == 0xB5) {
        t.back() = 'u';
    }
    if (const char* exponent = ExponentOfLetter(t.back())) {
        t.pop_back();
        t += exponent;
    }
    std::string_view number = t;
    for (char c : number)
        if (!IsNumberCharacter(c))
            return false;
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        if (!number.empty() && (number.front() == '+' || number.front() == '-'))
            return false;
    }
    double v = 0.0;
    auto r = std::from_chars(number.data(), number.data() + number.size(), v,
                             std::chars_format::general);
    if (number.empty() || r.ec != std::errc() || r.ptr != number.data() + number.size())
        return false;
    value = v;
    return true;
}
