// Frequency sweeps and pole-zero sets: the samples, their extremes, the delay at
// a phase wrap, the sample index of a frequency, and moving poles and zeros.
#include "filtertool/Filter.h"
#include "filtertool/PlotData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

TransferFunction OneSection(const Polynomial& num, const Polynomial& den) {
    std::vector<std::unique_ptr<Biquad>> s;
    s.push_back(std::make_unique<StandardBiquad>(num, den));
    return TransferFunction(std::move(s));
}

TEST(PlotSeriesTest, KeepsItsExtremesWhileFilling) {
    PlotSeries s;
    s.SetSize(4);
    EXPECT_EQ(s.maxIndex, -1);
    EXPECT_EQ(s.minIndex, -1);
    s.SetAt(0, 2.0);
    EXPECT_EQ(s.minIndex, 0);
    EXPECT_EQ(s.maxIndex, 0);
    s.SetAt(1, 5.0);
    s.SetAt(2, 5.0); // a tie keeps the earlier index
    s.SetAt(3, -1.0);
    EXPECT_EQ(s.maxIndex, 1);
    EXPECT_EQ(s.minIndex, 3);
    EXPECT_THROW(s.SetAt(4, 0.0), InvalidArgumentError);
    s.SetSize(2);
    EXPECT_EQ(s.GetSize(), 2);
    EXPECT_EQ(s.values[0], 0.0);
    EXPECT_EQ(s.maxIndex, -1);
}

TEST(PlotDataTest, SweepsTheTransferFunction) {
    // 1000/(s + 1000): -3 dB at 1000 rad/s, phase -pi/4 there.
    const TransferFunction tf = OneSection(Polynomial(0, 0, 1000), Polynomial(0, 1, 1000));
    PlotData d;
    d.Compute(tf, 10, 10000, 1000, true, false);
    ASSERT_EQ(d.GetSize(), 1000);
    EXPECT_DOUBLE_EQ(d[PlotData::kFrequency].values[0], 10);
    // The last sample stops one step short of the stop frequency.
    EXPECT_NEAR(d[PlotData::kFrequency].values[999], std::pow(10.0, 1 + 999 * 3.0 / 1000), 1e-9);
    const int i = d.FrequencyToIndex(1000 / (2 * kPi));
    const double f = d[PlotData::kFrequency].values[i];
    const double w = 2 * kPi * f;
    EXPECT_NEAR(d[PlotData::kMagnitude].values[i], 1000 / std::hypot(w, 1000), 1e-12);
    EXPECT_NEAR(d[PlotData::kMagnitudeDb].values[i], 20 * std::log10(1000 / std::hypot(w, 1000)),
                1e-9);
    EXPECT_NEAR(d[PlotData::kPhase].values[i], -std::atan2(w, 1000), 1e-12);
    // Group delay of a first-order section: 1000 / (w^2 + 1000^2), here about 0.5 ms.
    EXPECT_NEAR(d[PlotData::kDelay].values[i], 1000 / (w * w + 1e6), 2e-5);
    EXPECT_EQ(d[PlotData::kDelay].values[0], d[PlotData::kDelay].values[1]);
    EXPECT_EQ(d[PlotData::kMagnitude].maxIndex, 0);

    PlotData lin;
    lin.Compute(tf, 0, 1000, 10, false, false);
    EXPECT_DOUBLE_EQ(lin[PlotData::kFrequency].values[9], 900);
    EXPECT_THROW(lin.Compute(tf, 0, 1000, 1, false, false), InvalidArgumentError);
}

TEST(PlotDataTest, AWrappedPhaseRepeatsThePreviousDelay) {
    // A fourth-order low pass sweeps its phase through -pi, where the wrapped phase
    // jumps by nearly 2 pi.
    Filter filter;
    ASSERT_TRUE(filter.DesignWithOrder(4));
    PlotData d;
    d.Compute(filter.GetTransferFunction(), 100, 10000, 1000, true, true);
    int jumps = 0;
    for (int i = 1; i < d.GetSize(); ++i) {
        const double dphi = d[PlotData::kPhase].values[i] - d[PlotData::kPhase].values[i - 1];
        if (std::fabs(dphi) >= 0.9 * kPi) {
            ++jumps;
            EXPECT_EQ(d[PlotData::kDelay].values[i], d[PlotData::kDelay].values[i - 1]);
        }
        EXPECT_GT(d[PlotData::kDelay].values[i], 0) << i;
    }
    EXPECT_EQ(jumps, 1);
    // Unwrapped the phase is the sum of the sections' phases and never jumps.
    d.Compute(filter.GetTransferFunction(), 100, 10000, 1000, true, false);
    EXPECT_LT(d[PlotData::kPhase].values[999], -kPi);
}

TEST(PlotDataTest, FrequencyToIndexAtAndBeyondTheSweep) {
    const TransferFunction tf;
    PlotData d;
    EXPECT_EQ(d.FrequencyToIndex(100), -1);
    d.Compute(tf, 100, 10000, 100, true, false);
    EXPECT_EQ(d.FrequencyToIndex(1), 0);
    EXPECT_EQ(d.FrequencyToIndex(100), 0);
    EXPECT_EQ(d.FrequencyToIndex(d[PlotData::kFrequency].values[99]), 99);
    EXPECT_EQ(d.FrequencyToIndex(1e9), 99);
    EXPECT_EQ(d.FrequencyToIndex(1000), 50);
    d.Compute(tf, 0, 1000, 100, false, false);
    EXPECT_EQ(d.FrequencyToIndex(500), 50);
}

class PoleZeroSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Section 0: (s^2 + 4e6) / (s^2 + 1000 s + 1e6); section 1: 1 / (s + 500).
        std::vector<std::unique_ptr<Biquad>> s;
        s.push_back(std::make_unique<StandardBiquad>(Polynomial(1, 0, 4e6),
                                                     Polynomial(1, 1000, 1e6)));
        s.push_back(std::make_unique<StandardBiquad>(Polynomial(0, 0, 500), Polynomial(0, 1, 500)));
        tf = TransferFunction(std::move(s));
        set.SetTransferFunction(&tf);
    }
    TransferFunction tf;
    PoleZeroSet set;
};

TEST_F(PoleZeroSetTest, ListsTheRootsBySection) {
    ASSERT_EQ(set.GetPoleCount(), 3);
    ASSERT_EQ(set.GetZeroCount(), 2);
    EXPECT_EQ(set.GetPoleSection(0), 0);
    EXPECT_EQ(set.GetPoleSection(2), 1);
    EXPECT_NEAR(set.GetPoles()[2].real(), -500, 1e-9);
    EXPECT_NEAR(std::fabs(set.GetZeros()[0].imag()), 2000, 1e-9);
    // Rectangles: stored and hit-tested from an index on.
    set.SetPoleRect(0, IRect{10, 10, 20, 20});
    set.SetPoleRect(1, IRect{15, 15, 25, 25});
    set.SetPoleRect(7, IRect{0, 0, 100, 100}); // past the count: ignored
    EXPECT_EQ(set.HitTestPole(16, 16, -3), 0);
    EXPECT_EQ(set.HitTestPole(16, 16, 1), 1);
    EXPECT_EQ(set.HitTestPole(16, 16, 2), -1);
    EXPECT_EQ(set.HitTestPole(20, 12, 0), -1); // right edge excluded
    EXPECT_TRUE(set.GetPoleRect(7).IsRectEmpty());
}

TEST_F(PoleZeroSetTest, MovesAPolePairAndKeepsTheSectionsGain) {
    const double gain = tf.GetBiquad(0).GetGain();
    ASSERT_TRUE(set.MovePole(0, -300, 4000));
    EXPECT_NEAR(tf.GetBiquad(0).GetGain(), gain, 1e-9 * gain);
    Complex poles[2];
    ASSERT_EQ(tf.GetBiquad(0).GetPoles(poles, 2), 2);
    EXPECT_NEAR(poles[0].real(), -300, 1e-6);
    EXPECT_NEAR(std::fabs(poles[0].imag()), 4000, 1e-6);
    EXPECT_EQ(set.GetPoles()[1], Complex(-300, -4000)); // the other of the pair
    // The first-order section's pole moves along the real axis only; nothing else changes.
    EXPECT_FALSE(set.MovePole(2, -700, 100));
    ASSERT_TRUE(set.MovePole(2, -700, 0.0005));
    EXPECT_NEAR(tf.GetBiquad(1).Denominator().Coefficient(0) /
                    tf.GetBiquad(1).Denominator().Coefficient(1),
                700, 1e-9);
    EXPECT_EQ(set.GetPoles()[0], Complex(-300, 4000));
    // The right half-plane is out of reach.
    ASSERT_TRUE(set.MovePole(2, 50, 0));
    EXPECT_EQ(set.GetPoles()[2], Complex(-1e-10, 0));
    EXPECT_FALSE(set.MovePole(3, -1, 0));
}

TEST_F(PoleZeroSetTest, ZerosMoveOnlyAlongTheImaginaryAxis) {
    ASSERT_TRUE(set.MoveZero(1, 3000));
    EXPECT_EQ(set.GetZeros()[1], Complex(0, 3000));
    EXPECT_EQ(set.GetZeros()[0], Complex(0, -3000));
    EXPECT_NEAR(tf.GetBiquad(0).Numerator().Coefficient(0) /
                    tf.GetBiquad(0).Numerator().Coefficient(2),
                9e6, 1e-3);
    ASSERT_TRUE(set.MoveZero(0, 0.0005)); // below 0.001: to the origin, both zeros
    EXPECT_EQ(set.GetZeros()[0], Complex(0, 0));
    EXPECT_EQ(set.GetZeros()[1], Complex(0, 0));
    EXPECT_FALSE(set.MoveZero(2, 10));
}

TEST(PoleZeroSetMoves, ASingleZeroTakesOnlyTheOrigin) {
    // s / (s^2 + 100 s + 1e4): one zero at the origin.
    std::vector<std::unique_ptr<Biquad>> s;
    s.push_back(std::make_unique<StandardBiquad>(Polynomial(0, 1, 0), Polynomial(1, 100, 1e4)));
    TransferFunction tf(std::move(s));
    PoleZeroSet set;
    set.SetTransferFunction(&tf);
    ASSERT_EQ(set.GetZeroCount(), 1);
    EXPECT_FALSE(set.MoveZero(0, 500));
    EXPECT_TRUE(set.MoveZero(0, 0));
    // A section with more zeros than poles refuses pole moves.
    std::vector<std::unique_ptr<Biquad>> t;
    t.push_back(std::make_unique<StandardBiquad>(Polynomial(1, 0, 1), Polynomial(0, 1, 10)));
    TransferFunction improper(std::move(t));
    set.SetTransferFunction(&improper);
    EXPECT_FALSE(set.MovePole(0, -20, 0));
}

} // namespace
