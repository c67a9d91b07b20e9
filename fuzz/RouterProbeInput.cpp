/*
 * Routes one parsed probe input with a freshly created router, giving the chip a default part
 * first if the input has none.
 */
#include "fuzz/RouterProbeInput.h"

#include "router/ChipTypes.h"

namespace fuzz {

void RouteProbeInput(ProbeInput& input) {
    if (!input.havePart) {
        input.chip.partNumber = "KV641R4";
        input.chip.type = router::FindChipTypeByPartNumber("KV641R4")->type;
    }
    router::RecordingRouterNotifier notifier;
    router::RouterOptions options;
    options.notifier = &notifier;
    std::unique_ptr<router::Router> r = router::CreateRouterForChip(input.chip, options);
    // No router for this chip is a quiet return, not a finding.
    if (!r)
        return;
    probe::HandInputs(*r, input);
    r->Route();
    r->GetConfigurationBytes();
}

} // namespace fuzz
