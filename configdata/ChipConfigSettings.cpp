/*
 * Guards two sets of raw numbers: the write options and the configuration memory image. Validate
 * checks the options that have a numeric range, FromBytes accepts only a full-size image, and both
 * At overloads go through CheckPosition before they touch a byte. Each refusal is a KvError whose
 * text carries the offending number.
 */
#include "configdata/ChipConfigSettings.h"

#include "configdata/ConfigRamImage.h"
#include "foundation/KvError.h"

namespace {
// Entry i belongs to index i of the Index enum, so a setting inserted in one must go to the same
// place in the other.
const char* const kNames[ChipConfigSettings::kCount] = {
    "ExecuteImmediateFlag", "headerByteCount", "trailerByteCount",
    "individualFiles",      "configType",      "compression",
    "includeDummyBytes",    "chipPreference5", "useCRC",
    "zeroSkipping",         "dynamicType",     "writeIndividualFiles",
    "notExecuteImmediate",  "formatCode",
};
} // namespace

const char* ChipConfigSettings::Name(int i) {
    return i >= 0 && i < kCount ? kNames[i] : "";
}

// Stops at the first value out of range, in the order header, trailer, format code; the other
// settings are not looked at.
void ChipConfigSettings::Validate() const {
    for (int i : {headerByteCount, trailerByteCount}) {
        int v = (*this)[i];
        if (v < 0 || v > kMaxDummyBytes)
            throw KvError(std::string("The configuration setting ") + Name(i) + " is " +
                          std::to_string(v) + "; it must lie in 0 to 255.");
    }
    int code = (*this)[formatCode];
    if (code < 0 || code > 9)
        throw KvError("The configuration setting formatCode is " + std::to_string(code) +
                      "; it must lie in 0 to 9.");
}

ConfigRamImage ConfigRamImage::FromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != static_cast<std::size_t>(kSize))
        throw KvError("The configuration memory image has " + std::to_string(bytes.size()) +
                      " bytes; it must have 768.");
    ConfigRamImage image;
    for (int i = 0; i < kSize; ++i)
        image.bytes[static_cast<std::size_t>(i)] = bytes[static_cast<std::size_t>(i)];
    return image;
}

// Tests bank and byte separately, before Offset combines them, so a byte number past the end of
// its bank is refused in its own right.
static void CheckPosition(int bank, int byte) {
    if (bank < 0 || bank >= ConfigRamImage::kBanks || byte < 0 ||
        byte >= ConfigRamImage::kBytesPerBank)
        throw KvError("The configuration memory has no byte " + std::to_string(byte) + " in bank " +
                      std::to_string(bank) + ".");
}

std::uint8_t& ConfigRamImage::At(int bank, int byte) {
    CheckPosition(bank, byte);
    return bytes[static_cast<std::size_t>(Offset(bank, byte))];
}

std::uint8_t ConfigRamImage::At(int bank, int byte) const {
    CheckPosition(bank, byte);
    return bytes[static_cast<std::size_t>(Offset(bank, byte))];
}
