// Readers of the KHF text form of a configuration stream (the writer is
// ChipConfigData::ToKhfText in ConfigDataForms.cpp).
//
// A KHF file holds one hexadecimal byte per line ("D5"), usually with dummy "00"
// lines before and after the stream; comma-separated hexadecimal text ("D5, B7,")
// reads the same, since every whitespace-separated word is parsed as a
// hexadecimal number optionally followed by a comma. Words are read whole,
// whatever their length.
//
// ReadKhfConfiguration reads one primary configuration back as an image:
//
//   ... 00 00 | D5 B7 J1 J2 J3 A1 CTL | FLAG BANK COUNT data... check [check] | ... | 00
//     dummy    header (AB instead of     blocks while FLAG has the more-flag    dummy
//     (skipped) D5: every byte reversed)  0x40; CRC flag 0x20: two check bytes
//
// Its failures are KvErrors with the system's texts (the k... constants below).
// Check bytes are not verified. A block that would run past bank 23 byte 31 is
// refused (kKhfBlockOutsideImage) instead of being written outside the image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "configdata/ConfigRamImage.h"

inline constexpr const char* kKhfCannotOpen = "Could not open file.";
inline constexpr const char* kKhfMultipleConfigurations = "File contains multiple configurations.";
inline constexpr const char* kKhfNotPrimary =
    "The KHF file does not contain a primary configuration.";
inline constexpr const char* kKhfStaticChip =
    "The KHF file contains configuration data for a static chip.";
inline constexpr const char* kKhfInvalidJtag = "Invalid JTAG detected.";
inline constexpr const char* kKhfNoConfiguration =
    "The KHF file does not contain valid configuration data.";
inline constexpr const char* kKhfPrematureEnd = "Premature end of file.";
inline constexpr const char* kKhfBlockOutsideImage =
    "The KHF file contains a data block that runs past the end of the configuration memory "
    "(bank 23, byte 31).";
// The download of a KHF file's words (the Write KHF File to Serial Port command).
inline constexpr const char* kKhfNotAKhfFile = "File is not an KHF file.  Download terminated.";

// Largest KHF file read (a primary stream of 24 banks is below 3 KiB of text).
inline constexpr std::uintmax_t kMaxKhfFileBytes = 16 * 1024 * 1024;

struct KhfConfiguration {
    ConfigRamImage image;
    int address1 = 0;
    int chipType = -1; // 0..12; only the dynamic parts' identification is accepted
    bool reversed = false;
};

// One row of the identification table of the reader: the identification bytes
// as "%02X%02X%02X%02X" and the chip type they stand for.
struct KhfIdentification {
    const char* text;
    int chipType;
    bool accepted; // false: a static part
};
const std::vector<KhfIdentification>& KhfIdentifications();

// The whitespace-separated words of a KHF text.
std::vector<std::string_view> KhfWords(std::string_view text);
// A word as the reader takes it ("%X,"): its hexadecimal value truncated to a
// byte; 0 for a word without a hexadecimal number.
std::uint8_t KhfWordValue(std::string_view word);

// Reads the one primary configuration of a KHF text; throws KvError.
KhfConfiguration ReadKhfConfiguration(std::string_view text);
// Reads the file; kKhfCannotOpen when it cannot be read as a regular file.
KhfConfiguration ReadKhfConfigurationFile(const std::string& path);

// Every word of the text as one byte, in file order (the download of a KHF
// file's bytes as they stand). A word that does not begin with a hexadecimal
// digit throws kKhfNotAKhfFile.
std::vector<std::uint8_t> KhfTextBytes(std::string_view text);
