// Stages whose capacitor is the code of a voltage, and the successive-approximation
// converters, of the second share of models (ids 76, 77, 89, 92, 102, 106, 107, 114, 129, 130,
// 132, 133).
#include "simmodels/SimCoded.h"
#include "simmodels/SimInputTables.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"
#include "simmodels/SimSar.h"
#include "simmodels/SimTableStages.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace kd20sim {

namespace {

// Serves TableGain102, whose stage comes back as a plain number; the other public functions here
// return the text that TableStep makes.
std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

// The magnitude of the 3 V code, at most 127: the feedback code of the integrators whose
// feedback capacitor follows their own output (76, 114). A NaN gives 0.
int MagnitudeCode(double v) {
    // Truncation is toward zero, so a voltage and its negative share one code: 1.5 gives 64, and
    // -2 gives 85 (from 85.33).
    const double t = std::fabs(std::trunc(v * 128.0 / 3.0));
    // The test has to come before the cast below: converting a NaN to int is undefined, and a NaN
    // fails t > 127.0, so it would reach the cast.
    if (std::isnan(t))
        return 0;
    // The limit is applied while t is still a double, so a huge or infinite voltage is not
    // converted to int. A full 3 V would be 128 and becomes 127.
    return t > 127.0 ? 127 : static_cast<int>(t);
}

// Keeps the low 32 bits. Callers do their sum in 64 bits first, so a count or code at the edge of
// int wraps instead of overflowing: -2147483648 less 1 gives 2147483647.
int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

} // namespace

