// The library's first-order filter modules of each family in a simulation run: a sine on the
// chip's first input cell into FilterBilinear or FilterLowFreqBilinear, compiled and
// interpreted; the output's phasor over the input's at the CAM's pins against the first-order
// response of the corner and gain that its dialog realised, with the sign of its polarity: the
// low pass non-inverting and inverting, the high pass inverting (its polarity option is the low
// pass's only); and a CAM on chips of different clocks, realising for its chip's clock.
#include "simulator/tests/SineResponseFixture.h"

#include <cmath>
#include <complex>

namespace {

using Complex = std::complex<double>;

double RealisedValue(const CAMg& cam, const std::string& name) {
    std::string text;
    cam.GetStringVariable(name + "_realizedString", text);
    return std::atof(text.c_str());
}

class BilinearResponseTest : public SineResponseTest {
protected:
    // The module on a new chip of the family, its options (choices from 0) and its corner at
    // 1/`ratio` of its clock A, a sine on the input cell; returns the CAM's clock A (Hz), which
    // it took from its chip when placed.
    double Build(const SineFamily& family, const std::string& module, int filt, int pol,
                 double ratio, double gain) {
        sheet->ClearCircuit();
        chip* c = sheet->NewChipAt(GetChipTypeFromName(family.part), 0, 0);
        cam = AddCamFromFile(*sheet, *c,
                             std::string(KV_SOURCE_DIR) + "/Libraries/" + family.library + "/" +
                                 module + ".cam",
                             14, 8, "Bilinear1");
        const double clock = cam->clockFrequencies[0];
        fastestClockHz = clock; // the chip's clocks as they come, the fastest to the CAM
        AcceptParameters(*cam, {{"Fc", clock / ratio / 1000}, {"Gain", gain}},
                         {{"filt", filt}, {"pol", pol}});
        CAMg* in = FindIOCell(*c, family.inputCell);
        EXPECT_TRUE(in);
        Connect(PinOf(*in, "Vout"), PinOf(*cam, "In"));
        DriveWithSine(PinOf(*in, "Vpin"), *cam, 0.25);
        return clock;
    }

    CAMg* cam = nullptr;
};

} // namespace

// Each family's low pass of gain 2 with its corner at 1/400 of its clock, non-inverting and
// inverting, and its high pass of gain 0.5, of both first-order modules: at a fifth of the corner,
// at the corner and at five times the corner, the response of a first-order section of the realised
// corner and gain with the polarity's sign, within 1 % of the gain (the sampled stage's own
// departure from it stays below 0.4 %). The high pass is asked for "Non-inverting" and still
// inverts.
TEST_F(BilinearResponseTest, TheLowPassOfEitherPolarityAndTheHighPassSimulateAsRealised) {
    struct Case {
        int filt, pol; // choices from 0
        double gain, sign;
        const char* netlist;
    };
    const Case cases[] = {
        {0, 1, 2.0, +1, "lowpass_non"},
        {0, 0, 2.0, -1, "lowpass"},
        {1, 1, 0.5, -1, "highpass"},
    };
    for (const SineFamily& family : kSineFamilies) {
        for (const char* module : {"FilterBilinear", "FilterLowFreqBilinear"}) {
            for (const Case& k : cases) {
                SCOPED_TRACE(std::string(family.library) + " " + module + " " + k.netlist);
                const double clock = Build(family, module, k.filt, k.pol, 400, k.gain);
                ASSERT_EQ(cam->GetCurrentNetlistName(), k.netlist);
                const double fc = RealisedValue(*cam, "Fc") * 1000;
                const double gain = RealisedValue(*cam, "Gain");
                EXPECT_NEAR(fc, clock / 400, 0.02 * clock / 400);
                EXPECT_NEAR(gain, k.gain, 0.02 * k.gain);
                for (const double ratio : {0.2, 1.0, 5.0}) {
                    const Complex jw(0, ratio);
                    const Complex expected =
                        k.sign * gain * (k.filt == 0 ? 1.0 / (1.0 + jw) : jw / (1.0 + jw));
                    // Interpreted at the corner only: the compiled model steps as the equations do.
                    for (int mode = 0; mode < (ratio == 1.0 ? 2 : 1); ++mode) {
                        const bool interpreted = mode == 1;
                        SCOPED_TRACE("at " + std::to_string(ratio) + " fc, " +
                                     (interpreted ? "interpreted" : "compiled"));
                        const Complex got = PhasorRatio(ratio * fc, interpreted);
                        EXPECT_LT(std::abs(got - expected), 0.01 * gain)
                            << got << " expected " << expected;
                    }
                }
            }
        }
    }
}

// A low pass asked for a 5 kHz corner on chips whose clock 0 runs at different rates (the 4 MHz
// master clock divided by 1 to 16), divided before the CAM is placed or after it (as the chip
// settings divide it): the CAM's clock A is its chip's clock, its dialog reports the corner it
// realises at that clock, and the simulation, which steps at the chip's clock, answers a sine
// at that corner with the first-order response there, within 3 % (at a fiftieth of its clock
// the sampled stage departs from it by 2.5 %; a corner computed for another clock, four times
// off, misses by half the gain).
TEST_F(BilinearResponseTest, ACamRealisesForTheClockOfItsChip) {
    struct Row {
        const SineFamily& family;
        int divisor;
        bool afterPlacing;
    };
    const Row rows[] = {{kSineFamilies[0], 1, false}, {kSineFamilies[0], 16, false},
                        {kSineFamilies[0], 4, true},  {kSineFamilies[1], 8, false},
                        {kSineFamilies[1], 2, true},  {kSineFamilies[2], 16, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.family.part) + " / " + std::to_string(row.divisor) +
                     (row.afterPlacing ? " after placing" : ""));
        sheet->ClearCircuit();
        chip* c = sheet->NewChipAt(GetChipTypeFromName(row.family.part), 0, 0);
        if (!row.afterPlacing)
            SetChipClockDivisor(*c, 0, row.divisor);
        cam = AddCamFromFile(*sheet, *c,
                             std::string(KV_SOURCE_DIR) + "/Libraries/" + row.family.library +
                                 "/FilterBilinear.cam",
                             14, 8, "Bilinear1");
        AcceptParameters(*cam, {{"Fc", 5}, {"Gain", 1}}, {{"filt", 0}, {"pol", 1}});
        if (row.afterPlacing)
            SetChipClockDivisor(*c, 0, row.divisor);
        const double clock = 4e6 / row.divisor;
        EXPECT_EQ(cam->clockFrequencies[0], clock);
        double variable = 0;
        EXPECT_TRUE(cam->GetDoubleVariable("CAMa_ClockA", variable));
        EXPECT_EQ(variable, clock);
        const double fc = RealisedValue(*cam, "Fc") * 1000;
        EXPECT_NEAR(fc, 5000, 100);
        CAMg* in = FindIOCell(*c, row.family.inputCell);
        ASSERT_TRUE(in);
        Connect(PinOf(*in, "Vout"), PinOf(*cam, "In"));
        DriveWithSine(PinOf(*in, "Vpin"), *cam, 0.25);
        const Complex expected = RealisedValue(*cam, "Gain") / Complex(1, 1);
        const Complex got = PhasorRatio(fc, false);
        EXPECT_LT(std::abs(got - expected), 0.03) << got << " expected " << expected;
    }
}
