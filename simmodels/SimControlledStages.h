// The comparator-controlled stages that both shares of models of KD20.sim build alike: the
// polarity stage (52, 100), the input selector (53, 101) and the comparator-triggered
// sample-and-hold (67, 104), as models of input tables (SimInputTables.h). The shares differ
// only in their levels and in the order in which they write their results.
// Internal to the library.
#pragma once

#include "simmodels/SimContract.h"
#include "simmodels/SimInputTables.h"
#include "simmodels/SimRules.h"

#include <array>
#include <string_view>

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

// The comparator inputs that the three stages share, as a base of their inputs, and the
// internal reference worked out from them.
struct ControlInputs {
    int ph, ctrl, inv;
    double control1, reference1, c1, c2, vref;
    double internal;
};

template <typename In>
constexpr auto ControlInputFields() {
    return std::array{FlagInput<In>("CLOCKAPHASE1", &In::ph),
                      NumberInput<In>("Control_CLOCKA_1", &In::control1),
                      NumberInput<In>("Reference_CLOCKA_1", &In::reference1),
                      NumberInput<In>("C1", &In::c1),
                      NumberInput<In>("C2", &In::c2),
                      NumberInput<In>("vref", &In::vref),
                      FlagInput<In>("ctrl", &In::ctrl),
                      FlagInput<In>("inv", &In::inv)};
}

inline void DeriveControl(const ControlLevels& levels, ControlInputs& c) {
    c.internal = InternalReference(c.c2, c.c1, c.vref, levels.internal);
}

inline double ControlDecision(const ControlLevels& levels, const ControlInputs& c) {
    const double threshold = ThresholdFirst(c.ctrl, c.reference1, c.internal);
    return ComparatorLevel(c.control1 > threshold, c.inv, levels.decision);
}

// The outputs of the polarity stage and the selector: Out and the comparator state it keeps
// (Invert or Select), the state first in the second share.
template <bool StateFirst>
constexpr std::array<OutputField, 2> ControlledOutputs(std::string_view state) {
    if (StateFirst)
        return {OutputField{state}, OutputField{"Out"}};
    return {OutputField{"Out"}, OutputField{state}};
}
template <bool StateFirst>
unsigned PutControlled(double out, double state, double* result) {
    result[StateFirst ? 1 : 0] = out;
    result[StateFirst ? 0 : 1] = state;
    return 3;
}

// Gain whose sign the comparator sets: decides in the phase of `outp`, amplifies (type 1) or
// integrates in the other.
template <const ControlLevels& Levels, bool StateFirst>
struct PolarityStageModel {
    struct In : ControlInputs {
        int outp, type;
        double in0, in1, invert1, out1, cin, cout, cint;
    };
    static constexpr auto kInputs = Concat(
        ControlInputFields<In>(),
        std::array{NumberInput("In_CLOCKA_0", &In::in0), NumberInput("In_CLOCKA_1", &In::in1),
                   NumberInput("Invert_CLOCKA_1", &In::invert1),
                   NumberInput("Out_CLOCKA_1", &In::out1), NumberInput("Cin", &In::cin),
                   NumberInput("Cout", &In::cout), NumberInput("Cint", &In::cint),
                   FlagInput("outp", &In::outp), FlagInput("type", &In::type)});
    static constexpr auto kOutputs = ControlledOutputs<StateFirst>("Invert");
    static void Derive(In& s) { DeriveControl(Levels, s); }
    static unsigned Step(const In& s, double* result) {
        const int hp = s.outp == 2 ? 1 : 0;
        if (s.ph == hp)
            return PutControlled<StateFirst>(s.type == 1 ? 0.0 : s.out1,
                                             ControlDecision(Levels, s), result);
        const double x = s.invert1 > 0 ? -s.in0 : s.in1;
        const double out = s.type == 1 ? s.cin * x / s.cout
                                       : (s.out1 * s.cint + s.cin * x) / (s.cint + s.cout);
        return PutControlled<StateFirst>(Clamp(out, Levels.limit), s.invert1, result);
    }
};

