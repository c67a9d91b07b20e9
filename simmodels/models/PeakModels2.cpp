// Rectifiers and the peak detector with a clocked decay of the second share of models (ids
// 109, 111 to 113, 134).
#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

#include <cstdint>

namespace kd20sim {

namespace {

std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

// The rectified value of the sampled input's sign: "rect" 1 full wave, 2 half wave passing
// while In[2] is not negative, any other value half wave passing while it is not positive.
double Rectified(int rect, int pol, double in0, double in1, double in2) {
    const double pass = pol == 1 ? in1 : -in0;
    if (rect == 1)
        return (pol == 1 && in2 > 0) || (pol == 2 && in2 < 0) ? in1 : -in0;
    if (rect == 2)
        return in2 < 0 ? 0.0 : pass;
    return in2 > 0 ? 0.0 : pass;
}

struct RectifierInputs {
    int ph, rect, pol, option;
    double in0, in1, in2, out1, cin, cout, cint;
};
RectifierInputs ReadRectifier(const SimCall& call, const SimName& option, bool integrator) {
    RectifierInputs r{};
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", r.ph)
        .Num("In_CLOCKA_0", r.in0)
        .Num("In_CLOCKA_1", r.in1)
        .Num("In_CLOCKA_2", r.in2)
        .Num("Cin", r.cin)
        .Num("Cout", r.cout)
        .Flag("rect", r.rect)
        .Flag("pol", r.pol)
        .Flag(option, r.option);
    if (integrator)
        scan.Num("Out_CLOCKA_1", r.out1).Num("Cint", r.cint);
    scan.Run();
    return r;
}

} // namespace

std::string Rectifier112(const SimCall& call) {
    const RectifierInputs r = ReadRectifier(call, "outp", false);
    const int off = r.option == 2 ? 1 : 0;
    if (r.ph == off)
        return Out(call, 0.0);
    const double u = Rectified(r.rect, r.pol, r.in0, r.in1, r.in2);
    return Out(call, Clamp(u * r.cin / r.cout, 3));
}

std::string SmoothingRectifier111(const SimCall& call) {
    const RectifierInputs r = ReadRectifier(call, "isp", true);
    const int off = r.rect != 1 && r.pol == r.option ? 1 : 0;
    if (r.ph == off)
        return Out(call, Clamp(r.out1, 3));
    const double u = Rectified(r.rect, r.pol, r.in0, r.in1, r.in2);
    return Out(call, Clamp((r.out1 + r.cin / r.cint * u) / (1 + r.cout / r.cint), 3));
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
    const int p = isp == 2 ? 0 : 1;
    const double margin = 2 * cinB / coutAB;
    double decay = decay1;
    if (ph != p) {
        const bool peak = pol == 1 ? in1 - margin > out1 : in1 + margin < out1;
        decay = peak ? -3.3 : 3.3;
    }
    double out;
    if (decay > 0) {
        if (phB != 0 && (clkB1 == 0 || decay1 < 0)) {
            // The decay level in the settings' integer arithmetic (wrapping like 32-bit ints).
            const uint32_t level =
                (6u - 4u * static_cast<uint32_t>(pol)) * (static_cast<uint32_t>(decaystop) - 1u);
            const double l = static_cast<int32_t>(level);
            out = (out1 * chold - l * cdecay) / (chold + cdecay);
        } else {
            out = out1;
        }
    } else {
        const bool wait = (gaindelay == 1 && ph != p) || (gaindelay == 2 && ph == p);
        out = wait ? out1 : Clamp(in1, 3);
    }
    return ResultText(call).Value("Out", out).Value("Decay", decay).Integer("ClkB", phB).Take();
}

} // namespace kd20sim
