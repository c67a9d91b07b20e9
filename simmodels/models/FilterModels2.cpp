// Switched-capacitor integrators, first-order sections, biquads and the two-integrator
// oscillator of the second share of models (ids 85, 86, 88, 93 to 95, 108, 115, 124, 125).
#include "simmodels/SimGains.h"
#include "simmodels/SimInputTables.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace kd20sim {

namespace {

// Compares whole names with regard to case; a prefix such as "hq" does not match.
bool OneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

// True at the step at which the input is sampled: isp 1 with the phase on, isp 2 with it off.
bool SamplingStep(int isp, int ph) {
    // An isp other than 1 or 2 gives false on both phases, so the callers then take their
    // non-sampling branch at every step.
    return (isp == 1 && ph != 0) || (isp == 2 && ph == 0);
}

// The damped integrator of the first-order filters (88, 93, 124): the weights a (present
// input), b (the parallel input capacitor on both samples), e (previous input) and the damping
// c by filt, pol and isp. With `xlow` the second capacitors can be switched in parallel.
struct FirstOrderSectionIn {
    int ph, filt, isp, pol, low;
    double in0, in1, out1, cin, cout, cint, cint2, cinp, cinp2;
    double qin, qinp, qout; // Cin, Cinp and Cout over Cint (the second ones added with xlow 2)
};
// The limit is given in whole hundredths of a volt: 150 stands for 1.5 V.
template <int LimitHundredths, bool XLow>
struct FirstOrderSectionModel {
    using In = FirstOrderSectionIn;
    // The table is built by a lambda called on the spot, because its length depends on XLow; if
    // constexpr drops the other return, so the two array types do not clash.
    static constexpr auto kInputs = [] {
        constexpr auto common = std::array{
            FlagInput("CLOCKAPHASE1", &In::ph), NumberInput("In_CLOCKA_0", &In::in0),
            NumberInput("In_CLOCKA_1", &In::in1), NumberInput("Out_CLOCKA_1", &In::out1),
            NumberInput("Cin", &In::cin),         NumberInput("Cout", &In::cout),
            NumberInput("Cint", &In::cint),       NumberInput("Cinp", &In::cinp),
            FlagInput("filt", &In::filt),         FlagInput("isp", &In::isp),
            FlagInput("pol", &In::pol)};
        if constexpr (XLow)
            return Concat(common, std::array{NumberInput("Cint2", &In::cint2),
                                             NumberInput("Cinp2", &In::cinp2),
                                             FlagInput("xlow", &In::low)});
        else
            return common;
    }();
    static constexpr OutputField kOutputs[] = {{"Out"}};
    // Has to run before Step, which reads the ratios and not the capacitors. It adds to cint and
    // cinp in place, so a second run on the same values would add the second capacitors again.
    static void Derive(In& s) {
        // The sums come before the divisions so that all three ratios see the enlarged Cint: with
        // Cin 2, Cint 4 and Cint2 12, qin is 2 / 16 = 0.125 instead of 0.5.
        if (s.low == 2) {
            s.cint += s.cint2;
            s.cinp += s.cinp2;
        }
        s.qin = s.cin / s.cint;
        s.qinp = s.cinp / s.cint;
        s.qout = s.cout / s.cint;
    }
    // Picks the weights for this phase and then solves one charge balance. Weights left at 0 drop
    // out, and with all of them 0 the output holds out1.
    static unsigned Step(const In& s, double* out) {
        double a = 0, b = 0, c = 0, e = 0;
        const bool on = s.ph != 0;
        if (s.filt == 4 || s.filt == 3 || s.filt == 2) {
            // The parallel capacitor couples the input on both phases, while damping and the extra
            // input weights join when the phase is on. For filt 2 with the phase on, qinp 0.5,
            // qout 0.25, out1 1, in0 2 and in1 1 the output is (1 - 1 + 0.5) / 1.25 = 0.4.
            b = s.qinp;
            if (on) {
                c = s.qout;
                if (s.filt == 4)
                    a = s.qin;
                else if (s.filt == 3)
                    e = s.qout;
            }
        } else if (SamplingStep(s.isp, s.ph)) {
            // With pol 1 the present input is taken at the sampling step itself and enters with a
            // negative sign; with pol 2 this step just holds.
            if (s.pol == 1) {
                a = s.qin;
                c = s.qout;
            }
        } else if (s.pol == 2) {
            // With pol 2 the charge arrives one step after sampling, so the previous input is
            // used, with a positive sign. With pol 1 the output holds here.
            e = s.qin;
            c = s.qout;
        }
        // The damping capacitor acts on the new output, which stands on both sides of the balance;
        // dividing by 1 + c solves for it without iteration.
        out[0] = Clamp((s.out1 - (a + b) * s.in0 + (b + e) * s.in1) / (1 + c),
                       LimitHundredths / 100.0);
        // One bit for each output set: 1 here, 3 in the models that fill both result[0] and
        // result[1].
        return 1;
    }
};

// The biquad of two integrators (94, 125). The 3 V biquad (94) knows filt 5 (CA1 and CB1
// alone, with both Cpp and Cp) and the variant "hq_pz"; the 1.5 V section (125) treats filt 5
// like any other value.
struct BiquadIn {
    // Note that a1 is the previous output of the first integrator, A1out_CLOCKA_1, and no
    // capacitor.
    int ph, filt, topo, isp, pol;
    double in0, in1, in2, out1, out2, a1, c1, c2, c3, c4, ca1, ca2, cb1, cb2, cpp, cp, q;
    // A view does not own its characters, so the text behind it must outlive this struct.
    std::string_view netlist;
    // From the options, the netlist and the capacitors.
    bool highQ, lowQNetlist;
    // The last letter tells the divisor: a for the CA sum, b for the CB sum. C4 and Cp have both
    // because they act on the first integrator in high-Q netlists and on the second in the others.
    double k1a, k2a, k3b, k4a, k4b, k5a, k5b, k6b;
};
template <int LimitHundredths, bool Filt5>
struct BiquadModel {
    using In = BiquadIn;
    static constexpr double kLimit = LimitHundredths / 100.0;
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),     NumberInput("In_CLOCKA_0", &In::in0),
        NumberInput("In_CLOCKA_1", &In::in1),   NumberInput("In_CLOCKA_2", &In::in2),
        NumberInput("Out_CLOCKA_1", &In::out1), NumberInput("Out_CLOCKA_2", &In::out2),
        NumberInput("A1out_CLOCKA_1", &In::a1), NumberInput("C1", &In::c1),
        NumberInput("C2", &In::c2),             NumberInput("C3", &In::c3),
        NumberInput("C4", &In::c4),             NumberInput("CA1", &In::ca1),
        NumberInput("CA2", &In::ca2),           NumberInput("CB1", &In::cb1),
        NumberInput("CB2", &In::cb2),           NumberInput("Cpp", &In::cpp),
        NumberInput("Cp", &In::cp),             FlagInput("filt", &In::filt),
        FlagInput("topo", &In::topo),           FlagInput("isp", &In::isp),
        FlagInput("pol", &In::pol),             NumberInput("Q", &In::q),
        TextInput("netlist", &In::netlist)};
    // The order is that of result[0] and result[1] in Step.
    static constexpr OutputField kOutputs[] = {{"A1out"}, {"Out"}};
    static void Derive(In& s) {
        // Must come first: once filt is 0, none of the later tests for 5 here or in Step can match
        // in the section that does not know it.
        if (s.filt == 5 && !Filt5)
            s.filt = 0;
        // A netlist name not listed here selects the low-Q equations, without an error.
        s.highQ = OneOf(s.netlist, {"hq_lp_p1", "hq_lp_p2", "hq_lp_p1_non", "hq_lp_p2_non",
                                    "hq_hp", "hq_bp", "hq_bs"}) ||
                  (Filt5 && s.netlist == "hq_pz");
        s.lowQNetlist = s.netlist == "lq_bp_p1" || s.netlist == "lq_bp_p2";
        // CA2 counts only when filt is neither 4 nor 5. With CA1 3, CA2 1 and C2 1.5, k2a is 0.5
        // for filt 4 but 0.375 for filt 2.
        const double sa = (s.filt == 4 || s.filt == 5) ? s.ca1 : s.ca1 + s.ca2;
        const double sb = s.filt == 5 ? s.cb1 : s.cb1 + s.cb2;
        s.k1a = s.c1 / sa;
        s.k2a = s.c2 / sa;
        s.k3b = s.c3 / sb;
        s.k4a = s.c4 / sa;
        s.k4b = s.c4 / sb;
        s.k5a = s.cp / sa;
        s.k5b = s.cp / sb;
        s.k6b = s.cpp / sb;
    }
    // First finds which half of the cycle this is, then switches the weights on, then updates the
    // first integrator and from its limited value the second.
    static unsigned Step(const In& s, double* result) {
        const int filt = s.filt, ph = s.ph, isp = s.isp, pol = s.pol;
        // f 0 is the half in which the first integrator takes its charge through k1 and k2; f 1 is
        // the half in which the second takes the first one's output through k3.
        int f;
        if (filt != 1 && !s.lowQNetlist) {
            // Here the phase alone decides; isp and pol have no influence on the half.
            f = ph != 0 ? 1 : 0;
        } else if ((isp == 1 && ph == 1) || (isp == 2 && ph == 0)) {
            // For filt 1, pol 2 swaps the halves: with isp 1 and phase 1, pol 1 gives f 1 and pol
            // 2 gives f 0. The low-Q band-pass netlists with another filt follow isp and ignore
            // pol.
            f = (filt != 1 || pol == 1) ? 1 : 0;
        } else {
            f = (filt == 1 && pol == 2) ? 1 : 0;
        }
        double k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0, k6 = 0;
        // This feedthrough from the input to the second integrator works in both halves, so Out
        // can move even when k3 is 0.
        if (filt == 2 || filt == 4 || filt == 5)
            k6 = s.k6b;
        if (f == 0) {
            k2 = s.k2a;
            if (filt == 1 || filt == 4 || filt == 5)
                k1 = s.k1a;
        } else {
            k3 = s.k3b;
        }
        const bool withCp = filt == 3 || filt == 5;
        double a, out;
        // In the high-Q form C4 and Cp feed the first integrator in both halves, and they respond
        // to changes: the sum below contains k4 * (out2 - out1) and k5 * (in2 - in1), so a
        // constant output or input adds nothing through them.
        if (s.highQ) {
            k4 = s.k4a;
            if (withCp)
                k5 = s.k5a;
            a = s.a1 - (k1 + k5) * s.in1 + k5 * s.in2 - (k2 + k4) * s.out1 + k4 * s.out2;
        } else {
            // In the low-Q form C4 damps the second integrator, which happens only in the half
            // that transfers charge to it.
            if (f == 1) {
                k4 = s.k4b;
                if (withCp)
                    k5 = s.k5b;
            }
            a = s.a1 - k1 * s.in1 - k2 * s.out1;
        }
        // The added term cancels the -k1 * in1 above and leaves +k1 * in2, a non-inverted input
        // from two steps back. With k1 0.5, in1 0.2 and in2 0.4, -0.1 + 0.3 gives 0.2 = 0.5 * 0.4.
        if (filt == 1 && pol == 2)
            a += k1 * (s.in2 + s.in1);
        // Limited before the second integrator reads it, so Out is built on the same value that
        // A1out reports.
        a = Clamp(a, kLimit);
        // Without damping at the second integrator there is nothing to solve for; the low-Q form
        // divides by 1 + k4 because C4 acts on the new output.
        if (s.highQ)
            out = a * k3 + s.out1 - (s.in0 - s.in1) * k6;
        else
            out = (a * k3 + s.out1 - (k5 + k6) * s.in0 + k6 * s.in1) / (1 + k4);
        result[0] = a;
        result[1] = Clamp(out, kLimit);
        return 3;
    }
};

