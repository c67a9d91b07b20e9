// The library's first-order filter module of each family in a simulation run: a sine on the
// chip's first input cell into FilterBilinear, compiled and interpreted; the output's phasor
// over the input's at the CAM's pins against the first-order response of the corner and gain
// that its dialog realised, with the sign of its polarity: the low pass non-inverting and
// inverting, the high pass inverting (its polarity option is the low pass's only).
#include "simulator/tests/SineResponseFixture.h"

#include <cmath>
#include <complex>

#include "cam/CamDialog.h"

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
    // 1/`ratio` of its clock A, a sine on the input cell; returns the CAM's clock A (Hz).
    double Build(const SineFamily& family, int filt, int pol, double ratio, double gain) {
        sheet->ClearCircuit();
        chip* c = sheet->NewChipAt(GetChipTypeFromName(family.part), 0, 0);
        cam = AddCamFromFile(*sheet, *c,
                             std::string(KV_SOURCE_DIR) + "/Libraries/" + family.library +
                                 "/FilterBilinear.cam",
                             14, 8, "Bilinear1");
        // The clocks as the CAM's dialog takes them from the chip.
        CAM_Dialog(*cam).UpdateClockFrequencies();
        const double clock = cam->clockFrequencies[0];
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
// inverting, and its high pass of gain 0.5: at a fifth of the corner, at the corner and at
// five times the corner, the response of a first-order section of the realised corner and gain
// with the polarity's sign, within 1 % of the gain (the sampled stage's own departure from it
// stays below 0.4 %). The high pass is asked for "Non-inverting" and still inverts.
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
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(family.library) + " " + k.netlist);
            const double clock = Build(family, k.filt, k.pol, 400, k.gain);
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
