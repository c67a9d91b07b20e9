// The arithmetic of the summing stage, the branches and the output stage.
#include "pidtool/BranchRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(BranchRules, BranchesTakeSuccessiveSummingInputs) {
    struct Row {
        int type;
        double offset;
        bool single;
        SummingInputPlan want;
    };
    const Row rows[] = {
        {0, 0.0, true, {1, 0, 0, 0, 1, true}},   // P on a GainHalf
        {0, 0.1, false, {1, 0, 0, 2, 2, true}},  // P with an offset on a SumDiff
        {1, 0.0, false, {1, 2, 0, 0, 2, true}},  // PI
        {1, 0.5, false, {1, 2, 0, 3, 3, true}},  // PI with an offset: input 4 stays "Off"
        {2, 0.0, false, {1, 0, 2, 0, 2, true}},  // PD
        {3, 0.0, false, {1, 2, 3, 0, 3, true}},  // PID: input 4 stays "Off"
        {3, -1.0, false, {1, 2, 3, 4, 4, true}}, // PID with an offset fills all four
        {1, 0.0, true, {1, 0, 0, 0, 1, false}},  // a second branch on one input
    };
    for (const Row& r : rows) {
        const SummingInputPlan in = PlanSummingInputs(r.type, r.offset, r.single);
        SCOPED_TRACE(testing::Message() << "type " << r.type << " offset " << r.offset);
        EXPECT_EQ(in.P, r.want.P);
        EXPECT_EQ(in.I, r.want.I);
        EXPECT_EQ(in.D, r.want.D);
        EXPECT_EQ(in.Offset, r.want.Offset);
        EXPECT_EQ(in.Used, r.want.Used);
        EXPECT_EQ(in.Fits, r.want.Fits);
    }
}

TEST(BranchRules, LimitAppliesTheMaximumFirstAndTheMinimumWins) {
    EXPECT_EQ(LimitConstant(5, 1, 10), 5);
    EXPECT_EQ(LimitConstant(1, 1, 10), 1);
    EXPECT_EQ(LimitConstant(0.5, 1, 10), 1);
    EXPECT_EQ(LimitConstant(10, 1, 10), 10);
    EXPECT_EQ(LimitConstant(11, 1, 10), 10);
    EXPECT_EQ(LimitConstant(3, 4, 2), 4); // an empty range: the minimum
}

TEST(BranchRules, ConstantsAreLimitedOnlyOnceAProportionalGainWasRealised) {
    CPIDDoc doc;
    doc.SetRequestedConstants(50, 2, 0.25); // PID
    RealizedValues v;
    const PidConstants first = ConstantsToBuild(doc, v);
    EXPECT_EQ(first.P, 50);
    EXPECT_EQ(first.I, 2);
    EXPECT_EQ(first.D, 0.25);

    v.ProportionalSumGLow = 0.01;
    v.ProportionalSumGHigh = 100;
    v.ProportionalSumGRealized = 26;
    v.DerivativeSumGLow = 0.01, v.DerivativeSumGHigh = 100, v.DerivativeSumGRealized = 25;
    v.DerivativeStageGLow = 0.01, v.DerivativeStageGHigh = 100, v.DerivativeStageGRealized = 1;
    v.IntegratorKLow = 0.001, v.IntegratorKHigh = 0.1, v.IntegratorKRealized = 0.1;
    v.IntegralSumGLow = 0.01, v.IntegralSumGHigh = 10, v.IntegralSumGRealized = 10;
    v.RealizedClock = 100;
    // P: 0.01 - 25 < 0 gives 0 .. 100 - 25 = 75; I: 1e-5 .. 1; D: at most
    // min(100 * 100, 100 - 1) / 100 = 0.99.
    const PidConstants k = ConstantsToBuild(doc, v);
    EXPECT_EQ(k.P, 50);
    EXPECT_EQ(k.I, 1);
    EXPECT_EQ(k.D, 0.25);
    doc.SetRequestedConstants(80, 1e-6, 2);
    const PidConstants clamped = ConstantsToBuild(doc, v);
    EXPECT_EQ(clamped.P, 75);
    EXPECT_DOUBLE_EQ(clamped.I, 1e-5);
    EXPECT_DOUBLE_EQ(clamped.D, 0.99);
    EXPECT_EQ(doc.GetRequestedP(), 80); // the document keeps what was asked for
}

TEST(BranchRules, ProportionalGainCarriesTheDerivativeShareForPdAndPid) {
    EXPECT_EQ(ProportionalGain(2, 1, 0.25, 100), 26);
    EXPECT_EQ(ProportionalGain(3, 1, 0.25, 100), 26);
    EXPECT_EQ(ProportionalGain(0, 1, 0.25, 100), 1);
    EXPECT_EQ(ProportionalGain(1, 1, 0.25, 100), 1);
}

TEST(BranchRules, OutputFilterTypeAndTag) {
    EXPECT_STREQ(OutputFilterCamType(0), "FilterBilinear");
    EXPECT_STREQ(OutputFilterCamType(1), "FilterBiquad");
    EXPECT_STREQ(OutputFilterTagText(0), "Bilinear");
    EXPECT_STREQ(OutputFilterTagText(1), "Biquad");
    EXPECT_EQ(BuiltFilterType(std::string("Biquad"), 0), 1);
    EXPECT_EQ(BuiltFilterType(std::string("Bilinear"), 1), 0);
    EXPECT_EQ(BuiltFilterType(std::string("biquad"), 1), 0); // exact text only
    EXPECT_EQ(BuiltFilterType(std::nullopt, 1), 1);
    EXPECT_EQ(BuiltFilterType(std::nullopt, 0), 0);
}

TEST(BranchRules, FilterCornerFromTheConstantInItsUnit) {
    const double pi = 3.14159265358979323846;
    struct Row {
        double c;
        int unit;
        std::optional<double> fo;
    };
    const Row rows[] = {
        {1000, 1, 1.0},             // Hz
        {0.001, 0, 1.0 / (2 * pi)}, // a time constant of 1 ms
        {2 * pi * 1000, 2, 1.0},    // rad/s
        {0, 0, std::nullopt},       // no infinity is sent
        {0, 1, std::nullopt},
        {-5, 2, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), 1, std::nullopt},
        {std::numeric_limits<double>::infinity(), 0, std::nullopt}, // no corner of 0 either
        {1000, 3, std::nullopt},                                    // an unknown unit
        {1000, -1, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.c << " unit " << r.unit);
        const std::optional<double> fo = OutputFilterFo(r.c, r.unit);
        ASSERT_EQ(fo.has_value(), r.fo.has_value());
        if (fo) {
            EXPECT_NEAR(*fo, *r.fo, 1e-15);
        }
    }
    EXPECT_EQ(*OutputFilterFo(1000, 1), 1000 * 0.001); // the factor bit for bit
}