// An integrator with optional damping; filt 2 and 3 couple the input on both phases, any other
// filt takes it at the sampling step alone.
struct Integrator85Model {
    struct In {
        int ph, filt, isp;
        double in0, in1, out1, cin, cint, cout;
        double qin, qout, negativeQout; // Cin and Cout over Cint, and -Cout over Cint
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),   NumberInput("In_CLOCKA_0", &In::in0),
        NumberInput("In_CLOCKA_1", &In::in1), NumberInput("Out_CLOCKA_1", &In::out1),
        NumberInput("Cin", &In::cin),         NumberInput("Cint", &In::cint),
        NumberInput("Cout", &In::cout),       FlagInput("filt", &In::filt),
        FlagInput("isp", &In::isp)};
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In& s) {
        s.qin = s.cin / s.cint;
        s.qout = s.cout / s.cint;
        s.negativeQout = -s.cout / s.cint;
    }
    // All weights start at 0, so a step that is not a sampling one returns out1 for filt other
    // than 2 and 3.
    static unsigned Step(const In& s, double* out) {
        double a = 0, b = 0, c = 0;
        if (s.filt == 3 || s.filt == 2) {
            b = s.qin;
            if (s.ph != 0) {
                c = s.qout;
                // The negative weight turns the input through Cout into a positive contribution.
                // With qin 0.5, qout 0.25, out1 1, in0 1 and in1 0 the output is (1 - 0.25) / 1.25
                // = 0.6.
                if (s.filt == 3)
                    a = s.negativeQout;
            }
        } else if (SamplingStep(s.isp, s.ph)) {
            a = s.qin;
            c = s.qout;
        }
        out[0] = Clamp((s.out1 - (a + b) * s.in0 + b * s.in1) / (1 + c), 4);
        return 1;
    }
};

