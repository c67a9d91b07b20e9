// Second-family IO-cell netlist: one line per configured cell, turned into the bits
// of the cell's field in the chip-level (aux) map.
//
// Lines, tokens from 0 (token 0 the cell type, token 1 the cell for the analog ones):
//
//     KVx7Type1 <IOCell1..4> <mode words...>       complex analog cell, 24-bit field
//     KVx7Type2 <IOCell5..7> <mode words...>       simple analog cell, 8-bit field
//     KVx7Dout1|KVx7Dout2|KVx7Dout3 <words...>     digital output cell
//     KVx7RAMxfer <words...>                       RAM-transfer cell
//
// A mode matches when the line holds each of its words as a whole token and has its
// exact token count; the first mode in table order that matches is applied. A mode
// that "writes" stores every bit its cell kind owns (1 listed, 0 not); one that
// "sets" only sets the listed bits.
#include "router/RouterNimb.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

namespace {

bool Has(const TokenArray& t, std::string_view word) {
    return FindStringInArray(t, word, 0);
}

bool HasAll(const TokenArray& t, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (!Has(t, w))
            return false;
    return true;
}

bool HasClock(const TokenArray& t) {
    return ArrayContainsSubstring(t, "clock");
}

enum class After { Nothing, ClockSource, Chopper, SarOutput, OutputBlocks };

struct CellMode {
    std::vector<const char*> words; // held anywhere in the line
    const char* fixed[3];           // or tokens 2, 3, 4 exactly (null: not tested)
    bool sampled;                   // also holds a clock word and no "choppercell"
    std::size_t count;
    bool write;
    std::vector<int> bits;
    After after;
};

// Complex cells (KVx7Type1). A mode owns bits 4 to 7 and 9 to 23 of the field; bits 11
// to 13 are the clock source of the sampled ("hold") modes.
const std::vector<CellMode>& Type1Modes() {
    using A = After;
    static const std::vector<CellMode> modes = {
        {{"input", "bypass"}, {}, false, 4, true, {22}, A::Nothing},
        {{"input", "digital"}, {}, false, 4, true, {23}, A::Nothing},
        {{"input", "buffer", "differential"}, {}, false, 5, true, {18, 16, 9, 7, 6, 5}, A::Nothing},
        {{"input", "buffer", "inverted"}, {}, false, 5, true, {18, 16, 9, 7, 5, 4}, A::Nothing},
        {{"input", "buffer", "singleP"}, {}, false, 5, true, {18, 16, 9, 6, 5}, A::Nothing},
        {{"input", "buffer", "singleN"}, {}, false, 5, true, {18, 16, 9, 6, 5}, A::Nothing},
        {{"input", "filter", "differential"},
         {},
         false,
         5,
         true,
         {18, 16, 15, 9, 7, 6, 5, 4},
         A::Nothing},
        {{"input", "filter", "inverted"}, {}, false, 5, true, {18, 16, 15, 9, 7, 5}, A::Nothing},
        {{"input", "filter", "singleP"}, {}, false, 5, true, {18, 16, 15, 9, 6, 5, 4}, A::Nothing},
        {{"input", "filter", "singleN"}, {}, false, 5, true, {18, 16, 15, 9, 6, 5}, A::Nothing},
        {{"input", "hold", "differential", "phase1"},
         {},
         true,
         7,
         false,
         {18, 16, 14, 10, 9, 7, 6, 5, 4},
         A::ClockSource},
        {{"input", "hold", "inverted", "phase1"},
         {},
         true,
         7,
         false,
         {18, 16, 14, 10, 9, 7, 5},
         A::ClockSource},
        {{"input", "hold", "singleP", "phase1"},
         {},
         true,
         7,
         false,
         {18, 16, 14, 10, 9, 6, 5, 4},
         A::ClockSource},
        {{"input", "hold", "singleN", "phase1"},
         {},
         true,
         7,
         false,
         {18, 16, 14, 10, 9, 6, 5},
         A::ClockSource},
        {{"input", "hold", "differential", "phase2"},
         {},
         true,
         7,
         false,
         {18, 16, 14, 9, 7, 6, 5, 4},
         A::ClockSource},
        {{"input", "hold", "inverted", "phase2"},
         {},
         true,
         7,
         false,
         {18, 16, 14, 9, 7, 5},
         A::ClockSource},
        {{"input", "hold", "singleP", "phase2"},
         {},
         true,
         7,
         false,
         {18, 16, 14, 9, 6, 5, 4},
         A::ClockSource},
        {{"input", "hold", "singleN", "phase2"},
         {},
         true,
         7,
         false,
         {18, 16, 14, 9, 6, 5},
         A::ClockSource},
        {{}, {"input", "choppercell", "differential"}, false, 7, true, {}, A::Chopper},
        {{}, {"input", "choppercell", "inverted"}, false, 7, true, {7, 5, 4}, A::Chopper},
        {{}, {"input", "choppercell", "singleP"}, false, 7, true, {6, 5}, A::Chopper},
        {{}, {"input", "choppercell", "singleN"}, false, 7, true, {6, 5, 4}, A::Chopper},
        {{"output", "VMRout"}, {}, false, 4, true, {19}, A::Nothing},
        {{"output", "bypass"}, {}, false, 4, true, {20}, A::Nothing},
        {{"output", "digital"}, {}, false, 4, true, {21}, A::Nothing},
        {{"output", "buffer"}, {}, false, 4, true, {17, 16, 9}, A::Nothing},
        {{"output", "filter"}, {}, false, 4, false, {16, 15, 9, 7, 6, 5, 4}, A::Nothing},
        {{"output", "hold", "phase1"}, {}, true, 6, false, {17, 16, 14, 10, 9}, A::ClockSource},
        {{"output", "hold", "phase2"}, {}, true, 6, false, {17, 16, 14, 9}, A::ClockSource},
    };
    return modes;
}

// Simple cells (KVx7Type2): a mode owns all 8 bits. In the logic modes bit 7 marks the
// positive side used as input, 6 as output, 5 the negative side as input, 4 as output.
const std::vector<CellMode>& Type2Modes() {
    using A = After;
    static const std::vector<CellMode> modes = {
        {{"input", "bypass"}, {}, false, 4, true, {3}, A::Nothing},
        {{"output", "bypass"}, {}, false, 4, false, {}, A::SarOutput},
        {{"input", "choppercell"}, {}, false, 6, false, {}, A::Chopper},
        {{"output", "VMRout"}, {}, false, 4, true, {2}, A::Nothing},
        {{"output", "bypass"}, {}, false, 4, true, {3}, A::Nothing},
        {{"logic", "inP", "inN"}, {}, false, 5, true, {7, 5}, A::Nothing},
        {{"logic", "inP", "outN"}, {}, false, 7, true, {7, 4}, A::OutputBlocks},
        {{"logic", "outP", "inN"}, {}, false, 7, true, {6, 5}, A::OutputBlocks},
        {{"logic", "outP", "outN"}, {}, false, 9, true, {6, 4}, A::OutputBlocks},
    };
    return modes;
}

bool Matches(const CellMode& mode, const TokenArray& t) {
    if (t.size() != mode.count)
        return false;
    for (const char* w : mode.words)
        if (!Has(t, w))
            return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (mode.fixed[i] && TokenOrEmpty(t, 2 + i) != mode.fixed[i])
            return false;
    return !mode.sampled || (HasClock(t) && !Has(t, "choppercell"));
}

} // namespace

