// The comparator and the comparator-controlled stages with 2 V decisions of the second share
// of models (ids 90, 100, 101, 104, 105).
#include "simmodels/SimControlledStages.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimPreparedForms.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

namespace {

// Ids 100, 101 and 104: internal reference +-2 V, decisions +-2 V, outputs limited to 3 V.
constexpr ControlLevels kControl{2.0, 2.0, 3.0};

// The decision of the stages on a control input: +-2 by the inversion option.
double Decision(double control, double reference, int inv) {
    // The comparison is strict, so a control equal to the reference counts as not above it.
    return ComparatorLevel(control > reference, inv, 2.0);
}

// What the options of the comparator (90) fix: the comparison phase, the threshold selector and
// internal reference, the band, the two levels and which state the output gives.
struct Comparator90Rule {
    // p is the value of CLOCKAPHASE1 at which the comparison runs; inputs 1 compares with 0 V, 2
    // with the second input and any other value with the internal reference.
    int p, inputs;
    // band is the dead zone on each side of the threshold, so the full width is twice its value.
    double internal, band, above, below;
    int pick; // 0 the new state, 1 the state one instant back, 2 two instants back
};

// Depends on options and capacitors but on no signal, so the prepared form can work it out once
// while Comparator90 does so on each call.
Comparator90Rule Rule90(int inputs, int isp, int pol, int hyst, int synch, int edge, double c1,
                        double c2, double vref) {
    // With a phase that alternates every step, the first delayed case makes Out change as the
    // phase turns on and the other as it turns off, whichever phase compares. For example, synch 2
    // with edge 1 and isp 1 compares at phase 0 and shows the result one step later, at phase 1;
    // isp 2 compares at phase 1 and needs two steps to reach phase 1 again.
    int pick;
    if (synch == 1)
        pick = 0;
    else if ((synch == 2 && edge == 1) || (synch == 3 && edge == 2))
        pick = isp == 1 ? 1 : 2;
    else
        pick = isp == 2 ? 1 : 2;
    // The values are matched to the members of Comparator90Rule by position, so a reordered struct
    // needs the same change here. InternalReference takes C2 before C1.
    return {isp == 2 ? 1 : 0,
            inputs,
            InternalReference(c2, c1, vref, 2.0),
            (hyst == 1 || inputs == 3) ? 0.0 : 0.01,
            pol == 1 ? 2.0 : -2.0,
            pol == 1 ? -2.0 : 2.0,
            pick};
}

// state is handed back next to out even when out lags behind, because later steps read it again as
// OutState_CLOCKA_1 and OutState_CLOCKA_2.
struct Comparator90Result {
    double out, state;
};

Comparator90Result Compare90(const Comparator90Rule& k, int ph, double in1, double in2,
                             double state1, double state2) {
    // The old state is the default: it survives the phase without comparison and any input inside
    // the band.
    double state = state1;
    if (ph == k.p) {
        // The threshold as Reference2V gives it for the first form.
        const double r = k.inputs == 1 ? 0.0 : k.inputs == 2 ? in2 : k.internal;
        // With threshold 0 and band 0.01, an input of 0.005 keeps state1, 0.02 gives the upper
        // level and -0.02 the lower one. With band 0, an input exactly at the threshold still
        // holds the state.
        if (in1 - r > k.band)
            state = k.above;
        else if (r - in1 > k.band)
            state = k.below;
    }
    // Picks 1 and 2 read the states passed in, so a decision made in this step does not reach Out
    // until a later one.
    const double out = k.pick == 0 ? state : k.pick == 1 ? state1 : state2;
    return {out, state};
}

// The rule is stored by value; the integers are places in the input and output arrays, not signal
// values.
struct Comparator90Plan {
    Comparator90Rule rule;
    int32_t ph, in1, in2, state1, state2, out, state;
};

bool PrepareComparator90(Preparation& p, Comparator90Plan& plan) {
    const int inputs = p.FixedFlag("inputs"), isp = p.FixedFlag("isp"), pol = p.FixedFlag("pol");
    const int hyst = p.FixedFlag("hyst"), synch = p.FixedFlag("synch"), edge = p.FixedFlag("edge");
    const double c1 = p.Fixed("C1"), c2 = p.Fixed("C2"), vref = p.Fixed("vref");
    // The same Rule90 serves the text form, which keeps the option handling of both forms in one
    // place.
    plan.rule = Rule90(inputs, isp, pol, hyst, synch, edge, c1, c2, vref);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.in2 = p.Varying("In2_CLOCKA_1");
    plan.state1 = p.Varying("OutState_CLOCKA_1");
    plan.state2 = p.Varying("OutState_CLOCKA_2");
    plan.out = p.Output("Out");
    plan.state = p.Output("OutState");
    return true;
}

// Given is handed on to the reads and changes nothing in the arithmetic, which stays in Compare90.
template <bool Given>
bool Comparator90Step(const Comparator90Plan& plan, const double* v, double* outputs,
                      unsigned char* written) {
    const Comparator90Result r =
        Compare90(plan.rule, AtFlag<Given>(v, plan.ph), At<Given>(v, plan.in1),
                  At<Given>(v, plan.in2), At<Given>(v, plan.state1), At<Given>(v, plan.state2));
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.state, r.state);
    return true;
}

