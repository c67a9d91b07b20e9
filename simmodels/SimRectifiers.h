// The rectifiers that both shares of models of KD20.sim build alike: the rectifying gain
// (60, 112) and the rectifier into a lossy integrator (59, 111), whose members differ only in
// their output limit (4 V in the first share, 3 V in the second). Each has its prepared form.
// Internal to the library.
#pragma once

#include "simmodels/SimContract.h"

namespace kd20sim {

// The signed sample, chosen by rect and pol from In[0], In[1] and the sign of In[2]: rect 1 full
// wave, 2 half wave passing while In[2] is not negative, any other value half wave passing
// while it is not positive.
inline double RectifiedSample(int rect, int pol, double in0, double in1, double in2) {
    if (rect == 1)
        return ((pol == 1 && in2 > 0) || (pol == 2 && in2 < 0)) ? in1 : -in0;
    if (rect == 2 ? in2 < 0 : in2 > 0)
        return 0;
    return pol == 1 ? in1 : -in0;
}

// The rectifying gain: 0 in the phase of outp (`off`), else the sample times Cin / Cout.
struct RectifierGainRule {
    int off, rect, pol;
    double cin, cout;
};

inline RectifierGainRule RuleOfRectifierGain(int rect, int pol, int outp, double cin, double cout) {
    return {outp == 2 ? 1 : 0, rect, pol, cin, cout};
}

inline double RectifierGain(const RectifierGainRule& k, int ph, double in0, double in1, double in2,
                            double limit) {
    if (ph == k.off)
        return 0.0;
    return Clamp(RectifiedSample(k.rect, k.pol, in0, in1, in2) * k.cin / k.cout, limit);
}

inline double RectifierGain(const SimCall& call, double limit) {
    int ph, rect, pol, outp;
    double in0, in1, in2, cin, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("In_CLOCKA_2", in2)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Flag("rect", rect)
        .Flag("pol", pol)
        .Flag("outp", outp)
        .Run();
    return RectifierGain(RuleOfRectifierGain(rect, pol, outp, cin, cout), ph, in0, in1, in2, limit);
}

struct RectifierGainPlan {
    RectifierGainRule rule;
    int32_t ph, in0, in1, in2, out;
};

inline bool PrepareRectifierGain(Preparation& p, RectifierGainPlan& plan) {
    const int rect = p.FixedFlag("rect"), pol = p.FixedFlag("pol"), outp = p.FixedFlag("outp");
    const double cin = p.Fixed("Cin"), cout = p.Fixed("Cout");
    plan.rule = RuleOfRectifierGain(rect, pol, outp, cin, cout);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.in2 = p.Varying("In_CLOCKA_2");
    plan.out = p.Output("Out");
    return true;
}

template <int LimitHundredths, bool Given>
bool PreparedRectifierGainStep(const RectifierGainPlan& plan, const double* v, double* outputs,
                               unsigned char* written) {
    Put(outputs, written, plan.out,
        RectifierGain(plan.rule, Truncate(At<Given>(v, plan.ph)), At<Given>(v, plan.in0),
                      At<Given>(v, plan.in1), At<Given>(v, plan.in2), LimitHundredths / 100.0));
    return true;
}

template <int LimitHundredths>
inline constexpr PreparedModel kPreparedRectifierGain = MakeGivenPreparedModel<
    RectifierGainPlan, PrepareRectifierGain, PreparedRectifierGainStep<LimitHundredths, false>,
    PreparedRectifierGainStep<LimitHundredths, true>>();

// The rectifier into a lossy integrator: it holds its output (limited) in the phase `off`
// (1 when rect is not 1 and pol equals isp), else integrates the sample; its ratios are
// worked out with the rule.
struct SmoothingRectifierRule {
    int off, rect, pol;
    double ki, divisor;
};

inline SmoothingRectifierRule RuleOfSmoothingRectifier(int rect, int pol, int isp, double cin,
                                                       double cout, double cint) {
    return {(rect != 1 && pol == isp) ? 1 : 0, rect, pol, cin / cint, cout / cint + 1};
}

inline double SmoothingRectifier(const SmoothingRectifierRule& k, int ph, double in0, double in1,
                                 double in2, double out1, double limit) {
    double out = out1;
    if (ph != k.off)
        out = (out1 + k.ki * RectifiedSample(k.rect, k.pol, in0, in1, in2)) / k.divisor;
    return Clamp(out, limit);
}

inline double SmoothingRectifier(const SimCall& call, double limit) {
    int ph, rect, pol, isp;
    double in0, in1, in2, out1, cin, cout, cint;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("In_CLOCKA_2", in2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Num("Cint", cint)
        .Flag("rect", rect)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Run();
    const SmoothingRectifierRule k = RuleOfSmoothingRectifier(rect, pol, isp, cin, cout, cint);
    return SmoothingRectifier(k, ph, in0, in1, in2, out1, limit);
}

struct SmoothingRectifierPlan {
    SmoothingRectifierRule rule;
    int32_t ph, in0, in1, in2, out1, out;
};

inline bool PrepareSmoothingRectifier(Preparation& p, SmoothingRectifierPlan& plan) {
    const int rect = p.FixedFlag("rect"), pol = p.FixedFlag("pol"), isp = p.FixedFlag("isp");
    const double cin = p.Fixed("Cin"), cout = p.Fixed("Cout"), cint = p.Fixed("Cint");
    plan.rule = RuleOfSmoothingRectifier(rect, pol, isp, cin, cout, cint);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.in2 = p.Varying("In_CLOCKA_2");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.out = p.Output("Out");
    return true;
}

template <int LimitHundredths, bool Given>
bool PreparedSmoothingRectifierStep(const SmoothingRectifierPlan& plan, const double* v,
                                    double* outputs, unsigned char* written) {
    Put(outputs, written, plan.out,
        SmoothingRectifier(plan.rule, Truncate(At<Given>(v, plan.ph)), At<Given>(v, plan.in0),
                           At<Given>(v, plan.in1), At<Given>(v, plan.in2), At<Given>(v, plan.out1),
                           LimitHundredths / 100.0));
    return true;
}

template <int LimitHundredths>
inline constexpr PreparedModel kPreparedSmoothingRectifier =
    MakeGivenPreparedModel<SmoothingRectifierPlan, PrepareSmoothingRectifier,
                           PreparedSmoothingRectifierStep<LimitHundredths, false>,
                           PreparedSmoothingRectifierStep<LimitHundredths, true>>();

} // namespace kd20sim