void RouterNimb::HandleIOCellNetlist() {
    RouterTraceScope trace("RouterNimb:HandleIOCellNetlist");
    std::vector<std::string> unused;
    for (const auto& l : *vtIOCellNetList) {
        if (!l || l->empty()) {
            ReportRoutingFailure(tags::kNimbIOCellLineEmpty);
            break;
        }
        const TokenArray& t = *l;
        const std::string& type = t[0];
        if (type == "KVx7Type1" || type == "KVx7Type2") {
            if (t.size() < 2)
                continue;
            // A complex cell's modes own 24 bits, a simple cell's 8: a line for a cell
            // without a field of that width (the chopper cell, which is set up through
            // the cell feeding it, or a cell of the other kind) would write into the
            // fields beside it. It is left out, and the user is told.
            vBankBit field;
            const int width = nimb::IOCellFieldWidth(t[1]);
            if (width != (type == "KVx7Type1" ? 24 : 8) ||
                !GetAuxRamMemoryMapBankBitAddress(t[1], field)) {
                std::string text;
                for (const std::string& token : t)
                    text += (text.empty() ? "" : " ") + token;
                unused.push_back(text);
                continue;
            }
            if (type == "KVx7Type1")
                HandleKVx7Type1(t, field);
            else
                HandleKVx7Type2(t, field);
        } else if (type == "KVx7Dout1") {
            HandleKVx7Dout1(t);
        } else if (type == "KVx7Dout2") {
            HandleKVx7Dout2(t);
        } else if (type == "KVx7Dout3") {
            HandleKVx7Dout3(t);
        } else if (type == "KVx7RAMxfer") {
            HandleKVx7RAMxfer(t);
        }
    }
    if (!unused.empty())
        Notify(RouterMessageKind::Warning, IOCellLinesNotUsedText(unused));
}