namespace {

// The converters' step on clock B, by member.
template <Sar Variant>
struct SarModel {
    struct In {
        // isp is bound for k89 alone and sar for k129 alone, so Step reads each one only under a
        // test of that variant.
        int ph, phB, countB1, countB2, nextB1, nextB2, thisbitB2, isp, sar;
        double inB2, prev;
    };
    // A lambda called on the spot, because the variants differ in their number of inputs and so in
    // array type; if constexpr leaves one return type per variant.
    static constexpr auto kInputs = [] {
        constexpr auto common = std::array{
            FlagInput("CLOCKAPHASE1", &In::ph),
            FlagInput("CLOCKBPHASE1", &In::phB),
            NumberInput("In_CLOCKB_2", &In::inB2),
            NumberInput(Variant == Sar::k77 ? SimName("Out_CLOCKB_2") : SimName("Out_CLOCKB_1"),
                        &In::prev),
            FlagInput("count_CLOCKB_1", &In::countB1),
            FlagInput("count_CLOCKB_2", &In::countB2),
            FlagInput("nextcode_CLOCKB_1", &In::nextB1),
            FlagInput("nextcode_CLOCKB_2", &In::nextB2),
            FlagInput("thisbit_CLOCKB_2", &In::thisbitB2)};
        if constexpr (Variant == Sar::k89)
            return Concat(common, std::array{FlagInput("isp", &In::isp)});
        else if constexpr (Variant == Sar::k129)
            return Concat(common, std::array{FlagInput("sarVoltage", &In::sar)});
        else
            return common;
    }();
    static constexpr OutputField kOutputs[] = {{"Out"},
                                               {"count", OutputForm::kInteger},
                                               {"nextcode", OutputForm::kInteger},
                                               {"thisbit", OutputForm::kInteger}};
    static void Derive(In&) {}
    // A conversion is a countdown: 9 while idle, 8 without a decision, 7 for the sign, then a
    // halved weight at each lower count. Decisions fall where phB is nonzero and use the values of
    // two B instants back; the instants between repeat the previous count and code.
    static unsigned Step(const In& s, double* result) {
        const int ph = s.ph, phB = s.phB, countB2 = s.countB2, nextB2 = s.nextB2;
        const double prev = s.prev, inB2 = s.inB2;
        const bool low = Variant == Sar::k89;
        // Volts per unit of code: code 64 stands for 1.5 V, or for 2 V when 129 has a sarVoltage
        // of 2.
        const double step = Variant == Sar::k129 && s.sar == 2 ? 4.0 / 128 : 3.0 / 128;
        // Recovers the last bit from an earlier output, so these limits and the levels at the end
        // of Step must change together. Levels 5 and 100 mean 0, 105 and -5 mean 1; for k89, 3.3
        // and 100 mean 0, 103.3 and -3.3 mean 1.
        const int lastBit = ((low ? 3 : 4) < prev && prev < 100.5) ? 0 : 1;
        const int startPhase = Variant == Sar::k89 ? (s.isp == 1 ? 1 : 0) : 0;
        // A countB2 of 1 overrides the phase, so a conversion that has reached its last step still
        // runs to count 0 after the phase has changed.
        const bool idle =
            Variant == Sar::k89 ? ph != startPhase && countB2 != 1 : ph == 0 && countB2 != 1;
        int32_t count, nextcode = 0, thisbit = 0;
        int frame, bit;
        if (idle) {
            count = 9;
            frame = 0;
            // k77 sends bit 1 wherever phB is 0, here and in the hold branch. Its prev is
            // therefore read two instants back, where a decided bit can stand.
            bit = Variant == Sar::k77 && phB == 0 ? 1 : lastBit;
        } else if (phB != 0) {
            count = Wrap(int64_t{countB2} - 1);
            frame = 1;
            bit = lastBit;
            if (count == 8) {
                frame = 0;
            } else if (count == 7) {
                // The sign decides the first trial code, 64 or -64; an input of exactly 0 counts
                // as negative.
                thisbit = 64;
                bit = inB2 > 0 ? 1 : 0;
                nextcode = bit ? 64 : -64;
            } else {
                // With 3/128 V per unit and an input of 1 V, code 64 (1.5 V) is too high, so
                // weight 32 gives 32; then 0.75 V is below the input and weight 16 gives 48. The
                // codes go on 40, 44, 42, 43. At count 0 the weight has become 0, so a bit is
                // still decided but the code stays.
                thisbit = s.thisbitB2 / 2;
                bit = nextB2 * step < inB2 ? 1 : 0;
                nextcode = Wrap(bit ? int64_t{nextB2} + thisbit : int64_t{nextB2} - thisbit);
            }
        } else {
            // thisbit goes out as 0 here without breaking the halving, which reads the weight of
            // two instants back.
            count = s.countB1;
            nextcode = s.nextB1;
            bit = Variant == Sar::k77 ? 1 : lastBit;
            frame = count != 8 ? 1 : 0;
        }
        // k89 sends the opposite frame, so its idle levels are 103.3 and 3.3 where the other
        // variants idle at -5 and 100.
        if (Variant == Sar::k89)
            frame = 1 - frame;
        double out;
        if (low)
            out = frame ? (bit ? 103.3 : 3.3) : (bit ? -3.3 : 100);
        else
            out = frame ? (bit ? 105 : 5) : (bit ? -5 : 100);
        result[0] = out;
        result[1] = count;
        result[2] = nextcode;
        result[3] = thisbit;
        // One bit for each of the four results set above; the single-output models below return 1.
        return 15;
    }
};

// Integrators whose feedback capacitor follows their own output (76, 114).
struct FeedbackIntegrator76Model {
    struct In {
        int ph;
        double in1, out1, out2, cinput, cfb, cint, cin, cout;
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),     NumberInput("In_CLOCKA_1", &In::in1),
        NumberInput("Out_CLOCKA_1", &In::out1), NumberInput("Out_CLOCKA_2", &In::out2),
        NumberInput("Cinput", &In::cinput),     NumberInput("Cfb", &In::cfb),
        NumberInput("Cint", &In::cint),         NumberInput("Cin", &In::cin),
        NumberInput("Cout", &In::cout)};
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // In phase 0 the integrator holds its previous output, without limiting it.
        if (s.ph == 0) {
            result[0] = s.out1;
            return 1;
        }
        // The code comes from the output two instants back, while the voltage it scales is that of
        // one instant back. The result is an even number from 0 to 254.
        const double g = 2.0 * MagnitudeCode(s.out2);
        // With both earlier outputs at 1.5 V and Cout at 256, g is 128 and v is 0.75 V.
        const double v = Clamp(s.out1 * g / s.cout, 4);
        result[0] = Clamp((s.in1 * s.cinput - v * s.cfb) / s.cint + s.out1, 4);
        return 1;
    }
};

