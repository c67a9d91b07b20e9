// The pole-zero plot's rules: mapping, fit, zoom, pan, the quality factor, the
// constrained pole drags and the readout.
#include "filtertool/BodeRules.h"
#include "filtertool/PoleZeroRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sections keep the order of the list. The elements of an initializer list are const, so the
// polynomials are copied into each section. An empty list gives a function without poles or zeros.
TransferFunction WithPoles(std::initializer_list<std::pair<Polynomial, Polynomial>> sections) {
    std::vector<std::unique_ptr<Biquad>> s;
    for (const auto& [num, den] : sections)
        s.push_back(std::make_unique<StandardBiquad>(num, den));
    return TransferFunction(std::move(s));
}

// A real pole at -hz Hz.
std::pair<Polynomial, Polynomial> RealPole(double hz) {
    // The factor turns hertz into rad/s. The section is w / (s + w), with its root at -w and a
    // gain of 1 at s = 0.
    const double w = hz * kTwoPiHz;
    return {Polynomial(0, 0, w), Polynomial(0, 1, w)};
}

class PoleZeroRulesTest : public ::testing::Test {
protected:
    // The scales work on the ranges of the fixture's instance: fitting, zooming and panning
    // through them changes instance, where the tests read the result. The drawing area runs from
    // 10 to 90, so it is 80 units wide and high.
    PoleZeroScales Scales() { return PoleZeroScales(instance, DRect(10, 10, 90, 90)); }
    FilterInstance instance;
    // Stands in wherever a test has no roots to offer.
    TransferFunction none = WithPoles({});
};

TEST_F(PoleZeroRulesTest, MapsThePlaneInRadiansOrHertz) {
    PoleZeroScales s = Scales(); // real -20000 .. 5000, imaginary -30000 .. 30000 rad/s
    // Zero lies 20000 of 25000 along the real axis, so x is 10 + 64 = 74. The imaginary range is
    // symmetric, which puts y in the middle.
    const DPoint origin = s.PlaneToWorld(0, 0, false, false);
    EXPECT_DOUBLE_EQ(origin.x, 10 + 80 * 20000.0 / 25000);
    EXPECT_DOUBLE_EQ(origin.y, 50);
    // The last flag selects hertz. World y grows downwards, so the largest imaginary value is at y
    // = 10.
    const DPoint top = s.PlaneToWorld(0, 30000 / kTwoPiHz, false, true);
    EXPECT_NEAR(top.y, 10, 1e-9);
    // The third flag clamps to the drawing area: a point far to the left lands on its left edge.
    EXPECT_DOUBLE_EQ(s.PlaneToWorld(-1e9, 1e9, true, false).x, 10);
    const Complex p = s.WorldToPlane(DPoint(10, 90), false, false);
    EXPECT_DOUBLE_EQ(p.real(), -20000);
    EXPECT_DOUBLE_EQ(p.imag(), -30000);
    // The point lies outside the area and is clamped to the corner before it is converted to
    // hertz.
    EXPECT_NEAR(s.WorldToPlane(DPoint(0, 0), true, true).real(), -20000 / kTwoPiHz, 1e-9);
}

TEST(PoleZeroQuality, FactorAndLineSlope) {
    // With no real part the quotient has no finite value, so -1 marks the missing Q.
    EXPECT_EQ(QualityFactor(0, 5), -1);
    EXPECT_DOUBLE_EQ(QualityFactor(-1, 0), 0.5);
    // Q is the distance from the origin over twice the real part's size: here 2 / 2 = 1. The slope
    // below is the inverse, sqrt(4 * 1 - 1).
    EXPECT_NEAR(QualityFactor(-1, std::sqrt(3.0)), 1.0, 1e-15);
    EXPECT_NEAR(QLineSlope(1.0), std::sqrt(3.0), 1e-15);
    EXPECT_EQ(QLineSlope(0.5), 0.0);
    EXPECT_EQ(QLineSlope(0.4999999), 0.0); // no line below 0.5: not a NaN
}