// A stage with two stored voltages, VinX and Out, both of which the caller has to pass back in at
// the next step.
struct TwoNodeStage86Model {
    struct In {
        int ph, pol, isp, lpOpt;
        double in0, in2, out1, vinx1, cin, cout, chold, extc;
        double k1, k2, d, e; // from the capacitors
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),     NumberInput("In_CLOCKA_0", &In::in0),
        NumberInput("In_CLOCKA_2", &In::in2),   NumberInput("Out_CLOCKA_1", &In::out1),
        NumberInput("VinX_CLOCKA_1", &In::vinx1), NumberInput("Cin", &In::cin),
        NumberInput("Cout", &In::cout),         NumberInput("Chold", &In::chold),
        NumberInput("extC", &In::extc),         FlagInput("pol", &In::pol),
        FlagInput("isp", &In::isp),             FlagInput("lpOpt", &In::lpOpt)};
    static constexpr OutputField kOutputs[] = {{"VinX"}, {"Out"}};
    static void Derive(In& s) {
        // k1 and k2 share this divisor, so it cancels in their quotient: for lpOpt 1 the gain from
        // VinX to Out is Cin / Cout in size, whatever extC is.
        const double x = s.extc * 32000;
        s.k1 = s.cin / x;
        s.k2 = s.cout / x;
        s.d = s.cout / s.chold;
        s.e = s.cin / s.chold;
    }
    static unsigned Step(const In& s, double* result) {
        double k1 = s.k1, e = s.e;
        // Must be computed before k1 changes its sign further down, since the divisor needs the
        // positive ratio.
        const double u = (s.in0 - s.in2 + s.vinx1) / (1 + k1);
        // The phase on which Out holds: 1 when isp and pol are equal, otherwise 0.
        const int p = s.isp == s.pol ? 1 : 0;
        double out, vinx;
        // With pol 1 the two nodes take turns: VinX moves here while Out holds, and Out follows on
        // the other phase from the held VinX.
        if (s.ph == p) {
            out = s.out1;
            vinx = s.pol == 1 ? u : s.vinx1;
        } else {
            // With another pol both nodes move in this same step, and the sign change of k1 and e
            // inverts the path to Out.
            if (s.pol == 1) {
                vinx = s.vinx1;
            } else {
                vinx = u;
                k1 = -k1;
                e = -e;
            }
            // From the new VinX before it is limited.
            out = s.lpOpt == 1 ? vinx * k1 / s.k2 : (s.out1 - e * vinx) / (1 + s.d);
        }
        result[0] = Clamp(vinx, 5);
        result[1] = Clamp(out, 4);
        return 3;
    }
};

