// One switched-capacitor integrator: first-order stages, the voltage-controlled stage, the
// high-pass stage and the integrators with an external capacitor, a multiplier, a dump or a
// reset.
#include "simmodels/SimCoded.h"
#include "simmodels/SimGains.h"
#include "simmodels/SimInputTables.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace kd20sim {

namespace {

// The coefficients of a first-order stage: input (ki), parallel path (kp), the path from
// In[1] (kq) and the output capacitor (ko).
struct Coefficients {
    // Zero everywhere means hold: FirstOrderOut then returns the old output. The rules below
    // therefore set only the paths that are active in the current phase.
    double ki = 0, kp = 0, kq = 0, ko = 0;
};

double FirstOrderOut(const Coefficients& k, double out1, double in0, double in1) {
    // Charge balance solved for the new output. With an old output of 1, ki = 0.5, ko = 0.25 and
    // In[0] = -1 the result is (1 + 0.5) / 1.25 = 1.2. The ki path inverts and kq does not. kp
    // acts on both samples with opposite signs, so it passes only the change of the input.
    return (out1 - (k.ki + k.kp) * in0 + (k.kp + k.kq) * in1) / (k.ko + 1);
}

// The inputs that every first-order member reads, and the quotients of its capacitors.
struct StageIn {
    int ph, filt, isp, pol;
    double in0, in1, out1, cin, cinp, cout, cint, ctrl2;
    double qin, qinp, qout; // Cin, Cinp and Cout over Cint
};

// Only the inputs common to the whole family. pol, Cinp and the control voltage are appended by
// the models that use them.
constexpr auto kStageInputs = std::array{
    FlagInput("CLOCKAPHASE1", &StageIn::ph), NumberInput("In_CLOCKA_0", &StageIn::in0),
    NumberInput("In_CLOCKA_1", &StageIn::in1), NumberInput("Out_CLOCKA_1", &StageIn::out1),
    NumberInput("Cin", &StageIn::cin),         NumberInput("Cout", &StageIn::cout),
    NumberInput("Cint", &StageIn::cint),       FlagInput("filt", &StageIn::filt),
    FlagInput("isp", &StageIn::isp)};

// The members of the first-order stages: the inputs beyond the common ones, and the rule.
struct StageModel {
    using In = StageIn;
    static constexpr OutputField kOutputs[] = {{"Out"}};
    // Step takes these quotients as given, so they have to be set before it runs. They depend on
    // capacitors alone.
    static void Derive(In& s) {
        s.qin = s.cin / s.cint;
        s.qinp = s.cinp / s.cint;
        s.qout = s.cout / s.cint;
    }
};

unsigned StageResult(const StageIn& s, const Coefficients& k, double* out) {
    // The one place where the first-order family is limited, so the models hand over coefficients
    // and needn't care about range.
    out[0] = Clamp(FirstOrderOut(k, s.out1, s.in0, s.in1), 4);
    return 1;
}

// Types 2 and 3 of ids 45, 46 and 70: the parallel path kp, the output capacitor ko in phase 1
// (also as kq for type 3).
bool ParallelTypes(const StageIn& s, double kp, double ko, Coefficients& k) {
    // On false, k is left untouched, and the caller fills in its own rule for the remaining types.
    if (s.filt != 2 && s.filt != 3)
        return false;
    k.kp = kp;
    // In phase 0 only kp acts, so the output moves by -kp times the change of the input. In phase
    // 1 a steady input makes type 2 settle at 0, while type 3, with kq equal to ko, settles at the
    // input value itself.
    if (s.ph != 0) {
        k.ko = ko;
        if (s.filt == 3)
            k.kq = k.ko;
    }
    return true;
}

// The "other" type of ids 18 and 46: sampled input with polarity.
void SampledWithPolarity(const StageIn& s, Coefficients& k) {
    const bool test = InputPhase(s.isp, s.ph);
    // Polarity 1 works in the input phase on In[0] and inverts; polarity 2 works in the opposite
    // phase on In[1] and doesn't. A steady input settles at -Cin / Cout or +Cin / Cout times its
    // value. In the idle phase k stays zero and the output holds.
    if (test && s.pol == 1) {
        k.ki = s.qin;
        k.ko = s.qout;
    } else if (!test && s.pol == 2) {
        k.kq = s.qin;
        k.ko = s.qout;
    }
}

struct FirstOrder18Model : StageModel {
    static constexpr auto kInputs =
        Concat(kStageInputs, std::array{NumberInput("Cinp", &StageIn::cinp),
                                        FlagInput("pol", &StageIn::pol)});
    static unsigned Step(const In& s, double* out) {
        Coefficients k;
        if (s.filt == 2 || s.filt == 3 || s.filt == 4) {
            // Here the parallel path comes from Cinp, while ids 45, 46 and 70 take it from Cin.
            // That is why this model doesn't use ParallelTypes.
            k.kp = s.qinp;
            if (s.ph != 0) {
                k.ko = s.qout;
                if (s.filt == 3)
                    k.kq = k.ko;
                // Type 4 adds the sampled input to the parallel path. For a steady input the kp
                // parts cancel, and the output settles at -Cin / Cout times the input.
                if (s.filt == 4)
                    k.ki = s.qin;
            }
        } else {
            SampledWithPolarity(s, k);
        }
        return StageResult(s, k, out);
    }
};

struct FirstOrder45Model : StageModel {
    static constexpr auto kInputs = kStageInputs;
    static unsigned Step(const In& s, double* out) {
        Coefficients k;
        // The order of the two tests matters: ParallelTypes fills k as a side effect, and the
        // sampled rule must apply only when it has refused the type.
        if (!ParallelTypes(s, s.qin, s.qout, k) && InputPhase(s.isp, s.ph)) {
            k.ki = s.qin;
            k.ko = s.qout;
        }
        return StageResult(s, k, out);
    }
};

struct FirstOrder46Model : StageModel {
    static constexpr auto kInputs =
        Concat(kStageInputs, std::array{FlagInput("pol", &StageIn::pol)});
    static unsigned Step(const In& s, double* out) {
        Coefficients k;
        // Differs from id 45 only in the remaining types, where pol chooses between the inverting
        // and the non-inverting path.
        if (!ParallelTypes(s, s.qin, s.qout, k))
            SampledWithPolarity(s, k);
        return StageResult(s, k, out);
    }
};

struct FirstOrder70Model : StageModel {
    static constexpr auto kInputs =
        Concat(kStageInputs, std::array{NumberInput("Ctrl_CLOCKA_2", &StageIn::ctrl2)});
    static unsigned Step(const In& s, double* out) {
        // The control voltage sets the output capacitor: twice the rounded code, at most 255.
        const int64_t m = RoundSaturated(s.ctrl2 * 128.0 / 3.0);
        // The sign of the control voltage has no effect. 1.5 gives m = 64 and cv = 128; 3 gives m
        // = 128, and the 256 is cut to 255.
        double cv = 2.0 * static_cast<double>(m < 0 ? -m : m);
        if (cv > 255)
            cv = 255;
        Coefficients k;
        if (!ParallelTypes(s, s.qin, cv / s.cint, k) && InputPhase(s.isp, s.ph)) {
            // Input and output capacitor are equal here, so a steady input settles at -1 times its
            // value. The control voltage sets only how fast: a cv of 0 makes both paths zero and
            // the output holds.
            k.ki = cv / s.cint;
            k.ko = k.ki;
        }
        return StageResult(s, k, out);
    }
};

struct ControlledStage22Model {
    struct In {
        int ph, filt, order, isp;
        double in0, in1, ctrl2, out1, mid1, cin, cinp, cout;
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph), NumberInput("In_CLOCKA_0", &In::in0),
        NumberInput("In_CLOCKA_1", &In::in1), NumberInput("Ctrl_CLOCKA_2", &In::ctrl2),
        NumberInput("Out_CLOCKA_1", &In::out1), NumberInput("Mid_CLOCKA_1", &In::mid1),
        NumberInput("Cin", &In::cin),         NumberInput("Cinp", &In::cinp),
        NumberInput("Cout", &In::cout),       FlagInput("filt", &In::filt),
        FlagInput("order", &In::order),       FlagInput("isp", &In::isp)};
    static constexpr OutputField kOutputs[] = {{"Out"}, {"Mid"}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // The control voltage sets the integrating capacitor.
        const double d = std::fabs(2.0 * CodeFromVoltage(s.ctrl2));
        Coefficients k;
        if (s.filt == 3 || s.filt == 2) {
            k.kp = s.cinp / d;
            if (s.ph != 0) {
                k.ko = s.cout / d;
                if (s.filt == 3)
                    k.kq = k.ko;
            }
        } else if (InputPhase(s.isp, s.ph)) {
            k.ki = s.cin / d;
            k.ko = s.cout / d;
        }
        double out, mid;
        if (s.order == 2) {
            // Two such stages in cascade; the first one's output is the state Mid.
            const double e = 1 / (k.ko + 1);
            // Mid has to come first, since the second stage takes the new Mid as its current input
            // and the old one as its earlier input. Both stages use the same coefficients.
            mid = e * (s.mid1 - (k.ki + k.kp) * s.in0 + (k.kp + k.kq) * s.in1);
            out = e * (s.out1 - (k.ki + k.kp) * mid + (k.kp + k.kq) * s.mid1);
        } else {
            out = FirstOrderOut(k, s.out1, s.in0, s.in1);
            mid = s.mid1; // a single stage keeps the unused state steady
        }
        result[0] = Clamp(out, 4);
        // The limit on Mid applies to the value handed out. The second stage has already worked
        // with the unlimited one.
        result[1] = Clamp(mid, 4);
        return 3;
    }
};

