// Element bits of the first family: the decoder control code of a capacitor's
// bottom-plate (LSB) switch bank, the comparator and the op-amps of a CAB, and the
// chip's look-up table. The second family's router replaces all of them.
//
// CAM lines, tokens from 0 (the type word is token 0):
//
//     comp  <id> <out> <in> <4: clock or second input> <5> <6> <7> ...   options from 5 on
//     LUT   <id> <2: "fromSAR"/"fromCounter"> <3: clock word> <4: overwrite addresses ...>
//
// The look-up table's two overwrite addresses are 13-bit fields of the chip-level
// bits: a 5-bit byte number from "LUT_first_address<0>" and an 8-bit bank number from
// "LUT_first_address<5>" (likewise "LUT_second_address"), found through
// GetAuxRamMemoryMapBankBitAddress.
//
// A comparator whose token 4 is no clock word ("clock0" to "clock3") and not "none"
// in any case has two inputs; its hysteresis is token 7 instead of token 6. A paired
// comparator line without token 4 is a routing failure.
#include "router/Router.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

#include <cctype>

namespace router {

namespace {

struct DecoderCode {
    const char* node;
    const char* code; // most significant digit first
};

// The five-bit code that connects an LSB switch bank to a node.
constexpr DecoderCode kLsbDecoderCodes[] = {
    {"LGIM-Out", "11111"}, {"RGIM-Out", "11110"}, {"LI-N1", "11101"},  {"LI-NE1", "11100"},
    {"LI-E1", "11011"},    {"LI-SE1", "11010"},   {"LI-S1", "11001"},  {"LI-SW1", "11000"},
    {"LI-W1", "10111"},    {"LI-NW1", "10110"},   {"SigGnd", "10101"}, {"PosRef", "10100"},
    {"RB2", "10100"},      {"OA1Out", "10011"},   {"OA2Out", "10010"}, {"NegRef", "10001"},
    {"LI-N2", "10000"},    {"LI-NE2", "01111"},   {"LI-E2", "01110"},  {"LI-SE2", "01101"},
    {"LI-S2", "01100"},    {"LI-SW2", "01011"},   {"LI-W2", "01010"},  {"LI-NW2", "01001"},
};

// The comparator's bit block: 15 cells from its map entry ("Comp").
constexpr int kCompBlockBits = 15;

bool IsNumber(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

bool InImage(int bank, int bitAddress) {
    return bank >= 0 && bank < kRamBanks && bitAddress >= 0 && bitAddress < kBitsPerBank;
}

} // namespace

void Router::StoreRamBit(int bank, int bitAddress, int value) {
    if (InImage(bank, bitAddress))
        vmRamImage[bank][bitAddress] = value;
}

void Router::SetLSB_Decoder_Control_CodeBits(std::string_view node, int bank, int bitAddress) {
    RouterTraceScope trace("Router:SetLSB_Decoder_Control_CodeBits");
    for (const DecoderCode& row : kLsbDecoderCodes) {
        if (node != row.node)
            continue;
        std::string_view code = row.code;
        // Digit i counted from the right goes to cell bitAddress + i.
        for (int i = 0; i < 5; ++i)
            StoreRamBit(bank, bitAddress + i, code[code.size() - 1 - i] == '1' ? 1 : 0);
    }
}

void Router::SetCompBits(std::string_view, vtComponent& comp, int compClockFlag,
                         int compClockSelection, int upperBank, int lowerBank, int) {
    RouterTraceScope trace("Router:SetCompBits");
    if (!comp.vtTokens || comp.vtTokens->size() < 5) {
        ReportRoutingFailure(tags::kCompBitsShort);
        return;
    }
    const TokenArray& t = *comp.vtTokens;
    const std::string& input2 = t[4];
    std::string upper = input2;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    bool dualInput = input2 != "clock0" && input2 != "clock1" && input2 != "clock2" &&
                     input2 != "clock3" && upper != "NONE";

    // A line that ends before its hysteresis token has none.
    const std::string& h = TokenOrEmpty(t, dualInput ? 7 : 6);
    int v = IsNumber(h) ? TextToInt(h) : 0;
    int hysteresis = 0;
    if (v == 38 || h == "hyst1")
        hysteresis |= 1;
    if (v == 74 || h == "hyst2")
        hysteresis |= 2;
    if (v == 110 || h == "hyst3")
        hysteresis = 3;

    int bank = -1, base = 0;
    for (const vBitInfo& entry : vmCabMemoryMap)
        if (entry.Description == comp.vtInstanceID) {
            bank = entry.Bank == 1 ? upperBank : lowerBank;
            base = entry.BitAddress;
            break;
        }
    if (bank < 0 || !InImage(bank, base) || !InImage(bank, base + kCompBlockBits - 1))
        return;

    auto option = [&](std::string_view name) { return FindStringInArray(t, name, 5); };
    auto setIf = [&](int offset, bool condition) {
        if (condition)
            vmRamImage[bank][base + offset] = 1;
    };
    setIf(0, option("ZC"));
    setIf(1, option("synchNeg"));
    setIf(2, option("synchronous"));
    setIf(3, option("PD"));
    setIf(4, option("invertOut"));
    setIf(5, option("invertOut"));
    setIf(6, compClockSelection == 2);
    setIf(7, option("synch2"));
    vmRamImage[bank][base + 8] = (hysteresis >> 1) & 1;
    vmRamImage[bank][base + 9] = hysteresis & 1;
    setIf(10, option("SAR"));
    setIf(11, option("phase1"));
    // The clock selection leaves the flag at 0 or 1, so this cell stays clear.
    setIf(12, compClockFlag == 2);
    setIf(13, dualInput);
    setIf(14, !FindStringInArray(t, "PD", 7));

    comp.vtRamBank = bank;
    comp.vtBitAddress = base;
}

void Router::SetOpAmpBits(vtComponent& opAmp, int cab) {
    RouterTraceScope trace("Router:SetOpAmpBits");
    if (cab < 1 || cab > 4)
        return;
    vCab& record = *vmCabs[cab - 1];
    for (const vBitInfo& entry : vmCabMemoryMap) {
        if (entry.Description != opAmp.vtInstanceID)
            continue;
        if (entry.BitAddress < 0 || entry.BitAddress + 2 >= kBitsPerBank)
            return;
        auto& staging = entry.Bank == 1 ? record.vmUpperStaging : record.vmLowerStaging;
        if (entry.Bank != 0 && entry.Bank != 1)
            return;
        for (int i = 0; i < 3; ++i)
            staging[entry.BitAddress + i] = 1;
        return;
    }
}

void Router::ReadLutAddressSlot(int slot) {
    const TokenArray* t = vmLutTokens;
    std::size_t p = static_cast<std::size_t>(vmLutAddressTokenIndex[slot]);
    if (!t || vmLutAddressTokenIndex[slot] < 0 || t->size() < p + 3) {
        ReportRoutingFailure(tags::kLutAddressShort);
        return;
    }
    vmLutCapBank[slot] = TextToInt((*t)[p + 1]);
    vmLutCapByteAddr[slot] = TextToInt((*t)[p + 2]);
}

void Router::SetLutBits() {
    RouterTraceScope trace("Router:SetLutBits");
    auto set = [&](const std::string& name) {
        vBankBit at;
        if (GetAuxRamMemoryMapBankBitAddress(name, at) && InImage(at.Bank, at.BitAddress))
            SetRamBit(at.Bank, at.BitAddress);
    };
    // The low `width` bits of `value`, lowest first, from the named entry on; -1
    // stores all ones.
    auto store = [&](const char* name, int value, int width) {
        vBankBit at;
        if (!GetAuxRamMemoryMapBankBitAddress(name, at))
            return;
        for (int i = 0; i < width; ++i)
            StoreRamBit(at.Bank, at.BitAddress + i, (value >> i) & 1);
    };

    set("LUT_en");
    static const TokenArray kNoLine;
    const TokenArray& t = vmLutTokens ? *vmLutTokens : kNoLine;
    // The line names its source and its clock; without them the table cannot run.
    if (t.size() < 4)
        ReportRoutingFailure(tags::kLutLineShort);
    if (t.size() >= 3) {
        if (t[2] == "fromCounter")
            set("LUT counter select");
        else if (t[2] == "fromSAR")
            set("SAR_rd_en_enable");
    }
    if (t.size() >= 4)
        set("fast clock select - " + t[3]);

    // Overwrite addresses: "ADDRESS" <bank> <byte> is read here; a capacitor keeps
    // the byte and bank the CAB bits pass captured; an empty first slot stays -1 and
    // an empty second slot repeats the first.
    // A capacitor name that the CAB bits never met (no capacitor of the table's
    // sub-netlist has it) has no byte to overwrite.
    auto checkCaptured = [&](int slot) {
        const std::string& name = vmLutCapNames[slot];
        if (!name.empty() && name != "ADDRESS" && vmLutCapBank[slot] == -1)
            ReportRoutingFailure(tags::kLutCapNotCaptured);
    };
    if (vmLutCapNames[1] == "ADDRESS")
        ReadLutAddressSlot(1);
    checkCaptured(1);
    store("LUT_first_address<5>", vmLutCapBank[1], 8);
    store("LUT_first_address<0>", vmLutCapByteAddr[1], 5);
    if (vmLutCapNames[2] == "ADDRESS") {
        ReadLutAddressSlot(2);
    } else if (vmLutCapNames[2].empty()) {
        vmLutCapBank[2] = vmLutCapBank[1];
        vmLutCapByteAddr[2] = vmLutCapByteAddr[1];
    }
    checkCaptured(2);
    store("LUT_second_address<5>", vmLutCapBank[2], 8);
    store("LUT_second_address<0>", vmLutCapByteAddr[2], 5);
}

} // namespace router
