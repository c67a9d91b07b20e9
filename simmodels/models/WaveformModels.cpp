// Generators without a signal input: sawtooth, pulse and square generators, relaxation
// oscillators with a digital output, the triangle and square oscillator and the VCO. Each
// model's options and capacitors give a rule (worked out at every ordinary step, once for a
// prepared one) and its step runs from the rule.
#include "simmodels/SimModels.h"
#include "simmodels/SimPreparedForms.h"

namespace kd20sim {

namespace {

// The inputs of the sawtooth, pulse and square generators (ids 9, 27).
struct SawtoothInputs {
    // ph picks the half of the step: nonzero moves the sawtooth and holds pulse and square, zero
    // holds the sawtooth and compares it. For the other three the value 2 is the one that counts:
    // pol 2 reverses the direction, sqr 2 adds the square to the results, levelOut 2 switches to
    // PulseA and SquareA.
    int ph, sqr, pol, levelOut;
    double saw1, pulse1, square1, pulseA1, squareA1, c1, c2, c1a, c2a, cin, cint, cint2;
};

SawtoothInputs ReadSawtooth(const SimCall& call, bool alternativeLevel) {
    // The empty braces matter: without alternativeLevel, pulseA1, squareA1 and levelOut are not
    // scanned and keep these zeros.
    SawtoothInputs s{};
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", s.ph)
        .Num("Sawtooth_CLOCKA_1", s.saw1)
        .Num("Pulse_CLOCKA_1", s.pulse1)
        .Num("Square_CLOCKA_1", s.square1)
        .Num("C1", s.c1)
        .Num("C2", s.c2)
        .Num("C1a", s.c1a)
        .Num("C2a", s.c2a)
        .Num("Cin", s.cin)
        .Num("Cint", s.cint)
        .Num("Cint2", s.cint2)
        .Flag("sqr", s.sqr)
        .Flag("pol", s.pol);
    if (alternativeLevel)
        scan.Num("PulseA_CLOCKA_1", s.pulseA1)
            .Num("SquareA_CLOCKA_1", s.squareA1)
            .Flag("levelOut", s.levelOut);
    scan.Run();
    return s;
}

// The fixed inputs of a sawtooth generator in a preparation.
SawtoothInputs FixedSawtooth(Preparation& p, bool alternativeLevel) {
    // ph and the earlier outputs stay 0 here; SawtoothPreparedStep fills them in its own copy at
    // each step.
    SawtoothInputs s{};
    s.c1 = p.Fixed("C1");
    s.c2 = p.Fixed("C2");
    s.c1a = p.Fixed("C1a");
    s.c2a = p.Fixed("C2a");
    s.cin = p.Fixed("Cin");
    s.cint = p.Fixed("Cint");
    s.cint2 = p.Fixed("Cint2");
    s.sqr = p.FixedFlag("sqr");
    s.pol = p.FixedFlag("pol");
    if (alternativeLevel)
        s.levelOut = p.FixedFlag("levelOut");
    return s;
}

// What the options and capacitors of a sawtooth generator fix: its direction, the sawtooth's
// step and the pulse's and the square's thresholds.
struct SawtoothRule {
    bool alt;
    // step already carries the sign of dir, the two thresholds do not. The step functions
    // therefore add step as it is, but multiply the sawtooth by dir before they compare it.
    double level, dir, step, pulseAt, squareAt;
};

// With cin 1, cint 8, cint2 2 and pol 2 the step is -1 * 2 * 1 / 10 = -0.2; with c2 equal to c1
// the pulse threshold is 2. The level is 2 with levelOut 2 and 3.3 otherwise.
SawtoothRule RuleOf9(const SawtoothInputs& s) {
    const bool alt = s.levelOut == 2;
    const double dir = s.pol == 2 ? -1 : 1;
    // The braces fill SawtoothRule in member order. Its values are nearly all doubles, so
    // reordering the members would swap them here and in RuleOf27 without a compile error.
    return {alt,
            alt ? 2 : 3.3,
            dir,
            dir * 2 * s.cin / (s.cint + s.cint2),
            2 * s.c2 / s.c1,
            2 * s.c2a / s.c1a};
}

SawtoothRule RuleOf27(const SawtoothInputs& s) {
    const double dir = s.pol == 2 ? -1 : 1;
    return {
        false, 5, dir, dir * 3 * s.cin / (s.cint + s.cint2), 3 * s.c2 / s.c1, 3 * s.c2a / s.c1a};
}

struct SawtoothResult {
    double saw, pulse, square;
};

// The two halves work on each other's results. With dir 1, pulseAt 2 and saw1 2.1, a step with ph
// 0 gives a pulse of 3.3; when that comes back as the earlier pulse, the next step with ph nonzero
// resets the sawtooth to 0.
SawtoothResult Sawtooth9Step(const SawtoothRule& k, const SawtoothInputs& s) {
    double saw, pulse, square;
    if (s.ph != 0) {
        pulse = k.alt ? s.pulseA1 : s.pulse1;
        square = k.alt ? s.squareA1 : s.square1;
        // The held pulse decides, not the sawtooth itself: above 0 it resets, otherwise the
        // sawtooth moves one step. The limit applies after the addition, so 2.9 plus 0.2 ends at
        // 3.
        saw = pulse > 0 ? 0 : Clamp(s.saw1 + k.step, 3);
    } else {
        saw = s.saw1;
        // Multiplying by dir lets one positive threshold serve both directions: a falling sawtooth
        // at -2.1 compares as 2.1. Both comparisons are strict, so a sawtooth exactly on the
        // threshold still gives the low level.
        const double a = s.saw1 * k.dir;
        pulse = k.pulseAt < a ? k.level : -k.level;
        square = a > k.squareAt ? k.level : -k.level;
    }
    return {saw, pulse, square};
}

// The same alternation as in Sawtooth9Step, but the sawtooth is limited to 4, the outputs are 5 or
// -5, and there is no second pair of pulse and square to choose from.
SawtoothResult Sawtooth27Step(const SawtoothRule& k, const SawtoothInputs& s) {
    double saw, pulse, square;
    if (s.ph != 0) {
        pulse = s.pulse1;
        square = s.square1;
        saw = s.pulse1 > 0 ? 0 : Clamp(s.saw1 + k.step, 4);
    } else {
        saw = s.saw1;
        pulse = k.pulseAt < s.saw1 * k.dir ? 5 : -5;
        square = k.squareAt < k.dir * saw ? 5 : -5;
    }
    return {saw, pulse, square};
}

struct SawtoothPlan {
    SawtoothRule rule;
    SawtoothInputs fixed; // the options and capacitors; the step fills in the rest
    // Positions looked up by name once, during the preparation, so that a step only indexes. -1
    // marks one that does not apply: pulseA1 and squareA1 for id 27, square when sqr is not 2.
    int32_t ph, saw1, pulse1, square1, pulseA1, squareA1;
    int32_t saw, pulse, square;
};

template <bool Alternative> bool PrepareSawtooth(Preparation& p, SawtoothPlan& plan) {
    plan.fixed = FixedSawtooth(p, Alternative);
    // The rule is worked out from plan.fixed, so the line above has to come first; the output
    // names below in turn depend on the rule's alt.
    plan.rule = Alternative ? RuleOf9(plan.fixed) : RuleOf27(plan.fixed);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.saw1 = p.Varying("Sawtooth_CLOCKA_1");
    plan.pulse1 = p.Varying("Pulse_CLOCKA_1");
    plan.square1 = p.Varying("Square_CLOCKA_1");
    plan.pulseA1 = Alternative ? p.Varying("PulseA_CLOCKA_1") : -1;
    plan.squareA1 = Alternative ? p.Varying("SquareA_CLOCKA_1") : -1;
    const bool alt = plan.rule.alt;
    plan.saw = p.Output("Sawtooth");
    // levelOut is a fixed input, so the choice between the two output names can be made once here;
    // Sawtooth9 makes the same choice for its result text.
    plan.pulse = p.Output(alt ? "PulseA" : "Pulse");
    plan.square = plan.fixed.sqr == 2 ? p.Output(alt ? "SquareA" : "Square") : -1;
    return true;
}

template <bool Alternative, bool Given>
bool SawtoothPreparedStep(const SawtoothPlan& plan, const double* v, double* outputs,
                          unsigned char* written) {
    // The plan is const and serves many steps, so the varying inputs go into a copy that starts
    // with the fixed ones.
    SawtoothInputs s = plan.fixed;
    s.ph = AtFlag<Given>(v, plan.ph);
    s.saw1 = At<Given>(v, plan.saw1);
    s.pulse1 = At<Given>(v, plan.pulse1);
    s.square1 = At<Given>(v, plan.square1);
    s.pulseA1 = Alternative ? At<Given>(v, plan.pulseA1) : 0.0; // -1 without the alternative
    s.squareA1 = Alternative ? At<Given>(v, plan.squareA1) : 0.0;
    const SawtoothResult r =
        Alternative ? Sawtooth9Step(plan.rule, s) : Sawtooth27Step(plan.rule, s);
    Put(outputs, written, plan.saw, r.saw);
    Put(outputs, written, plan.pulse, r.pulse);
    // The square is computed in any case but written only with a position from PrepareSawtooth; -1
    // must not reach Put.
    if (plan.square >= 0)
        Put(outputs, written, plan.square, r.square);
    return true;
}

// The relaxation oscillators of ids 10 and 29: charge factor, clamp and digital level. What
// their options, capacitors and netlist fix: the triangle's steps and the square's levels.
struct RelaxationRule {
    int pol;
    // up is added and down is subtracted, so both are positive for positive capacitors. The square
    // levels carry their sign and are not limited yet; RelaxationStep does that.
    double up, down, squareUp, squareDown;
};

// With f 2, clevelP and clevelN 3 and cout 4 the square's levels are 1.5 rising and -1.5 falling.
// A netlist of "low" or "low_inv" turns the rising level to -1.5, "high" or "high_inv" the falling
// one to 1.5, so the square then stays on one side. Any other text gives the symmetric pair.
RelaxationRule RuleOfRelaxation(int pol, double cinP, double cinN, double cint, double cint2,
                                double clevelP, double clevelN, double cout,
                                std::string_view netlist, double f) {
    const bool low = netlist == "low" || netlist == "low_inv";
    const bool high = netlist == "high" || netlist == "high_inv";
    return {pol, f * cinP / (cint + cint2), f * cinN / (cint + cint2),
            (low ? -f : f) * clevelP / cout, (high ? f : -f) * clevelN / cout};
}

struct RelaxationResult {
    double tri, square, dig;
};

// With pol 1, level 3.3 and the square at 1.5, a triangle that has risen to 1.6 makes a step with
// ph 0 set the digital output to -3.3. The next step with ph nonzero then lowers the triangle and
// puts the square at its falling level, which becomes the new threshold.
RelaxationResult RelaxationStep(const RelaxationRule& k, int ph, double tri1, double square1,
                                double digital1, double limit, double level) {
    const int pol = k.pol;
    // Each branch changes only its own outputs; these starting values are what the other ones
    // hold.
    double tri = tri1, square = square1, dig = digital1;
    if (ph != 0) {
        // A digital value of 0 counts as low, so from all-zero values pol 1 starts falling and pol
        // 2 rising. A pol other than 1 or 2 falls at each such step, and its digital output never
        // flips.
        const bool rising = (pol == 1 && dig > 0) || (pol == 2 && dig <= 0);
        if (rising) {
            tri = tri1 + k.up;
            square = k.squareUp;
        } else {
            tri = tri1 - k.down;
            square = k.squareDown;
        }
        // The limit comes after the step, and the square is limited too, because it is the
        // threshold of the next comparison: beyond the limit the triangle could never cross it.
        tri = Clamp(tri, limit);
        square = Clamp(square, limit);
    } else {
        // The digital output flips once the triangle has crossed the switching threshold.
        if (pol == 1 && digital1 > 0 && tri > square)
            dig = -level;
        else if (pol == 2 && digital1 <= 0 && tri > square)
            dig = level;
        else if (pol == 1 && digital1 <= 0 && tri < square)
            dig = level;
        else if (pol == 2 && digital1 > 0 && tri < square)
            dig = -level;
    }
    return {tri, square, dig};
}

// f scales the triangle's steps and the square's levels, limit bounds both, and level is the size
// of the digital output. Rule and step are shared with the prepared form, so a change in the
// arithmetic belongs there and not here.
std::string Relaxation(const SimCall& call, double f, double limit, double level) {
    int ph, pol;
    double tri1, square1, digital1, cinP, cinN, cint, cint2, clevelP, clevelN, cout;
    std::string_view netlist;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Triangle_CLOCKA_1", tri1)
        .Num("Square_CLOCKA_1", square1)
        .Num("Digital_CLOCKA_1", digital1)
        .Num("CinP", cinP)
        .Num("CinN", cinN)
        .Num("Cint", cint)
        .Num("Cint2", cint2)
        .Num("ClevelP", clevelP)
        .Num("ClevelN", clevelN)
        .Num("Cout", cout)
        .Flag("pol", pol)
        .Text("netlist", netlist)
        .Run();
    const RelaxationRule k =
        RuleOfRelaxation(pol, cinP, cinN, cint, cint2, clevelP, clevelN, cout, netlist, f);
    const RelaxationResult r = RelaxationStep(k, ph, tri1, square1, digital1, limit, level);
    return ResultText(call)
        .Value("Triangle", r.tri)
        .Value("Square", r.square)
        .Value("Digital", r.dig)
        .Take();
}

struct RelaxationPlan {
    RelaxationRule rule;
    int32_t ph, tri1, square1, digital1, tri, square, dig;
};

template <int F> bool PrepareRelaxation(Preparation& p, RelaxationPlan& plan) {
    const int pol = p.FixedFlag("pol");
    const double cinP = p.Fixed("CinP"), cinN = p.Fixed("CinN"), cint = p.Fixed("Cint");
    const double cint2 = p.Fixed("Cint2"), clevelP = p.Fixed("ClevelP");
    const double clevelN = p.Fixed("ClevelN"), cout = p.Fixed("Cout");
    // The netlist is compared here, once; after this its effect lives only in the signs of the
    // rule's square levels and a step handles no text.
    plan.rule = RuleOfRelaxation(pol, cinP, cinN, cint, cint2, clevelP, clevelN, cout,
                                 p.Text("netlist"), F);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.tri1 = p.Varying("Triangle_CLOCKA_1");
    plan.square1 = p.Varying("Square_CLOCKA_1");
    plan.digital1 = p.Varying("Digital_CLOCKA_1");
    plan.tri = p.Output("Triangle");
    plan.square = p.Output("Square");
    plan.dig = p.Output("Digital");
    return true;
}

// The limit in volts and the digital level in tenths of a volt.
template <int Limit, int LevelTenths, bool Given>
bool RelaxationPreparedStep(const RelaxationPlan& plan, const double* v, double* outputs,
                            unsigned char* written) {
    // The division by 10.0 keeps the fraction that an integer division would drop: 33 gives 3.3,
    // the same level that Relaxation10 passes.
    const RelaxationResult r = RelaxationStep(
        plan.rule, AtFlag<Given>(v, plan.ph), At<Given>(v, plan.tri1), At<Given>(v, plan.square1),
        At<Given>(v, plan.digital1), Limit, LevelTenths / 10.0);
    Put(outputs, written, plan.tri, r.tri);
    Put(outputs, written, plan.square, r.square);
    Put(outputs, written, plan.dig, r.dig);
    return true;
}

// Id 69: the integrator of the triangle and square oscillator, its capacitor sums and levels
// worked out once.
struct TriangleSquareRule {
    double ci1, sum, low, high;
};

// Ci1 is the integrator's numerator and stays out of the sum of the other five. With cg1 1 and cg2
// 3 the levels are -1 and 1.
TriangleSquareRule RuleOf69(double cg1, double cg2, double ci1, double ci2, double ci3, double ci4,
                            double ci5, double ci6) {
    return {ci1, ci2 + ci3 + ci4 + ci5 + ci6, -3 * cg1 / cg2, 3 * cg1 / cg2};
}

struct TriangleSquareResult {
    double tri, square, v;
};

// Vin is both the integrator's input and its threshold. With levels -1 and 1, ci1 / sum 0.2, vin2
// 1 and tri2 0.9, the triangle becomes 1.1, which is above 1, so Vin turns to -1 and the square to
// -5; from then on the triangle falls. With ph 0 all three outputs are held.
TriangleSquareResult TriangleSquareStep(const TriangleSquareRule& k, int ph, double tri1,
                                        double tri2, double sq1, double vin1, double vin2) {
    double tri = tri1, v = vin1, square = sq1;
    if (ph != 0) {
        // The integrator works on the values one full clock period back.
        tri = vin2 * k.ci1 / k.sum + tri2;
        // The comparison is with the old Vin, and equality gives the high level. The square
        // follows the new Vin, so these lines cannot change places.
        v = tri > vin2 ? k.low : k.high;
        square = v > 0 ? 5 : -5;
    }
    return {tri, square, v};
}

struct TriangleSquarePlan {
    TriangleSquareRule rule;
    int32_t ph, tri1, tri2, sq1, vin1, vin2, tri, square, v;
};

bool PrepareTriangleSquare(Preparation& p, TriangleSquarePlan& plan) {
    const double cg1 = p.Fixed("Cg1"), cg2 = p.Fixed("Cg2"), ci1 = p.Fixed("Ci1");
    const double ci2 = p.Fixed("Ci2"), ci3 = p.Fixed("Ci3"), ci4 = p.Fixed("Ci4");
    const double ci5 = p.Fixed("Ci5"), ci6 = p.Fixed("Ci6");
    // Eight doubles in a row: a mix-up among ci2 to ci6 would not show, since they are only
    // summed, but cg1, cg2 and ci1 have to be in place.
    plan.rule = RuleOf69(cg1, cg2, ci1, ci2, ci3, ci4, ci5, ci6);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.tri1 = p.Varying("TriOut_CLOCKA_1");
    plan.tri2 = p.Varying("TriOut_CLOCKA_2");
    plan.sq1 = p.Varying("SqOut_CLOCKA_1");
    plan.vin1 = p.Varying("Vin_CLOCKA_1");
    plan.vin2 = p.Varying("Vin_CLOCKA_2");
    plan.tri = p.Output("TriOut");
    plan.square = p.Output("SqOut");
    plan.v = p.Output("Vin");
    return true;
}

template <bool Given>
bool TriangleSquarePreparedStep(const TriangleSquarePlan& plan, const double* v, double* outputs,
                                unsigned char* written) {
    const TriangleSquareResult r = TriangleSquareStep(
        plan.rule, AtFlag<Given>(v, plan.ph), At<Given>(v, plan.tri1), At<Given>(v, plan.tri2),
        At<Given>(v, plan.sq1), At<Given>(v, plan.vin1), At<Given>(v, plan.vin2));
    Put(outputs, written, plan.tri, r.tri);
    Put(outputs, written, plan.square, r.square);
    Put(outputs, written, plan.v, r.v);
    return true;
}

// Id 38: the VCO's phase accumulator, its capacitor terms worked out once.
struct VcoRule {
    double cin, threeCadd, cint, divisor;
};

// 3 * cadd is a constant offset to the input, so the phase moves even at an input of 0. With cin
// 1, cadd 2, cint 1 and cout * cfb 20, an input of 0 advances it by 0.3 a step, an input of 1 by
// 0.35, and -6 stops it.
VcoRule RuleOf38(double cin, double cadd, double cfb, double cint, double cout) {
    return {cin, 3 * cadd, cint, cout * cfb};
}

struct VcoResult {
    double comp, a2;
};

// ph nonzero advances the phase and holds the square, ph 0 wraps the phase and decides the square.
// A phase of 2.9 advanced by 0.35 is 3.25; the following step with ph 0 makes it -2.75 and the
// square -5.
VcoResult VcoStep(const VcoRule& k, int ph, double in0, double comp1, double a2out1) {
    double a2, comp;
    if (ph != 0) {
        a2 = (in0 * k.cin + k.threeCadd) * k.cint / k.divisor + a2out1;
        comp = comp1;
    } else {
        // The phase accumulator wraps by 6 V once past 3 V; the square is high above 0 V.
        a2 = a2out1;
        // Low is the default for a phase at or below 0 and also for one that wraps in this step,
        // since it lands below 0.
        comp = -5;
        if (a2out1 > 3)
            a2 = a2out1 - 6;
        else if (a2out1 > 0)
            comp = 5;
    }
    // The limit also bounds the advance: a phase that would reach 4.5 is kept at 4 and wraps to
    // -2, so the part beyond 4 is lost.
    return {comp, Clamp(a2, 4)};
}

struct VcoPlan {
    VcoRule rule;
    int32_t ph, in0, comp1, a2out1, comp, a2;
};

bool PrepareVco(Preparation& p, VcoPlan& plan) {
    const double cin = p.Fixed("Cin"), cadd = p.Fixed("Cadd"), cfb = p.Fixed("Cfb");
    const double cint = p.Fixed("Cint"), cout = p.Fixed("Cout");
    plan.rule = RuleOf38(cin, cadd, cfb, cint, cout);
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.comp1 = p.Varying("COMPout_CLOCKA_1");
    plan.a2out1 = p.Varying("A2out_CLOCKA_1");
    plan.comp = p.Output("COMPout");
    plan.a2 = p.Output("A2out");
    return true;
}

template <bool Given>
bool VcoPreparedStep(const VcoPlan& plan, const double* v, double* outputs,
                     unsigned char* written) {
    const VcoResult r = VcoStep(plan.rule, AtFlag<Given>(v, plan.ph), At<Given>(v, plan.in0),
                                At<Given>(v, plan.comp1), At<Given>(v, plan.a2out1));
    Put(outputs, written, plan.comp, r.comp);
    Put(outputs, written, plan.a2, r.a2);
    return true;
}

} // namespace

std::string Sawtooth9(const SimCall& call) {
    const SawtoothInputs s = ReadSawtooth(call, true);
    const SawtoothRule k = RuleOf9(s);
    const SawtoothResult r = Sawtooth9Step(k, s);
    ResultText result(call);
    // The values are added in another order than in Sawtooth27: here the pulse comes first and the
    // sawtooth last.
    result.Value(k.alt ? "PulseA" : "Pulse", r.pulse);
    if (s.sqr == 2)
        result.Value(k.alt ? "SquareA" : "Square", r.square);
    return result.Value("Sawtooth", r.saw).Take();
}

std::string Sawtooth27(const SimCall& call) {
    const SawtoothInputs s = ReadSawtooth(call, false);
    // levelOut was not scanned, so only the plain names appear below.
    const SawtoothResult r = Sawtooth27Step(RuleOf27(s), s);
    ResultText result(call);
    result.Value("Sawtooth", r.saw).Value("Pulse", r.pulse);
    if (s.sqr == 2)
        result.Value("Square", r.square);
    return result.Take();
}

std::string Relaxation10(const SimCall& call) {
    // Factor, limit and level of id 10. kPreparedRelaxation10 repeats them as 2, 3 and 33 tenths,
    // so both places have to change together.
    return Relaxation(call, 2, 3, 3.3);
}

std::string Relaxation29(const SimCall& call) {
    // kPreparedRelaxation29 repeats these as 3, 4 and 50 tenths.
    return Relaxation(call, 3, 4, 5);
}

std::string TriangleSquare69(const SimCall& call) {
    int ph;
    double tri1, tri2, sq1, vin1, vin2, cg1, cg2, ci1, ci2, ci3, ci4, ci5, ci6;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("TriOut_CLOCKA_1", tri1)
        .Num("TriOut_CLOCKA_2", tri2)
        .Num("SqOut_CLOCKA_1", sq1)
        .Num("Vin_CLOCKA_1", vin1)
        .Num("Vin_CLOCKA_2", vin2)
        .Num("Cg1", cg1)
        .Num("Cg2", cg2)
        .Num("Ci1", ci1)
        .Num("Ci2", ci2)
        .Num("Ci3", ci3)
        .Num("Ci4", ci4)
        .Num("Ci5", ci5)
        .Num("Ci6", ci6)
        .Run();
    // The rule is rebuilt from the inputs at each call; the prepared form runs the same step from
    // a stored one.
    const TriangleSquareResult r = TriangleSquareStep(
        RuleOf69(cg1, cg2, ci1, ci2, ci3, ci4, ci5, ci6), ph, tri1, tri2, sq1, vin1, vin2);
    return ResultText(call)
        .Value("TriOut", r.tri)
        .Value("SqOut", r.square)
        .Value("Vin", r.v)
        .Take();
}

std::string Vco38(const SimCall& call) {
    int ph;
    double in0, comp1, a2out1, cin, cadd, cfb, cint, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("COMPout_CLOCKA_1", comp1)
        .Num("A2out_CLOCKA_1", a2out1)
        .Num("Cin", cin)
        .Num("Cadd", cadd)
        .Num("Cfb", cfb)
        .Num("Cint", cint)
        .Num("Cout", cout)
        .Run();
    const VcoResult r = VcoStep(RuleOf38(cin, cadd, cfb, cint, cout), ph, in0, comp1, a2out1);
    return ResultText(call).Value("COMPout", r.comp).Value("A2out", r.a2).Take();
}

// The two step instances differ only in Given, which is handed on to At and AtFlag. Alternative
// must be the same in all three arguments, because it decides which positions are -1.
const PreparedModel kPreparedSawtooth9 =
    MakeGivenPreparedModel<SawtoothPlan, PrepareSawtooth<true>, SawtoothPreparedStep<true, false>,
                           SawtoothPreparedStep<true, true>>();
const PreparedModel kPreparedSawtooth27 =
    MakeGivenPreparedModel<SawtoothPlan, PrepareSawtooth<false>, SawtoothPreparedStep<false, false>,
                           SawtoothPreparedStep<false, true>>();
const PreparedModel kPreparedRelaxation10 =
    MakeGivenPreparedModel<RelaxationPlan, PrepareRelaxation<2>,
                           RelaxationPreparedStep<3, 33, false>,
                           RelaxationPreparedStep<3, 33, true>>();
const PreparedModel kPreparedRelaxation29 =
    MakeGivenPreparedModel<RelaxationPlan, PrepareRelaxation<3>,
                           RelaxationPreparedStep<4, 50, false>,
                           RelaxationPreparedStep<4, 50, true>>();
const PreparedModel kPreparedTriangleSquare69 =
    MakeGivenPreparedModel<TriangleSquarePlan, PrepareTriangleSquare,
                           TriangleSquarePreparedStep<false>, TriangleSquarePreparedStep<true>>();
const PreparedModel kPreparedVco38 =
    MakeGivenPreparedModel<VcoPlan, PrepareVco, VcoPreparedStep<false>, VcoPreparedStep<true>>();

} // namespace kd20sim
