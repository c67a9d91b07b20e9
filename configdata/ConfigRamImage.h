// ConfigRamImage: a chip's configuration memory image, as the router packs it.
//
// 24 banks of 32 bytes, bank-major; bit k of byte j of a bank is memory bit
// 8j + k of that bank (bit 0 = least significant):
//
//     offset:  0 ........ 31 | 32 ....... 63 | ... | 736 ...... 767
//     bank:    0             | 1             | ... | 23
//     byte j:  bits 8j+7 .. 8j+0 of its bank
//
// A position in the image is written (bank, byte).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct ConfigRamImage {
    static constexpr int kBanks = 24;
    static constexpr int kBytesPerBank = 32;
    static constexpr int kSize = kBanks * kBytesPerBank; // 768

    std::array<std::uint8_t, kSize> bytes{};

    // Throws KvError unless bytes holds exactly 768 bytes.
    static ConfigRamImage FromBytes(std::span<const std::uint8_t> bytes);

    // (bank, byte); throws KvError outside 0..23, 0..31.
    std::uint8_t& At(int bank, int byte);
    std::uint8_t At(int bank, int byte) const;

    static constexpr int Offset(int bank, int byte) { return bank * kBytesPerBank + byte; }
    bool operator==(const ConfigRamImage&) const = default;
};
