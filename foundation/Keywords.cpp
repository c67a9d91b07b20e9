// The shared keyword table of every text format of the suite (CAM definitions,
// circuit-file blocks, netlists, C code sections). Ids that the file formats fix
// keep their numbers; the others are ours. Add new records before the end
// record and give the new ids names in Keywords.h.
#include "foundation/Keywords.h"

#include <cstring>

namespace {

// Order matters here. Every walk stops at the first record whose id is kw::EndOfTable, so a record
// placed after it would not be found. Among records that share an id, lookups by id return the
// first: 127 gives "PLIMITS:", while "PLIMTS:" still reads as 127. The colon belongs to the
// spelling, so "counter" (139) and "COUNTER:" (140) are separate keywords. Parameter counts are
// stored but not checked in this file; the 5 of POLYLINE: is a colour plus two x, y pairs.
const KeywordRecord kTable[] = {
    // ---- CAM definition file: framing and header ----
    {"MODULE:", kw::MODULE, 0, "FMT: MODULE: does not require any parameters"},
    {"ENDMODULE:", kw::ENDMODULE, 0, "ENDMODULE: does not require any parameters"},
    {"KD20_VERSION:", kw::KD20_VERSION, 1, "KD20_VERSION: requires 1 parameter"},
    {"MODULE_NAME:", kw::MODULE_NAME, 1, "MODULE_NAME:\trequires one parameter"},
    {"MODULE_ID:", kw::MODULE_ID, 1, "MODULE_ID:\t\trequires one parameter"},
    {"MODULE_TYPE:", kw::MODULE_TYPE, 1, "MODULE_TYPE:\trequires one parameter"},
    {"IOCELL", kw::TYPE_IOCELL, 0, "no parameters required "},
    {"INPUT_IO_CELL", kw::TYPE_IOCELL, 0, "no parameters required "},
    {"OUTPUT_IO_CELL", kw::TYPE_IOCELL, 0, "no parameters required "},
    {"IOCELL_NIMB", kw::TYPE_IOCELL_NIMB, 0, "no parameters required "},
    {"STANDARD", kw::TYPE_STANDARD, 0, "no parameters required "},
    {"NORMAL_IN_CHIP_MODULE", kw::TYPE_STANDARD, 0, "no parameters required "},
    {"SIMULATION", kw::TYPE_SIMULATION, 0, "no parameters required "},
    {"CHIPVERSION:", kw::CHIPVERSION, 1, "CHIPVERSION: requires one or more parameters"},
    {"KDVERSION:", kw::KDVERSION, 1, "KDVERSION: requires one  parameter"},
    {"MODULE_VERSION:", kw::MODULE_VERSION, 1, "MODULE_VERSION: requires one parameter"},
    {"MODULE_SOURCE:", kw::MODULE_SOURCE, 1, "MODULE_SOURCE: requires one parameter"},
    {"MODULE_APPROVAL:", kw::MODULE_APPROVAL, 1, "MODULE_APPROVAL: requires one parameter"},
    {"MODULE_FUNCTION:", kw::MODULE_FUNCTION, 1, "MODULE_FUNCTION: requires one parameter"},

    // ---- CAM sections ----
    {"SYMBOL:", kw::SYMBOL, 0, "SYMBOL: does not require any parameters"},
    {"ENDSYMBOL:", kw::ENDSYMBOL, 0, "ENDSYMBOL: does not require any parameters"},
    {"BITMAP:", kw::BITMAP, 1, "BITMAP: requires one parameter, the name of the bitmap"},
    {"ENDBITMAP:", kw::ENDBITMAP, 0, "ENDBITMAP: does not require any parameters"},
    {"LINEDRAWING:", kw::LINEDRAWING, 1,
     "LINEDRAWING: requires one parameter, the name of the Line"},
    {"ENDLINEDRAWING:", kw::ENDLINEDRAWING, 0, "ENDLINEDRAWING: does not require any parameters"},
    {"POLYLINE:", kw::POLYLINE, 5, "POLYLINE: requires a color and at least 2 x, y pairs"},
    {"TEXT:", kw::TEXT, 5, "TEXT: requires Color x y scale \"text\""},

    // ---- Symbol bitmaps ----
    {"BEGIN_BITMAP_FILE_HEADER:", kw::BEGIN_BITMAP_FILE_HEADER, 0,
     "BEGIN_BITMAP_FILE_HEADER: does not require any parameters"},
    {"END_BITMAP_FILE_HEADER:", kw::END_BITMAP_FILE_HEADER, 0,
     "END_BITMAP_FILE_HEADER: does not require any parameters"},
    {"BEGIN_BITMAPINFOHEADER:", kw::BEGIN_BITMAPINFOHEADER, 0,
     "BEGIN_BITMAPINFOHEADER: does not require any parameters"},
    {"END_BITMAPINFOHEADER:", kw::END_BITMAPINFOHEADER, 0,
     "END_BITMAPINFOHEADER: does not require any parameters"},
    {"BEGIN_BITMAP_COLOR_MAP_TABLE:", kw::BEGIN_BITMAP_COLOR_MAP_TABLE, 0,
     "BEGIN_BITMAP_COLOR_MAP_TABLE: does not require any parameters"},
    {"END_BITMAP_COLOR_MAP_TABLE:", kw::END_BITMAP_COLOR_MAP_TABLE, 0,
     "END_BITMAP_COLOR_MAP_TABLE: does not require any parameters"},
    {"BEGIN_BITMAP_DATA:", kw::BEGIN_BITMAP_DATA, 0,
     "BEGIN_BITMAP_DATA: does not require any parameters"},
    {"END_BITMAP_DATA:", kw::END_BITMAP_DATA, 0,
     "END_BITMAP_DATA: does not require any parameters"},
    {"INSERT_BITMAP:", kw::INSERT_BITMAP, 1,
     "INSERT_BITMAP: requires 1 parameter, the path of a .bmp file"},
    {"CIRCUIT:", kw::CIRCUIT, 0, "CIRCUIT: does not require any parameters"},
    {"ENDCIRCUIT:", kw::ENDCIRCUIT, 0, "ENDCIRCUIT: does not require any parameters"},
    {"NETLIST:", kw::NETLIST, 1, "NETLIST: requires one parameter, the name of the netlist"},

    // ---- Netlists ----
    {"ENDNETLIST:", kw::ENDNETLIST, 0, "ENDNETLIST: does not require any parameters"},
    {"SUBNET:", kw::SUBNET, 0, "SUBNET: does not require any parameters"},
    {"ENDSUBNET:", kw::ENDSUBNET, 0, "ENDSUBNET: does not require any parameters"},
    {"INPUT:", kw::INPUT, 6, "INPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"NULL_INPUT:", kw::NULL_INPUT, 6, "NULL_INPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"OUTPUT:", kw::OUTPUT, 6, "OUTPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"SAR_OUTPUT:", kw::SAR_OUTPUT, 6, "SAR_OUTPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"VDC_OUTPUT:", kw::VDC_OUTPUT, 6, "VDC_OUTPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"COMP_OUTPUT:", kw::COMP_OUTPUT, 6, "COMP_OUTPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"COMPA_OUTPUT:", kw::COMPA_OUTPUT, 6, "COMPA_OUTPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"COMP1_INPUT:", kw::COMP1_INPUT, 6, "COMP1_INPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"COMP2_INPUT:", kw::COMP2_INPUT, 6, "COMP2_INPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"SAR_INPUT:", kw::SAR_INPUT, 6, "SAR_INPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"COMPBUS_INPUT:", kw::COMPBUS_INPUT, 6,
     "COMPBUS_INPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"CHIP_OUTPUT:", kw::CHIP_OUTPUT, 6, "CHIP_OUTPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"IOCELL_INPUT:", kw::IOCELL_INPUT, 6, "IOCELL_INPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"DIGITALBUS_INPUT:", kw::DIGITALBUS_INPUT, 6,
     "DIGITALBUS_INPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"CHIP_INPUT:", kw::CHIP_INPUT, 6, "CHIP_INPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"DIGITAL_OUTPUT:", kw::DIGITAL_OUTPUT, 6,
     "DIGITAL_OUTPUT: name 1/0 1/0 top/bottom/left/right x y"},
    {"SUBNETINPUT:", kw::SUBNETINPUT, 1, "SUBNETINPUT: requires 1 parameter, the name of the node"},
    {"SUBNETOUTPUT:", kw::SUBNETOUTPUT, 1,
     "SUBNETOUTPUT: requires 1 parameter, the name of the node"},
    {"DIALOGITEMS:", kw::DIALOGITEMS, 0, "DIALOGITEMS: requires 1 parameter, the name of the list"},
    {"ENDDIALOGITEMS:", kw::ENDDIALOGITEMS, 0, "ENDDIALOGITEMS: does not require any parameters"},
    {"DIALOGITEMLIST:", kw::DIALOGITEMLIST, 1,
     "DIALOGITEMLIST: requires 1 parameter, the name of the list"},

    // ---- Dialog items ----
    {"ENDDIALOGITEMLIST:", kw::ENDDIALOGITEMLIST, 0,
     "ENDDIALOGITEMLIST: does not require any parameters"},
    {"VALUE:", kw::VALUE, 4,
     "VALUE: requires 4 parameters \"Name\" \"Description\" value \"limits\""},
    {"RADIO:", kw::RADIO, 2,
     "RADIO: requires \"Name\" \"Description\" Choice1 \"Choice2\"...\"Choicen\""},
    {"READONLY:", kw::READONLY, 0, "READONLY: does not require any parameters"},
    {"GRAY:", kw::GRAY, 0, "GRAY: does not require any parameters"},
    {"LUT:", kw::LUT, 1, "LUT: requires parameters, the name of the look-up table and its values"},
    {"SARLUT:", kw::SARLUT, 1,
     "SARLUT: requires parameters, the name of the look-up table and its values"},
    {"DIALOGEQUATIONS:", kw::DIALOGEQUATIONS, 0,
     "DIALOGEQUATIONS:: does not require any parameters"},
    {"ENDDIALOGEQUATIONS:", kw::ENDDIALOGEQUATIONS, 0,
     "ENDDIALOGEQUATIONS: does not require any parameters"},
    {"ENDSIMEQUATIONS:", kw::ENDSIMEQUATIONS, 0,
     "ENDSIMEQUATIONS: does not require any parameters"},
    {"SIMEQUATIONS:", kw::SIMEQUATIONS, 0, "SIMEQUATIONS: does not require any parameters"},

    // ---- C code section ----
    {"CCODE:", kw::CCODE, 0, "CCODE: does not require any parameters"},
    {"ENDCCODE:", kw::ENDCCODE, 0, "ENDCCODE: does not require any parameters"},
    {"CODEGROUP:", kw::CODEGROUP, 0, "CODEGROUP: does not require any parameters"},
    {"ENDCODEGROUP:", kw::ENDCODEGROUP, 0, "ENDCODEGROUP: does not require any parameters"},
    {"FUNCTIONSET:", kw::FUNCTIONSET, 0, "FUNCTIONSET: does not require any parameters"},
    {"ENDFUNCTIONSET:", kw::ENDFUNCTIONSET, 0, "ENDFUNCTIONSET: does not require any parameters"},
    {"UTLFUNCTIONS:", kw::UTLFUNCTIONS, 0, "UTLFUNCTIONS: does not require any parameters"},
    {"ENDUTLFUNCTIONS:", kw::ENDUTLFUNCTIONS, 0,
     "ENDUTLFUNCTIONS: does not require any parameters"},
    {"FUNCTIONS:", kw::FUNCTIONS, 0, "FUNCTIONS: does not require any parameters"},
    {"ENDFUNCTIONS:", kw::ENDFUNCTIONS, 0, "ENDFUNCTIONS: does not require any parameters"},
    {"FUNCTION:", kw::FUNCTION, 1, "FUNCTION: requires 1 parameter"},
    {"ENDFUNCTION:", kw::ENDFUNCTION, 0, "ENDFUNCTION: does not require any parameters"},
    {"DESCRIPTION:", kw::DESCRIPTION, 0, "DESCRIPTION: does not require any parameters"},
    {"ENDDESCRIPTION:", kw::ENDDESCRIPTION, 0, "ENDDESCRIPTION: does not require any parameters"},
    {"BODY:", kw::BODY, 0, "BODY: does not require any parameters"},
    {"ENDBODY:", kw::ENDBODY, 0, "ENDBODY: does not require any parameters"},
    {"MCUSTATE:", kw::MCUSTATE, 0, "MCUSTATE: does not require any parameters"},
    {"ENDMCUSTATE:", kw::ENDMCUSTATE, 0, "ENDMCUSTATE: does not requre any parameters"},

    // ---- Notes ----
    {"NOTES:", kw::NOTES, 0, "NOTES: does not require any parameters"},
    {"ENDNOTES:", kw::ENDNOTES, 0, "ENDNOTES: does not require any parameters"},
    {"NOTETEXT:", kw::NOTETEXT, 1,
     "NOTETEXT: Requires 1 parameter, example NOTETEXT: \"identifier\""},
    {"ENDNOTETEXT:", kw::ENDNOTETEXT, 0, "ENDNOTETEXT: does not require any parameters"},

    // ---- Saved-variable blocks (docs/file-formats.md) ----
    {"SAVED_VARIABLES:", kw::SAVED_VARIABLES, 1,
     "SAVED_VARIABLES: Requires 1 parameter, example SAVED_VARIABLES: \"name\""},
    {"ENDSAVED_VARIABLES:", kw::ENDSAVED_VARIABLES, 0,
     "ENDSAVED_VARIABLES: does not require any parameters"},
    {"INTEGER_VARIABLE:", kw::INTEGER_VARIABLE, 1,
     "INTEGER_VARIABLE: requires 1 parameter, the value"},
    {"DOUBLE_VARIABLE:", kw::DOUBLE_VARIABLE, 1,
     "DOUBLE_VARIABLE: requires 1 parameter, the value"},
    {"STRING_VARIABLE:", kw::STRING_VARIABLE, 1, "STRING_VARIABLE: requires 1 parameter, the text"},
    {"LONG_VARIABLE:", kw::LONG_VARIABLE, 1, "LONG_VARIABLE: requires 1 parameter, the value"},
    {"STRING_VARIABLE_MULTI:", kw::STRING_VARIABLE_MULTI, 1,
     "STRING_VARIABLE_MULTI: requires 1 parameter, the first piece of the text"},
    {"STRING_VARIABLE_MULTI_CONT:", kw::STRING_VARIABLE_MULTI_CONT, 1,
     "STRING_VARIABLE_MULTI_CONT: requires 1 parameter, the next piece of the text"},
    {"VARIABLES_CHECKSUM:", kw::VARIABLES_CHECKSUM, 1,
     "VARIABLES_CHECKSUM: requires 1 parameter, the checksum"},

    // ---- Circuit file blocks ----
    {"START_KV20_COMPOUND_WIRES:", kw::START_KV20_COMPOUND_WIRES, 0,
     "START_KV20_COMPOUND_WIRES: does not require any parameters"},
    {"END_KV20_COMPOUND_WIRES:", kw::END_KV20_COMPOUND_WIRES, 0,
     "END_KV20_COMPOUND_WIRES: does not require any parameters"},
    {"START_KV20_WIRE_MESH:", kw::START_KV20_WIRE_MESH, 0,
     "START_KV20_WIRE_MESH: does not require any parameters"},
    {"END_KV20_WIRE_MESH:", kw::END_KV20_WIRE_MESH, 0,
     "END_KV20_WIRE_MESH: does not require any parameters"},
    {"CLOCKA:", kw::CLOCKA, 0, "CLOCKA: does not require any parameters"},
    {"CLOCKB:", kw::CLOCKB, 0, "CLOCKB: does not require any parameters"},
    {"CLOCKC:", kw::CLOCKC, 0, "CLOCKC: does not require any parameters"},
    {"CLOCKD:", kw::CLOCKD, 0, "CLOCKD: does not require any parameters"},
    {"CLOCKE:", kw::CLOCKE, 0, "CLOCKE: does not require any parameters"},
    {"CLOCKF:", kw::CLOCKF, 0, "CLOCKF: does not require any parameters"},

    // ---- Simulation step and variables, revision history ----
    {"MINSTEP:", kw::MINSTEP, 0, " "},
    {"MINSTEP", kw::MINSTEP, 0, " "},
    {"SIMSTEP:", kw::SIMSTEP, 1, "SIMSTEP: requires 1 argument either MINSTEP: or FROMCLOCK: "},
    {"FROMCLOCK:", kw::FROMCLOCK, 0, " "},
    // ---- Netlist clocks ----
    {"CHOPFROMCLOCKA:", kw::CHOPFROMCLOCKA, 0, "CHOPFROMCLOCKA: does not require any parameters"},
    {"CHOPFROMCLOCKB:", kw::CHOPFROMCLOCKB, 0, "CHOPFROMCLOCKB: does not require any parameters"},
    {"CHOPFROMCLOCKC:", kw::CHOPFROMCLOCKC, 0, "CHOPFROMCLOCKC: does not require any parameters"},
    {"CHOPFROMCLOCKD:", kw::CHOPFROMCLOCKD, 0, "CHOPFROMCLOCKD: does not require any parameters"},
    {"CLOCKRATIO:", kw::CLOCKRATIO, 3,
     "CLOCKRATIO: requires 3 parameters, two clocks and the ratio"},
    {"DEPENDENCE:", kw::DEPENDENCE, 1,
     "DEPENDENCE: requires one or more of CLOCKA CLOCKB CLOCKC CLOCKD POWER NONE"},

    // ---- Replies of the dialog equations ----
    {"CAPACITOR:", kw::CAPACITOR, 2, "CAPACITOR: requires 2 parameters, name and value"},
    {"PLIMITS:", kw::PLIMITS, 3, "PLIMITS: requires 3 parameters, name, lower and upper limit"},
    {"PLIMTS:", kw::PLIMITS, 3, "PLIMITS: requires 3 parameters, name, lower and upper limit"},
    {"REQUESTEDVALUE:", kw::REQUESTEDVALUE, 2,
     "REQUESTEDVALUE: requires 2 parameters, name and value"},
    {"SUBSTITUTE:", kw::SUBSTITUTE, 2,
     "SUBSTITUTE: requires 2 parameters, the text and its replacement"},
    {"DONOTSIMULATE:", kw::DONOTSIMULATE, 0, "DONOTSIMULATE: does not require any parameters"},
    {"MCUGROUP:", kw::MCUGROUP, 1, "MCUGROUP: requires 1 parameter, the code group name"},
    {"counter", kw::COUNTER_WORD, 0, " "},
    {"COUNTER:", kw::COUNTER, 2, "COUNTER: requires 2 parameters, name and value"},
    {"LUT_VALUE:", kw::LUT_VALUE, 1, "LUT_VALUE: requires the look-up table text"},
    {"LUT_LOAD:", kw::LUT_LOAD, 1, "LUT_LOAD: requires the look-up table text"},

    {"IP_REVISION_HISTORY:", kw::IP_REVISION_HISTORY, 0, ""},
    {"END_IP_REVISION_HISTORY:", kw::END_IP_REVISION_HISTORY, 0, ""},
    {"IP_REVISION_ENTRY:", kw::IP_REVISION_ENTRY, 1,
     "IP_REVISION_HISTORY: requires one parameter: the three digit CAM version number"},
    {"END_IP_REVISION_ENTRY:", kw::END_IP_REVISION_ENTRY, 0, ""},
    {"SIMVARIABLES:", kw::SIMVARIABLES, 0, "SIMVARIABLES: does not require any parameters"},
    {"ENDSIMVARIABLES:", kw::ENDSIMVARIABLES, 0, "ENDSIMVARIABLES does not require any parameters"},
    {"INTNAME:", kw::INTNAME, 0, "INTNAME: does not require any parameters"},
    {"DOUBLENAME:", kw::DOUBLENAME, 0, "DOUBLENAME: does not require any parameters"},
    {"DOUBLEARRAY:", kw::DOUBLEARRAY, 3, "DOUBLEARRAY: requires 3 parametres Name size fill"},

    // ---- Type words of declarations ----
    {"double", kw::TYPE_DOUBLE, 0, " "},
    {"int", kw::TYPE_INT, 0, " "},
    {"long", kw::TYPE_LONG, 0, " "},
    {"float", kw::TYPE_FLOAT, 0, " "},
    {"CString", kw::TYPE_CSTRING, 0, " "},
    {"string", kw::TYPE_STRING, 0, " "},

    // ---- Circuit file sections ----
    {"BEGIN_KD20_VIEWSAVE:", kw::BEGIN_KD20_VIEWSAVE, 0,
     "BEGIN_KD20_VIEWSAVE: does not require any parameters"},
    {"END_KD20_VIEWSAVE:", kw::END_KD20_VIEWSAVE, 0,
     "END_KD20_VIEWSAVE: does not require any parameters"},
    {"BEGIN_KD20_CHIPSAVE:", kw::BEGIN_KD20_CHIPSAVE, 0,
     "BEGIN_KD20_CHIPSAVE: does not require any parameters"},
    {"END_KD20_CHIPSAVE:", kw::END_KD20_CHIPSAVE, 0,
     "END_KD20_CHIPSAVE: does not require any parameters"},
    {"BEGIN_MCUSAVE:", kw::BEGIN_MCUSAVE, 0, "BEGIN_MCUSAVE: does not require any parameters"},
    {"END_MCUSAVE:", kw::END_MCUSAVE, 0, "END_MCUSAVE: does not require any parameters"},
    {"BEGIN_STATEDRIVEN_SAVE:", kw::BEGIN_STATEDRIVEN_SAVE, 0,
     "BEGIN_STATEDRIVEN_SAVE: does not require any parameters"},
    {"END_STATEDRIVEN_SAVE:", kw::END_STATEDRIVEN_SAVE, 0,
     "END_STATEDRIVEN_SAVE: does not require any parameters"},
    {"BEGIN_AUTOMATION_SAVE:", kw::BEGIN_AUTOMATION_SAVE, 0,
     "BEGIN_AUTOMATION_SAVE: does not require any parameters"},
    {"END_AUTOMATION_SAVE:", kw::END_AUTOMATION_SAVE, 0,
     "END_AUTOMATION_SAVE: does not require any parameters"},
    {"BEGIN_DESIGNRULE_SAVE:", kw::BEGIN_DESIGNRULE_SAVE, 0,
     "BEGIN_DESIGNRULE_SAVE: does not require any parameters"},
    {"END_DESIGNRULE_SAVE:", kw::END_DESIGNRULE_SAVE, 0,
     "END_DESIGNRULE_SAVE: does not require any parameters"},

    {"IPCHECKSUM:", kw::IPCHECKSUM, 1, "IPCHECKSUM: Requires 1 parameter IPCHECKSUM: value"},

    // ---- end of the table: not a keyword ----
    {"", kw::EndOfTable, 0, ""},
};

} // namespace

