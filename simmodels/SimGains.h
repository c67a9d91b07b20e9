// The gain and summing stages, constant sources, the half-wave rectifier and the integrator
// that both shares of models of KD20.sim build alike: the members differ only in their output
// limit (4 V in the first share, 3 V, 3.85 V or 1.5 V in the second) or, for the sources, their
// level. Each returns the output value; the caller writes it. Internal to the library.
#pragma once

#include "simmodels/SimContract.h"
#include "simmodels/SimInputTables.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

// Two inverting stages in series; the first saturates at the same limit before the second
// sees it (41, 79, 99).
inline double CascadeGain(double in0, double cin, double c2, double c3, double cout, double limit) {
    const double v = Clamp(-in0 * cin / c2, limit);
    return Clamp(-v * c3 / cout, limit);
}
inline double CascadeGain(const SimCall& call, double limit) {
    double in0, cin, c2, c3, cout;
    InputScan(call)
        .Num("In_CLOCKA_0", in0)
        .Num("Cin", cin)
        .Num("C2", c2)
        .Num("C3", c3)
        .Num("Cout", cout)
        .Run();
    return CascadeGain(in0, cin, c2, c3, cout, limit);
}
struct CascadeGainPlan {
    int32_t in0, output;
    double cin, c2, c3, cout;
};
inline bool PrepareCascadeGain(Preparation& p, CascadeGainPlan& plan) {
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.cin = p.Fixed("Cin");
    plan.c2 = p.Fixed("C2");
    plan.c3 = p.Fixed("C3");
    plan.cout = p.Fixed("Cout");
    plan.output = p.Output("Out");
    p.WritesEveryOutput();
    return true;
}
// The output limits are template arguments in hundredths of a volt: not every compiler of the
// suite takes a double as a template argument (385 / 100.0 is the same double as 3.85).
template <int LimitHundredths, bool Given>
bool PreparedCascadeGainStep(const CascadeGainPlan& plan, const double* v, double* outputs,
                             unsigned char* written) {
    Put(outputs, written, plan.output,
        CascadeGain(At<Given>(v, plan.in0), plan.cin, plan.c2, plan.c3, plan.cout,
                    LimitHundredths / 100.0));
    return true;
}
template <int LimitHundredths>
inline constexpr PreparedModel
    kPreparedCascadeGain = MakeGivenPreparedModel<CascadeGainPlan, PrepareCascadeGain,
                                                  PreparedCascadeGainStep<LimitHundredths, false>,
                                                  PreparedCascadeGainStep<LimitHundredths, true>>();

// Gain with a chosen polarity (PolarityRule) that is 0 in its off phase (49, 96, 126). With
// definedOnly (96, 126), pol and isp outside 1 and 2 define no stage and the output is 0;
// without it (49) such values count as 1.
inline double PolarityGain(int ph, double in0, double in1, double cin, double cout, int pol,
                           int isp, double limit, bool definedOnly) {
    if (definedOnly && ((pol != 1 && pol != 2) || (isp != 1 && isp != 2)))
        return 0.0;
    const Polarity p = PolarityRule(pol, isp, in0, in1);
    return Clamp(ph == p.hp ? 0.0 : p.x * cin / cout, limit);
}
inline double PolarityGain(const SimCall& call, double limit, bool definedOnly) {
    int ph, pol, isp;
    double in0, in1, cin, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Run();
    return PolarityGain(ph, in0, in1, cin, cout, pol, isp, limit, definedOnly);
}
struct PolarityGainPlan {
    int32_t ph, in0, in1, output;
    double cin, cout;
    int pol, isp;
};
inline bool PreparePolarityGain(Preparation& p, PolarityGainPlan& plan) {
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.cin = p.Fixed("Cin");
    plan.cout = p.Fixed("Cout");
    plan.pol = p.FixedFlag("pol");
    plan.isp = p.FixedFlag("isp");
    plan.output = p.Output("Out");
    p.WritesEveryOutput();
    return true;
}
template <int LimitHundredths, bool DefinedOnly, bool Given>
bool PreparedPolarityGainStep(const PolarityGainPlan& plan, const double* v, double* outputs,
                              unsigned char* written) {
    Put(outputs, written, plan.output,
        PolarityGain(Truncate(At<Given>(v, plan.ph)), At<Given>(v, plan.in0),
                     At<Given>(v, plan.in1), plan.cin, plan.cout, plan.pol, plan.isp,
                     LimitHundredths / 100.0, DefinedOnly));
    return true;
}
template <int LimitHundredths, bool DefinedOnly>
inline constexpr PreparedModel kPreparedPolarityGain =
    MakeGivenPreparedModel<PolarityGainPlan, PreparePolarityGain,
                           PreparedPolarityGainStep<LimitHundredths, DefinedOnly, false>,
                           PreparedPolarityGainStep<LimitHundredths, DefinedOnly, true>>();