struct CodedFeedbackIntegrator114Model {
    struct In {
        int ph;
        double in1, out1, out2, cin, cintA, cintB;
        double ci, ki; // the integrating capacitor's code, Cin over it
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),     NumberInput("In_CLOCKA_1", &In::in1),
        NumberInput("Out_CLOCKA_1", &In::out1), NumberInput("Out_CLOCKA_2", &In::out2),
        NumberInput("Cin", &In::cin),           NumberInput("CintA", &In::cintA),
        NumberInput("CintB", &In::cintB)};
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In& s) {
        // ki divides by the truncated sum, so ci has to be set first.
        s.ci = Truncate(s.cintA + s.cintB);
        s.ki = s.cin / s.ci;
    }
    static unsigned Step(const In& s, double* result) {
        if (s.ph == 0) {
            result[0] = s.out1;
            return 1;
        }
        const double cf = 2.0 * MagnitudeCode(s.out2);
        // The feedback acts on the new output, hence a division instead of a subtraction. With ki
        // 0.5, ci 128, an input of 1 V and both earlier outputs at 1.5 V, cf is 128 and the result
        // is (0.5 + 1.5) / 2 = 1 V.
        result[0] = Clamp((s.ki * s.in1 + s.out1) / (1 + cf / s.ci), 4);
        return 1;
    }
};

} // namespace

// Defined here beside its other members 77, 89 and 129; 16 calls it from ComparatorModels.cpp.
std::string SarStep(const SimCall& call, Sar variant) {
    // Turns the run-time variant into a template argument. k129 leaves the switch for the final
    // return, so every path returns a value.
    switch (variant) {
    case Sar::k16:
        return TableStep<SarModel<Sar::k16>>(call);
    case Sar::k77:
        return TableStep<SarModel<Sar::k77>>(call);
    case Sar::k89:
        return TableStep<SarModel<Sar::k89>>(call);
    case Sar::k129:
        break;
    }
    return TableStep<SarModel<Sar::k129>>(call);
}

std::string TableGain102(const SimCall& call) {
    // A 2.994 V full scale, limited to 3 V (the level is not used by a gain).
    return Out(call, TableGainStage(call, kTwoVoltTableScale));
}

std::string FeedbackIntegrator76(const SimCall& call) {
    return TableStep<FeedbackIntegrator76Model>(call);
}

std::string CodedFeedbackIntegrator114(const SimCall& call) {
    return TableStep<CodedFeedbackIntegrator114Model>(call);
}

// This and the similar functions below only name a model type. The prepared objects at the end
// name the same types, so a change to a model reaches both forms.
std::string Divider92(const SimCall& call) {
    return TableStep<Divider92Model>(call);
}

std::string Multiplier106(const SimCall& call) {
    return TableStep<Multiplier106Model>(call);
}

std::string MultiplierIntegrator107(const SimCall& call) {
    return TableStep<MultiplierIntegrator107Model>(call);
}

std::string Divider130(const SimCall& call) {
    return TableStep<Divider130Model>(call);
}

std::string Multiplier132(const SimCall& call) {
    return TableStep<Multiplier132Model>(call);
}

std::string MultiplierIntegrator133(const SimCall& call) {
    return TableStep<MultiplierIntegrator133Model>(call);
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

// A const at namespace scope is local to its file unless already declared extern, so a new object
// here also needs such a declaration in an included header.
const PreparedModel kPreparedSar16 = kTablePrepared<SarModel<Sar::k16>>;
const PreparedModel kPreparedSar77 = kTablePrepared<SarModel<Sar::k77>>;
const PreparedModel kPreparedSar89 = kTablePrepared<SarModel<Sar::k89>>;
const PreparedModel kPreparedSar129 = kTablePrepared<SarModel<Sar::k129>>;
const PreparedModel kPreparedFeedbackIntegrator76 = kTablePrepared<FeedbackIntegrator76Model>;
const PreparedModel kPreparedCodedFeedbackIntegrator114 =
    kTablePrepared<CodedFeedbackIntegrator114Model>;
// 17, 25 and 26 have no text function in this file, only the prepared form.
const PreparedModel kPreparedDivider17 = kTablePrepared<Divider17Model>;
const PreparedModel kPreparedMultiplier25 = kTablePrepared<Multiplier25Model>;
const PreparedModel kPreparedMultiplierIntegrator26 = kTablePrepared<MultiplierIntegrator26Model>;
const PreparedModel kPreparedDivider92 = kTablePrepared<Divider92Model>;
const PreparedModel kPreparedMultiplier106 = kTablePrepared<Multiplier106Model>;
const PreparedModel kPreparedMultiplierIntegrator107 =
    kTablePrepared<MultiplierIntegrator107Model>;
const PreparedModel kPreparedDivider130 = kTablePrepared<Divider130Model>;
const PreparedModel kPreparedMultiplier132 = kTablePrepared<Multiplier132Model>;
const PreparedModel kPreparedMultiplierIntegrator133 =
    kTablePrepared<MultiplierIntegrator133Model>;

} // namespace kd20sim
