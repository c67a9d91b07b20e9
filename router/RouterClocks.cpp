// Clock selection of a CAB and the hooks of the modules that reach beyond it: a
// successive-approximation converter ("SAR"), a look-up table ("LUT") and a
// "counter". Shared by both families; where they differ, vmChipFamily decides.
//
// CAM lines, tokens from 0 (the type word is token 0):
//
//     SAR      <id> <out> <in> <clock A> <clock B> <.> <"signed">     clocks -> SelClk1, SelClk2
//     LUT      <id> <2> <3> <4: overwrite addresses ...>              first family
//     LUT      <id> <2> <3> <4> <5: overwrite addresses ...>          second family
//     counter  <id> <2> <step> <"resetCOMP"> <reset node>
//     comp     <id> <out> <in> <4> <5> <6> <7 .. 10>                  clocks in 4, 5 and 7 to 10
//
// The LUT reads from the SAR when its token 2 (first family) or 3 (second) is
// "fromSAR". An overwrite address is one token naming a CAM capacitor, or the three
// tokens "ADDRESS" <bank> <byte>.
//
// A clock number is the last character of a clock token read as a decimal digit.
// The numbers only name bits ("Select core clock 2 as Selclk1") and pick rows of
// the second family's selector table, so a number without a bit sets nothing.
#include "router/Router.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

#include <algorithm>
#include <cctype>