struct HighPass21Model {
    struct In {
        int ph, pol, isp, lpOpt;
        double in0, in1, in2, out1, vinx1, vinx2, inPast1, cin, cout, cint, extC;
        double r, ko, ki; // from the capacitors
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),       NumberInput("In_CLOCKA_0", &In::in0),
        NumberInput("In_CLOCKA_1", &In::in1),     NumberInput("In_CLOCKA_2", &In::in2),
        NumberInput("Out_CLOCKA_1", &In::out1),   NumberInput("VinX_CLOCKA_1", &In::vinx1),
        NumberInput("VinX_CLOCKA_2", &In::vinx2), NumberInput("InPast_CLOCKA_1", &In::inPast1),
        NumberInput("Cin", &In::cin),             NumberInput("Cout", &In::cout),
        NumberInput("Cint", &In::cint),           NumberInput("extC", &In::extC),
        FlagInput("pol", &In::pol),               FlagInput("isp", &In::isp),
        FlagInput("lpOpt", &In::lpOpt)};
    static constexpr OutputField kOutputs[] = {{"VinX"}, {"Out"}, {"InPast"}};
    static void Derive(In& s) {
        // The loss per step of the external capacitor: a larger extC gives a smaller r, and VinX
        // then fades more slowly.
        s.r = 465 / (s.extC * 32000);
        s.ko = s.cout / s.cint;
        s.ki = s.cin / s.cint;
    }
    static unsigned Step(const In& s, double* result) {
        double cin = s.cin, ki = s.ki;
        // The phase in which the stage holds: 1 when isp and pol are equal, 0 otherwise.
        const int hp = s.isp == s.pol ? 1 : 0;
        double out, vinx;
        if (s.ph == hp) {
            out = s.out1;
            vinx = s.vinx1;
        } else {
            if (s.pol == 1) {
                // Both polarities use input samples two steps apart, here one step later than
                // below. A steady input makes the difference 0, and VinX then shrinks by the
                // factor 1 / (r + 1) with each active phase; with r = 0.25, 1 becomes 0.8.
                vinx = (s.in1 - s.inPast1 + s.vinx2) / (s.r + 1);
            } else {
                vinx = (s.in0 - s.in2 + s.vinx1) / (s.r + 1);
                // Only the local copies change sign, which makes this polarity inverting for both
                // output rules below.
                cin = -cin;
                ki = -ki;
            }
            // With lpOpt 1 the output follows VinX directly with gain Cin / Cout and has no
            // memory. Otherwise it nears the same gain step by step, as a lossy integrator.
            out = s.lpOpt == 1 ? vinx * cin / s.cout : (ki * vinx + s.out1) / (s.ko + 1);
        }
        result[0] = Clamp(vinx, 5);
        result[1] = Clamp(out, 4);
        // Written in the holding phase as well, so that the chain of earlier inputs moves on with
        // each call. The polarity 1 rule relies on this when it reads InPast.
        result[2] = s.in2;
        return 7;
    }
};