// Difference gain (In[1] - In[0]) that, with hold 1, keeps its last output unlimited in the
// phase opposite to isp (44, 91).
inline double DifferenceGain(int ph, double in0, double in1, double out1, double cin, double cout1,
                             int hold, int isp, double limit) {
    const int hp = isp == 1 ? 0 : 1;
    if (hold == 1 && ph == hp)
        return out1;
    return Clamp((in1 - in0) * cin / cout1, limit);
}
inline double DifferenceGain(const SimCall& call, double limit) {
    int ph, hold, isp;
    double in0, in1, out1, cin, cout1;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin", cin)
        .Num("Cout1", cout1)
        .Flag("hold", hold)
        .Flag("isp", isp)
        .Run();
    return DifferenceGain(ph, in0, in1, out1, cin, cout1, hold, isp, limit);
}
struct DifferenceGainPlan {
    int32_t ph, in0, in1, out1, output;
    double cin, cout1;
    int hold, isp;
};
inline bool PrepareDifferenceGain(Preparation& p, DifferenceGainPlan& plan) {
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.cin = p.Fixed("Cin");
    plan.cout1 = p.Fixed("Cout1");
    plan.hold = p.FixedFlag("hold");
    plan.isp = p.FixedFlag("isp");
    plan.output = p.Output("Out");
    p.WritesEveryOutput();
    return true;
}
template <int LimitHundredths, bool Given>
bool PreparedDifferenceGainStep(const DifferenceGainPlan& plan, const double* v, double* outputs,
                                unsigned char* written) {
    Put(outputs, written, plan.output,
        DifferenceGain(Truncate(At<Given>(v, plan.ph)), At<Given>(v, plan.in0),
                       At<Given>(v, plan.in1), At<Given>(v, plan.out1), plan.cin, plan.cout1,
                       plan.hold, plan.isp, LimitHundredths / 100.0));
    return true;
}
template <int LimitHundredths>
inline constexpr PreparedModel kPreparedDifferenceGain = MakeGivenPreparedModel<
    DifferenceGainPlan, PrepareDifferenceGain, PreparedDifferenceGainStep<LimitHundredths, false>,
    PreparedDifferenceGainStep<LimitHundredths, true>>();

// Inverting gain that holds its output in one phase, the held value limited too (50, 97, 127).
inline double HoldingGain(int ph, double in0, double out1, double cin, double cout, int isp,
                          double limit) {
    const int hp = isp == 2 ? 1 : 0;
    return Clamp(ph == hp ? out1 : -in0 * cin / cout, limit);
}
inline double HoldingGain(const SimCall& call, double limit) {
    int ph, isp;
    double in0, out1, cin, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Flag("isp", isp)
        .Run();
    return HoldingGain(ph, in0, out1, cin, cout, isp, limit);
}
struct HoldingGainPlan {
    int32_t ph, in0, out1, output;
    double cin, cout;
    int isp;
};
inline bool PrepareHoldingGain(Preparation& p, HoldingGainPlan& plan) {
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.cin = p.Fixed("Cin");
    plan.cout = p.Fixed("Cout");
    plan.isp = p.FixedFlag("isp");
    plan.output = p.Output("Out");
    p.WritesEveryOutput();
    return true;
}
template <int LimitHundredths, bool Given>
bool PreparedHoldingGainStep(const HoldingGainPlan& plan, const double* v, double* outputs,
                             unsigned char* written) {
    Put(outputs, written, plan.output,
        HoldingGain(Truncate(At<Given>(v, plan.ph)), At<Given>(v, plan.in0),
                    At<Given>(v, plan.out1), plan.cin, plan.cout, plan.isp,
                    LimitHundredths / 100.0));
    return true;
}
template <int LimitHundredths>
inline constexpr PreparedModel
    kPreparedHoldingGain = MakeGivenPreparedModel<HoldingGainPlan, PrepareHoldingGain,
                                                  PreparedHoldingGainStep<LimitHundredths, false>,
                                                  PreparedHoldingGainStep<LimitHundredths, true>>();

