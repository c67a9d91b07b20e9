// The comparator and the comparator-controlled stages with 2 V decisions of the second share
// of models (ids 90, 100, 101, 104, 105).
#include "simmodels/SimControlledStages.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

namespace {

// Ids 100, 101 and 104: internal reference +-2 V, decisions +-2 V, outputs limited to 3 V.
constexpr ControlLevels kControl{2.0, 2.0, 3.0};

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
        const double r = Reference2V(inputs, 1, in2, c1, c2, vref);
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
    return ResultText(call).Value("Out", out).Value("OutState", state).Take();
}

std::string PolarityStage100(const SimCall& call) {
    const ControlledOutput r = PolarityStage(call, kControl);
    return ResultText(call).Value("Invert", r.state).Value("Out", r.out).Take();
}

std::string InputSelector101(const SimCall& call) {
    const ControlledOutput r = InputSelector(call, kControl);
    return ResultText(call).Value("Select", r.state).Value("Out", r.out).Take();
}

std::string SampleHold104(const SimCall& call) {
    const SampleHoldOutput r = SampleHold(call, kControl);
    // This model's text begins with a blank.
    return ResultText(call)
        .LiteralValue(r.mode == 1 ? " Sample " : " Pause ", r.decision)
        .LiteralValue(" Out ", r.out)
        .LiteralValue(" lastSample ", r.lastSample)
        .Take();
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
        reset = phB != 0 ? Decision(control2, Reference2V(ctrl, 2, reference2, c1, c2, vref), res)
                         : reset1;
        out = (ctrl != 1 && reset > 0) ? 0.0 : p.x * cin / cint + out1;
        out = Clamp(out, 3);
    }
    ResultText text(call);
    text.Value("Out", out);
    if (ctrl != 1)
        text.Value("Reset", reset);
    return text.Take();
}

} // namespace kd20sim
