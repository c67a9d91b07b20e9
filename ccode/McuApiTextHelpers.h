// Small text helpers of the API file writers.
#pragma once

#include <cstdio>
#include <string>

namespace mcutext {

template <class... A> std::string Format(const char* format, A... args) {
    int n = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

// The text padded on the right with blanks to width characters (never cut).
inline std::string Pad(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// The eight binary digits of a byte, most significant first.
inline std::string Binary8(unsigned value) {
    std::string digits;
    for (int bit = 7; bit >= 0; --bit)
        digits += (value >> bit) & 1 ? '1' : '0';
    return digits;
}

inline std::string Hex2(unsigned value) {
    return Format("0x%02X", value & 0xFF);
}

} // namespace mcutext
