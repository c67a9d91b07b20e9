// The prepared forms that live beside their models: the comparators, the peak detectors and
// rectifiers, the table stages and generators, the biquad with a second input, the third-order
// filter, the resonators and the waveform generators (see PreparedModel in SimContract.h).
// SimModelTable.cpp binds them to ids. Internal to the library.
#pragma once

#include "simmodels/SimContract.h"

namespace kd20sim {

// A flag or option among the varying inputs of a prepared step, truncated as a step reads it.
template <bool Given = false>
inline int AtFlag(const double* values, int32_t index) {
    return Truncate(At<Given>(values, index));
}

// ComparatorModels.cpp, ComparatorModels2.cpp.
extern const PreparedModel kPreparedComparator43;
extern const PreparedModel kPreparedPulseComparator72;
extern const PreparedModel kPreparedComparator90;
extern const PreparedModel kPreparedModulator13;
extern const PreparedModel kPreparedModulator34;
extern const PreparedModel kPreparedComparatorIntegrator105;

// PeakModels.cpp, PeakModels2.cpp.
extern const PreparedModel kPreparedPeakReset11;
extern const PreparedModel kPreparedPeakReset30;
extern const PreparedModel kPreparedPeak12;
extern const PreparedModel kPreparedPeak32;
extern const PreparedModel kPreparedTrackingPeak31;
extern const PreparedModel kPreparedPeakDetector109;

// TableModels.cpp, TableModels2.cpp (the table stages are in SimTableStages.h).
extern const PreparedModel kPreparedTableWave58;
extern const PreparedModel kPreparedCounterGenerator110;
extern const PreparedModel kPreparedSteppedTableGain87;

// BiquadModels.cpp (the biquads' own forms are declared in SimModels.h).
extern const PreparedModel kPreparedBiquad39;
extern const PreparedModel kPreparedThirdOrder68;
extern const PreparedModel kPreparedResonator28;
extern const PreparedModel kPreparedResonator15;
extern const PreparedModel kPreparedResonator37;
extern const PreparedModel kPreparedResonator57;

// WaveformModels.cpp.
extern const PreparedModel kPreparedSawtooth9;
extern const PreparedModel kPreparedSawtooth27;
extern const PreparedModel kPreparedRelaxation10;
extern const PreparedModel kPreparedRelaxation29;
extern const PreparedModel kPreparedTriangleSquare69;
extern const PreparedModel kPreparedVco38;

} // namespace kd20sim
