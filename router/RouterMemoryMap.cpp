// Memory-map lookups and the writers that set named bits.
#include "router/Router.h"

#include "router/RouterTrace.h"

namespace router {

namespace {

// Upper and lower RAM bank of each hardware CAB location 1 to 4 (first family).
constexpr int kUpperBankOfLocation[5] = {0, 3, 5, 9, 7};
// Element 0 is a filler, so a location indexes the tables directly. Each lower bank is the one
// just below its upper bank: location 3 has 9 and 8.
constexpr int kLowerBankOfLocation[5] = {0, 2, 4, 8, 6};

} // namespace

// The banks follow the CAB's hardware location, not its number, so the CAB must be placed first:
// at location 2 it gets 5 and 4. An unplaced CAB yields 0 and 0.
void Router::DetermineCabRamBankNumbers(int cab, int& upperBank, int& lowerBank) {
    RouterTraceScope trace("Router:DetermineCabRamBankNumbers");
    upperBank = 0;
    lowerBank = 0;
    if (cab == -1) { // the chip-level banks
        upperBank = 1;
        lowerBank = 0;
    } else if (cab >= 1 && cab <= 4) {
        int location = vmCabs[cab - 1]->vtHWCabLoc;
        if (location >= 1 && location <= 4) {
            upperBank = kUpperBankOfLocation[location];
            lowerBank = kLowerBankOfLocation[location];
        }
    }
}

// Map entries say only upper or lower. The absolute bank comes from the virtual
// DetermineCabRamBankNumbers, so a derived router's own banks apply here too. An unknown name
// returns false with BitAddress 0 and Bank unchanged.
bool Router::GetCabMemoryMapBankBitAddress(std::string_view name, int cab, vBankBit& out) {
    RouterTraceScope trace("Router:GetCabMemoryMapBankBitAddress");
    out.BitAddress = 0;
    int upper = 0, lower = 0;
    DetermineCabRamBankNumbers(cab, upper, lower);
    for (const vBitInfo& entry : vmCabMemoryMap)
        if (entry.Description == name) {
            out.Bank = entry.Bank == 1 ? upper : entry.Bank == 0 ? lower : 0;
            out.BitAddress = entry.BitAddress;
            return true;
        }
    return false;
}

// The first entry with the name wins; on a miss `out` keeps what the caller put in it.
bool Router::GetAuxRamMemoryMapBankBitAddress(std::string_view name, vBankBit& out) {
    RouterTraceScope trace("Router:GetAuxRamMemoryMapBankBitAddress");
    for (const vBitInfo& entry : vmAllRamBits)
        if (entry.Description == name) {
            out.Bank = entry.Bank;
            out.BitAddress = entry.BitAddress;
            return true;
        }
    return false;
}

bool Router::SetAuxBankBit(std::string_view name, const vBitInfo* entries, int count) {
    RouterTraceScope trace("Router:SetAuxBankBit");
    for (int i = 0; i < count; ++i)
        if (entries[i].Description == name) {
            SetRamBit(entries[i].Bank, entries[i].BitAddress);
            return true;
        }
    return false;
}

void Router::SetBitsSeq(std::string_view name, std::string_view bits) {
    RouterTraceScope trace("Router:SetBitsSeq");
    vBankBit at;
    GetAuxRamMemoryMapBankBitAddress(name, at);
    // Written right to left from the named bit upward; zeros clear nothing. A text
    // that would run past the end of the bank sets nothing there.
    for (int k = 0; !bits.empty(); ++k, bits.remove_suffix(1)) {
        // The last character belongs to the named bit itself: "00010" sets only the bit one above
        // it. Any digit from 1 to 9 counts as set, and other characters still use up a position.
        char c = bits.back();
        int address = at.BitAddress + k;
        if (c >= '1' && c <= '9' && at.Bank >= 0 && at.Bank < kRamBanks && address >= 0 &&
            address < kBitsPerBank)
            vmRamImage[at.Bank][address] = 1;
    }
}

// Staging is kept per virtual CAB and split into upper and lower, so no hardware location is
// needed yet. An unknown name or CAB number changes nothing.
void Router::SetCabBankBitByName(int cab, std::string_view name) {
    if (cab < 1 || cab > 4)
        return;
    for (const vBitInfo& entry : vmCabMemoryMap)
        if (entry.Description == name) {
            if (entry.Bank == 1)
                vmCabs[cab - 1]->vmUpperStaging[entry.BitAddress] = 1;
            else if (entry.Bank == 0)
                vmCabs[cab - 1]->vmLowerStaging[entry.BitAddress] = 1;
            return;
        }
}

int Router::GetLowerRamBankNum(int s) const {
    RouterTraceScope trace("Router:GetLowerRamBankNum");
    // Lower bank of hardware location 1 to 4, by family.
    constexpr int kZephan[5] = {-1, 2, 4, 8, 6};
    // These values match the lower banks in RouterNimb::DetermineCabRamBankNumbers, as kZephan
    // matches kLowerBankOfLocation; change them together.
    constexpr int kNimb[5] = {-1, 5, 9, 7, 3};
    int result = -1;
    for (int cab = 1; cab <= 4; ++cab)
        for (auto& chip : vmChipComponentArray[cab - 1])
            if (!chip->vtAssociatedInstanceID.empty() && chip->vtSubNetListID == s) {
                int location = chip->vtHWCabLoc;
                if (location >= 1 && location <= 4) {
                    if (vmChipFamily == "Zephan")
                        result = kZephan[location];
                    else if (vmChipFamily == "Nimb")
                        result = kNimb[location];
                }
                // This ends the search of one CAB only, so a match in a higher-numbered CAB can
                // still replace the result.
                break;
            }
    return result;
}

} // namespace router