// Continuous inverting gain -In[0] * Cin / Cout (51, 98).
inline double InvertingGain(double in0, double cin, double cout, double limit) {
    return Clamp(-in0 * cin / cout, limit);
}
inline double InvertingGain(const SimCall& call, double limit) {
    double in0, cin, cout;
    InputScan(call).Num("In_CLOCKA_0", in0).Num("Cin", cin).Num("Cout", cout).Run();
    return InvertingGain(in0, cin, cout, limit);
}
// The reciprocal of a divisor that is a power of two whose reciprocal is one too, both normal
// numbers (1, 2, 0.5, -4 ...); else 0. Then x / d and x * (1 / d) are the same real number,
// rounded once in the same way, so the same double for every x: zeros keep their sign, an
// infinity stays one, a NaN is passed on as the quotient passes it, and a result below the
// normal range is rounded alike. (Normal only: a processor set to read subnormal operands as
// zero would read a subnormal reciprocal as 0 where the quotient is not.)
inline double ExactReciprocal(double d) {
    if (!std::isnormal(d))
        return 0.0;
    int exponent;
    const double m = std::frexp(d, &exponent);
    if (m != 0.5 && m != -0.5)
        return 0.0;
    const double r = 1.0 / d;
    return std::isnormal(r) && r * d == 1.0 ? r : 0.0;
}

// Its prepared form: the capacitors fixed (the product is taken before the quotient, as
// above, so the ratio is not worked out ahead). A Cout that is a power of two divides as the
// product with its exact reciprocal, the same bits without a division on the step's path.
struct InvertingGainPlan {
    int32_t in0, output;
    double cin, cout;
    double reciprocal; // ExactReciprocal(cout), 0 where the step divides
};
inline bool PrepareInvertingGain(Preparation& p, InvertingGainPlan& plan) {
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.cin = p.Fixed("Cin");
    plan.cout = p.Fixed("Cout");
    plan.reciprocal = ExactReciprocal(plan.cout);
    plan.output = p.Output("Out");
    p.WritesEveryOutput();
    return true;
}
template <int LimitHundredths, bool Given>
bool PreparedInvertingGainStep(const InvertingGainPlan& plan, const double* v, double* outputs,
                               unsigned char* written) {
    Put(outputs, written, plan.output,
        InvertingGain(At<Given>(v, plan.in0), plan.cin, plan.cout, LimitHundredths / 100.0));
    return true;
}
// The step chosen at the preparation: Given as above, Reciprocal where Cout has an exact one,
// Unit where Cout is 1: the quotient is then the product itself, since x / 1 is x for every x
// but a signaling NaN, and a product is never one.
template <int LimitHundredths>
struct InvertingGainForms {
    template <bool Given, bool Reciprocal, bool Unit>
    struct Form {
        using State = InvertingGainPlan;
        template <typename Out>
        static bool Run(const InvertingGainPlan& plan, const double* v, Out& outputs) {
            const double product = -At<Given>(v, plan.in0) * plan.cin;
            double out;
            if constexpr (Unit)
                out = product;
            else if constexpr (Reciprocal)
                out = product * plan.reciprocal;
            else
                out = product / plan.cout;
            outputs.Put(plan.output, Clamp(out, LimitHundredths / 100.0));
            return true;
        }
    };
};
template <int LimitHundredths>
bool PrepareChosenInvertingGain(Preparation& p, InvertingGainPlan& plan) {
    if (!PrepareInvertingGain(p, plan))
        return false;
    p.UseStep(SelectedStep<InvertingGainForms<LimitHundredths>::template Form>(
        p.EveryVaryingGiven(), plan.reciprocal != 0.0, plan.cout == 1.0));
    return true;
}
template <int LimitHundredths>
inline constexpr PreparedModel kPreparedInvertingGain =
    MakePreparedModel<InvertingGainPlan, PrepareChosenInvertingGain<LimitHundredths>,
                      PreparedInvertingGainStep<LimitHundredths, false>>();

