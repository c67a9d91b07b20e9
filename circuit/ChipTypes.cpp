/*
 * Answers questions about chip part numbers from one constant table in which the row index is the
 * chip type. Lookups by number go through GetChipTypeInfo, whose range check turns a bad type into
 * null, an empty name or false; lookup by name scans the rows.
 */
#include "circuit/ChipTypes.h"

namespace {
// Row order is the type number, so KV642R2 is type 4 because it stands fifth; inserting or moving
// a row renumbers the types after it.
constexpr ChipTypeInfo kChipTypes[kChipTypeCount] = {
    {"KV641R4", ChipFamily::Zephan, true, "KV20"},
    {"KV541R4", ChipFamily::Zephan, false, "KV20"},
    {"KV642R4", ChipFamily::Zephan, true, "KV20"},
    {"KV542R4", ChipFamily::Zephan, false, "KV20"},
    {"KV642R2", ChipFamily::Zephan, true, "RouterKV642R2"},
    {"KV643R4", ChipFamily::Zephan, true, "KV20"},
    {"KV543R4", ChipFamily::Zephan, false, "KV20"},
    {"KV648R4", ChipFamily::Zephan, true, "KV20"},
    {"KV548R4", ChipFamily::Zephan, false, "KV20"},
    {"KV672R4", ChipFamily::Nimb, true, "RouterNimb"},
    {"KV572R4", ChipFamily::Nimb, false, "RouterNimb"},
    {"KV675R4", ChipFamily::Nimb, true, "RouterNimb"},
    {"KV575R4", ChipFamily::Nimb, false, "RouterNimb"},
};
} // namespace

bool IsValidChipType(int chipType) {
    return chipType >= 0 && chipType < kChipTypeCount;
}

const ChipTypeInfo* GetChipTypeInfo(int chipType) {
    return IsValidChipType(chipType) ? &kChipTypes[chipType] : nullptr;
}

std::string GetChipTypeName(int chipType) {
    const ChipTypeInfo* info = GetChipTypeInfo(chipType);
    return info ? info->partName : "";
}

// The unknown answer 13 is one past the last row, so passing it on to GetChipTypeInfo gives
// nullptr.
int GetChipTypeFromName(const std::string& partName) {
    for (int t = 0; t < kChipTypeCount; ++t)
        if (partName == kChipTypes[t].partName)
            return t;
    return kUnknownChipType;
}

// False also for an invalid type, so a false answer alone does not prove the Zephan family.
bool IsNimbChipType(int chipType) {
    const ChipTypeInfo* info = GetChipTypeInfo(chipType);
    return info && info->family == ChipFamily::Nimb;
}

bool IsDynamicChipType(int chipType) {
    const ChipTypeInfo* info = GetChipTypeInfo(chipType);
    return info && info->dynamic;
}

const char* GetChipFamilyName(ChipFamily family) {
    return family == ChipFamily::Nimb ? "Nimb" : "Zephan";
}

int GetFamilyClockCount(ChipFamily family) {
    return family == ChipFamily::Nimb ? 6 : 4;
}