// A two-integrator filter whose second input enters the first integrator through C0, next to the
// first input's own paths.
struct TwoInputBiquad115Model {
    struct In {
        int ph, filt, pol2;
        double i0, i1, i2, j1, j2, out1, out2, a1, c0, c1, c2, ca1, ca2, c3, c4, cb1, cpp, cp,
            q;
        std::string_view netlist;
        // From the netlist and the capacitors.
        bool highQ;
        // negativeC0a carries the sign of the inverting path of the second input, so Step needs no
        // negation of its own.
        double kppb, k1a, k2a, c0a, negativeC0a, k3b, k4a, k4b, kpa, kpb;
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),        NumberInput("Input1_CLOCKA_0", &In::i0),
        NumberInput("Input1_CLOCKA_1", &In::i1),   NumberInput("Input1_CLOCKA_2", &In::i2),
        NumberInput("Input2_CLOCKA_1", &In::j1),   NumberInput("Input2_CLOCKA_2", &In::j2),
        NumberInput("Out_CLOCKA_1", &In::out1),    NumberInput("Out_CLOCKA_2", &In::out2),
        NumberInput("C0", &In::c0),                NumberInput("C1", &In::c1),
        NumberInput("C2", &In::c2),                NumberInput("CA1", &In::ca1),
        NumberInput("CA2", &In::ca2),              NumberInput("C3", &In::c3),
        NumberInput("C4", &In::c4),                NumberInput("CB1", &In::cb1),
        NumberInput("Cpp", &In::cpp),              NumberInput("Cp", &In::cp),
        NumberInput("Q", &In::q),                  FlagInput("filt1", &In::filt),
        FlagInput("pol2", &In::pol2),              NumberInput("A1out_CLOCKA_1", &In::a1),
        TextInput("netlist", &In::netlist)};
    static constexpr OutputField kOutputs[] = {{"A1out"}, {"Out"}};
    static void Derive(In& s) {
        s.highQ = OneOf(s.netlist, {"hq_lp_lp_p1", "hq_lp_lppos_p1", "hq_hp_lp_p1",
                                    "hq_hp_lppos_p1", "hq_bp_lp_p1", "hq_bp_lppos_pq"});
        // CA2 is left out for filt 4, and the second integrator has CB1 alone.
        const double ca = s.filt == 4 ? s.ca1 : s.ca1 + s.ca2;
        const double cb = s.cb1;
        s.kppb = s.cpp / cb;
        s.k1a = s.c1 / ca;
        s.k2a = s.c2 / ca;
        s.c0a = s.c0 / ca;
        s.negativeC0a = -s.c0 / ca;
        s.k3b = s.c3 / cb;
        s.k4a = s.c4 / ca;
        s.k4b = s.c4 / cb;
        s.kpa = s.cp / ca;
        s.kpb = s.cp / cb;
    }
    // With the phase off the first integrator collects charge, with it on the second takes over
    // the result; kpp couples the first input on both phases.
    static unsigned Step(const In& s, double* result) {
        const int filt = s.filt;
        const bool p = s.ph != 0;
        double k0 = 0, k1 = 0, k2 = 0, k3 = 0, k4 = 0, kp = 0, kpp = 0;
        if (filt == 2 || filt == 4)
            kpp = s.kppb;
        if (!p) {
            if (filt == 1 || filt == 4)
                k1 = s.k1a;
            k2 = s.k2a;
            // k0 is already the finished contribution in volts, not a weight like the other k
            // values. With pol2 1 the sample from two steps back adds, otherwise the one from one
            // step back subtracts.
            k0 = s.pol2 == 1 ? s.c0a * s.j2 : s.negativeC0a * s.j1;
        } else {
            k3 = s.k3b;
        }
        double a, out;
        if (s.highQ) {
            k4 = s.k4a;
            if (filt == 3)
                kp = s.kpa;
            // As k4 and kp multiply differences of successive samples, they vanish for steady
            // signals. The limit is applied here because the next line uses a.
            a = Clamp(s.a1 + k0 - (k1 + kp) * s.i1 + kp * s.i2 - (k2 + k4) * s.out1 + k4 * s.out2,
                      3);
            out = k3 * a + s.out1 - kpp * (s.i0 - s.i1);
        } else {
            // C4 and Cp reach the second integrator just while the phase is on; with it off the
            // divisor below is 1.
            if (p) {
                k4 = s.k4b;
                if (filt == 3)
                    kp = s.kpb;
            }
            a = Clamp(s.a1 + k0 - k1 * s.i1 - k2 * s.out1, 3);
            out = (k3 * a + s.out1 - (kp + kpp) * s.i0 + kpp * s.i1) / (1 + k4);
        }
        result[0] = a;
        result[1] = Clamp(out, 3);
        return 3;
    }
};

