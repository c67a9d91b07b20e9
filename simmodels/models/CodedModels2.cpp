// Stages whose capacitor is the code of a voltage, and the successive-approximation
// converters, of the second share of models (ids 76, 77, 89, 92, 102, 106, 107, 114, 129, 130,
// 132, 133).
#include "simmodels/SimCoded.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"
#include "simmodels/SimSar.h"
#include "simmodels/SimTableStages.h"

#include <cmath>

namespace kd20sim {

namespace {

std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

// The magnitude of the 3 V code, at most 127: the feedback code of the integrators whose
// feedback capacitor follows their own output (76, 114). A NaN gives 0.
int MagnitudeCode(double v) {
    const double t = std::fabs(std::trunc(v * 128.0 / 3.0));
    if (std::isnan(t))
        return 0;
    return t > 127.0 ? 127 : static_cast<int>(t);
}

int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

} // namespace

// Defined here beside its members 92 to 133; 17, 25 and 26 call it from their own files.
std::string CodedStage(const SimCall& call, const CodedKind& k) {
    int ph, hold, sar = 0;
    double x0, x1, x2, y2, out1, cin, cout, cint, extc, m;
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("X_CLOCKA_0", x0)
        .Num("X_CLOCKA_1", x1)
        .Num("X_CLOCKA_2", x2)
        .Num("Y_CLOCKA_2", y2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Num("Cint", cint)
        .Num("extC", extc)
        .Num("M", m)
        .Flag("hold", hold);
    if (k.sarVoltage)
        scan.Flag("sarVoltage", sar);
    scan.Run();
    if (ph == 0)
        return Out(call, k.kind == Coded::kIntegrator ? out1 : 0.0);
    const double fullScale = k.sarVoltage ? (sar == 2 ? 4.0 : 3.0) : k.fullScale;
    const double g = 2.0 * CodeFromVoltage(y2, fullScale);
    const double x = hold == 2 ? x2 : (y2 > 0 ? x1 : x0);
    double out;
    switch (k.kind) {
    case Coded::kDivider:
        out = cin * x / g;
        break;
    case Coded::kMultiplier:
        out = g * x / cout;
        break;
    default: {
        const double e = cint + extc * 32000;
        out = (out1 + g * x / e) / (1 + cout / e);
        break;
    }
    }
    return Out(call, Clamp(out, k.limit));
}

// Defined here beside its other members 77, 89 and 129; 16 calls it from ComparatorModels.cpp.
std::string SarStep(const SimCall& call, Sar variant) {
    int ph, phB, countB1, countB2, nextB1, nextB2, thisbitB2, isp = 0, sar = 0;
    double inB2, prev;
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Flag("CLOCKBPHASE1", phB)
        .Num("In_CLOCKB_2", inB2)
        .Num(variant == Sar::k77 ? SimName("Out_CLOCKB_2") : SimName("Out_CLOCKB_1"), prev)
        .Flag("count_CLOCKB_1", countB1)
        .Flag("count_CLOCKB_2", countB2)
        .Flag("nextcode_CLOCKB_1", nextB1)
        .Flag("nextcode_CLOCKB_2", nextB2)
        .Flag("thisbit_CLOCKB_2", thisbitB2);
    if (variant == Sar::k89)
        scan.Flag("isp", isp);
    if (variant == Sar::k129)
        scan.Flag("sarVoltage", sar);
    scan.Run();
    const bool low = variant == Sar::k89;
    const double step = variant == Sar::k129 && sar == 2 ? 4.0 / 128 : 3.0 / 128;
    const int lastBit = ((low ? 3 : 4) < prev && prev < 100.5) ? 0 : 1;
    const int startPhase = variant == Sar::k89 ? (isp == 1 ? 1 : 0) : 0;
    const bool idle =
        variant == Sar::k89 ? ph != startPhase && countB2 != 1 : ph == 0 && countB2 != 1;
    int32_t count, nextcode = 0, thisbit = 0;
    int frame, bit;
    if (idle) {
        count = 9;
        frame = 0;
        bit = variant == Sar::k77 && phB == 0 ? 1 : lastBit;
    } else if (phB != 0) {
        count = Wrap(int64_t{countB2} - 1);
        frame = 1;
        bit = lastBit;
        if (count == 8) {
            frame = 0;
        } else if (count == 7) {
            thisbit = 64;
            bit = inB2 > 0 ? 1 : 0;
            nextcode = bit ? 64 : -64;
        } else {
            thisbit = thisbitB2 / 2;
            bit = nextB2 * step < inB2 ? 1 : 0;
            nextcode = Wrap(bit ? int64_t{nextB2} + thisbit : int64_t{nextB2} - thisbit);
        }
    } else {
        count = countB1;
        nextcode = nextB1;
        bit = variant == Sar::k77 ? 1 : lastBit;
        frame = count != 8 ? 1 : 0;
    }
    if (variant == Sar::k89)
        frame = 1 - frame;
    double out;
    if (low)
        out = frame ? (bit ? 103.3 : 3.3) : (bit ? -3.3 : 100);
    else
        out = frame ? (bit ? 105 : 5) : (bit ? -5 : 100);
    return ResultText(call)
        .Value("Out", out)
        .Integer("count", count)
        .Integer("nextcode", nextcode)
        .Integer("thisbit", thisbit)
        .Take();
}

std::string TableGain102(const SimCall& call) {
    // A 2.994 V full scale, limited to 3 V (the level is not used by a gain).
    return Out(call, TableGainStage(call, {2.994, false, 2.0, 3.0}));
}

std::string FeedbackIntegrator76(const SimCall& call) {
    int ph;
    double in1, out1, out2, cinput, cfb, cint, cin, cout;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Out_CLOCKA_2", out2)
        .Num("Cinput", cinput)
        .Num("Cfb", cfb)
        .Num("Cint", cint)
        .Num("Cin", cin)
        .Num("Cout", cout)
        .Run();
    if (ph == 0)
        return Out(call, out1);
    const double g = 2.0 * MagnitudeCode(out2);
    const double v = Clamp(out1 * g / cout, 4);
    return Out(call, Clamp((in1 * cinput - v * cfb) / cint + out1, 4));
}

std::string CodedFeedbackIntegrator114(const SimCall& call) {
    int ph;
    double in1, out1, out2, cin, cintA, cintB;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_1", in1)
        .Num("Out_CLOCKA_1", out1)
        .Num("Out_CLOCKA_2", out2)
        .Num("Cin", cin)
        .Num("CintA", cintA)
        .Num("CintB", cintB)
        .Run();
    if (ph == 0)
        return Out(call, out1);
    const double ci = Truncate(cintA + cintB);
    const double cf = 2.0 * MagnitudeCode(out2);
    return Out(call, Clamp((cin / ci * in1 + out1) / (1 + cf / ci), 4));
}

std::string Divider92(const SimCall& call) {
    return CodedStage(call, {Coded::kDivider, 3, false, 2.994});
}

std::string Multiplier106(const SimCall& call) {
    return CodedStage(call, {Coded::kMultiplier, 3, false, 2.994});
}

std::string MultiplierIntegrator107(const SimCall& call) {
    return CodedStage(call, {Coded::kIntegrator, 3, false, 2.994});
}

std::string Divider130(const SimCall& call) {
    return CodedStage(call, {Coded::kDivider, 4, true, 3.0});
}

std::string Multiplier132(const SimCall& call) {
    return CodedStage(call, {Coded::kMultiplier, 4, true, 3.0});
}

std::string MultiplierIntegrator133(const SimCall& call) {
    return CodedStage(call, {Coded::kIntegrator, 4, true, 3.0});
}

std::string SarConverter77(const SimCall& call) {
    return SarStep(call, Sar::k77);
}

std::string SarConverter89(const SimCall& call) {
    return SarStep(call, Sar::k89);
}

std::string SarConverter129(const SimCall& call) {
    return SarStep(call, Sar::k129);
}

} // namespace kd20sim