struct IntegrateDump24Model {
    struct In {
        int ph, pol, isp, ctrl, res;
        double in0, in1, control1, reference1, out1, integrate1, integrateOut1, cin, cint, c1,
            c2, vref;
        double internal; // the internal comparator reference
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),
        NumberInput("In_CLOCKA_0", &In::in0),
        NumberInput("In_CLOCKA_1", &In::in1),
        NumberInput("Control_CLOCKA_1", &In::control1),
        NumberInput("Reference_CLOCKA_1", &In::reference1),
        NumberInput("Out_CLOCKA_1", &In::out1),
        NumberInput("Integrate_CLOCKA_1", &In::integrate1),
        NumberInput("IntegrateOut_CLOCKA_1", &In::integrateOut1),
        NumberInput("Cin", &In::cin),
        NumberInput("Cint", &In::cint),
        NumberInput("C1", &In::c1),
        NumberInput("C2", &In::c2),
        NumberInput("vref", &In::vref),
        FlagInput("pol", &In::pol),
        FlagInput("isp", &In::isp),
        FlagInput("ctrl", &In::ctrl),
        FlagInput("res", &In::res)};
    static constexpr OutputField kOutputs[] = {{"Out"}, {"IntegrateOut"}, {"Integrate"}};
    // The reference depends only on C1, C2 and vref, so it is formed once, apart from Step.
    static void Derive(In& s) { s.internal = InternalReference(s.c2, s.c1, s.vref); }
    static unsigned Step(const In& s, double* result) {
        const Polarity p = PolarityRule(s.pol, s.isp, s.in0, s.in1);
        double io, integ;
        if (s.ph == p.hp) {
            // In this phase the integral rests and the comparator decides. In the other phase it
            // is the reverse: the decision is kept and the input is integrated.
            io = s.integrateOut1;
            const double threshold = ThresholdFirst(s.ctrl, s.reference1, s.internal);
            const bool above = s.control1 > threshold;
            // -5 stands for dump and 5 for integrate. With res 1 the dump comes when the control
            // is at or below the threshold, otherwise when it is above.
            integ = ((above && s.res != 1) || (!above && s.res == 1)) ? -5 : 5;
        } else {
            integ = s.integrate1;
            io = Clamp(p.x * s.cin / s.cint + s.integrateOut1, 4);
        }
        double out = s.out1;
        // The integral stays at 0 for as long as the dump lasts, including what the integrating
        // phase has just added.
        if (integ < 0) {
            io = 0;
            // The first dump instant passes the integral to the output.
            if (s.integrate1 > 0)
                out = s.integrateOut1;
        }
        result[0] = out;
        result[1] = io;
        result[2] = integ;
        return 7;
    }
};

