// Rules that many models of KD20.sim share: the input-phase test, polarity, code from voltage,
// comparator threshold, hysteresis band and the terms of the summing inputs.
#pragma once

#include <cmath>
#include <cstdint>

namespace kd20sim {

// True when the input is sampled at this phase: (isp 1, phase 1) or (isp 2, phase 2).
inline bool InputPhase(int isp, int ph) {
    return (isp == 1 && ph == 1) || (isp == 2 && ph == 0);
}

// The signed input and the hold phase that `pol` and `isp` choose: pol 1 takes In[1], pol 2
// takes -In[0]; the hold phase is 1 when both options are alike, else 0. Values other than 2
// count as 1, so every combination has a defined input and hold phase.
struct Polarity {
    double x;
    int hp;
};
inline Polarity PolarityRule(int pol, int isp, double in0, double in1) {
    const bool inverted = pol == 2;
    return {inverted ? -in0 : in1, inverted == (isp == 2) ? 1 : 0};
}

// The 8-bit code of a voltage for the full scale r (3 V on most models): v * 128 / r toward
// zero, limited to -127 .. 127. A NaN gives 0.
inline int CodeFromVoltage(double v, double fullScale = 3.0) {
    const double t = v * 128.0 / fullScale;
    if (std::isnan(t))
        return 0;
    if (t >= 127.0)
        return 127;
    if (t <= -127.0)
        return -127;
    return static_cast<int>(t);
}

// The internal comparator reference: cNum * (+-3) / cDen, the sign taken from `vref`.
inline double InternalReference(double cNum, double cDen, double vref, double level = 3.0) {
    return cNum * (vref < 0 ? -level : level) / cDen;
}

// Threshold rule, first form: selector 1 gives 0 V, 2 the reference input, any other value
// the internal reference.
inline double ThresholdFirst(int selector, double reference, double internal) {
    if (selector == 1)
        return 0.0;
    if (selector == 2)
        return reference;
    return internal;
}

// Threshold rule, second form: selector 2 gives 0 V, 3 the reference input, any other value
// the internal reference (1 switches the comparator off in the models that use it).
inline double ThresholdSecond(int selector, double reference, double internal) {
    if (selector == 2)
        return 0.0;
    if (selector == 3)
        return reference;
    return internal;
}

// The reference of the stages with a 2 V internal level (the second share's comparators and
// comparator-controlled integrators): `zeroAt` gives 0 V, the next value the reference input,
// any other value the internal reference C2 * (+-2) / C1. zeroAt 1 is the first threshold
// form, zeroAt 2 the second.
inline double Reference2V(int selector, int zeroAt, double reference, double c1, double c2,
                          double vref) {
    if (selector == zeroAt)
        return 0.0;
    if (selector == zeroAt + 1)
        return reference;
    return InternalReference(c2, c1, vref, 2.0);
}

// Hysteresis band of `hyst`: 1 none, 2 10 mV, 3 20 mV, any other 40 mV.
inline double HysteresisBand(int hyst) {
    switch (hyst) {
    case 1:
        return 0.0;
    case 2:
        return 0.01;
    case 3:
        return 0.02;
    default:
        return 0.04;
    }
}

// The restart comparator of the table waveform generators (71, 87, 135): +5 when Control[2]
// is above the second-form threshold (internal reference C2 * (+-3) / C1) by more than the
// band of `hyst`, -5 when below it by more, else the previous state. What its options fix:
struct TriggerRule {
    int ctrl;
    double band, internal;
};
inline TriggerRule TriggerRuleOf(int ctrl, int hyst, double c1, double c2, double vref) {
    return {ctrl, HysteresisBand(hyst), InternalReference(c2, c1, vref)};
}
inline double TriggerState(const TriggerRule& k, double control2, double reference2,
                           double state1) {
    const double threshold = ThresholdSecond(k.ctrl, reference2, k.internal);
    if (control2 - threshold > k.band)
        return 5.0;
    if (threshold - control2 > k.band)
        return -5.0;
    return state1;
}

// A comparator level of +-L: L when above and `sense` is 1, -L when above otherwise, and the
// opposite when not above.
inline double ComparatorLevel(bool above, int sense, double level) {
    return (above == (sense == 1)) ? level : -level;
}

// Terms of a summing input: A and B sample at 1 or invert at the other value; C and D are
// off unless 2 (sampled) or 3 (inverted).
inline double SumTermAB(int option, double c, double in0, double in1) {
    return option == 1 ? c * in1 : -c * in0;
}
inline double SumTermCD(int option, double c, double in0, double in1) {
    if (option == 2)
        return c * in1;
    if (option == 3)
        return -c * in0;
    return 0.0;
}

} // namespace kd20sim
