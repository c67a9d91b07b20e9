// Gains, sums, track-and-hold and the constant source: the models whose rule fits a few lines.
#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

namespace kd20sim {

namespace {

std::string Out(double value) {
    return ResultText().Value("Out", value).Take();
}

// The divider (17) and the multiplier (25) share their inputs: X over or times the code of Y.
struct QuantisedY {
    int ph, hold;
    double x0, x1, x2, y2, c;
    int n;
    double x;
};
QuantisedY ReadQuantisedY(const SimCall& call, const SimName& capacitor) {
    QuantisedY q{};
    InputScan(call)
        .Flag("CLOCKAPHASE1", q.ph)
        .Num("X_CLOCKA_0", q.x0)
        .Num("X_CLOCKA_1", q.x1)
        .Num("X_CLOCKA_2", q.x2)
        .Num("Y_CLOCKA_2", q.y2)
        .Num(capacitor, q.c)
        .Flag("hold", q.hold)
        .Run();
    q.n = CodeFromVoltage(q.y2);
    q.x = q.hold == 2 ? q.x2 : (q.y2 > 0 ? q.x1 : q.x0);
    return q;
}

} // namespace

std::string Divider17(const SimCall& call) {
    const QuantisedY q = ReadQuantisedY(call, "Cin");
    if (q.ph == 0)
        return Out(0.0);
    return Out(Clamp(q.c * q.x / (2.0 * q.n), 4));
}

std::string Multiplier25(const SimCall& call) {
    const QuantisedY q = ReadQuantisedY(call, "Cout");
    if (q.ph == 0)
        return Out(0.0);
    return Out(Clamp(2.0 * q.n * q.x / q.c, 4));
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
    int ph, pol, isp;
    double in0, in1, cin, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Flag("pol", pol)
        .Flag("isp", isp)
        .Run();
    const Polarity p = PolarityRule(pol, isp, in0, in1);
    return Out(Clamp(ph == p.hp ? 0.0 : p.x * cin / cout, 4));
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
