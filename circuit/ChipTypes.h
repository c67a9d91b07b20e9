// The thirteen part numbers of the two device families.
//
// A chip type is the part-number index 0 to 12; 13 (kUnknownChipType) is the
// answer of GetChipTypeFromName for an unknown name. Types 0 to 8 are the first
// family (Zephan), 9 to 12 the second (Nimb). The facts per part number that do
// not depend on a device resource file live in this one table.
#pragma once

#include <string>

// The numbers are the families' codes (the automation interface's ChipFamily).
enum class ChipFamily { Zephan = 0, Nimb = 1 };

constexpr int kChipTypeCount = 13;
constexpr int kUnknownChipType = 13;

struct ChipTypeInfo {
    const char* partName; // "KV641R4", ...
    ChipFamily family;
    bool dynamic;            // dynamically reconfigurable part
    const char* routerClass; // "KV20", "RouterKV642R2" or "RouterNimb"
};

// The table row of a type; nullptr outside 0..12.
const ChipTypeInfo* GetChipTypeInfo(int chipType);
bool IsValidChipType(int chipType);

// The part name of a type ("" outside 0..12).
std::string GetChipTypeName(int chipType);
// The type of a part name (exact case), 13 when unknown.
int GetChipTypeFromName(const std::string& partName);
bool IsNimbChipType(int chipType);
bool IsDynamicChipType(int chipType);
// "Zephan" or "Nimb".
const char* GetChipFamilyName(ChipFamily family);
// Number of chip clocks of the family: 4 (clocks 0..3) or 6 (clocks 0..5).
int GetFamilyClockCount(ChipFamily family);