TEST_F(PoleZeroRulesTest, FitsToPowersOfTenAboveTheRoots) {
    PoleZeroScales s = Scales();
    // A leftmost pole at -150 Hz: -900 Hz .. 100 Hz; all roots real: -1 kHz .. 1 kHz.
    ASSERT_TRUE(FitPoleZero(s, WithPoles({RealPole(150)}), none, true, true));
    // The next power of ten above 150 is 1000; nine tenths of it go to the left of the origin and
    // one tenth to the right.
    EXPECT_NEAR(instance.realAxisScale.Start / kTwoPiHz, -900, 1e-9);
    EXPECT_NEAR(instance.realAxisScale.Stop / kTwoPiHz, 100, 1e-9);
    EXPECT_NEAR(instance.imagAxisScale.Start / kTwoPiHz, -1000, 1e-9);
    EXPECT_NEAR(instance.imagAxisScale.Stop / kTwoPiHz, 1000, 1e-9);
    // 950 is still below 1000 but beyond the 900 that this range would show, so the fit goes up to
    // the next decade, -9000 to 1000.
    ASSERT_TRUE(FitPoleZero(s, WithPoles({RealPole(950)}), none, true, false));
    EXPECT_NEAR(instance.realAxisScale.Start / kTwoPiHz, -9000, 1e-9);
    EXPECT_NEAR(instance.realAxisScale.Stop / kTwoPiHz, 1000, 1e-9);
    // A pair at +-j 2 kHz: the imaginary axis from -10 kHz to 10 kHz.
    const double w = 2000 * kTwoPiHz;
    // The poles are at -w/10 with imaginary parts of about 1.99 kHz, so the next power of ten is
    // 10 kHz. Only the imaginary axis is fitted here.
    ASSERT_TRUE(FitPoleZero(s, WithPoles({{Polynomial(0, 0, 1), Polynomial(1, w / 5, w * w)}}),
                            none, false, true));
    EXPECT_NEAR(instance.imagAxisScale.Stop / kTwoPiHz, 10000, 1e-6);
    EXPECT_NEAR(instance.imagAxisScale.Start / kTwoPiHz, -10000, 1e-6);
    // Nothing to fit: the ranges stay.
    instance.realAxisScale.Start = -5;
    // The arbitrary -5 set just before shows that a refused fit leaves the range untouched.
    EXPECT_FALSE(FitPoleZero(s, none, none, true, true));
    EXPECT_EQ(instance.realAxisScale.Start, -5);
}

TEST_F(PoleZeroRulesTest, ZoomAndPan) {
    PoleZeroScales s = Scales();
    // The rectangle starts 10 of 80 units in from the left and the top, so the real axis starts at
    // -16875 and the imaginary axis stops at 22500.
    ASSERT_TRUE(ZoomPoleZero(s, DRect(20, 20, 40, 40), false));
    EXPECT_DOUBLE_EQ(instance.realAxisScale.Start, -20000 + 25000 * 10 / 80.0);
    EXPECT_DOUBLE_EQ(instance.imagAxisScale.Stop, 30000 - 60000 * 10 / 80.0);
    const double start = instance.realAxisScale.Start;
    // A rectangle narrower than 1e-4 of its right edge's value is refused.
    EXPECT_FALSE(ZoomPoleZero(s, DRect(20, 20, 20.0000001, 40), false));
    EXPECT_EQ(instance.realAxisScale.Start, start);
    // The plane follows the pointer: dragging to the right brings lower real values into view, so
    // the start falls.
    PanPoleZero(s, DPoint(50, 50), DPoint(60, 50), false, false);
    EXPECT_LT(instance.realAxisScale.Start, start);
    const double imag = instance.imagAxisScale.Start;
    PanPoleZero(s, DPoint(50, 50), DPoint(50, 60), false, true); // Shift keeps the imaginary
    EXPECT_EQ(instance.imagAxisScale.Start, imag);
}

