// The filter half of the placement test, in a file of its own (the two tools' headers name some
// things alike).
#pragma once

#include "automation/client/Kd20Client.h"

#include <string>
#include <vector>

namespace placementtest {

// Attaches KorvaneFilter's link to the KD20 of the process id (what it shows goes to `shown`).
bool AttachFilterLink(long long processId, std::vector<std::string>* shown);
void DetachFilterLink();

struct FilterBuilt {
    int sections = 0;  // of the design
    int chipsUsed = 0; // of the instance after the build
};
// Builds a Butterworth low pass of three second-order sections on the chip as Send Filter does.
FilterBuilt SendThreeSectionLowPass(const Kd20Object& chip);

} // namespace placementtest
