// TrackHold.sim: the model library of its own of the track-and-hold of the KV675R4 and KV575R4
// (Libraries/KorvaneNimbSE/TrackHold.cam). The chip's stages there keep within 1.5 V, below
// the 3 V at which KD20.sim's unity track-and-hold (model 103) saturates, so the module's
// simulation equations select no model of KD20.sim: the simulator looks them up in the
// library named after the module id, this one, beside the program (simulator/CompiledSimCode.h).
//
// The library keeps the text contract of simmodels/KD20Sim.h (ExecuteFunction and
// FindFunctionID, no numeric entry) with one model:
//
//   id 0  unity track-and-hold, limited to 1.5 V: Out = In_CLOCKA_1 while tracking (isp 1 and
//         CLOCKAPHASE1 not 1, or isp 2 and CLOCKAPHASE1 not 0), else Out_CLOCKA_1 (held);
//         then Out limited to plus or minus 1.5 V. Result "Out <value>" at ten decimals.
//
// Inputs are read as KD20.sim reads them: by exact name, the last occurrence winning, flags and
// options truncated toward zero, a missing input 0. Header-only, so that the developer tools
// that tune a module's equations (tools/camlib) know the model's hash.
#pragma once

#include <array>
#include <cstdint>

namespace trackholdsim {

inline constexpr const char* kLibraryFileName = "TrackHold.sim";

// The table hash (SimEquationHashOf, simmodels/SimModelHashes.h) of each model id, in id
// order.
inline constexpr std::array<int32_t, 1> kModelHashes{{3141593}};

// The track-and-hold's output limit (V).
inline constexpr double kOutputLimit = 1.5;

} // namespace trackholdsim