TEST(PoleZeroDrag, KeepsTheQualityFactorOrTheFrequency) {
    const Complex pole(-1000, 2000);
    const double q0 = QualityFactor(pole.real(), pole.imag());
    // Keeping Q means staying on the line from the origin through the pole, where the imaginary
    // part is -2 times the real part.
    const Complex q = ConstrainPoleDrag(pole, Complex(-1500, 2500), true, false);
    EXPECT_NEAR(QualityFactor(q.real(), q.imag()), q0, 1e-12);
    // Without this check, returning the old pole unchanged would also pass.
    EXPECT_NE(q, pole);
    // Keeping the frequency means staying on the circle around the origin, with a radius of about
    // 2236 rad/s here.
    const Complex r = ConstrainPoleDrag(pole, Complex(-1500, 1000), false, true);
    EXPECT_NEAR(std::abs(r), std::abs(pole), 1e-9);
    EXPECT_NE(r, pole);
    // A real pole cannot keep its Q: it stays.
    EXPECT_EQ(ConstrainPoleDrag(Complex(-500, 0), Complex(-800, 300), true, false),
              Complex(-500, 0));
    // Unconstrained: the pointer.
    EXPECT_EQ(ConstrainPoleDrag(pole, Complex(-3, 4), false, false), Complex(-3, 4));
}

TEST_F(PoleZeroRulesTest, ReadoutNamesTheMarksUnderThePointer) {
    PoleZeroScales s = Scales();
    // The first section has its poles at -1000 ± 2000j and its zeros at ±10000j.
    TransferFunction tf =
        WithPoles({{Polynomial(1, 0, 1e8), Polynomial(1, 2000, 4e6 + 1e6)}, RealPole(100)});
    PoleZeroSet set;
    set.SetTransferFunction(&tf);
    // Pole and zero share one rectangle, so a single pointer position hits both and the readout
    // has to list the pole first, then the zero.
    set.SetPoleRect(0, IRect{100, 100, 110, 110});
    set.SetZeroRect(0, IRect{100, 100, 110, 110});
    PoleZeroReadoutInput in;
    in.ideal = &set;
    // The marks are hit-tested with the pixel position, while the world point gives the location
    // when no mark is hit.
    const std::string text = PoleZeroReadout(s, DPoint(50, 50), IPoint{105, 105}, in);
    const Complex p = set.GetPoles()[0];
    EXPECT_EQ(text.substr(0, text.find("\r\n  Frequency")),
              "Requested Pole Location\r\n  (" + FormatPrecision(p.real() / kTwoPiHz, 3) + " Hz," +
                  FormatPrecision(p.imag() / kTwoPiHz, 3) + " jHz)");
    EXPECT_NE(text.find("\r\n  Q: " + FormatPrecision(QualityFactor(p.real(), p.imag()), 3) +
                        "\r\n\r\nRequested Zero Location\n  ("),
              std::string::npos)
        << text;
    // Off the marks: the point itself; at the origin of the real axis no Q line.
    const DPoint onAxis = s.PlaneToWorld(-1000, 0, false, false);
    const std::string point = PoleZeroReadout(s, onAxis, IPoint{0, 0}, in);
    EXPECT_EQ(point.find("Q:"), std::string::npos);
    EXPECT_EQ(point.substr(0, 1), "(");
    // Past the Nyquist frequency, with a fixed clock.
    in.nyquistFrequency = 10;
    in.autoClock = false;
    EXPECT_NE(PoleZeroReadout(s, onAxis, IPoint{0, 0}, in)
                  .find("\r\n\r\nNOTE:\r\n  Frequency greater than nyquist frequency"),
              std::string::npos);
    // Outside the drawing area the text is empty, even though the conditions for the note still
    // hold.
    EXPECT_EQ(PoleZeroReadout(s, DPoint(5, 5), IPoint{0, 0}, in), "");
}

TEST(PoleZeroLabels, InHertzWithPrefixes) {
    // The space after the number stays even when no prefix follows it.
    EXPECT_EQ(RealAxisLabel(-500, 2000), "-500 ");
    // A tiny remainder beside a value of 2000 is shown as zero and not as a number with a small
    // prefix.
    EXPECT_EQ(RealAxisLabel(1e-9, 2000), "0 ");
    EXPECT_EQ(ImagAxisLabel(1500, 2000), "1.5 k j");
}

} // namespace
