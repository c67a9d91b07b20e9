// Models that turn on a comparison: comparators with hysteresis, second-order modulators,
// the successive-approximation converter on clock B, the comparator-controlled gain and input
// selector, and the comparator-triggered sample-and-hold.
#include "simmodels/SimControlledStages.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimPreparedForms.h"
#include "simmodels/SimRules.h"
#include "simmodels/SimSar.h"

#include <array>
#include <cstdint>

namespace kd20sim {

namespace {

// Ids 52, 53 and 67: internal reference +-3 V, decisions +-5 V, outputs limited to 4 V.
constexpr ControlLevels kControl{3.0, 5.0, 4.0};

// The comparator of ids 43 and 72: threshold selector `inputs`, reference input In2 and the
// internal reference C2*V/C1, with the hysteresis band of `hyst`.
struct Hysteresis {
    int inputs, hyst;
    double c1, c2, vref;
};

// Only registers the five destinations. Callers do this before scan.Run() and read h after it.
void BindHysteresis(InputScan& scan, Hysteresis& h) {
    scan.Num("C1", h.c1)
        .Num("C2", h.c2)
        .Num("vref", h.vref)
        .Flag("inputs", h.inputs)
        .Flag("hyst", h.hyst);
}

// What the options of a hysteresis comparator fix: its threshold selector, its band and its
// internal reference.
struct HysteresisRule {
    int inputs;
    double band, internal;
};

// Both the text functions and the prepared forms get their rule here, so band and internal
// reference are worked out in one place.
HysteresisRule RuleOf(const Hysteresis& h) {
    return {h.inputs, HysteresisBand(h.hyst), InternalReference(h.c2, h.c1, h.vref)};
}

// The counterpart of BindHysteresis for a prepared model: the same five names, read as fixed
// values. An option added to one has to be added to the other.
Hysteresis FixedHysteresis(Preparation& p) {
    Hysteresis h{};
    h.c1 = p.Fixed("C1");
    h.c2 = p.Fixed("C2");
    h.vref = p.Fixed("vref");
    h.inputs = p.FixedFlag("inputs");
    h.hyst = p.FixedFlag("hyst");
    return h;
}

// The new state: `high` when the input is above the threshold by more than the band, `low`
// when below it by more, else the previous state.
double HysteresisState(const HysteresisRule& r, double in, double reference, double previous,
                       double high, double low) {
    const double threshold = ThresholdFirst(r.inputs, reference, r.internal);
    // Both tests are strict, so an input exactly on the edge of the band keeps the previous state,
    // and so does a NaN. With a threshold of 1 V and a band of 0.1 V, 1.2 gives high, 0.8 gives
    // low and 1.05 changes nothing.
    if (in - threshold > r.band)
        return high;
    if (r.band < threshold - in)
        return low;
    return previous;
}

struct ComparatorResult {
    // state is the comparator's memory, which later steps read back as OutState; out is what the
    // stage shows and may lag behind it or be a pulse.
    double out, state;
};

// Id 43: the comparison in the phase of isp; a synchronised output gives the state of one or
// two instants back.
struct Comparator43Rule {
    HysteresisRule h;
    int cp, isp, synch, delayed;
    // The decision for an input above the threshold. It is -5 when pol is not 1, which makes the
    // decision below the threshold +5.
    double high;
};

Comparator43Rule Rule43(const Hysteresis& h, int isp, int pol, int synch, int edge) {
    // d is the isp value for which a synchronised output lags by one instant; any other isp lags
    // by two. With synch 2 and edge 1, d is 1, so isp 1 shows state1 and isp 2 shows state2; with
    // edge 2 they change places.
    const int d = ((synch == 2 && edge == 1) || (synch == 3 && edge == 2)) ? 1 : 2;
    return {RuleOf(h), isp == 2 ? 1 : 0, isp, synch, d, pol == 1 ? 5.0 : -5.0};
}

ComparatorResult Compare43(const Comparator43Rule& r, int ph, double in1, double in21,
                           double state1, double state2) {
    // Outside the comparing phase the state is carried on from one instant back, so the two most
    // recent states stay available to later steps.
    const double st =
        ph == r.cp ? HysteresisState(r.h, in1, in21, state1, r.high, -r.high) : state1;
    double out = st;
    // When synchronised, a new decision does not show at Out in the step that makes it; it leaves
    // through OutState alone.
    if (r.synch != 1)
        out = r.isp == r.delayed ? state1 : state2;
    return {out, st};
}

struct Comparator43Plan {
    Comparator43Rule rule;
    // Positions handed out by the Preparation: the inputs are read through At and AtFlag, the
    // outputs written through Put.
    int32_t ph, in1, in21, state1, state2, out, state;
};

bool PrepareComparator43(Preparation& p, Comparator43Plan& plan) {
    const Hysteresis h = FixedHysteresis(p);
    const int isp = p.FixedFlag("isp"), pol = p.FixedFlag("pol");
    const int synch = p.FixedFlag("synch"), edge = p.FixedFlag("edge");
    // The options are turned into a rule once, by the function that Comparator43 calls on each
    // step, so the two forms cannot drift apart.
    plan.rule = Rule43(h, isp, pol, synch, edge);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.in21 = p.Varying("In2_CLOCKA_1");
    plan.state1 = p.Varying("OutState_CLOCKA_1");
    plan.state2 = p.Varying("OutState_CLOCKA_2");
    plan.out = p.Output("Out");
    plan.state = p.Output("OutState");
    return true;
}

// Instantiated with Given false and true at the end of the file. The flag goes on only to At and
// AtFlag, so the arithmetic is the same in both.
template <bool Given>
bool Comparator43Step(const Comparator43Plan& plan, const double* v, double* outputs,
                      unsigned char* written) {
    const ComparatorResult r =
        Compare43(plan.rule, AtFlag<Given>(v, plan.ph), At<Given>(v, plan.in1),
                  At<Given>(v, plan.in21), At<Given>(v, plan.state1), At<Given>(v, plan.state2));
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.state, r.state);
    return true;
}

// Id 72: a pulse of `active` for the one comparison at which the state went from negative to
// positive.
struct PulseRule {
    HysteresisRule h;
    int cp;
    double active;
};

PulseRule Rule72(const Hysteresis& h, int isp, int pol) {
    // The phases are the reverse of Rule43: isp 2 compares in phase 0 here and in phase 1 there.
    return {RuleOf(h), isp == 2 ? 0 : 1, pol == 1 ? 5.0 : -5.0};
}

ComparatorResult Compare72(const PulseRule& r, int ph, double in2, double in22, double state1,
                           double state2) {
    // The resting output is the opposite of the pulse, so with pol other than 1 it rests at +5 and
    // pulses to -5. The state does not follow pol.
    double st = state1, out = -r.active;
    if (ph == r.cp) {
        st = HysteresisState(r.h, in2, in22, state1, 5, -5);
        // The new state is set against the one two instants back, the previous comparison when the
        // phases alternate; state1 would be just the held copy of it. From -5 to 5 gives a pulse,
        // and the next comparison finds 5 there and ends it. A state2 of 0 gives none.
        if (st > 0 && state2 < 0)
            out = r.active;
    }
    return {out, st};
}

struct PulsePlan {
    PulseRule rule;
    int32_t ph, in2, in22, state1, state2, out, state;
};

bool PreparePulseComparator(Preparation& p, PulsePlan& plan) {
    const Hysteresis h = FixedHysteresis(p);
    const int isp = p.FixedFlag("isp"), pol = p.FixedFlag("pol");
    plan.rule = Rule72(h, isp, pol);
    plan.ph = p.Varying("CLOCKAPHASE1");
    // Both compared voltages are those of two instants back, where id 43 takes them from one
    // instant back.
    plan.in2 = p.Varying("In_CLOCKA_2");
    plan.in22 = p.Varying("In2_CLOCKA_2");
    plan.state1 = p.Varying("OutState_CLOCKA_1");
    plan.state2 = p.Varying("OutState_CLOCKA_2");
    plan.out = p.Output("Out");
    plan.state = p.Output("OutState");
    return true;
}

template <bool Given>
bool PulseComparatorStep(const PulsePlan& plan, const double* v, double* outputs,
                         unsigned char* written) {
    const ComparatorResult r =
        Compare72(plan.rule, AtFlag<Given>(v, plan.ph), At<Given>(v, plan.in2),
                  At<Given>(v, plan.in22), At<Given>(v, plan.state1), At<Given>(v, plan.state2));
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.state, r.state);
    return true;
}

