// Two switched-capacitor integrators in a loop: the biquad filters, the biquad with a second
// input, the third-order filter and the resonator oscillators.
#include "simmodels/SimModels.h"
#include "simmodels/SimPreparedForms.h"
#include "simmodels/SimRules.h"

#include <algorithm>
#include <array>

namespace kd20sim {

namespace {

// How a biquad decides when the output integrator takes its charge (the transfer flag).
enum class TransferRule { A, B, C };

// Everything in which the biquad members differ.
// Short lists of filter types and netlist names; unused places are 0 or empty and match
// nothing.
using TypeSet = std::array<int, 3>;
using NameSet = std::array<std::string_view, 8>;

// Shared by both ways of running a biquad: BiquadStep reads it for one call, FinishPlan reads it
// when a plan is prepared. A change to a member's settings therefore reaches both.
struct BiquadSettings {
    TypeSet f1, f5, f6; // filter types with k1, k5, k6
    // Member 20 sets this. It never fills filt, which stays 0, so without this flag TypeIn would
    // refuse k1, k5 and k6.
    bool everyType;     // the member reads no filter type: every condition on it holds
    NameSet hq, lq;     // netlists of the high-Q form; netlists that select the input phase
    TransferRule rule;
    bool polarityCorrection;
    // Passed to Clamp for both integrators, in volts.
    double limit;
    bool secondInput = false; // the member has the second input's term k0 (id 39)
};

// The inputs of one biquad step, already gathered by the member.
struct BiquadInputs {
    // Members declare the struct as b{}, so a field they do not read is 0. TwoBankBiquad relies on
    // that for pol, and the bank sums of member 14 start from it.
    int ph, filt, isp, pol;
    double in0, in1, in2, out1, out2, a1out1;
    // ca and cb are the bank totals that the coefficients are divided by. BindLoop does not set
    // them: the member does, before BiquadStep or FinishPlan runs.
    double c1, c2, c3, c4, cp, cpp, ca, cb;
    double k0Term; // the second input's charge C0*u (members with a second input)
    std::string_view netlist;
};

// The empty test matters because the unused places of a NameSet are empty views: without it a call
// with no netlist would match any list that is not full.
bool Contains(const NameSet& names, std::string_view name) {
    return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

// The test for 0 plays the same part for types: kF5 is stored as {3, 0, 0}, so an unset filter
// type would otherwise be found in it.
bool TypeIn(const BiquadSettings& s, const TypeSet& types, int filt) {
    return s.everyType || (filt != 0 && std::find(types.begin(), types.end(), filt) != types.end());
}

// Returns 1 when the output integrator takes charge through C3 in this step, and 0 when the first
// integrator takes it through C1 and C2. PlannedTransferFlag must give the same answer for the
// same inputs.
int TransferFlag(const BiquadSettings& s, const BiquadInputs& b) {
    const bool inputPhase = InputPhase(b.isp, b.ph);
    switch (s.rule) {
    case TransferRule::A:
        // Under rule A, type 1 depends on polarity. With pol 1 the flag is 1 in the input phase
        // and 0 outside it; with pol 2 it is the reverse; with any other pol it is 0 in both. A
        // low-Q netlist of another type follows the input phase whatever pol is.
        if (b.filt == 1 || Contains(s.lq, b.netlist)) {
            if (inputPhase)
                return (b.filt != 1 || b.pol == 1) ? 1 : 0;
            return (b.filt == 1 && b.pol == 2) ? 1 : 0;
        }
        // Type 1 and the listed netlists have returned by now; what remains follows the clock
        // phase directly, so isp and pol play no part.
        return b.ph != 0 ? 1 : 0;
    case TransferRule::B:
        // Rule B is rule A without the polarity: type 1 transfers in the input phase even if pol
        // is 2.
        if (b.filt == 1 || Contains(s.lq, b.netlist))
            return inputPhase ? 1 : 0;
        return b.ph != 0 ? 1 : 0;
    case TransferRule::C:
        break;
    }
    return b.ph != 0 ? 1 : 0;
}

// Turns the capacitors into ratios for this phase, then updates the first integrator and after it
// the output. A ratio left at 0 means that its branch moves no charge in this step, so one formula
// serves both transfer flags. PlannedBiquadOf repeats the arithmetic and has to be changed
// together with it.
std::string BiquadStep(const SimCall& call, const BiquadSettings& s, const BiquadInputs& b) {
    const int t = TransferFlag(s, b);
    double k0 = 0, k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0, k6 = 0;
    // Set outside the flag test because the Cpp branch couples input changes straight to the
    // output in both phases: its term amounts to -k6 * (in0 - in1).
    if (TypeIn(s, s.f6, b.filt))
        k6 = b.cpp / b.cb;
    // At flag 1 the ratios k0, k1 and k2 stay 0, so the first integrator keeps its charge apart
    // from the C4 and Cp terms of the high-Q form. At flag 0 k3 stays 0 and the output does not
    // see a1.
    if (t == 1) {
        k3 = b.c3 / b.cb;
    } else {
        if (TypeIn(s, s.f1, b.filt))
            k1 = b.c1 / b.ca;
        k2 = b.c2 / b.ca;
        // Only where there is a second input: 0/CA of an empty bank would be NaN, not 0.
        if (s.secondInput)
            k0 = b.k0Term / b.ca;
    }
    // The correction replaces the inverted sample in1 by in2 with a plus sign: -k1 * in1 + k1 *
    // (in1 + in2) is k1 * in2. With k1 = 0.5, in1 = 1 and in2 = 3 that is -0.5 + 2 = 1.5. At flag
    // 1 k1 is 0 and the correction adds nothing.
    const bool correct = s.polarityCorrection && b.filt == 1 && b.pol == 2;
    double a1, out;
    // In the high-Q form C4 and Cp feed the first integrator, so they are divided by ca and act at
    // either flag.
    if (Contains(s.hq, b.netlist)) {
        k4 = b.c4 / b.ca;
        if (TypeIn(s, s.f5, b.filt))
            k5 = b.cp / b.ca;
        // k4 and k5 act on differences: the terms amount to k5 * (in2 - in1) and k4 * (out2 -
        // out1). A steady input or output adds nothing through them.
        a1 = b.a1out1 + k0 - (k1 + k5) * b.in1 + k5 * b.in2 - (k2 + k4) * b.out1 + k4 * b.out2;
        if (correct)
            a1 += k1 * (b.in1 + b.in2);
        // Clamped before it is used for the output, so a saturated first integrator passes on its
        // limited value and not the raw sum.
        a1 = Clamp(a1, s.limit);
        out = Clamp(a1 * k3 + b.out1 - (b.in0 - b.in1) * k6, s.limit);
    } else {
        // In the low-Q form C4 and Cp sit at the output integrator and are divided by cb. They
        // count only at flag 1; at flag 0 the divisor below is k4 + 1 = 1.
        if (t == 1) {
            k4 = b.c4 / b.cb;
            if (TypeIn(s, s.f5, b.filt))
                k5 = b.cp / b.cb;
        }
        a1 = b.a1out1 + k0 - k1 * b.in1 - k2 * b.out1;
        if (correct)
            a1 += k1 * (b.in1 + b.in2);
        a1 = Clamp(a1, s.limit);
        // Dividing by k4 + 1 solves for an output that also appears on the right: out = a1 * k3 +
        // out1 - k4 * out, leaving the input terms aside. With a1 = 1, k3 = 0.5, out1 = 1 and k4 =
        // 0.5 the result is 1.5 / 1.5 = 1.
        out = Clamp((a1 * k3 + b.out1 - (k5 + k6) * b.in0 + k6 * b.in1) / (k4 + 1), s.limit);
    }
    return ResultText(call).Value("A1out", a1).Value("Out", out).Take();
}

// The node inputs and loop capacitors that every biquad member reads (In or Input1).
void BindLoop(InputScan& scan, BiquadInputs& b, bool input1) {
    // Names the inputs and the places they go to; the caller adds its own names and calls Run
    // before it uses any of the values. b.netlist is a view, so the text behind it has to outlive
    // b. PrepareLoop reads the same names for the prepared form.
    scan.Flag("CLOCKAPHASE1", b.ph)
        .Num(input1 ? SimName("Input1_CLOCKA_0") : SimName("In_CLOCKA_0"), b.in0)
        .Num(input1 ? SimName("Input1_CLOCKA_1") : SimName("In_CLOCKA_1"), b.in1)
        .Num(input1 ? SimName("Input1_CLOCKA_2") : SimName("In_CLOCKA_2"), b.in2)
        .Num("Out_CLOCKA_1", b.out1)
        .Num("Out_CLOCKA_2", b.out2)
        .Num("A1out_CLOCKA_1", b.a1out1)
        .Num("C1", b.c1)
        .Num("C2", b.c2)
        .Num("C3", b.c3)
        .Num("C4", b.c4)
        .Num("Cp", b.cp)
        .Num("Cpp", b.cpp)
        .Text("netlist", b.netlist);
}

// For members 14 and 19. A netlist found here takes the high-Q branch of the step; any other name,
// known or not, takes the low-Q one.
constexpr NameSet kHq14{"hq_lp_p1", "hq_lp_p2", "hq_lp_p1_non", "hq_lp_p2_non",
                        "hq_hp",    "hq_bp",    "hq_bs"};
constexpr NameSet kLqP{"lq_bp_p1", "lq_bp_p2"};
// For members 47 and 48. The two _non names are absent, so with these members such a netlist runs
// the low-Q formula.
constexpr NameSet kHq47{"hq_lp_p1", "hq_lp_p2", "hq_hp", "hq_bp", "hq_bs"};
constexpr NameSet kLq47{"lq_bp"};
// Type 4 is in both kF1 and kF6, so it has the k1 and the k6 branch at once; type 3 has k5 alone
// of the three.
constexpr TypeSet kF1{1, 4}, kF5{3}, kF6{2, 4};

// Members 19, 47 and 48: two-capacitor banks.
std::string TwoBankBiquad(const SimCall& call, const BiquadSettings& s, bool readsPol) {
    // b starts at zero, so a member that does not read pol runs with pol 0.
    BiquadInputs b{};
    double ca1, ca2, cb1, cb2;
    InputScan scan(call);
    BindLoop(scan, b, false);
    scan.Num("CA1", ca1)
        .Num("CA2", ca2)
        .Num("CB1", cb1)
        .Num("CB2", cb2)
        .Flag("filt", b.filt)
        .Flag("isp", b.isp);
    // Member 47 passes false: its rule B ignores pol and its polarity correction is off.
    if (readsPol)
        scan.Flag("pol", b.pol);
    scan.Run();
    // Type 4 leaves CA2 out of the first bank: with CA1 = 3 and CA2 = 2 the divisor is 3, and 5
    // for other types. It has to come after Run, which supplies filt and the capacitors.
    // PrepareTwoBank applies the same rule.
    b.ca = b.filt == 4 ? ca1 : ca1 + ca2;
    b.cb = cb1 + cb2;
    return BiquadStep(call, s, b);
}

// Resonator oscillators 15, 37 and 57: a biquad loop without input, driven by +-drive. What
// its capacitors fix: the loop's four ratios.
struct ResonatorRule {
    // divisor is k4 + 1, the damping by C4. a is not a ratio but the start amplitude, used at time
    // zero.
    double k1, k2, k3, divisor, a;
};

// The banks' sums are taken in bank order, from 0.
ResonatorRule RuleOfResonator(const std::array<double, 6>& caBank,
                              const std::array<double, 6>& cbBank, int bank, double c1, double c2,
                              double c3, double c4, double a) {
    // Both the direct and the prepared form get their sums here. Rounding depends on the order of
    // addition, so one shared loop keeps their results equal to the last bit. bank may not exceed
    // 6, the size of the arrays.
    double ca = 0, cb = 0;
    for (int i = 0; i < bank; ++i) {
        ca += caBank[static_cast<std::size_t>(i)];
        cb += cbBank[static_cast<std::size_t>(i)];
    }
    const double k4 = c4 / cb;
    return {c1 / ca, c2 / ca, c3 / cb, k4 + 1, a};
}

struct ResonatorResult {
    double a1, out;
};

// One active phase of the loop. The output integrator is updated first, from the old
// first-integrator value, and the first integrator then uses the new output. Swapping the two
// lines would change the loop.
ResonatorResult ResonatorStep(const ResonatorRule& k, int tzero, double out1, double a1out1,
                              double a1out2, double drive, double limit) {
    // The drive takes the sign opposite to a1out2 and is then subtracted, so it pushes a1 further
    // the way a1out2 points and keeps the oscillation going. With drive 2, k1 = 0.25 and a1out2 =
    // 0.5, d is -2 and a1 gains 0.5. An a1out2 of exactly 0 counts as positive.
    const double d = a1out2 < 0 ? drive : -drive;
    // At time zero the start amplitude stands in for the first integrator's charge.
    const double a1prev = tzero != 0 ? k.a : a1out1;
    const double out = Clamp((a1prev * k.k3 + out1) / k.divisor, limit);
    const double a1 = Clamp(a1prev - d * k.k1 - out * k.k2, limit);
    return {a1, out};
}

// Shared by Resonator and PrepareResonator; a member with a bank of 2 uses just the first two
// names of each table.
static constexpr std::array<SimName, 6> kResonatorCa{"CA1", "CA2", "CA3", "CA4", "CA5", "CA6"};
static constexpr std::array<SimName, 6> kResonatorCb{"CB1", "CB2", "CB3", "CB4", "CB5", "CB6"};

// The direct form: reads the inputs by name, computes the ratios for this one call and returns the
// result as text. drive and limit have to match the template arguments of the member's prepared
// form.
std::string Resonator(const SimCall& call, int bank, double drive, double limit) {
    int ph, tzero;
    double out1, a1out1, a1out2, c1, c2, c3, c4, a;
    std::array<double, 6> caBank{}, cbBank{};
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Flag("TZERO", tzero)
        .Num("Out_CLOCKA_1", out1)
        .Num("A1out_CLOCKA_1", a1out1)
        .Num("A1out_CLOCKA_2", a1out2)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("C3", c3)
        .Num("C4", c4)
        .Num("A", a);
    // Names beyond the member's bank are not asked for; their places stay 0 and are not summed
    // either.
    for (std::size_t i = 0; i < static_cast<std::size_t>(bank); ++i)
        scan.Num(kResonatorCa[i], caBank[i]).Num(kResonatorCb[i], cbBank[i]);
    scan.Run();
    // In phase 0 both integrators hold: the previous values go back as they came, without
    // clamping, and the capacitors are not used.
    if (ph == 0)
        return ResultText(call).Value("A1out", a1out1).Value("Out", out1).Take();
    const ResonatorRule k = RuleOfResonator(caBank, cbBank, bank, c1, c2, c3, c4, a);
    const ResonatorResult r = ResonatorStep(k, tzero, out1, a1out1, a1out2, drive, limit);
    return ResultText(call).Value("A1out", r.a1).Value("Out", r.out).Take();
}

// The int32_t fields are places: the inputs' places in the value array v and the outputs' places
// in the output arrays. The step uses them instead of looking names up.
struct ResonatorPlan {
    ResonatorRule rule;
    int32_t ph, tzero, out1, a1out1, a1out2, a1Output, outOutput;
};

// Splits the inputs of Resonator in two: capacitors and A are taken once and folded into the rule,
// while the phase, the time-zero flag and the earlier outputs are read again at each step.
template <int Bank> bool PrepareResonator(Preparation& p, ResonatorPlan& plan) {
    std::array<double, 6> caBank{}, cbBank{};
    for (std::size_t i = 0; i < Bank; ++i) {
        caBank[i] = p.Fixed(kResonatorCa[i]);
        cbBank[i] = p.Fixed(kResonatorCb[i]);
    }
    const double c1 = p.Fixed("C1"), c2 = p.Fixed("C2"), c3 = p.Fixed("C3"), c4 = p.Fixed("C4");
    plan.rule = RuleOfResonator(caBank, cbBank, Bank, c1, c2, c3, c4, p.Fixed("A"));
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.tzero = p.Varying("TZERO");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.a1out1 = p.Varying("A1out_CLOCKA_1");
    plan.a1out2 = p.Varying("A1out_CLOCKA_2");
    plan.a1Output = p.Output("A1out");
    plan.outOutput = p.Output("Out");
    return true;
}

// The drive and the limit in volts.
template <int Drive, int Limit, bool Given>
bool PreparedResonatorStep(const ResonatorPlan& plan, const double* v, double* outputs,
                           unsigned char* written) {
    const double out1 = At<Given>(v, plan.out1), a1out1 = At<Given>(v, plan.a1out1);
    // Starts with the held values, so phase 0 writes them back just as the direct form does.
    ResonatorResult r{a1out1, out1};
    // The phase arrives as a double and is truncated before the test, so 0.5 counts as phase 0 and
    // holds.
    if (Truncate(At<Given>(v, plan.ph)) != 0)
        r = ResonatorStep(plan.rule, Truncate(At<Given>(v, plan.tzero)), out1, a1out1,
                          At<Given>(v, plan.a1out2), Drive, Limit);
    Put(outputs, written, plan.a1Output, r.a1);
    Put(outputs, written, plan.outOutput, r.out);
    return true;
}

// ---- the prepared biquads (members without a second input) ----

// Where BiquadPlan::k keeps its sums of the coefficients.
enum : std::size_t { kK1K5 = 7, kK2K4, kK5K6, kK4Plus1, kPlannedTerms };

// The coefficients of one transfer flag, and the fixed options, of one biquad.
struct BiquadPlan {
    int32_t ph, in0, in1, in2, out1, out2, a1out1; // the varying inputs
    int32_t a1Output, outOutput;
    // Kept because PlannedTransferFlag still needs them after the capacitors have gone into k.
    int filt, isp, pol;
    TransferRule rule;
    // lq is wider than the netlist list: it is also true for filter type 1, which takes the same
    // branch of the transfer rules.
    bool lq, hq, correct;
    uint8_t flagAt[3]; // the transfer flag at phase 0, at phase 1 and at any other phase
    double limit;
    // k0 .. k6 by transfer flag, then the sums that the step takes of them: k1 + k5, k2 + k4,
    // k5 + k6 and k4 + 1 (each the same double whether it is taken here or at every step).
    double k[2][kPlannedTerms];
};

// The loop capacitors and options that BindLoop reads, fixed; the netlist looked up once.
void PrepareLoop(Preparation& p, BiquadPlan& plan, BiquadInputs& b, bool input1 = false) {
    // Counterpart of BindLoop: node voltages and the phase become places in the plan, capacitors
    // and netlist go into b for FinishPlan. b is needed only during the preparation.
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying(input1 ? SimName("Input1_CLOCKA_0") : SimName("In_CLOCKA_0"));
    plan.in1 = p.Varying(input1 ? SimName("Input1_CLOCKA_1") : SimName("In_CLOCKA_1"));
    plan.in2 = p.Varying(input1 ? SimName("Input1_CLOCKA_2") : SimName("In_CLOCKA_2"));
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.out2 = p.Varying("Out_CLOCKA_2");
    plan.a1out1 = p.Varying("A1out_CLOCKA_1");
    b.c1 = p.Fixed("C1");
    b.c2 = p.Fixed("C2");
    b.c3 = p.Fixed("C3");
    b.c4 = p.Fixed("C4");
    b.cp = p.Fixed("Cp");
    b.cpp = p.Fixed("Cpp");
    b.netlist = p.Text("netlist");
    // A1out is asked for before Out. PrepareChosenBiquad later compares the two places to see
    // whether they can be written as a pair.
    plan.a1Output = p.Output("A1out");
    plan.outOutput = p.Output("Out");
}

// Declared ahead because FinishPlan tabulates it.
int PlannedTransferFlag(const BiquadPlan& plan, int ph);

// What BiquadStep works out from the fixed inputs, for either transfer flag.
bool FinishPlan(const BiquadSettings& s, const BiquadInputs& b, BiquadPlan& plan) {
    // These fields, with rule and lq, must be set before the end of the function, where
    // PlannedTransferFlag reads them from the plan to fill flagAt.
    plan.filt = b.filt;
    plan.isp = b.isp;
    plan.pol = b.pol;
    plan.rule = s.rule;
    plan.lq = b.filt == 1 || Contains(s.lq, b.netlist);
    plan.hq = Contains(s.hq, b.netlist);
    plan.correct = s.polarityCorrection && b.filt == 1 && b.pol == 2;
    plan.limit = s.limit;
    // The flag changes with the phase from step to step, but the ratios for a given flag do not.
    // Both rows are worked out here, and a step merely picks one.
    for (int t = 0; t < 2; ++t) {
        // Reset for each flag, so nothing carries over from row 0 to row 1. k0 stays 0 in both
        // rows; member 39 passes its own k0 to the step instead.
        double k0 = 0, k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0, k6 = 0;
        if (TypeIn(s, s.f6, b.filt))
            k6 = b.cpp / b.cb;
        if (t == 1) {
            k3 = b.c3 / b.cb;
        } else {
            if (TypeIn(s, s.f1, b.filt))
                k1 = b.c1 / b.ca;
            k2 = b.c2 / b.ca;
        }
        // Same choice as in BiquadStep: over ca and for both flags in the high-Q form, over cb and
        // for flag 1 alone in the low-Q form.
        if (plan.hq) {
            k4 = b.c4 / b.ca;
            if (TypeIn(s, s.f5, b.filt))
                k5 = b.cp / b.ca;
        } else if (t == 1) {
            k4 = b.c4 / b.cb;
            if (TypeIn(s, s.f5, b.filt))
                k5 = b.cp / b.cb;
        }
        // The order is fixed by the readers: places 0 to 6 are k0 to k6, and the four sums follow
        // in the order of the enum that starts with kK1K5 = 7.
        const double k[kPlannedTerms] = {k0,      k1,      k2,      k3,    k4, k5, k6,
                                         k1 + k5, k2 + k4, k5 + k6, k4 + 1};
        std::copy(std::begin(k), std::end(k), plan.k[t]);
    }
    // The flag depends on the phase only through phase 0, phase 1 and any other (see
    // PlannedTransferFlag).
    for (int ph = 0; ph < 3; ++ph)
        plan.flagAt[ph] = static_cast<uint8_t>(PlannedTransferFlag(plan, ph));
    return true;
}

// TransferFlag with the netlist's part worked out.
int PlannedTransferFlag(const BiquadPlan& plan, int ph) {
    // lq already covers type 1 and the listed netlists, so one test replaces the two in
    // TransferFlag. Rule C, and a plan without lq, go by the phase alone.
    if (plan.rule != TransferRule::C && plan.lq) {
        const bool inputPhase = InputPhase(plan.isp, ph);
        if (plan.rule == TransferRule::B)
            return inputPhase ? 1 : 0;
        // Rule A from here on. Polarity matters to type 1 only: pol 1 transfers inside the input
        // phase, pol 2 outside it.
        if (inputPhase)
            return (plan.filt != 1 || plan.pol == 1) ? 1 : 0;
        return (plan.filt == 1 && plan.pol == 2) ? 1 : 0;
    }
    return ph != 0 ? 1 : 0;
}

// BiquadStep on the plan: the same operations in the same order, with k0 the second input's
// term of this step (0 for a member without one). Given: every varying input is the caller's;
// Hq and Correct: the plan's hq and correct; Adjacent: the caller named Out right after A1out.
template <bool Given, bool Hq, bool Correct, bool Adjacent = false, typename Out>
void PlannedBiquadOf(const BiquadPlan& plan, const double* v, const double* k, double k0,
                     Out& outputs) {
    const double in0 = At<Given>(v, plan.in0), in1 = At<Given>(v, plan.in1);
    // in2 and out2 are fetched only in the forms whose formula contains them; elsewhere the 0.0 is
    // never used.
    const double in2 = Hq || Correct ? At<Given>(v, plan.in2) : 0.0;
    const double out1 = At<Given>(v, plan.out1);
    const double out2 = Hq ? At<Given>(v, plan.out2) : 0.0;
    const double a1out1 = At<Given>(v, plan.a1out1);
    // k[0] is left out on purpose: the second input's term comes in as the parameter k0, because
    // it can change from step to step.
    const double k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6];
    double a1, out;
    if constexpr (Hq) {
        // The sums come ready from the plan. The order of the terms is that of BiquadStep, since
        // regrouping them could change the rounding and make the two forms differ.
        a1 = a1out1 + k0 - k[kK1K5] * in1 + k5 * in2 - k[kK2K4] * out1 + k4 * out2;
        if constexpr (Correct)
            a1 += k1 * (in1 + in2);
        a1 = Clamp(a1, plan.limit);
        out = Clamp(a1 * k3 + out1 - (in0 - in1) * k6, plan.limit);
    } else {
        a1 = a1out1 + k0 - k1 * in1 - k2 * out1;
        if constexpr (Correct)
            a1 += k1 * (in1 + in2);
        a1 = Clamp(a1, plan.limit);
        // At flag 0 the row holds k3 = k4 = k5 = 0, so this reduces to out1 - k6 * in0 + k6 * in1
        // divided by 1.
        out = Clamp((a1 * k3 + out1 - k[kK5K6] * in0 + k6 * in1) / k[kK4Plus1], plan.limit);
    }
    // PutPair gets only the place of A1out and puts out in the next one. Adjacent may therefore be
    // true only if outOutput is a1Output + 1.
    if constexpr (Adjacent) {
        outputs.PutPair(plan.a1Output, a1, out);
    } else {
        outputs.Put(plan.a1Output, a1);
        outputs.Put(plan.outOutput, out);
    }
}

// Picks the form at run time from the plan's options, for callers that have not had a step
// selected: PlannedBiquadStep and member 39. It uses Given = false, which makes no assumption
// about the caller's inputs.
void PlannedBiquad(const BiquadPlan& plan, const double* v, const double* k, double k0,
                   double* outputs, unsigned char* written) {
    OutputArrays out{outputs, written};
    if (plan.hq) {
        if (plan.correct)
            PlannedBiquadOf<false, true, true>(plan, v, k, k0, out);
        else
            PlannedBiquadOf<false, true, false>(plan, v, k, k0, out);
    } else if (plan.correct) {
        PlannedBiquadOf<false, false, true>(plan, v, k, k0, out);
    } else {
        PlannedBiquadOf<false, false, false>(plan, v, k, k0, out);
    }
}

// The general step of the prepared biquads. It works the flag out from the rule at each call,
// where PlannedBiquadForm looks it up in flagAt; both lead to the same row of k.
bool PlannedBiquadStep(const BiquadPlan& plan, const double* v, double* outputs,
                       unsigned char* written) {
    const double* k = plan.k[PlannedTransferFlag(plan, Truncate(At(v, plan.ph)))];
    PlannedBiquad(plan, v, k, k[0], outputs, written);
    return true;
}

// The step chosen at the preparation: the transfer flag looked up by phase, the plan's options
// and where the caller named the outputs as template arguments.
template <bool Given, bool Hq, bool Correct, bool Adjacent>
struct PlannedBiquadForm {
    using State = BiquadPlan;
    template <typename Out>
    static bool Run(const BiquadPlan& plan, const double* v, Out& outputs) {
        // The phase is 0 or 1 as a rule; any other value is truncated as the step reads it.
        const double x = At<Given>(v, plan.ph);
        std::size_t at;
        // The two usual phases are compared directly and skip the truncation. A phase of 2.7
        // truncates to 2 and uses place 2, which stands for any phase other than 0 and 1.
        if (x == 0.0) {
            at = 0;
        } else if (x == 1.0) {
            at = 1;
        } else {
            const int ph = Truncate(x);
            at = ph == 0 ? 0 : ph == 1 ? 1 : 2;
        }
        // Two lookups replace the transfer rule: phase to flag, then flag to its row of ratios.
        // k[0] of that row is 0 here, as these members have no second input.
        const double* k = plan.k[plan.flagAt[at]];
        PlannedBiquadOf<Given, Hq, Correct, Adjacent>(plan, v, k, k[0], outputs);
        return true;
    }
};

// Wraps a member's own preparation and then selects the step that fits it. If the member's part
// fails, no step is selected and the failure is passed on.
template <bool (*Prepare)(Preparation&, BiquadPlan&)>
bool PrepareChosenBiquad(Preparation& p, BiquadPlan& plan) {
    if (!Prepare(p, plan))
        return false;
    // The arguments follow the template parameters of PlannedBiquadForm: Given, Hq, Correct,
    // Adjacent. They depend on what Prepare has just put in the plan and on the inputs it has
    // named, so this cannot move ahead of that call.
    p.UseStep(SelectedStep<PlannedBiquadForm>(p.EveryVaryingGiven(), plan.hq, plan.correct,
                                              plan.outOutput == plan.a1Output + 1));
    // Holds because PlannedBiquadOf writes both A1out and Out on each of its paths; a form that
    // skipped one would break this statement.
    p.WritesEveryOutput();
    return true;
}

// Prepared counterpart of TwoBankBiquad. S is a reference template argument, so the settings have
// to be objects with static storage, as the constants below are.
template <const BiquadSettings& S, bool ReadsPol>
bool PrepareTwoBank(Preparation& p, BiquadPlan& plan) {
    BiquadInputs b{};
    PrepareLoop(p, plan, b);
    const double ca1 = p.Fixed("CA1"), ca2 = p.Fixed("CA2");
    const double cb1 = p.Fixed("CB1"), cb2 = p.Fixed("CB2");
    b.filt = p.FixedFlag("filt");
    b.isp = p.FixedFlag("isp");
    if (ReadsPol)
        b.pol = p.FixedFlag("pol");
    // Must stay the same as the bank choice in TwoBankBiquad, or the direct and the prepared form
    // would divide by different totals.
    b.ca = b.filt == 4 ? ca1 : ca1 + ca2;
    b.cb = cb1 + cb2;
    return FinishPlan(S, b, plan);
}

// Members 14 and 19 share lists, rule and correction; the settings differ only in the limit, 3
// against 4.
constexpr BiquadSettings kSettings14{kF1, kF5, kF6, false, kHq14, kLqP, TransferRule::A, true, 3};
constexpr BiquadSettings kSettings19{kF1, kF5, kF6, false, kHq14, kLqP, TransferRule::A, true, 4};
// Members 47 and 48 share their netlists but not their rule: 47 ignores polarity altogether, while
// 48 uses it both for the transfer flag and for the correction.
constexpr BiquadSettings kSettings47{kF1, kF5, kF6, false, kHq47, kLq47, TransferRule::B, false, 4};
constexpr BiquadSettings kSettings48{kF1, kF5, kF6, false, kHq47, kLq47, TransferRule::A, true, 4};
// Type 5 is in all three lists, so it has k1, k5 and k6 together. The list of high-Q netlists is
// full here, with hq_pz in the eighth place.
constexpr BiquadSettings kSettings35{
    {1, 4, 5},
    {3, 5},
    {2, 4, 5},
    false,
    {"hq_lp_p1", "hq_lp_p2", "hq_lp_p1_non", "hq_lp_p2_non", "hq_hp", "hq_bp", "hq_bs", "hq_pz"},
    kLqP,
    TransferRule::A,
    true,
    4};
// With no types or low-Q netlists to test, this member always has k1, k5 and k6, and transfers
// whenever the phase is not 0. Only the netlist hq selects the high-Q form.
constexpr BiquadSettings kSettings20{{}, {}, {}, true, {"hq"}, {}, TransferRule::C, false, 4};

// Sums seven capacitors per bank onto the zeros of b{}, in the same order as Biquad14 so that both
// give the same double. Type 4 gets no special bank here, unlike in the two-bank members.
bool PrepareBiquad14(Preparation& p, BiquadPlan& plan) {
    static constexpr std::array<SimName, 7> kCa{"CA1", "CA2", "CA3", "CA4", "CA5", "CA6", "CA7"};
    static constexpr std::array<SimName, 7> kCb{"CB1", "CB2", "CB3", "CB4", "CB5", "CB6", "CB7"};
    BiquadInputs b{};
    PrepareLoop(p, plan, b);
    for (std::size_t i = 0; i < 7; ++i) {
        b.ca += p.Fixed(kCa[i]);
        b.cb += p.Fixed(kCb[i]);
    }
    b.filt = p.FixedFlag("filt");
    b.isp = p.FixedFlag("isp");
    b.pol = p.FixedFlag("pol");
    return FinishPlan(kSettings14, b, plan);
}

bool PrepareBiquad35(Preparation& p, BiquadPlan& plan) {
    BiquadInputs b{};
    PrepareLoop(p, plan, b);
    const double ca1 = p.Fixed("CA1"), ca2 = p.Fixed("CA2");
    const double cb1 = p.Fixed("CB1"), cb2 = p.Fixed("CB2");
    b.filt = p.FixedFlag("filt");
    b.isp = p.FixedFlag("isp");
    b.pol = p.FixedFlag("pol");
    // Type 4 drops CA2 only, while type 5 drops CA2 and CB2. With CA1 = 3, CA2 = 1, CB1 = 4 and
    // CB2 = 2, type 4 divides by 3 and 6, type 5 by 3 and 4.
    b.ca = (b.filt == 4 || b.filt == 5) ? ca1 : ca1 + ca2;
    b.cb = b.filt == 5 ? cb1 : cb1 + cb2;
    return FinishPlan(kSettings35, b, plan);
}

// filt, isp and pol are not read and stay 0. That is harmless to the result, since rule C and
// everyType consult none of them.
bool PrepareBiquad20(Preparation& p, BiquadPlan& plan) {
    BiquadInputs b{};
    PrepareLoop(p, plan, b);
    b.ca = p.Fixed("CA1");
    b.cb = p.Fixed("CB1");
    return FinishPlan(kSettings20, b, plan);
}

// Member 39: the biquad with a second input, whose charge C0 * u goes to the first
// integrator at transfer flag 0.
constexpr BiquadSettings kSettings39{kF1,
                                     kF5,
                                     kF6,
                                     false,
                                     {"hq_lp_lp_p1", "hq_lp_lppos_p1", "hq_hp_lp_p1",
                                      "hq_hp_lppos_p1", "hq_bp_lp_p1", "hq_bp_lppos_pq"},
                                     {},
                                     TransferRule::C,
                                     false,
                                     4,
                                     true};

// The loop's plan plus what the second input needs. Its charge depends on a varying voltage, so c0
// and ca are kept and the term k0 is formed at each step.
struct SecondInputPlan {
    BiquadPlan loop;
    int32_t in21, in22;
    int pol2;
    double c0, ca;
};

// The filter type comes from filt1 and the first input from the Input1 names. isp and pol are not
// read: rule C goes by the phase, and the polarity correction is off.
bool PrepareBiquad39(Preparation& p, SecondInputPlan& plan) {
    BiquadInputs b{};
    PrepareLoop(p, plan.loop, b, true);
    const double ca1 = p.Fixed("CA1"), ca2 = p.Fixed("CA2");
    b.cb = p.Fixed("CB1");
    b.filt = p.FixedFlag("filt1");
    b.ca = b.filt == 4 ? ca1 : ca1 + ca2;
    plan.c0 = p.Fixed("C0");
    plan.pol2 = p.FixedFlag("pol2");
    // Copied out because b ends with this function, while the step still has to divide by the bank
    // total.
    plan.ca = b.ca;
    plan.in21 = p.Varying("Input2_CLOCKA_1");
    plan.in22 = p.Varying("Input2_CLOCKA_2");
    return FinishPlan(kSettings39, b, plan.loop);
}

template <bool Given>
bool Biquad39Step(const SecondInputPlan& plan, const double* v, double* outputs,
                  unsigned char* written) {
    const int t = PlannedTransferFlag(plan.loop, Truncate(At<Given>(v, plan.loop.ph)));
    double k0 = 0;
    // As in BiquadStep, the second input's charge reaches the first integrator at transfer flag 0
    // alone; at flag 1 its term is 0.
    if (t != 1) {
        // pol2 equal to 1 takes the older name's sample in22 with a plus sign, any other value
        // takes in21 inverted. With c0 = 2, ca = 4, in21 = 0.5 and pol2 = 2, k0 is -1 / 4 = -0.25.
        // The product is formed before the division, as in Biquad39, so that both round alike.
        const double k0Term =
            plan.c0 * (plan.pol2 == 1 ? At<Given>(v, plan.in22) : -At<Given>(v, plan.in21));
        k0 = k0Term / plan.ca;
    }
    PlannedBiquad(plan.loop, v, plan.loop.k[t], k0, outputs, written);
    return true;
}

// Member 68: the third-order filter, a first-order input stage before the biquad loop. Its
// coefficients for either phase, with the sums that the step takes.
struct ThirdOrderCapacitors {
    // Filled by position from brace lists of doubles, so a changed order would compile and
    // silently swap capacitors. The name table in PrepareThirdOrder and the list in ThirdOrder68
    // follow this order.
    double cin, cinp, cout, cint, c1, c2, c3, c4, cp, cpp, ca1, ca2, cb;
};

struct ThirdOrderCoefficients {
    double kp, kiKp, koPlus1, k3, k6, k1k5, k5, k2k4, k4;
};

// transfer is true in any phase but 0. The switched branches Cin, Cout, C1, C2 and C3 then count
// and are 0 otherwise; Cinp, C4, Cp and Cpp count in both phases.
ThirdOrderCoefficients ThirdOrderCoefficientsOf(bool transfer, const ThirdOrderCapacitors& c) {
    const double kp = c.cinp / c.cint;
    const double ki = transfer ? c.cin / c.cint : 0;
    const double ko = transfer ? c.cout / c.cint : 0;
    const double ca = c.ca1 + c.ca2;
    const double k1 = transfer ? c.c1 / ca : 0;
    const double k2 = transfer ? c.c2 / ca : 0;
    const double k3 = transfer ? c.c3 / c.cb : 0;
    const double k4 = c.c4 / ca, k5 = c.cp / ca, k6 = c.cpp / c.cb;
    // kiKp, koPlus1, k1k5 and k2k4 are the sums the step needs. With transfer false they come down
    // to kp, 1, k5 and k4, so the same formulas describe the phase in which only changes are
    // passed on.
    return {kp, ki + kp, ko + 1, k3, k6, k1 + k5, k5, k2 + k4, k4};
}

struct ThirdOrderResult {
    double a0, a1, out;
};

ThirdOrderResult ThirdOrderStep(const ThirdOrderCoefficients& k, double in0, double in1,
                                double out1, double a0out1, double a1out1) {
    // The input stage solves for its own damped output, hence the division by ko + 1. With a0out1
    // = 0, ki = 0.5, kp = 0, ko = 0.5 and in0 = 3 it gives -1.5 / 1.5 = -1. The clamped a0 is used
    // by both lines below.
    const double a0 = Clamp((a0out1 - k.kiKp * in0 + k.kp * in1) / k.koPlus1, 4);
    // The output integrator goes first here, so the first integrator sees this step's output.
    const double out = Clamp(a1out1 * k.k3 + out1 - (a0 - a0out1) * k.k6, 4);
    // The terms with k5 and k4 again act on changes: -k5 * (a0 - a0out1) and -k4 * (out - out1).
    // The rest is the switched charge, -k1 * a0 - k2 * out.
    const double a1 = Clamp(a1out1 - k.k1k5 * a0 + k.k5 * a0out1 - k.k2k4 * out + k.k4 * out1, 4);
    return {a0, a1, out};
}

struct ThirdOrderPlan {
    ThirdOrderCoefficients k[2]; // by phase
    int32_t ph, in0, in1, out1, a0out1, a1out1, a0, a1, out;
};

// Reads the capacitors once and prepares the ratios of both phases, leaving the step a choice
// between two sets.
bool PrepareThirdOrder(Preparation& p, ThirdOrderPlan& plan) {
    static constexpr SimName kNames[] = {"Cin", "Cinp", "Cout", "Cint", "C1",  "C2", "C3",
                                         "C4",  "Cp",   "Cpp",  "CA1",  "CA2", "CB"};
    double v[13];
    for (std::size_t i = 0; i < 13; ++i)
        v[i] = p.Fixed(kNames[i]);
    // Passed on by position: entry i of kNames must name member i of ThirdOrderCapacitors.
    const ThirdOrderCapacitors c{v[0], v[1], v[2], v[3],  v[4],  v[5], v[6],
                                 v[7], v[8], v[9], v[10], v[11], v[12]};
    plan.k[0] = ThirdOrderCoefficientsOf(false, c);
    plan.k[1] = ThirdOrderCoefficientsOf(true, c);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.a0out1 = p.Varying("A0out_CLOCKA_1");
    plan.a1out1 = p.Varying("A1out_CLOCKA_1");
    plan.a0 = p.Output("A0out");
    plan.a1 = p.Output("A1out");
    plan.out = p.Output("Out");
    return true;
}

template <bool Given>
bool ThirdOrderPreparedStep(const ThirdOrderPlan& plan, const double* v, double* outputs,
                            unsigned char* written) {
    // Any phase that does not truncate to 0 uses the transfer set, in line with ph != 0 in
    // ThirdOrder68.
    const ThirdOrderCoefficients& k = plan.k[Truncate(At<Given>(v, plan.ph)) != 0 ? 1 : 0];
    const ThirdOrderResult r =
        ThirdOrderStep(k, At<Given>(v, plan.in0), At<Given>(v, plan.in1), At<Given>(v, plan.out1),
                       At<Given>(v, plan.a0out1), At<Given>(v, plan.a1out1));
    Put(outputs, written, plan.a0, r.a0);
    Put(outputs, written, plan.a1, r.a1);
    Put(outputs, written, plan.out, r.out);
    return true;
}

// Member 28: the resonator whose loop gain a comparator shifts (C3a and C4a join while Shift
// is high), with an output gain of Chigh or Clow. What its capacitors and options fix.
struct ShiftingCapacitors {
    // Filled by position, like ThirdOrderCapacitors. The last two, a and vref, are the start
    // amplitude and a voltage, not capacitors.
    double c1, c2, c3, c4, c3a, c4a, ca1, ca2, cb1, cb2, c11, c12, chigh, clow, cout, a, vref;
};

struct ShiftingRule {
    // Index 0 is for Shift low and 1 for Shift high, so the step selects the loop gain with a
    // single index.
    double k1, k2, k3[2], k4Plus1[2]; // k3 and k4 + 1 by Shift high
    double a, internal, chigh, clow, cout;
    int ctrl, inv, ampgain;
};

ShiftingRule RuleOf28(const ShiftingCapacitors& c, int ctrl, int inv, int ampgain) {
    const double ca = c.ca1 + c.ca2, cb = c.cb1 + c.cb2;
    // While Shift is high C4a adds to C4 and C3a to C3. With cb = 10 and c4 = c4a = 1 the divisor
    // goes from 1.1 to 1.2.
    const double k4 = c.c4 / cb, k4Shifted = (c.c4 + c.c4a) / cb;
    return {c.c1 / ca,
            c.c2 / ca,
            {c.c3 / cb, (c.c3 + c.c3a) / cb},
            {k4 + 1, k4Shifted + 1},
            c.a,
            InternalReference(c.c12, c.c11, c.vref),
            c.chigh,
            c.clow,
            c.cout,
            ctrl,
            inv,
            ampgain};
}

struct ShiftingResult {
    double a1, a2, out, shift;
};

// The phases share the work: in a phase other than 0 the loop advances and Shift holds; in phase 0
// the loop holds while the comparator sets Shift and the output stage gives its value.
ShiftingResult ShiftingStep(const ShiftingRule& k, int ph, int tzero, double control1,
                            double reference1, double shift1, double a1out1, double a1out2,
                            double a2out1) {
    // out keeps this 0 in the active phase, unless ampgain is 1.
    double out = 0, shift, a1, a2;
    if (ph != 0) {
        shift = shift1;
        // The loop uses the Shift value handed in, not a new one, so a comparator decision made in
        // phase 0 affects the loop once it comes back as shift1. A level of exactly 0 counts as
        // low.
        const int s = shift1 > 0 ? 1 : 0;
        const double d = a1out2 < 0 ? 3 : -3;
        const double a1prev = tzero != 0 ? k.a : a1out1;
        // Same order as in ResonatorStep: a2 from the old first-integrator value, then a1 from the
        // new a2.
        a2 = Clamp((a1prev * k.k3[s] + a2out1) / k.k4Plus1[s], 4);
        a1 = Clamp(a1prev - d * k.k1 - a2 * k.k2, 4);
    } else {
        a1 = a1out1;
        a2 = a2out1;
        // The threshold is chosen by ctrl from the reference input and the internal reference. The
        // comparison is strict, so a control voltage equal to the threshold does not count as
        // above it.
        const double threshold = ThresholdFirst(k.ctrl, reference1, k.internal);
        shift = ComparatorLevel(control1 > threshold, k.inv, 5);
        // The gain follows the level just computed, after inv has been applied, and not shift1.
        // With a2 = 1, chigh = 2, clow = 1 and cout = 2 the output is 1 for a high level and 0.5
        // for a low one.
        out = Clamp(shift > 0 ? a2 * k.chigh / k.cout : a2 * k.clow / k.cout, 4);
    }
    // With ampgain 1 the output stage is bypassed: Out equals A2out in both phases, replacing the
    // 0 of the active phase as well.
    if (k.ampgain == 1)
        out = a2;
    return {a1, a2, out, shift};
}

struct ShiftingPlan {
    ShiftingRule rule;
    int32_t ph, tzero, control1, reference1, shift1, a1out1, a1out2, a2out1;
    int32_t a1, a2, out, shift;
};

// Takes the capacitors and the three options once. Shift is both a varying input, as
// Shift_CLOCKA_1, and an output, because the comparator's level is state that the caller carries
// from step to step.
bool PrepareShifting(Preparation& p, ShiftingPlan& plan) {
    static constexpr SimName kNames[] = {"C1",    "C2",   "C3",   "C4",  "C3a", "C4a",
                                         "CA1",   "CA2",  "CB1",  "CB2", "C11", "C12",
                                         "Chigh", "Clow", "Cout", "A",   "vref"};
    double v[17];
    for (std::size_t i = 0; i < 17; ++i)
        v[i] = p.Fixed(kNames[i]);
    // By position again: the order of kNames is that of ShiftingCapacitors.
    const ShiftingCapacitors c{v[0], v[1],  v[2],  v[3],  v[4],  v[5],  v[6],  v[7], v[8],
                               v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16]};
    plan.rule = RuleOf28(c, p.FixedFlag("ctrl"), p.FixedFlag("inv"), p.FixedFlag("ampgain"));
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.tzero = p.Varying("TZERO");
    plan.control1 = p.Varying("Control_CLOCKA_1");
    plan.reference1 = p.Varying("Reference_CLOCKA_1");
    plan.shift1 = p.Varying("Shift_CLOCKA_1");
    plan.a1out1 = p.Varying("A1out_CLOCKA_1");
    plan.a1out2 = p.Varying("A1out_CLOCKA_2");
    plan.a2out1 = p.Varying("A2out_CLOCKA_1");
    plan.a1 = p.Output("A1out");
    plan.a2 = p.Output("A2out");
    plan.out = p.Output("Out");
    plan.shift = p.Output("Shift");
    return true;
}

template <bool Given>
bool ShiftingPreparedStep(const ShiftingPlan& plan, const double* v, double* outputs,
                          unsigned char* written) {
    // Calls the same ShiftingStep as Resonator28, so the two forms can differ only in how they
    // obtain their inputs.
    const ShiftingResult r = ShiftingStep(
        plan.rule, Truncate(At<Given>(v, plan.ph)), Truncate(At<Given>(v, plan.tzero)),
        At<Given>(v, plan.control1), At<Given>(v, plan.reference1), At<Given>(v, plan.shift1),
        At<Given>(v, plan.a1out1), At<Given>(v, plan.a1out2), At<Given>(v, plan.a2out1));
    Put(outputs, written, plan.a1, r.a1);
    Put(outputs, written, plan.a2, r.a2);
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.shift, r.shift);
    return true;
}

} // namespace

