// Peak detectors (stepped charge with linear or exponential decay, tracking with charge
// sharing on clock B) and rectifiers.
#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimPreparedForms.h"
#include "simmodels/SimRectifiers.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

namespace {

// Charge phase and direction of the stepped peak detectors: pol 2 follows negative peaks.
struct PeakDirection {
    // cp is the phase value in which the output moves; in the other phase it is held. s gives the
    // steps their sign, and up tells which outcome of the comparison means charging.
    int cp;
    double s;
    bool up;
};
// isp 2 charges in phase 0 and every other value in phase 1. Only pol 2 turns the direction round.
PeakDirection Direction(int isp, int pol) {
    return {isp == 2 ? 0 : 1, pol == 2 ? -1.0 : 1.0, pol != 2};
}

// Ids 11 and 30: the detector whose reset a comparator drives. `alternative` is id 11's
// choice of the 2 V level through levelOut. What its options and capacitors fix:
struct PeakResetRule {
    PeakDirection d;
    int decay, ctrl, res;
    bool resetA;        // the reset input is ResetA (id 11 at levelOut 2)
    double level;       // of the reset comparator
    double rise, fall;  // the charge and linear decay steps
    double cin2, scale; // of the exponential decay
    double internal;    // the comparator's internal reference
};

PeakResetRule RuleOfPeakReset(int decay, int pol, int isp, int ctrl, int res, int levelOut,
                              double cin1, double cin2, double cout, double c0, double cint,
                              double c1, double c2, double vref, double f, bool alternative) {
    // All products that don't change from step to step are formed here. With f = 2, cin1 = 1, c0 =
    // 1, cout = 10 and cint = 1 the scale is 0.1 and rise is 0.2, or -0.2 for pol 2. cout and cint
    // divide, so neither may be 0.
    const PeakDirection d = Direction(isp, pol);
    const double scale = c0 / (cout * cint);
    return {d,
            decay,
            ctrl,
            res,
            alternative && levelOut == 2,
            alternative ? (levelOut == 2 ? 2 : 3.3) : 5,
            d.s * f * cin1 * scale,
            d.s * f * cin2 * scale,
            cin2,
            scale,
            InternalReference(c2, c1, vref, f)};
}

struct PeakResetResult {
    double out, rst;
};

// The two phases work in turn: one moves the output and obeys the reset decided earlier, the other
// holds the output and lets the comparator decide the next reset. The caller has to feed both
// results back for this to work.
PeakResetResult PeakResetStep(const PeakResetRule& k, int ph, double in2, double out1, double out2,
                              double control1, double reference1, double reset1, double resetA1,
                              double limit) {
    double out, rst;
    if (ph == k.d.cp) {
        rst = k.resetA ? resetA1 : reset1;
        // The reset comes before charge and decay. The equality test then covers both directions:
        // for positive peaks an equal in2 and out2 means decay, for negative peaks it means
        // charge. The linear fall carries the sign of the direction, while the exponential decay
        // needs none, as it takes a share of out1: with cin2 * scale = 0.1, 2 becomes 1.8.
        if (rst > 0)
            out = 0;
        else if ((in2 > out2) == k.d.up)
            out = out1 + k.rise;
        else if (k.decay == 1)
            out = out1 - k.fall;
        else
            out = out1 - out1 * k.cin2 * k.scale;
        // The linear decay doesn't stop at 0; it runs on until this limit holds it.
        out = Clamp(out, limit);
    } else {
        out = out1;
        double threshold = k.internal;
        if (k.ctrl == 2)
            threshold = 0;
        else if (k.ctrl == 3)
            threshold = reference1;
        // With ctrl 1 there is no comparison, and the -2 can't trigger a reset, since only a value
        // above 0 does. The callers don't report it either.
        rst = k.ctrl == 1 ? -2 : ComparatorLevel(control1 > threshold, k.res, k.level);
    }
    return {out, rst};
}

// Reads all inputs by name, builds the rule and runs one step, so the rule is worked out anew at
// every call. PreparePeakReset builds the same rule once for the prepared form.
std::string PeakWithReset(const SimCall& call, double f, double limit, bool alternative) {
    int ph, decay, pol, isp, ctrl, res, levelOut = 0;
    double in2, out1, out2, control1, reference1, reset1, resetA1 = 0;
    double cin1, cin2, cout, c0, cint, c1, c2, vref;
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_2", in2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Out_CLOCKA_2", out2)
        .Num("Control_CLOCKA_1", control1)
        .Num("Reference_CLOCKA_1", reference1)
        .Num("Reset_CLOCKA_1", reset1)
        .Num("Cin1", cin1)
        .Num("Cin2", cin2)
        .Num("Cout", cout)
        .Num("C0", c0)
        .Num("Cint", cint)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("vref", vref)
        .Flag("decay", decay)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Flag("ctrl", ctrl)
        .Flag("res", res);
    // Only id 11 has these two inputs. For id 30 they keep their starting value 0, and the rule
    // then reads the plain reset input.
    if (alternative)
        scan.Num("ResetA_CLOCKA_1", resetA1).Flag("levelOut", levelOut);
    // The calls above only register the variables; their values may be used only after this.
    scan.Run();
    const PeakResetRule k = RuleOfPeakReset(decay, pol, isp, ctrl, res, levelOut, cin1, cin2, cout,
                                            c0, cint, c1, c2, vref, f, alternative);
    const PeakResetResult r =
        PeakResetStep(k, ph, in2, out1, out2, control1, reference1, reset1, resetA1, limit);
    ResultText result(call);
    result.Value("Out", r.out);
    // The name of the reset output depends on the options and must follow the same condition as in
    // PreparePeakReset.
    if (ctrl != 1)
        result.Value((alternative && levelOut != 1) ? "ResetA" : "Reset", r.rst);
    return result.Take();
}

