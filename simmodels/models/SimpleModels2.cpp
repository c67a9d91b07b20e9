// Ideal elements and sources, gains, sums and small integrators and comparators of the
// second share of models (ids 79 to 84, 91, 96 to 99, 103, 116 to 119, 121 to 123, 126 to 128,
// 137). Members that differ only in their output limit share one function.
#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

namespace {

std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

// "Out" written with two blanks after it.
std::string OutTwoBlanks(const SimCall& call, double value) {
    return ResultText(call).Value("Out ", value).Take();
}

} // namespace

std::string ConstantSource80(const SimCall& call) {
    double c;
    InputScan(call).Num("C", c).Run();
    return OutTwoBlanks(call, c);
}

std::string Lag81(const SimCall& call) {
    double time, in0, out1, g, tau, last;
    InputScan(call)
        .Num("currentSimulationTime", time)
        .Num("In_CLOCKA_0", in0)
        .Num("Out_CLOCKA_1", out1)
        .Num("G", g)
        .Num("Tau", tau)
        .Num("LastTime_CLOCKA_1", last)
        .Run();
    const double dt = time - last;
    double out = out1;
    if (dt > 0)
        out = out1 + (in0 * g - out1) * dt / (dt + tau);
    // The only label that begins with a blank: the text starts " LastTime ".
    return ResultText(call)
        .LiteralValue(" LastTime ", time)
        .LiteralValue(" Out ", Clamp(out, 4))
        .Take();
}

std::string Wire82(const SimCall& call) {
    double x, b, m;
    InputScan(call).Num("In_X_CLOCKA_0", x).Num("B", b).Num("M", m).Run();
    return ResultText(call).Value("Out_Y ", Clamp(x * m + b, 4)).Take();
}

std::string Step83(const SimCall& call) {
    double time, initial, delay, final;
    InputScan(call)
        .Num("currentSimulationTime", time)
        .Num("InitialValue", initial)
        .Num("TimeDelay", delay)
        .Num("FinalValue", final)
        .Run();
    return OutTwoBlanks(call, time < delay ? initial : final);
}

std::string ThresholdSwitch84(const SimCall& call) {
    double in1, in2, thresholdInput, g1, g2, threshold;
    InputScan(call)
        .Num("Input1_CLOCKA_0", in1)
        .Num("Input2_CLOCKA_0", in2)
        .Num("Threshhold_Input_CLOCKA_0", thresholdInput)
        .Num("G1", g1)
        .Num("G2", g2)
        .Num("Threshhold", threshold)
        .Run();
    return Out(call, Clamp(thresholdInput >= threshold ? in1 * g1 : in2 * g2, 4));
}

std::string TwoStage79(const SimCall& call) {
    return Out(call, CascadeGain(call, 3.85));
}

std::string TwoStage99(const SimCall& call) {
    return Out(call, CascadeGain(call, 3));
}

std::string DifferenceGain91(const SimCall& call) {
    return Out(call, DifferenceGain(call, 3));
}

std::string PolarityGain96(const SimCall& call) {
    return Out(call, PolarityGain(call, 3, true));
}

std::string PolarityGain126(const SimCall& call) {
    return Out(call, PolarityGain(call, 1.5, true));
}

std::string HoldingGain97(const SimCall& call) {
    return Out(call, HoldingGain(call, 3));
}

std::string HoldingGain127(const SimCall& call) {
    return Out(call, HoldingGain(call, 1.5));
}

std::string InvertingGain98(const SimCall& call) {
    return Out(call, InvertingGain(call, 3));
}

std::string TrackHold103(const SimCall& call) {
    return Out(call, TrackHold(call, 3));
}

std::string Sum116(const SimCall& call) {
    int ph, outp;
    double cout;
    SumInputs s;
    InputScan scan(call);
    BindSum(scan, s, 4).Flag("CLOCKAPHASE1", ph).Num("Cout", cout).Flag("outp", outp).Run();
    const int off = outp == 2 ? 1 : 0;
    if (ph == off)
        return Out(call, 0.0);
    double sum = 0;
    for (int n = 0; n < 4; ++n)
        sum += Term(s, n);
    return Out(call, Clamp(sum / cout, 3));
}

