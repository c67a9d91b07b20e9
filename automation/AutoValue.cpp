#include "automation/AutoValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace automation {

void CheckNameLength(const std::string& name) {
    if (name.size() > kMaxObjectNameLength)
        Fail("Invalid name: a name has at most " + std::to_string(kMaxObjectNameLength) +
             " characters (this one has " + std::to_string(name.size()) + ").");
}

void Fail(const std::string& text) {
    throw AutomationError(DISP_E_EXCEPTION, text);
}

std::string ErrorName(HRESULT hr) {
    char digits[16];
    // The cast prints the signed HRESULT as its bit pattern. Eight digits and the terminator fit
    // in the buffer.
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(hr));
    return std::string("com.korvane.KorvaneDesigner2.Error.E") + digits;
}

const std::string* AsText(const Value& v) {
    return std::get_if<std::string>(&v);
}

std::string FormatDouble(double value) {
    char buffer[64];
    // to_chars writes no terminator, so the returned end pointer bounds the text; 64 characters
    // hold the shortest form of every double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool ParseDouble(const std::string& text, double& value) {
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // from_chars accepts a leading minus but no plus.
    if (*begin == '+')
        ++begin;
    const auto result = std::from_chars(begin, end, value);
    // The whole text must be used up: "1.5x" stops before the x and fails, and "1e999" fails as
    // out of range.
    return result.ec == std::errc() && result.ptr == end;
}

namespace {

// The value as a double when it is a number (bool as -1 or 0, empty as 0).
bool NumericValue(const Value& v, double& out) {
    return std::visit(
        [&out](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out = 0;
                return true;
            } else if constexpr (std::is_same_v<T, bool>) {
                // bool is an arithmetic type too, so it needs this branch ahead of the general
                // one; otherwise true would become 1.
                out = x ? -1 : 0;
                return true;
            } else if constexpr (std::is_arithmetic_v<T>) {
                out = static_cast<double>(x);
                return true;
            } else if constexpr (std::is_same_v<T, std::string>) {
                return ParseDouble(x, out);
            } else {
                return false;
            }
        },
        v);
}

} // namespace

std::int32_t ToInt32(const Value& v, const std::string& mismatchText) {
    if (const auto* i = std::get_if<std::int32_t>(&v))
        return *i;
    double d = 0;
    if (!NumericValue(v, d))
        throw AutomationError(DISP_E_TYPEMISMATCH, mismatchText);
    // Conversions to an integer round half to even, as the automation runtime does.
    const double rounded = std::nearbyint(d);
    // The negated test also refuses NaN, which fails every comparison. 2147483647.4 rounds to the
    // maximum and passes; 2147483647.5 rounds to 2147483648 and overflows.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max()))
        throw AutomationError(DISP_E_OVERFLOW, "Out of present range.");
    return static_cast<std::int32_t>(rounded);
}

double ToDouble(const Value& v, const std::string& mismatchText) {
    double d = 0;
    if (!NumericValue(v, d))
        throw AutomationError(DISP_E_TYPEMISMATCH, mismatchText);
    return d;
}

bool ToBool(const Value& v, const std::string& mismatchText) {
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    // Only these four spellings count as words; other text must parse as a number, so "-1" is
    // true, "0" is false and "TRUE" is a mismatch.
    if (const auto* s = AsText(v)) {
        if (*s == "True" || *s == "true")
            return true;
        if (*s == "False" || *s == "false")
            return false;
    }
    double d = 0;
    if (!NumericValue(v, d))
        throw AutomationError(DISP_E_TYPEMISMATCH, mismatchText);
    return d != 0;
}

std::string ToText(const Value& v, const std::string& mismatchText) {
    return std::visit(
        [&mismatchText](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return x;
            } else if constexpr (std::is_same_v<T, bool>) {
                // Agrees with NumericValue, so a bool written as text parses back to the same
                // number.
                return x ? "-1" : "0";
            } else if constexpr (std::is_same_v<T, double>) {
                return FormatDouble(x);
            } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                return std::to_string(static_cast<unsigned>(x));
            } else if constexpr (std::is_arithmetic_v<T>) {
                return std::to_string(x);
            } else {
                throw AutomationError(DISP_E_TYPEMISMATCH, mismatchText);
            }
        },
        v);
}

} // namespace automation