// The modulator of id 34 by its netlist; `known` false for a netlist of neither form.
struct ModulatorForm {
    // When this is false the other fields are mere fillers, and both forms of the model stop
    // before using them.
    bool known;
    bool externalReference;
    double b;     // -1 for the inverted netlists
    int sampling; // the phase at which the quantiser decides
};

ModulatorForm FormOfNetlist(std::string_view netlist) {
    struct Row {
        std::string_view name;
        bool externalReference;
        double b;
        int sampling;
    };
    // Two sampling phases, two reference sources and two signs, each combination once. Names must
    // match exactly, so a spelling with other case or spaces is an unknown netlist.
    static constexpr std::array<Row, 8> kForms{{
        {"phase1", false, 1, 1},
        {"phase2", false, 1, 0},
        {"phase1_inv", false, -1, 1},
        {"phase2_inv", false, -1, 0},
        {"phase1ref", true, 1, 1},
        {"phase2ref", true, 1, 0},
        {"phase1ref_inv", true, -1, 1},
        {"phase2ref_inv", true, -1, 0},
    }};
    for (const Row& row : kForms)
        if (row.name == netlist)
            return {true, row.externalReference, row.b, row.sampling};
    return {false, false, 1, 0};
}

// The inputs of the second-order modulators (13, 34) that change from step to step.
struct ModulatorInputs {
    int ph;
    // The prepared steps fill this struct by position, so a changed order of fields would swap
    // voltages without a compile error.
    double in1, ref0, ref1, out1, outA1, op1out1, op2out1;
};

