// Switched-capacitor integrators, first-order sections, biquads and the two-integrator
// oscillator of the second share of models (ids 85, 86, 88, 93 to 95, 108, 115, 124, 125).
#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace kd20sim {

namespace {

std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

std::string TwoOutputs(const SimCall& call, double a1out, double out) {
    return ResultText(call).Value("A1out", a1out).Value("Out", out).Take();
}

bool OneOf(std::string_view text, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

// True at the step at which the input is sampled: isp 1 with the phase on, isp 2 with it off.
bool SamplingStep(int isp, int ph) {
    return (isp == 1 && ph != 0) || (isp == 2 && ph == 0);
}

// The damped integrator of the first-order filters (88, 93, 124): the weights a (present
// input), b (the parallel input capacitor on both samples), e (previous input) and the damping
// c by filt, pol and isp. With `xlow` the second capacitors can be switched in parallel.
std::string FirstOrderSection(const SimCall& call, double limit, bool xlow) {
    int ph, filt, isp, pol, low = 0;
    double in0, in1, out1, cin, cout, cint, cint2 = 0, cinp, cinp2 = 0;
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Num("Cint", cint)
        .Num("Cinp", cinp)
        .Flag("filt", filt)
        .Flag("isp", isp)
        .Flag("pol", pol);
    if (xlow)
        scan.Num("Cint2", cint2).Num("Cinp2", cinp2).Flag("xlow", low);
    scan.Run();
    if (low == 2) {
        cint += cint2;
        cinp += cinp2;
    }
    double a = 0, b = 0, c = 0, e = 0;
    const bool on = ph != 0;
    if (filt == 4 || filt == 3 || filt == 2) {
        b = cinp / cint;
        if (on) {
            c = cout / cint;
            if (filt == 4)
                a = cin / cint;
            else if (filt == 3)
                e = cout / cint;
        }
    } else if (SamplingStep(isp, ph)) {
        if (pol == 1) {
            a = cin / cint;
            c = cout / cint;
        }
    } else if (pol == 2) {
        e = cin / cint;
        c = cout / cint;
    }
    return Out(call, Clamp((out1 - (a + b) * in0 + (b + e) * in1) / (1 + c), limit));
}

// The biquad of two integrators (94, 125). The 3 V biquad (94) knows filt 5 (CA1 and CB1
// alone, with both Cpp and Cp) and the variant "hq_pz"; the 1.5 V section (125) treats filt 5
// like any other value.
struct BiquadKind {
    double limit;
    bool filt5;
};
std::string Biquad(const SimCall& call, const BiquadKind& kind) {
    int ph, filt, topo, isp, pol;
    double in0, in1, in2, out1, out2, a1, c1, c2, c3, c4, ca1, ca2, cb1, cb2, cpp, cp, q;
    std::string_view netlist;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("In_CLOCKA_2", in2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Out_CLOCKA_2", out2)
        .Num("A1out_CLOCKA_1", a1)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("C3", c3)
        .Num("C4", c4)
        .Num("CA1", ca1)
        .Num("CA2", ca2)
        .Num("CB1", cb1)
        .Num("CB2", cb2)
        .Num("Cpp", cpp)
        .Num("Cp", cp)
        .Flag("filt", filt)
        .Flag("topo", topo)
        .Flag("isp", isp)
        .Flag("pol", pol)
        .Num("Q", q)
        .Text("netlist", netlist)
        .Run();
    if (filt == 5 && !kind.filt5)
        filt = 0;
    const bool highQ = OneOf(netlist, {"hq_lp_p1", "hq_lp_p2", "hq_lp_p1_non", "hq_lp_p2_non",
                                       "hq_hp", "hq_bp", "hq_bs"}) ||
                       (kind.filt5 && netlist == "hq_pz");
    int f;
    if (filt != 1 && netlist != "lq_bp_p1" && netlist != "lq_bp_p2") {
        f = ph != 0 ? 1 : 0;
    } else if ((isp == 1 && ph == 1) || (isp == 2 && ph == 0)) {
        f = (filt != 1 || pol == 1) ? 1 : 0;
    } else {
        f = (filt == 1 && pol == 2) ? 1 : 0;
    }
    const double sa = (filt == 4 || filt == 5) ? ca1 : ca1 + ca2;
    const double sb = filt == 5 ? cb1 : cb1 + cb2;
    double k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0, k6 = 0;
    if (filt == 2 || filt == 4 || filt == 5)
        k6 = cpp / sb;
    if (f == 0) {
        k2 = c2 / sa;
        if (filt == 1 || filt == 4 || filt == 5)
            k1 = c1 / sa;
    } else {
        k3 = c3 / sb;
    }
    const bool withCp = filt == 3 || filt == 5;
    double a, out;
    if (highQ) {
        k4 = c4 / sa;
        if (withCp)
            k5 = cp / sa;
        a = a1 - (k1 + k5) * in1 + k5 * in2 - (k2 + k4) * out1 + k4 * out2;
    } else {
        if (f == 1) {
            k4 = c4 / sb;
            if (withCp)
                k5 = cp / sb;
        }
        a = a1 - k1 * in1 - k2 * out1;
    }
    if (filt == 1 && pol == 2)
        a += k1 * (in2 + in1);
    a = Clamp(a, kind.limit);
    if (highQ)
        out = a * k3 + out1 - (in0 - in1) * k6;
    else
        out = (a * k3 + out1 - (k5 + k6) * in0 + k6 * in1) / (1 + k4);
    return TwoOutputs(call, a, Clamp(out, kind.limit));
}

} // namespace

std::string Integrator85(const SimCall& call) {
    int ph, filt, isp;
    double in0, in1, out1, cin, cint, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin", cin)
        .Num("Cint", cint)
        .Num("Cout", cout)
        .Flag("filt", filt)
        .Flag("isp", isp)
        .Run();
    double a = 0, b = 0, c = 0;
    if (filt == 3 || filt == 2) {
        b = cin / cint;
        if (ph != 0) {
            c = cout / cint;
            if (filt == 3)
                a = -cout / cint;
        }
    } else if (SamplingStep(isp, ph)) {
        a = cin / cint;
        c = cout / cint;
    }
    return Out(call, Clamp((out1 - (a + b) * in0 + b * in1) / (1 + c), 4));
}

std::string TwoNodeStage86(const SimCall& call) {
    int ph, pol, isp, lpOpt;
    double in0, in2, out1, vinx1, cin, cout, chold, extc;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_2", in2)
        .Num("Out_CLOCKA_1", out1)
        .Num("VinX_CLOCKA_1", vinx1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Num("Chold", chold)
        .Num("extC", extc)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Flag("lpOpt", lpOpt)
        .Run();
    const double x = extc * 32000;
    double k1 = cin / x;
    const double k2 = cout / x;
    const double d = cout / chold;
    double e = cin / chold;
    const double u = (in0 - in2 + vinx1) / (1 + k1);
    const int p = isp == pol ? 1 : 0;
    double out, vinx;
    if (ph == p) {
        out = out1;
        vinx = pol == 1 ? u : vinx1;
    } else {
        if (pol == 1) {
            vinx = vinx1;
        } else {
            vinx = u;
            k1 = -k1;
            e = -e;
        }
        // From the new VinX before it is limited.
        out = lpOpt == 1 ? vinx * k1 / k2 : (out1 - e * vinx) / (1 + d);
    }
    return ResultText(call).Value("VinX", Clamp(vinx, 5)).Value("Out", Clamp(out, 4)).Take();
}

std::string FirstOrder88(const SimCall& call) {
    return FirstOrderSection(call, 4, true);
}

std::string FirstOrder93(const SimCall& call) {
    return FirstOrderSection(call, 3, true);
}

std::string FirstOrder124(const SimCall& call) {
    return FirstOrderSection(call, 1.5, false);
}

std::string ExternalIntegrator95(const SimCall& call) {
    return Out(call, ExternalIntegrator(call, 3));
}

std::string Biquad94(const SimCall& call) {
    return Biquad(call, {3, true});
}

std::string Biquad125(const SimCall& call) {
    return Biquad(call, {1.5, false});
}

std::string TwoInputBiquad115(const SimCall& call) {
    int ph, filt, pol2;
    double i0, i1, i2, j1, j2, out1, out2, a1, c0, c1, c2, ca1, ca2, c3, c4, cb1, cpp, cp, q;
    std::string_view netlist;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Input1_CLOCKA_0", i0)
        .Num("Input1_CLOCKA_1", i1)
        .Num("Input1_CLOCKA_2", i2)
        .Num("Input2_CLOCKA_1", j1)
        .Num("Input2_CLOCKA_2", j2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Out_CLOCKA_2", out2)
        .Num("C0", c0)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("CA1", ca1)
        .Num("CA2", ca2)
        .Num("C3", c3)
        .Num("C4", c4)
        .Num("CB1", cb1)
        .Num("Cpp", cpp)
        .Num("Cp", cp)
        .Num("Q", q)
        .Flag("filt1", filt)
        .Flag("pol2", pol2)
        .Num("A1out_CLOCKA_1", a1)
        .Text("netlist", netlist)
        .Run();
    const bool highQ = OneOf(netlist, {"hq_lp_lp_p1", "hq_lp_lppos_p1", "hq_hp_lp_p1",
                                       "hq_hp_lppos_p1", "hq_bp_lp_p1", "hq_bp_lppos_pq"});
    const bool p = ph != 0;
    const double ca = filt == 4 ? ca1 : ca1 + ca2;
    const double cb = cb1;
    double k0 = 0, k1 = 0, k2 = 0, k3 = 0, k4 = 0, kp = 0, kpp = 0;
    if (filt == 2 || filt == 4)
        kpp = cpp / cb;
    if (!p) {
        if (filt == 1 || filt == 4)
            k1 = c1 / ca;
        k2 = c2 / ca;
        k0 = pol2 == 1 ? c0 / ca * j2 : -c0 / ca * j1;
    } else {
        k3 = c3 / cb;
    }
    double a, out;
    if (highQ) {
        k4 = c4 / ca;
        if (filt == 3)
            kp = cp / ca;
        a = Clamp(a1 + k0 - (k1 + kp) * i1 + kp * i2 - (k2 + k4) * out1 + k4 * out2, 3);
        out = k3 * a + out1 - kpp * (i0 - i1);
    } else {
        if (p) {
            k4 = c4 / cb;
            if (filt == 3)
                kp = cp / cb;
        }
        a = Clamp(a1 + k0 - k1 * i1 - k2 * out1, 3);
        out = (k3 * a + out1 - (kp + kpp) * i0 + kpp * i1) / (1 + k4);
    }
    return TwoOutputs(call, a, Clamp(out, 3));
}

std::string Oscillator108(const SimCall& call) {
    int tzero, ph;
    double out1, a1, a2, c1, c2, c3, c4, ca1, ca2, cb1, cb2, amplitude;
    InputScan(call)
        .Flag("TZERO", tzero)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Out_CLOCKA_1", out1)
        .Num("A1out_CLOCKA_1", a1)
        .Num("A1out_CLOCKA_2", a2)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("C3", c3)
        .Num("C4", c4)
        .Num("CA1", ca1)
        .Num("CA2", ca2)
        .Num("CB1", cb1)
        .Num("CB2", cb2)
        .Num("A", amplitude)
        .Run();
    if (ph == 0)
        return TwoOutputs(call, a1, out1);
    const double sa = ca1 + ca2, sb = cb1 + cb2;
    const double k1 = c1 / sa, k2 = c2 / sa, k3 = c3 / sb, k4 = c4 / sb;
    const double drive = a2 < 0 ? 2.0 : -2.0;
    const double a = tzero != 0 ? amplitude : a1;
    const double out = Clamp((a * k3 + out1) / (1 + k4), 3);
    return TwoOutputs(call, Clamp(a - drive * k1 - out * k2, 3), out);
}

} // namespace kd20sim
