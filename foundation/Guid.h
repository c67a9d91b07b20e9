// GUIDs and their text form: 36 characters, upper-case hexadecimal digits in
// groups of 8-4-4-4-12, no braces. The filter and PID tools tag the objects
// they build with such texts; crash reports are named with one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct Guid {
    // The 16 bytes in text order: the first four make the first group.
    std::array<std::uint8_t, 16> bytes{};
};

// A new random GUID (version 4, RFC 4122 variant) from std::random_device.
Guid NewGuid();

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper case.
std::string GuidToString(const Guid& guid);

// GuidToString(NewGuid()); an empty text when no random source is available.
std::string NewGuidText();