struct ModulatorResult {
    // The modulators return this by position too: the output first, then the two integrators.
    double out, op1, op2;
};

// Id 13: what its options fix.
struct Modulator13Rule {
    int isp, extref;
    bool alt;
    // s is -1 for pol 2 and turns the output decision and the feedback together, so the loop keeps
    // its sense.
    double level, s;
    double c1, c2, c3, c4, c5, c6;
};

Modulator13Rule RuleOf13(int pol, int isp, int extref, int levelOut, double c1, double c2,
                         double c3, double c4, double c5, double c6) {
    const bool alt = levelOut == 2;
    // The alternate output is 2 V instead of 3.3 V and is both read and written under the name
    // OutA.
    return {isp, extref, alt, alt ? 2 : 3.3, pol == 2 ? -1.0 : 1.0, c1, c2, c3, c4, c5, c6};
}

ModulatorResult Modulate13(const Modulator13Rule& k, const ModulatorInputs& x) {
    // A copy, because the sign may be turned below while the rule is shared by all steps.
    double s = k.s;
    const double q1 = k.alt ? x.outA1 : x.out1;
    double out, op1, op2;
    // In this phase the quantiser decides and both integrators hold. A second integrator at
    // exactly 0 counts as negative.
    if (InputPhase(k.isp, x.ph)) {
        op1 = x.op1out1;
        op2 = x.op2out1;
        out = x.op2out1 > 0 ? s * k.level : -s * k.level;
    } else {
        out = q1;
        double r = x.ref1;
        // The feedback opposes the last decision. With pol 1, an output of 3.3 V and extref 1, f
        // is -2; for an input of 1 V, C1 = C2 = 1 and C3 = 4, the first integrator moves by (1 -
        // 2) / 4 = -0.25 V. With pol 2 the same decision was sent as -3.3 V, s stays -1 and f is
        // again -2.
        if (q1 > 0) {
            r = x.ref0;
            s = -s;
        }
        // Replaces either reference input by a fixed 2 V, so this must follow the choice above.
        if (k.extref == 1)
            r = 2;
        const double f = s * r;
        op1 = Clamp((x.in1 * k.c1 + f * k.c2) / k.c3 + x.op1out1, 3);
        // Takes the first integrator's previous value, not the op1 just computed, so a change
        // needs one more integrating step to reach the second.
        op2 = Clamp((x.op1out1 * k.c4 + f * k.c5) / k.c6 + x.op2out1, 3);
    }
    return {out, op1, op2};
}

struct Modulator13Plan {
    Modulator13Rule rule;
    int32_t ph, in1, ref0, ref1, out1, outA1, op1out1, op2out1, out, op1, op2;
};

