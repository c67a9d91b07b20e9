// Second-family look-up table and counter: the chip-level control fields they share
// in aux bank 1. (The table's values reach banks 16 on through vLutValues.)
//
// CAM lines, tokens from 0:
//
//     LUT      <id> <mode> <3: "fromSAR"?> <4> <5: overwrite addresses ...> ... clock word
//     counter  <id> <mode> <step node> <4: "fastclock"?> ... clock word, phase word,
//              "resetCOUNT" <roll-over>, "resetCOMP" <reset node>, "configHalt"/"configRun"
//
// A mode word is "Mode0" to "Mode6", written as a three-bit number. Bit strings are
// set into a field from its lowest bit: the last character at the field's own
// address; a "1" sets its bit, a "0" leaves it.
//
// Overwrite address k (1 to 4) is 13 bits: the bank in "Lut_addr<k><0>" (8 bits) and
// the byte in "Lut_addr<k><8>" (5 bits).
#include "router/RouterNimb.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

namespace {

bool Has(const TokenArray& t, std::string_view word) {
    return FindStringInArray(t, word, 0);
}

// `value` as a string of `width` binary digits, most significant first.
std::string Bits(int value, int width) {
    std::string text;
    for (int i = width - 1; i >= 0; --i)
        text += ((value >> i) & 1) ? '1' : '0';
    return text;
}

// The three mode bits of "Mode0" to "Mode6", or empty.
std::string ModeBits(const std::string& word) {
    if (word.size() == 5 && word.compare(0, 4, "Mode") == 0 && word[4] >= '0' && word[4] <= '6')
        return Bits(word[4] - '0', 3);
    return std::string();
}

const TokenArray& LineOrEmpty(const TokenArray* line) {
    static const TokenArray kNoLine;
    return line ? *line : kNoLine;
}

} // namespace

// The LUT's SAR source and the counter's step source share "Lut_Synch_source"; their
// codes differ, and both set would add up to a third code.
void RouterNimb::SetLutSynchSource(std::string_view code) {
    if (!vmLutSynchSource.empty() && vmLutSynchSource != code) {
        ReportRoutingFailure(tags::kNimbLutSynchConflict);
        return;
    }
    vmLutSynchSource = code;
    SetAuxBits("Lut_Synch_source", code);
}

void RouterNimb::SetLutBits() {
    RouterTraceScope trace("RouterNimb:SetLutBits");
    const TokenArray& t = LineOrEmpty(vmLutTokens);
    SetAuxBits("Lut_Enable", "1");
    SetAuxBits("Lut_Sm_mode", ModeBits(TokenOrEmpty(t, 2)));
    if (Has(t, "fromSAR")) {
        SetAuxBits("Lut_Sar_or_ctr", "1");
        SetAuxBits("SAR_data_Enable", "1");
        SetLutSynchSource("0010");
    }
    const std::pair<const char*, const char*> fastClocks[] = {
        {"clock0", "0001"}, {"clock1", "0010"}, {"clock2", "0011"}, {"clock3", "0100"},
        {"clock4", "0101"}, {"clock5", "0110"}, {"Master", "1000"}};
    for (const auto& [word, code] : fastClocks)
        if (Has(t, word)) {
            SetAuxBits("Lut_Fastclk_select", code);
            break;
        }

    for (int k = 1; k <= 4; ++k) {
        const std::string& name = vmLutCapNames[k];
        if (name.empty())
            continue;
        if (name == "ADDRESS") {
            const std::size_t p = static_cast<std::size_t>(vmLutAddressTokenIndex[k]);
            if (t.size() < p + 3) {
                ReportRoutingFailure(tags::kNimbLutAddressShort);
            } else {
                vmLutCapBank[k] = TextToInt(t[p + 1]);
                vmLutCapByteAddr[k] = TextToInt(t[p + 2]);
            }
        } else if (vmLutCapBank[k] == -1 || vmLutCapByteAddr[k] == -1) {
            // A capacitor the CAB bits did not record has no address to overwrite.
            ReportRoutingFailure(tags::kNimbLutCapNotCaptured);
        }
        // -1 (no address) writes all ones.
        const std::string n = std::to_string(k);
        WriteAuxField("Lut_addr" + n + "<0>", vmLutCapBank[k], 8);
        WriteAuxField("Lut_addr" + n + "<8>", vmLutCapByteAddr[k], 5);
    }
}