struct ResetIntegrator55Model {
    struct In {
        int ph, phB, reset, pol, isp;
        double in0, in1, out1, rinB2, outB1, cin, cint;
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),     FlagInput("CLOCKBPHASE1", &In::phB),
        NumberInput("In_CLOCKA_0", &In::in0),   NumberInput("In_CLOCKA_1", &In::in1),
        NumberInput("Out_CLOCKA_1", &In::out1), NumberInput("Rin_CLOCKB_2", &In::rinB2),
        NumberInput("Out_CLOCKB_1", &In::outB1), NumberInput("Cin", &In::cin),
        NumberInput("Cint", &In::cint),         FlagInput("reset", &In::reset),
        FlagInput("pol", &In::pol),             FlagInput("isp", &In::isp)};
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        const Polarity p = PolarityRule(s.pol, s.isp, s.in0, s.in1);
        double out;
        // The order of these tests is the rule. With a reset option in use, a low clock B comes
        // before everything else and gives the output saved on clock B, whatever phase clock A is
        // in.
        if (s.reset != 1 && s.phB == 0)
            out = s.outB1;
        else if (s.ph == p.hp)
            out = s.out1;
        else if ((s.reset == 2 && s.rinB2 > 0) || (s.reset == 3 && s.rinB2 < 0))
            out = 0;
        else
            out = p.x * s.cin / s.cint + s.out1;
        result[0] = Clamp(out, 4);
        return 1;
    }
};

// The comparator decision that resets the integrators of ids 40 and 56 on clock B, as a base
// of their inputs.
struct ClockBReset {
    int phB, ctrl, res;
    // The values of the control, the reference and the reset level are taken on clock B, while the
    // integrators themselves step on clock A.
    double control2, reference2, reset1, c1, c2, vref;
    double internal; // the internal comparator reference
};

