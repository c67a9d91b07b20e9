// The CAB bits pass: the configuration bits of the four virtual CABs, CAB by CAB,
// in the RAM banks of each CAB's hardware location. Shared by both families; the
// few family differences test vmChipFamily.
//
// A switch bank's (C<n>_LSB, C<n>_USB) bits, counted from its map entry:
//
//     offset   0          1          2      3     4           5          6 ..
//              sel clk 1  sel clk 2  swap   hold  sense inv.  hold pol.  groups P, S
//
//   LSB: groups P and S are two five-bit decoder codes (first family at 6 and 11);
//   USB: two groups of four node switches, channel 1 at 8 and channel 2 at 12, one
//        per node: OA1In, OA2In, CompIn1, SigGnd.
//
// The controller bits come from the mode and clock of the dynamic switch paired with
// the bank (kSwitchModes); the clock index is 1, 2 or 3 when the switch's clock is
// the CAB's SelClk1, SelClk2 or SelClk3, else 0. Staged bits (vmUpperStaging,
// vmLowerStaging) reach the image at the end of the CAB's pass; the raw bit pairs of
// "bit" lines come last and override everything.
#include "router/Router.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

namespace {

struct SwitchMode {
    const char* mode;
    int clockIndex;
    int phase;
    int bits[6]; // offsets 0 to 5
};

// Mode, selected-clock index and phase of a switch, and its six controller bits.
constexpr SwitchMode kSwitchModes[] = {
    {"static", 0, 2, {0, 0, 0, 0, 0, 0}},         {"phase1", 1, 1, {1, 0, 0, 0, 0, 0}},
    {"phase1", 2, 1, {0, 1, 0, 0, 0, 0}},         {"phase1", 3, 1, {1, 1, 0, 0, 0, 0}},
    {"phase2", 1, 2, {1, 0, 0, 0, 0, 0}},         {"phase2", 2, 2, {0, 1, 0, 0, 0, 0}},
    {"phase2", 3, 2, {1, 1, 0, 0, 0, 0}},         {"1Swap2", 1, 1, {1, 0, 1, 0, 0, 0}},
    {"1SwapClosed", 1, 1, {1, 0, 1, 1, 0, 1}},    {"1SwapOpen", 1, 1, {1, 0, 1, 1, 0, 0}},
    {"closedSwap1", 1, 1, {1, 0, 1, 1, 1, 1}},    {"openSwap1", 1, 1, {1, 0, 1, 1, 1, 0}},
    {"2Swap1", 1, 2, {1, 0, 1, 0, 0, 0}},         {"2SwapOpen", 1, 2, {1, 0, 1, 1, 0, 1}},
    {"2SwapClosed", 1, 2, {1, 0, 1, 1, 0, 0}},    {"openSwap2", 1, 2, {1, 0, 1, 1, 1, 1}},
    {"closedSwap2", 1, 2, {1, 0, 1, 1, 1, 0}},    {"1Swap2", 2, 1, {0, 1, 1, 0, 0, 0}},
    {"1SwapClosed", 2, 1, {0, 1, 1, 1, 0, 1}},    {"1SwapOpen", 2, 1, {0, 1, 1, 1, 0, 0}},
    {"closedSwap1", 2, 1, {0, 1, 1, 1, 1, 1}},    {"openSwap1", 2, 1, {0, 1, 1, 1, 1, 0}},
    {"2Swap1", 2, 2, {0, 1, 1, 0, 0, 0}},         {"2SwapOpen", 2, 2, {0, 1, 1, 1, 0, 1}},
    {"2SwapClosed", 2, 2, {0, 1, 1, 1, 0, 0}},    {"openSwap2", 2, 2, {0, 1, 1, 1, 1, 1}},
    {"closedSwap2", 2, 2, {0, 1, 1, 1, 1, 0}},    {"1Swap2", 3, 1, {1, 1, 1, 0, 0, 0}},
    {"1SwapClosed", 3, 1, {1, 1, 1, 1, 0, 1}},    {"1SwapOpen", 3, 1, {1, 1, 1, 1, 0, 0}},
    {"closedSwap1", 3, 1, {1, 1, 1, 1, 1, 1}},    {"openSwap1", 3, 1, {1, 1, 1, 1, 1, 0}},
    {"2Swap1", 3, 2, {1, 1, 1, 0, 0, 0}},         {"2SwapOpen", 3, 2, {1, 1, 1, 1, 0, 1}},
    {"2SwapClosed", 3, 2, {1, 1, 1, 1, 0, 0}},    {"openSwap2", 3, 2, {1, 1, 1, 1, 1, 1}},
    {"closedSwap2", 3, 2, {1, 1, 1, 1, 1, 0}},    {"openSwapClosed", 0, 1, {0, 0, 1, 1, 0, 1}},
    {"closedSwapOpen", 0, 2, {0, 0, 1, 1, 0, 1}},
};

bool ModeMatches(const SwitchMode& row, const std::string& mode, int clockIndex) {
    if (mode != row.mode)
        return false;
    return row.clockIndex == clockIndex || mode == "openSwapClosed" || mode == "closedSwapOpen";
}

// The first matching row (switch banks) or the last (feedback switches); the rows
// are unique, so both give the same row. Null when none matches.
const SwitchMode* FindSwitchMode(const std::string& mode, int clockIndex, bool last) {
    const SwitchMode* found = nullptr;
    for (const SwitchMode& row : kSwitchModes)
        if (ModeMatches(row, mode, clockIndex)) {
            found = &row;
            if (!last)
                break;
        }
    return found;
}

int ClockIndex(int clock, const std::array<int, 3>& selClk) {
    for (int j = 0; j < 3; ++j)
        if (clock == selClk[j])
            return j + 1;
    return 0;
}

int ClockNumberOf(const std::string& token) {
    return token.empty() ? 0 : TextToInt(token.substr(token.size() - 1));
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

int Router::vDetermineCabRamBankBitValues() {
    RouterTraceScope trace("Router:vDetermineCabRamBankBitValues");
    const bool zephan = vmChipFamily == "Zephan";
    for (int k = 1; k <= 4; ++k) {
        vCab& cab = *vmCabs[k - 1];
        int upper = 0, lower = 0;
        DetermineCabRamBankNumbers(k, upper, lower);
        auto bankOf = [&](const vBitInfo& e) { return e.Bank == 1 ? upper : lower; };
        auto stagingOf = [&](const vBitInfo& e) -> std::array<int, 256>& {
            return e.Bank == 1 ? cab.vmUpperStaging : cab.vmLowerStaging;
        };

        if (cab.vmCompToCompBusInput)
            SetCabDirectBit(k, "LUT reset");

        CabClockHooks hooks;
        SetCabSelectedClksEtc(k, hooks, upper, lower);
        vmCabClockHooks[k - 1] = hooks;

        // The static switches of the implemented routes.
        for (const auto& route : vmImplementedRoutes[k - 1])
            for (const std::string& s : route->vtRouteSwitches)
                if (StartsWith(s, "SS") || StartsWith(s, "LGIM") || StartsWith(s, "RGIM") ||
                    StartsWith(s, "LSM") || StartsWith(s, "USM"))
                    SetCabBankBitByName(k, s);
        if (cab.vmPosRefUsed)
            SetCabBankBitByName(k, "SS3");
        if (cab.vmNegRefUsed)
            SetCabBankBitByName(k, "SS5");

        // Global-input crossover multiplexers (the first family has no GI-H3).
        static constexpr struct {
            int flag;
            const char* name;
        } kCrossovers[] = {{0, "RGIM_GI-H1"}, {1, "RGIM_GI-H2"}, {5, "LGIM_GI-H1"},
                           {6, "LGIM_GI-H2"}, {3, "RGIM_GI-V1"}, {4, "RGIM_GI-V2"},
                           {8, "LGIM_GI-V1"}, {9, "LGIM_GI-V2"}};
        for (const auto& c : kCrossovers)
            if (cab.vmGimCrossover[c.flag])
                SetCabBankBitByName(k, c.name);

        // The controllers of the switch banks the routes close.
        for (const auto& route : vmImplementedRoutes[k - 1])
            for (const std::string& s : route->vtRouteSwitches)
                SetSwitchBankBits(k, s, upper, lower);

        if (hooks.SarPresent)
            for (const vBitInfo& e : vmCabMemoryMap)
                if (e.Description == "SAR") {
                    stagingOf(e)[e.BitAddress] = 1;
                    if (e.BitAddress >= 4)
                        stagingOf(e)[e.BitAddress - 4] = 1;
                }

        if (ComponentArray* components = vtWhichComponentArray(kKindChip, k))
            for (auto& component : *components) {
                vtComponent& c = *component;
                const bool paired = !c.vtAssociatedInstanceID.empty();
                if (c.vtType == "cap" && paired)
                    SetCapacitorBits(k, c, hooks, upper, lower);
                else if (c.vtType == "fb" && paired)
                    SetFeedbackSwitchBits(k, c, upper, lower);
                if (cab.vmOscillatorStartUp)
                    SetOscillatorStartUpBits(cab);
                if (c.vtType == "opamp" && paired)
                    SetOpAmpBits(c, k);
                if (c.vtType == "comp") {
                    if (paired)
                        SetCompBits("comp", c, hooks.CompClockFlag, hooks.CompClockSelection, upper,
                                    lower, lower);
                    else if (zephan)
                        SetCabDirectBit(k, "Comp<4> SAR Mode"); // an unused comparator
                }
            }

        if (cab.vmSarRawOut)
            for (const vBitInfo& e : vmCabMemoryMap)
                if (e.Description == "SARRawOut") {
                    StoreRamBit(bankOf(e), e.BitAddress, 1);
                    break;
                }

        // Staged cells holding 1 reach the image; nothing is cleared.
        for (int i = 0; i < kBitsPerBank; ++i)
            if (cab.vmUpperStaging[i] == 1)
                SetRamBit(upper, i);
        for (int i = 0; i < kBitsPerBank; ++i)
            if (cab.vmLowerStaging[i] == 1)
                SetRamBit(lower, i);

        // The "bit" lines of the CAMs come last (their addresses were checked when
        // the lines were read).
        for (const vBitPair& p : cab.vmUpperBitPairs)
            StoreRamBit(upper, p.BitAddress, p.Value ? 1 : 0);
        for (const vBitPair& p : cab.vmLowerBitPairs)
            StoreRamBit(lower, p.BitAddress, p.Value ? 1 : 0);

        for (const vBitInfo& e : vmCabMemoryMap)
            vmAllRamBits.push_back({bankOf(e), e.BitAddress, e.Description});
    }
    return 0;
}

// The controller bits and the decoder code (LSB) or node switch (USB) of the switch
// bank that switch `s` ("C3_LSB_primaryNode_LI-N1") belongs to.
void Router::SetSwitchBankBits(int k, const std::string& s, int upper, int lower) {
    const bool lsb = s.find("LSB") != std::string::npos;
    if (!lsb && s.find("USB") == std::string::npos)
        return;
    const std::string capacitor = s.substr(0, 2);
    enum class Role { None, Primary, Secondary, Static } role = Role::None;
    if (s.find("primaryNode") != std::string::npos)
        role = Role::Primary;
    if (s.find("secondaryNode") != std::string::npos)
        role = Role::Secondary;
    if (s.find("StaticOn") != std::string::npos)
        role = Role::Static;
    TokenArray parts = SplitIntoTokens(s, "_");
    if (parts.size() < 4) {
        ReportRoutingFailure(tags::kSwitchNameShort);
        return;
    }
    const std::string& node = parts[3];

    std::string mode;
    int clockIndex = 0;
    if (role == Role::Static) {
        mode = "static";
    } else {
        const vtComponent* bank = nullptr;
        for (const auto& c : vmChipComponentArray[k - 1])
            if (c->vtType == (lsb ? "lsb" : "usb") && StartsWith(c->vtInstanceID, capacitor)) {
                bank = c.get();
                break;
            }
        if (!bank)
            return;
        int clock = -1;
        const TokenArray* t = bank->vtTokens;
        static const std::string kNoLine;
        const std::string& first = t ? TokenOrEmpty(*t, 0) : kNoLine;
        if (first == "dynswitch3" || first == "dynswitch2") {
            std::size_t clockToken = first == "dynswitch3" ? 5 : 4;
            if (t->size() <= clockToken + 1) {
                ReportRoutingFailure(tags::kSwitchLineShort);
                return;
            }
            clock = ClockNumberOf((*t)[clockToken]);
            mode = (*t)[clockToken + 1];
        }
        clockIndex = ClockIndex(clock, vmCabs[k - 1]->vmSelClk);
    }
    const SwitchMode* row = FindSwitchMode(mode, clockIndex, false);
    static constexpr int kNoBits[6] = {};
    const int* bits = row ? row->bits : kNoBits;
    const int phase = row ? row->phase : 0;

    const bool zephan = vmChipFamily == "Zephan", nimb = vmChipFamily == "Nimb";
    // Offsets of the decoder (LSB) or node-switch (USB) groups P and S.
    const int groupP = lsb ? (zephan ? 6 : nimb ? 8 : 0) : 8;
    const int groupS = lsb ? (zephan ? 11 : nimb ? 12 : 0) : 12;
    int group = 0;
    if (role == Role::Primary)
        group = phase == 1 ? groupP : phase == 2 ? groupS : 0;
    else if (role == Role::Secondary)
        group = phase == 1 ? groupS : phase == 2 ? groupP : 0;
    else if (role == Role::Static)
        group = groupS;

    const std::string bankName = capacitor + (lsb ? "_LSB" : "_USB");
    int bank = -1, address = -1;
    bool found = false;
    for (const vBitInfo& e : vmCabMemoryMap) {
        if (e.Description != bankName)
            continue;
        found = true;
        bank = e.Bank == 1 ? upper : lower;
        address = e.BitAddress;
        for (int i = 0; i < 6; ++i)
            StoreRamBit(bank, address + i, bits[i]);
        if (lsb) {
            SetLSB_Decoder_Control_CodeBits(node, bank, address + group);
        } else {
            int index = node == "OA2In" ? 1 : node == "CompIn1" ? 2 : node == "SigGnd" ? 3 : 0;
            int cell = address + group + index;
            if (cell < kBitsPerBank)
                (e.Bank == 1 ? vmCabs[k - 1]->vmUpperStaging
                             : vmCabs[k - 1]->vmLowerStaging)[cell] = 1;
        }
    }
    for (auto& c : vmChipComponentArray[k - 1])
        if (c->vtInstanceID == bankName) {
            if (found)
                c->vtRamBank = bank;
            c->vtBitAddress = found ? address : -1;
        }
}

// A capacitor's eight value bits; its SAR access bit when the CAB's SAR switches it,
// and the byte and bank of a look-up-table overwrite address that names it.
void Router::SetCapacitorBits(int k, vtComponent& c, const CabClockHooks& hooks, int upper,
                              int lower) {
    const std::string field = c.vtInstanceID.substr(0, 2);
    const vBitInfo* entry = nullptr;
    for (const vBitInfo& e : vmCabMemoryMap)
        if (e.Description == field) {
            entry = &e;
            break;
        }
    if (!entry)
        return;
    const int bank = entry->Bank == 1 ? upper : lower;
    const int address = entry->BitAddress;
    for (int i = 0; i < 8; ++i)
        StoreRamBit(bank, address + i, (c.vtValue >> i) & 1);
    c.vtRamBank = bank;
    c.vtBitAddress = address;

    if (hooks.SarPresent && vmSarTokens &&
        FindStringInArray(*vmSarTokens, c.vtAssociatedInstanceID, 8) &&
        c.vtSubNetListID == hooks.SarSubNetListId)
        for (int n = 8; n >= 3; --n)
            if (c.vtInstanceID == "C" + IntToText(n)) {
                SetCabBankBitByName(k, "Cap" + IntToText(n) + "SarAccess");
                break;
            }

    if (vmLutUsed && vmLutTokens && c.vtSubNetListID == vmLutSubNetListId &&
        FindStringInArray(*vmLutTokens, c.vtAssociatedInstanceID, 3))
        for (int n = 1; n <= 4; ++n)
            if (vmLutCapNames[n] == c.vtAssociatedInstanceID) {
                // A capacitor's eight bits start on a byte boundary of the map.
                vmLutCapByteAddr[n] = address / 8;
                vmLutCapBank[n] = bank;
            }
}

// A feedback switch (FB1, FB2) from its paired "dynswitch2" line: six controller
// bits and the phase switch, all staged.
void Router::SetFeedbackSwitchBits(int k, vtComponent& c, int upper, int lower) {
    const TokenArray* t = c.vtTokens;
    if (!t || t->size() < 6) {
        ReportRoutingFailure(tags::kFeedbackLineShort);
        return;
    }
    const int clockIndex = ClockIndex(ClockNumberOf((*t)[4]), vmCabs[k - 1]->vmSelClk);
    const SwitchMode* row = FindSwitchMode((*t)[5], clockIndex, true);
    static constexpr int kNoBits[6] = {};
    const int* bits = row ? row->bits : kNoBits;
    const int phase = row ? row->phase : 0;
    for (const vBitInfo& e : vmCabMemoryMap) {
        if (e.Description != c.vtInstanceID)
            continue;
        auto& staging = e.Bank == 1 ? vmCabs[k - 1]->vmUpperStaging : vmCabs[k - 1]->vmLowerStaging;
        const int a = e.BitAddress;
        if (a + 7 >= kBitsPerBank)
            return;
        for (int i = 0; i < 6; ++i)
            staging[a + i] = bits[i];
        // The second family's upper half swaps the two phase switches.
        const bool swapped = vmChipFamily == "Nimb" && e.Bank == 1;
        if (phase == 2)
            staging[a + (swapped ? 7 : 6)] = 1;
        else if (phase == 1)
            staging[a + (swapped ? 6 : 7)] = 1;
        c.vtRamBank = e.Bank == 1 ? upper : lower;
        c.vtBitAddress = a;
        return;
    }
}

} // namespace router
