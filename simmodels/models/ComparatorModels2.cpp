// The comparator and the comparator-controlled stages with 2 V decisions of the second share
// of models (ids 90, 100, 101, 104, 105).
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

namespace {

// The reference of the comparator-controlled stages: `zeroAt` gives 0 V, the next value the
// reference input, any other value the internal reference C2 * (+-2) / C1.
double Reference(int selector, int zeroAt, double reference, double c1, double c2, double vref) {
    if (selector == zeroAt)
        return 0.0;
    if (selector == zeroAt + 1)
        return reference;
    return InternalReference(c2, c1, vref, 2.0);
}

// The decision of the stages on a control input: +-2 by the inversion option.
double Decision(double control, double reference, int inv) {
    return ComparatorLevel(control > reference, inv, 2.0);
}

} // namespace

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
    const int p = isp == 2 ? 1 : 0;
    const double h = (hyst == 1 || inputs == 3) ? 0.0 : 0.01;
    double state = state1;
    if (ph == p) {
        const double r = Reference(inputs, 1, in2, c1, c2, vref);
        if (in1 - r > h)
            state = pol == 1 ? 2.0 : -2.0;
        else if (r - in1 > h)
            state = pol == 1 ? -2.0 : 2.0;
    }
    double out;
    if (synch == 1)
        out = state;
    else if ((synch == 2 && edge == 1) || (synch == 3 && edge == 2))
        out = isp == 1 ? state1 : state2;
    else
        out = isp == 2 ? state1 : state2;
    return ResultText().Value("Out", out).Value("OutState", state).Take();
}

std::string PolarityStage100(const SimCall& call) {
    int ph, ctrl, inv, outp, type;
    double in0, in1, control1, reference1, out1, invert1, cin, cout, c1, c2, cint, vref;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Control_CLOCKA_1", control1)
        .Num("Reference_CLOCKA_1", reference1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Invert_CLOCKA_1", invert1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("Cint", cint)
        .Flag("ctrl", ctrl)
        .Flag("inv", inv)
        .Flag("outp", outp)
        .Flag("type", type)
        .Num("vref", vref)
        .Run();
    const int p = outp == 2 ? 1 : 0;
    double invert, out;
    if (ph == p) {
        invert = Decision(control1, Reference(ctrl, 1, reference1, c1, c2, vref), inv);
        out = type == 1 ? 0.0 : out1;
    } else {
        invert = invert1;
        const double x = invert1 > 0 ? -in0 : in1;
        out = type == 1 ? cin * x / cout : (out1 * cint + cin * x) / (cint + cout);
        out = Clamp(out, 3);
    }
    return ResultText().Value("Invert", invert).Value("Out", out).Take();
}

std::string InputSelector101(const SimCall& call) {
    int ph, ctrl, inv, outp, type;
    double i10, i11, i20, i21, control1, reference1, out1, select1, cin1, cin2, cout, cint, g1, g2,
        c1, c2, vref;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Input1_CLOCKA_0", i10)
        .Num("Input1_CLOCKA_1", i11)
        .Num("Input2_CLOCKA_0", i20)
        .Num("Input2_CLOCKA_1", i21)
        .Num("Control_CLOCKA_1", control1)
        .Num("Reference_CLOCKA_1", reference1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Select_CLOCKA_1", select1)
        .Num("Cin1", cin1)
        .Num("Cin2", cin2)
        .Num("Cout", cout)
        .Num("Cint", cint)
        .Num("G1", g1)
        .Num("G2", g2)
        .Num("C1", c1)
        .Num("C2", c2)
        .Flag("ctrl", ctrl)
        .Flag("inv", inv)
        .Flag("outp", outp)
        .Flag("type", type)
        .Num("vref", vref)
        .Run();
    const int p = outp == 2 ? 1 : 0;
    double select, out;
    if (ph == p) {
        select = Decision(control1, Reference(ctrl, 1, reference1, c1, c2, vref), inv);
        out = type == 1 ? 0.0 : out1;
    } else {
        select = select1;
        double x1 = 0, x2 = 0;
        if (select1 > 0)
            x1 = g1 > 0 ? i11 : -i10;
        else
            x2 = g2 > 0 ? i21 : -i20;
        out = type == 1 ? (x1 * cin1 + x2 * cin2) / cout
                        : (out1 * cint + x1 * cin1 + x2 * cin2) / (cint + cout);
        out = Clamp(out, 3);
    }
    return ResultText().Value("Select", select).Value("Out", out).Take();
}

std::string SampleHold104(const SimCall& call) {
    int ph, mode, ctrl, inv, isp;
    double control1, in0, in1, reference1, sampleA1, pauseA1, sample1, pause1, out1, last1, c1, c2,
        vref;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Control_CLOCKA_1", control1)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Reference_CLOCKA_1", reference1)
        .Num("SampleA_CLOCKA_1", sampleA1)
        .Num("PauseA_CLOCKA_1", pauseA1)
        .Num("Sample_CLOCKA_1", sample1)
        .Num("Pause_CLOCKA_1", pause1)
        .Num("Out_CLOCKA_1", out1)
        .Num("lastSample_CLOCKA_1", last1)
        .Num("C1", c1)
        .Num("C2", c2)
        .Flag("mode", mode)
        .Flag("ctrl", ctrl)
        .Flag("inv", inv)
        .Flag("isp", isp)
        .Num("vref", vref)
        .Run();
    const int p = isp == 2 ? 0 : 1;
    const double s = ph == p
                         ? (mode == 1 ? sample1 : pause1)
                         : Decision(control1, Reference(ctrl, 1, reference1, c1, c2, vref), inv);
    double out, last;
    if (mode == 1) {
        if (s > 0) {
            last = in0;
            out = out1;
        } else {
            out = Clamp(last1, 3);
            last = last1;
        }
    } else {
        last = 0;
        out = (s > 0 || ph != p) ? out1 : Clamp(in1, 3);
    }
    // This model's text begins with a blank.
    return std::string(mode == 1 ? " Sample " : " Pause ") + SimValueText(s, 10) + " Out " +
           SimValueText(out, 10) + " lastSample " + SimValueText(last, 10);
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
    // pol and isp other than 2 count as 1.
    const Polarity p = PolarityRule(pol, isp, in0, in1);
    double out, reset;
    if (ph == p.hp) {
        out = out1;
        reset = reset1;
    } else {
        reset = phB != 0 ? Decision(control2, Reference(ctrl, 2, reference2, c1, c2, vref), res)
                         : reset1;
        out = (ctrl != 1 && reset > 0) ? 0.0 : p.x * cin / cint + out1;
        out = Clamp(out, 3);
    }
    ResultText text;
    text.Value("Out", out);
    if (ctrl != 1)
        text.Value("Reset", reset);
    return text.Take();
}

} // namespace kd20sim