// The varying inputs that both modulators read.
void VaryingModulator(Preparation& p, int32_t& ph, int32_t& in1, int32_t& ref0, int32_t& ref1,
                      int32_t& out1, int32_t& op1out1, int32_t& op2out1) {
    // OutA_CLOCKA_1 is not among these, as id 13 alone uses it and asks for it itself.
    ph = p.Varying("CLOCKAPHASE1");
    in1 = p.Varying("In_CLOCKA_1");
    ref0 = p.Varying("Ref_CLOCKA_0");
    ref1 = p.Varying("Ref_CLOCKA_1");
    out1 = p.Varying("Out_CLOCKA_1");
    op1out1 = p.Varying("OP1out_CLOCKA_1");
    op2out1 = p.Varying("OP2out_CLOCKA_1");
}

bool PrepareModulator13(Preparation& p, Modulator13Plan& plan) {
    const int pol = p.FixedFlag("pol"), isp = p.FixedFlag("isp");
    const int extref = p.FixedFlag("extref"), levelOut = p.FixedFlag("levelOut");
    const double c1 = p.Fixed("C1"), c2 = p.Fixed("C2"), c3 = p.Fixed("C3");
    const double c4 = p.Fixed("C4"), c5 = p.Fixed("C5"), c6 = p.Fixed("C6");
    plan.rule = RuleOf13(pol, isp, extref, levelOut, c1, c2, c3, c4, c5, c6);
    VaryingModulator(p, plan.ph, plan.in1, plan.ref0, plan.ref1, plan.out1, plan.op1out1,
                     plan.op2out1);
    plan.outA1 = p.Varying("OutA_CLOCKA_1");
    // Depends on plan.rule, which must be filled first. The name follows the same alt flag that
    // chooses the fed-back output in Modulate13.
    plan.out = p.Output(plan.rule.alt ? "OutA" : "Out");
    plan.op1 = p.Output("OP1out");
    plan.op2 = p.Output("OP2out");
    return true;
}

template <bool Given>
bool Modulator13Step(const Modulator13Plan& plan, const double* v, double* outputs,
                     unsigned char* written) {
    const ModulatorInputs x{AtFlag<Given>(v, plan.ph),  At<Given>(v, plan.in1),
                            At<Given>(v, plan.ref0),    At<Given>(v, plan.ref1),
                            At<Given>(v, plan.out1),    At<Given>(v, plan.outA1),
                            At<Given>(v, plan.op1out1), At<Given>(v, plan.op2out1)};
    const ModulatorResult r = Modulate13(plan.rule, x);
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.op1, r.op1);
    Put(outputs, written, plan.op2, r.op2);
    return true;
}

// Id 34: its netlist's form and its capacitors.
struct Modulator34Rule {
    ModulatorForm form;
    double c[6];
};

ModulatorResult Modulate34(const Modulator34Rule& k, const ModulatorInputs& x) {
    const double b = k.form.b;
    const double c1 = k.c[0], c2 = k.c[1], c3 = k.c[2], c4 = k.c[3], c5 = k.c[4], c6 = k.c[5];
    // c scales both increments, and out starts as the held output, so outside the deciding phase
    // only the integrators move.
    double c = 1, out = x.out1;
    if (x.ph == k.form.sampling) {
        // The decision instant leaves both integrators as they are.
        c = 0;
        out = x.op2out1 > 0 ? 5 * b : -5 * b;
    }
    double op1, op2;
    // The inverted netlists turn both the output and the reference, which leaves the feedback as
    // it was. With a 3 V reference, an input of 1 V, C1 = C2 = 1 and C3 = 4, an output of 5 gives
    // (1 - 3) / 4 = -0.5 V; inverted, the output is -5, ref is -3, and the other branch gives the
    // same -0.5 V.
    if (out > 0) {
        const double ref = k.form.externalReference ? b * x.ref0 : 3 * b;
        op1 = x.op1out1 + c * (x.in1 * c1 - ref * c2) / c3;
        // Like id 13, the second integrator is fed from the first one's previous value.
        op2 = x.op2out1 + c * (x.op1out1 * c4 - ref * c5) / c6;
    } else {
        const double ref = k.form.externalReference ? b * x.ref1 : 3 * b;
        op1 = x.op1out1 + c * (x.in1 * c1 + ref * c2) / c3;
        op2 = x.op2out1 + c * (x.op1out1 * c4 + ref * c5) / c6;
    }
    // The limit also holds at the decision instant, so a stored value beyond it is cut back even
    // then; id 13 passes held values on as they are.
    return {out, Clamp(op1, 4), Clamp(op2, 4)};
}

