// The clock output and the IO cells (ids 0 to 8).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace simtest;

// The input and the phase are set against each other so that a mixed-up source shows. With use 2
// the phase alone decides: phase 1 gives 5 although the input is -1, and phase 0 gives 0 although
// the input is 1. With use 3 the threshold lies just above 0, so an input of exactly 0 still reads
// low. With use 1 both sources are high and the output stays 0.
TEST(IoCellModels, ClockOutput) {
    // Each row holds a label, the cell id, the inputs as name=value text and the exact output text
    // expected, so decimals and field order count too.
    CheckCases({
        {"use 3 follows In: low at 0", 0, "use=3 In_CLOCKA_0=0", "OUTCLK 0"},
        {"use 3 follows In: high above 0", 0, "use=3 In_CLOCKA_0=0.1", "OUTCLK 5"},
        {"use 2 follows the phase", 0, "use=2 CLOCKAPHASE1=1 In_CLOCKA_0=-1", "OUTCLK 5"},
        {"use 2 in phase 2", 0, "use=2 CLOCKAPHASE1=0 In_CLOCKA_0=1", "OUTCLK 0"},
        {"use 1 always low", 0, "use=1 CLOCKAPHASE1=1 In_CLOCKA_0=1", "OUTCLK 0"},
    });
}

// Pins are limited to 0..5 first, then subtracted, then amplified, and the result is clamped to 4:
// pins of 6 and -1 become 5 and 0, and their difference of 5 comes out as 4. Single-ended mode
// takes 2 V as the other side. Chop 2 or 3 applies a gain snapped to a power of two, a midpoint
// going down: G 24 gives 16, so 0.05 becomes 0.8, while 24.5 gives 32.
TEST(IoCellModels, InputPath) {
    // In the settling row fs is 200000 and fc 50 kHz, so the tangent is tan(pi/4) = 1, d is 0, a
    // is 0 and b is 1. The old states 3.5 and -2 therefore drop out, and an input of 1 gives A1out
    // -1 and Out 1 in a single step.
    CheckCases({
        {"differential, pins limited to 0..5, clamp", 1,
         "diff=1 In_pos_CLOCKA_0=6 In_neg_CLOCKA_0=-1", "Out 4.0000000000 A1out 0.0000000000"},
        {"differential", 1, "diff=1 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=2",
         "Out 0.5000000000 A1out 0.0000000000"},
        {"single-ended against 2 V", 1, "diff=2 In_pos_CLOCKA_0=1.5 In_neg_CLOCKA_0=4",
         "Out -0.5000000000 A1out 0.0000000000"},
        {"chopper G 24 gives 16", 1, "diff=2 In_pos_CLOCKA_0=2.05 chop=2 G=24",
         "Out 0.8000000000 A1out 0.0000000000"},
        {"chopper G 24.5 gives 32", 1, "diff=2 In_pos_CLOCKA_0=2.0625 chop=3 G=24.5",
         "Out 2.0000000000 A1out 0.0000000000"},
        {"chopper G 48 still gives 32", 1, "diff=2 In_pos_CLOCKA_0=2.03125 chop=2 G=48",
         "Out 1.0000000000 A1out 0.0000000000"},
        {"chopper G 96 still gives 64", 4, "diff=2 In_pos_CLOCKA_0=2.015625 chop=2 G=96",
         "Out 1.0000000000 A1out 0.0000000000"},
        {"chopper G 48.5 gives 64", 4, "diff=2 In_pos_CLOCKA_0=2.03125 chop=2 G=48.5",
         "Out 2.0000000000 A1out 0.0000000000"},
        {"chopper G 97 gives 128", 4, "diff=2 In_pos_CLOCKA_0=2.015625 chop=2 G=97",
         "Out 2.0000000000 A1out 0.0000000000"},
        {"chopper off for chop 1", 4, "diff=2 In_pos_CLOCKA_0=2.5 chop=1 G=97",
         "Out 0.5000000000 A1out 0.0000000000"},
        {"filter settles at fc limited to 50", 1,
         "filt=2 sample_rate=100000 Faa=470 diff=2 In_pos_CLOCKA_0=3 Out_CLOCKA_1=3.5 "
         "A1out_CLOCKA_1=-2",
         "Out 1.0000000000 A1out -1.0000000000"},
        {"filter with sample rate 0 is nan", 1,
         "filt=2 sample_rate=0 Faa=470 diff=2 In_pos_CLOCKA_0=3", "Out nan A1out nan"},
        {"mux channel A", 2,
         "mux=1 diff=1 In_A_pos_CLOCKA_0=3 In_A_neg_CLOCKA_0=2.5 In_D_pos_CLOCKA_0=5",
         "Out 0.5000000000 A1out 0.0000000000"},
        {"mux channel B", 3, "mux=2 diff=1 In_B_pos_CLOCKA_0=2 In_B_neg_CLOCKA_0=3",
         "Out -1.0000000000 A1out 0.0000000000"},
        {"mux channel C single-ended positive pin", 2,
         "mux=3 diff=2 pin=1 In_C_pos_CLOCKA_0=2.25 In_C_neg_CLOCKA_0=5",
         "Out 0.2500000000 A1out 0.0000000000"},
        {"mux 5 reads channel D, pin 2 the negative input", 2,
         "mux=5 diff=2 pin=2 In_D_pos_CLOCKA_0=4 In_D_neg_CLOCKA_0=1.5",
         "Out -0.5000000000 A1out 0.0000000000"},
        {"mux channel pins limited", 3,
         "mux=4 diff=1 In_D_pos_CLOCKA_0=9 In_D_neg_CLOCKA_0=-9 chop=2 G=0",
         "Out 4.0000000000 A1out 0.0000000000"},
    });
}

