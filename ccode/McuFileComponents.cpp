/*
 * Turns the located resources of a CAM into the C text of one table per component type. A
 * component reduces its location to a bank and a byte number, and its row combines these with
 * values from the chip's configuration image. Comparators and switches read the image when a row
 * is written, but IO cells copy their bytes in the constructor, so the image must be final before
 * an IO cell is made. McuFileComponentSet keeps the components in index order, registers the
 * structure definition with the generation at the first one, and writes the declaration and the
 * table.
 */
#include "ccode/McuFileComponents.h"

#include <algorithm>
#include <cstdio>

#include "ccode/McuApi.h"
#include "ccode/McuFileCode.h"
#include "ccode/McuGeneration.h"
#include "ccode/McuNameChecker.h"
#include "foundation/CFormat.h"

namespace {

std::string OutputName(const McuNameChecker& names, const std::string& name) {
    return names.GetName(name, 1);
}

// The blank stands in for the comma so that the comments behind the last row stay in the same
// column.
std::string Separator(bool another) {
    return another ? "," : " ";
}

// "typedef struct T", "{", the member lines, "} T;", an empty line.
std::string StructText(const McuNameChecker& names, const char* comment, const char* type,
                       const std::string& members) {
    const std::string t = OutputName(names, type);
    return std::string(comment) + "\ntypedef struct " + t + "\n{\n" + members + "} " + t + ";\n\n";
}

std::string BankAndByteMembers(const McuNameChecker& names) {
    const std::string b = OutputName(names, "Byte");
    return "   " + b + " bank;\n   " + b + " byteNum;\n";
}

// The generated initialisers are positional, so these rows must keep the order of
// BankAndByteMembers: bank first, then byteNum.
std::string BankAndByteRows(int bank, int byteNum) {
    return CFormat("      0x%02X, /* bank:    %d */\n", bank, bank) +
           CFormat("      0x%02X, /* byteNum: %d */\n", byteNum, byteNum);
}

struct IOCellBytes {
    const char* instance;
    int baseAddress; // byte of bank 1 holding the first value
    int second;      // byte of bank 1 holding the second value
};
// The distance between the two bytes is not constant, so both are listed: input cells have the
// second value one byte below the base (29 and 28), output cells two below (22 and 20).
constexpr IOCellBytes kIOCells[] = {
    {"InputCell1", 29, 28}, {"InputCell2", 31, 30},  {"InputCell3", 16, 15},
    {"InputCell4", 18, 17}, {"OutputCell1", 22, 20}, {"OutputCell2", 25, 23},
};

} // namespace

// ---- Capacitor ----------------------------------------------------------------------

McuFileCapacitor::McuFileCapacitor(const std::string& name, int index, const McuResourceLocation& r)
    : McuFileComponent(name, index), m_byteNum(static_cast<std::uint8_t>(r.bitAddress / 8)),
      m_bank(static_cast<std::uint8_t>(r.bank)) {}

std::string McuFileCapacitor::TypeDefinition(const McuNameChecker& names) {
    return StructText(names, "/* This is the data structure for a capacitor. */", "apiCapacitor",
                      BankAndByteMembers(names));
}

// The separator is used both inside and behind the braces; C allows the trailing comma in an
// initialiser. C1 at bank 1, byte 5 gives "{ 0x01, 0x05, }," when a row follows.
std::string McuFileCapacitor::GetDataRow(bool another) const {
    const std::string s = Separator(another);
    return CFormat("   /* %-5s */ ", m_name.c_str()) +
           CFormat("{ 0x%02X, 0x%02X%-1s }%s /* %d, %d */\n", m_bank, m_byteNum, s.c_str(),
                   s.c_str(), m_bank, m_byteNum);
}

// ---- Comparator ---------------------------------------------------------------------

McuFileComparator::McuFileComparator(const std::string& name, int index,
                                     const McuResourceLocation& r, const McuFileChip& chip)
    : McuFileComponent(name, index), m_byteNum(static_cast<std::uint8_t>(r.bitAddress / 8)),
      m_bank(static_cast<std::uint8_t>(r.bank)), m_valueBytes(r.width / 8), m_chip(chip) {}

// A 24-bit value does not fit a 16-bit short, hence the long for 3 bytes; any other count gets the
// short.
std::string McuFileComparator::TypeDefinition(const McuNameChecker& names, int valueBytes) {
    return StructText(names, "/* This is the data structure for a comparator. */", "apiComparator",
                      BankAndByteMembers(names) + (valueBytes == 3 ? "   long currentValue;\n"
                                                                   : "   short currentValue;\n"));
}