// Two integrators in a loop, kept going by a square drive of fixed size whose sign follows an
// earlier A1out.
struct Oscillator108Model {
    struct In {
        int tzero, ph;
        double out1, a1, a2, c1, c2, c3, c4, ca1, ca2, cb1, cb2, amplitude;
        double k1, k2, k3, k4; // from the capacitors
    };
    static constexpr auto kInputs = std::array{
        FlagInput("TZERO", &In::tzero),         FlagInput("CLOCKAPHASE1", &In::ph),
        NumberInput("Out_CLOCKA_1", &In::out1), NumberInput("A1out_CLOCKA_1", &In::a1),
        NumberInput("A1out_CLOCKA_2", &In::a2), NumberInput("C1", &In::c1),
        NumberInput("C2", &In::c2),             NumberInput("C3", &In::c3),
        NumberInput("C4", &In::c4),             NumberInput("CA1", &In::ca1),
        NumberInput("CA2", &In::ca2),           NumberInput("CB1", &In::cb1),
        NumberInput("CB2", &In::cb2),           NumberInput("A", &In::amplitude)};
    static constexpr OutputField kOutputs[] = {{"A1out"}, {"Out"}};
    static void Derive(In& s) {
        const double sa = s.ca1 + s.ca2, sb = s.cb1 + s.cb2;
        s.k1 = s.c1 / sa;
        s.k2 = s.c2 / sa;
        s.k3 = s.c3 / sb;
        s.k4 = s.c4 / sb;
    }
    static unsigned Step(const In& s, double* result) {
        // Both outputs are held while the phase is off, before TZERO is looked at.
        if (s.ph == 0) {
            result[0] = s.a1;
            result[1] = s.out1;
            return 3;
        }
        // The drive is subtracted below, so it pushes A1out further in the direction it had two
        // steps back. An A1out of exactly 0 counts as positive.
        const double drive = s.a2 < 0 ? 2.0 : -2.0;
        // The amplitude replaces the stored state at the start, which gives the loop a value to
        // swing from.
        const double a = s.tzero != 0 ? s.amplitude : s.a1;
        // Out comes first because the new A1out needs it. With a 1, k3 0.5, out1 0, k4 0.25, k1
        // 0.1, k2 0.5 and a2 0.9, Out is 0.4 and A1out is 1 + 0.2 - 0.2 = 1.
        const double out = Clamp((a * s.k3 + s.out1) / (1 + s.k4), 3);
        result[0] = Clamp(a - drive * s.k1 - out * s.k2, 3);
        result[1] = out;
        return 3;
    }
};

} // namespace