// The linear mapping is 2 + In/2 on the positive pin and 2 - In/2 on the negative one, so 1 gives
// 2.5 and 1.5. Beyond 4 in size, one pin carries the magnitude, limited to 5, and the other is 0.
// An input above 99 means a common level of In - 100 on both pins: 103 gives 3 and 3.
TEST(IoCellModels, OutputMappings) {
    // The filtered mode maps the second section's result, not In: A2out 1 gives 2.5 and 1.5. There
    // an input of 150 is filtered as 0, so both pins rest at 2 instead of taking a common level.
    CheckCases({
        {"id 5 input path", 5, "mode=1 diff=1 In_pos_CLOCKA_0=1 In_neg_CLOCKA_0=0.5 In_CLOCKA_0=3",
         "Out 0.5000000000 A1out 0.0000000000"},
        {"id 5 linear", 5, "mode=2 In_CLOCKA_0=1", "Out_pos 2.5000000000 Out_neg 1.5000000000"},
        {"id 5 linear at 4", 5, "mode=2 In_CLOCKA_0=4",
         "Out_pos 4.0000000000 Out_neg 0.0000000000"},
        {"id 5 above 4", 5, "mode=2 In_CLOCKA_0=4.5", "Out_pos 4.5000000000 Out_neg 0.0000000000"},
        {"id 5 above 5", 5, "mode=2 In_CLOCKA_0=7", "Out_pos 5.0000000000 Out_neg 0.0000000000"},
        {"id 5 below -4", 5, "mode=2 In_CLOCKA_0=-4.5",
         "Out_pos 0.0000000000 Out_neg 4.5000000000"},
        {"id 5 below -5", 5, "mode=2 In_CLOCKA_0=-8", "Out_pos 0.0000000000 Out_neg 5.0000000000"},
        {"id 5 level above 99", 5, "mode=2 In_CLOCKA_0=103",
         "Out_pos 3.0000000000 Out_neg 3.0000000000"},
        {"id 6 digital low", 6, "mode=3 In_CLOCKA_0=0",
         "Out_pos 0.0000000000 Out_neg 5.0000000000 A1out 0.0000000000 A2out 0.0000000000"},
        {"id 6 digital high", 7, "mode=0 In_CLOCKA_0=0.1",
         "Out_pos 5.0000000000 Out_neg 0.0000000000 A1out 0.0000000000 A2out 0.0000000000"},
        {"id 6 digital level above 99", 6, "mode=3 In_CLOCKA_0=100.5",
         "Out_pos 0.5000000000 Out_neg 0.5000000000 A1out 0.0000000000 A2out 0.0000000000"},
        {"id 6 direct", 6, "mode=1 In_CLOCKA_0=-1",
         "Out_pos 1.5000000000 Out_neg 2.5000000000 A1out 0.0000000000 A2out 0.0000000000"},
        {"id 6 filtered settles", 7,
         "mode=2 sample_rate=100000 Faa=470 In_CLOCKA_0=1 A1out_CLOCKA_1=3 A2out_CLOCKA_1=-3",
         "Out_pos 2.5000000000 Out_neg 1.5000000000 A1out -1.0000000000 A2out 1.0000000000"},
        // d is a little below 0 by rounding, so a is about -1e-16 and a * 0 - b * 0 is -0.
        {"id 6 filters 0 for a level above 99", 6,
         "mode=2 sample_rate=100000 Faa=470 In_CLOCKA_0=150 A1out_CLOCKA_1=0 A2out_CLOCKA_1=0",
         "Out_pos 2.0000000000 Out_neg 2.0000000000 A1out -0.0000000000 A2out 0.0000000000"},
        {"id 8 input path", 8, "mode=1 mux=2 diff=1 In_B_pos_CLOCKA_0=1 In_B_neg_CLOCKA_0=0.75",
         "Out 0.2500000000 A1out 0.0000000000"},
        {"id 8 output to channel A", 8, "mode=2 mux=1 In_CLOCKA_0=2",
         "Out_A_pos 3.0000000000 Out_A_neg 1.0000000000"},
        {"id 8 output to channel B", 8, "mode=2 mux=2 In_CLOCKA_0=2",
         "Out_B_pos 3.0000000000 Out_B_neg 1.0000000000"},
        {"id 8 output to channel C", 8, "mode=2 mux=3 In_CLOCKA_0=0",
         "Out_C_pos 2.0000000000 Out_C_neg 2.0000000000"},
        {"id 8 output to channel D", 8, "mode=2 mux=7 In_CLOCKA_0=-2",
         "Out_D_pos 1.0000000000 Out_D_neg 3.0000000000"},
    });
}

