/*
 * Holds the fixed tables of basic types and enumerations for the generated C code and writes out
 * those that are needed. Registration gives the entries their output names; token expansion then
 * replaces references in a text by those names and marks what it meets as required; the writers
 * finally emit the marked entries in table order. The two sets of required names are the only
 * state carried from expansion to writing, so all texts have to be expanded before the
 * declarations are written.
 */
#include "ccode/McuApiTypes.h"

#include <cstdio>

#include "ccode/McuNameChecker.h"
#include "ccode/McuTokens.h"

namespace {

// Never cuts: a text longer than the column is kept whole and pushes the rest of its line to the
// right.
std::string Padded(const std::string& text, std::size_t width) {
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

} // namespace

// ---- Data types -------------------------------------------------------------

const std::vector<McuApiDataTypes::Type>& McuApiDataTypes::Table() {
    // Order matters, because typedefs are written in this order and C needs a base declared before
    // it is used: Byte must stay ahead of Bool, Chip and CAM. The flag tells whether the base is
    // looked up as an output name or copied as a plain C type.
    static const std::vector<Type> table = {
        {"Byte", "unsigned char", false},
        {"Fixed", "long", false},
        {"Frequency", "long", false},
        {"Component", "short", false},
        {"Bool", "Byte", true},
        {"Chip", "Byte", true},
        {"CAM", "Byte", true},
    };
    return table;
}

// All entries are registered, required or not, with the same name and kind that GetName is asked
// for later.
void McuApiDataTypes::RegisterNames() {
    for (const Type& t : Table())
        m_names.MakeOutputName(t.name, 1, true);
}

// Follows the base through the table: marking Chip also marks Byte, where the recursion stops
// because unsigned char is not an entry. A name that is not in the table marks nothing.
void McuApiDataTypes::MarkRequired(const std::string& name) {
    for (const Type& t : Table())
        if (name == t.name) {
            m_required.insert(name);
            if (t.baseInTable)
                MarkRequired(t.base);
        }
}

// Changes the text in place. DataType::Chip becomes the output name of Chip, and both Chip and
// Byte are then due in the typedef block.
void McuApiDataTypes::ExpandTokens(std::string& text) {
    ReplaceTokens(text, "DataType::", [&](const std::string& name) -> std::optional<std::string> {
        MarkRequired(name);
        return m_names.GetName(name, 1);
    });
}

void McuApiDataTypes::WriteTypedefs(std::string& out) const {
    if (m_required.empty())
        return;
    out += "/* All basic data types required by the C code. */\n";
    for (const Type& t : Table()) {
        if (!IsRequired(t.name))
            continue;
        // A base from the table goes through the name registry too, so the typedefs of Bool, Chip
        // and CAM follow whatever output name Byte has been given.
        const std::string base = t.baseInTable ? m_names.GetName(t.base, 1) : t.base;
        const std::string name = m_names.GetName(t.name, 1);
        const std::string line = "typedef " + Padded(base, 20) + " " + name + ";\n";
        // The test uses the table name, so it still holds when the output name differs; the guard
        // macro is built from the output name.
        if (std::string(t.name) == "Byte") {
            const std::string guard = TypedefGuard(name);
            out += "#ifndef " + guard + "\n#define " + guard + "\n" + line + "#endif\n";
        } else {
            out += line;
        }
    }
    out += "\n";
}

// ---- Enumerations -------------------------------------------------------------

const std::vector<McuApiEnumerations::Enumeration>& McuApiEnumerations::Table() {
    // Values are kept as text and copied into the C code unchanged. A member with an empty value
    // is numbered by C from its position, so inserting or moving such members changes the
    // generated constants. Mask and state enumerations must agree: 1Swap2 in SwitchState is
    // 0x0204, where PrimaryOnChan1 of SwitchStateMask covers 0x0200 and Selector covers 0x0004.
    static const std::vector<Enumeration> table = {
        {"IOMuxPad",
         {{"InputA", "0x01"}, {"InputB", "0x02"}, {"InputC", "0x04"}, {"InputD", "0x08"}}},
        {"CAMClock", {{"ClockA", ""}, {"ClockB", ""}, {"ClockC", ""}, {"ClockD", ""}}},
        {"NimbClockDivisor",
         {{"Clock5Delay", ""},
          {"Clock5", ""},
          {"Clock4Delay", ""},
          {"Clock4", ""},
          {"Clock3", ""},
          {"Clock2", ""},
          {"Clock1", ""},
          {"Clock0", ""},
          {"ClockPowerUps", ""},
          {"ClockSys1", ""},
          {"ClockSys2", ""},
          {"ClockSys1Sys2Flag", ""}}},
        {"ClockDivisor",
         {{"Chop2", ""},
          {"Chop1", ""},
          {"Clock3", ""},
          {"Clock2", ""},
          {"Clock1", ""},
          {"Clock0", ""},
          {"PreScale", ""}}},
        {"ZephanControlByte",
         {{"SAFD", "0x80"},
          {"ResetAll", "0x40"},
          {"InhibitRdbck", "0x20"},
          {"Read", "0x10"},
          {"SReset", "0x08"},
          {"EndExecute", "0x04"},
          {"TESTCTRL", "0x02"},
          {"Pullups", "0x01"}}},
        {"NimbControlByte",
         {{"EndExecute", "0x80"},
          {"Pullups", "0x40"},
          {"ResetAll", "0x20"},
          {"SAFD", "0x10"},
          {"UpdateClocks", "0x01"},
          {"SReset", "0x07"}}},
        {"ApiReconfigState", {{"Initialized", "0x01"}, {"CRCEnabled", "0x02"}}},
        {"CabBankType", {{"Upper", ""}, {"Lower", ""}}},
        {"ComparatorMask",
         {{"Hysteresis", "0x0300"},
          {"Polarity", "0x0030"},
          {"NimbHysteresis", "0x000040"},
          {"NimbPolarity", "0x000018"}}},
        {"Comparator",
         {{"Hyst_0", "0x0000"},
          {"Hyst_10", "0x0100"},
          {"Hyst_20", "0x0200"},
          {"Hyst_40", "0x0300"},
          {"Pol_NonInverted", "0x0000"},
          {"Pol_Inverted", "0x0030"},
          {"Hyst_Off", "0x000000"},
          {"Hyst_On", "0x000040"},
          {"Nimb_Noninverted", "0x000000"},
          {"Nimb_Inverted", "0x000018"}}},
        {"SwitchDataMask",
         {{"ClockSelect", "0x0003"},
          {"PrimaryOnChan1", "0x0004"},
          {"IsFeeback", "0x0008"},
          {"Controller", "0xFFC0"}}},
        {"SwitchStateMask",
         {{"ClockSelect", "0x0003"},
          {"Selector", "0x003C"},
          {"NoClock", "0x0100"},
          {"PrimaryOnChan1", "0x0200"}}},
        {"SwitchState",
         {{"Phase1", "0x0200"},
          {"Phase2", "0x0000"},
          {"1Swap2", "0x0204"},
          {"1SwapClosed", "0x022C"},
          {"1SwapOpen", "0x020C"},
          {"ClosedSwap1", "0x023C"},
          {"OpenSwap1", "0x021C"},
          {"2Swap1", "0x0004"},
          {"2SwapOpen", "0x002C"},
          {"2SwapClosed", "0x000C"},
          {"OpenSwap2", "0x003C"},
          {"ClosedSwap2", "0x001C"},
          {"OpenSwapClosed", "0x032C"},
          {"ClosedSwapOpen", "0x012C"},
          {"Closed", "0x0100"},
          {"Open", "0x0300"}}},
        {"InputCellState", {{"Off", ""}, {"Output", ""}}},
        {"OutputCellState", {{"Off", ""}, {"Bypass", ""}, {"Voltage", ""}, {"Digital", ""}}},
    };
    return table;
}

// The result points into the static table and stays valid until the program ends; an unknown name
// gives null.
const McuApiEnumerations::Enumeration* McuApiEnumerations::Find(const std::string& name) {
    for (const Enumeration& e : Table())
        if (name == e.name)
            return &e;
    return nullptr;
}

// Members are registered with their enumeration as prefix because C keeps all enumerators in one
// name space, and names such as Pullups or Off occur in more than one enumeration. The prefix also
// makes a valid identifier of a member like 1Swap2, which starts with a digit.
void McuApiEnumerations::RegisterNames() {
    for (const Enumeration& e : Table()) {
        m_names.MakeOutputName(e.name, 1, true);
        for (const Member& m : e.members)
            m_names.MakeOutputName(std::string(e.name) + "_" + m.name, 1, true);
    }
}

// Unknown names are dropped, so the set holds nothing but table names.
void McuApiEnumerations::MarkRequired(const std::string& name) {
    if (Find(name))
        m_required.insert(name);
}

void McuApiEnumerations::ExpandTokens(std::string& text) {
    ReplaceTokens(text, "EnumType::", [&](const std::string& name) -> std::optional<std::string> {
        MarkRequired(name);
        return m_names.GetName(name, 1);
    });
    // The second pass takes the member tokens: ClockDivisor::PreScale becomes the output name of
    // ClockDivisor_PreScale and marks ClockDivisor. NimbClockDivisor stands earlier in the table
    // than ClockDivisor, so its tokens, which contain the shorter prefix, have had their turn
    // before that prefix is searched for. Keep that order.
    for (const Enumeration& e : Table()) {
        const std::string token = std::string(e.name) + "::";
        ReplaceTokens(text, token, [&](const std::string& member) -> std::optional<std::string> {
            MarkRequired(e.name);
            return m_names.GetName(std::string(e.name) + "_" + member, 1);
        });
    }
}

void McuApiEnumerations::WriteEnumeration(const Enumeration& e, std::string& out) const {
    const std::string n = m_names.GetName(e.name, 1);
    out += std::string("/* Enumerated type representing ") + e.name + " */\n";
    out += "typedef enum " + n + "\n{\n";
    for (std::size_t i = 0; i < e.members.size(); ++i) {
        const Member& m = e.members[i];
        // The last member gets a blank instead of a comma, since C before C99 does not allow a
        // trailing comma in an enumeration.
        const std::string separator = i + 1 < e.members.size() ? "," : " ";
        const bool hasValue = m.value[0] != '\0';
        std::string first = "   " + m_names.GetName(std::string(e.name) + "_" + m.name, 1);
        const std::string valueField = hasValue ? std::string("= ") + m.value : " ";
        std::string third = separator;
        // Without a value the separator moves directly behind the name, and a blank fills its
        // usual column.
        if (!hasValue) {
            first += separator;
            third = " ";
        }
        // The value column fits two hex digits exactly: "= 0x01" has 6 characters. A longer value
        // such as "= 0x0300" has 8 and shifts its comma and comment by two.
        out += Padded(first, 35) + " " + Padded(valueField, 6) + third + " /* " +
               Padded(m.name, 15) + " */\n";
    }
    out += "} " + n + ";\n\n";
}

// Walks the table rather than the required set, so the order of the output does not depend on
// which names were marked.
void McuApiEnumerations::WriteEnumerations(std::string& out) const {
    for (const Enumeration& e : Table())
        if (IsRequired(e.name))
            WriteEnumeration(e, out);
}
