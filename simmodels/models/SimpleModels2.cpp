// Ideal elements and sources, gains, sums and small integrators and comparators of the
// second share of models (ids 79 to 84, 91, 96 to 99, 103, 116 to 119, 121 to 123, 126 to 128,
// 137). Members that differ only in their output limit share one function.
#include "simmodels/SimGains.h"
#include "simmodels/SimInputTables.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

#include <array>

namespace kd20sim {

namespace {

// For the members whose shared gain function returns a single number. The limit they pass to that
// function is what sets them apart from their siblings.
std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

// A constant C, written "Out" with two blanks after it.
struct ConstantSource80Model {
    struct In {
        double c;
    };
    static constexpr auto kInputs = std::array{NumberInput("C", &In::c)};
    static constexpr OutputField kOutputs[] = {{"Out "}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // The constant goes out as given, with no limit applied, unlike the gains and sums here.
        result[0] = s.c;
        return 1;
    }
};

struct Lag81Model {
    struct In {
        double time, in0, out1, g, tau, last;
    };
    static constexpr auto kInputs = std::array{
        NumberInput("currentSimulationTime", &In::time), NumberInput("In_CLOCKA_0", &In::in0),
        NumberInput("Out_CLOCKA_1", &In::out1),          NumberInput("G", &In::g),
        NumberInput("Tau", &In::tau),                    NumberInput("LastTime_CLOCKA_1", &In::last)};
    // The only labels that begin with a blank: the text starts " LastTime ".
    static constexpr OutputField kOutputs[] = {{" LastTime ", OutputForm::kLiteral},
                                               {" Out ", OutputForm::kLiteral}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // The step length comes from the time saved by the last call, so the calls need not be
        // evenly spaced.
        const double dt = s.time - s.last;
        double out = s.out1;
        // When no time has passed, or time went back, the old output stays. This also keeps 0 / 0
        // away when dt and Tau are both 0.
        if (dt > 0)
            out = s.out1 + (s.in0 * s.g - s.out1) * dt / (dt + s.tau);
        // The time is saved even when the output was held, so the next step is measured from this
        // call.
        result[0] = s.time;
        // The output covers the share dt / (dt + Tau) of the way to In * G. From 0 towards 1 * 2
        // with dt = 1 and Tau = 3 it reaches 2 * 1 / 4 = 0.5; with Tau = 0 it jumps to the target.
        // For a Tau of 0 or more the share never exceeds 1, so a long step can't overshoot.
        result[1] = Clamp(out, 4);
        return 3;
    }
};

struct Wire82Model {
    struct In {
        double x, b, m;
    };
    static constexpr auto kInputs = std::array{
        NumberInput("In_X_CLOCKA_0", &In::x), NumberInput("B", &In::b), NumberInput("M", &In::m)};
    static constexpr OutputField kOutputs[] = {{"Out_Y "}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // A straight line with slope M and offset B: an input of 2 with M = 1.5 and B = 0.5 gives
        // 3.5. The limit acts on the finished sum, so the offset uses up part of the range.
        result[0] = Clamp(s.x * s.m + s.b, 4);
        return 1;
    }
};

struct Step83Model {
    struct In {
        double time, initial, delay, final;
    };
    static constexpr auto kInputs = std::array{
        NumberInput("currentSimulationTime", &In::time), NumberInput("InitialValue", &In::initial),
        NumberInput("TimeDelay", &In::delay), NumberInput("FinalValue", &In::final)};
    static constexpr OutputField kOutputs[] = {{"Out "}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // At exactly the delay time the final value already holds. There is no memory: each call
        // decides from the current time alone, so a time that goes back brings the initial value
        // back.
        result[0] = s.time < s.delay ? s.initial : s.final;
        return 1;
    }
};

struct ThresholdSwitch84Model {
    struct In {
        double in1, in2, thresholdInput, g1, g2, threshold;
    };
    // The double h in the two threshold names is part of the input names; respelling it here would
    // change which inputs are asked for.
    static constexpr auto kInputs = std::array{
        NumberInput("Input1_CLOCKA_0", &In::in1),
        NumberInput("Input2_CLOCKA_0", &In::in2),
        NumberInput("Threshhold_Input_CLOCKA_0", &In::thresholdInput),
        NumberInput("G1", &In::g1),
        NumberInput("G2", &In::g2),
        NumberInput("Threshhold", &In::threshold)};
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // A threshold input equal to the threshold selects input 1. No earlier choice is kept, so
        // there is no hysteresis and an input that wavers around the threshold switches back and
        // forth from call to call.
        result[0] =
            Clamp(s.thresholdInput >= s.threshold ? s.in1 * s.g1 : s.in2 * s.g2, 4);
        return 1;
    }
};

// The same rule as Sum62Model, with the output limited at 3 instead of 4.
struct Sum116Model {
    struct In : SumTerms {
        int ph, outp;
        double cout;
    };
    static constexpr auto kInputs =
        Concat(SumInputFields<In, 4>(),
               std::array{FlagInput("CLOCKAPHASE1", &In::ph), NumberInput("Cout", &In::cout),
                          FlagInput("outp", &In::outp)});
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // The phase with output 0: phase 1 for outp 2, phase 0 for any other value.
        const int off = s.outp == 2 ? 1 : 0;
        if (s.ph == off) {
            result[0] = 0.0;
            return 1;
        }
        double sum = 0;
        for (int n = 0; n < 4; ++n)
            sum += Term(s, n);
        // Cout is needed only in the summing phase, since the other phase has returned before this
        // division.
        result[0] = Clamp(sum / s.cout, 3);
        return 1;
    }
};