// PlannedBiquadStep is the general step; during the preparation PrepareChosenBiquad names a more
// specific one through UseStep.
const PreparedModel kPreparedBiquad14 =
    MakePreparedModel<BiquadPlan, PrepareChosenBiquad<PrepareBiquad14>, PlannedBiquadStep>();
const PreparedModel kPreparedBiquad19 =
    MakePreparedModel<BiquadPlan, PrepareChosenBiquad<PrepareTwoBank<kSettings19, true>>,
                      PlannedBiquadStep>();
const PreparedModel kPreparedBiquad47 =
    MakePreparedModel<BiquadPlan, PrepareChosenBiquad<PrepareTwoBank<kSettings47, false>>,
                      PlannedBiquadStep>();
const PreparedModel kPreparedBiquad48 =
    MakePreparedModel<BiquadPlan, PrepareChosenBiquad<PrepareTwoBank<kSettings48, true>>,
                      PlannedBiquadStep>();
const PreparedModel kPreparedBiquad35 =
    MakePreparedModel<BiquadPlan, PrepareChosenBiquad<PrepareBiquad35>, PlannedBiquadStep>();
const PreparedModel kPreparedBiquad20 =
    MakePreparedModel<BiquadPlan, PrepareChosenBiquad<PrepareBiquad20>, PlannedBiquadStep>();