long McuFileComparator::GetValue() const {
    // Counts from the start of bank 0 with 32 bytes to a bank: bank 2, byte 5 is offset 69. Adding
    // k may thus run on into the next bank.
    const int i = 32 * m_bank + m_byteNum;
    auto byte = [&](int k) -> long { return m_chip.GetImageByte(0, i + k); };
    // The lowest byte comes first, and a 24-bit value is never negative.
    if (m_valueBytes == 3)
        return byte(2) * 65536 + byte(1) * 256 + byte(0);
    // Going through 16 bits makes the top bit the sign: bytes 0x00, 0xFF form 0xFF00, which is
    // returned as -256.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(byte(1) * 256 + byte(0)));
}

std::string McuFileComparator::GetDataRow(bool another) const {
    const std::string s = Separator(another);
    // A negative value is masked to 16 bits for printing, as a sign-extended long would show more
    // digits: -256 is written as "(short) 0xFF00".
    const long value = GetValue();
    std::string valueRow;
    if (m_valueBytes == 3)
        valueRow = CFormat("      0x%06lX%-1s/* currentValue */\n", value, s.c_str());
    else if (value < 0) // the 16-bit value with its top bit set, as a short
        valueRow =
            CFormat("      (short) 0x%04lX%-1s/* currentValue */\n", value & 0xFFFF, s.c_str());
    else
        valueRow = CFormat("      0x%04lX%-1s/* currentValue */\n", value, s.c_str());
    return "   /* " + m_name + " */\n   {\n" + BankAndByteRows(m_bank, m_byteNum) + valueRow +
           "   }" + s + "\n";
}

// ---- Switch -------------------------------------------------------------------------

McuFileSwitch::McuFileSwitch(const std::string& name, int index, const McuResourceLocation& r,
                             const McuFileChip& chip)
    : McuFileComponent(name, index), m_byteNum(static_cast<std::uint8_t>(r.bitAddress / 8)),
      m_bank(static_cast<std::uint8_t>(r.bank)), m_phase(r.phase), m_chip(chip) {
    // Kinds 8 to 15 give 1 and kinds 24 and 25 give 2; every other kind gives 0. The result also
    // indexes kSuffix, so kind 10 selects "SwapSwitchChannels_LSB".
    m_switchKind = r.kind >= 8 && r.kind <= 15 ? 1 : (r.kind == 24 || r.kind == 25) ? 2 : 0;
    static const char* const kSuffix[] = {"_USB", "_LSB", "_FB"};
    const std::string call = std::string("SwapSwitchChannels") + kSuffix[m_switchKind];
    McuGeneration& generation = chip.Generation();
    McuApi& api = generation.api;
    // The table row will refer to the swap function by name, so constructing a switch also
    // requests that function from the generation's API.
    if (api.HasCall(call)) {
        api.RequireCall(call);
        m_swapFunction = OutputName(generation.names, call);
    } else {
        // This text is no C identifier, so a table that contains it fails to compile instead of
        // naming another function.
        m_swapFunction = "<Not Found: " + call + ">";
    }
}

std::string McuFileSwitch::TypeDefinition(const McuNameChecker& names) {
    return StructText(names, "/* This is the data structure for a switch. */", "apiSwitch",
                      BankAndByteMembers(names) +
                          "   short switchData; /* Controller, state, & clock data */\n"
                          "   void (*SwapChannels)(short*); /* The function that is used to swap "
                          "the channels */\n");
}

// Keeps bits 6 to 15 and bits 0 and 1 of the image word and rebuilds the bits between: bit 3 for a
// feedback switch, bit 2 for a phase in kPhaseOne, bits 4 and 5 zero. Image bytes 0xB7, 0x12 form
// 0x12B7, masked to 0x1280; with "phase1" and the low bits 3 the result is 0x1287, or 0x128F for a
// feedback switch.
std::uint16_t McuFileSwitch::GetSwitchData() const {
    static const char* const kPhaseOne[] = {"phase1",        "1Swap2",      "1SwapClosed",
                                            "1SwapOpen",     "closedSwap1", "openSwap1",
                                            "openSwapClosed"};
    const int i = 32 * m_bank + m_byteNum;
    const int low = m_chip.GetImageByte(0, i), high = m_chip.GetImageByte(0, i + 1);
    int data = (high * 256 + low) & ~0x3F;
    if (m_switchKind == 2)
        data += 8;
    // The phase must match exactly, including case; any other text leaves bit 2 clear.
    for (const char* p : kPhaseOne)
        if (m_phase == p) {
            data += 4;
            break;
        }
    data += low & 0x03;
    return static_cast<std::uint16_t>(data);
}