// The chopper, fed by this cell: bit 7 of "ChopperGainLpwrupEtc" powers it up, then
// its clock, gain and input.
void RouterNimb::SetChopper(const TokenArray& line) {
    vBankBit field;
    GetAuxRamMemoryMapBankBitAddress("ChopperGainLpwrupEtc", field);
    SetFieldBit(field, 7);
    SetChopperClockBits(line, field);
    SetChopperGain(line, field);
    SetChopperRouteIn(line, field);
}

void RouterNimb::HandleKVx7Type1(const TokenArray& line, vBankBit field) {
    RouterTraceScope trace("RouterNimb:HandleKVx7Type1");
    for (const CellMode& mode : Type1Modes()) {
        if (!Matches(mode, line))
            continue;
        if (mode.write)
            for (int bit = 4; bit <= 23; ++bit)
                if (bit != 8)
                    StoreRamBit(field.Bank, field.BitAddress + bit, 0);
        for (int bit : mode.bits)
            SetFieldBit(field, bit);
        if (mode.after == After::ClockSource)
            SetComplexIOclockSourceSelect(line, field);
        else if (mode.after == After::Chopper)
            SetChopper(line);
        return;
    }
}

void RouterNimb::HandleKVx7Type2(const TokenArray& line, vBankBit field) {
    RouterTraceScope trace("RouterNimb:HandleKVx7Type2");
    const std::string& cell = TokenOrEmpty(line, 1);
    const std::string* sar = cell == "IOCell5"   ? &vmIOCell5SarSource
                             : cell == "IOCell6" ? &vmIOCell6SarSource
                             : cell == "IOCell7" ? &vmIOCell7SarSource
                                                 : nullptr;
    for (const CellMode& mode : Type2Modes()) {
        if (!Matches(mode, line))
            continue;
        // Only a cell driven by a SAR output takes the SAR-output mode.
        if (mode.after == After::SarOutput && (!sar || sar->empty()))
            continue;
        if (mode.write)
            WriteField(field, 0, 0, 8);
        for (int bit : mode.bits)
            SetFieldBit(field, bit);
        if (mode.after == After::Chopper)
            SetChopper(line);
        else if (mode.after == After::OutputBlocks)
            SetSioblkBitsDetermineLocPolarity(line);
        else if (mode.after == After::SarOutput)
            SetSarOutputCell(field, *sar);
        return;
    }
}

// A simple cell carrying the SAR output of the CAB at `location`: bits 7 to 2 set and
// the CAB name's two digits in bits 1 and 0, and that CAB's "SARRawOut".
void RouterNimb::SetSarOutputCell(const vBankBit& field, const std::string& location) {
    const int h =
        location == "CL01" || location == "CL11" || location == "CL10" || location == "CL00"
            ? GetLocationCode(location)
            : 0;
    if (h == 0) {
        ReportRoutingFailure(tags::kNimbSarOutputSource);
        return;
    }
    const int digits = (location[2] - '0') * 2 + (location[3] - '0');
    for (int bit = 0; bit < 8; ++bit)
        if (bit >= 3 || (digits >> bit) & 1)
            SetFieldBit(field, bit);
    const int cab = vmCabCompassCMCabNumCorrelation[h];
    vBankBit at;
    if (cab >= 1 && cab <= 4 && GetCabMemoryMapBankBitAddress("SARRawOut", cab, at))
        SetRamBit(at.Bank, at.BitAddress);
}