template <typename In>
constexpr auto ClockBResetInputs() {
    // In has to be named explicitly. A pointer to an inherited member has the type of the base
    // class, so deduction would give fields of ClockBReset that don't fit in one array with the
    // others.
    return std::array{FlagInput<In>("CLOCKBPHASE1", &In::phB),
                      NumberInput<In>("Control_CLOCKB_2", &In::control2),
                      NumberInput<In>("Reference_CLOCKB_2", &In::reference2),
                      NumberInput<In>("Reset_CLOCKB_1", &In::reset1),
                      NumberInput<In>("C1", &In::c1),
                      NumberInput<In>("C2", &In::c2),
                      NumberInput<In>("vref", &In::vref),
                      FlagInput<In>("ctrl", &In::ctrl),
                      FlagInput<In>("res", &In::res)};
}

double ResetLevel(const ClockBReset& r) {
    // While clock B is low the last decision stands, and it still clears the integrator if it was
    // positive.
    if (r.phB == 0)
        return r.reset1;
    const double threshold = ThresholdSecond(r.ctrl, r.reference2, r.internal);
    return ComparatorLevel(r.control2 > threshold, r.res, 5);
}

// "Out", and "Reset" unless the comparator is off.
struct ResetOutputs {
    static constexpr OutputField kOutputs[] = {{"Out"}, {"Reset"}};
    // The bits of the outputs in use: 1 for Out alone, 3 for Out and Reset. They depend on the
    // ctrl option and on nothing that changes from step to step.
    static unsigned Possible(const ClockBReset& r) { return r.ctrl != 1 ? 3 : 1; }
    static unsigned Result(const ClockBReset& r, double out, double rst, double* result) {
        result[0] = out;
        // The level is stored in any case; the returned bits decide whether it counts as written.
        result[1] = rst;
        return Possible(r);
    }
};

struct ComparatorIntegrator56Model : ResetOutputs {
    struct In : ClockBReset {
        int ph, pol, isp;
        double in0, in1, out1, cin, cint;
    };
    static constexpr auto kInputs = Concat(
        std::array{FlagInput("CLOCKAPHASE1", &In::ph), NumberInput("In_CLOCKA_0", &In::in0),
                   NumberInput("In_CLOCKA_1", &In::in1), NumberInput("Out_CLOCKA_1", &In::out1),
                   NumberInput("Cin", &In::cin), NumberInput("Cint", &In::cint),
                   FlagInput("pol", &In::pol), FlagInput("isp", &In::isp)},
        ClockBResetInputs<In>());
    static void Derive(In& s) { s.internal = InternalReference(s.c2, s.c1, s.vref); }
    static unsigned Step(const In& s, double* result) {
        const Polarity p = PolarityRule(s.pol, s.isp, s.in0, s.in1);
        // Returns before the comparator is looked at, so a change on clock B during this phase
        // takes effect only in a later active phase. Both states go back as they came, without a
        // limit.
        if (s.ph == p.hp)
            return Result(s, s.out1, s.reset1, result);
        const double rst = ResetLevel(s);
        // ctrl is tested as well as the level, so a leftover positive reset level can't clear the
        // integrator when the comparator is off.
        const double out = (s.ctrl != 1 && rst > 0) ? 0 : p.x * s.cin / s.cint + s.out1;
        return Result(s, Clamp(out, 4), rst, result);
    }
};

struct ThreeInputIntegrator40Model : ResetOutputs {
    struct In : SumTerms, ClockBReset {
        int ph, outp;
        double out1, cint;
    };
    static constexpr auto kInputs =
        Concat(Concat(SumInputFields<In, 3>(),
                      std::array{FlagInput("CLOCKAPHASE1", &In::ph),
                                 NumberInput("Out_CLOCKA_1", &In::out1),
                                 NumberInput("Cint", &In::cint), FlagInput("outp", &In::outp)}),
               ClockBResetInputs<In>());
    static void Derive(In& s) { s.internal = InternalReference(s.c2, s.c1, s.vref); }
    static unsigned Step(const In& s, double* result) {
        // The holding phase is 1 for outp 2 and 0 otherwise, so the integrator works in the
        // opposite one.
        const int hp = s.outp == 2 ? 1 : 0;
        if (s.ph == hp)
            return Result(s, s.out1, s.reset1, result);
        const double rst = ResetLevel(s);
        const double sum = Term(s, 0) + Term(s, 1) + Term(s, 2);
        // A reset replaces the whole step, so the sum of that call is dropped and not carried
        // over. Otherwise an old output of 1 with a sum of 2 over Cint 4 gives 1.5.
        const double out = (s.ctrl != 1 && rst > 0) ? 0 : s.out1 + sum / s.cint;
        return Result(s, Clamp(out, 4), rst, result);
    }
};