// The cast is needed because the data may exceed the positive range of a short. The 02 in the
// format is only a minimum width, so 0x1287 is printed in full.
std::string McuFileSwitch::GetDataRow(bool another) const {
    const std::string s = Separator(another);
    return "   /* " + m_name + " */\n   {\n" + BankAndByteRows(m_bank, m_byteNum) +
           CFormat("      (short) 0x%02X, /* switchData: ", GetSwitchData()) + m_phase + " */\n" +
           CFormat("      %s%-1s/* SwapChannels */\n", m_swapFunction.c_str(), s.c_str()) + "   }" +
           s + "\n";
}

// ---- IO cell ----------------------------------------------------------------------

McuFileIOCell::McuFileIOCell(const std::string& name, int index, const McuFileChip& chip,
                             const std::string& instanceName)
    : McuFileComponent(name, index) {
    // An instance name that is not in the table leaves all three members at 0, and the row is then
    // written with zeros.
    for (const IOCellBytes& cell : kIOCells)
        if (instanceName == cell.instance) {
            m_baseAddress = static_cast<std::uint8_t>(cell.baseAddress);
            m_value1 = chip.GetImageByte(1, cell.baseAddress);
            m_value2 = chip.GetImageByte(1, cell.second);
        }
}

std::string McuFileIOCell::TypeDefinition(const McuNameChecker& names) {
    const std::string b = OutputName(names, "Byte");
    return StructText(names,
                      "/* This structure contains all the information about the current state "
                      "of an IOCell. */",
                      "apiIOCell",
                      "   " + b + " value1; /* Value of the first byte */\n   " + b +
                          " baseAddress; /* Byte number within bank 1 */\n   " + b +
                          " value2; /* Value of the second byte*/\n");
}

std::string McuFileIOCell::GetDataRow(bool another) const {
    const std::string s = Separator(another);
    return "   /* " + m_name + " */\n   {\n" + CFormat("      0x%02X, /* value1 */\n", m_value1) +
           CFormat("      0x%02X, /* baseAddress: %d */\n", m_baseAddress, m_baseAddress) +
           CFormat("      0x%02X%s /* value2 */\n", m_value2, s.c_str()) + "   }" + s + "\n";
}

// ---- A module's table of one component type ----------------------------------------

McuFileComponentSet::McuFileComponentSet(McuFileModule& module, int type,
                                         const std::string& tableName)
    : m_module(module), m_type(type), m_tableName(tableName) {}

// Takes ownership of a component that must not be null. The binary search relies on the vector
// being sorted by index, which inserting at the found place preserves.
void McuFileComponentSet::Add(std::unique_ptr<McuFileComponent> component) {
    auto at = std::lower_bound(m_components.begin(), m_components.end(), component->GetIndex(),
                               [](const std::unique_ptr<McuFileComponent>& c, int index) {
                                   return c->GetIndex() < index;
                               });
    // The duplicate is destroyed on return, but a swap function that its constructor requested
    // stays requested.
    if (at != m_components.end() && (*at)->GetIndex() == component->GetIndex())
        return;
    // The parameter is empty after the move, so the component is reached through the iterator that
    // insert returns.
    const McuFileComponent& added = **m_components.insert(at, std::move(component));
    // True only for the first component stored, so a set hands over its type's definition once,
    // with that component's width.
    if (m_components.size() == 1) {
        McuGeneration& generation = m_module.GetChip().Generation();
        generation.components.Add(m_type, added.GetTypeDefinition(generation.names),
                                  added.GetDefinitionWidth());
    }
}

void McuFileComponentSet::Write(std::string& header, std::string& source) const {
    // This must form the same name that TypeDefinition passes to StructText, such as "apiSwitch",
    // or the table would use an undeclared type.
    const std::string typeName = std::string("api") + McuComponentTypeName(m_type);
    const std::string t = OutputName(m_module.GetChip().Generation().names, typeName);
    // The qualifier goes into both the header and the source text, because C rejects a declaration
    // and a definition that differ in const.
    const std::string c = m_type == kCapacitor ? "const " : "";
    const std::string n = std::to_string(m_components.size());
    header += CFormat("extern %s%-15s ", c.c_str(), t.c_str()) + m_tableName + "[" + n + "];\n";
    source += "/* Component data table for the " + typeName + "'s of " +
              m_module.GetInstanceName() + ". */\n";
    // A definition, not a declaration: no "extern" with the initialiser.
    source += c + t + " " + m_tableName + "[" + n + "] = \n{\n";
    // Each row but the last is told that another follows. Comparing i + 1 avoids subtracting from
    // an unsigned size.
    for (std::size_t i = 0; i < m_components.size(); ++i)
        source += m_components[i]->GetDataRow(i + 1 < m_components.size());
    source += "};\n\n";
}
