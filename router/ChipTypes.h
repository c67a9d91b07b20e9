// The chip types the chip object keeps, with their part numbers, device family and
// the router class that routes them.
#pragma once

#include <array>
#include <string_view>

namespace router {

enum class RouterClass { KV20, RouterKV642R2, RouterNimb };

struct ChipTypeInfo {
    int type;
    std::string_view partNumber;
    std::string_view family; // "Zephan" or "Nimb"
    RouterClass routerClass;
};

inline constexpr std::array<ChipTypeInfo, 13> kChipTypes{{
    {0, "KV641R4", "Zephan", RouterClass::KV20},
    {1, "KV541R4", "Zephan", RouterClass::KV20},
    {2, "KV642R4", "Zephan", RouterClass::KV20},
    {3, "KV542R4", "Zephan", RouterClass::KV20},
    {4, "KV642R2", "Zephan", RouterClass::RouterKV642R2},
    {5, "KV643R4", "Zephan", RouterClass::KV20},
    {6, "KV543R4", "Zephan", RouterClass::KV20},
    {7, "KV648R4", "Zephan", RouterClass::KV20},
    {8, "KV548R4", "Zephan", RouterClass::KV20},
    {9, "KV672R4", "Nimb", RouterClass::RouterNimb},
    {10, "KV572R4", "Nimb", RouterClass::RouterNimb},
    {11, "KV675R4", "Nimb", RouterClass::RouterNimb},
    {12, "KV575R4", "Nimb", RouterClass::RouterNimb},
}};

// The entry of a chip type, or nullptr for a type outside 0 to 12.
inline constexpr const ChipTypeInfo* FindChipType(int type) {
    for (const ChipTypeInfo& info : kChipTypes)
        if (info.type == type)
            return &info;
    return nullptr;
}

inline constexpr const ChipTypeInfo* FindChipTypeByPartNumber(std::string_view partNumber) {
    for (const ChipTypeInfo& info : kChipTypes)
        if (info.partNumber == partNumber)
            return &info;
    return nullptr;
}

} // namespace router
