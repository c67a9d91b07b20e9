/*
 * Maps contact type codes to names and back through one table, and sorts codes into groups by
 * range. The predicates do not use the table, so moving a code means changing both.
 */
#include "circuit/ContactTypes.h"

namespace {
// The position is the code, so entries must keep their order. An entry too few would leave a null
// pointer at the end, which the string comparison cannot take.
const char* const kContactTypeNames[kContactTypeCount] = {
    "INPUT_CONTACT", // 0
    "COMP1_INPUT_CONTACT",
    "OUTPUT_IOCELL_INCHIP_INPUT_CONTACT",
    "INPUT_IOCELL_INCHIP_INPUT_CONTACT",
    "COMP2_INPUT_CONTACT",
    "IOCELL_SAR_INPUT_CONTACT", // 5
    "IOCELL_INCHIP_COMPBUS_CONTACT",
    "IOCELL_INCHIP_DIGITALBUS_INPUT_CONTACT",
    "SPARE_INPUT_CONTACT_1",
    "SPARE_INPUT_CONTACT_2",
    "OUTPUT_CONTACT", // 10
    "INPUT_IOCELL_INCHIP_OUTPUT_CONTACT",
    "VDC_OUTPUT_CONTACT",
    "SAR_OUTPUT_CONTACT",
    "COMPARATOR_OUTPUT_CONTACT",
    "COMPA_OUTPUT", // 15
    "IOCELL_INCHIP_DIGITAL_OUTPUT_CONTACT",
    "SPARE_OUTPUT_CONTACT_1",
    "SPARE_OUTPUT_CONTACT_2",
    "SPARE_OUTPUT_CONTACT_3",
    "INPUT_IOCELL_OUTSIDECHIP_INPUT_CONTACT", // 20
    "NULL_INPUT_IOCELL_OUTSIDECHIP_INPUT_CONTACT",
    "SPARE_OUTSIDECHIP_INPUT_CONTACT_1",
    "SPARE_OUTSIDECHIP_INPUT_CONTACT_2",
    "SPARE_OUTSIDECHIP_INPUT_CONTACT_3",
    "SPARE_OUTSIDECHIP_INPUT_CONTACT_4", // 25
    "SPARE_OUTSIDECHIP_INPUT_CONTACT_5",
    "OUTPUT_IOCELL_OUTSIDECHIP_OUTPUT_CONTACT",
    "INPUT_IOCELL_OUTSIDECHIP_OUTPUT_CONTACT",
    "SPARE_OUTSIDECHIP_OUTPUT_CONTACT_1",
    "SPARE_OUTSIDECHIP_OUTPUT_CONTACT_2", // 30
    "SPARE_OUTSIDECHIP_OUTPUT_CONTACT_3",
    "SPARE_OUTSIDECHIP_OUTPUT_CONTACT_4",
    "NODE_CONTACT_TYPE",
    "SPARE_SPECIAL_CONTACT_1",
    "SPARE_SPECIAL_CONTACT_2", // 35
    "SPARE_SPECIAL_CONTACT_3",
    "SPARE_SPECIAL_CONTACT_4",
    "SPARE_SPECIAL_CONTACT_5",
};
} // namespace

std::string ContactTypeName(int type) {
    return type >= 0 && type < kContactTypeCount ? kContactTypeNames[type] : "";
}

// An unknown name gives 39, one past the last code, which ContactTypeName turns into an empty
// string.
int ContactTypeFromName(const std::string& name) {
    for (int t = 0; t < kContactTypeCount; ++t)
        if (name == kContactTypeNames[t])
            return t;
    return kUnknownContactType;
}

// Codes 8, 9 and 22 to 26 belong to neither the input nor the output group.
bool IsInputContactType(int type) {
    return (type >= 0 && type <= 7) || type == 20 || type == 21;
}
bool IsOutputContactType(int type) {
    return (type >= 10 && type <= 19) || (type >= 27 && type <= 32);
}
// Spans both directions: 21 is also an input type, 27 also an output type.
bool IsChipPinContactType(int type) {
    return type >= 20 && type <= 32;
}
bool IsType20Or21(int type) {
    return type == 20 || type == 21;
}
