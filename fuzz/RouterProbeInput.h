// The router harnesses' side of the router test driver's input form (tools/router-probe/
// ProbeInput.h, docs/router-probe.md): the driver's reader records a problem and goes on, so the
// driver's cases are the harnesses' seeds and whatever a damaged text still says is routed.
#pragma once

#include "tools/router-probe/ProbeInput.h"

namespace fuzz {

using probe::ProbeInput;
using probe::ReadProbeInput;

// Hands the inputs to a router of the chip's part (KV641R4 when the text names none it knows)
// in the chip's calling order and runs it.
void RouteProbeInput(ProbeInput& input);

} // namespace fuzz
