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
    int ph, outp;
    double cout;
    SumInputs s;
    InputScan scan(call);
    BindSum(scan, s, 4).Flag("CLOCKAPHASE1", ph).Num("Cout", cout).Flag("outp", outp).Run();
    const int hp = outp == 2 ? 1 : 0;
    if (ph == hp)
        return Out(0.0);
    const double sum = Term(s, 0) + Term(s, 1) + Term(s, 2) + Term(s, 3);
    return Out(Clamp(sum / cout, 4));
}

std::string InvertingSum64(const SimCall& call) {
    return Out(InvertingSum(call, 4));
}

std::string ConstantSource66(const SimCall& call) {
    return Out(ConstantLevel(call, 3.0));
}

} // namespace kd20sim