struct LossyIntegrator117Model {
    struct In : SumTerms {
        int ph, outp;
        double out1, cint, cout;
        double ko; // Cout over Cint
    };
    static constexpr auto kInputs = Concat(
        SumInputFields<In, 3>(),
        std::array{FlagInput("CLOCKAPHASE1", &In::ph), NumberInput("Out_CLOCKA_1", &In::out1),
                   NumberInput("Cint", &In::cint), NumberInput("Cout", &In::cout),
                   FlagInput("outp", &In::outp)});
    static constexpr OutputField kOutputs[] = {{"Out"}};
    // The ratio depends on capacitors alone and is kept apart from Step, which relies on it being
    // set before the first call.
    static void Derive(In& s) { s.ko = s.cout / s.cint; }
    static unsigned Step(const In& s, double* result) {
        // An outp other than 1 or 2 is active in neither phase, so the integrator then simply
        // holds its output.
        const bool active = (s.outp == 1 && s.ph != 0) || (s.outp == 2 && s.ph == 0);
        if (!active) {
            // Even a held output passes the limit, so a starting value beyond 3 is brought into
            // range by the first call.
            result[0] = Clamp(s.out1, 3);
            return 1;
        }
        double sum = 0;
        for (int n = 0; n < 3; ++n)
            sum += Term(s, n);
        // Dividing by 1 + ko is the loss. With an old output of 1, a sum of 2, Cint 4 and Cout 1,
        // ko is 0.25 and the result is 1.5 / 1.25 = 1.2. Under a steady sum the output settles at
        // sum / Cout, here 2.
        result[0] = Clamp((s.out1 + sum / s.cint) / (1 + s.ko), 3);
        return 1;
    }
};

