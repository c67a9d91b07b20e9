// Gains, sums, track-and-hold and the constant source of the first share: the models whose
// rule fits a few lines. Their rules are shared with the second share (SimGains.h, SimCoded.h).
#include "simmodels/SimCoded.h"
#include "simmodels/SimGains.h"
#include "simmodels/SimInputTables.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

#include <array>

namespace kd20sim {

namespace {

// For the gains whose shared function returns a bare number; the models with an input table get
// their text from TableStep.
std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

} // namespace

std::string Divider17(const SimCall& call) {
    return TableStep<Divider17Model>(call);
}

std::string Multiplier25(const SimCall& call) {
    return TableStep<Multiplier25Model>(call);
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

namespace {

// The sum of inputs A to D over Cout, 0 in the phase that outp turns off.
struct Sum62Model {
    struct In : SumTerms {
        int ph, outp;
        double cout;
    };
    static constexpr auto kInputs =
        Concat(SumInputFields<In, 4>(),
               std::array{FlagInput("CLOCKAPHASE1", &In::ph), NumberInput("Cout", &In::cout),
                          FlagInput("outp", &In::outp)});
    static constexpr OutputField kOutputs[] = {{"Out"}};
    // Nothing can be worked out ahead that Step would use, so this stays empty.
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* result) {
        // With outp 2 the sum appears in phase 0 and phase 1 gives 0; with any other value it is
        // the other way round.
        const int hp = s.outp == 2 ? 1 : 0;
        if (s.ph == hp) {
            result[0] = 0.0;
            // The returned bits tell which results were written, bit 0 being Out. It is set here
            // too, since the 0 is a real output value.
            return 1;
        }
        const double sum = Term(s, 0) + Term(s, 1) + Term(s, 2) + Term(s, 3);
        // The limit applies to the quotient and not to the sum: terms adding up to 10 over a Cout
        // of 4 give 2.5, while over a Cout of 2 the 5 is limited to 4.
        result[0] = Clamp(sum / s.cout, 4);
        return 1;
    }
};

} // namespace

std::string Sum62(const SimCall& call) {
    return TableStep<Sum62Model>(call);
}

std::string InvertingSum64(const SimCall& call) {
    return TableStep<InvertingSumModel<400>>(call);
}

std::string ConstantSource66(const SimCall& call) {
    return TableStep<ConstantLevelModel<300>>(call);
}

// Each prepared form names the same model type as its text function above. Keep the template
// arguments equal in both places, or the two forms will give different values for the same inputs.
const PreparedModel kPreparedSum62 = kTablePrepared<Sum62Model>;
const PreparedModel kPreparedInvertingSum64 = kTablePrepared<InvertingSumModel<400>>;
const PreparedModel kPreparedConstantSource66 = kTablePrepared<ConstantLevelModel<300>>;

} // namespace kd20sim