// The anti-alias filter over several steps against its difference equation, for corner
// frequencies on both sides of ladder midpoints.
TEST(IoCellModels, AntiAliasFilterSteps) {
    const double pi = 3.141592653589793;
    struct Row {
        double faa, fc; // requested and expected corner frequency (kHz)
    };
    // 468.5 is the exact midpoint of 467 and 470 and goes down, while 468.6 goes up; 101 and 101.5
    // do the same around 93 and 109. The last two rows lie outside the ladder and take its end
    // rungs.
    for (const Row row : {Row{468.5, 467}, Row{468.6, 470}, Row{101, 93}, Row{101.5, 109},
                          Row{21, 8}, Row{500, 470}, Row{-3, 8}}) {
        const double sampleRate = 4000000; // high enough that no corner is limited
        const double fs = 2 * sampleRate;
        const double w = 2 * fs * std::tan(pi * row.fc * 1000 / fs);
        // Since a + b = 1, each section settles at minus its input, and the two inversions cancel.
        // For fc 470, d is about 2.178, a 0.685 and b 0.315.
        const double d = fs / w - 0.5, a = d / (d + 1), b = 1 / (d + 1);
        // The negative pin stays at 1 for the whole run, so each step supplies only the positive
        // pin and v is in - 1.
        Feedback cell(1, "filt=2 diff=1 In_neg_CLOCKA_0=1 sample_rate=4000000 Faa=" +
                             std::to_string(row.faa));
        double s1 = 0, s2 = 0;
        for (int step = 0; step < 12; ++step) {
            const double in = 1 + (step % 4) * 0.5; // v = 0, 0.5, 1, 1.5, ...
            const double v = in - 1;
            const double y1 = a * s1 - b * v;
            // The second section takes y1 of this same step, not the stored s1, so the order of
            // these two lines matters.
            const double y2 = a * s2 - b * y1;
            const std::string out = V(y2 > 4 ? 4 : y2 < -4 ? -4 : y2);
            // A wrong step would also spoil the states of the steps after it, so the first
            // mismatch ends the test.
            ASSERT_EQ(cell.Step("In_pos_CLOCKA_0=" + std::to_string(in)),
                      "Out " + out + " A1out " + V(y1))
                << "Faa " << row.faa << " step " << step;
            // The caller feeds back what the text says.
            s1 = std::strtod(V(y1).c_str(), nullptr);
            // The second state is the printed, limited Out, whereas the first is the printed but
            // unlimited y1. Keeping the unrounded values here would let the expected text drift
            // from the cell's.
            s2 = std::strtod(out.c_str(), nullptr);
        }
    }
}

