// The comparator-controlled stages that both shares of models of KD20.sim build alike: the
// polarity stage (52, 100), the input selector (53, 101) and the comparator-triggered
// sample-and-hold (67, 104). The shares differ only in their levels and write their results in
// their own order, so each function returns the values and the caller writes them.
// Internal to the library.
#pragma once

#include "simmodels/SimContract.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

// The levels of one share, in volts.
struct ControlLevels {
    double internal; // the internal comparator reference is C2 * (+-internal) / C1
    double decision; // the comparator decides +-decision
    double limit;    // the output limit
};

// The comparator decision on the control input: threshold by the first-form selector `ctrl`
// (1: 0 V, 2: the reference input, else the internal reference), sign by `inv`.
inline double ControlDecision(const ControlLevels& levels, int ctrl, int inv, double control1,
                              double reference1, double c1, double c2, double vref) {
    const double threshold =
        ThresholdFirst(ctrl, reference1, InternalReference(c2, c1, vref, levels.internal));
    return ComparatorLevel(control1 > threshold, inv, levels.decision);
}

// The comparator inputs that the three stages share.
struct ControlInputs {
    int ph, ctrl, inv;
    double control1, reference1, c1, c2, vref;
};

inline InputScan& BindControl(InputScan& scan, ControlInputs& c) {
    return scan.Flag("CLOCKAPHASE1", c.ph)
        .Num("Control_CLOCKA_1", c.control1)
        .Num("Reference_CLOCKA_1", c.reference1)
        .Num("C1", c.c1)
        .Num("C2", c.c2)
        .Num("vref", c.vref)
        .Flag("ctrl", c.ctrl)
        .Flag("inv", c.inv);
}

inline double ControlDecision(const ControlLevels& levels, const ControlInputs& c) {
    return ControlDecision(levels, c.ctrl, c.inv, c.control1, c.reference1, c.c1, c.c2, c.vref);
}

// A stage's output and the comparator state it keeps (Invert or Select).
struct ControlledOutput {
    double out;
    double state;
};

// Gain whose sign the comparator sets: decides in the phase of `outp`, amplifies (type 1) or
// integrates in the other.
inline ControlledOutput PolarityStage(const SimCall& call, const ControlLevels& levels) {
    ControlInputs c;
    int outp, type;
    double in0, in1, invert1, out1, cin, cout, cint;
    InputScan scan(call);
    BindControl(scan, c)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Invert_CLOCKA_1", invert1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Num("Cint", cint)
        .Flag("outp", outp)
        .Flag("type", type)
        .Run();
    const int hp = outp == 2 ? 1 : 0;
    if (c.ph == hp)
        return {type == 1 ? 0.0 : out1, ControlDecision(levels, c)};
    const double x = invert1 > 0 ? -in0 : in1;
    const double out = type == 1 ? cin * x / cout : (out1 * cint + cin * x) / (cint + cout);
    return {Clamp(out, levels.limit), invert1};
}

// Two-input selector: the comparator chooses input 1 or 2 (each with its own sign by G1, G2).
inline ControlledOutput InputSelector(const SimCall& call, const ControlLevels& levels) {
    ControlInputs c;
    int outp, type;
    double i10, i11, i20, i21, select1, out1, cin1, cin2, cout, cint, g1, g2;
    InputScan scan(call);
    BindControl(scan, c)
        .Num("Input1_CLOCKA_0", i10)
        .Num("Input1_CLOCKA_1", i11)
        .Num("Input2_CLOCKA_0", i20)
        .Num("Input2_CLOCKA_1", i21)
        .Num("Select_CLOCKA_1", select1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin1", cin1)
        .Num("Cin2", cin2)
        .Num("Cout", cout)
        .Num("Cint", cint)
        .Num("G1", g1)
        .Num("G2", g2)
        .Flag("outp", outp)
        .Flag("type", type)
        .Run();
    const int hp = outp == 2 ? 1 : 0;
    if (c.ph == hp)
        return {type == 1 ? 0.0 : out1, ControlDecision(levels, c)};
    double u1 = 0, u2 = 0;
    if (select1 > 0)
        u1 = g1 > 0 ? i11 : -i10;
    else
        u2 = g2 > 0 ? i21 : -i20;
    const double out = type == 1 ? (u1 * cin1 + u2 * cin2) / cout
                                 : (out1 * cint + u1 * cin1 + u2 * cin2) / (cint + cout);
    return {Clamp(out, levels.limit), select1};
}

// The comparator-triggered sample-and-hold: `mode` 1 samples (Sample), else pauses (Pause).
struct SampleHoldOutput {
    int mode;
    double decision; // the Sample or Pause output
    double out;
    double lastSample;
};

inline SampleHoldOutput SampleHold(const SimCall& call, const ControlLevels& levels) {
    ControlInputs c;
    int mode, isp;
    double in0, in1, out1, sample1, pause1, lastSample1;
    InputScan scan(call);
    BindControl(scan, c)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Sample_CLOCKA_1", sample1)
        .Num("Pause_CLOCKA_1", pause1)
        .Num("lastSample_CLOCKA_1", lastSample1)
        .Flag("mode", mode)
        .Flag("isp", isp)
        .Run();
    const int hp = isp == 2 ? 0 : 1;
    const double a = c.ph == hp ? (mode == 1 ? sample1 : pause1) : ControlDecision(levels, c);
    if (mode == 1) {
        if (a > 0)
            return {mode, a, out1, in0};
        return {mode, a, Clamp(lastSample1, levels.limit), lastSample1};
    }
    const double out = (a > 0 || c.ph != hp) ? out1 : Clamp(in1, levels.limit);
    return {mode, a, out, 0.0};
}

} // namespace kd20sim
