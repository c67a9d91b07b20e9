// The rules of the I/O cells that both shares of models of KD20.sim build alike: the
// anti-alias filter and its corner ladder, the chopper gain, the pin ranges, the analog and
// digital pin drives, the input path (gain, filter) and the 5 V output cell, and the input
// cells with a pick-up path and the multiplexed cells as models of input tables
// (SimInputTables.h), which the shares tell apart by the options they read. Internal to the
// library; the cells of each share bind their own inputs and call these.
#pragma once

#include "simmodels/SimContract.h"
#include "simmodels/SimInputTables.h"

#include <array>
#include <cmath>
#include <string>

namespace kd20sim {

// The anti-alias filter's corner frequencies (kHz), rising.
inline constexpr std::array<double, 64> kAntiAliasCorners{
    8,   34,  56,  76,  93,  109, 123, 137, 149, 161, 172, 183, 193, 203, 212, 220,
    228, 236, 244, 252, 260, 268, 275, 282, 288, 294, 300, 306, 312, 318, 324, 329,
    334, 340, 345, 350, 355, 361, 366, 371, 376, 381, 386, 390, 395, 400, 404, 408,
    412, 417, 421, 425, 429, 433, 437, 441, 444, 448, 452, 456, 459, 463, 467, 470};

// The corner nearest to faa (kHz); exactly between two corners, the lower one; a NaN gives
// the lowest.
inline double AntiAliasCorner(double faa) {
    for (std::size_t i = kAntiAliasCorners.size() - 1; i > 0; --i)
        if (faa > (kAntiAliasCorners[i - 1] + kAntiAliasCorners[i]) / 2)
            return kAntiAliasCorners[i];
    return kAntiAliasCorners.front();
}

// One step of the anti-alias filter: two inverting bilinear first-order sections in cascade
// at twice the sample rate (Hz), the corner limited to a quarter of that rate. a1 is the
// first section's output, out the second's.
struct AntiAliasStep {
    double a1, out;
};
// The filter's coefficients, which depend on its corner and rate only.
struct AntiAliasCoefficients {
    double a, b;
};
inline AntiAliasCoefficients AntiAliasFilterCoefficients(double faa, double sampleRate) {
    constexpr double kPi = 3.141592653589793;
    double fc = AntiAliasCorner(faa);
    const double fs = 2 * sampleRate;
    if (4000 * fc > fs)
        fc = fs / 4000;
    const double k = 2 * fs * std::tan(kPi * fc * 1000 / fs);
    const double g = fs / k - 0.5;
    return {g / (1 + g), 1 / (1 + g)};
}
inline AntiAliasStep AntiAliasFilter(double v, double a1Previous, double outPrevious,
                                     AntiAliasCoefficients c) {
    const double a1 = c.a * a1Previous - c.b * v;
    return {a1, c.a * outPrevious - c.b * a1};
}
inline AntiAliasStep AntiAliasFilter(double v, double a1Previous, double outPrevious, double faa,
                                     double sampleRate) {
    return AntiAliasFilter(v, a1Previous, outPrevious,
                           AntiAliasFilterCoefficients(faa, sampleRate));
}

// The chopper amplifier: with chop 2 or 3 the input times 16, 32, 64 or 128 by the gain
// asked (G above 24, 48, 96); any other chop passes the input.
inline double ChopperGain(double v, int chop, double g) {
    if (chop != 2 && chop != 3)
        return v;
    double factor = 16;
    if (g > 96)
        factor = 128;
    else if (g > 48)
        factor = 64;
    else if (g > 24)
        factor = 32;
    return v * factor;
}

// A pin's voltage limited to the supply range 0 .. high (a NaN passes).
inline double PinRange(double v, double high) {
    if (v > high)
        return high;
    if (v < 0)
        return 0;
    return v;
}

// The two pins of a differential pair (V).
struct Pins {
    double p = 0, n = 0;
};

// A value to the two pins around the common level mid: beyond +-threshold one pin takes the
// value (at most cap) and the other 0; an internal value above 99 forces both pins to the
// value less 100.
inline Pins AnalogDrive(double x, double threshold, double cap, double mid) {
    const auto capped = [cap](double v) { return v > cap ? cap : v; };
    if (x > 99)
        return {x - 100, x - 100};
    if (x > threshold)
        return {capped(x), 0};
    if (x < -threshold)
        return {0, capped(-x)};
    return {mid + x / 2, mid - x / 2};
}
inline Pins AnalogDrive5(double x) {
    return AnalogDrive(x, 4, 5, 2);
}
inline Pins AnalogDrive33(double x) {
    return AnalogDrive(x, 3, 3.3, 1.5);
}

// A digital level to the pins: above 0 the positive pin high, else the negative one; above
// 99 both pins the value less 100.
inline Pins DigitalDrive(double x, double high) {
    if (x > 99)
        return {x - 100, x - 100};
    if (x > 0)
        return {high, 0};
    return {0, high};
}

// The input path of the input cells on the picked-up voltage v: the chopper gain, then with
// filt 2 the anti-alias filter. The result text: Out (limited to 4 V), A1out (0 unfiltered).
// The input path's result: Out (limited to 4 V) and A1out (0 unfiltered).
struct InputPathStep {
    double out, a1;
};
inline InputPathStep RunInputPathOn(double v, int chop, double g, int filt, AntiAliasCoefficients c,
                                    double a1Previous, double outPrevious) {
    v = ChopperGain(v, chop, g);
    double out = v, a1 = 0;
    if (filt == 2) {
        const AntiAliasStep s = AntiAliasFilter(v, a1Previous, outPrevious, c);
        out = s.out;
        a1 = s.a1;
    }
    return {Clamp(out, 4), a1};
}
inline std::string InputPathText(const SimCall& call, double v, int chop, double g, int filt,
                                 double faa, double sampleRate, double a1Previous,
                                 double outPrevious) {
    // The coefficients are worked out only where the filter runs.
    const AntiAliasCoefficients c =
        filt == 2 ? AntiAliasFilterCoefficients(faa, sampleRate) : AntiAliasCoefficients{};
    const InputPathStep r = RunInputPathOn(v, chop, g, filt, c, a1Previous, outPrevious);
    return ResultText(call).Value("Out", r.out).Value("A1out", r.a1).Take();
}

// The 5 V output cell: mode 2 filters In (0 for an internal value above 99) and drives the
// result around 2 V, each pin limited to 4 V; mode 1 drives In as an analog value; any other
// mode as a digital one.
struct OutputDrive {
    Pins pins;
    double a1 = 0, a2 = 0; // the filter's sections (0 unfiltered)
};
inline OutputDrive DriveOutputCell(double in0, int mode, double a1Previous, double a2Previous,
                                   AntiAliasCoefficients c) {
    OutputDrive d;
    if (mode == 2) {
        const double x = in0 > 99 ? 0.0 : in0;
        const AntiAliasStep s = AntiAliasFilter(x, a1Previous, a2Previous, c);
        d.a1 = s.a1;
        d.a2 = s.out;
        d.pins = {Clamp(2 + d.a2 / 2, 4), Clamp(2 - d.a2 / 2, 4)};
    } else if (mode == 1) {
        d.pins = AnalogDrive5(in0);
    } else {
        d.pins = DigitalDrive(in0, 5);
    }
    return d;
}
inline OutputDrive DriveOutputCell(double in0, int mode, double a1Previous, double a2Previous,
                                   double faa, double sampleRate) {
    // The coefficients are worked out only where the filter runs.
    if (mode != 2)
        return DriveOutputCell(in0, mode, a1Previous, a2Previous, AntiAliasCoefficients{});
    return DriveOutputCell(in0, mode, a1Previous, a2Previous,
                           AntiAliasFilterCoefficients(faa, sampleRate));
}
inline std::string OutputDriveText(const SimCall& call, const OutputDrive& d) {
    return ResultText(call)
        .Value("Out_pos", d.pins.p)
        .Value("Out_neg", d.pins.n)
        .Value("A1out", d.a1)
        .Value("A2out", d.a2)
        .Take();
}

// ---- the cells with a pick-up path --------------------------------------------------------

// The channel (0 .. 3 for A .. D) that "mux" picks; any other value is D. The multiplexed
// cells write channel k's pins as outputs 2k and 2k + 1 of their tables.
inline int ChannelOf(int mux) {
    return (mux >= 1 && mux <= 3) ? mux - 1 : 3;
}

// The eight pins of the multiplexed cells, as a base of their inputs.
struct EightPins {
    double posA, negA, posB, negB, posC, negC, posD, negD;
};
template <typename In>
constexpr auto EightPinInputs() {
    return std::array{NumberInput<In>("In_A_pos_CLOCKA_0", &In::posA),
                      NumberInput<In>("In_A_neg_CLOCKA_0", &In::negA),
                      NumberInput<In>("In_B_pos_CLOCKA_0", &In::posB),
                      NumberInput<In>("In_B_neg_CLOCKA_0", &In::negB),
                      NumberInput<In>("In_C_pos_CLOCKA_0", &In::posC),
                      NumberInput<In>("In_C_neg_CLOCKA_0", &In::negC),
                      NumberInput<In>("In_D_pos_CLOCKA_0", &In::posD),
                      NumberInput<In>("In_D_neg_CLOCKA_0", &In::negD)};
}
// The pins of channel k (0 .. 3).
inline Pins ChannelPins(const EightPins& e, int k) {
    switch (k) {
    case 0:
        return {e.posA, e.negA};
    case 1:
        return {e.posB, e.negB};
    case 2:
        return {e.posC, e.negC};
    default:
        return {e.posD, e.negD};
    }
}
// The outputs of a channel's pins, then the cell's further outputs.
inline constexpr OutputField kChannelOutputs[] = {{"Out_A_pos"}, {"Out_A_neg"}, {"Out_B_pos"},
                                                  {"Out_B_neg"}, {"Out_C_pos"}, {"Out_C_neg"},
                                                  {"Out_D_pos"}, {"Out_D_neg"}};
inline unsigned ChannelBits(int mux) {
    return 3u << (2 * ChannelOf(mux));
}

// The pick-up path of the input cells on the two pins (each limited to 0 .. 5 V): their
// difference, or with diff other than 1 the pin that "pin" 1 (positive) or any other
// (negative) picks against 2 V; then the input path. Out and A1out.
inline unsigned RunPickUp(double pos, double neg, int diff, int pin, int chop, double g, int filt,
                          AntiAliasCoefficients filter, double a1Previous, double outPrevious,
                          double* out) {
    pos = PinRange(pos, 5);
    neg = PinRange(neg, 5);
    const double v = diff == 1 ? pos - neg : (pin == 1 ? pos : neg) - 2;
    const InputPathStep r = RunInputPathOn(v, chop, g, filt, filter, a1Previous, outPrevious);
    out[0] = r.out;
    out[1] = r.a1;
    return 3;
}
// The coefficients only where the filter runs.
inline AntiAliasCoefficients PickUpFilter(int filt, double faa, double sampleRate) {
    return filt == 2 ? AntiAliasFilterCoefficients(faa, sampleRate) : AntiAliasCoefficients{};
}

inline unsigned PutPins(const Pins& pins, double* out) {
    out[0] = pins.p;
    out[1] = pins.n;
    return 3;
}

// The options of a pick-up path and the previous outputs its filter reads.
template <typename In>
constexpr auto PickUpInputs() {
    return std::array{NumberInput<In>("sample_rate", &In::sampleRate),
                      NumberInput<In>("Out_CLOCKA_1", &In::out1),
                      NumberInput<In>("Faa", &In::faa),
                      NumberInput<In>("G", &In::g),
                      NumberInput<In>("A1out_CLOCKA_1", &In::a1Previous),
                      FlagInput<In>("diff", &In::diff),
                      FlagInput<In>("chop", &In::chop),
                      FlagInput<In>("filt", &In::filt)};
}
// The options that drive a cell's pins instead: "mode" 2 drives In as an analog value, and
// "status" 2 (where a cell reads it) leaves the pins at 0 V. A cell that reads neither only
// picks up.
template <typename In, bool Mode, bool Status>
constexpr auto DriveInputs() {
    if constexpr (Mode && Status)
        return std::array{NumberInput<In>("In_CLOCKA_0", &In::in0),
                          FlagInput<In>("mode", &In::mode), FlagInput<In>("status", &In::status)};
    else if constexpr (Mode)
        return std::array{NumberInput<In>("In_CLOCKA_0", &In::in0),
                          FlagInput<In>("mode", &In::mode)};
    else
        return std::array<InputField<In>, 0>{};
}
// The fields of both; a cell's options that it does not read stay 0.
struct PickUpFields {
    int mode, status, diff, chop, filt;
    double sampleRate, in0, out1, faa, g, a1Previous;
    AntiAliasCoefficients filter;
};

// An input cell on one pin pair (single-ended, it picks the positive pin), which with a mode
// drives its pins instead.
template <bool Mode, bool Status>
struct InputOutputCellModel {
    struct In : PickUpFields {
        double pos, neg;
    };
    static constexpr auto kInputs =
        Concat(Concat(DriveInputs<In, Mode, Status>(),
                      std::array{NumberInput<In>("In_pos_CLOCKA_0", &In::pos),
                                 NumberInput<In>("In_neg_CLOCKA_0", &In::neg)}),
               PickUpInputs<In>());
    static constexpr OutputField kOutputs[] = {{"Out_pos"}, {"Out_neg"}, {"Out"}, {"A1out"}};
    static void Derive(In& s) { s.filter = PickUpFilter(s.filt, s.faa, s.sampleRate); }
    static unsigned Possible(const In& s) { return s.mode == 2 ? 3u : 12u; }
    static unsigned Step(const In& s, double* out) {
        if (s.mode == 2)
            return PutPins(s.status == 2 ? Pins{} : AnalogDrive5(s.in0), out);
        return RunPickUp(s.pos, s.neg, s.diff, 1, s.chop, s.g, s.filt, s.filter, s.a1Previous,
                         s.out1, out + 2)
               << 2;
    }
};

// An input cell on the four channels' pins, which with a mode drives the picked channel's pins
// instead.
template <bool Mode, bool Status>
struct MuxCellModel {
    struct In : EightPins, PickUpFields {
        int mux, pin;
    };
    static constexpr auto kInputs =
        Concat(Concat(Concat(EightPinInputs<In>(), std::array{FlagInput<In>("mux", &In::mux),
                                                              FlagInput<In>("pin", &In::pin)}),
                      PickUpInputs<In>()),
               DriveInputs<In, Mode, Status>());
    static constexpr auto kOutputs = [] {
        std::array<OutputField, 10> o{};
        for (std::size_t j = 0; j < 8; ++j)
            o[j] = kChannelOutputs[j];
        o[8] = {"Out"};
        o[9] = {"A1out"};
        return o;
    }();
    static void Derive(In& s) { s.filter = PickUpFilter(s.filt, s.faa, s.sampleRate); }
    static unsigned Possible(const In& s) { return s.mode == 2 ? ChannelBits(s.mux) : 3u << 8; }
    static unsigned Step(const In& s, double* out) {
        const int k = ChannelOf(s.mux);
        if (s.mode == 2)
            return PutPins(s.status == 2 ? Pins{} : AnalogDrive5(s.in0), out + 2 * k) << (2 * k);
        const Pins pins = ChannelPins(s, k);
        return RunPickUp(pins.p, pins.n, s.diff, s.pin, s.chop, s.g, s.filt, s.filter, s.a1Previous,
                         s.out1, out + 8)
               << 8;
    }
};

} // namespace kd20sim