void RouterNimb::SetCounterBits() {
    RouterTraceScope trace("RouterNimb:SetCounterBits");
    const TokenArray& t = LineOrEmpty(vmCounterTokens);
    SetAuxBits("Lut_Ctr_mode", ModeBits(TokenOrEmpty(t, 2)));

    // The slow clock: the first (clock, phase) pair the line holds, clocks in the
    // order of the table, phase 1 before phase 2.
    const std::pair<const char*, const char*> slowClocks[] = {
        {"clock0", "001"}, {"clock1", "010"}, {"clock2", "011"},  {"clock3", "100"},
        {"clock4", "101"}, {"clock5", "111"}, {"5toggle4", "110"}};
    bool slowClock = false;
    for (const auto& [word, code] : slowClocks) {
        for (const char* phase : {"phase1", "phase2"})
            if (Has(t, word) && Has(t, phase)) {
                SetAuxBits("Lut_Slowclk_select", code);
                if (std::string_view(phase) == "phase2")
                    SetAuxBits("Lut_Slowclk_invert", "1");
                slowClock = true;
                break;
            }
        if (slowClock)
            break;
    }
    if (!slowClock && TokenOrEmpty(t, 3) == vmCounterInfo.StepSourceNode &&
        TokenOrEmpty(t, 4) == "fastclock")
        SetCounterStepNodeBits();

    if (Has(t, "configHalt"))
        SetAuxBits("Lut_reset_mode", "01");
    if (Has(t, "configRun"))
        SetAuxBits("Lut_reset_mode", "11");
    int i = FindSubstringInArray(t, "resetCOUNT");
    if (i >= 0 && static_cast<std::size_t>(i) + 1 < t.size())
        SetAuxBits("Lut_ctr_Rollover", Bits(TextToInt(t[i + 1]) & 0xff, 8));
    if (Has(t, "resetCOMP"))
        SetCounterResetCOMPBits();
}

namespace {

// The code of a comparator source at hardware location 1 to 4: its CAB name's two
// digits as a number, plus `base` (4 for the step source, 1 for the reset source).
std::string ComparatorSourceCode(int location, int base) {
    const int digits[5] = {-1, 1, 3, 2, 0}; // CL01, CL11, CL10, CL00
    if (location < 1 || location > 4)
        return std::string();
    return Bits(digits[location] + base, 4);
}

} // namespace

void RouterNimb::SetCounterStepNodeBits() {
    RouterTraceScope trace("RouterNimb:SetCounterStepNodeBits ");
    const CounterInfo& c = vmCounterInfo;
    if (c.StepSourceKind == "Comp") {
        const std::string code = ComparatorSourceCode(c.StepSourceLocation, 4);
        if (code.empty()) {
            ReportRoutingFailure(tags::kNimbCounterStepSource);
            return;
        }
        SetLutSynchSource(code);
        SetCompPlusEnableAt(c.StepSourceLocation);
    } else if (int output = nimb::IOCellOutputCode(c.StepSourceNode); output >= 0) {
        SetLutSynchSource("0011");
        SetAuxBits("Fncdriver0_ctrlbits", Bits(output, 3));
    }
}

void RouterNimb::SetCounterResetCOMPBits() {
    RouterTraceScope trace("RouterNimb:SetCounterResetCOMPBits");
    const CounterInfo& c = vmCounterInfo;
    if (c.ResetSourceKind == "Comp") {
        const std::string code = ComparatorSourceCode(c.ResetSourceLocation, 1);
        if (code.empty()) {
            ReportRoutingFailure(tags::kNimbCounterResetSource);
            return;
        }
        SetAuxBits("Lut_reset_source", code);
        SetCompPlusEnableAt(c.ResetSourceLocation);
    } else if (int output = nimb::IOCellOutputCode(c.ResetSourceNode); output >= 0) {
        SetAuxBits("Lut_reset_source", "1010");
        SetAuxBits("Fncdriver0<5-3>_ctrlbits", Bits(output, 3));
    }
}

} // namespace router
