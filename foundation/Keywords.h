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

struct KeywordRecord {
    const char* keyword;   // exact, case-sensitive spelling
    int id;                // keyword id; kw::EndOfTable ends a table
    int paramCount;        // parameter count the formats check
    const char* usage;     // usage message (text of argument-count errors)
};

// Named keyword ids. Values are those of the specification where it fixes
// them; the others are this implementation's choice (see Keywords.cpp).
namespace kw {
enum : int {
    // CAM definition file (Part 4.101) and framing
    MODULE = 1,
    ENDMODULE = 2,
    KD20_VERSION = 3,
    MODULE_NAME = 4,
    MODULE_ID = 5,
    MODULE_TYPE = 6,
    TYPE_IOCELL = 7,          // IOCELL, INPUT_IO_CELL, OUTPUT_IO_CELL
    TYPE_IOCELL_NIMB = 8,     // IOCELL_NIMB
    TYPE_STANDARD = 9,        // STANDARD, NORMAL_IN_CHIP_MODULE
    TYPE_SIMULATION = 10,     // SIMULATION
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
    CIRCUIT = 25,
    ENDCIRCUIT = 26,
    NETLIST = 27,
    DIALOGITEMS = 56,
    ENDDIALOGITEMS = 57,
    DIALOGITEMLIST = 58,
    DIALOGEQUATIONS = 63,
    ENDDIALOGEQUATIONS = 64,
    ENDSIMEQUATIONS = 65,
    SIMEQUATIONS = 66,

    // C code section (Part 13.120)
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

    MINSTEP = 134,            // MINSTEP:, MINSTEP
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

    EndOfTable = 9999,        // id of the record that ends a table
    None = -1                 // GetKeywordId of a text that is no keyword
};
}  // namespace kw

// The one shared keyword table (ended by the kw::EndOfTable record).
const KeywordRecord* SharedKeywordTable();

// Number of records of a table before its end record (the shared one by default).
std::size_t KeywordTableSize(const KeywordRecord* table = nullptr);

// The first record of the table with that id, or nullptr (never the end record).
const KeywordRecord* FindKeywordRecord(int id, const KeywordRecord* table = nullptr);

// The id of the record whose keyword equals the text exactly, or kw::None.
int FindKeywordId(const char* text, const KeywordRecord* table = nullptr);
