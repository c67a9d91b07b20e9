// The CAB bits pass: the configuration bits of the four virtual CABs, CAB by CAB,
// in the RAM banks of each CAB's hardware location.
#include "router/Router.h"

#include "router/RouterFailureTags.h"
#include "router/RouterTrace.h"

namespace router {

// Built so far, per CAB: its bank pair, the clock selection with the SAR,
// look-up-table and counter hooks, the oscillator start-up, op-amp and comparator
// bits of the chip components, and the staging arrays copied into the image. The
// other steps of the pass (the comparator-bus "LUT reset", the switches of the
// implemented routes, the switch controllers with their LSB decoder codes, the SAR
// staging, the capacitor and feedback bits, the SAR mode of an unused comparator,
// the raw bit pairs and the list of every mapped bit) are not built yet.
int Router::vDetermineCabRamBankBitValues() {
    RouterTraceScope trace("Router:vDetermineCabRamBankBitValues");
    for (int cab = 1; cab <= 4; ++cab) {
        int upper = 0, lower = 0;
        DetermineCabRamBankNumbers(cab, upper, lower);
        CabClockHooks hooks;
        SetCabSelectedClksEtc(cab, hooks, upper, lower);
        vmCabClockHooks[cab - 1] = hooks;

        // Chip components, in array order. (The capacitor and feedback-switch bits
        // of this walk, and the SAR mode bit of a comparator no CAM uses, are still
        // to come.)
        vCab& cabRecord = *vmCabs[cab - 1];
        if (ComponentArray* components = vtWhichComponentArray(kKindChip, cab))
            for (auto& component : *components) {
                vtComponent& c = *component;
                if (cabRecord.vmOscillatorStartUp)
                    SetOscillatorStartUpBits(cabRecord);
                if (c.vtType == "opamp" && !c.vtAssociatedInstanceID.empty())
                    SetOpAmpBits(c, cab);
                if (c.vtType == "comp" && !c.vtAssociatedInstanceID.empty())
                    SetCompBits("comp", c, hooks.CompClockFlag, hooks.CompClockSelection, upper,
                                lower, lower);
            }

        // Staged cells holding 1 reach the image; nothing is cleared.
        vCab& record = *vmCabs[cab - 1];
        for (int i = 0; i < kBitsPerBank; ++i)
            if (record.vmUpperStaging[i] == 1)
                SetRamBit(upper, i);
        for (int i = 0; i < kBitsPerBank; ++i)
            if (record.vmLowerStaging[i] == 1)
                SetRamBit(lower, i);
    }
    return 0;
}

} // namespace router
