// The stages whose capacitor is the 8-bit code of a voltage Y: divider, multiplier and
// multiplying integrator of KD20.sim (ids 17, 25, 26 at a 3 V full scale; 92, 106, 107 at
// 2.994 V; 130, 132, 133 at the full scale that "sarVoltage" chooses). One rule for all nine.
// Internal to the library.
#pragma once

#include "simmodels/SimContract.h"
#include "simmodels/SimInputTables.h"
#include "simmodels/SimRules.h"

#include <array>

namespace kd20sim {

enum class Coded { kDivider, kMultiplier, kIntegrator };

// One step: X (X[2] with hold 2, else X[1] for Y > 0, else X[0]) over or times twice the code
// of Y[2], or integrated with it; "Out" is 0 (the integrator: its last output) in phase 2.
// The member's output limit and full scale (volts of code 128) are in hundredths and
// thousandths of a volt; with SarVoltage the full scale is 4 V for sarVoltage 2, else 3 V.
template <Coded Kind, int LimitHundredths, bool SarVoltage, int FullScaleThousandths>
struct CodedModel {
    struct In {
        int ph, hold, sar;
        double x0, x1, x2, y2, out1, cin, cout, cint, extc, m;
        double fullScale, e, ko; // the full scale, the integrating capacitor with extC, Cout / e
    };
    static constexpr auto kInputs = [] {
        constexpr auto common = std::array{
            FlagInput("CLOCKAPHASE1", &In::ph), NumberInput("X_CLOCKA_0", &In::x0),
            NumberInput("X_CLOCKA_1", &In::x1), NumberInput("X_CLOCKA_2", &In::x2),
            NumberInput("Y_CLOCKA_2", &In::y2), NumberInput("Out_CLOCKA_1", &In::out1),
            NumberInput("Cin", &In::cin),       NumberInput("Cout", &In::cout),
            NumberInput("Cint", &In::cint),     NumberInput("extC", &In::extc),
            NumberInput("M", &In::m),           FlagInput("hold", &In::hold)};
        if constexpr (SarVoltage)
            return Concat(common, std::array{FlagInput("sarVoltage", &In::sar)});
        else
            return common;
    }();
    static constexpr OutputField kOutputs[] = {{"Out"}};
    static void Derive(In& s) {
        s.fullScale = SarVoltage ? (s.sar == 2 ? 4.0 : 3.0) : FullScaleThousandths / 1000.0;
        s.e = s.cint + s.extc * 32000;
        s.ko = s.cout / s.e;
    }
    static unsigned Step(const In& s, double* result) {
        if (s.ph == 0) {
            result[0] = Kind == Coded::kIntegrator ? s.out1 : 0.0;
            return 1;
        }
        const double g = 2.0 * CodeFromVoltage(s.y2, s.fullScale);
        const double x = s.hold == 2 ? s.x2 : (s.y2 > 0 ? s.x1 : s.x0);
        double out;
        switch (Kind) {
        case Coded::kDivider:
            out = s.cin * x / g;
            break;
        case Coded::kMultiplier:
            out = g * x / s.cout;
            break;
        default:
            out = (s.out1 + g * x / s.e) / (1 + s.ko);
            break;
        }
        result[0] = Clamp(out, LimitHundredths / 100.0);
        return 1;
    }
};

// The members by id.
using Divider17Model = CodedModel<Coded::kDivider, 400, false, 3000>;
using Multiplier25Model = CodedModel<Coded::kMultiplier, 400, false, 3000>;
using MultiplierIntegrator26Model = CodedModel<Coded::kIntegrator, 400, false, 3000>;
using Divider92Model = CodedModel<Coded::kDivider, 300, false, 2994>;
using Multiplier106Model = CodedModel<Coded::kMultiplier, 300, false, 2994>;
using MultiplierIntegrator107Model = CodedModel<Coded::kIntegrator, 300, false, 2994>;
using Divider130Model = CodedModel<Coded::kDivider, 400, true, 3000>;
using Multiplier132Model = CodedModel<Coded::kMultiplier, 400, true, 3000>;
using MultiplierIntegrator133Model = CodedModel<Coded::kIntegrator, 400, true, 3000>;

} // namespace kd20sim