// Track-and-hold: follows In[1] outside the phase of isp and holds its output in it (54, 103).
inline double TrackHold(int ph, double in1, double out1, int isp, double limit) {
    const bool track = (isp == 1 && ph != 1) || (isp == 2 && ph != 0);
    return Clamp(track ? in1 : out1, limit);
}
inline double TrackHold(const SimCall& call, double limit) {
    int ph, isp;
    double in1, out1;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Flag("isp", isp)
        .Run();
    return TrackHold(ph, in1, out1, isp, limit);
}
struct TrackHoldPlan {
    int32_t ph, in1, out1, output;
    int isp;
};
inline bool PrepareTrackHold(Preparation& p, TrackHoldPlan& plan) {
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.isp = p.FixedFlag("isp");
    plan.output = p.Output("Out");
    p.WritesEveryOutput();
    return true;
}
template <int LimitHundredths, bool Given>
bool PreparedTrackHoldStep(const TrackHoldPlan& plan, const double* v, double* outputs,
                           unsigned char* written) {
    Put(outputs, written, plan.output,
        TrackHold(Truncate(At<Given>(v, plan.ph)), At<Given>(v, plan.in1), At<Given>(v, plan.out1),
                  plan.isp, LimitHundredths / 100.0));
    return true;
}
template <int LimitHundredths>
inline constexpr PreparedModel
    kPreparedTrackHold = MakeGivenPreparedModel<TrackHoldPlan, PrepareTrackHold,
                                                PreparedTrackHoldStep<LimitHundredths, false>,
                                                PreparedTrackHoldStep<LimitHundredths, true>>();

// Gain that follows In[0] in the phase of outp and amplifies by (Cout1 + Cout1a + Cout1b) / Cout1
// in the other (42, 121).
inline double FollowerGain(int ph, double in0, double cout1, double cout1a, double cout1b, int outp,
                           double limit) {
    const int hp = outp == 1 ? 1 : 0;
    const double out = ph == hp ? in0 : (cout1 + cout1a + cout1b) * in0 / cout1;
    return Clamp(out, limit);
}
inline double FollowerGain(const SimCall& call, double limit) {
    int ph, outp;
    double in0, cout1, cout1a, cout1b;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("Cout1", cout1)
        .Num("Cout1a", cout1a)
        .Num("Cout1b", cout1b)
        .Flag("outp", outp)
        .Run();
    return FollowerGain(ph, in0, cout1, cout1a, cout1b, outp, limit);
}
struct FollowerGainPlan {
    int32_t ph, in0, output;
    double cout1, cout1a, cout1b;
    int outp;
};
inline bool PrepareFollowerGain(Preparation& p, FollowerGainPlan& plan) {
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.cout1 = p.Fixed("Cout1");
    plan.cout1a = p.Fixed("Cout1a");
    plan.cout1b = p.Fixed("Cout1b");
    plan.outp = p.FixedFlag("outp");
    plan.output = p.Output("Out");
    p.WritesEveryOutput();
    return true;
}
template <int LimitHundredths, bool Given>
bool PreparedFollowerGainStep(const FollowerGainPlan& plan, const double* v, double* outputs,
                              unsigned char* written) {
    Put(outputs, written, plan.output,
        FollowerGain(Truncate(At<Given>(v, plan.ph)), At<Given>(v, plan.in0), plan.cout1,
                     plan.cout1a, plan.cout1b, plan.outp, LimitHundredths / 100.0));
    return true;
}
template <int LimitHundredths>
inline constexpr PreparedModel kPreparedFollowerGain = MakeGivenPreparedModel<
    FollowerGainPlan, PrepareFollowerGain, PreparedFollowerGainStep<LimitHundredths, false>,
    PreparedFollowerGainStep<LimitHundredths, true>>();