std::string LossyIntegrator117(const SimCall& call) {
    int ph, outp;
    double out1, cint, cout;
    SumInputs s;
    InputScan scan(call);
    BindSum(scan, s, 3)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cint", cint)
        .Num("Cout", cout)
        .Flag("outp", outp)
        .Run();
    const bool active = (outp == 1 && ph != 0) || (outp == 2 && ph == 0);
    if (!active)
        return Out(call, Clamp(out1, 3));
    double sum = 0;
    for (int n = 0; n < 3; ++n)
        sum += Term(s, n);
    return Out(call, Clamp((out1 + sum / cint) / (1 + cout / cint), 3));
}

std::string ResetIntegrator118(const SimCall& call) {
    int ph, phB, outp, ctrl, res;
    double out1, control2, reference2, reset1, cint, c1, c2, vref;
    SumInputs s;
    InputScan scan(call);
    BindSum(scan, s, 3)
        .Flag("CLOCKAPHASE1", ph)
        .Flag("CLOCKBPHASE1", phB)
        .Num("Out_CLOCKA_1", out1)
        .Num("Control_CLOCKB_2", control2)
        .Num("Reference_CLOCKB_2", reference2)
        .Num("Reset_CLOCKB_1", reset1)
        .Num("Cint", cint)
        .Num("C1", c1)
        .Num("C2", c2)
        .Flag("outp", outp)
        .Flag("ctrl", ctrl)
        .Flag("res", res)
        .Num("vref", vref)
        .Run();
    const int off = outp == 2 ? 1 : 0;
    double out = out1, reset = reset1;
    if (ph != off) {
        if (phB != 0) {
            const double r = Reference2V(ctrl, 2, reference2, c1, c2, vref);
            reset = ComparatorLevel(control2 > r, res, 2.0);
        }
        if (ctrl != 1 && reset > 0) {
            out = 0;
        } else {
            for (int n = 0; n < 3; ++n)
                out += Term(s, n) / cint;
        }
        out = Clamp(out, 3);
    }
    return ResultText(call).Value("Out", out).Value("Reset", reset).Take();
}

std::string ContinuousSum119(const SimCall& call) {
    return Out(call, InvertingSum(call, 3));
}

std::string Gain121(const SimCall& call) {
    return Out(call, FollowerGain(call, 3));
}

std::string ConstantSource122(const SimCall& call) {
    return Out(call, ConstantLevel(call, 2.0));
}

std::string ConstantSource128(const SimCall& call) {
    return Out(call, ConstantLevel(call, 1.0));
}

std::string CrossingComparator123(const SimCall& call) {
    int ph, inputs, isp, pol, hyst;
    double in2, in2b, c1, c2, vref, state1, state2;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_2", in2)
        .Num("In2_CLOCKA_2", in2b)
        .Num("C1", c1)
        .Num("C2", c2)
        .Flag("inputs", inputs)
        .Flag("isp", isp)
        .Flag("pol", pol)
        .Flag("hyst", hyst)
        .Num("vref", vref)
        .Num("OutState_CLOCKA_1", state1)
        .Num("OutState_CLOCKA_2", state2)
        .Run();
    const int compareAt = isp == 2 ? 0 : 1;
    double state = state1, out;
    if (ph == compareAt) {
        const double h = (hyst == 1 || inputs == 3) ? 0.0 : 0.01;
        const double r = Reference2V(inputs, 1, in2b, c1, c2, vref);
        if (in2 - r > h)
            state = 3.3;
        else if (r - in2 > h)
            state = -3.3;
        const bool rising = state > 0 && state2 < 0;
        out = rising == (pol == 1) ? 2.0 : -2.0;
    } else {
        out = pol == 1 ? -2.0 : 2.0;
    }
    return ResultText(call).Value("Out", out).Value("OutState", state).Take();
}

std::string ClockOutput137(const SimCall& call) {
    int ph, use;
    InputScan(call).Flag("CLOCKAPHASE1", ph).Flag("use", use).Run();
    return ResultText(call).Integer("OUTCLK", use == 2 && ph != 0 ? 5 : 0).Take();
}

} // namespace kd20sim