// Given a pair of steps, without and with the assumption that the caller supplies all the varying
// inputs. The choice between biquad forms stays inside the step, in PlannedBiquad.
const PreparedModel kPreparedBiquad39 =
    MakeGivenPreparedModel<SecondInputPlan, PrepareBiquad39, Biquad39Step<false>,
                           Biquad39Step<true>>();
const PreparedModel kPreparedThirdOrder68 =
    MakeGivenPreparedModel<ThirdOrderPlan, PrepareThirdOrder, ThirdOrderPreparedStep<false>,
                           ThirdOrderPreparedStep<true>>();
const PreparedModel kPreparedResonator28 =
    MakeGivenPreparedModel<ShiftingPlan, PrepareShifting, ShiftingPreparedStep<false>,
                           ShiftingPreparedStep<true>>();
// The arguments 6, 2 and 3 are bank size, drive and limit. They repeat those of the call in
// Resonator15 and have to be changed together with them.
const PreparedModel kPreparedResonator15 =
    MakeGivenPreparedModel<ResonatorPlan, PrepareResonator<6>, PreparedResonatorStep<2, 3, false>,
                           PreparedResonatorStep<2, 3, true>>();
const PreparedModel kPreparedResonator37 =
    MakeGivenPreparedModel<ResonatorPlan, PrepareResonator<6>, PreparedResonatorStep<3, 4, false>,
                           PreparedResonatorStep<3, 4, true>>();
