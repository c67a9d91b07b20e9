// Small text helpers of the API file writers.
#pragma once

#include <string>

#include "foundation/CFormat.h"

namespace mcutext {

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
    return CFormat("0x%02X", value & 0xFF);
}

} // namespace mcutext
