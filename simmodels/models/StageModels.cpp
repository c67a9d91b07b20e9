// One switched-capacitor integrator: first-order stages, the voltage-controlled stage, the
// high-pass stage and the integrators with an external capacitor, a multiplier, a dump or a
// reset.
#include "simmodels/SimCoded.h"
#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

#include <cmath>
#include <cstdlib>

namespace kd20sim {

namespace {

// The coefficients of a first-order stage: input (ki), parallel path (kp), the path from
// In[1] (kq) and the output capacitor (ko).
struct Coefficients {
    double ki = 0, kp = 0, kq = 0, ko = 0;
};

double FirstOrderOut(const Coefficients& k, double out1, double in0, double in1) {
    return (out1 - (k.ki + k.kp) * in0 + (k.kp + k.kq) * in1) / (k.ko + 1);
}

// The inputs that every first-order member reads.
struct StageInputs {
    int ph, filt, isp, pol;
    double in0, in1, out1, cin, cinp, cout, cint, ctrl2;
};

// Types 2 and 3 of ids 45, 46 and 70: the parallel path through `cin`, the output capacitor
// `cout` in phase 1 (also as kq for type 3).
bool ParallelTypes(const StageInputs& s, double cin, double cout, Coefficients& k) {
    if (s.filt != 2 && s.filt != 3)
        return false;
    k.kp = cin / s.cint;
    if (s.ph != 0) {
        k.ko = cout / s.cint;
        if (s.filt == 3)
            k.kq = k.ko;
    }
    return true;
}

// The "other" type of ids 18 and 46: sampled input with polarity.
void SampledWithPolarity(const StageInputs& s, Coefficients& k) {
    const bool test = InputPhase(s.isp, s.ph);
    if (test && s.pol == 1) {
        k.ki = s.cin / s.cint;
        k.ko = s.cout / s.cint;
    } else if (!test && s.pol == 2) {
        k.kq = s.cin / s.cint;
        k.ko = s.cout / s.cint;
    }
}

StageInputs ReadStage(const SimCall& call, bool cinp, bool pol, bool ctrl) {
    StageInputs s{};
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", s.ph)
        .Num("In_CLOCKA_0", s.in0)
        .Num("In_CLOCKA_1", s.in1)
        .Num("Out_CLOCKA_1", s.out1)
        .Num("Cin", s.cin)
        .Num("Cout", s.cout)
        .Num("Cint", s.cint)
        .Flag("filt", s.filt)
        .Flag("isp", s.isp);
    if (cinp)
        scan.Num("Cinp", s.cinp);
    if (pol)
        scan.Flag("pol", s.pol);
    if (ctrl)
        scan.Num("Ctrl_CLOCKA_2", s.ctrl2);
    scan.Run();
    return s;
}

std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

std::string StageResult(const SimCall& call, const StageInputs& s, const Coefficients& k) {
    return Out(call, Clamp(FirstOrderOut(k, s.out1, s.in0, s.in1), 4));
}

// The comparator decision that resets the integrators of ids 40 and 56 on clock B.
struct ClockBReset {
    int phB, ctrl, res;
    double control2, reference2, reset1, c1, c2, vref;
};

void BindClockBReset(InputScan& scan, ClockBReset& r) {
    scan.Flag("CLOCKBPHASE1", r.phB)
        .Num("Control_CLOCKB_2", r.control2)
        .Num("Reference_CLOCKB_2", r.reference2)
        .Num("Reset_CLOCKB_1", r.reset1)
        .Num("C1", r.c1)
        .Num("C2", r.c2)
        .Num("vref", r.vref)
        .Flag("ctrl", r.ctrl)
        .Flag("res", r.res);
}

double ResetLevel(const ClockBReset& r) {
    if (r.phB == 0)
        return r.reset1;
    const double threshold =
        ThresholdSecond(r.ctrl, r.reference2, InternalReference(r.c2, r.c1, r.vref));
    return ComparatorLevel(r.control2 > threshold, r.res, 5);
}

std::string ResetResult(const SimCall& call, double out, const ClockBReset& r, double rst) {
    ResultText result(call);
    result.Value("Out", out);
    if (r.ctrl != 1)
        result.Value("Reset", rst);
    return result.Take();
}

} // namespace

std::string FirstOrder18(const SimCall& call) {
    const StageInputs s = ReadStage(call, true, true, false);
    Coefficients k;
    if (s.filt == 2 || s.filt == 3 || s.filt == 4) {
        k.kp = s.cinp / s.cint;
        if (s.ph != 0) {
            k.ko = s.cout / s.cint;
            if (s.filt == 3)
                k.kq = k.ko;
            if (s.filt == 4)
                k.ki = s.cin / s.cint;
        }
    } else {
        SampledWithPolarity(s, k);
    }
    return StageResult(call, s, k);
}

std::string FirstOrder45(const SimCall& call) {
    const StageInputs s = ReadStage(call, false, false, false);
    Coefficients k;
    if (!ParallelTypes(s, s.cin, s.cout, k) && InputPhase(s.isp, s.ph)) {
        k.ki = s.cin / s.cint;
        k.ko = s.cout / s.cint;
    }
    return StageResult(call, s, k);
}

std::string FirstOrder46(const SimCall& call) {
    const StageInputs s = ReadStage(call, false, true, false);
    Coefficients k;
    if (!ParallelTypes(s, s.cin, s.cout, k))
        SampledWithPolarity(s, k);
    return StageResult(call, s, k);
}

std::string FirstOrder70(const SimCall& call) {
    const StageInputs s = ReadStage(call, false, false, true);
    // The control voltage sets the output capacitor: twice the rounded code, at most 255.
    const int64_t m = RoundSaturated(s.ctrl2 * 128.0 / 3.0);
    double cv = 2.0 * static_cast<double>(m < 0 ? -m : m);
    if (cv > 255)
        cv = 255;
    Coefficients k;
    if (!ParallelTypes(s, s.cin, cv, k) && InputPhase(s.isp, s.ph)) {
        k.ki = cv / s.cint;
        k.ko = k.ki;
    }
    return StageResult(call, s, k);
}

std::string ControlledStage22(const SimCall& call) {
    int ph, filt, order, isp;
    double in0, in1, ctrl2, out1, mid1, cin, cinp, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Ctrl_CLOCKA_2", ctrl2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Mid_CLOCKA_1", mid1)
        .Num("Cin", cin)
        .Num("Cinp", cinp)
        .Num("Cout", cout)
        .Flag("filt", filt)
        .Flag("order", order)
        .Flag("isp", isp)
        .Run();
    // The control voltage sets the integrating capacitor.
    const double d = std::fabs(2.0 * CodeFromVoltage(ctrl2));
    Coefficients k;
    if (filt == 3 || filt == 2) {
        k.kp = cinp / d;
        if (ph != 0) {
            k.ko = cout / d;
            if (filt == 3)
                k.kq = k.ko;
        }
    } else if (InputPhase(isp, ph)) {
        k.ki = cin / d;
        k.ko = cout / d;
    }
    double out, mid;
    if (order == 2) {
        // Two such stages in cascade; the first one's output is the state Mid.
        const double e = 1 / (k.ko + 1);
        mid = e * (mid1 - (k.ki + k.kp) * in0 + (k.kp + k.kq) * in1);
        out = e * (out1 - (k.ki + k.kp) * mid + (k.kp + k.kq) * mid1);
    } else {
        out = FirstOrderOut(k, out1, in0, in1);
        mid = mid1; // a single stage keeps the unused state steady
    }
    return ResultText(call).Value("Out", Clamp(out, 4)).Value("Mid", Clamp(mid, 4)).Take();
}