// Id 105: the integrator that a comparator on clock B resets. What its options fix.
struct IntegratorRule {
    // ctrl 1 integrates without reset, 2 compares the control with 0 V, 3 with the reference input
    // and any other value with the internal reference; res is the inversion option of the
    // decision.
    int pol, isp, ctrl, res;
    double cin, cint, internal;
};

IntegratorRule RuleOf105(int pol, int isp, int ctrl, int res, double cin, double cint, double c1,
                         double c2, double vref) {
    return {pol, isp, ctrl, res, cin, cint, InternalReference(c2, c1, vref, 2.0)};
}

// reset is filled in for ctrl 1 too, but both callers then leave it out of their results.
struct IntegratorResult {
    double out, reset;
};

IntegratorResult Integrate105(const IntegratorRule& k, int ph, int phB, double in0, double in1,
                              double out1, double control2, double reference2, double reset1) {
    // pol and isp other than 2 count as 1.
    const Polarity p = PolarityRule(k.pol, k.isp, in0, in1);
    double out, reset;
    // On the hold phase that PolarityRule gives, both values are carried over, so clock B cannot
    // change the reset in this step.
    if (ph == p.hp) {
        out = out1;
        reset = reset1;
    } else {
        // The reference as Reference2V gives it for the second form.
        const double r = k.ctrl == 2 ? 0.0 : k.ctrl == 3 ? reference2 : k.internal;
        // The comparator decides while clock B is on; otherwise the last decision stays in force.
        reset = phB != 0 ? Decision(control2, r, k.res) : reset1;
        // The decision just made acts in the same step: +2 empties the integrator, while -2 or 0
        // lets it run. With x 2, Cin 1, Cint 4 and out1 0.5 the result is 2 * 1 / 4 + 0.5 = 1.
        out = (k.ctrl != 1 && reset > 0) ? 0.0 : p.x * k.cin / k.cint + out1;
        out = Clamp(out, 3);
    }
    return {out, reset};
}

struct IntegratorPlan {
    IntegratorRule rule;
    int32_t ph, phB, in0, in1, out1, control2, reference2, reset1, out, reset;
};

bool PrepareIntegrator(Preparation& p, IntegratorPlan& plan) {
    const int pol = p.FixedFlag("pol"), isp = p.FixedFlag("isp");
    const int ctrl = p.FixedFlag("ctrl"), res = p.FixedFlag("res");
    const double cin = p.Fixed("Cin"), cint = p.Fixed("Cint"), c1 = p.Fixed("C1");
    const double c2 = p.Fixed("C2"), vref = p.Fixed("vref");
    plan.rule = RuleOf105(pol, isp, ctrl, res, cin, cint, c1, c2, vref);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.phB = p.Varying("CLOCKBPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.control2 = p.Varying("Control_CLOCKB_2");
    plan.reference2 = p.Varying("Reference_CLOCKB_2");
    plan.reset1 = p.Varying("Reset_CLOCKB_1");
    plan.out = p.Output("Out");
    // The -1 marks a plan without Reset output, and IntegratorStep tests for it before writing.
    // The condition has to match the one in ComparatorIntegrator105, or the two forms would give
    // different sets of outputs.
    plan.reset = ctrl != 1 ? p.Output("Reset") : -1;
    return true;
}

template <bool Given>
bool IntegratorStep(const IntegratorPlan& plan, const double* v, double* outputs,
                    unsigned char* written) {
    const IntegratorResult r = Integrate105(
        plan.rule, AtFlag<Given>(v, plan.ph), AtFlag<Given>(v, plan.phB), At<Given>(v, plan.in0),
        At<Given>(v, plan.in1), At<Given>(v, plan.out1), At<Given>(v, plan.control2),
        At<Given>(v, plan.reference2), At<Given>(v, plan.reset1));
    Put(outputs, written, plan.out, r.out);
    if (plan.reset >= 0)
        Put(outputs, written, plan.reset, r.reset);
    return true;
}

} // namespace

