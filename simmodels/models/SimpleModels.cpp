// Gains, sums, track-and-hold and the constant source of the first share: the models whose
// rule fits a few lines. Their rules are shared with the second share (SimGains.h, SimCoded.h).
#include "simmodels/SimCoded.h"
#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

namespace {

std::string Out(double value) {
    return ResultText().Value("Out", value).Take();
}

} // namespace

std::string Divider17(const SimCall& call) {
    return CodedStage(call, {Coded::kDivider, 4, false, 3.0});
}

std::string Multiplier25(const SimCall& call) {
    return CodedStage(call, {Coded::kMultiplier, 4, false, 3.0});
}

std::string Cascade41(const SimCall& call) {
    return Out(CascadeGain(call, 4));
}

std::string Gain42(const SimCall& call) {
    return Out(FollowerGain(call, 4));
}

std::string DifferenceGain44(const SimCall& call) {
    return Out(DifferenceGain(call, 4));
}

std::string SampledGain49(const SimCall& call) {
    return Out(PolarityGain(call, 4, false));
}

std::string HoldGain50(const SimCall& call) {
    return Out(HoldingGain(call, 4));
}

std::string InvertingGain51(const SimCall& call) {
    return Out(InvertingGain(call, 4));
}

std::string TrackHold54(const SimCall& call) {
    return Out(TrackHold(call, 4));
}

std::string Sum62(const SimCall& call) {
    int ph, outp, in1, in2, in3, in4;
    double i10, i11, i20, i21, i30, i31, i40, i41, ca, cb, cc, cd, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Input1_CLOCKA_0", i10)
        .Num("Input1_CLOCKA_1", i11)
        .Num("Input2_CLOCKA_0", i20)
        .Num("Input2_CLOCKA_1", i21)
        .Num("Input3_CLOCKA_0", i30)
        .Num("Input3_CLOCKA_1", i31)
        .Num("Input4_CLOCKA_0", i40)
        .Num("Input4_CLOCKA_1", i41)
        .Num("CinA", ca)
        .Num("CinB", cb)
        .Num("CinC", cc)
        .Num("CinD", cd)
        .Num("Cout", cout)
        .Flag("outp", outp)
        .Flag("in1", in1)
        .Flag("in2", in2)
        .Flag("in3", in3)
        .Flag("in4", in4)
        .Run();
    const int hp = outp == 2 ? 1 : 0;
    if (ph == hp)
        return Out(0.0);
    const double sum = SumTermAB(in1, ca, i10, i11) + SumTermAB(in2, cb, i20, i21) +
                       SumTermCD(in3, cc, i30, i31) + SumTermCD(in4, cd, i40, i41);
    return Out(Clamp(sum / cout, 4));
}

std::string InvertingSum64(const SimCall& call) {
    return Out(InvertingSum(call, 4));
}

std::string ConstantSource66(const SimCall& call) {
    return Out(ConstantLevel(call, 3.0));
}

} // namespace kd20sim
