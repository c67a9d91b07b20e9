/*
 * Fills 16 bytes from four 32-bit random draws, stamps the version and variant bits over them, and
 * renders bytes as text; only NewGuidText catches exceptions, so direct callers of NewGuid meet
 * them.
 */
#include "foundation/Guid.h"

#include <exception>
#include <random>

Guid NewGuid() {
    std::random_device device;
    Guid g;
    for (std::size_t i = 0; i < g.bytes.size(); i += 4) {
        const std::uint32_t r = device();
        for (std::size_t k = 0; k < 4; ++k)
            g.bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
    }
    // For example, 0xAB becomes 0x4B here, and 0xE7 in byte 8 becomes 0xA7.
    g.bytes[6] = static_cast<std::uint8_t>((g.bytes[6] & 0x0F) | 0x40); // version 4
    g.bytes[8] = static_cast<std::uint8_t>((g.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return g;
}

std::string GuidToString(const Guid& guid) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(36);
    for (std::size_t i = 0; i < guid.bytes.size(); ++i) {
        // 32 digits and 4 dashes fill the 36 reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            s.push_back('-');
        s.push_back(digits[guid.bytes[i] >> 4]);
        s.push_back(digits[guid.bytes[i] & 0x0F]);
    }
    return s;
}

std::string NewGuidText() {
    try {
        return GuidToString(NewGuid());
    } catch (const std::exception&) {
        return std::string(); // no entropy source
    }
}
