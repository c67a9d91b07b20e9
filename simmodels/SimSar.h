// The step of the successive-approximation converters of KD20.sim on clock B (ids 16, 77, 89,
// 129), one rule for all four. Internal to the library.
#pragma once

#include "simmodels/SimContract.h"

#include <string>

namespace kd20sim {

// The members: 16 is the plain converter with a 3 V full scale; 129 is the same with a full
// scale of 3 or 4 V by "sarVoltage"; 77 takes its previous level two steps back and reports
// bit 1 between the bit steps; 89 starts on the phase that "isp" chooses, inverts the frame
// bit and has 3.3 V levels.
enum class Sar { k16, k77, k89, k129 };

// One converter step: the result text "Out .. count .. nextcode .. thisbit ..". The output
// packs the busy flag and the latest bit: 105 busy/1, 5 busy/0, -5 idle/1, 100 idle/0 (89:
// 103.3, 3.3, -3.3, 100); only the bit-0 values lie between 4 (89: 3) and 100.5.
std::string SarStep(const SimCall& call, Sar variant);

} // namespace kd20sim