// Same drive and limit as member 37, with banks of two capacitors instead of six.
const PreparedModel kPreparedResonator57 =
    MakeGivenPreparedModel<ResonatorPlan, PrepareResonator<2>, PreparedResonatorStep<3, 4, false>,
                           PreparedResonatorStep<3, 4, true>>();

std::string Biquad14(const SimCall& call) {
    const BiquadSettings& s = kSettings14;
    BiquadInputs b{};
    static constexpr std::array<SimName, 7> kCa{"CA1", "CA2", "CA3", "CA4", "CA5", "CA6", "CA7"};
    static constexpr std::array<SimName, 7> kCb{"CB1", "CB2", "CB3", "CB4", "CB5", "CB6", "CB7"};
    std::array<double, 7> ca{}, cb{};
    InputScan scan(call);
    BindLoop(scan, b, false);
    for (std::size_t i = 0; i < 7; ++i)
        scan.Num(kCa[i], ca[i]).Num(kCb[i], cb[i]);
    scan.Flag("filt", b.filt).Flag("isp", b.isp).Flag("pol", b.pol).Run();
    // Only after Run do ca and cb hold the inputs. The sums start from the zeros of b{}.
    for (std::size_t i = 0; i < 7; ++i) {
        b.ca += ca[i];
        b.cb += cb[i];
    }
    return BiquadStep(call, s, b);
}

