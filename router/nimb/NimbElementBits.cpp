// Second-family element writers: the CAB-side fields of the op-amps, the comparator,
// an LSB switch bank's decoder code and the oscillator start-up, and the chip-level
// fields of the IO cells that the IO-cell handlers use (clock source, chopper, output
// blocks).
//
// Every bit is a field of the CAB or aux map plus an offset: bit +n of a field is n
// addresses above its lowest bit, in its bank. A code "written LSB-first" puts its
// last character at bit +0.
//
// CAM lines, tokens from 0:
//
//     opamp  <id> <out> <in> ... "power1|2|3" ... "<..chop..>" <clock word>
//     comp   <id> <out> <in> <4: clock word, "none" or second input> <5> <6> ...
//            phase token: 6 with a second input, else 5
#include "router/RouterNimb.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

#include <cctype>

namespace router {

namespace {

bool Has(const TokenArray& t, std::string_view word) {
    return FindStringInArray(t, word, 0);
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The clock number of "clock0" to "clock5", else -1.
int ClockWordNumber(std::string_view word) {
    return IsClockWord(word) ? word.back() - '0' : -1;
}

struct DecoderCode {
    const char* node;
    const char* code; // most significant digit first
};

// The four-bit code that connects an LSB switch bank to a node (LI-k is 15 - k).
constexpr DecoderCode kLsbDecoderCodes[] = {
    {"LI-0", "1111"},     {"LI-1", "1110"},     {"LI-2", "1101"},   {"LI-3", "1100"},
    {"LI-4", "1011"},     {"LI-5", "1010"},     {"LI-6", "1001"},   {"LI-7", "1000"},
    {"RGIM-Out", "0110"}, {"LGIM-Out", "0111"}, {"PosRef", "0101"}, {"NegRef", "0100"},
    {"OA1Out", "0011"},   {"OA2Out", "0010"},   {"SigGnd", "0001"},
};

} // namespace

// ---- Bit helpers ---------------------------------------------------------------------

void RouterNimb::SetFieldBit(const vBankBit& field, int offset) {
    int address = field.BitAddress + offset;
    if (field.Bank >= 0 && field.Bank < kRamBanks && address >= 0 && address < kBitsPerBank)
        SetRamBit(field.Bank, address);
}

// Stores the low `width` bits of `value` from bit +firstBit of the field, lowest first.
void RouterNimb::WriteField(const vBankBit& field, int firstBit, int value, int width) {
    for (int i = 0; i < width; ++i)
        StoreRamBit(field.Bank, field.BitAddress + firstBit + i, (value >> i) & 1);
}

void RouterNimb::WriteAuxField(std::string_view name, int value, int width) {
    vBankBit field;
    if (GetAuxRamMemoryMapBankBitAddress(name, field))
        WriteField(field, 0, value, width);
}

// "CompPlusEnable" of the CAB placed at hardware location 1 to 4, when one is.
void RouterNimb::SetCompPlusEnableAt(int location) {
    if (location < 1 || location > 4)
        return;
    int cab = vmCabCompassCMCabNumCorrelation[location];
    vBankBit at;
    if (cab >= 1 && cab <= 4 && GetCabMemoryMapBankBitAddress("CompPlusEnable", cab, at))
        SetRamBit(at.Bank, at.BitAddress);
}

// ---- CAB-side writers --------------------------------------------------------------

// One bit of "OscStart" per CAB location: +0 CL00, +1 CL01, +2 CL10, +3 CL11.
void RouterNimb::SetOscillatorStartUpBits(vCab& cab) {
    RouterTraceScope trace("RouterNimb:SetOscillatorStartUpBits");
    GetAuxRamMemoryMapBankBitAddress("OscStart", vmBankBitScratch);
    const std::string code = GetCabHwLocationCode(cab.vCabNum);
    const char* codes[] = {"00", "01", "10", "11"};
    for (int offset = 0; offset < 4; ++offset)
        if (code == codes[offset])
            SetFieldBit(vmBankBitScratch, offset);
}

void RouterNimb::SetLSB_Decoder_Control_CodeBits(std::string_view node, int bank, int bitAddress) {
    RouterTraceScope trace("RouterNimb:SetLSB_Decoder_Control_CodeBits");
    for (const DecoderCode& row : kLsbDecoderCodes) {
        if (node != row.node)
            continue;
        std::string_view code = row.code;
        for (int i = 0; i < 4; ++i)
            StoreRamBit(bank, bitAddress + i, code[code.size() - 1 - i] == '1' ? 1 : 0);
    }
}

// The op-amp field ("OA1" or "OA2"): power code at +0 to +2, chopper at +3 (the first
// chopper clock, NOL4) or +4 (another clock, NOL5); the NOL selector and the chopper
// clock enable of that clock.
void RouterNimb::SetOpAmpBits(vtComponent& opAmp, int cab) {
    RouterTraceScope trace("RouterNimb:SetOpAmpBits");
    if (!GetCabMemoryMapBankBitAddress(opAmp.vtInstanceID, cab, vmBankBitScratch))
        return;
    const vBankBit field = vmBankBitScratch;
    static const TokenArray kNoLine;
    const TokenArray& t = opAmp.vtTokens ? *opAmp.vtTokens : kNoLine;
    const char* power = Has(t, "power1")   ? "101"
                        : Has(t, "power2") ? "111"
                        : Has(t, "power3") ? "001"
                                           : nullptr;
    if (!power) {
        Notify(RouterMessageKind::Warning, kOpAmpPowerProblemText);
        power = "101";
    }
    for (int i = 0; i < 3; ++i)
        if (power[2 - i] == '1')
            SetFieldBit(field, i);

    int chop = FindSubstringInArray(t, "chop");
    if (chop < 0)
        return;
    const std::string clock = TokenOrEmpty(t, static_cast<std::size_t>(chop) + 1);
    int nol = 4;
    if (vmOpAmpChopperClock.empty())
        vmOpAmpChopperClock = clock;
    else if (vmOpAmpChopperClock != clock)
        nol = 5;
    SetFieldBit(field, nol == 4 ? 3 : 4);
    const char* nolCodes[] = {"0110", "0111", "1000", "1001"}; // clock0 to clock3
    int k = ClockWordNumber(clock);
    if (k < 0 || k > 3)
        return;
    if (GetCabMemoryMapBankBitAddress(nol == 4 ? "NOL4_SEL" : "NOL5_SEL", cab, vmBankBitScratch))
        for (int i = 0; i < 4; ++i)
            if (nolCodes[k][3 - i] == '1')
                SetFieldBit(vmBankBitScratch, i);
    if (GetAuxRamMemoryMapBankBitAddress("En_ccclk" + std::to_string(k), vmBankBitScratch))
        SetFieldBit(vmBankBitScratch, 0);
}

// The comparator field ("Comparator", 24 bits); only 1s are written.
void RouterNimb::SetCompBits(std::string_view, vtComponent& comp, int compClockFlag,
                             int compClockSelection, int, int, int) {
    RouterTraceScope trace("RouterNimb:SetCompBits");
    if (!comp.vtTokens || comp.vtTokens->size() < 5) {
        ReportRoutingFailure(tags::kNimbCompBitsShort);
        return;
    }
    const TokenArray& t = *comp.vtTokens;
    vBankBit field;
    if (!GetCabMemoryMapBankBitAddress("Comparator", comp.vtCMCabID, field))
        return;
    auto set = [&](std::initializer_list<int> offsets) {
        for (int offset : offsets)
            SetFieldBit(field, offset);
    };
    if (Has(t, "hyst0"))
        set({0, 1});
    else if (Has(t, "hyst1"))
        set({0, 1, 6});
    const bool dualInput = !IsClockWord(t[4]) && Upper(t[4]) != "NONE";
    if (dualInput)
        set({0, 1, 5});
    if (Has(t, "referenceOut"))
        set({0, 1, 2});
    if (Has(t, "invertOut"))
        set({0, 1, 3, 4});
    if (Has(t, "pulseOut"))
        set({0, 1, 7});
    if (TokenOrEmpty(t, dualInput ? 6 : 5) == "phase1")
        set({8});
    // The clock selection leaves the flag at 0 or 1 and the selection at 0 to 2, so
    // the bits of flag 2 and 3 and of selection 3 stay clear.
    if (compClockFlag == 2)
        set({10});
    if (compClockFlag == 3)
        set({12});
    if (compClockSelection == 2)
        set({11});
    if (compClockSelection == 3)
        set({13});
    int m = FindSubstringInArray(t, "synchronous");
    if (m >= 0) {
        const std::string& edge = TokenOrEmpty(t, static_cast<std::size_t>(m) + 2);
        const std::string& sense = TokenOrEmpty(t, static_cast<std::size_t>(m) + 3);
        if (edge == "synch1" && sense == "synchPos")
            set({14});
        else if (edge == "synch1" && sense == "synchNeg")
            set({14, 15});
        else if (edge == "synch2" && sense == "synchPos")
            set({9, 14});
        else if (edge == "synch2" && sense == "synchNeg")
            set({9, 14, 15});
    }
    if (Has(t, "SAR"))
        set({16});
    if (Has(t, "ZC"))
        set({18});
    else if (Has(t, "ZCRF"))
        set({19});
    else if (Has(t, "PD"))
        set({20});
    else if (Has(t, "PDAnalog"))
        set({20, 21});
    else if (Has(t, "CR"))
        set({20, 22});
    else if (Has(t, "CRAnalog"))
        set({20, 21, 22});
    comp.vtRamBank = field.Bank;
    comp.vtBitAddress = field.BitAddress;
}

// ---- Chip-level writers of the IO cells ------------------------------------------------

// The clock of a sampled complex IO cell: its number in bits +11 to +13.
void RouterNimb::SetComplexIOclockSourceSelect(const TokenArray& line, const vBankBit& field) {
    RouterTraceScope trace("RouterNimb:SetComplexIOclockSourceSelect");
    for (int k = 0; k <= 5; ++k)
        if (Has(line, "clock" + std::to_string(k))) {
            WriteField(field, 11, k, 3);
            return;
        }
}

// "ChopperClock": one of six bits for clock0 to clock5 (token 5), all clear for NONE.
void RouterNimb::SetChopperClockBits(const TokenArray& line, vBankBit& field) {
    RouterTraceScope trace("RouterNimb:SetChopperClockBits");
    GetAuxRamMemoryMapBankBitAddress("ChopperClock", field);
    const std::string& word = TokenOrEmpty(line, 5);
    int k = ClockWordNumber(word);
    if (k >= 0)
        WriteField(field, 0, 1 << k, 6);
    else if (word == "NONE")
        WriteField(field, 0, 0, 6);
}

// The chopper's gain code at +3 to +6 of "ChopperGainLpwrupEtc": its token 6 on a
// type-1 cell, 5 on a type-2 cell.
void RouterNimb::SetChopperGain(const TokenArray& line, vBankBit& field) {
    RouterTraceScope trace("RouterNimb:SetChopperGain");
    GetAuxRamMemoryMapBankBitAddress("ChopperGainLpwrupEtc", field);
    std::size_t index = Has(line, "KVx7Type1") ? 6 : Has(line, "KVx7Type2") ? 5 : 0;
    if (index == 0 || index >= line.size()) {
        ReportRoutingFailure(tags::kNimbChopperGain);
        return;
    }
    const std::pair<const char*, int> gains[] = {{"0", 0x0},  {"10", 0x1}, {"20", 0x2}, {"30", 0x6},
                                                 {"40", 0xa}, {"50", 0xb}, {"60", 0xf}};
    for (const auto& [gain, code] : gains)
        if (line[index] == gain)
            WriteField(field, 3, code, 4);
}

// "ChopperRouteIn": which cell feeds the chopper (token 1).
void RouterNimb::SetChopperRouteIn(const TokenArray& line, vBankBit& field) {
    RouterTraceScope trace("RouterNimb:SetChopperRouteIn");
    GetAuxRamMemoryMapBankBitAddress("ChopperRouteIn", field);
    const std::string& cell = TokenOrEmpty(line, 1);
    int code = cell == "IOCell4" ? 1 : cell == "IOCell7" ? 2 : cell == "IOCell3" ? 3 : 0;
    for (int i = 0; i < 2; ++i)
        if (code & (1 << i))
            SetFieldBit(field, i);
}

// The output blocks of IO cells 5 to 7: IO cell 5 uses blocks 4 (outN) and 5 (outP),
// IO cell 6 blocks 2 and 3, IO cell 7 blocks 0 and 1.
void RouterNimb::SetSioblkBitsDetermineLocPolarity(const TokenArray& line) {
    RouterTraceScope trace("RouterNimb:SetSioblkBitsDetermineLocPolarity");
    for (const char* polarity : {"outN", "outP"}) {
        if (!Has(line, polarity))
            continue;
        const bool n = std::string_view(polarity) == "outN";
        const char* block = Has(line, "IOCell5")   ? (n ? "Sioblk4_ctrlbits" : "Sioblk5_ctrlbits")
                            : Has(line, "IOCell6") ? (n ? "Sioblk2_ctrlbits" : "Sioblk3_ctrlbits")
                            : Has(line, "IOCell7") ? (n ? "Sioblk0_ctrlbits" : "Sioblk1_ctrlbits")
                                                   : nullptr;
        vBankBit field;
        if (block && GetAuxRamMemoryMapBankBitAddress(block, field))
            SetComparatorOptions(line, field, polarity);
    }
}

namespace {

// Output-block control byte, stored whole:
//
//     bit  7   6        5   4..0
//          1   invert   1   source: clock<k> 10+k, execute 25, high 28,
//                                   comparator 1..4 by its CAB (CL00, CL01, CL10, CL11)
int ControlByte(bool invert, int source) {
    return 0x80 | (invert ? 0x40 : 0) | 0x20 | source;
}

} // namespace

// The source and the inversion word follow the first token holding the polarity word.
void RouterNimb::SetComparatorOptions(const TokenArray& line, const vBankBit& block,
                                      std::string_view polarity) {
    RouterTraceScope trace("RouterNimb:SetComparatorOptions");
    const std::size_t m = static_cast<std::size_t>(FindSubstringInArray(line, polarity) + 1);
    const std::string& source = TokenOrEmpty(line, m);
    const std::string& inversion = TokenOrEmpty(line, m + 1);
    if (source == "comparator") {
        SetSioblkBitsDetermineComparatorOptions(line, block, polarity);
        return;
    }
    int code = IsClockWord(source)   ? 10 + ClockWordNumber(source)
               : source == "execute" ? 25
               : source == "high"    ? 28
                                     : -1;
    if (code >= 0 && (inversion == "invert" || inversion == "noninvert"))
        WriteField(block, 0, ControlByte(inversion == "invert", code), 8);
}

// A comparator drives the block: input In1 of the cell for outP, In2 for outN.
void RouterNimb::SetSioblkBitsDetermineComparatorOptions(const TokenArray& line,
                                                         const vBankBit& block,
                                                         std::string_view polarity) {
    RouterTraceScope trace("RouterNimb:SetSioblkBitsDetermineComparatorOptions");
    const std::size_t m = static_cast<std::size_t>(FindSubstringInArray(line, polarity) + 1);
    const std::string& inversion = TokenOrEmpty(line, m + 1);
    const bool outP = polarity == "outP";
    const std::string& cell = TokenOrEmpty(line, 1);
    std::string source;
    if (cell == "IOCell5")
        source = outP ? vmIOCell5In1CompSource : vmIOCell5In2CompSource;
    else if (cell == "IOCell6")
        source = outP ? vmIOCell6In1CompSource : vmIOCell6In2CompSource;
    else if (cell == "IOCell7")
        source = outP ? vmIOCell7In1CompSource : vmIOCell7In2CompSource;
    const int code = source == "CL00"   ? 1
                     : source == "CL01" ? 2
                     : source == "CL10" ? 3
                     : source == "CL11" ? 4
                                        : 0;
    if (code != 0)
        SetCompPlusEnableAt(GetLocationCode(source));
    if (inversion == "invert" || inversion == "noninvert")
        WriteField(block, 0, ControlByte(inversion == "invert", code), 8);
}

} // namespace router
