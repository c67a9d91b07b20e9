// The arithmetic of the PID circuit synthesis, without KD20: how a requested
// gain is split between two CAMs, how an input range is scaled onto the chip
// range, the level-shift and offset gains, the rounding of realised ranges and
// the summing stage's CAM type. The synthesis (pidtool/synthesis/)
// sends the results to KD20; these functions decide nothing about KD20 itself.
#pragma once

#include "pidtool/PIDDoc.h"

#include <string>

// v if lo <= v <= hi, else lo below the range and hi above it (a NaN gives hi).
double ClampToLimits(double v, double lo, double hi);

// A requested gain split between a first CAM, which takes it within its
// limits lo .. hi and else the limit it passes, and a second CAM, which takes
// the remainder requested / first (1 within the limits). Realisable is false
// when the remainder cannot be formed (the limit it divides by is 0, or the
// quotient is not finite): then nothing may be sent to KD20.
struct GainSplit {
    double First = 0;
    double Second = 1;
    bool Realisable = true;
};
GainSplit SplitGain(double requested, double lo, double hi);

// The quantities of one input's scaling (volts; gain in V/V): inSpan, inMid of
// the input range, chipSpan, chipMid of the requested chip range, gain =
// chipSpan / inSpan (0 when inSpan is 0) and shift = chipMid - inMid.
struct ScalingQuantities {
    double InSpan = 0, InMid = 0, ChipSpan = 0, ChipMid = 0, Gain = 0, Shift = 0;
};
ScalingQuantities ComputeScaling(double inMin, double inMax, double chipMin, double chipMax);

// The sum of the scaling settings in their fixed order (SP Enabled, SP
// Invert, PV Enabled, PV Invert, SP ScaleMax, ScaleMin, RangeMax, RangeMin, the
// same four of PV), added in double precision; the realised values are not part of it.
double ScalingSettingsSum(const InputScaling& pv, const InputScaling& sp);

// x rounded to three significant digits (0 stays 0): 1.234 -> 1.23, -12.34 -> -12.3.
double RoundToThreeDigits(double x);

// Whether a value set into KD20 came back too far from what was asked: more
// than 10 % (or 10 % and more with atTenPercent) of the value set. A value set
// of 0 (or one that is not finite) cannot be judged and counts as too far.
bool RealisedTooFar(double set, double realised, bool atTenPercent);

// The gain of an error-stage input that carries a level shift from the 3 V
// reference: |shift| / 3 (the double nearest 1/3 as factor).
double LevelShiftGain(double shift);

// The offset input's polarity and gain: non-inverting with offset / 3 for a
// positive offset, else inverting with -offset / 3.
struct OffsetGain {
    bool NonInverting = false;
    double Gain = 0;
};
OffsetGain OffsetCompensationGain(double offset);

// The internal set point's polarity and gain on the error stage's first input:
// inverting with v / 3 for a positive set point, else non-inverting with -v / 3.
OffsetGain SetPointGain(double voltage);

// The CAM type of the summing stage: "SumDiff" for PI, PD and PID, and for a
// P controller with an offset compensation; "GainHalf" for a P controller
// whose offset is exactly 0.
std::string SummingStageCamType(int controllerType, double offsetCompensation);