namespace {

// The anti-alias corner ladder (kHz) as the input cells know it, rising.
const double kLadder[64] = {
    8,   34,  56,  76,  93,  109, 123, 137, 149, 161, 172, 183, 193, 203, 212, 220,
    228, 236, 244, 252, 260, 268, 275, 282, 288, 294, 300, 306, 312, 318, 324, 329,
    334, 340, 345, 350, 355, 361, 366, 371, 376, 381, 386, 390, 395, 400, 404, 408,
    412, 417, 421, 425, 429, 433, 437, 441, 444, 448, 452, 456, 459, 463, 467, 470};

// A1out of the first filter section for an input of 1 from rest, at a sample rate of 1 MHz
// (fs = 2 MHz, far above every corner): -b with b = 1 / (1 + fs/k - 0.5) and
// k = 2 fs tan(pi fc 1000 / fs).
double FirstSection(double fc) {
    const double fs = 2e6;
    const double k = 2 * fs * std::tan(3.141592653589793 * fc * 1000 / fs);
    return -1 / (1 + fs / k - 0.5);
}

// Feeds a cell an input of 1 with no earlier state given. Id 1 gets it as a pin difference; any
// other id gets the second set of input names, so a further id must understand those.
double A1out(int id, double faa) {
    const std::string in =
        id == 1 ? "diff=1 filt=2 In_pos_CLOCKA_0=1 In_neg_CLOCKA_0=0" : "status=1 mode=2 In_CLOCKA_0=1";
    const std::string r = Exec(id, in + " sample_rate=1000000 Faa=" + V(faa));
    const auto at = r.find("A1out ");
    // The 6 skips the label and its space. A missing field becomes NAN, which fails every
    // EXPECT_NEAR, so it can't pass unnoticed.
    return at == std::string::npos ? NAN : std::strtod(r.c_str() + at + 6, nullptr);
}

} // namespace

// Every corner of the ladder, in both families of input cells (ids 1 and 138): a requested
// corner on a rung gives that rung, the midpoint of two rungs the lower one, and just above
// the midpoint the upper one.
TEST(IoCellModels, EveryRungOfTheCornerLadder) {
    for (const int id : {1, 138}) {
        for (int i = 0; i < 64; ++i) {
            // The tolerance is far smaller than the spacing of the rungs: 467 gives about -0.9481
            // and 470 about -0.9528, so a neighbouring rung can't match.
            EXPECT_NEAR(A1out(id, kLadder[i]), FirstSection(kLadder[i]), 1e-9)
                << "id " << id << " Faa " << kLadder[i];
            // The lowest rung has no lower neighbour to form a midpoint with.
            if (i == 0)
                continue;
            // The rungs are whole numbers, so each midpoint is whole or ends in .5 and is exact in
            // a double; the tie is a true tie.
            const double mid = (kLadder[i - 1] + kLadder[i]) / 2;
            EXPECT_NEAR(A1out(id, mid), FirstSection(kLadder[i - 1]), 1e-9)
                << "id " << id << " Faa " << mid;
            // Neighbouring rungs are at least 3 apart, so 0.01 past the midpoint is still well
            // short of the upper rung.
            EXPECT_NEAR(A1out(id, mid + 0.01), FirstSection(kLadder[i]), 1e-9)
                << "id " << id << " Faa " << mid + 0.01;
        }
    }
}
