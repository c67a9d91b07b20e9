// The fixed table of KD20.sim: for every model id 0 .. 151 the hash of the simulation-equation
// text that names it and the step function that runs it.
#pragma once

#include "simmodels/SimContract.h"
#include "simmodels/SimModelHashes.h"

#include <cstdint>

namespace kd20sim {

struct SimModelEntry {
    int32_t hash;   // SimEquationHash of the CAM's whole simulation-equation text
    SimModel model; // null: no model with this id in this build
};

// The entry of an id, or null outside 0 .. 151.
const SimModelEntry* FindModelEntry(int32_t id);

// The prepared form of an id's model, or null (none, or outside 0 .. 151).
const PreparedModel* FindPreparedModel(int32_t id);

// Sum of byte * position over the text up to its first NUL, the bytes taken as signed 8-bit
// values and every product and sum wrapping modulo 2^32. The first byte never counts.
int32_t SimEquationHash(const char* text);

// The first id whose hash equals that of the text, or -1.
int32_t FindModelId(const char* text);

} // namespace kd20sim
