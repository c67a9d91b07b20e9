// The clock output and the IO cells of a chip: input cells with a chopper amplifier and an
// anti-alias filter, output cells, and the four-channel multiplexer cells.
#include "simmodels/SimModels.h"

#include <array>
#include <cmath>

namespace kd20sim {

namespace {

constexpr double kPi = 3.141592653589793;

// The anti-alias filter's corner frequencies (kHz), falling.
constexpr std::array<double, 64> kCornerLadder{
    470, 467, 463, 459, 456, 452, 448, 444, 441, 437, 433, 429, 425, 421, 417, 412,
    408, 404, 400, 395, 390, 386, 381, 376, 371, 366, 361, 355, 350, 345, 340, 334,
    329, 324, 318, 312, 306, 300, 294, 288, 282, 275, 268, 260, 252, 244, 236, 228,
    220, 212, 203, 193, 183, 172, 161, 149, 137, 123, 109, 93,  76,  56,  34,  8};

// The ladder value nearest to faa; exactly between two neighbours, the lower one.
double CornerFrequency(double faa) {
    for (std::size_t i = 0; i + 1 < kCornerLadder.size(); ++i)
        if (faa > (kCornerLadder[i] + kCornerLadder[i + 1]) / 2)
            return kCornerLadder[i];
    return kCornerLadder.back();
}

// Two inverting bilinear first-order sections in cascade at twice the sample rate.
struct FilterStep {
    double y1, y2;
};
FilterStep AntiAliasStep(double x, double s1, double s2, double faa, double sampleRate) {
    double fc = CornerFrequency(faa);
    const double fs = 2 * sampleRate;
    if (fc * 4000 > fs)
        fc = fs / 4000;
    const double w = 2 * fs * std::tan(kPi * fc * 1000 / fs);
    const double d = fs / w - 0.5;
    const double a = d / (d + 1);
    const double b = 1 / (d + 1);
    const double y1 = a * s1 - b * x;
    return {y1, a * s2 - b * y1};
}

// A pin's voltage limited to the supply range 0 .. 5 V.
double PinVoltage(double v) {
    if (v > 5)
        return 5;
    if (v < 0)
        return 0;
    return v;
}

// Options and states of the input path that every input cell shares.
struct InputPath {
    double sampleRate, g, faa, out1, a1out1;
    int diff, chop, filt;
};

void BindInputPath(InputScan& scan, InputPath& p) {
    scan.Num("Out_CLOCKA_1", p.out1)
        .Num("A1out_CLOCKA_1", p.a1out1)
        .Num("sample_rate", p.sampleRate)
        .Flag("diff", p.diff)
        .Flag("chop", p.chop)
        .Num("G", p.g)
        .Flag("filt", p.filt)
        .Num("Faa", p.faa);
}

// Chopper gain, then the filter or the direct path: the result Out, A1out.
std::string RunInputPath(const InputPath& p, double v) {
    if (p.chop == 2 || p.chop == 3) {
        const double gain = p.g > 96 ? 128 : p.g > 48 ? 64 : p.g > 24 ? 32 : 16;
        v *= gain;
    }
    double out = v;
    double a1out = 0;
    if (p.filt == 2) {
        const FilterStep f = AntiAliasStep(v, p.a1out1, p.out1, p.faa, p.sampleRate);
        a1out = f.y1;
        out = f.y2;
    }
    return ResultText().Value("Out", Clamp(out, 4)).Value("A1out", a1out).Take();
}

struct Pair {
    double pos, neg;
};

// A value to the two sides of a differential output around a common level of 2 V; values
// above 99 V carry a level for both sides (value - 100).
Pair DifferentialOutput(double x) {
    if (x > 99)
        return {x - 100, x - 100};
    if (x > 4)
        return {x > 5 ? 5 : x, 0};
    if (x < -4)
        return {0, -x > 5 ? 5 : -x};
    return {x / 2 + 2, -x / 2 + 2};
}

// The eight channel inputs of a multiplexer cell.
struct Channels {
    std::array<double, 8> in; // A pos, A neg, B pos, ..., D neg
    int pin, mux;
};

void BindChannels(InputScan& scan, Channels& ch) {
    scan.Num("In_A_pos_CLOCKA_0", ch.in[0])
        .Num("In_A_neg_CLOCKA_0", ch.in[1])
        .Num("In_B_pos_CLOCKA_0", ch.in[2])
        .Num("In_B_neg_CLOCKA_0", ch.in[3])
        .Num("In_C_pos_CLOCKA_0", ch.in[4])
        .Num("In_C_neg_CLOCKA_0", ch.in[5])
        .Num("In_D_pos_CLOCKA_0", ch.in[6])
        .Num("In_D_neg_CLOCKA_0", ch.in[7])
        .Flag("pin", ch.pin)
        .Flag("mux", ch.mux);
}

// 0 .. 3 for channel A .. D; any other mux value is D.
int ChannelIndex(int mux) {
    return (mux >= 1 && mux <= 3) ? mux - 1 : 3;
}

double ChannelInput(const Channels& ch, int diff) {
    const int k = ChannelIndex(ch.mux);
    const double pos = PinVoltage(ch.in[2 * k]);
    const double neg = PinVoltage(ch.in[2 * k + 1]);
    if (diff == 1)
        return pos - neg;
    return (ch.pin == 1 ? pos : neg) - 2;
}

double CellInput(double inPos, double inNeg, int diff) {
    const double pos = PinVoltage(inPos);
    const double neg = PinVoltage(inNeg);
    return diff == 1 ? pos - neg : pos - 2;
}

} // namespace

std::string ClockOutput(const SimCall& call) {
    int ph, use;
    double in0;
    InputScan(call).Flag("CLOCKAPHASE1", ph).Num("In_CLOCKA_0", in0).Flag("use", use).Run();
    const bool high = (use == 3 && in0 > 0) || (use == 2 && ph != 0);
    return high ? "OUTCLK 5" : "OUTCLK 0";
}

std::string InputCell(const SimCall& call) {
    InputPath p{};
    double inPos, inNeg;
    InputScan scan(call);
    scan.Num("In_pos_CLOCKA_0", inPos).Num("In_neg_CLOCKA_0", inNeg);
    BindInputPath(scan, p);
    scan.Run();
    return RunInputPath(p, CellInput(inPos, inNeg, p.diff));
}

std::string MuxInputCell(const SimCall& call) {
    InputPath p{};
    Channels ch{};
    InputScan scan(call);
    BindChannels(scan, ch);
    BindInputPath(scan, p);
    scan.Run();
    return RunInputPath(p, ChannelInput(ch, p.diff));
}

std::string InputOutputCell(const SimCall& call) {
    InputPath p{};
    double in0, inPos, inNeg;
    int mode;
    InputScan scan(call);
    scan.Num("In_CLOCKA_0", in0)
        .Num("In_pos_CLOCKA_0", inPos)
        .Num("In_neg_CLOCKA_0", inNeg)
        .Flag("mode", mode);
    BindInputPath(scan, p);
    scan.Run();
    if (mode == 2) {
        const Pair o = DifferentialOutput(in0);
        return ResultText().Value("Out_pos", o.pos).Value("Out_neg", o.neg).Take();
    }
    return RunInputPath(p, CellInput(inPos, inNeg, p.diff));
}

std::string OutputCell(const SimCall& call) {
    double in0, a1out1, a2out1, sampleRate, faa;
    int mode;
    InputScan(call)
        .Num("In_CLOCKA_0", in0)
        .Num("A1out_CLOCKA_1", a1out1)
        .Num("A2out_CLOCKA_1", a2out1)
        .Num("sample_rate", sampleRate)
        .Flag("mode", mode)
        .Num("Faa", faa)
        .Run();
    Pair o{};
    double a1out = 0, a2out = 0;
    if (mode == 2) {
        const double x = in0 > 99 ? 0 : in0;
        const FilterStep f = AntiAliasStep(x, a1out1, a2out1, faa, sampleRate);
        a1out = f.y1;
        a2out = f.y2;
        o = {Clamp(a2out / 2 + 2, 4), Clamp(-a2out / 2 + 2, 4)};
    } else if (mode == 1) {
        o = DifferentialOutput(in0);
    } else if (in0 > 99) {
        o = {in0 - 100, in0 - 100};
    } else {
        o = in0 > 0 ? Pair{5, 0} : Pair{0, 5};
    }
    return ResultText()
        .Value("Out_pos", o.pos)
        .Value("Out_neg", o.neg)
        .Value("A1out", a1out)
        .Value("A2out", a2out)
        .Take();
}

std::string MuxCell(const SimCall& call) {
    InputPath p{};
    Channels ch{};
    double in0;
    int mode;
    InputScan scan(call);
    scan.Num("In_CLOCKA_0", in0).Flag("mode", mode);
    BindChannels(scan, ch);
    BindInputPath(scan, p);
    scan.Run();
    if (mode == 2) {
        static constexpr std::array<std::string_view, 8> kNames{
            "Out_A_pos", "Out_A_neg", "Out_B_pos", "Out_B_neg",
            "Out_C_pos", "Out_C_neg", "Out_D_pos", "Out_D_neg"};
        const int k = ChannelIndex(ch.mux);
        const Pair o = DifferentialOutput(in0);
        return ResultText().Value(kNames[2 * k], o.pos).Value(kNames[2 * k + 1], o.neg).Take();
    }
    return RunInputPath(p, ChannelInput(ch, p.diff));
}

} // namespace kd20sim