struct Modulator34Plan {
    Modulator34Rule rule;
    int32_t ph, in1, ref0, ref1, out1, op1out1, op2out1, out, op1, op2;
};

bool PrepareModulator34(Preparation& p, Modulator34Plan& plan) {
    // The form is needed before the outputs are asked for, since it decides whether there are any.
    plan.rule.form = FormOfNetlist(p.Text("netlist"));
    static constexpr SimName kCapacitors[] = {"C1", "C2", "C3", "C4", "C5", "C6"};
    for (int i = 0; i < 6; ++i)
        plan.rule.c[i] = p.Fixed(kCapacitors[i]);
    VaryingModulator(p, plan.ph, plan.in1, plan.ref0, plan.ref1, plan.out1, plan.op1out1,
                     plan.op2out1);
    // A netlist of neither form gives no result: it writes no output.
    if (plan.rule.form.known) {
        plan.out = p.Output("Out");
        plan.op1 = p.Output("OP1out");
        plan.op2 = p.Output("OP2out");
    }
    // True even for an unknown netlist: preparation succeeds and each step then reports that it
    // has no result.
    return true;
}

template <bool Given>
bool Modulator34Step(const Modulator34Plan& plan, const double* v, double* outputs,
                     unsigned char* written) {
    // Has to come before the writes, because the output positions were not set for an unknown
    // netlist.
    if (!plan.rule.form.known)
        return false;
    // The 0.0 fills the place of outA1, which Modulate34 does not read.
    const ModulatorInputs x{AtFlag<Given>(v, plan.ph),  At<Given>(v, plan.in1),
                            At<Given>(v, plan.ref0),    At<Given>(v, plan.ref1),
                            At<Given>(v, plan.out1),    0.0,
                            At<Given>(v, plan.op1out1), At<Given>(v, plan.op2out1)};
    const ModulatorResult r = Modulate34(plan.rule, x);
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.op1, r.op1);
    Put(outputs, written, plan.op2, r.op2);
    return true;
}

} // namespace

std::string Comparator43(const SimCall& call) {
    int ph, isp, pol, synch, edge;
    double in1, in21, state1, state2;
    Hysteresis h{};
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_1", in1)
        .Num("In2_CLOCKA_1", in21)
        .Num("OutState_CLOCKA_1", state1)
        .Num("OutState_CLOCKA_2", state2)
        .Flag("isp", isp)
        .Flag("pol", pol)
        .Flag("synch", synch)
        .Flag("edge", edge);
    // Completes the scan's list of inputs, so it must stand before Run; until Run has filled them,
    // the locals above hold no value.
    BindHysteresis(scan, h);
    scan.Run();
    const ComparatorResult r =
        Compare43(Rule43(h, isp, pol, synch, edge), ph, in1, in21, state1, state2);
    return ResultText(call).Value("Out", r.out).Value("OutState", r.state).Take();
}

std::string PulseComparator72(const SimCall& call) {
    int ph, isp, pol;
    double in2, in22, state1, state2;
    Hysteresis h{};
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_2", in2)
        .Num("In2_CLOCKA_2", in22)
        .Num("OutState_CLOCKA_1", state1)
        .Num("OutState_CLOCKA_2", state2)
        .Flag("isp", isp)
        .Flag("pol", pol);
    BindHysteresis(scan, h);
    scan.Run();
    // Calls the same rule and comparison as the prepared form, so a correction to either function
    // serves both.
    const ComparatorResult r = Compare72(Rule72(h, isp, pol), ph, in2, in22, state1, state2);
    return ResultText(call).Value("Out", r.out).Value("OutState", r.state).Take();
}

