// The I/O cells of the second share of models: output, input and two-way cells of the 5 V
// and 3.3 V pin ranges, digital output pins, and the empty model (ids 138 to 151). The cells
// compute at every call; phase flags only serve as signals.
#include "simmodels/SimIoCells.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

#include <array>
#include <cmath>

namespace kd20sim {

namespace {

// The 3.3 V split of a difference, which is limited to +-3 first.
Pins Split(double& d) {
    d = Clamp(d, 3);
    return {1.5 + d / 2, 1.5 - d / 2};
}

double DecadeGain(double v, int chopgain) {
    double factor = 1;
    switch (chopgain) {
    case 2:
        factor = 3.162278;
        break;
    case 3:
        factor = 10;
        break;
    case 4:
        factor = 31.62278;
        break;
    case 5:
        factor = 100;
        break;
    case 6:
        factor = 316.2278;
        break;
    case 7:
        factor = 1000;
        break;
    default:
        break;
    }
    return Clamp(v * factor, 3);
}

std::string PinText(const SimCall& call, const Pins& pins) {
    return ResultText(call).Value("Out_pos", pins.p).Value("Out_neg", pins.n).Take();
}

// The labels of the four channels of the multiplexed cells, by "mux".
struct Channel {
    int index; // 0 .. 3
    const char* pos;
    const char* neg;
};
Channel ChannelOf(int mux) {
    static constexpr Channel kChannels[] = {{0, "Out_A_pos", "Out_A_neg"},
                                            {1, "Out_B_pos", "Out_B_neg"},
                                            {2, "Out_C_pos", "Out_C_neg"},
                                            {3, "Out_D_pos", "Out_D_neg"}};
    return kChannels[(mux >= 1 && mux <= 3) ? mux - 1 : 3];
}

struct EightPins {
    double pos[4], neg[4];
};
InputScan& BindEightPins(InputScan& scan, EightPins& pins) {
    static constexpr SimName kPos[] = {"In_A_pos_CLOCKA_0", "In_B_pos_CLOCKA_0",
                                       "In_C_pos_CLOCKA_0", "In_D_pos_CLOCKA_0"};
    static constexpr SimName kNeg[] = {"In_A_neg_CLOCKA_0", "In_B_neg_CLOCKA_0",
                                       "In_C_neg_CLOCKA_0", "In_D_neg_CLOCKA_0"};
    for (int c = 0; c < 4; ++c)
        scan.Num(kPos[c], pins.pos[c]).Num(kNeg[c], pins.neg[c]);
    return scan;
}

// The input cells with pick-up, gain and filter (139 with four channels, 140 with one).
struct PickUp {
    double pos, neg;
    int diff, pin, chop, filt;
    double g, faa, sampleRate, a1Previous, outPrevious;
};
std::string InputPath(const SimCall& call, const PickUp& u) {
    const double pos = PinRange(u.pos, 5), neg = PinRange(u.neg, 5);
    const double v = u.diff == 1 ? pos - neg : (u.pin == 1 ? pos : neg) - 2;
    return InputPathText(call, v, u.chop, u.g, u.filt, u.faa, u.sampleRate, u.a1Previous,
                         u.outPrevious);
}

// The single-ended digital level of one pin of the 3.3 V cells.
double SingleEndedLevel(int source, int polarity, double signal, int phase, double source3) {
    double level = 0;
    if (source == 2)
        level = signal > 0 ? 3.3 : 0;
    else if (source == 1)
        level = phase != 0 ? 3.3 : 0;
    else if (source == 3)
        level = source3;
    if (polarity == 2)
        level = std::fabs(level - 3.3);
    return level;
}

// The two-way cells of the 3.3 V range (145, 146 with the decade gain in mode 5).
std::string TwoWayCell(const SimCall& call, bool decade) {
    int ph, mode, type, isp, wires, chopgain = 0;
    double pos0, pos1, neg0, neg1, in0, in1, outPos1, outNeg1, out1;
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("In_pos_CLOCKA_0", pos0)
        .Num("In_pos_CLOCKA_1", pos1)
        .Num("In_neg_CLOCKA_0", neg0)
        .Num("In_neg_CLOCKA_1", neg1)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_pos_CLOCKA_1", outPos1)
        .Num("Out_neg_CLOCKA_1", outNeg1)
        .Num("Out_CLOCKA_1", out1)
        .Flag("mode", mode)
        .Flag("type", type)
        .Flag("isp", isp)
        .Flag("wires", wires);
    if (decade)
        scan.Flag("chopgain", chopgain);
    scan.Run();
    pos0 = PinRange(pos0, 3.3);
    neg0 = PinRange(neg0, 3.3);
    const bool sampling = ph == isp - 1;
    Pins pins;
    double o = 0;
    switch (mode) {
    case 1:
        return ResultText(call)
            .Literal("Out_pos 0", "Out_pos", 0)
            .Literal(" Out_neg 0", "Out_neg", 0)
            .Take();
    case 2:
        if (type == 1) {
            o = pos0 - neg0;
        } else {
            if (type != 2)
                o = pos0 - neg0;
            else if (!sampling)
                o = out1;
            else if (wires == 1)
                o = pos1 - neg1;
            else if (wires == 2)
                o = neg1 - pos1;
            else if (wires == 3)
                o = pos1 - 1.5;
            else
                o = neg1 - 1.5;
            pins = Split(o);
        }
        return ResultText(call)
            .Value("Out_pos", pins.p)
            .Value("Out_neg", pins.n)
            .Value("Out", o)
            .Take();
    case 4:
        o = pos0 - neg0;
        return PinText(call, Split(o));
    case 3:
        if (type == 1) {
            pins = AnalogDrive33(in0);
        } else if (type == 2) {
            double d = sampling ? (in1 > 99 ? 0.0 : in1) : outPos1 - outNeg1;
            pins = Split(d);
        } else if (type == 3) {
            pins = {1.5, 1.5};
        } else {
            pins = DigitalDrive(in0, 3.3);
        }
        return PinText(call, pins);
    case 5:
        if (decade) {
            o = DecadeGain(pos0 - neg0, chopgain);
            return ResultText(call).Value("Out_pos", 0).Value("Out_neg", 0).Value("Out", o).Take();
        }
        return {};
    default:
        return {};
    }
}

// The cells with two digital or one differential pin pair of the 3.3 V range (147, 148 with
// the decade gain in mode 4).
std::string PinPairCell(const SimCall& call, bool decade) {
    int ph, phB, mode, type, seTop, polTop, seBottom, polBottom, chopgain = 0;
    double pos, neg, in0, in1, in2;
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Flag("CLOCKBPHASE1", phB)
        .Num("In_pos_CLOCKA_0", pos)
        .Num("In_neg_CLOCKA_0", neg)
        .Num("In_CLOCKA_0", in0)
        .Num("In1_CLOCKA_0", in1)
        .Num("In2_CLOCKA_0", in2)
        .Flag("mode", mode)
        .Flag("type", type)
        .Flag("se_top", seTop)
        .Flag("pol_top", polTop)
        .Flag("se_bottom", seBottom)
        .Flag("pol_bottom", polBottom);
    if (decade)
        scan.Flag("chopgain", chopgain);
    scan.Run();
    pos = PinRange(pos, 3.3);
    neg = PinRange(neg, 3.3);
    switch (mode) {
    case 1:
        return ResultText(call)
            .Literal("Out_pos 0", "Out_pos", 0)
            .Literal(" Out_neg 0", "Out_neg", 0)
            .Take();
    case 2:
        if (type == 1)
            return ResultText(call).Value("Out", pos - neg).Take();
        return ResultText(call)
            .Value("Out1", pos > 1.5 ? 3.3 : 0.0)
            .Value("Out2", neg > 1.5 ? 3.3 : 0.0)
            .Take();
    case 3:
        if (type == 1)
            return PinText(call, AnalogDrive33(in0));
        if (type == 2)
            return PinText(call, {SingleEndedLevel(seTop, polTop, in1, ph, 0),
                                  SingleEndedLevel(seBottom, polBottom, in2, phB, 0)});
        return PinText(call, {1.5, 1.5});
    case 4:
        if (decade)
            return ResultText(call).Value("Out", DecadeGain(pos - neg, chopgain)).Take();
        return {};
    default:
        return {};
    }
}

// The output level of the single-pin cells, "type" 1.
double SinglePinLevel(double in0) {
    if (in0 > 99)
        return in0 - 100;
    if (in0 > 1.8)
        return 3.3;
    if (in0 < -1.5)
        return 0;
    return in0 + 1.5;
}

// The digital input level of a single pin, relative to the mid-level 1.5.
double DigitalInput(double v) {
    return v > 1.5 ? 1.8 : -1.5;
}

} // namespace

std::string OutputCell138(const SimCall& call) {
    int status, mode;
    double sampleRate, in0, faa, a1Previous, a2Previous;
    InputScan(call)
        .Num("sample_rate", sampleRate)
        .Num("In_CLOCKA_0", in0)
        .Num("Faa", faa)
        .Num("A1out_CLOCKA_1", a1Previous)
        .Num("A2out_CLOCKA_1", a2Previous)
        .Flag("status", status)
        .Flag("mode", mode)
        .Run();
    return OutputDriveText(
        call, status == 1 ? DriveOutputCell(in0, mode, a1Previous, a2Previous, faa, sampleRate)
                          : OutputDrive{});
}

std::string MuxCell139(const SimCall& call) {
    int mode, status, mux, diff, pin, chop, filt;
    double sampleRate, in0, out1, faa, g, a1Previous;
    EightPins eight{};
    InputScan scan(call);
    scan.Num("sample_rate", sampleRate)
        .Num("In_CLOCKA_0", in0)
        .Num("Out_CLOCKA_1", out1)
        .Num("Faa", faa)
        .Num("G", g)
        .Num("A1out_CLOCKA_1", a1Previous)
        .Flag("mode", mode)
        .Flag("status", status)
        .Flag("mux", mux)
        .Flag("diff", diff)
        .Flag("pin", pin)
        .Flag("chop", chop)
        .Flag("filt", filt);
    BindEightPins(scan, eight).Run();
    const Channel channel = ChannelOf(mux);
    if (mode == 2) {
        const Pins pins = status == 2 ? Pins{} : AnalogDrive5(in0);
        return ResultText(call).Value(channel.pos, pins.p).Value(channel.neg, pins.n).Take();
    }
    return InputPath(call, {eight.pos[channel.index], eight.neg[channel.index], diff, pin, chop,
                            filt, g, faa, sampleRate, a1Previous, out1});
}

std::string InputOutputCell140(const SimCall& call) {
    int mode, status, diff, chop, filt;
    double sampleRate, in0, pos, neg, out1, faa, g, a1Previous;
    InputScan(call)
        .Num("sample_rate", sampleRate)
        .Num("In_CLOCKA_0", in0)
        .Num("In_pos_CLOCKA_0", pos)
        .Num("In_neg_CLOCKA_0", neg)
        .Num("Out_CLOCKA_1", out1)
        .Num("Faa", faa)
        .Num("G", g)
        .Num("A1out_CLOCKA_1", a1Previous)
        .Flag("mode", mode)
        .Flag("status", status)
        .Flag("diff", diff)
        .Flag("chop", chop)
        .Flag("filt", filt)
        .Run();
    if (mode == 2)
        return PinText(call, status == 2 ? Pins{} : AnalogDrive5(in0));
    // Single-ended pick-up always takes the positive pin.
    return InputPath(call, {pos, neg, diff, 1, chop, filt, g, faa, sampleRate, a1Previous, out1});
}

std::string MuxCell141(const SimCall& call) {
    int mode, mux;
    double in0;
    EightPins eight{};
    InputScan scan(call);
    scan.Num("In_CLOCKA_0", in0).Flag("mode", mode).Flag("mux", mux);
    BindEightPins(scan, eight).Run();
    const Channel channel = ChannelOf(mux);
    if (mode == 2) {
        const Pins pins = AnalogDrive5(in0);
        return ResultText(call).Value(channel.pos, pins.p).Value(channel.neg, pins.n).Take();
    }
    const double o = PinRange(eight.pos[channel.index], 5) - PinRange(eight.neg[channel.index], 5);
    return ResultText(call).Value("Out", Clamp(o, 4)).Take();
}

std::string InputOutputCell142(const SimCall& call) {
    int mode;
    double in0, pos, neg;
    InputScan(call)
        .Num("In_CLOCKA_0", in0)
        .Num("In_pos_CLOCKA_0", pos)
        .Num("In_neg_CLOCKA_0", neg)
        .Flag("mode", mode)
        .Run();
    if (mode == 2)
        return PinText(call, AnalogDrive5(in0));
    return ResultText(call).Value("Out", Clamp(PinRange(pos, 5) - PinRange(neg, 5), 4)).Take();
}

std::string OutputCell143(const SimCall& call) {
    int mode;
    double in0;
    InputScan(call).Num("In_CLOCKA_0", in0).Flag("mode", mode).Run();
    return PinText(call, mode == 1 ? AnalogDrive5(in0) : DigitalDrive(in0, 5));
}

std::string DigitalOutputs144(const SimCall& call) {
    int ph, phB, phC, dout1, pol1, dout2, pol2;
    double in1, in2, in3;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Flag("CLOCKBPHASE1", phB)
        .Flag("CLOCKCPHASE1", phC)
        .Num("In1_CLOCKA_0", in1)
        .Num("In2_CLOCKB_0", in2)
        .Num("In3_CLOCKC_0", in3)
        .Flag("dout1", dout1)
        .Flag("pol_dout1", pol1)
        .Flag("dout2", dout2)
        .Flag("pol_dout2", pol2)
        .Run();
    const auto level = [](int source, int polarity, double signal, int phase) {
        double l = 0;
        if (source == 2)
            l = signal > 0 ? 3.3 : 0;
        else if (source == 3)
            l = phase != 0 ? 3.3 : 0;
        else if (source == 5)
            l = 3.3;
        if (polarity == 2 && source != 1)
            l = std::fabs(l - 3.3);
        return l;
    };
    return ResultText(call)
        .Value("Dout1", level(dout1, pol1, in1, ph))
        .Value("Dout2", level(dout2, pol2, in2, phB))
        .Take();
}

std::string TwoWayCell145(const SimCall& call) {
    return TwoWayCell(call, false);
}

std::string TwoWayCell146(const SimCall& call) {
    return TwoWayCell(call, true);
}

std::string PinPairCell147(const SimCall& call) {
    return PinPairCell(call, false);
}

std::string PinPairCell148(const SimCall& call) {
    return PinPairCell(call, true);
}

std::string SinglePinCell149(const SimCall& call) {
    int mode, type;
    double input, in0;
    InputScan(call)
        .Num("Input_CLOCKA_0", input)
        .Num("In_CLOCKA_0", in0)
        .Flag("mode", mode)
        .Flag("type", type)
        .Run();
    if (mode == 1)
        return ResultText(call).Literal("  ").Take();
    if (mode == 2) {
        const double v = PinRange(input, 3.3);
        return ResultText(call).LiteralValue(" Out ", type == 1 ? v - 1.5 : DigitalInput(v)).Take();
    }
    double level = 1.5;
    if (type == 1)
        level = SinglePinLevel(in0);
    else if (type == 3)
        level = in0 > 99 ? in0 - 100 : (in0 > 1.5 ? 3.3 : 0.0);
    return ResultText(call).LiteralValue(" Output ", level).Take();
}

std::string SinglePinPair150(const SimCall& call) {
    int ph, phB, mode, type, seTop, polTop, seBottom, polBottom;
    double input, input1, input2, in0, in1, in2;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Flag("CLOCKBPHASE1", phB)
        .Num("Input_CLOCKA_0", input)
        .Num("Input1_CLOCKA_0", input1)
        .Num("Input2_CLOCKA_0", input2)
        .Num("In_CLOCKA_0", in0)
        .Num("In1_CLOCKA_0", in1)
        .Num("In2_CLOCKA_0", in2)
        .Flag("mode", mode)
        .Flag("type", type)
        .Flag("se_top", seTop)
        .Flag("pol_top", polTop)
        .Flag("se_bottom", seBottom)
        .Flag("pol_bottom", polBottom)
        .Run();
    switch (mode) {
    case 1:
        return ResultText(call).Literal("  ").Take();
    case 2:
        if (type == 1)
            return ResultText(call).Value("Out", PinRange(input, 3.3) - 1.5).Take();
        return ResultText(call)
            .Value("Out1", DigitalInput(input1))
            .Value("Out2", DigitalInput(input2))
            .Take();
    case 3:
        if (type == 1)
            return ResultText(call).LiteralValue(" Output ", SinglePinLevel(in0)).Take();
        if (type == 2)
            return ResultText(call)
                .Value("Output1", SingleEndedLevel(seTop, polTop, in1, ph, 3.3))
                .Value("Output2", SingleEndedLevel(seBottom, polBottom, in2, phB, 3.3))
                .Take();
        return ResultText(call).Literal("Output 1.5", "Output", 1.5).Take();
    default:
        return {};
    }
}

std::string EmptyModel151(const SimCall& call) {
    return ResultText(call).Literal(" ").Take();
}

} // namespace kd20sim