// Hands out the array itself, not a copy, so the pointer stays valid for the whole run. Its
// address also serves as a mark: FindKeywordRecord and FindKeywordId recognise the shared table by
// it and switch to the hash index. The pointer carries no length, so stop at the end record or ask
// KeywordTableSize.
const KeywordRecord* SharedKeywordTable() {
    return kTable;
}

// Walks the whole table on each call, so keep the result when a loop needs it. It counts records,
// not distinct ids: the three spellings of id 7 count as three. The number is also the index of
// the end record, and a table with nothing but an end record gives 0.
std::size_t KeywordTableSize(const KeywordRecord* table) {
    if (!table)
        table = kTable;
    std::size_t n = 0;
    // The id alone ends the walk, so a record with a null keyword is counted like the others. A
    // table without an end record would send the loop past the array.
    while (table[n].id != kw::EndOfTable)
        ++n;
    return n;
}

// Fills both maps in one pass in table order; emplace leaves an existing entry alone, which keeps
// the first record. IOCELL, INPUT_IO_CELL and OUTPUT_IO_CELL share id 7, so m_byText gets three
// entries that give 7 and m_byId gets one, pointing to the IOCELL record. No text or record is
// copied: the keys view the table's own characters and the values point at its records, so the
// table must also stay unchanged while the index is in use. Null picks the shared table.
KeywordIndex::KeywordIndex(const KeywordRecord* table) : m_table(table ? table : kTable) {
    // The end record enters neither map, so looking up id 9999 finds nothing.
    for (const KeywordRecord* r = m_table; r->id != kw::EndOfTable; ++r) {
        // A string_view cannot be built from a null pointer, so a record without a keyword gets no
        // text entry. It is still entered by id below, so FindRecord can return a record whose
        // keyword is null.
        if (r->keyword)
            m_byText.emplace(std::string_view(r->keyword), r->id); // first spelling wins
        // Assigning with m_byId[r->id] = r instead would let the last record win, and id 127 would
        // then give "PLIMTS:".
        m_byId.emplace(r->id, r);                                  // first record of an id wins
    }
}