std::string Modulator13(const SimCall& call) {
    int ph, pol, isp, extref, levelOut;
    ModulatorInputs x{};
    double c1, c2, c3, c4, c5, c6;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_1", x.in1)
        .Num("Ref_CLOCKA_0", x.ref0)
        .Num("Ref_CLOCKA_1", x.ref1)
        .Num("Out_CLOCKA_1", x.out1)
        .Num("OutA_CLOCKA_1", x.outA1)
        .Num("OP1out_CLOCKA_1", x.op1out1)
        .Num("OP2out_CLOCKA_1", x.op2out1)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("C3", c3)
        .Num("C4", c4)
        .Num("C5", c5)
        .Num("C6", c6)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Flag("extref", extref)
        .Flag("levelOut", levelOut)
        .Run();
    // Copied after Run, since ph has no value before it.
    x.ph = ph;
    const Modulator13Rule k = RuleOf13(pol, isp, extref, levelOut, c1, c2, c3, c4, c5, c6);
    const ModulatorResult r = Modulate13(k, x);
    return ResultText(call)
        .Value(k.alt ? "OutA" : "Out", r.out)
        .Value("OP1out", r.op1)
        .Value("OP2out", r.op2)
        .Take();
}

std::string Modulator34(const SimCall& call) {
    ModulatorInputs x{};
    double c1, c2, c3, c4, c5, c6;
    std::string_view netlist;
    InputScan(call)
        .Flag("CLOCKAPHASE1", x.ph)
        .Num("In_CLOCKA_1", x.in1)
        .Num("Ref_CLOCKA_0", x.ref0)
        .Num("Ref_CLOCKA_1", x.ref1)
        .Num("Out_CLOCKA_1", x.out1)
        .Num("OP1out_CLOCKA_1", x.op1out1)
        .Num("OP2out_CLOCKA_1", x.op2out1)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("C3", c3)
        .Num("C4", c4)
        .Num("C5", c5)
        .Num("C6", c6)
        .Text("netlist", netlist)
        .Run();
    const ModulatorForm form = FormOfNetlist(netlist);
    // An unknown netlist gives an empty text, which matches the prepared step returning false.
    if (!form.known)
        return {};
    const ModulatorResult r = Modulate34({form, {c1, c2, c3, c4, c5, c6}}, x);
    return ResultText(call)
        .Value("OP1out", r.op1)
        .Value("OP2out", r.op2)
        .Value("Out", r.out)
        .Take();
}

std::string SarConverter16(const SimCall& call) {
    // The prepared counterpart, kPreparedSar16, is defined beside SarStep in CodedModels2.cpp.
    return SarStep(call, Sar::k16);
}

std::string PolarityStage52(const SimCall& call) {
    // kControl is a template argument, so it must stay constexpr. The prepared objects at the end
    // repeat the same arguments; change both places together.
    return TableStep<PolarityStageModel<kControl, false>>(call);
}

std::string InputSelector53(const SimCall& call) {
    return TableStep<InputSelectorModel<kControl, false>>(call);
}

std::string SampleHold67(const SimCall& call) {
    return TableStep<SampleHoldModel<kControl, false>>(call);
}

// These four have handwritten plans. The step for Given false comes before the one for true, and
// as both have the same signature, swapping them would still compile.
const PreparedModel kPreparedComparator43 =
    MakeGivenPreparedModel<Comparator43Plan, PrepareComparator43, Comparator43Step<false>,
                           Comparator43Step<true>>();
const PreparedModel kPreparedModulator13 =
    MakeGivenPreparedModel<Modulator13Plan, PrepareModulator13, Modulator13Step<false>,
                           Modulator13Step<true>>();
const PreparedModel kPreparedModulator34 =
    MakeGivenPreparedModel<Modulator34Plan, PrepareModulator34, Modulator34Step<false>,
                           Modulator34Step<true>>();
const PreparedModel kPreparedPulseComparator72 =
    MakeGivenPreparedModel<PulsePlan, PreparePulseComparator, PulseComparatorStep<false>,
                           PulseComparatorStep<true>>();

// The table models need no handwritten plan: the model type alone gives the prepared form.
const PreparedModel kPreparedPolarityStage52 = kTablePrepared<PolarityStageModel<kControl, false>>;
const PreparedModel kPreparedInputSelector53 = kTablePrepared<InputSelectorModel<kControl, false>>;
const PreparedModel kPreparedSampleHold67 = kTablePrepared<SampleHoldModel<kControl, false>>;

} // namespace kd20sim
