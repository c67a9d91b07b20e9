// Models that turn on a comparison: comparators with hysteresis, second-order modulators,
// the successive-approximation converter on clock B, the comparator-controlled gain and input
// selector, and the comparator-triggered sample-and-hold.
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

#include <array>
#include <cstdint>

namespace kd20sim {

namespace {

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

// The comparator decisions of ids 52, 53 and 67: +-5 by the first-form threshold and `inv`.
double ControlLevel(int ctrl, int inv, double control1, double reference1, double c1, double c2,
                    double vref) {
    const double threshold = ThresholdFirst(ctrl, reference1, InternalReference(c2, c1, vref));
    return ComparatorLevel(control1 > threshold, inv, 5);
}

// Integer arithmetic of the converter registers, wrapping like the 32-bit registers they are.
int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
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
    return ResultText().Value("Out", out).Value("OutState", st).Take();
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
    return ResultText().Value("Out", out).Value("OutState", st).Take();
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
    return ResultText()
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
    return ResultText()
        .Value("OP1out", Clamp(op1, 4))
        .Value("OP2out", Clamp(op2, 4))
        .Value("Out", out)
        .Take();
}

std::string SarConverter16(const SimCall& call) {
    int ph, phB, countB1, countB2, nextB1, nextB2, thisbitB2;
    double inB2, outB1;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Flag("CLOCKBPHASE1", phB)
        .Num("In_CLOCKB_2", inB2)
        .Num("Out_CLOCKB_1", outB1)
        .Flag("count_CLOCKB_1", countB1)
        .Flag("count_CLOCKB_2", countB2)
        .Flag("nextcode_CLOCKB_1", nextB1)
        .Flag("nextcode_CLOCKB_2", nextB2)
        .Flag("thisbit_CLOCKB_2", thisbitB2)
        .Run();
    // The output packs the busy flag and the latest bit: 105 busy/1, 5 busy/0, -5 idle/1,
    // 100 idle/0; 5 and 100 (the only values in 4 .. 100.5) carry bit 0.
    const int lastBit = (4 < outB1 && outB1 < 100.5) ? 0 : 1;
    int32_t count, nextcode = 0, thisbit = 0;
    int busy, bit;
    if (ph == 0 && countB2 != 1) {
        count = 9;
        busy = 0;
        bit = lastBit;
    } else if (phB != 0) {
        count = Wrap(int64_t{countB2} - 1);
        busy = 1;
        bit = lastBit;
        if (count == 8) {
            busy = 0;
        } else if (count == 7) {
            // The sign step.
            thisbit = 64;
            bit = inB2 > 0 ? 1 : 0;
            nextcode = bit ? 64 : -64;
        } else {
            thisbit = thisbitB2 / 2;
            bit = nextB2 * 0.0234375 < inB2 ? 1 : 0;
            nextcode = Wrap(bit ? int64_t{nextB2} + thisbit : int64_t{nextB2} - thisbit);
        }
    } else {
        count = countB1;
        nextcode = nextB1;
        bit = lastBit;
        busy = count != 8 ? 1 : 0;
    }
    const double out = busy ? (bit ? 105 : 5) : (bit ? -5 : 100);
    return ResultText()
        .Value("Out", out)
        .Integer("count", count)
        .Integer("nextcode", nextcode)
        .Integer("thisbit", thisbit)
        .Take();
}

std::string PolarityStage52(const SimCall& call) {
    int ph, ctrl, inv, outp, type;
    double control1, reference1, in0, in1, invert1, out1, cin, cout, cint, c1, c2, vref;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Control_CLOCKA_1", control1)
        .Num("Reference_CLOCKA_1", reference1)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Invert_CLOCKA_1", invert1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Num("Cint", cint)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("vref", vref)
        .Flag("ctrl", ctrl)
        .Flag("inv", inv)
        .Flag("outp", outp)
        .Flag("type", type)
        .Run();
    const int hp = outp == 2 ? 1 : 0;
    double out, iv;
    if (ph == hp) {
        out = type == 1 ? 0 : out1;
        iv = ControlLevel(ctrl, inv, control1, reference1, c1, c2, vref);
    } else {
        iv = invert1;
        const double x = invert1 > 0 ? -in0 : in1;
        out = type == 1 ? cin * x / cout : (out1 * cint + cin * x) / (cint + cout);
        out = Clamp(out, 4);
    }
    return ResultText().Value("Out", out).Value("Invert", iv).Take();
}

std::string InputSelector53(const SimCall& call) {
    int ph, ctrl, inv, outp, type;
    double control1, reference1, i10, i11, i20, i21, select1, out1;
    double cin1, cin2, cout, cint, c1, c2, g1, g2, vref;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Control_CLOCKA_1", control1)
        .Num("Reference_CLOCKA_1", reference1)
        .Num("Input1_CLOCKA_0", i10)
        .Num("Input1_CLOCKA_1", i11)
        .Num("Input2_CLOCKA_0", i20)
        .Num("Input2_CLOCKA_1", i21)
        .Num("Select_CLOCKA_1", select1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin1", cin1)
        .Num("Cin2", cin2)
        .Num("Cout", cout)
        .Num("Cint", cint)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("G1", g1)
        .Num("G2", g2)
        .Num("vref", vref)
        .Flag("ctrl", ctrl)
        .Flag("inv", inv)
        .Flag("outp", outp)
        .Flag("type", type)
        .Run();
    const int hp = outp == 2 ? 1 : 0;
    double out, sel;
    if (ph == hp) {
        out = type == 1 ? 0 : out1;
        sel = ControlLevel(ctrl, inv, control1, reference1, c1, c2, vref);
    } else {
        sel = select1;
        double u1 = 0, u2 = 0;
        if (select1 > 0)
            u1 = g1 > 0 ? i11 : -i10;
        else
            u2 = g2 > 0 ? i21 : -i20;
        out = type == 1 ? (u1 * cin1 + u2 * cin2) / cout
                        : (out1 * cint + u1 * cin1 + u2 * cin2) / (cint + cout);
        out = Clamp(out, 4);
    }
    return ResultText().Value("Out", out).Value("Select", sel).Take();
}

std::string SampleHold67(const SimCall& call) {
    int ph, mode, ctrl, inv, isp;
    double in0, in1, control1, reference1, out1, sample1, pause1, lastSample1, c1, c2, vref;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Control_CLOCKA_1", control1)
        .Num("Reference_CLOCKA_1", reference1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Sample_CLOCKA_1", sample1)
        .Num("Pause_CLOCKA_1", pause1)
        .Num("lastSample_CLOCKA_1", lastSample1)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("vref", vref)
        .Flag("mode", mode)
        .Flag("ctrl", ctrl)
        .Flag("inv", inv)
        .Flag("isp", isp)
        .Run();
    const int hp = isp == 2 ? 0 : 1;
    const double a = ph == hp ? (mode == 1 ? sample1 : pause1)
                              : ControlLevel(ctrl, inv, control1, reference1, c1, c2, vref);
    if (mode == 1) {
        double ls, out;
        if (a > 0) {
            ls = in0;
            out = out1;
        } else {
            ls = lastSample1;
            out = Clamp(lastSample1, 4);
        }
        return ResultText().Value("Out", out).Value("Sample", a).Value("lastSample", ls).Take();
    }
    const double out = (a > 0 || ph != hp) ? out1 : Clamp(in1, 4);
    return ResultText().Value("Out", out).Value("Pause", a).Value("lastSample", 0.0).Take();
}

} // namespace kd20sim