// Holds the rule with its numbers already worked out, and for every changing input and output an
// index into the value arrays. An index of -1 marks one that this variant or option doesn't have.
struct PeakResetPlan {
    PeakResetRule rule;
    int32_t ph, in2, out1, out2, control1, reference1, reset1, resetA1, out, rst;
};

// Splits the inputs by kind: options and capacitors are read as fixed values and go into the rule,
// while the clock phase and signals only get an index and are read at each step. F is the factor f
// of the rule.
template <int F, bool Alternative> bool PreparePeakReset(Preparation& p, PeakResetPlan& plan) {
    const int decay = p.FixedFlag("decay"), pol = p.FixedFlag("pol"), isp = p.FixedFlag("isp");
    const int ctrl = p.FixedFlag("ctrl"), res = p.FixedFlag("res");
    const int levelOut = Alternative ? p.FixedFlag("levelOut") : 0;
    const double cin1 = p.Fixed("Cin1"), cin2 = p.Fixed("Cin2"), cout = p.Fixed("Cout");
    const double c0 = p.Fixed("C0"), cint = p.Fixed("Cint"), c1 = p.Fixed("C1");
    const double c2 = p.Fixed("C2"), vref = p.Fixed("vref");
    plan.rule = RuleOfPeakReset(decay, pol, isp, ctrl, res, levelOut, cin1, cin2, cout, c0, cint,
                                c1, c2, vref, F, Alternative);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in2 = p.Varying("In_CLOCKA_2");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.out2 = p.Varying("Out_CLOCKA_2");
    plan.control1 = p.Varying("Control_CLOCKA_1");
    plan.reference1 = p.Varying("Reference_CLOCKA_1");
    plan.reset1 = p.Varying("Reset_CLOCKA_1");
    // -1 for the member without it: its step reads this one with the index test.
    plan.resetA1 = Alternative ? p.Varying("ResetA_CLOCKA_1") : -1;
    plan.out = p.Output("Out");
    plan.rst = ctrl != 1 ? p.Output((Alternative && levelOut != 1) ? "ResetA" : "Reset") : -1;
    return true;
}

