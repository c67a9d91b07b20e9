// Look-up-table models of the second share: transfer functions, a table-controlled gain, the
// stepped table gain and the counter and triggered waveform generators (ids 87, 110, 120, 131,
// 135, 136).
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"
#include "simmodels/SimTable.h"
#include "simmodels/SimTableStages.h"

#include <cmath>

namespace kd20sim {

namespace {

std::string Out(const SimCall& call, double value) {
    return ResultText(call).Value("Out", value).Take();
}

int32_t Wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// The next position of a sequence of cnt1 + 1 positions.
int32_t NextCount(int32_t count, int32_t cnt1) {
    return count == cnt1 ? 0 : Wrap(int64_t{count} + 1);
}

} // namespace

std::string TableTransfer120(const SimCall& call) {
    // 2 V levels at a 2.994 V full scale, limited to 3 V.
    return Out(call, TableTransferStage(call, {2.994, false, 2.0, 3.0}));
}

std::string TableTransfer136(const SimCall& call) {
    return Out(call, TableTransferStage(call, {3.0, true, 3.0, 4.0}));
}

std::string TableGain131(const SimCall& call) {
    return Out(call, TableGainStage(call, {3.0, true, 3.0, 4.0}));
}

std::string CounterGenerator110(const SimCall& call) {
    int ph, outp, hold, dual, rst, countA1, countB1, detectedA2, detectedB1, cnt1;
    double resetA2, resetB0, out1, out2a, cbias, cout, cbiasb, coutb, vtable, reset;
    std::string_view table;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Reset_CLOCKA_2", resetA2)
        .Num("Reset_CLOCKB_0", resetB0)
        .Num("Out_CLOCKA_1", out1)
        .Num("Out2_CLOCKA_1", out2a)
        .Num("Cbias", cbias)
        .Num("Cout", cout)
        .Num("Cbiasb", cbiasb)
        .Num("Coutb", coutb)
        .Flag("outp", outp)
        .Flag("hold", hold)
        .Flag("dual", dual)
        .Flag("rst", rst)
        .Flag("count_CLOCKA_1", countA1)
        .Flag("count_CLOCKB_1", countB1)
        .Flag("resetdetected_CLOCKA_2", detectedA2)
        .Flag("resetdetected_CLOCKB_1", detectedB1)
        .Flag("cnt1", cnt1)
        .Num("vtable", vtable)
        .Num("reset", reset)
        .Text("vtable_load", table)
        .Run();
    int flag = rst == 2 && (detectedB1 == 1 || resetB0 > 1.5) ? 1 : 0;
    const int off = outp == 2 ? 1 : 0;
    int32_t count;
    double out, out2;
    if (ph == off) {
        out = hold == 1 ? 0.0 : out1;
        out2 = hold == 1 ? 0.0 : out2a;
        count = countA1;
    } else {
        if (detectedA2 == 1 && resetA2 < 1.5) {
            // A reset seen before has been released.
            count = 0;
            flag = 0;
        } else {
            count = NextCount(countA1, cnt1);
        }
        if (flag == 1 && countB1 == countA1)
            count = countA1;
        out = Clamp((2 * SimTableLookup(count, table) - 2 * cbias) / cout, 3);
        out2 = 0;
        if (dual == 2)
            out2 = Clamp(
                (2 * SimTableLookup(Wrap(int64_t{count} + 128), table) - 2 * cbiasb) / coutb, 3);
    }
    ResultText text(call);
    text.Value("Out", out).Integer("count", count).Integer("resetdetected", flag);
    if (dual == 2)
        text.Value("Out2", out2);
    return text.Take();
}

std::string TriggeredGenerator135(const SimCall& call) {
    int ph, outp, hold, dual, ctrl, hyst, count1, which1, cnt1;
    double control2, reference2, out1, out2, out2a1, out2a2, reset1, cbias, cout, c1, c2, vref,
        state1, state2, vtable, reset;
    std::string_view table;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("Control_CLOCKA_2", control2)
        .Num("Reference_CLOCKA_2", reference2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Out_CLOCKA_2", out2)
        .Num("Out2_CLOCKA_1", out2a1)
        .Num("Out2_CLOCKA_2", out2a2)
        .Num("Reset_CLOCKA_1", reset1)
        .Num("Cbias", cbias)
        .Num("Cout", cout)
        .Num("C1", c1)
        .Num("C2", c2)
        .Flag("outp", outp)
        .Flag("hold", hold)
        .Flag("dual", dual)
        .Flag("ctrl", ctrl)
        .Flag("hyst", hyst)
        .Num("vref", vref)
        .Flag("count_CLOCKA_1", count1)
        .Flag("whichOutput_CLOCKA_1", which1)
        .Num("OutState_CLOCKA_1", state1)
        .Num("OutState_CLOCKA_2", state2)
        .Flag("cnt1", cnt1)
        .Num("vtable", vtable)
        .Num("reset", reset)
        .Text("vtable_load", table)
        .Run();
    const int off = outp == 2 ? 1 : 0;
    double trigger = -5, state = state1, out, outB;
    int32_t count, which;
    if (ph == off) {
        out = hold == 1 ? 0.0 : out1;
        outB = hold == 1 ? 0.0 : out2a1;
        count = count1;
        which = which1;
        if (ctrl != 1) {
            state = TriggerState(ctrl, hyst, control2, reference2, c1, c2, vref, state1);
            if (state > 0 && state2 < 0)
                trigger = 5; // a rising crossing since the previous comparator step
        }
    } else {
        count = NextCount(count1, cnt1);
        which = which1 < 2 ? 2 : 1;
        const double entry = (3 * SimTableLookup(count, table) - 3 * cbias) / cout;
        if (count < 0) {
            out = out2;
            outB = out2a2;
        } else if (dual == 2 && which == 2) {
            out = out2;
            outB = entry;
        } else {
            out = entry;
            outB = out2a2;
        }
        if (ctrl != 1 && reset1 > 0) {
            count = -2;
            which = 1;
        }
        out = Clamp(out, 4);
        outB = Clamp(outB, 4);
    }
    return TriggeredWaveText(call, {out, outB, count, which, state, trigger}, dual, ctrl);
}

std::string SteppedTableGain87(const SimCall& call) {
    int ph, outp, hold, dual, ctrl, hyst, count1, last1, last2, which1, cnt1, reset;
    double in0, in1, in20, in21, control2, reference2, out1, out2a1, reset1, cbias, cout, c1, c2,
        vref, vtable, state1, state2;
    std::string_view table;
    InputScan(call)
        .Flag("CLOCKAPHASE1", ph)
        .Num("In_CLOCKA_0", in0)
        .Num("In_CLOCKA_1", in1)
        .Num("In2_CLOCKA_0", in20)
        .Num("In2_CLOCKA_1", in21)
        .Num("Control_CLOCKA_2", control2)
        .Num("Reference_CLOCKA_2", reference2)
        .Num("Out_CLOCKA_1", out1)
        .Num("Out2_CLOCKA_1", out2a1)
        .Num("Reset_CLOCKA_1", reset1)
        .Num("Cbias", cbias)
        .Num("Cout", cout)
        .Num("C1", c1)
        .Num("C2", c2)
        .Flag("outp", outp)
        .Flag("hold", hold)
        .Flag("dual", dual)
        .Flag("ctrl", ctrl)
        .Flag("hyst", hyst)
        .Num("vref", vref)
        .Num("vtable", vtable)
        .Flag("count_CLOCKA_1", count1)
        .Flag("lastcount1_CLOCKA_1", last1)
        .Flag("lastcount2_CLOCKA_1", last2)
        .Flag("whichOutput_CLOCKA_1", which1)
        .Num("OutState_CLOCKA_1", state1)
        .Num("OutState_CLOCKA_2", state2)
        .Flag("cnt1", cnt1)
        .Flag("reset", reset)
        .Text("vtable_load", table)
        .Run();
    const int p = outp == 2 ? 1 : 0;
    double trigger = -5, state = state1, out, outB;
    int32_t count = count1, lastcount1 = last1, lastcount2 = last2, which = which1;
    if (ph == p) {
        out = hold == 1 ? 0.0 : out1;
        outB = hold == 1 ? 0.0 : out2a1;
        if (ctrl != 1) {
            state = TriggerState(ctrl, hyst, control2, reference2, c1, c2, vref, state1);
            if (state > 0 && state2 < 0)
                trigger = 5;
        }
    } else {
        count = NextCount(count1, cnt1);
        which = which1 >= 2 ? 1 : 2;
        if (count >= 0) {
            if (dual == 2 && which == 2)
                lastcount2 = count;
            else
                lastcount1 = count;
        }
        out = Clamp((SimTableLookup(lastcount1, table) * in1 - in0 * cbias) / cout, 4);
        outB = Clamp((SimTableLookup(lastcount2, table) * in21 - in20 * cbias) / cout, 4);
        if (ctrl != 1 && reset1 > 0) {
            // Restart: two more step phases reach position 0.
            count = -2;
            which = 1;
        }
    }
    ResultText text(call);
    text.Value("Out", out)
        .Integer("count", count)
        .Integer("lastcount1", lastcount1)
        .Integer("whichOutput", which);
    if (dual == 2)
        text.Value("Out2", outB).Integer("lastcount2", lastcount2);
    if (ctrl != 1)
        text.Value("OutState", state).Value("Reset", trigger);
    return text.Take();
}

} // namespace kd20sim
