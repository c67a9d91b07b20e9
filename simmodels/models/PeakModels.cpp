// Peak detectors (stepped charge with linear or exponential decay, tracking with charge
// sharing on clock B) and rectifiers.
#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

namespace {

// Charge phase and direction of the stepped peak detectors: pol 2 follows negative peaks.
struct PeakDirection {
    int cp;
    double s;
    bool up;
};
PeakDirection Direction(int isp, int pol) {
    return {isp == 2 ? 0 : 1, pol == 2 ? -1.0 : 1.0, pol != 2};
}

// Ids 11 and 30: the detector whose reset a comparator drives. `alternative` is id 11's
// choice of the 2 V level through levelOut.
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
    if (alternative)
        scan.Num("ResetA_CLOCKA_1", resetA1).Flag("levelOut", levelOut);
    scan.Run();
    const PeakDirection d = Direction(isp, pol);
    const double level = alternative ? (levelOut == 2 ? 2 : 3.3) : 5;
    double out, rst;
    if (ph == d.cp) {
        rst = (alternative && levelOut == 2) ? resetA1 : reset1;
        const double scale = c0 / (cout * cint);
        if (rst > 0)
            out = 0;
        else if ((in2 > out2) == d.up)
            out = out1 + d.s * f * cin1 * scale;
        else if (decay == 1)
            out = out1 - d.s * f * cin2 * scale;
        else
            out = out1 - out1 * cin2 * scale;
        out = Clamp(out, limit);
    } else {
        out = out1;
        double threshold = InternalReference(c2, c1, vref, f);
        if (ctrl == 2)
            threshold = 0;
        else if (ctrl == 3)
            threshold = reference1;
        rst = ctrl == 1 ? -2 : ComparatorLevel(control1 > threshold, res, level);
    }
    ResultText result(call);
    result.Value("Out", out);
    if (ctrl != 1)
        result.Value((alternative && levelOut != 1) ? "ResetA" : "Reset", rst);
    return result.Take();
}

// Ids 12 and 32.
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
    const PeakDirection d = Direction(isp, pol);
    double out = out1;
    if (ph == d.cp) {
        const double cs = cin1a + cin1;
        const double ci = extC * 32000 + cint;
        if ((in2 > out2) == d.up)
            out = out1 + d.s * f * cs / ci;
        else if (decay == 1)
            out = out1 - d.s * f * cin2 / ci;
        else
            out = out1 / (cin2 / ci + 1);
        out = Clamp(out, limit);
    }
    return ResultText(call).Value("Out", out).Take();
}

// The signed sample of the rectifiers, chosen by rect and pol from In[0], In[1] and the sign
// of In[2].
double RectifiedSample(int rect, int pol, double in0, double in1, double in2) {
    if (rect == 1)
        return ((pol == 1 && in2 > 0) || (pol == 2 && in2 < 0)) ? in1 : -in0;
    if (rect == 2 ? in2 < 0 : in2 > 0)
        return 0;
    return pol == 1 ? in1 : -in0;
}

} // namespace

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
    const int hp = isp == 2 ? 0 : 1;
    const double m = 3 * cinB / coutAB;
    double dec;
    if (ph == hp)
        dec = decay1;
    else if (pol == 1)
        dec = out1 < in1 - m ? -5 : 5;
    else
        dec = m + in1 < out1 ? -5 : 5;
    double out;
    if (dec > 0) {
        // A decay step at a clock-B phase-1 instant after phase 2, or just after tracking.
        const bool step = phB != 0 && (clkB1 == 0 || decay1 < 0);
        out = step ? out1 * chold / (chold + cdecay) : out1;
    } else {
        const bool delayed = (ph != hp && gaindelay == 1) || (ph == hp && gaindelay == 2);
        out = delayed ? out1 : Clamp(in1, 4);
    }
    return ResultText(call).Value("Out", out).Value("Decay", dec).Integer("ClkB", phB).Take();
}

std::string RectifierLowPass59(const SimCall& call) {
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
    const int hp = (rect != 1 && pol == isp) ? 1 : 0;
    double out = out1;
    if (ph != hp) {
        const double sel = RectifiedSample(rect, pol, in0, in1, in2);
        out = (out1 + (cin / cint) * sel) / (cout / cint + 1);
    }
    return ResultText(call).Value("Out", Clamp(out, 4)).Take();
}

std::string RectifierGain60(const SimCall& call) {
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
    const int hp = outp == 2 ? 1 : 0;
    const double out = ph == hp ? 0 : RectifiedSample(rect, pol, in0, in1, in2) * cin / cout;
    return ResultText(call).Value("Out", Clamp(out, 4)).Take();
}

std::string HalfWave61(const SimCall& call) {
    return ResultText(call).Value("Out", HalfWave(call, 4)).Take();
}

} // namespace kd20sim