std::string Biquad19(const SimCall& call) {
    return TwoBankBiquad(call, kSettings19, true);
}

std::string Biquad47(const SimCall& call) {
    return TwoBankBiquad(call, kSettings47, false);
}

std::string Biquad48(const SimCall& call) {
    return TwoBankBiquad(call, kSettings48, true);
}

std::string Biquad35(const SimCall& call) {
    const BiquadSettings& s = kSettings35;
    BiquadInputs b{};
    double ca1, ca2, cb1, cb2;
    InputScan scan(call);
    BindLoop(scan, b, false);
    scan.Num("CA1", ca1)
        .Num("CA2", ca2)
        .Num("CB1", cb1)
        .Num("CB2", cb2)
        .Flag("filt", b.filt)
        .Flag("isp", b.isp)
        .Flag("pol", b.pol)
        .Run();
    // Same bank rule as PrepareBiquad35, and it depends on filt, so it follows Run.
    b.ca = (b.filt == 4 || b.filt == 5) ? ca1 : ca1 + ca2;
    b.cb = b.filt == 5 ? cb1 : cb1 + cb2;
    return BiquadStep(call, s, b);
}

std::string Biquad20(const SimCall& call) {
    const BiquadSettings& s = kSettings20;
    BiquadInputs b{};
    InputScan scan(call);
    BindLoop(scan, b, false);
    // One capacitor per bank, so the inputs go straight into the totals and no sum is needed.
    scan.Num("CA1", b.ca).Num("CB1", b.cb).Run();
    return BiquadStep(call, s, b);
}

