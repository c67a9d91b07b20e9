// Models that read a number table passed as the text "vtable_load": the table gain stage,
// the table transfer function and the two table waveform generators.
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"
#include "simmodels/SimTable.h"
#include "simmodels/SimTableStages.h"

#include <cstdint>

namespace kd20sim {

namespace {

// The table stages of this share: 3 V full scale and level, outputs limited to 4 V.
constexpr TableScale kTableScale{3.0, false, 3.0, 4.0};

// A table entry as an output level: 3 * (T - Cbias) / Cout in volts.
double TableLevel(std::string_view table, int index, double cbias, double cout) {
    return (3 * SimTableLookup(index, table) - 3 * cbias) / cout;
}

// The next counter value: back to 0 after the last one.
int32_t NextCount(int32_t count, int32_t last) {
    if (count == last)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
}

} // namespace

std::string TableGain23(const SimCall& call) {
    return ResultText(call).Value("Out", TableGainStage(call, kTableScale)).Take();
}

std::string TableTransfer33(const SimCall& call) {
    return ResultText(call).Value("Out", TableTransferStage(call, kTableScale)).Take();
}

std::string TableWave58(const SimCall& call) {
    int ph, count1, outp, hold, cnt1;
    double out1, cbias, cout;
    std::string_view table;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Out_CLOCKA_1", out1)
        .Flag("count_CLOCKA_1", count1)
        .Num("Cbias", cbias)
        .Num("Cout", cout)
        .Flag("outp", outp)
        .Flag("hold", hold)
        .Flag("cnt1", cnt1)
        .Text("vtable_load", table)
        .Run();
    const int hp = outp == 2 ? 1 : 0;
    double out;
    int32_t count;
    if (ph == hp) {
        out = hold == 1 ? 0 : out1;
        count = count1;
    } else {
        count = NextCount(count1, cnt1);
        out = Clamp(TableLevel(table, count, cbias, cout), 4);
    }
    return ResultText(call).Value("Out", out).Value("count", count).Take();
}

std::string TableWave71(const SimCall& call) {
    int ph, count1, which1, outp, hold, dual, ctrl, hyst, cnt1;
    double control2, reference2, out1, out2, out21, out22, reset1, state1, state2;
    double cbias, cout, c1, c2, vref;
    std::string_view table;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Control_CLOCKA_2", control2)
        .Num("Reference_CLOCKA_2", reference2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Out_CLOCKA_2", out2)
        .Num("Out2_CLOCKA_1", out21)
        .Num("Out2_CLOCKA_2", out22)
        .Num("Reset_CLOCKA_1", reset1)
        .Flag("count_CLOCKA_1", count1)
        .Flag("whichOutput_CLOCKA_1", which1)
        .Num("OutState_CLOCKA_1", state1)
        .Num("OutState_CLOCKA_2", state2)
        .Num("Cbias", cbias)
        .Num("Cout", cout)
        .Num("C1", c1)
        .Num("C2", c2)
        .Num("vref", vref)
        .Flag("outp", outp)
        .Flag("hold", hold)
        .Flag("dual", dual)
        .Flag("ctrl", ctrl)
        .Flag("hyst", hyst)
        .Flag("cnt1", cnt1)
        .Text("vtable_load", table)
        .Run();
    double rst = -5, st = state1, out, outB;
    int32_t count, which;
    const int hp = outp == 2 ? 1 : 0;
    if (ph == hp) {
        out = hold == 1 ? 0 : out1;
        outB = hold == 1 ? 0 : out21;
        count = count1;
        which = which1;
        if (ctrl != 1) {
            // The restart comparator with hysteresis; Reset pulses on its rising edge.
            st = TriggerState(ctrl, hyst, control2, reference2, c1, c2, vref, state1);
            if (st > 0 && state2 < 0)
                rst = 5;
        }
    } else {
        count = NextCount(count1, cnt1);
        which = which1 >= 2 ? 1 : 2;
        if (count < 0) {
            // Counting up to entry 0 after a restart: hold the outputs two instants back.
            out = out2;
            outB = out22;
        } else if (dual == 2 && which == 2) {
            out = out2;
            outB = TableLevel(table, count, cbias, cout);
        } else {
            out = TableLevel(table, count, cbias, cout);
            outB = out22;
        }
        if (ctrl != 1 && reset1 > 0) {
            count = -1 - outp;
            which = outp;
        }
        out = Clamp(out, 4);
        outB = Clamp(outB, 4);
    }
    return TriggeredWaveText(call, {out, outB, count, which, st, rst}, dual, ctrl);
}

} // namespace kd20sim
