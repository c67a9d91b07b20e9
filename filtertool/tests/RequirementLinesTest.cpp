// The requirement lines of the Bode plot: which line claims the pointer, and
// what dragging each line does to the filter.
#include "filtertool/RequirementLines.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kNone = RequirementLines::kNone;

class RequirementLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(instance.filter.Design());
        instance.frequencyScale.Start = 100;
        instance.frequencyScale.Stop = 100000;
    }
    BodeScales Scales() { return BodeScales(instance, DRect(10, 10, 90, 90)); }
    void Compute() {
        BodeScales s = Scales();
        lines.Compute(s, instance.filter);
    }
    FilterInstance instance;
    RequirementLines lines;
};

TEST_F(RequirementLinesTest, ShownOnlyWithTheMagnitudeAndNotForACustomFilter) {
    BodeScales s = Scales();
    EXPECT_TRUE(RequirementLines::AreShown(s, instance.filter));
    instance.magnitudeScale.ShowParameterLines = false;
    EXPECT_FALSE(RequirementLines::AreShown(s, instance.filter));
    instance.magnitudeScale.ShowParameterLines = true;
    instance.magnitudeScale.Mode = 2;
    EXPECT_FALSE(RequirementLines::AreShown(s, instance.filter));
    instance.magnitudeScale.Mode = 0;
    instance.filter.SetCustomTransferFunction(instance.filter.GetTransferFunction());
    EXPECT_FALSE(RequirementLines::AreShown(s, instance.filter));
}

TEST_F(RequirementLinesTest, LowPassHitTestingPrefersLevelsThenTheSide) {
    Compute();
    // Corner at 1 kHz (x 36.67), stop band at 4 kHz (x 52.7), gain 0 dB (y 18).
    const double corner = lines.Position(4), stop = lines.Position(5);
    EXPECT_NEAR(corner, 10 + 80.0 / 3, 1e-9);
    EXPECT_EQ(lines.HitTest(DPoint(corner - 1, 50), kNone, kLowPass), 4);
    EXPECT_EQ(lines.HitTest(DPoint(stop + 1, 50), kNone, kLowPass), 5);
    EXPECT_EQ(lines.HitTest(DPoint((corner + stop) / 2, 50), kNone, kLowPass), 12);
    EXPECT_EQ(lines.HitTest(DPoint(corner + 1, 50), kNone, kLowPass), 4);
    EXPECT_EQ(lines.HitTest(DPoint(80, 50), kNone, kLowPass), kNone);
    // A level claims first, even on a vertical line.
    EXPECT_EQ(lines.HitTest(DPoint(corner, lines.Position(0) + 0.5), kNone, kLowPass), 0);
    EXPECT_EQ(lines.HitTest(DPoint(80, lines.Position(2) - 1.4), kNone, kLowPass), 2);
    // While a line is dragged it keeps the pointer wherever it is.
    EXPECT_EQ(lines.HitTest(DPoint(85, 50), 4, kLowPass), 4);
    EXPECT_EQ(lines.HitTest(DPoint(corner, lines.Position(1)), 5, kLowPass), 5);
}

TEST_F(RequirementLinesTest, BandEdgesAreClaimedByNearness) {
    ASSERT_TRUE(instance.filter.SetBandPass(10000, 1000, 1, 3000, 40));
    ASSERT_TRUE(instance.filter.Design());
    instance.frequencyScale.Start = 5000; // the edges several world units apart
    instance.frequencyScale.Stop = 20000;
    Compute();
    const double lo = lines.Position(8), li = lines.Position(6), ui = lines.Position(7),
                 uo = lines.Position(9);
    ASSERT_LT(lo, li);
    ASSERT_LT(li, ui);
    ASSERT_LT(ui, uo);
    EXPECT_EQ(lines.HitTest(DPoint(lo - 1, 70), kNone, kBandPass), 8);
    EXPECT_EQ(lines.HitTest(DPoint(uo + 1, 70), kNone, kBandPass), 9);
    EXPECT_EQ(lines.HitTest(DPoint(lo + 0.1, 70), kNone, kBandPass), 8);
    EXPECT_EQ(lines.HitTest(DPoint(li - 0.1, 70), kNone, kBandPass), 6);
    EXPECT_EQ(lines.HitTest(DPoint(lines.Position(3), 70), kNone, kBandPass), 3);
    EXPECT_EQ(lines.HitTest(DPoint(ui + 0.1, 70), kNone, kBandPass), 7);
    EXPECT_EQ(RequirementLines::HighlightOf(7), 6);
    EXPECT_EQ(RequirementLines::HighlightOf(9), 8);
    EXPECT_EQ(RequirementLines::HighlightOf(3), 3);
}