// The four selectable inputs as the tables read them: In[0], In[1], the input capacitor and
// the option of each of A to D. A model's input struct takes them as a base.
struct SumTerms {
    double in0A, in1A, capA, in0B, in1B, capB, in0C, in1C, capC, in0D, in1D, capD;
    int optA, optB, optC, optD;
};

// The fields of the first `N` (1 to 4) summing inputs, input by input.
template <typename In, std::size_t N>
constexpr std::array<InputField<In>, 4 * N> SumInputFields() {
    constexpr SimName kIn0[] = {"Input1_CLOCKA_0", "Input2_CLOCKA_0", "Input3_CLOCKA_0",
                                "Input4_CLOCKA_0"};
    constexpr SimName kIn1[] = {"Input1_CLOCKA_1", "Input2_CLOCKA_1", "Input3_CLOCKA_1",
                                "Input4_CLOCKA_1"};
    constexpr SimName kCap[] = {"CinA", "CinB", "CinC", "CinD"};
    constexpr SimName kOption[] = {"in1", "in2", "in3", "in4"};
    double In::*const in0[] = {&In::in0A, &In::in0B, &In::in0C, &In::in0D};
    double In::*const in1[] = {&In::in1A, &In::in1B, &In::in1C, &In::in1D};
    double In::*const cap[] = {&In::capA, &In::capB, &In::capC, &In::capD};
    int In::*const option[] = {&In::optA, &In::optB, &In::optC, &In::optD};
    std::array<InputField<In>, 4 * N> fields{};
    for (std::size_t n = 0; n < N; ++n) {
        fields[4 * n] = NumberInput<In>(kIn0[n], in0[n]);
        fields[4 * n + 1] = NumberInput<In>(kIn1[n], in1[n]);
        fields[4 * n + 2] = NumberInput<In>(kCap[n], cap[n]);
        fields[4 * n + 3] = FlagInput<In>(kOption[n], option[n]);
    }
    return fields;
}

// Term n (0 based) of a summing input: A and B by SumTermAB, C and D by SumTermCD.
inline double Term(const SumTerms& s, int n) {
    switch (n) {
    case 0:
        return SumTermAB(s.optA, s.capA, s.in0A, s.in1A);
    case 1:
        return SumTermAB(s.optB, s.capB, s.in0B, s.in1B);
    case 2:
        return SumTermCD(s.optC, s.capC, s.in0C, s.in1C);
    default:
        return SumTermCD(s.optD, s.capD, s.in0D, s.in1D);
    }
}

// Continuous inverting sum of inputs 1 and 2, and of input 3 when in3 is 2 (64, 119).
template <int LimitHundredths>
struct InvertingSumModel {
    struct In {
        int in3;
        double i1, i2, i3, c1, c2, c3, cout;
    };
    static constexpr auto kInputs = std::array{
        NumberInput("Input1_CLOCKA_0", &In::i1), NumberInput("Input2_CLOCKA_0", &In::i2),
        NumberInput("Input3_CLOCKA_0", &In::i3), NumberInput("C1", &In::c1),
        NumberInput("C2", &In::c2),              NumberInput("C3", &In::c3),
        NumberInput("Cout", &In::cout),          FlagInput("in3", &In::in3)};
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        double out = -(s.i1 * s.c1 + s.i2 * s.c2) / s.cout;
        if (s.in3 == 2)
            out -= s.i3 * s.c3 / s.cout;
        result[0] = Clamp(out, LimitHundredths / 100.0);
        return 1;
    }
};

// Constant source of +level for pol 1, else -level (66, 122, 128).
template <int LevelHundredths>
struct ConstantLevelModel {
    struct In {
        int pol;
    };
    static constexpr auto kInputs = std::array{FlagInput("pol", &In::pol)};
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        constexpr double kLevel = LevelHundredths / 100.0;
        result[0] = s.pol == 1 ? kLevel : -kLevel;
        return 1;
    }
};