// Compares length and characters, without trimming or folding case: "SYMBOL:" gives 17, while
// "symbol:" and "SYMBOL" give kw::None. The text need not end in a zero byte, so a token inside a
// longer line can be looked up without copying it.
int KeywordIndex::FindId(std::string_view text) const {
    auto it = m_byText.find(text);
    // A miss is an ordinary answer, not an error. No record of the shared table has the id
    // kw::None (-1), so a miss cannot be mistaken for a hit; a caller's own table should leave
    // that id unused too.
    return it == m_byText.end() ? kw::None : it->second;
}

// The result points into the table the index was built on: it lives as long as that table and is
// not the caller's to free. In the shared table kw::None and kw::EndOfTable have no entry, so test
// for nullptr before reading the usage text.
const KeywordRecord* KeywordIndex::FindRecord(int id) const {
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

// The index lives inside the function, so it is ready even when the first call comes from the
// initialisation of a static object in another source file. kTable holds only literals and
// constants and is in place before such code runs.
const KeywordIndex& SharedKeywordIndex() {
    // The language has one thread build a local static while others wait, and later lookups only
    // read the maps. If building throws, for instance for lack of memory, the next call tries
    // again.
    static const KeywordIndex index(kTable);
    return index;
}

// Takes one of two routes to the same answer: the hash index for the shared table, a linear search
// for a caller's table. The choice goes by address, so a copy of the shared table is searched
// linearly, and the record returned then lies in the copy.
const KeywordRecord* FindKeywordRecord(int id, const KeywordRecord* table) {
    if (!table || table == kTable)
        return SharedKeywordIndex().FindRecord(id);
    // The loop below stops before comparing the end record and would give nullptr as well; this
    // spares the walk.
    if (id == kw::EndOfTable)
        return nullptr;
    // Searching from the front returns the first record of an id, as the index does. The cost
    // grows with the record's position; for many lookups in one table, build a KeywordIndex over
    // it once.
    for (const KeywordRecord* r = table; r->id != kw::EndOfTable; ++r)
        if (r->id == id)
            return r;
    return nullptr;
}

// Gives an id that FindKeywordRecord accepts, but the round trip may change the spelling:
// "OUTPUT_IO_CELL" gives 7, and 7 gives the "IOCELL" record. Keep the original text where it must
// be written back as it was.
int FindKeywordId(const char* text, const KeywordRecord* table) {
    // This check must come first: both routes below read the text up to its terminating zero, one
    // by turning it into a string_view and one through strcmp, and neither accepts a null pointer.
    if (!text)
        return kw::None;
    if (!table || table == kTable)
        return SharedKeywordIndex().FindId(text);
    // The keyword pointer is tested before strcmp, so a record without a keyword is passed over.
    // The end record is not compared, whatever its text.
    for (const KeywordRecord* r = table; r->id != kw::EndOfTable; ++r)
        if (r->keyword && std::strcmp(r->keyword, text) == 0)
            return r->id;
    return kw::None;
}

// Works on ids, so a token must first go through a lookup by text. False covers two cases a caller
// has to tell apart: another keyword, which ends the header, and kw::None, a token that is no
// keyword, which by the rule in Keywords.h does not end it.
bool IsModuleHeaderKeyword(int id) {
    // The ids are listed singly because they form no range: 4 to 16 would also take in 7 to 10,
    // the type words such as IOCELL and STANDARD, and would miss IPCHECKSUM at 214.
    switch (id) {
    case kw::MODULE_NAME:
    case kw::MODULE_ID:
    case kw::MODULE_TYPE:
    case kw::CHIPVERSION:
    case kw::KDVERSION:
    case kw::MODULE_VERSION:
    case kw::MODULE_SOURCE:
    case kw::MODULE_APPROVAL:
    case kw::MODULE_FUNCTION:
    case kw::IPCHECKSUM:
        return true;
    // MODULE: (1), ENDMODULE: (2) and KD20_VERSION: (3) land here. So does a newly added keyword
    // until it gets a case above; a header line that starts with it would then end the header
    // early.
    default:
        return false;
    }
}
