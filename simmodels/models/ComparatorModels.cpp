// Models that turn on a comparison: comparators with hysteresis, second-order modulators,
// the successive-approximation converter on clock B, the comparator-controlled gain and input
// selector, and the comparator-triggered sample-and-hold.
#include "simmodels/SimControlledStages.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"
#include "simmodels/SimSar.h"

#include <array>
#include <cstdint>

namespace kd20sim {

namespace {

// Ids 52, 53 and 67: internal reference +-3 V, decisions +-5 V, outputs limited to 4 V.
constexpr ControlLevels kControl{3.0, 5.0, 4.0};

// The comparator of ids 43 and 72: threshold selector `inputs`, reference input In2 and the
// internal reference C2*V/C1, with the hysteresis band of `hyst`.
struct Hysteresis {
    int inputs, hyst;
    double c1, c2, vref;
};

void BindHysteresis(InputScan& scan, Hysteresis& h) {
    scan.Num("C1", h.c1)
        .Num("C2", h.c2)
        .Num("vref", h.vref)
        .Flag("inputs", h.inputs)
        .Flag("hyst", h.hyst);
}

// The new state: `high` when the input is above the threshold by more than the band, `low`
// when below it by more, else the previous state.
double HysteresisState(const Hysteresis& h, double in, double reference, double previous,
                       double high, double low) {
    const double band = HysteresisBand(h.hyst);
    const double threshold =
        ThresholdFirst(h.inputs, reference, InternalReference(h.c2, h.c1, h.vref));
    if (in - threshold > band)
        return high;
    if (band < threshold - in)
        return low;
    return previous;
}

// The modulator of id 34 by its netlist; `known` false for a netlist of neither form.
struct ModulatorForm {
    bool known;
    bool externalReference;
    double b;     // -1 for the inverted netlists
    int sampling; // the phase at which the quantiser decides
};

ModulatorForm FormOfNetlist(std::string_view netlist) {
    struct Row {
        std::string_view name;
        bool externalReference;
        double b;
        int sampling;
    };
    static constexpr std::array<Row, 8> kForms{{
        {"phase1", false, 1, 1},
        {"phase2", false, 1, 0},
        {"phase1_inv", false, -1, 1},
        {"phase2_inv", false, -1, 0},
        {"phase1ref", true, 1, 1},
        {"phase2ref", true, 1, 0},
        {"phase1ref_inv", true, -1, 1},
        {"phase2ref_inv", true, -1, 0},
    }};
    for (const Row& row : kForms)
        if (row.name == netlist)
            return {true, row.externalReference, row.b, row.sampling};
    return {false, false, 1, 0};
}

} // namespace

std::string Comparator43(const SimCall& call) {
    int ph, isp, pol, synch, edge;
    double in1, in21, state1, state2;
    Hysteresis h{};
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_1", in1)
        .Num("In2_CLOCKA_1", in21)
        .Num("OutState_CLOCKA_1", state1)
        .Num("OutState_CLOCKA_2", state2)
        .Flag("isp", isp)
        .Flag("pol", pol)
        .Flag("synch", synch)
        .Flag("edge", edge);
    BindHysteresis(scan, h);
    scan.Run();
    const int cp = isp == 2 ? 1 : 0;
    const double high = pol == 1 ? 5 : -5;
    const double st = ph == cp ? HysteresisState(h, in1, in21, state1, high, -high) : state1;
    double out = st;
    if (synch != 1) {
        const int d = ((synch == 2 && edge == 1) || (synch == 3 && edge == 2)) ? 1 : 2;
        out = isp == d ? state1 : state2;
    }
    return ResultText(call).Value("Out", out).Value("OutState", st).Take();
}

std::string PulseComparator72(const SimCall& call) {
    int ph, isp, pol;
    double in2, in22, state1, state2;
    Hysteresis h{};
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_2", in2)
        .Num("In2_CLOCKA_2", in22)
        .Num("OutState_CLOCKA_1", state1)
        .Num("OutState_CLOCKA_2", state2)
        .Flag("isp", isp)
        .Flag("pol", pol);
    BindHysteresis(scan, h);
    scan.Run();
    const int cp = isp == 2 ? 0 : 1;
    const double active = pol == 1 ? 5 : -5;
    double st = state1, out = -active;
    if (ph == cp) {
        st = HysteresisState(h, in2, in22, state1, 5, -5);
        // Active for the one comparison at which the state went from negative to positive.
        if (st > 0 && state2 < 0)
            out = active;
    }
    return ResultText(call).Value("Out", out).Value("OutState", st).Take();
}

std::string Modulator13(const SimCall& call) {
    int ph, pol, isp, extref, levelOut;
    double in1, ref0, ref1, out1, outA1, op1out1, op2out1, c1, c2, c3, c4, c5, c6;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_1", in1)
        .Num("Ref_CLOCKA_0", ref0)
        .Num("Ref_CLOCKA_1", ref1)
        .Num("Out_CLOCKA_1", out1)
        .Num("OutA_CLOCKA_1", outA1)
        .Num("OP1out_CLOCKA_1", op1out1)
        .Num("OP2out_CLOCKA_1", op2out1)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("C3", c3)
        .Num("C4", c4)
        .Num("C5", c5)
        .Num("C6", c6)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Flag("extref", extref)
        .Flag("levelOut", levelOut)
        .Run();
    const bool alt = levelOut == 2;
    const double level = alt ? 2 : 3.3;
    double s = pol == 2 ? -1 : 1;
    const double q1 = alt ? outA1 : out1;
    double out, op1, op2;
    if (InputPhase(isp, ph)) {
        op1 = op1out1;
        op2 = op2out1;
        out = op2out1 > 0 ? s * level : -s * level;
    } else {
        out = q1;
        double r = ref1;
        if (q1 > 0) {
            r = ref0;
            s = -s;
        }
        if (extref == 1)
            r = 2;
        const double f = s * r;
        op1 = Clamp((in1 * c1 + f * c2) / c3 + op1out1, 3);
        op2 = Clamp((op1out1 * c4 + f * c5) / c6 + op2out1, 3);
    }
    return ResultText(call)
        .Value(alt ? "OutA" : "Out", out)
        .Value("OP1out", op1)
        .Value("OP2out", op2)
        .Take();
}

std::string Modulator34(const SimCall& call) {
    int ph;
    double in1, ref0, ref1, out1, op1out1, op2out1, c1, c2, c3, c4, c5, c6;
    std::string_view netlist;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_1", in1)
        .Num("Ref_CLOCKA_0", ref0)
        .Num("Ref_CLOCKA_1", ref1)
        .Num("Out_CLOCKA_1", out1)
        .Num("OP1out_CLOCKA_1", op1out1)
        .Num("OP2out_CLOCKA_1", op2out1)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("C3", c3)
        .Num("C4", c4)
        .Num("C5", c5)
        .Num("C6", c6)
        .Text("netlist", netlist)
        .Run();
    const ModulatorForm form = FormOfNetlist(netlist);
    if (!form.known)
        return {};
    const double b = form.b;
    double c = 1, out = out1;
    if (ph == form.sampling) {
        // The decision instant leaves both integrators as they are.
        c = 0;
        out = op2out1 > 0 ? 5 * b : -5 * b;
    }
    double op1, op2;
    if (out > 0) {
        const double ref = form.externalReference ? b * ref0 : 3 * b;
        op1 = op1out1 + c * (in1 * c1 - ref * c2) / c3;
        op2 = op2out1 + c * (op1out1 * c4 - ref * c5) / c6;
    } else {
        const double ref = form.externalReference ? b * ref1 : 3 * b;
        op1 = op1out1 + c * (in1 * c1 + ref * c2) / c3;
        op2 = op2out1 + c * (op1out1 * c4 + ref * c5) / c6;
    }
    return ResultText(call)
        .Value("OP1out", Clamp(op1, 4))
        .Value("OP2out", Clamp(op2, 4))
        .Value("Out", out)
        .Take();
}

std::string SarConverter16(const SimCall& call) {
    return SarStep(call, Sar::k16);
}

std::string PolarityStage52(const SimCall& call) {
    const ControlledOutput r = PolarityStage(call, kControl);
    return ResultText(call).Value("Out", r.out).Value("Invert", r.state).Take();
}

std::string InputSelector53(const SimCall& call) {
    const ControlledOutput r = InputSelector(call, kControl);
    return ResultText(call).Value("Out", r.out).Value("Select", r.state).Take();
}

std::string SampleHold67(const SimCall& call) {
    const SampleHoldOutput r = SampleHold(call, kControl);
    return ResultText(call)
        .Value("Out", r.out)
        .Value(r.mode == 1 ? "Sample" : "Pause", r.decision)
        .Value("lastSample", r.lastSample)
        .Take();
}

} // namespace kd20sim