// The step with Given false comes first and the one with true second.
const PreparedModel kPreparedComparator90 =
    MakeGivenPreparedModel<Comparator90Plan, PrepareComparator90, Comparator90Step<false>,
                           Comparator90Step<true>>();

// The locals have no values until Run has filled them, so the rule can be built only after the
// scan.
std::string Comparator90(const SimCall& call) {
    int ph, inputs, isp, pol, hyst, synch, edge;
    double in1, in2, c1, c2, vref, state1, state2;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_1", in1)
        .Num("In2_CLOCKA_1", in2)
        .Num("C1", c1)
        .Num("C2", c2)
        .Flag("inputs", inputs)
        .Flag("isp", isp)
        .Flag("pol", pol)
        .Flag("hyst", hyst)
        .Flag("synch", synch)
        .Flag("edge", edge)
        .Num("vref", vref)
        .Num("OutState_CLOCKA_1", state1)
        .Num("OutState_CLOCKA_2", state2)
        .Run();
    const Comparator90Result r = Compare90(
        Rule90(inputs, isp, pol, hyst, synch, edge, c1, c2, vref), ph, in1, in2, state1, state2);
    return ResultText(call).Value("Out", r.out).Value("OutState", r.state).Take();
}

std::string PolarityStage100(const SimCall& call) {
    return TableStep<PolarityStageModel<kControl, true>>(call);
}

std::string InputSelector101(const SimCall& call) {
    return TableStep<InputSelectorModel<kControl, true>>(call);
}

std::string SampleHold104(const SimCall& call) {
    return TableStep<SampleHoldModel<kControl, true>>(call);
}

std::string ComparatorIntegrator105(const SimCall& call) {
    int ph, phB, pol, isp, ctrl, res;
    double in0, in1, out1, control2, reference2, reset1, cin, cint, c1, c2, k, vref;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Flag("CLOCKBPHASE1", phB)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Control_CLOCKB_2", control2)
        .Num("Reference_CLOCKB_2", reference2)
        .Num("Reset_CLOCKB_1", reset1)
        .Num("Cin", cin)
        .Num("Cint", cint)
        .Num("C1", c1)
        .Num("C2", c2)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Flag("ctrl", ctrl)
        .Flag("res", res)
        .Num("K", k)
        .Num("vref", vref)
        .Run();
    // Rule and step are the functions the prepared form uses, so a change to the arithmetic
    // reaches both.
    const IntegratorRule rule = RuleOf105(pol, isp, ctrl, res, cin, cint, c1, c2, vref);
    const IntegratorResult r =
        Integrate105(rule, ph, phB, in0, in1, out1, control2, reference2, reset1);
    ResultText text(call);
    text.Value("Out", r.out);
    if (ctrl != 1)
        text.Value("Reset", r.reset);
    return text.Take();
}

const PreparedModel kPreparedComparatorIntegrator105 =
    MakeGivenPreparedModel<IntegratorPlan, PrepareIntegrator, IntegratorStep<false>,
                           IntegratorStep<true>>();

// These three name the same model types and arguments as the functions of the same ids above;
// change both places together, or the prepared and the direct form drift apart.
const PreparedModel kPreparedPolarityStage100 = kTablePrepared<PolarityStageModel<kControl, true>>;
const PreparedModel kPreparedInputSelector101 = kTablePrepared<InputSelectorModel<kControl, true>>;
const PreparedModel kPreparedSampleHold104 = kTablePrepared<SampleHoldModel<kControl, true>>;

} // namespace kd20sim
