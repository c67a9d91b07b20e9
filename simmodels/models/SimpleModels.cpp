// Gains, sums, track-and-hold and the constant source of the first share: the models whose
// rule fits a few lines. Their rules are shared with the second share (SimGains.h, SimCoded.h).
#include "simmodels/SimCoded.h"
#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

namespace {

std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

} // namespace

std::string Divider17(const SimCall& call) {
    return CodedStage(call, {Coded::kDivider, 4, false, 3.0});
}

std::string Multiplier25(const SimCall& call) {
    return CodedStage(call, {Coded::kMultiplier, 4, false, 3.0});
}

std::string Cascade41(const SimCall& call) {
    return Out(call, CascadeGain(call, 4));
}

std::string Gain42(const SimCall& call) {
    return Out(call, FollowerGain(call, 4));
}

std::string DifferenceGain44(const SimCall& call) {
    return Out(call, DifferenceGain(call, 4));
}

std::string SampledGain49(const SimCall& call) {
    return Out(call, PolarityGain(call, 4, false));
}

std::string HoldGain50(const SimCall& call) {
    return Out(call, HoldingGain(call, 4));
}

std::string InvertingGain51(const SimCall& call) {
    return Out(call, InvertingGain(call, 4));
}

std::string TrackHold54(const SimCall& call) {
    return Out(call, TrackHold(call, 4));
}

std::string Sum62(const SimCall& call) {
    int ph, outp;
    double cout;
    SumInputs s;
    InputScan scan(call);
    BindSum(scan, s, 4).Flag("CLOCKAPHASE1", ph).Num("Cout", cout).Flag("outp", outp).Run();
    const int hp = outp == 2 ? 1 : 0;
    if (ph == hp)
        return Out(call, 0.0);
    const double sum = Term(s, 0) + Term(s, 1) + Term(s, 2) + Term(s, 3);
    return Out(call, Clamp(sum / cout, 4));
}

std::string InvertingSum64(const SimCall& call) {
    return Out(call, InvertingSum(call, 4));
}

std::string ConstantSource66(const SimCall& call) {
    return Out(call, ConstantLevel(call, 3.0));
}

} // namespace kd20sim
