// The shared keyword table of every text format (CAM files, circuit files,
// saved-variable blocks, C code sections, ...).
//
// The table is one array of KeywordRecord ended by a record whose id is
// kw::EndOfTable (9999) and whose keyword is not a keyword (never matched).
// Several spellings may share one id; the first spelling of an id is its
// canonical text (ip_parse::GetKeywordText). Later work adds its records to
// the one array in Keywords.cpp and its ids to the kw namespace below.
//
// A caller may build an ip_parse over its own table of the same record form
// (ended the same way).
#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>

struct KeywordRecord {
    const char* keyword; // exact, case-sensitive spelling
    int id;              // keyword id; kw::EndOfTable ends a table
    int paramCount;      // parameter count the formats check
    const char* usage;   // usage message (text of argument-count errors)
};

// Named keyword ids. Values are those the file formats fix where they fix
// them; the others are this implementation's choice (see Keywords.cpp).
namespace kw {
enum : int {
    // CAM definition file and framing
    MODULE = 1,
    ENDMODULE = 2,
    KD20_VERSION = 3,
    MODULE_NAME = 4,
    MODULE_ID = 5,
    MODULE_TYPE = 6,
    TYPE_IOCELL = 7,      // IOCELL, INPUT_IO_CELL, OUTPUT_IO_CELL
    TYPE_IOCELL_NIMB = 8, // IOCELL_NIMB
    TYPE_STANDARD = 9,    // STANDARD, NORMAL_IN_CHIP_MODULE
    TYPE_SIMULATION = 10, // SIMULATION
    CHIPVERSION = 11,
    KDVERSION = 12,
    MODULE_VERSION = 13,
    MODULE_SOURCE = 14,
    MODULE_APPROVAL = 15,
    MODULE_FUNCTION = 16,
    SYMBOL = 17,
    ENDSYMBOL = 18,
    BITMAP = 19,
    ENDBITMAP = 20,
    LINEDRAWING = 21,
    ENDLINEDRAWING = 22,
    POLYLINE = 23,
    TEXT = 24,
    CIRCUIT = 25,
    ENDCIRCUIT = 26,
    NETLIST = 27,
    // Netlists
    ENDNETLIST = 35,
    SUBNET = 36,
    ENDSUBNET = 37,
    INPUT = 38,
    NULL_INPUT = 39,
    OUTPUT = 40,
    SAR_OUTPUT = 41,
    VDC_OUTPUT = 42,
    COMP_OUTPUT = 43,
    COMPA_OUTPUT = 44,
    COMP1_INPUT = 45,
    COMP2_INPUT = 46,
    SAR_INPUT = 47,
    COMPBUS_INPUT = 48,
    CHIP_OUTPUT = 49,
    IOCELL_INPUT = 50,
    DIGITALBUS_INPUT = 51,
    CHIP_INPUT = 52,
    DIGITAL_OUTPUT = 53,
    SUBNETINPUT = 54,
    SUBNETOUTPUT = 55,
    DIALOGITEMS = 56,
    ENDDIALOGITEMS = 57,
    DIALOGITEMLIST = 58,
    // Dialog items; ids of this implementation but LUT:, SARLUT:
    ENDDIALOGITEMLIST = 59,
    VALUE = 60,
    RADIO = 61,
    READONLY = 62,
    GRAY = 141,
    LUT = 137,
    SARLUT = 138,
    DIALOGEQUATIONS = 63,
    ENDDIALOGEQUATIONS = 64,
    ENDSIMEQUATIONS = 65,
    SIMEQUATIONS = 66,

    // C code section
    CCODE = 67,
    ENDCCODE = 68,
    CODEGROUP = 69,
    ENDCODEGROUP = 70,
    FUNCTIONSET = 71,
    ENDFUNCTIONSET = 72,
    UTLFUNCTIONS = 73,
    ENDUTLFUNCTIONS = 74,
    FUNCTIONS = 75,
    ENDFUNCTIONS = 76,
    FUNCTION = 77,
    ENDFUNCTION = 78,
    DESCRIPTION = 79,
    ENDDESCRIPTION = 80,
    BODY = 81,
    ENDBODY = 82,
    MCUSTATE = 83,
    ENDMCUSTATE = 84,

    // Symbol bitmaps; ids of this implementation
    BEGIN_BITMAP_FILE_HEADER = 85,
    END_BITMAP_FILE_HEADER = 86,
    BEGIN_BITMAPINFOHEADER = 87,
    END_BITMAPINFOHEADER = 88,
    BEGIN_BITMAP_COLOR_MAP_TABLE = 89,
    END_BITMAP_COLOR_MAP_TABLE = 90,
    BEGIN_BITMAP_DATA = 91,
    END_BITMAP_DATA = 92,
    INSERT_BITMAP = 93,

    NOTES = 96,
    ENDNOTES = 97,
    NOTETEXT = 98,
    ENDNOTETEXT = 99,

