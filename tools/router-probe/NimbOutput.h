// What router-probe prints of a second-family router after its run.
#pragma once

#include "router/RouterNimb.h"

#include <ostream>

namespace probe {

// --wires: every branch the wire passes routed, failed or recorded (key, ends,
// candidate), the branch keys routed, the sources recorded for cells and counter, the
// routing-matrix connections in use, the global wires, the CABs' multiplexers, local
// lines and crossovers, and the associated nodes of every CAM node.
void PrintNimbWires(std::ostream& out, const router::RouterNimb& r);

// --fields: every chip-level field of the aux map with its bits from the image,
// highest bit first.
void PrintNimbFields(std::ostream& out, const router::RouterNimb& r);

} // namespace probe
