// Rectifiers and the peak detector with a clocked decay of the second share of models (ids
// 109, 111 to 113, 134).
#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimPreparedForms.h"
#include "simmodels/SimRectifiers.h"
#include "simmodels/SimRules.h"

#include <cstdint>

namespace kd20sim {

namespace {

// Serves the three rectifiers, whose whole result is the single value Out; the peak detector has
// three results and builds its own text.
std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

// Ids 109 and 134: the peak detector with a clocked decay. What its options and capacitors fix.
struct PeakDetectorRule {
    // p is the phase in which no comparison is made. With pol 1 the detector follows positive
    // peaks, with any other value negative ones.
    int p, pol, gaindelay;
    double margin, decayCharge, divisor, chold;
};

PeakDetectorRule RuleOf109(int pol, int decaystop, int isp, int gaindelay, double cinB,
                           double coutAB, double chold, double cdecay) {
    // The decay level in the settings' integer arithmetic (wrapping like 32-bit ints).
    const uint32_t level =
        (6u - 4u * static_cast<uint32_t>(pol)) * (static_cast<uint32_t>(decaystop) - 1u);
    // The signed cast brings back negative levels: with decaystop 3, pol 2 gives -2 * 2 = -4 and
    // pol 1 gives 2 * 2 = 4.
    const double l = static_cast<int32_t>(level);
    // Repeated decay steps draw the output towards -l. With Chold 10, Cdecay 1 and l = 2, an
    // output of 1 becomes (10 - 2) / 11 = 0.727 and would come to rest at -2.
    return {isp == 2 ? 0 : 1, pol, gaindelay, 2 * cinB / coutAB, l * cdecay, chold + cdecay, chold};
}

struct PeakDetectorResult {
    double out, decay;
};

PeakDetectorResult Detect109(const PeakDetectorRule& k, int ph, int phB, double in1, double out1,
                             int clkB1, double decay1) {
    // In phase p the earlier decision stands, so both phases of a clock period act on the same
    // comparison.
    double decay = decay1;
    if (ph != k.p) {
        // The input must pass the held output by more than the margin; an equal or slightly larger
        // input counts as no peak and lets the decay go on.
        const bool peak = k.pol == 1 ? in1 - k.margin > out1 : in1 + k.margin < out1;
        decay = peak ? -3.3 : 3.3;
    }
    double out;
    if (decay > 0) {
        // One decay step is taken when clock B goes from 0 to 1, or while it is high if the call
        // before was still following the input. Without this test the output would decay on each
        // call with clock B high.
        if (phB != 0 && (clkB1 == 0 || decay1 < 0))
            out = (out1 * k.chold - k.decayCharge) / k.divisor;
        else
            out = out1;
    } else {
        // A gaindelay of 1 puts off the new peak in the comparing phase and 2 in the other one;
        // any other value lets the input through at once.
        const bool wait = (k.gaindelay == 1 && ph != k.p) || (k.gaindelay == 2 && ph == k.p);
        out = wait ? out1 : Clamp(in1, 3);
    }
    return {out, decay};
}

struct PeakDetectorPlan {
    PeakDetectorRule rule;
    // Positions of the varying inputs and of the outputs, which the step uses to index its arrays.
    int32_t ph, phB, in1, out1, clkB1, decay1, out, decay, clkB;
};

bool PreparePeakDetector(Preparation& p, PeakDetectorPlan& plan) {
    const int pol = p.FixedFlag("pol"), decaystop = p.FixedFlag("decaystop");
    const int isp = p.FixedFlag("isp"), gaindelay = p.FixedFlag("gaindelay");
    const double cinB = p.Fixed("CinB"), coutAB = p.Fixed("CoutAB");
    const double chold = p.Fixed("Chold"), cdecay = p.Fixed("Cdecay");
    // The options and capacitors are fixed for a prepared model, so the rule is worked out once
    // here and not in each step.
    plan.rule = RuleOf109(pol, decaystop, isp, gaindelay, cinB, coutAB, chold, cdecay);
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
bool PeakDetectorStep(const PeakDetectorPlan& plan, const double* v, double* outputs,
                      unsigned char* written) {
    const int phB = AtFlag<Given>(v, plan.phB);
    const PeakDetectorResult r =
        Detect109(plan.rule, AtFlag<Given>(v, plan.ph), phB, At<Given>(v, plan.in1),
                  At<Given>(v, plan.out1), AtFlag<Given>(v, plan.clkB1), At<Given>(v, plan.decay1));
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.decay, r.decay);
    // Clock B is handed out as a state because Detect109 needs its earlier value to see the rising
    // edge.
    Put(outputs, written, plan.clkB, static_cast<double>(phB));
    return true;
}

} // namespace

std::string Rectifier112(const SimCall& call) {
    return Out(call, RectifierGain(call, 3));
}

std::string SmoothingRectifier111(const SimCall& call) {
    return Out(call, SmoothingRectifier(call, 3));
}

std::string HalfWave113(const SimCall& call) {
    return Out(call, HalfWave(call, 3));
}

std::string PeakDetector109(const SimCall& call) {
    int ph, phB, pol, decaystop, isp, gaindelay, clkB1;
    double in1, out1, cinB, coutAB, chold, cdecay, decay1, cin, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Flag("CLOCKBPHASE1", phB)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("CinB", cinB)
        .Num("CoutAB", coutAB)
        .Num("Chold", chold)
        .Num("Cdecay", cdecay)
        .Flag("pol", pol)
        .Flag("decaystop", decaystop)
        .Flag("isp", isp)
        .Flag("gaindelay", gaindelay)
        .Flag("ClkB_CLOCKA_1", clkB1)
        .Num("Decay_CLOCKA_1", decay1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Run();
    // The text form goes through the same two functions as the prepared form, so a change to the
    // rule reaches both.
    const PeakDetectorResult r =
        Detect109(RuleOf109(pol, decaystop, isp, gaindelay, cinB, coutAB, chold, cdecay), ph, phB,
                  in1, out1, clkB1, decay1);
    return ResultText(call).Value("Out", r.out).Value("Decay", r.decay).Integer("ClkB", phB).Take();
}

const PreparedModel kPreparedPeakDetector109 =
    MakeGivenPreparedModel<PeakDetectorPlan, PreparePeakDetector, PeakDetectorStep<false>,
                           PeakDetectorStep<true>>();

} // namespace kd20sim