struct ResetIntegrator118Model {
    struct In : SumTerms {
        int ph, phB, outp, ctrl, res;
        double out1, control2, reference2, reset1, cint, c1, c2, vref;
    };
    static constexpr auto kInputs =
        Concat(SumInputFields<In, 3>(),
               std::array{FlagInput("CLOCKAPHASE1", &In::ph),
                          FlagInput("CLOCKBPHASE1", &In::phB),
                          NumberInput("Out_CLOCKA_1", &In::out1),
                          NumberInput("Control_CLOCKB_2", &In::control2),
                          NumberInput("Reference_CLOCKB_2", &In::reference2),
                          NumberInput("Reset_CLOCKB_1", &In::reset1),
                          NumberInput("Cint", &In::cint),
                          NumberInput("C1", &In::c1),
                          NumberInput("C2", &In::c2),
                          FlagInput("outp", &In::outp),
                          FlagInput("ctrl", &In::ctrl),
                          FlagInput("res", &In::res),
                          NumberInput("vref", &In::vref)});
    static constexpr OutputField kOutputs[] = {{"Out"}, {"Reset"}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        const int off = s.outp == 2 ? 1 : 0;
        // Both states start from their earlier values, so the idle phase returns them unchanged
        // and without a limit.
        double out = s.out1, reset = s.reset1;
        if (s.ph != off) {
            // The comparator decides anew only while clock B is high. While it is low the earlier
            // reset level stays in force and still acts on the integrator below.
            if (s.phB != 0) {
                const double r = Reference2V(s.ctrl, 2, s.reference2, s.c1, s.c2, s.vref);
                reset = ComparatorLevel(s.control2 > r, s.res, 2.0);
            }
            // With ctrl 1 the reset level is still worked out and put out, but it can't clear the
            // integrator. Otherwise a positive level sets the output to 0, and the input terms of
            // that call are lost.
            if (s.ctrl != 1 && reset > 0) {
                out = 0;
            } else {
                for (int n = 0; n < 3; ++n)
                    out += Term(s, n) / s.cint;
            }
            // The limit comes after all three terms, so a partial sum may pass 3 and come back: 2
            // + 2 - 1.5 gives 2.5, not 1.5.
            out = Clamp(out, 3);
        }
        result[0] = out;
        result[1] = reset;
        return 3;
    }
};

struct CrossingComparator123Model {
    struct In {
        int ph, inputs, isp, pol, hyst;
        double in2, in2b, c1, c2, vref, state1, state2;
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),          NumberInput("In_CLOCKA_2", &In::in2),
        NumberInput("In2_CLOCKA_2", &In::in2b),      NumberInput("C1", &In::c1),
        NumberInput("C2", &In::c2),                  FlagInput("inputs", &In::inputs),
        FlagInput("isp", &In::isp),                  FlagInput("pol", &In::pol),
        FlagInput("hyst", &In::hyst),                NumberInput("vref", &In::vref),
        NumberInput("OutState_CLOCKA_1", &In::state1), NumberInput("OutState_CLOCKA_2", &In::state2)};
    static constexpr OutputField kOutputs[] = {{"Out"}, {"OutState"}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // The comparison takes place in phase 0 for isp 2 and in phase 1 otherwise. The other
        // phase leaves the state alone and gives the resting output.
        const int compareAt = s.isp == 2 ? 0 : 1;
        double state = s.state1, out;
        if (s.ph == compareAt) {
            // Half the width of the dead band around the reference. With 0.01, a difference of
            // 0.005 to either side keeps the old state. With 0, only exact equality does.
            const double h = (s.hyst == 1 || s.inputs == 3) ? 0.0 : 0.01;
            const double r = Reference2V(s.inputs, 1, s.in2b, s.c1, s.c2, s.vref);
            if (s.in2 - r > h)
                state = 3.3;
            else if (r - s.in2 > h)
                state = -3.3;
            // The new state is compared with the one two calls back, because the call between
            // belongs to the other phase and only passes the state on. An earlier state of 0 is
            // not negative and so doesn't count as a crossing.
            const bool rising = state > 0 && s.state2 < 0;
            // For pol 1 a rising crossing gives 2 and everything else -2. For other values the
            // signs are swapped.
            out = rising == (s.pol == 1) ? 2.0 : -2.0;
        } else {
            // The resting level equals the level for no crossing, so a crossing shows as a pulse
            // that ends with the next phase.
            out = s.pol == 1 ? -2.0 : 2.0;
        }
        result[0] = out;
        result[1] = state;
        return 3;
    }
};

struct ClockOutput137Model {
    struct In {
        int ph, use;
    };
    static constexpr auto kInputs =
        std::array{FlagInput("CLOCKAPHASE1", &In::ph), FlagInput("use", &In::use)};
    static constexpr OutputField kOutputs[] = {{"OUTCLK", OutputForm::kInteger}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // The clock reaches the output only with use 2; then phase 1 gives 5 and phase 0 gives 0.
        // Any other use keeps the output at 0.
        result[0] = s.use == 2 && s.ph != 0 ? 5 : 0;
        return 1;
    }
};

} // namespace

std::string ConstantSource80(const SimCall& call) {
    return TableStep<ConstantSource80Model>(call);
}