template <int Limit, bool Given>
bool PeakResetPreparedStep(const PeakResetPlan& plan, const double* v, double* outputs,
                           unsigned char* written) {
    const PeakResetResult r = PeakResetStep(
        plan.rule, AtFlag<Given>(v, plan.ph), At<Given>(v, plan.in2), At<Given>(v, plan.out1),
        At<Given>(v, plan.out2), At<Given>(v, plan.control1), At<Given>(v, plan.reference1),
        At<Given>(v, plan.reset1), At(v, plan.resetA1), Limit);
    Put(outputs, written, plan.out, r.out);
    // rst is -1 when ctrl is 1, and no output may be written at that index.
    if (plan.rst >= 0)
        Put(outputs, written, plan.rst, r.rst);
    return true;
}

// Ids 12 and 32: the stepped peak detector with a linear or exponential decay. What its options
// and capacitors fix, worked out as the step would (the products and quotients in its order).
struct PeakRule {
    PeakDirection d;
    int decay;
    double rise, fall, divisor;
};

PeakRule RuleOfPeak(int decay, int pol, int isp, double cin1, double cin1a, double cin2,
                    double cint, double extC, double f) {
    // Both input capacitors add up for the charge step, and the external one is scaled and added
    // to cint: extC 0.01 and cint 10 give 330. The divisor is for the exponential decay; cin2 = 1
    // and ci = 10 give 1.1, which takes 2.2 down to 2.
    const PeakDirection d = Direction(isp, pol);
    const double cs = cin1a + cin1;
    const double ci = extC * 32000 + cint;
    return {d, decay, d.s * f * cs / ci, d.s * f * cin2 / ci, cin2 / ci + 1};
}

// Works like PeakResetStep without the reset. The exponential decay divides by 1 + cin2 / ci here,
// where the other detector subtracts a share, so the two forms aren't interchangeable. Outside the
// charge phase out1 is returned as it came, without the limit.
double PeakStep(const PeakRule& k, int ph, double in2, double out1, double out2, double limit) {
    double out = out1;
    if (ph == k.d.cp) {
        if ((in2 > out2) == k.d.up)
            out = out1 + k.rise;
        else if (k.decay == 1)
            out = out1 - k.fall;
        else
            out = out1 / k.divisor;
        out = Clamp(out, limit);
    }
    return out;
}

std::string Peak(const SimCall& call, double f, double limit) {
    int ph, decay, pol, isp;
    double in2, out1, out2, cin1, cin1a, cin2, cint, extC;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_2", in2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Out_CLOCKA_2", out2)
        .Num("Cin1", cin1)
        .Num("Cin1a", cin1a)
        .Num("Cin2", cin2)
        .Num("Cint", cint)
        .Num("extC", extC)
        .Flag("decay", decay)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Run();
    const PeakRule k = RuleOfPeak(decay, pol, isp, cin1, cin1a, cin2, cint, extC, f);
    return ResultText(call).Value("Out", PeakStep(k, ph, in2, out1, out2, limit)).Take();
}

struct PeakPlan {
    PeakRule rule;
    int32_t ph, in2, out1, out2, out;
};

// Reads the same names as Peak, so both forms of the detector build an identical rule.
template <int F> bool PreparePeak(Preparation& p, PeakPlan& plan) {
    const int decay = p.FixedFlag("decay"), pol = p.FixedFlag("pol"), isp = p.FixedFlag("isp");
    const double cin1 = p.Fixed("Cin1"), cin1a = p.Fixed("Cin1a"), cin2 = p.Fixed("Cin2");
    const double cint = p.Fixed("Cint"), extC = p.Fixed("extC");
    plan.rule = RuleOfPeak(decay, pol, isp, cin1, cin1a, cin2, cint, extC, F);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in2 = p.Varying("In_CLOCKA_2");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.out2 = p.Varying("Out_CLOCKA_2");
    plan.out = p.Output("Out");
    return true;
}

