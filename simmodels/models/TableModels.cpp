// Models that read a number table passed as the text "vtable_load": the table gain stage,
// the table transfer function and the two table waveform generators.
#include "simmodels/SimModels.h"
#include "simmodels/SimPreparedForms.h"
#include "simmodels/SimRules.h"
#include "simmodels/SimTable.h"
#include "simmodels/SimTableStages.h"

#include <cstdint>

namespace kd20sim {

namespace {

// The table stages of this share: 3 V full scale and level, outputs limited to 4 V.
constexpr const TableScale& kTableScale = kFirstShareTableScale;

// A table entry as an output level: 3 * (T - Cbias) / Cout in volts (threeBias is 3 * Cbias).
template <typename Lookup>
double TableLevel(const Lookup& table, int index, double threeBias, double cout) {
    return (3 * table(index) - threeBias) / cout;
}

int32_t NextCount(int32_t count, int32_t last) {
    return NextTableCount(count, last);
}

// Id 58: the waveform of the table's entries 0 to cnt1, one entry per period. What its options
// fix, and its step.
struct TableWaveRule {
    int hp, hold, cnt1;
    double threeBias, cout;
};

struct TableWaveResult {
    double out;
    int32_t count;
};

template <typename Lookup>
TableWaveResult TableWave(const TableWaveRule& k, const Lookup& table, int ph, double out1,
                          int count1) {
    if (ph == k.hp)
        return {k.hold == 1 ? 0 : out1, count1};
    const int32_t count = NextCount(count1, k.cnt1);
    return {Clamp(TableLevel(table, count, k.threeBias, k.cout), 4), count};
}

struct TableWavePlan {
    TableWaveRule rule;
    SimTableEntries table;
    int32_t ph, out1, count1, out, count;
};

bool PrepareTableWave(Preparation& p, TableWavePlan& plan) {
    const int outp = p.FixedFlag("outp"), hold = p.FixedFlag("hold"), cnt1 = p.FixedFlag("cnt1");
    const double cbias = p.Fixed("Cbias"), cout = p.Fixed("Cout");
    plan.rule = {outp == 2 ? 1 : 0, hold, cnt1, 3 * cbias, cout};
    plan.table = p.Table(p.Text("vtable_load"));
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.count1 = p.Varying("count_CLOCKA_1");
    plan.out = p.Output("Out");
    plan.count = p.Output("count");
    return true;
}

template <bool Given>
bool TableWaveStep(const TableWavePlan& plan, const double* v, double* outputs,
                   unsigned char* written) {
    const TableWaveResult r = TableWave(plan.rule, plan.table, AtFlag<Given>(v, plan.ph),
                                        At<Given>(v, plan.out1), AtFlag<Given>(v, plan.count1));
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.count, r.count);
    return true;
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
    const TableWaveRule k{outp == 2 ? 1 : 0, hold, cnt1, 3 * cbias, cout};
    const TableWaveResult r = TableWave(k, TableText{table}, ph, out1, count1);
    return ResultText(call).Value("Out", r.out).Value("count", r.count).Take();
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
    const TriggeredWaveRule k = RuleOfTriggeredWave(outp, hold, dual, ctrl, hyst, cnt1, cbias, cout,
                                                    c1, c2, vref, -1 - outp, outp);
    const TriggeredWaveInputs x{ph,   count1, which1, control2, reference2, out1,
                                out2, out21,  out22,  reset1,   state1,     state2};
    return TriggeredWaveText(call, TriggeredWave(k, TableText{table}, x), dual, ctrl);
}

const PreparedModel kPreparedTableWave58 =
    MakeGivenPreparedModel<TableWavePlan, PrepareTableWave, TableWaveStep<false>,
                           TableWaveStep<true>>();

} // namespace kd20sim