struct SummingIntegrator63Model {
    struct In : SumTerms {
        int ph, outp;
        double out1, cint, cout;
    };
    static constexpr auto kInputs = Concat(
        SumInputFields<In, 3>(),
        std::array{FlagInput("CLOCKAPHASE1", &In::ph), NumberInput("Out_CLOCKA_1", &In::out1),
                   NumberInput("Cint", &In::cint), NumberInput("Cout", &In::cout),
                   FlagInput("outp", &In::outp)});
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // An outp other than 1 or 2 matches neither phase and leaves the integrator holding.
        const bool active = (s.outp == 1 && s.ph != 0) || (s.outp == 2 && s.ph == 0);
        // The zeros turn the formula below into out1 / 1, so holding needs no branch of its own,
        // though the limit still applies.
        double ko = 0, sum = 0;
        if (active) {
            ko = s.cout / s.cint;
            sum = (Term(s, 0) + Term(s, 1) + Term(s, 2)) / s.cint;
        }
        // A steady sum settles where the loss balances it, at sum / Cout. From 0 with a sum of 2,
        // Cint 4 and Cout 1 the first step gives 0.5 / 1.25 = 0.4, on the way to 2.
        result[0] = Clamp((s.out1 + sum) / (ko + 1), 4);
        return 1;
    }
};

} // namespace

std::string FirstOrder18(const SimCall& call) {
    return TableStep<FirstOrder18Model>(call);
}
std::string FirstOrder45(const SimCall& call) {
    return TableStep<FirstOrder45Model>(call);
}
std::string FirstOrder46(const SimCall& call) {
    return TableStep<FirstOrder46Model>(call);
}
std::string FirstOrder70(const SimCall& call) {
    return TableStep<FirstOrder70Model>(call);
}
std::string ControlledStage22(const SimCall& call) {
    return TableStep<ControlledStage22Model>(call);
}
std::string HighPass21(const SimCall& call) {
    return TableStep<HighPass21Model>(call);
}
std::string LossyIntegrator73(const SimCall& call) {
    return TableStep<ExternalIntegratorModel<400>>(call);
}
std::string IntegrateDump24(const SimCall& call) {
    return TableStep<IntegrateDump24Model>(call);
}
std::string ResetIntegrator55(const SimCall& call) {
    return TableStep<ResetIntegrator55Model>(call);
}
std::string ComparatorIntegrator56(const SimCall& call) {
    return TableStep<ComparatorIntegrator56Model>(call);
}
std::string ThreeInputIntegrator40(const SimCall& call) {
    return TableStep<ThreeInputIntegrator40Model>(call);
}
std::string SummingIntegrator63(const SimCall& call) {
    return TableStep<SummingIntegrator63Model>(call);
}

// Text functions and prepared forms are tied together only by naming the same model type, so a
// model replaced in one list has to be replaced in the other too.
const PreparedModel kPreparedFirstOrder18 = kTablePrepared<FirstOrder18Model>;
const PreparedModel kPreparedFirstOrder45 = kTablePrepared<FirstOrder45Model>;
const PreparedModel kPreparedFirstOrder46 = kTablePrepared<FirstOrder46Model>;
const PreparedModel kPreparedFirstOrder70 = kTablePrepared<FirstOrder70Model>;
const PreparedModel kPreparedControlledStage22 = kTablePrepared<ControlledStage22Model>;
const PreparedModel kPreparedHighPass21 = kTablePrepared<HighPass21Model>;
// The template argument has to stay equal to the one in LossyIntegrator73.
const PreparedModel kPreparedLossyIntegrator73 = kTablePrepared<ExternalIntegratorModel<400>>;
const PreparedModel kPreparedIntegrateDump24 = kTablePrepared<IntegrateDump24Model>;
const PreparedModel kPreparedResetIntegrator55 = kTablePrepared<ResetIntegrator55Model>;
const PreparedModel kPreparedComparatorIntegrator56 = kTablePrepared<ComparatorIntegrator56Model>;
const PreparedModel kPreparedThreeInputIntegrator40 =
    kTablePrepared<ThreeInputIntegrator40Model>;
const PreparedModel kPreparedSummingIntegrator63 = kTablePrepared<SummingIntegrator63Model>;

std::string MultiplierIntegrator26(const SimCall& call) {
    return TableStep<MultiplierIntegrator26Model>(call);
}

} // namespace kd20sim