// Two-input selector: the comparator chooses input 1 or 2 (each with its own sign by G1, G2).
template <const ControlLevels& Levels, bool StateFirst>
struct InputSelectorModel {
    struct In : ControlInputs {
        int outp, type;
        double i10, i11, i20, i21, select1, out1, cin1, cin2, cout, cint, g1, g2;
    };
    static constexpr auto kInputs = Concat(
        ControlInputFields<In>(),
        std::array{NumberInput("Input1_CLOCKA_0", &In::i10),
                   NumberInput("Input1_CLOCKA_1", &In::i11),
                   NumberInput("Input2_CLOCKA_0", &In::i20),
                   NumberInput("Input2_CLOCKA_1", &In::i21),
                   NumberInput("Select_CLOCKA_1", &In::select1),
                   NumberInput("Out_CLOCKA_1", &In::out1),
                   NumberInput("Cin1", &In::cin1),
                   NumberInput("Cin2", &In::cin2),
                   NumberInput("Cout", &In::cout),
                   NumberInput("Cint", &In::cint),
                   NumberInput("G1", &In::g1),
                   NumberInput("G2", &In::g2),
                   FlagInput("outp", &In::outp),
                   FlagInput("type", &In::type)});
    static constexpr auto kOutputs = ControlledOutputs<StateFirst>("Select");
    static void Derive(In& s) { DeriveControl(Levels, s); }
    static unsigned Step(const In& s, double* result) {
        const int hp = s.outp == 2 ? 1 : 0;
        if (s.ph == hp)
            return PutControlled<StateFirst>(s.type == 1 ? 0.0 : s.out1,
                                             ControlDecision(Levels, s), result);
        double u1 = 0, u2 = 0;
        if (s.select1 > 0)
            u1 = s.g1 > 0 ? s.i11 : -s.i10;
        else
            u2 = s.g2 > 0 ? s.i21 : -s.i20;
        const double out = s.type == 1
                               ? (u1 * s.cin1 + u2 * s.cin2) / s.cout
                               : (s.out1 * s.cint + u1 * s.cin1 + u2 * s.cin2) / (s.cint + s.cout);
        return PutControlled<StateFirst>(Clamp(out, Levels.limit), s.select1, result);
    }
};

// The comparator-triggered sample-and-hold: `mode` 1 samples (Sample), else pauses (Pause).
// The first share writes "Out", the decision and "lastSample"; the second share's text begins
// with a blank and writes the decision first.
template <const ControlLevels& Levels, bool SecondShare>
struct SampleHoldModel {
    struct In : ControlInputs {
        int mode, isp;
        double in0, in1, out1, sample1, pause1, lastSample1;
    };
    static constexpr auto kInputs = Concat(
        ControlInputFields<In>(),
        std::array{NumberInput("In_CLOCKA_0", &In::in0), NumberInput("In_CLOCKA_1", &In::in1),
                   NumberInput("Out_CLOCKA_1", &In::out1),
                   NumberInput("Sample_CLOCKA_1", &In::sample1),
                   NumberInput("Pause_CLOCKA_1", &In::pause1),
                   NumberInput("lastSample_CLOCKA_1", &In::lastSample1),
                   FlagInput("mode", &In::mode), FlagInput("isp", &In::isp)});
    // Output positions: the decision as Sample (0) or Pause (1), Out (2), lastSample (3).
    static constexpr auto kOutputs = [] {
        if constexpr (SecondShare)
            return std::array{OutputField{" Sample ", OutputForm::kLiteral},
                              OutputField{" Pause ", OutputForm::kLiteral},
                              OutputField{" Out ", OutputForm::kLiteral},
                              OutputField{" lastSample ", OutputForm::kLiteral}};
        else
            return std::array{OutputField{"Out"}, OutputField{"Sample"}, OutputField{"Pause"},
                              OutputField{"lastSample"}};
    }();
    static constexpr int kSample = SecondShare ? 0 : 1, kPause = SecondShare ? 1 : 2,
                         kOut = SecondShare ? 2 : 0, kLast = 3;
    static void Derive(In& s) { DeriveControl(Levels, s); }
    static unsigned Possible(const In& s) {
        return (1u << (s.mode == 1 ? kSample : kPause)) | (1u << kOut) | (1u << kLast);
    }
    static unsigned Step(const In& s, double* result) {
        const int hp = s.isp == 2 ? 0 : 1;
        const double a =
            s.ph == hp ? (s.mode == 1 ? s.sample1 : s.pause1) : ControlDecision(Levels, s);
        double out, lastSample;
        if (s.mode == 1) {
            if (a > 0) {
                out = s.out1;
                lastSample = s.in0;
            } else {
                out = Clamp(s.lastSample1, Levels.limit);
                lastSample = s.lastSample1;
            }
        } else {
            out = (a > 0 || s.ph != hp) ? s.out1 : Clamp(s.in1, Levels.limit);
            lastSample = 0.0;
        }
        result[s.mode == 1 ? kSample : kPause] = a;
        result[kOut] = out;
        result[kLast] = lastSample;
        return Possible(s);
    }
};

} // namespace kd20sim
