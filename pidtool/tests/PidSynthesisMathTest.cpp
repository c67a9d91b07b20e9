// The synthesis arithmetic at its limits: gain splitting (a limit of 0 cannot
// carry a remainder), input scaling, level-shift and offset gains, the
// realised-value check, the rounding and the summing stage's type; and what the builder's Reset
// clears.
#include "pidtool/PidSynthesisMath.h"
#include "pidtool/PidCircuitBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(PidSynthesisMath, SplitGainAtAndAroundTheLimits) {
    struct Row {
        double requested, lo, hi;
        double first, second;
        bool realisable;
    } rows[] = {
        {0.05, 0.01, 0.1, 0.05, 1.0, true},  // inside
        {0.1, 0.01, 0.1, 0.1, 1.0, true},    // at the upper limit: the summer gain is 1
        {0.01, 0.01, 0.1, 0.01, 1.0, true},  // at the lower limit
        {1.0, 0.01, 0.1, 0.1, 10.0, true},   // above: the remainder ki / hi
        {0.001, 0.01, 0.1, 0.01, 0.1, true}, // below: ki / lo
        {1.0, 0.0, 0.0, 0.0, 0.0, false},    // above a limit of 0: refused
        {-1.0, 0.0, 0.1, 0.0, 0.0, false},   // below a lower limit of 0: refused
        {0.0, 0.0, 0.1, 0.0, 1.0, true},     // 0 within limits that start at 0
        {kInf, 0.01, 0.1, 0.1, kInf, false}, // an infinite request has no finite remainder
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.requested);
        const GainSplit s = SplitGain(r.requested, r.lo, r.hi);
        EXPECT_EQ(s.Realisable, r.realisable);
        EXPECT_DOUBLE_EQ(s.First, r.first);
        if (r.realisable) {
            EXPECT_DOUBLE_EQ(s.Second, r.second);
        }
    }
}

TEST(PidSynthesisMath, ClampToLimits) {
    EXPECT_EQ(ClampToLimits(0.5, 0.01, 100), 0.5);
    EXPECT_EQ(ClampToLimits(0.001, 0.01, 100), 0.01);
    EXPECT_EQ(ClampToLimits(101, 0.01, 100), 100);
    EXPECT_EQ(ClampToLimits(100, 0.01, 100), 100);
    EXPECT_EQ(ClampToLimits(kNaN, 0.01, 100), 100);
}

TEST(PidSynthesisMath, ScalingQuantitiesAndTheSettingsSum) {
    // PV 0 .. 2 V scaled to -1 .. 1 V: gain 1, shift -1 V.
    ScalingQuantities q = ComputeScaling(0, 2, -1, 1);
    EXPECT_EQ(q.InSpan, 2);
    EXPECT_EQ(q.InMid, 1);
    EXPECT_EQ(q.ChipSpan, 2);
    EXPECT_EQ(q.ChipMid, 0);
    EXPECT_EQ(q.Gain, 1);
    EXPECT_EQ(q.Shift, -1);
    q = ComputeScaling(-4, 4, -4, 4);
    EXPECT_EQ(q.Gain, 1);
    EXPECT_EQ(q.Shift, 0);
    q = ComputeScaling(1, 1, -1, 1); // an empty input range gives no gain
    EXPECT_EQ(q.Gain, 0);

    // The default design sums to exactly 0: the value of a builder after Reset.
    InputScaling pv, sp;
    EXPECT_EQ(ScalingSettingsSum(pv, sp), 0.0);
    pv.Enabled = 1;
    sp.Invert = 1;
    pv.RangeMin = 0;
    EXPECT_DOUBLE_EQ(ScalingSettingsSum(pv, sp), 2 + 3.3);
}

TEST(PidSynthesisMath, RoundingToThreeDigits) {
    struct Row {
        double in, out;
    } rows[] = {{1.234, 1.23}, {-12.34, -12.3}, {987.6, 988},         {0, 0},
                {1.0, 1.0},    {-1.0, -1.0},    {0.0012345, 0.00123}, {-3.3, -3.3}};
    for (const Row& r : rows)
        EXPECT_NEAR(RoundToThreeDigits(r.in), r.out, 1e-12) << r.in;
}

TEST(PidSynthesisMath, RealisedValueCheck) {
    // The scaling gain: more than 10 % off; the level shift: 10 % and more.
    EXPECT_FALSE(RealisedTooFar(10.0, 11.0, false)); // exactly 10 %
    EXPECT_TRUE(RealisedTooFar(10.0, 11.0001, false));
    EXPECT_TRUE(RealisedTooFar(10.0, 9.0, true));
    EXPECT_FALSE(RealisedTooFar(10.0, 10.9999, true));
    EXPECT_FALSE(RealisedTooFar(2.0, 2.0, true));
    // A value set of 0 cannot be judged (the division by it): refused.
    EXPECT_TRUE(RealisedTooFar(0.0, 0.0, false));
    EXPECT_TRUE(RealisedTooFar(0.0, 0.0, true));
    EXPECT_TRUE(RealisedTooFar(1.0, kNaN, false));
}

TEST(PidSynthesisMath, LevelShiftOffsetAndSetPointGains) {
    EXPECT_DOUBLE_EQ(LevelShiftGain(1.0), 1.0 / 3);
    EXPECT_DOUBLE_EQ(LevelShiftGain(-1.5), 0.5);
    OffsetGain g = OffsetCompensationGain(-1.5);
    EXPECT_FALSE(g.NonInverting);
    EXPECT_DOUBLE_EQ(g.Gain, 0.5);
    g = OffsetCompensationGain(0.6);
    EXPECT_TRUE(g.NonInverting);
    EXPECT_DOUBLE_EQ(g.Gain, 0.2);
    g = SetPointGain(-1.5); // internal set point -1.5 V: non-inverting, 0.5
    EXPECT_TRUE(g.NonInverting);
    EXPECT_DOUBLE_EQ(g.Gain, 0.5);
    g = SetPointGain(1.5);
    EXPECT_FALSE(g.NonInverting);
    EXPECT_DOUBLE_EQ(g.Gain, 0.5);
    g = SetPointGain(0);
    EXPECT_TRUE(g.NonInverting);
    EXPECT_EQ(g.Gain, 0);
}

TEST(PidSynthesisMath, SummingStageType) {
    EXPECT_EQ(SummingStageCamType(0, 0.0), "GainHalf");
    EXPECT_EQ(SummingStageCamType(0, 0.1), "SumDiff");
    for (int type = 1; type <= 3; ++type)
        EXPECT_EQ(SummingStageCamType(type, 0.0), "SumDiff");
}

TEST(PidSynthesisMath, ResetClearsTheBuiltState) {
    PidCircuitBuilder::Destroy();
    PidCircuitBuilder& b = PidCircuitBuilder::Instance();
    b.Guids().ErrorStage = "E";
    b.Guids().FirstLevelShift = "L";
    b.SetTargetChipGuid("T");
    b.Scaling() = {1.5, true, true, true, 1, 2.0};
    b.Values().ProportionalSumGRealized = 4;
    b.Reset();
    EXPECT_EQ(b.Guids(), PidSavedGuids{});
    EXPECT_EQ(b.Scaling().ScalingSum, 0);
    EXPECT_FALSE(b.Scaling().Applied);
    EXPECT_FALSE(b.Scaling().PvInverted);
    // The proportional value survives: later builds keep limiting the constants.
    EXPECT_EQ(b.Values().ProportionalSumGRealized, 4);
    PidCircuitBuilder::Destroy();
}