template <int Limit, bool Given>
bool PeakPreparedStep(const PeakPlan& plan, const double* v, double* outputs,
                      unsigned char* written) {
    Put(outputs, written, plan.out,
        PeakStep(plan.rule, AtFlag<Given>(v, plan.ph), At<Given>(v, plan.in2),
                 At<Given>(v, plan.out1), At<Given>(v, plan.out2), Limit));
    return true;
}

// Id 31: the tracking peak detector whose decay shares charge on clock B. What its options and
// capacitors fix, and its step.
struct TrackingRule {
    // hp is the phase in which the earlier decision is kept, m the margin the input must gain over
    // the output before tracking starts, and divisor the sum of the hold and decay capacitors.
    int hp, pol, gaindelay;
    double m, chold, divisor;
};

TrackingRule RuleOf31(int pol, int isp, int gaindelay, double cinB, double coutAB, double chold,
                      double cdecay) {
    return {isp == 2 ? 0 : 1, pol, gaindelay, 3 * cinB / coutAB, chold, chold + cdecay};
}

struct TrackingResult {
    double out, decay;
};

// The sign of the decision carries the state: -5 means track the input, 5 means decay. With pol 1,
// m = 0.1 and in1 = 1, an out1 of 0.85 lies below 0.9 and starts tracking, while 0.95 decays. In
// phase hp the decision of the previous step is reused, and a fed-in 0 counts as tracking.
TrackingResult Track31(const TrackingRule& k, int ph, int phB, double in1, double out1, int clkB1,
                       double decay1) {
    double dec;
    if (ph == k.hp)
        dec = decay1;
    else if (k.pol == 1)
        dec = out1 < in1 - k.m ? -5 : 5;
    else
        dec = k.m + in1 < out1 ? -5 : 5;
    double out;
    if (dec > 0) {
        // A decay step at a clock-B phase-1 instant after phase 2, or just after tracking.
        const bool step = phB != 0 && (clkB1 == 0 || decay1 < 0);
        // Charge is shared once per rising clock B, not for as long as it stays high. With chold 9
        // and cdecay 1 the output falls to nine tenths, so 2 becomes 1.8.
        out = step ? out1 * k.chold / k.divisor : out1;
    } else {
        // gaindelay 1 holds the old output in the deciding phase, and 2 holds it in phase hp; any
        // other value follows the input at once in both. The limit of 4 applies only to a freshly
        // taken input.
        const bool delayed = (ph != k.hp && k.gaindelay == 1) || (ph == k.hp && k.gaindelay == 2);
        out = delayed ? out1 : Clamp(in1, 4);
    }
    return {out, dec};
}

struct TrackingPlan {
    TrackingRule rule;
    int32_t ph, phB, in1, out1, clkB1, decay1, out, decay, clkB;
};

bool PrepareTracking(Preparation& p, TrackingPlan& plan) {
    const int pol = p.FixedFlag("pol"), isp = p.FixedFlag("isp");
    const int gaindelay = p.FixedFlag("gaindelay");
    const double cinB = p.Fixed("CinB"), coutAB = p.Fixed("CoutAB");
    const double chold = p.Fixed("Chold"), cdecay = p.Fixed("Cdecay");
    plan.rule = RuleOf31(pol, isp, gaindelay, cinB, coutAB, chold, cdecay);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.phB = p.Varying("CLOCKBPHASE1");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.clkB1 = p.Varying("ClkB_CLOCKA_1");
    plan.decay1 = p.Varying("Decay_CLOCKA_1");
    plan.out = p.Output("Out");
    plan.decay = p.Output("Decay");
    plan.clkB = p.Output("ClkB");
    return true;
}