TEST_F(RequirementLinesTest, DragsChangeTheRequirements) {
    Filter& f = instance.filter;
    f.SetPassBandRipple(3);
    // Attenuation dragged to 2 dB below the gain: the ripple plus 0.00001 dB.
    EXPECT_TRUE(RequirementLines::ApplyDrag(2, f, 0, -2));
    EXPECT_DOUBLE_EQ(f.StopBandAttenuation, 3.00001);
    // The gain line stops at 20 dB.
    EXPECT_TRUE(RequirementLines::ApplyDrag(0, f, 0, 35));
    EXPECT_DOUBLE_EQ(f.PassBandGain, 20);
    EXPECT_FALSE(RequirementLines::ApplyDrag(0, f, 0, 30)); // still 20: nothing applied
    // Ripple: gain minus the level, at least 0.001 dB.
    EXPECT_TRUE(RequirementLines::ApplyDrag(1, f, 0, 25));
    EXPECT_DOUBLE_EQ(f.PassBandRipple, 0.001);
    // The corner cannot pass the stop-band frequency.
    f.SetPassBandGain(0);
    f.SetStopBandAttenuation(30);
    const double stop = f.GetStopBandFreq();
    EXPECT_FALSE(RequirementLines::ApplyDrag(4, f, stop * 1.1, 0));
    EXPECT_TRUE(RequirementLines::ApplyDrag(4, f, 2000, 0));
    EXPECT_DOUBLE_EQ(f.CenterFreq, 2000);
    EXPECT_NEAR(f.GetStopBandFreq(), stop, 1e-9);
    // The transition line moves both and keeps their ratio.
    const double ratio = f.TransitionRatio;
    EXPECT_TRUE(RequirementLines::ApplyDrag(12, f, 2 * std::sqrt(f.CenterFreq * stop), 0));
    EXPECT_DOUBLE_EQ(f.CenterFreq, 4000);
    EXPECT_DOUBLE_EQ(f.TransitionRatio, ratio);
}

TEST_F(RequirementLinesTest, BandEdgeDragsKeepTheBandsApart) {
    Filter& f = instance.filter;
    ASSERT_TRUE(f.SetBandPass(10000, 1000, 1, 3000, 40));
    // The upper outer edge dragged inside the upper inner edge.
    EXPECT_TRUE(RequirementLines::ApplyDrag(9, f, f.GetUpperInnerEdge() * 0.99, 0));
    EXPECT_NEAR(f.GetOuterBandwidth(), 1000 / 0.999, 1e-9);
    // The lower inner edge: w = Fc^2/f - f, below the outer width.
    ASSERT_TRUE(f.SetBandPass(10000, 1000, 1, 3000, 40));
    EXPECT_TRUE(RequirementLines::ApplyDrag(6, f, 9000, 0));
    EXPECT_NEAR(f.GetInnerBandwidth(), 1e8 / 9000 - 9000, 1e-6);
    EXPECT_NEAR(f.GetOuterBandwidth(), 3000, 1e-6);
    EXPECT_FALSE(RequirementLines::ApplyDrag(6, f, 8000, 0)); // w 4500 is beyond the outer
    // The centre line scales the band with it.
    EXPECT_TRUE(RequirementLines::ApplyDrag(3, f, 20000, 0));
    EXPECT_DOUBLE_EQ(f.CenterFreq, 20000);
    EXPECT_NEAR(f.GetOuterBandwidth(), 6000, 1e-6);
}

TEST(RequirementLinesControls, LinkTheEditBoxes) {
    EXPECT_EQ(RequirementLines::ParameterOfControl(0), kNone);
    EXPECT_EQ(RequirementLines::ParameterOfControl(1038), 4);
    EXPECT_EQ(RequirementLines::ParameterOfControl(1040), 6);
    EXPECT_EQ(RequirementLines::ParameterOfControl(1234), -1);
    EXPECT_TRUE(RequirementLines::IsControlHighlighted(1038, 12));
    EXPECT_TRUE(RequirementLines::IsControlHighlighted(1032, 10));
    EXPECT_FALSE(RequirementLines::IsControlHighlighted(1036, 4));
    EXPECT_EQ(RequirementLines::ControlsOf(12), (std::vector<int>{1038, 1036}));
    EXPECT_EQ(RequirementLines::ControlsOf(11), (std::vector<int>{1038, 1040, 1032}));
    EXPECT_TRUE(RequirementLines::ControlsOf(kNone).empty());
    // Focusing the centre box of a band filter (id 4) widens all four edges.
    for (int edge : {6, 7, 8, 9})
        EXPECT_TRUE(RequirementLines::LineBelongsTo(edge, 4));
    EXPECT_FALSE(RequirementLines::LineBelongsTo(6, 11));
    EXPECT_TRUE(RequirementLines::LineBelongsTo(5, 12));
}

} // namespace