    // Saved-variable blocks (docs/file-formats.md, "Saved-variable blocks")
    SAVED_VARIABLES = 101,
    ENDSAVED_VARIABLES = 102,
    INTEGER_VARIABLE = 103,
    DOUBLE_VARIABLE = 104,
    STRING_VARIABLE = 105,
    LONG_VARIABLE = 106,
    STRING_VARIABLE_MULTI = 107,
    STRING_VARIABLE_MULTI_CONT = 108,
    VARIABLES_CHECKSUM = 109,

    // Circuit file blocks
    START_KV20_COMPOUND_WIRES = 112,
    END_KV20_COMPOUND_WIRES = 113,
    START_KV20_WIRE_MESH = 114,
    END_KV20_WIRE_MESH = 115,
    CLOCKA = 116,
    CLOCKB = 117,
    CLOCKC = 118,
    CLOCKD = 119,
    CLOCKE = 120,
    CLOCKF = 121,

    CHOPFROMCLOCKA = 122,
    CHOPFROMCLOCKB = 123,
    CHOPFROMCLOCKC = 124,
    CHOPFROMCLOCKD = 125,
    // Replies of the dialog equations; ids of this implementation but 139-144
    CAPACITOR = 126,
    PLIMITS = 127, // PLIMITS:, PLIMTS:
    REQUESTEDVALUE = 128,
    SUBSTITUTE = 129,
    DONOTSIMULATE = 130,
    MCUGROUP = 131,
    CLOCKRATIO = 132,
    DEPENDENCE = 133,
    COUNTER_WORD = 139, // "counter"
    COUNTER = 140,      // "COUNTER:"
    LUT_VALUE = 143,
    LUT_LOAD = 144,

    MINSTEP = 134, // MINSTEP:, MINSTEP
    SIMSTEP = 135,
    FROMCLOCK = 136,
    IP_REVISION_HISTORY = 148,
    END_IP_REVISION_HISTORY = 149,
    IP_REVISION_ENTRY = 150,
    END_IP_REVISION_ENTRY = 151,
    SIMVARIABLES = 152,
    ENDSIMVARIABLES = 153,
    INTNAME = 154,
    DOUBLENAME = 155,
    DOUBLEARRAY = 156,
    // Type words of declarations; ids of this implementation
    TYPE_DOUBLE = 157,
    TYPE_INT = 158,
    TYPE_LONG = 159,
    TYPE_FLOAT = 160,
    TYPE_CSTRING = 161,
    TYPE_STRING = 162,

    BEGIN_KD20_VIEWSAVE = 165,
    END_KD20_VIEWSAVE = 166,
    BEGIN_KD20_CHIPSAVE = 167,
    END_KD20_CHIPSAVE = 168,
    BEGIN_MCUSAVE = 169,
    END_MCUSAVE = 170,
    BEGIN_STATEDRIVEN_SAVE = 171,
    END_STATEDRIVEN_SAVE = 172,
    BEGIN_AUTOMATION_SAVE = 173,
    END_AUTOMATION_SAVE = 174,
    BEGIN_DESIGNRULE_SAVE = 175,
    END_DESIGNRULE_SAVE = 176,

    IPCHECKSUM = 214,

    EndOfTable = 9999, // id of the record that ends a table
    None = -1          // GetKeywordId of a text that is no keyword
};
} // namespace kw

// The keywords of a CAM module's header lines (MODULE_NAME:, MODULE_ID:, MODULE_TYPE:,
// CHIPVERSION:, KDVERSION:, MODULE_VERSION:, MODULE_SOURCE:, MODULE_APPROVAL:,
// MODULE_FUNCTION:, IPCHECKSUM:). The header runs from the MODULE: line to the first line whose
// first token is any other keyword; the CAM reader, the header record and the approval mark
// all take it so.
bool IsModuleHeaderKeyword(int id);

// The one shared keyword table (ended by the kw::EndOfTable record).
const KeywordRecord* SharedKeywordTable();

// Number of records of a table before its end record (the shared one by default).
std::size_t KeywordTableSize(const KeywordRecord* table = nullptr);

// The first record of the table with that id, or nullptr (never the end record).
const KeywordRecord* FindKeywordRecord(int id, const KeywordRecord* table = nullptr);

// The id of the record whose keyword equals the text exactly, or kw::None.
int FindKeywordId(const char* text, const KeywordRecord* table = nullptr);

// A hash index over a keyword table (same answers as the linear search: the
// first record of a spelling, the first record of an id). The table must
// outlive the index.
class KeywordIndex {
public:
    explicit KeywordIndex(const KeywordRecord* table);
    int FindId(std::string_view text) const;       // kw::None when none
    const KeywordRecord* FindRecord(int id) const; // nullptr when none
    const KeywordRecord* GetTable() const { return m_table; }

private:
    const KeywordRecord* m_table;
    std::unordered_map<std::string_view, int> m_byText;
    std::unordered_map<int, const KeywordRecord*> m_byId;
};

// The index of the shared table (built on first use).
const KeywordIndex& SharedKeywordIndex();
