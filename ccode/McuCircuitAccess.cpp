/*
 * Answers three questions about a CAM: where a named resource lies, which RAM bank is its lower
 * one, and which chip clock a clock letter is assigned to. Each function first tries its hook in
 * the McuCircuitAccess singleton, and a hook that is set answers alone. Otherwise the first two
 * ask the router of the CAM's chip and the third reads a variable of the CAM. Without an answer
 * the location stays as constructed and the numbers are -1.
 */
#include "ccode/McuCircuitAccess.h"

#include "cam/CAMg.h"
#include "ccode/McuFileCode.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"

namespace {

const ChipRouter* RouterOf(const CAMg& cam) {
    const chip* c = McuFileCode::ChipOf(cam);
    return c ? c->GetRouter() : nullptr;
}

} // namespace

McuResourceLocation GetCamResourceLocation(const CAMg& cam, const std::string& name) {
    auto& access = Singleton<McuCircuitAccess>::Instance();
    if (access.resourceLocation)
        return access.resourceLocation(cam, name);
    McuResourceLocation location;
    const ChipRouter* r = RouterOf(cam);
    if (!r)
        return location;
    // The sub-netlists of the CAM that the chip's last routing run received,
    // in order: the first that holds a resource of that name gives it.
    for (int id : cam.routerCellNumbers) {
        const vtComponentLocation found = r->GetChipComponentLocation(name, id);
        // An ElementIndex of 28 counts as no match, and the search goes on with the next number.
        if (found.ElementIndex != 28) {
            location.kind = found.ElementIndex;
            location.bank = found.RamBank;
            location.bitAddress = found.BitAddress;
            location.width = found.BitWidth;
            location.phase = found.SwitchText;
            break;
        }
    }
    return location;
}

int GetCamLowerRamBank(const CAMg& cam) {
    auto& access = Singleton<McuCircuitAccess>::Instance();
    if (access.lowerRamBank)
        return access.lowerRamBank(cam);
    const ChipRouter* r = RouterOf(cam);
    if (!r || cam.routerCellNumbers.empty())
        return -1;
    // Only the first sub-netlist is asked; the check above keeps front() from being called on an
    // empty list.
    return r->GetLowerRamBankNum(cam.routerCellNumbers.front());
}

int GetCamChipClockAssignment(const CAMg& cam, char letter) {
    auto& access = Singleton<McuCircuitAccess>::Instance();
    if (access.chipClockAssignment)
        return access.chipClockAssignment(cam, letter);
    // Letters are lower case, a to f. For 'b' the variable read is clockb_chipClock_assignment.
    if (letter < 'a' || letter > 'f')
        return -1;
    int clock = -1;
    if (!cam.GetIntVariable(std::string("clock") + letter + "_chipClock_assignment", clock))
        return -1;
    return clock;
}