std::string Biquad39(const SimCall& call) {
    const BiquadSettings& s = kSettings39;
    BiquadInputs b{};
    double ca1, ca2, c0, in21, in22;
    int pol2;
    InputScan scan(call);
    BindLoop(scan, b, true);
    scan.Num("CA1", ca1)
        .Num("CA2", ca2)
        .Num("CB1", b.cb)
        .Num("C0", c0)
        .Num("Input2_CLOCKA_1", in21)
        .Num("Input2_CLOCKA_2", in22)
        .Flag("filt1", b.filt)
        .Flag("pol2", pol2)
        .Run();
    b.ca = b.filt == 4 ? ca1 : ca1 + ca2;
    // Gives the charge only; BiquadStep divides it by ca and ignores it at transfer flag 1.
    // Biquad39Step applies the same polarity rule.
    b.k0Term = c0 * (pol2 == 1 ? in22 : -in21);
    return BiquadStep(call, s, b);
}

std::string Resonator15(const SimCall& call) {
    return Resonator(call, 6, 2, 3);
}

std::string Resonator37(const SimCall& call) {
    return Resonator(call, 6, 3, 4);
}

std::string Resonator57(const SimCall& call) {
    return Resonator(call, 2, 3, 4);
}

std::string Resonator28(const SimCall& call) {
    int ph, tzero, ctrl, inv, ampgain;
    double control1, reference1, shift1, a1out1, a1out2, a2out1;
    double c1, c2, c3, c4, c3a, c4a, ca1, ca2, cb1, cb2, c11, c12, chigh, clow, cout, a, vref;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Flag("TZERO", tzero)
        .Num("Control_CLOCKA_1", control1)
        .Num("Reference_CLOCKA_1", reference1)
        .Num("Shift_CLOCKA_1", shift1)
        .Num("A1out_CLOCKA_1", a1out1)
        .Num("A1out_CLOCKA_2", a1out2)
        .Num("A2out_CLOCKA_1", a2out1)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("C3", c3)
        .Num("C4", c4)
        .Num("C3a", c3a)
        .Num("C4a", c4a)
        .Num("CA1", ca1)
        .Num("CA2", ca2)
        .Num("CB1", cb1)
        .Num("CB2", cb2)
        .Num("C11", c11)
        .Num("C12", c12)
        .Num("Chigh", chigh)
        .Num("Clow", clow)
        .Num("Cout", cout)
        .Num("A", a)
        .Num("vref", vref)
        .Flag("ctrl", ctrl)
        .Flag("inv", inv)
        .Flag("ampgain", ampgain)
        .Run();
    // The list must follow the member order of ShiftingCapacitors; the compiler cannot notice two
    // swapped doubles.
    const ShiftingRule k = RuleOf28(
        {c1, c2, c3, c4, c3a, c4a, ca1, ca2, cb1, cb2, c11, c12, chigh, clow, cout, a, vref}, ctrl,
        inv, ampgain);
    const ShiftingResult r =
        ShiftingStep(k, ph, tzero, control1, reference1, shift1, a1out1, a1out2, a2out1);
    return ResultText(call)
        .Value("A1out", r.a1)
        .Value("A2out", r.a2)
        .Value("Out", r.out)
        .Value("Shift", r.shift)
        .Take();
}

