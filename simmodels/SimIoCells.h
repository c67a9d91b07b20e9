// The rules of the I/O cells that both shares of models of KD20.sim build alike: the
// anti-alias filter and its corner ladder, the chopper gain, the pin ranges, the analog and
// digital pin drives, the input path (gain, filter) and the 5 V output cell. Internal to the
// library; the cells of each share bind their own inputs and call these.
#pragma once

#include "simmodels/SimContract.h"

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

} // namespace kd20sim