template <bool Given>
bool TrackingStep(const TrackingPlan& plan, const double* v, double* outputs,
                  unsigned char* written) {
    // The phase is kept in a variable because it is used twice: for the step itself and as the
    // ClkB output, from which the next step can tell a rising clock B.
    const int phB = AtFlag<Given>(v, plan.phB);
    const TrackingResult r =
        Track31(plan.rule, AtFlag<Given>(v, plan.ph), phB, At<Given>(v, plan.in1),
                At<Given>(v, plan.out1), AtFlag<Given>(v, plan.clkB1), At<Given>(v, plan.decay1));
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.decay, r.decay);
    Put(outputs, written, plan.clkB, static_cast<double>(phB));
    return true;
}

} // namespace

// The factor 2, the limit 3 and the flag must agree with the template arguments of
// kPreparedPeakReset11 below. The same holds for the other three stepped detectors, where ids 30
// and 32 use 3 and 4.
std::string PeakReset11(const SimCall& call) {
    return PeakWithReset(call, 2, 3, true);
}

std::string PeakReset30(const SimCall& call) {
    return PeakWithReset(call, 3, 4, false);
}

std::string Peak12(const SimCall& call) {
    return Peak(call, 2, 3);
}

std::string Peak32(const SimCall& call) {
    return Peak(call, 3, 4);
}

std::string TrackingPeak31(const SimCall& call) {
    int ph, phB, clkB1, pol, isp, gaindelay;
    double in1, out1, decay1, cinB, coutAB, chold, cdecay;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Flag("CLOCKBPHASE1", phB)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Flag("ClkB_CLOCKA_1", clkB1)
        .Num("Decay_CLOCKA_1", decay1)
        .Num("CinB", cinB)
        .Num("CoutAB", coutAB)
        .Num("Chold", chold)
        .Num("Cdecay", cdecay)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Flag("gaindelay", gaindelay)
        .Run();
    // The rule is built on the spot, and ClkB is returned as an integer so that it can be read
    // back as the flag ClkB_CLOCKA_1.
    const TrackingResult r = Track31(RuleOf31(pol, isp, gaindelay, cinB, coutAB, chold, cdecay), ph,
                                     phB, in1, out1, clkB1, decay1);
    return ResultText(call).Value("Out", r.out).Value("Decay", r.decay).Integer("ClkB", phB).Take();
}

// This and the two rectifiers below leave reading the inputs and the computation to shared
// helpers, each called with 4 as its second argument.
std::string RectifierLowPass59(const SimCall& call) {
    return ResultText(call).Value("Out", SmoothingRectifier(call, 4)).Take();
}

std::string RectifierGain60(const SimCall& call) {
    return ResultText(call).Value("Out", RectifierGain(call, 4)).Take();
}

std::string HalfWave61(const SimCall& call) {
    return ResultText(call).Value("Out", HalfWave(call, 4)).Take();
}

// The factor goes to the preparation and the limit to the step, both as template arguments. Each
// step is handed over twice, first with the index tests and then without them.
const PreparedModel kPreparedPeakReset11 =
    MakeGivenPreparedModel<PeakResetPlan, PreparePeakReset<2, true>,
                           PeakResetPreparedStep<3, false>, PeakResetPreparedStep<3, true>>();
const PreparedModel kPreparedPeakReset30 =
    MakeGivenPreparedModel<PeakResetPlan, PreparePeakReset<3, false>,
                           PeakResetPreparedStep<4, false>, PeakResetPreparedStep<4, true>>();
const PreparedModel kPreparedPeak12 =
    MakeGivenPreparedModel<PeakPlan, PreparePeak<2>, PeakPreparedStep<3, false>,
                           PeakPreparedStep<3, true>>();
const PreparedModel kPreparedPeak32 =
    MakeGivenPreparedModel<PeakPlan, PreparePeak<3>, PeakPreparedStep<4, false>,
                           PeakPreparedStep<4, true>>();
const PreparedModel kPreparedTrackingPeak31 =
    MakeGivenPreparedModel<TrackingPlan, PrepareTracking, TrackingStep<false>,
                           TrackingStep<true>>();

} // namespace kd20sim