std::string ThirdOrder68(const SimCall& call) {
    int ph;
    double in0, in1, out1, a0out1, a1out1;
    double cin, cinp, cout, cint, c1, c2, c3, c4, cp, cpp, ca1, ca2, cb;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("A0out_CLOCKA_1", a0out1)
        .Num("A1out_CLOCKA_1", a1out1)
        .Num("Cin", cin)
        .Num("Cinp", cinp)
        .Num("Cout", cout)
        .Num("Cint", cint)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("C3", c3)
        .Num("C4", c4)
        .Num("Cp", cp)
        .Num("Cpp", cpp)
        .Num("CA1", ca1)
        .Num("CA2", ca2)
        .Num("CB", cb)
        .Run();
    // Works out the ratios for the phase of this call alone, where the prepared form keeps both
    // sets.
    const ThirdOrderCoefficients k = ThirdOrderCoefficientsOf(
        ph != 0, {cin, cinp, cout, cint, c1, c2, c3, c4, cp, cpp, ca1, ca2, cb});
    const ThirdOrderResult r = ThirdOrderStep(k, in0, in1, out1, a0out1, a1out1);
    return ResultText(call).Value("A0out", r.a0).Value("A1out", r.a1).Value("Out", r.out).Take();
}

} // namespace kd20sim
