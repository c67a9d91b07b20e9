// ChipConfigSettings: the 14 ints of the write-configuration options that the
// view keeps and hands to ChipConfigData.
//
//   index  name                  meaning                                   default
//   0      ExecuteImmediateFlag  the ini option of that name (carried)     0
//   1      headerByteCount       dummy zero bytes before the first stream  5   (0..255)
//   2      trailerByteCount      dummy zero bytes after the last stream    1   (0..255)
//   3      individualFiles       0 individual files, 1 single file         0
//   4      configType            0 primary (full header), 1 dynamic        0
//   5      compression           0 uncompressed, 1 compressed (carried)    1
//   6      includeDummyBytes     dummy bytes are written at all            1
//   7      chipPreference5       fifth value of the chip preference        preference
//   8      useCRC                blocks end in CRC16 (else 0x2A)           preference
//   9      zeroSkipping          the image is cut with zero skipping       1
//   10     dynamicType           configType = 1, as the view keeps it      0
//   11     writeIndividualFiles  one file per chip, as the view keeps it   0
//   12     notExecuteImmediate   not ExecuteImmediateFlag                  1
//   13     formatCode            the output form chosen last (0..9)        0
//
// Flags count as set when they are not 0.
#pragma once

#include <array>
#include <string>

struct ChipConfigSettings {
    static constexpr int kCount = 14;
    enum Index {
        ExecuteImmediateFlag = 0,
        headerByteCount = 1,
        trailerByteCount = 2,
        individualFiles = 3,
        configType = 4,
        compression = 5,
        includeDummyBytes = 6,
        chipPreference5 = 7,
        useCRC = 8,
        zeroSkipping = 9,
        dynamicType = 10,
        writeIndividualFiles = 11,
        notExecuteImmediate = 12,
        formatCode = 13,
    };
    static constexpr int kMaxDummyBytes = 255;

    std::array<int, kCount> values{0, 5, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0};

    int& operator[](int i) { return values.at(static_cast<std::size_t>(i)); }
    int operator[](int i) const { return values.at(static_cast<std::size_t>(i)); }
    bool IsSet(int i) const { return (*this)[i] != 0; }
    bool operator==(const ChipConfigSettings&) const = default;

    // The name of index i ("" outside 0..13).
    static const char* Name(int i);
    // Throws KvError naming the setting when a byte count lies outside 0..255
    // or the format code outside 0..9.
    void Validate() const;
};