// Half-wave rectifying inverting gain: 0 when In[2] is on the blocked side (below 0 for
// rect 1, above 0 otherwise); in the phase of isp it holds its output, limited too (61, 113).
inline double HalfWave(int ph, double in0, double in2, double out1, double cin, double cout,
                       int rect, int isp, double limit) {
    const int hp = isp == 2 ? 1 : 0;
    if (ph == hp)
        return Clamp(out1, limit);
    const bool blocked = rect == 1 ? in2 < 0 : in2 > 0;
    return Clamp(blocked ? 0.0 : -in0 * cin / cout, limit);
}
inline double HalfWave(const SimCall& call, double limit) {
    int ph, rect, isp;
    double in0, in2, out1, cin, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_2", in2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Flag("rect", rect)
        .Flag("isp", isp)
        .Run();
    return HalfWave(ph, in0, in2, out1, cin, cout, rect, isp, limit);
}
struct HalfWavePlan {
    int32_t ph, in0, in2, out1, output;
    double cin, cout;
    int rect, isp;
};
inline bool PrepareHalfWave(Preparation& p, HalfWavePlan& plan) {
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.in2 = p.Varying("In_CLOCKA_2");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.cin = p.Fixed("Cin");
    plan.cout = p.Fixed("Cout");
    plan.rect = p.FixedFlag("rect");
    plan.isp = p.FixedFlag("isp");
    plan.output = p.Output("Out");
    p.WritesEveryOutput();
    return true;
}
template <int LimitHundredths, bool Given>
bool PreparedHalfWaveStep(const HalfWavePlan& plan, const double* v, double* outputs,
                          unsigned char* written) {
    Put(outputs, written, plan.output,
        HalfWave(Truncate(At<Given>(v, plan.ph)), At<Given>(v, plan.in0), At<Given>(v, plan.in2),
                 At<Given>(v, plan.out1), plan.cin, plan.cout, plan.rect, plan.isp,
                 LimitHundredths / 100.0));
    return true;
}
template <int LimitHundredths>
inline constexpr PreparedModel
    kPreparedHalfWave = MakeGivenPreparedModel<HalfWavePlan, PrepareHalfWave,
                                               PreparedHalfWaveStep<LimitHundredths, false>,
                                               PreparedHalfWaveStep<LimitHundredths, true>>();

// Lossy integrator with an external capacitor: each unit of extC adds 32000 to Cint. It holds
// its output in the phase where isp equals pol (73, 95).
struct ExternalIntegratorIn {
    int ph, pol, isp;
    double in0, in1, out1, cin, cout, cint, extC;
    double ki, ko; // Cin and Cout over the whole integrating capacitor
};
template <int LimitHundredths>
struct ExternalIntegratorModel {
    using In = ExternalIntegratorIn;
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph), NumberInput("In_CLOCKA_0", &In::in0),
        NumberInput("In_CLOCKA_1", &In::in1), NumberInput("Out_CLOCKA_1", &In::out1),
        NumberInput("Cin", &In::cin),         NumberInput("Cout", &In::cout),
        NumberInput("Cint", &In::cint),       NumberInput("extC", &In::extC),
        FlagInput("pol", &In::pol),           FlagInput("isp", &In::isp)};
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In& s) {
        const double c = s.cint + s.extC * 32000;
        s.ki = s.cin / c;
        s.ko = s.cout / c;
    }
    static unsigned Step(const In& s, double* out) {
        const int hp = s.isp == s.pol ? 1 : 0;
        if (s.ph == hp) {
            out[0] = s.out1; // held unlimited
            return 1;
        }
        const double v =
            s.pol == 1 ? (s.out1 + s.ki * s.in1) / (s.ko + 1) : (s.out1 - s.ki * s.in0) / (s.ko + 1);
        out[0] = Clamp(v, LimitHundredths / 100.0);
        return 1;
    }
};

} // namespace kd20sim
