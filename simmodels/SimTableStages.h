// The table stages that both shares of models of KD20.sim build alike: the table transfer
// function (33, 120, 136) and the table-controlled gain (23, 102, 131), whose members differ
// only in their scale, given as a TableScale (each returns the output value; the caller
// writes it); and the result text of the triggered table waveforms. Internal to the library.
#pragma once

#include "simmodels/SimContract.h"
#include "simmodels/SimRules.h"
#include "simmodels/SimTable.h"

#include <string_view>

namespace kd20sim {

struct TableScale {
    double fullScale; // volts of code 128 when the model has no sarVoltage option
    bool sarOption;   // reads "sarVoltage": 2 gives a 4 V full scale, any other value 3 V
    double level;     // a table entry T gives level * (T - Cbias) / Cout volts
    double limit;     // the output limit
};

// The table index of a voltage v with the sign input s: the code of v plus 128 when s is above
// 0, else plus 127 (entries 0 .. 127 at or below 0 V, 128 .. 255 above).
inline int TableIndexOf(double v, double s, double fullScale) {
    const int code = CodeFromVoltage(v, fullScale);
    return s > 0 ? code + 128 : code + 127;
}

inline double TableFullScale(const TableScale& scale, int sar) {
    if (!scale.sarOption)
        return scale.fullScale;
    return sar == 2 ? 4.0 : 3.0;
}

// Table transfer function of In[2]; outside phase 1 it holds its output, or gives 0 with hold 1.
inline double TableTransferStage(const SimCall& call, const TableScale& scale) {
    int ph, hold, sar = 0;
    double in2, out1, cbias, cout;
    std::string_view table;
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_2", in2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cbias", cbias)
        .Num("Cout", cout)
        .Flag("hold", hold)
        .Text("vtable_load", table);
    if (scale.sarOption)
        scan.Flag("sarVoltage", sar);
    scan.Run();
    if (ph == 0)
        return hold == 1 ? 0.0 : out1;
    const double t = SimTableLookup(TableIndexOf(in2, in2, TableFullScale(scale, sar)), table);
    return Clamp((scale.level * t - scale.level * cbias) / cout, scale.limit);
}

// Gain by the table entry of Control[2] (the sign from In[2]); the entries are capacitor
// ratios, used as whole numbers. `stage` 1 is one stage, else two stages of the same gain.
inline double TableGainStage(const SimCall& call, const TableScale& scale) {
    int ph, pol, hold, stage, sar = 0;
    double in0, in1, in2, control2, out1, cout;
    std::string_view table;
    InputScan scan(call);
    scan.Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("In_CLOCKA_2", in2)
        .Num("Control_CLOCKA_2", control2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Cout", cout)
        .Flag("pol", pol)
        .Flag("hold", hold)
        .Flag("stage", stage)
        .Text("vtable_load", table);
    if (scale.sarOption)
        scan.Flag("sarVoltage", sar);
    scan.Run();
    if (ph == 0)
        return hold == 1 ? 0.0 : out1;
    const int index = TableIndexOf(control2, in2, TableFullScale(scale, sar));
    const double g = Truncate(SimTableLookup(index, table));
    double out;
    if (pol == 1)
        out = stage == 1 ? g * in1 / cout : g * in0 * g / cout / cout;
    else
        out = stage == 1 ? -g * in0 / cout : -g * in1 * g / cout / cout;
    return Clamp(out, scale.limit);
}

// The result of the triggered table waveform generators (71, 135): Out, count and
// whichOutput; Out2 with dual 2; OutState and Reset unless ctrl is 1 (no restart comparator).
struct TriggeredWaveStep {
    double out, out2;
    int32_t count, which;
    double state, reset;
};
inline std::string TriggeredWaveText(const SimCall& call, const TriggeredWaveStep& step, int dual,
                                     int ctrl) {
    ResultText text(call);
    text.Value("Out", step.out).Integer("count", step.count).Integer("whichOutput", step.which);
    if (dual == 2)
        text.Value("Out2", step.out2);
    if (ctrl != 1)
        text.Value("OutState", step.state).Value("Reset", step.reset);
    return text.Take();
}

} // namespace kd20sim
