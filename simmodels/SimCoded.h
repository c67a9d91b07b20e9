// The stages whose capacitor is the 8-bit code of a voltage Y: divider, multiplier and
// multiplying integrator of KD20.sim (ids 17, 25, 26 at a 3 V full scale; 92, 106, 107 at
// 2.994 V; 130, 132, 133 at the full scale that "sarVoltage" chooses). One rule for all nine.
// Internal to the library.
#pragma once

#include "simmodels/SimContract.h"

#include <string>

namespace kd20sim {

enum class Coded { kDivider, kMultiplier, kIntegrator };

struct CodedKind {
    Coded kind;
    double limit;     // the output limit in volts
    bool sarVoltage;  // full scale 4 V with sarVoltage 2, else 3 V; without it `fullScale`
    double fullScale; // volts of code 128 when the member has no sarVoltage option
};

// One step: X (X[2] with hold 2, else X[1] for Y > 0, else X[0]) over or times twice the code
// of Y[2], or integrated with it; "Out" is 0 (the integrator: its last output) in phase 2.
std::string CodedStage(const SimCall& call, const CodedKind& k);

} // namespace kd20sim
