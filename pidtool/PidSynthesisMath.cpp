/*
 * Pure arithmetic for the synthesis: each function works from its arguments alone and keeps no
 * state, so the order of calls does not matter.
 */
#include "pidtool/PidSynthesisMath.h"

#include <cmath>

namespace {
constexpr double kThird = 0.3333333333333333; // the double nearest 1/3
}

double ClampToLimits(double v, double lo, double hi) {
    if (lo <= v && v <= hi)
        return v;
    if (v < lo)
        return lo;
    return hi;
}

GainSplit SplitGain(double requested, double lo, double hi) {
    GainSplit s;
    s.First = ClampToLimits(requested, lo, hi);
    if (s.First == requested) {
        s.Second = 1.0;
        return s;
    }
    // Outside the first CAM's limits: the second takes what the limit leaves.
    s.Second = s.First != 0.0 ? requested / s.First : 0.0;
    s.Realisable = s.First != 0.0 && std::isfinite(s.Second);
    return s;
}

ScalingQuantities ComputeScaling(double inMin, double inMax, double chipMin, double chipMax) {
    ScalingQuantities q;
    q.InSpan = inMax - inMin;
    q.InMid = (inMin + inMax) * 0.5;
    q.ChipSpan = chipMax - chipMin;
    q.ChipMid = (chipMin + chipMax) * 0.5;
    // An input of 0 to 10 V onto 1 to 3 V gives gain 2 / 10 = 0.2 and shift 2 - 5 = -3.
    q.Gain = q.InSpan != 0.0 ? q.ChipSpan / q.InSpan : 0.0;
    q.Shift = q.ChipMid - q.InMid;
    return q;
}

double ScalingSettingsSum(const InputScaling& pv, const InputScaling& sp) {
    double sum = 0;
    // Floating-point addition depends on the order, so rearranging this list could change the last
    // bits of the sum.
    for (const double v : {double(sp.Enabled), double(sp.Invert), double(pv.Enabled),
                           double(pv.Invert), sp.ScaleMax, sp.ScaleMin, sp.RangeMax, sp.RangeMin,
                           pv.ScaleMax, pv.ScaleMin, pv.RangeMax, pv.RangeMin})
        sum += v;
    return sum;
}

double RoundToThreeDigits(double x) {
    if (x == 0.0 || !std::isfinite(x))
        return x;
    const double d = std::pow(10.0, std::floor(std::log10(std::fabs(x))) - 2);
    // For 1235, d is 10 and 123.5 + 0.5 gives 1240. Ties go upwards, so -1235 becomes -1230.
    return d * std::floor(x / d + 0.5);
}

bool RealisedTooFar(double set, double realised, bool atTenPercent) {
    if (set == 0.0 || !std::isfinite(set) || !std::isfinite(realised))
        return true;
    const double percent = std::fabs(set - realised) / set * 100.0;
    return atTenPercent ? percent >= 10.0 : percent > 10.0;
}

double LevelShiftGain(double shift) {
    return std::fabs(shift) * kThird;
}

OffsetGain OffsetCompensationGain(double offset) {
    if (offset > 0)
        return {true, offset * kThird};
    return {false, offset * -kThird};
}

OffsetGain SetPointGain(double voltage) {
    if (voltage > 0)
        return {false, voltage * kThird};
    return {true, voltage * -kThird};
}

std::string SummingStageCamType(int controllerType, double offsetCompensation) {
    if (controllerType == 1 || controllerType == 2 || controllerType == 3)
        return "SumDiff";
    return offsetCompensation != 0.0 ? "SumDiff" : "GainHalf";
}