namespace router {

namespace {

bool IsClockToken(std::string_view token) {
    return token.size() >= 5 && token.substr(0, 5) == "clock";
}

int ClockNumber(std::string_view token) {
    return token.empty() ? 0 : TextToInt(token.substr(token.size() - 1));
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Second family: the bits set from a CAB's "CAB-NOL_SEL<j>" entry to route core clock
// 0 to 5 to selected clock j, as offsets from the entry's bit address.
constexpr int kNolSelOffsets[6][4] = {{2, 3, -1, -1}, {0, 2, 3, -1},  {1, 2, 3, -1},
                                      {0, 1, 2, 3},   {1, 3, -1, -1}, {0, 1, 3, -1}};

// Failure tags of the look-up table's third and fourth overwrite address.
const char* LutSlotTag(int slot, bool address) {
    if (slot == 3)
        return address ? tags::kLutSlot3Addr : tags::kLutSlot3Cap;
    return address ? tags::kLutSlot4Addr : tags::kLutSlot4Cap;
}

} // namespace

void Router::SetCabDirectBit(int cab, std::string_view name) {
    vBankBit at;
    if (GetCabMemoryMapBankBitAddress(name, cab, at))
        SetRamBit(at.Bank, at.BitAddress);
}

void Router::SetCabSelectedClksEtc(int cab, CabClockHooks& hooks, int upperBank, int lowerBank) {
    RouterTraceScope trace("Router:SetCabSelectedClksEtc");
    if (cab < 1 || cab > 4)
        return;
    vCab& record = *vmCabs[cab - 1];
    SetCabHookBits(cab, hooks);

    if (record.vmCapCompPreCharge) {
        if (vmChipFamily == "Zephan") {
            SetCabBankBitByName(cab, "SARUSB2");
        } else if (vmChipFamily == "Nimb") {
            SetCabDirectBit(cab, "SARUSB2");
            vBankBit at;
            if (GetCabMemoryMapBankBitAddress("Comparator", cab, at) &&
                at.BitAddress + 17 < kBitsPerBank)
                SetRamBit(at.Bank, at.BitAddress + 17);
        }
    }

    SetCabComparatorClocks(cab, hooks);

    // The clocks the CAB's CAMs use fill what is still unassigned; only the first
    // three in the order they were met are ever selected.
    std::array<int, 3>& sel = record.vmSelClk;
    const std::vector<int>& used = record.vmUsedClocks;
    std::size_t n = std::min<std::size_t>(used.size(), 3);
    if (sel[0] == -1)
        for (std::size_t i = 0; i < n; ++i)
            sel[i] = used[i];
    if (sel[1] == -1)
        for (std::size_t i = 0; i < n; ++i)
            if (used[i] != sel[0]) {
                sel[1] = used[i];
                break;
            }
    if (sel[2] == -1)
        for (std::size_t i = 0; i < n; ++i)
            if (used[i] != sel[0] && used[i] != sel[1]) {
                sel[2] = used[i];
                break;
            }

    SetCabSelectedClockBits(cab);
}

void Router::SetCabHookBits(int cab, CabClockHooks& hooks) {
    const bool zephan = vmChipFamily == "Zephan";
    const bool nimb = vmChipFamily == "Nimb";
    std::array<int, 3>& sel = vmCabs[cab - 1]->vmSelClk;
    for (auto& c : vmIPModComponentArray[cab - 1]) {
        TokenArray* line = c->vtTokens;
        if (!line)
            continue;
        const TokenArray& t = *line;
        if (c->vtType == "SAR") {
            hooks.SarPresent = true;
            vmSarTokens = line;
            hooks.SarSubNetListId = c->vtSubNetListID;
            if (nimb && t.size() > 7 && t[7] == "signed")
                SetCabDirectBit(cab, "SAR_signMag");
            if (t.size() > 4)
                sel[0] = ClockNumber(t[4]);
            else
                Notify(RouterMessageKind::Warning, kSarClockProblemText);
            if (t.size() > 5)
                sel[1] = ClockNumber(t[5]);
            else
                Notify(RouterMessageKind::Warning, kScClockProblemText);
        } else if (c->vtType == "LUT") {
            vmLutUsed = true;
            vmLutTokens = line;
            vmLutSubNetListId = c->vtSubNetListID;
            // A line too short to hold the word simply does not read from the SAR.
            if (TokenOrEmpty(t, nimb ? 3 : 2) == "fromSAR") {
                SetCabDirectBit(cab, "SARLUT_WE");
                if (zephan)
                    SetCabDirectBit(cab, "SARMonotonic");
            }
            std::size_t p = nimb ? 5 : 4;
            for (int slot = 1; slot <= 4 && p < t.size(); ++slot) {
                bool address = t[p] == "ADDRESS";
                vmLutCapNames[slot] = t[p];
                vmLutAddressTokenIndex[slot] = static_cast<int>(p);
                if (zephan && slot >= 3)
                    ReportRoutingFailure(LutSlotTag(slot, address));
                p += address ? 3 : 1;
            }
        } else if (c->vtType == "counter") {
            vmCounterUsed = true;
            vmCounterTokens = line;
            if (zephan && t.size() > 4 && t[4] == "resetCOMP")
                SetCabDirectBit(cab, "LUT reset");
        }
    }
}

// A comparator of a CAB without a SAR clocks the CAB: a clock in its token 4 or 5
// becomes SelClk1 (token 5 wins), a clock in tokens 7 to 10 (the last wins) its
// second clock, SelClk2 unless it equals SelClk1. A comparator with "none" in token
// 4 or 5, in any case, takes no part.
void Router::SetCabComparatorClocks(int cab, CabClockHooks& hooks) {
    if (hooks.SarPresent)
        return;
    std::array<int, 3>& sel = vmCabs[cab - 1]->vmSelClk;
    for (auto& c : vmIPModComponentArray[cab - 1]) {
        if (c->vtType != "comp" || !c->vtTokens)
            continue;
        // A short line names fewer clocks: its missing tokens are no clock tokens.
        const TokenArray& t = *c->vtTokens;
        if (Upper(TokenOrEmpty(t, 4)) == "NONE" || Upper(TokenOrEmpty(t, 5)) == "NONE")
            continue;
        for (std::size_t i : {4u, 5u})
            if (IsClockToken(TokenOrEmpty(t, i))) {
                sel[0] = ClockNumber(t[i]);
                hooks.CompClockFlag = 1;
            }
        int second = -1;
        for (std::size_t i = 7; i <= 10 && i < t.size(); ++i)
            if (IsClockToken(t[i]))
                second = ClockNumber(t[i]);
        if (hooks.CompClockFlag != 1) {
            Notify(RouterMessageKind::Warning, kCompClockProblemText);
        } else if (second != -1 && second != sel[0]) {
            sel[1] = second;
            hooks.CompClockSelection = 2;
        } else if (second == sel[0]) {
            hooks.CompClockSelection = 1;
        }
    }
}

void Router::SetCabSelectedClockBits(int cab) {
    const std::array<int, 3>& sel = vmCabs[cab - 1]->vmSelClk;
    for (int j = 1; j <= 3; ++j) {
        int clock = sel[j - 1];
        if (clock == -1)
            continue;
        if (vmChipFamily == "Zephan") {
            // The map names core clocks 0 to 3 only.
            SetCabDirectBit(cab,
                            "Select core clock " + IntToText(clock) + " as Selclk" + IntToText(j));
        } else if (vmChipFamily == "Nimb") {
            vBankBit at;
            if (clock < 0 || clock > 5 ||
                !GetCabMemoryMapBankBitAddress("CAB-NOL_SEL" + IntToText(j), cab, at))
                continue;
            for (int offset : kNolSelOffsets[clock])
                if (offset >= 0 && at.BitAddress + offset < kBitsPerBank)
                    SetRamBit(at.Bank, at.BitAddress + offset);
        }
    }
}

} // namespace router