std::string HighPass21(const SimCall& call) {
    int ph, pol, isp, lpOpt;
    double in0, in1, in2, out1, vinx1, vinx2, inPast1, cin, cout, cint, extC;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("In_CLOCKA_2", in2)
        .Num("Out_CLOCKA_1", out1)
        .Num("VinX_CLOCKA_1", vinx1)
        .Num("VinX_CLOCKA_2", vinx2)
        .Num("InPast_CLOCKA_1", inPast1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Num("Cint", cint)
        .Num("extC", extC)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Flag("lpOpt", lpOpt)
        .Run();
    const double r = 465 / (extC * 32000);
    const double ko = cout / cint;
    double ki = cin / cint;
    const int hp = isp == pol ? 1 : 0;
    double out, vinx;
    if (ph == hp) {
        out = out1;
        vinx = vinx1;
    } else {
        if (pol == 1) {
            vinx = (in1 - inPast1 + vinx2) / (r + 1);
        } else {
            vinx = (in0 - in2 + vinx1) / (r + 1);
            cin = -cin;
            ki = -ki;
        }
        out = lpOpt == 1 ? vinx * cin / cout : (ki * vinx + out1) / (ko + 1);
    }
    return ResultText(call)
        .Value("VinX", Clamp(vinx, 5))
        .Value("Out", Clamp(out, 4))
        .Value("InPast", in2)
        .Take();
}

std::string LossyIntegrator73(const SimCall& call) {
    return Out(call, ExternalIntegrator(call, 4));
}

std::string MultiplierIntegrator26(const SimCall& call) {
    return CodedStage(call, {Coded::kIntegrator, 4, false, 3.0});
}

std::string IntegrateDump24(const SimCall& call) {
    int ph, pol, isp, ctrl, res;
    double in0, in1, control1, reference1, out1, integrate1, integrateOut1, cin, cint, c1, c2, vref;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Control_CLOCKA_1", control1)
        .Num("Reference_CLOCKA_1", reference1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Integrate_CLOCKA_1", integrate1)
        .Num("IntegrateOut_CLOCKA_1", integrateOut1)
        .Num("Cin", cin)
        .Num("Cint", cint)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("vref", vref)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Flag("ctrl", ctrl)
        .Flag("res", res)
        .Run();
    const Polarity p = PolarityRule(pol, isp, in0, in1);
    double io, integ;
    if (ph == p.hp) {
        io = integrateOut1;
        const double threshold = ThresholdFirst(ctrl, reference1, InternalReference(c2, c1, vref));
        const bool above = control1 > threshold;
        integ = ((above && res != 1) || (!above && res == 1)) ? -5 : 5;
    } else {
        integ = integrate1;
        io = Clamp(p.x * cin / cint + integrateOut1, 4);
    }
    double out = out1;
    if (integ < 0) {
        io = 0;
        // The first dump instant passes the integral to the output.
        if (integrate1 > 0)
            out = integrateOut1;
    }
    return ResultText(call)
        .Value("Out", out)
        .Value("IntegrateOut", io)
        .Value("Integrate", integ)
        .Take();
}

std::string ResetIntegrator55(const SimCall& call) {
    int ph, phB, reset, pol, isp;
    double in0, in1, out1, rinB2, outB1, cin, cint;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Flag("CLOCKBPHASE1", phB)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Rin_CLOCKB_2", rinB2)
        .Num("Out_CLOCKB_1", outB1)
        .Num("Cin", cin)
        .Num("Cint", cint)
        .Flag("reset", reset)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Run();
    const Polarity p = PolarityRule(pol, isp, in0, in1);
    double out;
    if (reset != 1 && phB == 0)
        out = outB1;
    else if (ph == p.hp)
        out = out1;
    else if ((reset == 2 && rinB2 > 0) || (reset == 3 && rinB2 < 0))
        out = 0;
    else
        out = p.x * cin / cint + out1;
    return Out(call, Clamp(out, 4));
}

std::string ComparatorIntegrator56(const SimCall& call) {
    int ph, pol, isp;
    double in0, in1, out1, cin, cint;
    ClockBReset r{};
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin", cin)
        .Num("Cint", cint)
        .Flag("pol", pol)
        .Flag("isp", isp);
    BindClockBReset(scan, r);
    scan.Run();
    const Polarity p = PolarityRule(pol, isp, in0, in1);
    if (ph == p.hp)
        return ResetResult(call, out1, r, r.reset1);
    const double rst = ResetLevel(r);
    const double out = (r.ctrl != 1 && rst > 0) ? 0 : p.x * cin / cint + out1;
    return ResetResult(call, Clamp(out, 4), r, rst);
}

std::string ThreeInputIntegrator40(const SimCall& call) {
    int ph, outp;
    double out1, cint;
    SumInputs in;
    ClockBReset r{};
    InputScan scan(call);
    BindSum(scan, in, 3)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cint", cint)
        .Flag("outp", outp);
    BindClockBReset(scan, r);
    scan.Run();
    const int hp = outp == 2 ? 1 : 0;
    if (ph == hp)
        return ResetResult(call, out1, r, r.reset1);
    const double rst = ResetLevel(r);
    const double sum = Term(in, 0) + Term(in, 1) + Term(in, 2);
    const double out = (r.ctrl != 1 && rst > 0) ? 0 : out1 + sum / cint;
    return ResetResult(call, Clamp(out, 4), r, rst);
}

std::string SummingIntegrator63(const SimCall& call) {
    int ph, outp;
    double out1, cint, cout;
    SumInputs in;
    InputScan scan(call);
    BindSum(scan, in, 3)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cint", cint)
        .Num("Cout", cout)
        .Flag("outp", outp)
        .Run();
    const bool active = (outp == 1 && ph != 0) || (outp == 2 && ph == 0);
    double ko = 0, s = 0;
    if (active) {
        ko = cout / cint;
        s = (Term(in, 0) + Term(in, 1) + Term(in, 2)) / cint;
    }
    return Out(call, Clamp((out1 + s) / (ko + 1), 4));
}

} // namespace kd20sim