// ---- Digital output cells --------------------------------------------------------------

namespace {

// A digital output cell's source: its word, the five-bit code and whether the mode
// needs an exact token count of 3 (the constant and comparator sources).
struct DoutSource {
    const char* word;
    int code;
    bool threeTokens;
};

constexpr DoutSource kDoutSources[] = {
    {"low", 30, true},     {"high", 29, true},     {"comparator", 0, true}, {"clock0", 10, false},
    {"clock1", 11, false}, {"clock2", 12, false},  {"clock3", 13, false},   {"clock4", 14, false},
    {"clock5", 15, false}, {"execute", 24, false}, {"autonull", 27, false},
};

struct DoutMode {
    bool off = false;
    const DoutSource* source = nullptr; // null: no mode matched
    bool invert = false;
};

// The modes in table order: "off" (cells 2 and 3, two tokens), then each source with
// "noninvert" and then "invert".
DoutMode FindDoutMode(const TokenArray& t, bool offAllowed) {
    DoutMode mode;
    if (offAllowed && Has(t, "off") && t.size() == 2) {
        mode.off = true;
        return mode;
    }
    for (const DoutSource& s : kDoutSources)
        for (bool invert : {false, true})
            if (Has(t, s.word) && Has(t, invert ? "invert" : "noninvert") &&
                (!s.threeTokens || t.size() == 3)) {
                mode.source = &s;
                mode.invert = invert;
                return mode;
            }
    return mode;
}

bool IsComparator(const DoutMode& m) {
    return m.source && std::string_view(m.source->word) == "comparator";
}

} // namespace

// Cell 1 (7 bits): 1, invert, source.
void RouterNimb::HandleKVx7Dout1(const TokenArray& line) {
    RouterTraceScope trace("RouterNimb:HandleKVx7Dout1");
    vBankBit field;
    GetAuxRamMemoryMapBankBitAddress("KVx7Dout1", field);
    DoutMode mode = FindDoutMode(line, false);
    if (!mode.source)
        return;
    WriteField(field, 0, 0x40 | (mode.invert ? 0x20 : 0) | mode.source->code, 7);
    if (IsComparator(mode))
        SetKVx7Dout_cfgBits(line, field);
}

// Cell 2 (8 bits): invert, 0, 1, source; "off" 01000000.
void RouterNimb::HandleKVx7Dout2(const TokenArray& line) {
    RouterTraceScope trace("RouterNimb:HandleKVx7Dout2");
    vBankBit field;
    GetAuxRamMemoryMapBankBitAddress("KVx7Dout2", field);
    DoutMode mode = FindDoutMode(line, true);
    if (mode.off) {
        WriteField(field, 0, 0x40, 8);
    } else if (mode.source) {
        WriteField(field, 0, (mode.invert ? 0x80 : 0) | 0x20 | mode.source->code, 8);
        if (IsComparator(mode))
            SetKVx7Dout_cfgBits(line, field);
    }
}

// Cell 3 (8 bits, its invert flag in "Memsetup_invert"): the source in bits 4 to 0;
// bits 7 to 5 are 000 when the cell is off, else 111 (also when no mode matched).
void RouterNimb::HandleKVx7Dout3(const TokenArray& line) {
    RouterTraceScope trace("RouterNimb:HandleKVx7Dout3");
    vBankBit field, invert;
    GetAuxRamMemoryMapBankBitAddress("KVx7Dout3", field);
    GetAuxRamMemoryMapBankBitAddress("Memsetup_invert", invert);
    DoutMode mode = FindDoutMode(line, true);
    if (mode.off) {
        WriteField(field, 0, 0, 5);
        WriteField(invert, 0, 0, 1);
    } else if (mode.source) {
        if (IsComparator(mode))
            SetKVx7Dout_cfgBits(line, field);
        else
            WriteField(field, 0, mode.source->code, 5);
        WriteField(invert, 0, mode.invert ? 1 : 0, 1);
    }
    WriteField(field, 5, mode.off ? 0 : 7, 3);
}