std::string Lag81(const SimCall& call) {
    return TableStep<Lag81Model>(call);
}

std::string Wire82(const SimCall& call) {
    return TableStep<Wire82Model>(call);
}

std::string Step83(const SimCall& call) {
    return TableStep<Step83Model>(call);
}

std::string ThresholdSwitch84(const SimCall& call) {
    return TableStep<ThresholdSwitch84Model>(call);
}

std::string TwoStage79(const SimCall& call) {
    // Ids 79 and 99 share one rule and differ only in this limit, 3.85 here and 3 below.
    return Out(call, CascadeGain(call, 3.85));
}

std::string TwoStage99(const SimCall& call) {
    return Out(call, CascadeGain(call, 3));
}

std::string DifferenceGain91(const SimCall& call) {
    return Out(call, DifferenceGain(call, 3));
}

std::string PolarityGain96(const SimCall& call) {
    return Out(call, PolarityGain(call, 3, true));
}

std::string PolarityGain126(const SimCall& call) {
    // The same rule and switch as id 96, with half its limit.
    return Out(call, PolarityGain(call, 1.5, true));
}

std::string HoldingGain97(const SimCall& call) {
    return Out(call, HoldingGain(call, 3));
}

std::string HoldingGain127(const SimCall& call) {
    return Out(call, HoldingGain(call, 1.5));
}

std::string InvertingGain98(const SimCall& call) {
    return Out(call, InvertingGain(call, 3));
}

std::string TrackHold103(const SimCall& call) {
    return Out(call, TrackHold(call, 3));
}

std::string Sum116(const SimCall& call) {
    return TableStep<Sum116Model>(call);
}

std::string LossyIntegrator117(const SimCall& call) {
    return TableStep<LossyIntegrator117Model>(call);
}

std::string ResetIntegrator118(const SimCall& call) {
    return TableStep<ResetIntegrator118Model>(call);
}

std::string ContinuousSum119(const SimCall& call) {
    // Shares its model type with InvertingSum64 and differs only in the template argument.
    return TableStep<InvertingSumModel<300>>(call);
}

std::string Gain121(const SimCall& call) {
    return Out(call, FollowerGain(call, 3));
}

std::string ConstantSource122(const SimCall& call) {
    return TableStep<ConstantLevelModel<200>>(call);
}

std::string ConstantSource128(const SimCall& call) {
    return TableStep<ConstantLevelModel<100>>(call);
}

std::string CrossingComparator123(const SimCall& call) {
    return TableStep<CrossingComparator123Model>(call);
}

std::string ClockOutput137(const SimCall& call) {
    return TableStep<ClockOutput137Model>(call);
}

// The prepared forms use the same model types as the text functions above, so a change to a Step
// or an input table takes effect in both. The members that go through Out have no entry in this
// list.
const PreparedModel kPreparedConstantSource80 = kTablePrepared<ConstantSource80Model>;
const PreparedModel kPreparedLag81 = kTablePrepared<Lag81Model>;
const PreparedModel kPreparedWire82 = kTablePrepared<Wire82Model>;
const PreparedModel kPreparedStep83 = kTablePrepared<Step83Model>;
const PreparedModel kPreparedThresholdSwitch84 = kTablePrepared<ThresholdSwitch84Model>;
const PreparedModel kPreparedSum116 = kTablePrepared<Sum116Model>;
const PreparedModel kPreparedLossyIntegrator117 = kTablePrepared<LossyIntegrator117Model>;
const PreparedModel kPreparedResetIntegrator118 = kTablePrepared<ResetIntegrator118Model>;
const PreparedModel kPreparedContinuousSum119 = kTablePrepared<InvertingSumModel<300>>;
const PreparedModel kPreparedConstantSource122 = kTablePrepared<ConstantLevelModel<200>>;
const PreparedModel kPreparedConstantSource128 = kTablePrepared<ConstantLevelModel<100>>;
const PreparedModel kPreparedCrossingComparator123 = kTablePrepared<CrossingComparator123Model>;
const PreparedModel kPreparedClockOutput137 = kTablePrepared<ClockOutput137Model>;

} // namespace kd20sim