std::string Integrator85(const SimCall& call) {
    return TableStep<Integrator85Model>(call);
}
std::string TwoNodeStage86(const SimCall& call) {
    return TableStep<TwoNodeStage86Model>(call);
}
std::string FirstOrder88(const SimCall& call) {
    return TableStep<FirstOrderSectionModel<400, true>>(call);
}
std::string FirstOrder93(const SimCall& call) {
    return TableStep<FirstOrderSectionModel<300, true>>(call);
}
// Without XLow the table asks for no Cint2, Cinp2 or xlow, unlike the forms for 88 and 93.
std::string FirstOrder124(const SimCall& call) {
    return TableStep<FirstOrderSectionModel<150, false>>(call);
}
std::string ExternalIntegrator95(const SimCall& call) {
    return TableStep<ExternalIntegratorModel<300>>(call);
}
std::string Biquad94(const SimCall& call) {
    return TableStep<BiquadModel<300, true>>(call);
}
// With Filt5 false, filt 5 and the netlist "hq_pz" get no special treatment, unlike in Biquad94.
std::string Biquad125(const SimCall& call) {
    return TableStep<BiquadModel<150, false>>(call);
}
std::string TwoInputBiquad115(const SimCall& call) {
    return TableStep<TwoInputBiquad115Model>(call);
}
std::string Oscillator108(const SimCall& call) {
    return TableStep<Oscillator108Model>(call);
}

// Each entry repeats the model type and template arguments of the function with the same id. A
// limit or option changed in one place has to be changed in the other too.
const PreparedModel kPreparedIntegrator85 = kTablePrepared<Integrator85Model>;
const PreparedModel kPreparedTwoNodeStage86 = kTablePrepared<TwoNodeStage86Model>;
const PreparedModel kPreparedFirstOrder88 = kTablePrepared<FirstOrderSectionModel<400, true>>;
const PreparedModel kPreparedFirstOrder93 = kTablePrepared<FirstOrderSectionModel<300, true>>;
const PreparedModel kPreparedFirstOrder124 = kTablePrepared<FirstOrderSectionModel<150, false>>;
const PreparedModel kPreparedExternalIntegrator95 = kTablePrepared<ExternalIntegratorModel<300>>;
const PreparedModel kPreparedBiquad94 = kTablePrepared<BiquadModel<300, true>>;
const PreparedModel kPreparedBiquad125 = kTablePrepared<BiquadModel<150, false>>;
const PreparedModel kPreparedTwoInputBiquad115 = kTablePrepared<TwoInputBiquad115Model>;
const PreparedModel kPreparedOscillator108 = kTablePrepared<Oscillator108Model>;

} // namespace kd20sim