// The comparator driving a digital output cell: its CAB's code in bits 4 to 0 and the
// CAB's "CompPlusEnable".
void RouterNimb::SetKVx7Dout_cfgBits(const TokenArray& line, const vBankBit& field) {
    RouterTraceScope trace("RouterNimb:SetKVx7Dout_cfgBits");
    const std::string& type = TokenOrEmpty(line, 0);
    const std::string source = type == "KVx7Dout1"   ? vmDigitalIn1Source
                               : type == "KVx7Dout2" ? vmDigitalIn2Source
                               : type == "KVx7Dout3" ? vmDigitalIn3Source
                                                     : std::string();
    const int code = source == "CL00"   ? 1
                     : source == "CL01" ? 2
                     : source == "CL10" ? 3
                     : source == "CL11" ? 4
                                        : 0;
    if (code == 0)
        return;
    WriteField(field, 0, code, 5);
    SetCompPlusEnableAt(GetLocationCode(source));
}

// ---- RAM-transfer cell -------------------------------------------------------------------

namespace {

struct RamXferMode {
    std::initializer_list<const char*> words;
    std::size_t count;
    bool lut;
    int bits; // "Execute_cfgbits"
    int synchUpdate2;
    bool trigger, arm;
};

const RamXferMode kRamXferModes[] = {
    {{"immediate"}, 2, false, 0, 0, false, false},
    {{"clockSynch"}, 2, false, 1 << 11, 1, false, false},
    {{"trigger"}, 2, false, (1 << 10) | (1 << 9) | (1 << 1) | 1, 0, true, false},
    {{"trigger", "arm"}, 3, false, (1 << 10) | (1 << 9), 0, true, true},
    {{"immediate"}, 2, true, 1 << 9, 0, false, false},
    {{"clockSynch"}, 2, true, (1 << 11) | (1 << 9), 1, false, false},
    {{"trigger"}, 2, true, (1 << 10) | (1 << 9) | (1 << 2) | 1, 0, true, false},
    {{"trigger", "arm"}, 3, true, (1 << 10) | (1 << 9), 0, true, true},
};

} // namespace

void RouterNimb::HandleKVx7RAMxfer(const TokenArray& line) {
    RouterTraceScope trace("RouterNimb:HandleKVx7RAMxfer");
    vBankBit execute, synch1, synch2;
    GetAuxRamMemoryMapBankBitAddress("Execute_cfgbits", execute);
    GetAuxRamMemoryMapBankBitAddress("Synch_update1", synch1);
    GetAuxRamMemoryMapBankBitAddress("Synch_update2", synch2);
    for (const RamXferMode& mode : kRamXferModes) {
        if (line.size() != mode.count || mode.lut != vmLutUsed || !HasAll(line, mode.words))
            continue;
        WriteField(execute, 0, mode.bits, 14);
        WriteField(synch1, 0, 0, 1);
        WriteField(synch2, 0, mode.synchUpdate2, 1);
        if (mode.trigger)
            HandleKVx7RAMxferTriggerArm("Trigger", line, execute);
        if (mode.arm)
            HandleKVx7RAMxferTriggerArm("Arm", line, execute);
        return;
    }
}

// The trigger's source in bits 7 to 4 of "Execute_cfgbits", the arm's in bits 3 to 0:
// a comparator's CAB (15 minus the CAB name's digits as a number), or an IO-cell
// output (0110, the output in "Fncdriver1_ctrlbits").
void RouterNimb::HandleKVx7RAMxferTriggerArm(std::string_view which, const TokenArray&,
                                             const vBankBit& field) {
    RouterTraceScope trace("RouterNimb:HandleKVx7RAMxferTriggerArm");
    const bool trigger = which == "Trigger";
    const std::string& source = trigger ? vmRamXferTriggerSource : vmRamXferArmSource;
    const int d = trigger ? 4 : 0;
    vBankBit driver;
    GetAuxRamMemoryMapBankBitAddress("Fncdriver1_ctrlbits", driver);
    const bool cab = source == "CL00" || source == "CL01" || source == "CL10" || source == "CL11";
    if (cab) {
        WriteField(field, d, 15 - ((source[2] - '0') * 2 + (source[3] - '0')), 4);
        SetCompPlusEnableAt(GetLocationCode(source));
    } else if (int output = nimb::IOCellOutputCode(source); output >= 0) {
        WriteField(field, d, 6, 4);
        WriteField(driver, 0, output, 3);
    }
}

} // namespace router
