// The table stages that both shares of models of KD20.sim build alike: the table transfer
// function (33, 120, 136) and the table-controlled gain (23, 102, 131), whose members differ
// only in their scale, given as a TableScale (each returns the output value; the caller
// writes it); and the result text of the triggered table waveforms. Internal to the library.
#pragma once

#include "simmodels/SimContract.h"
#include "simmodels/SimRules.h"
#include "simmodels/SimTable.h"

#include <cstdint>
#include <string>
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

// A table text read at each step (the ordinary step) as a look-up of an index; a prepared
// step reads the decoded entries (SimTableEntries) instead, which give the same values.
struct TableText {
    std::string_view text;
    double operator()(int index) const { return SimTableLookup(index, text); }
};

// What the options and capacitors of a table transfer stage fix.
struct TableTransferRule {
    int hold;
    double fullScale, level, levelBias, cout, limit;
};

inline TableTransferRule RuleOfTableTransfer(const TableScale& scale, int hold, int sar,
                                             double cbias, double cout) {
    return {hold, TableFullScale(scale, sar), scale.level, scale.level * cbias, cout, scale.limit};
}

// Table transfer function of In[2]; outside phase 1 it holds its output, or gives 0 with hold 1.
template <typename Lookup>
double TableTransfer(const TableTransferRule& k, const Lookup& table, int ph, double in2,
                     double out1) {
    if (ph == 0)
        return k.hold == 1 ? 0.0 : out1;
    const double t = table(TableIndexOf(in2, in2, k.fullScale));
    return Clamp((k.level * t - k.levelBias) / k.cout, k.limit);
}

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
    return TableTransfer(RuleOfTableTransfer(scale, hold, sar, cbias, cout), TableText{table}, ph,
                         in2, out1);
}

struct TableTransferPlan {
    TableTransferRule rule;
    SimTableEntries table;
    int32_t ph, in2, out1, out;
};

template <const TableScale& Scale>
bool PrepareTableTransfer(Preparation& p, TableTransferPlan& plan) {
    const int hold = p.FixedFlag("hold");
    const int sar = Scale.sarOption ? p.FixedFlag("sarVoltage") : 0;
    const double cbias = p.Fixed("Cbias"), cout = p.Fixed("Cout");
    plan.rule = RuleOfTableTransfer(Scale, hold, sar, cbias, cout);
    plan.table = p.Table(p.Text("vtable_load"));
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in2 = p.Varying("In_CLOCKA_2");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.out = p.Output("Out");
    return true;
}

template <bool Given>
inline bool TableTransferStep(const TableTransferPlan& plan, const double* v, double* outputs,
                              unsigned char* written) {
    Put(outputs, written, plan.out,
        TableTransfer(plan.rule, plan.table, Truncate(At<Given>(v, plan.ph)),
                      At<Given>(v, plan.in2), At<Given>(v, plan.out1)));
    return true;
}

template <const TableScale& Scale>
inline constexpr PreparedModel kPreparedTableTransfer =
    MakeGivenPreparedModel<TableTransferPlan, PrepareTableTransfer<Scale>, TableTransferStep<false>,
                           TableTransferStep<true>>();

// What the options of a table-controlled gain fix.
struct TableGainRule {
    int pol, hold, stage;
    double fullScale, cout, limit;
};

// Gain by the table entry of Control[2] (the sign from In[2]); the entries are capacitor
// ratios, used as whole numbers. `stage` 1 is one stage, else two stages of the same gain.
template <typename Lookup>
double TableGain(const TableGainRule& k, const Lookup& table, int ph, double in0, double in1,
                 double in2, double control2, double out1) {
    if (ph == 0)
        return k.hold == 1 ? 0.0 : out1;
    const int index = TableIndexOf(control2, in2, k.fullScale);
    const double g = Truncate(table(index));
    double out;
    if (k.pol == 1)
        out = k.stage == 1 ? g * in1 / k.cout : g * in0 * g / k.cout / k.cout;
    else
        out = k.stage == 1 ? -g * in0 / k.cout : -g * in1 * g / k.cout / k.cout;
    return Clamp(out, k.limit);
}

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
    const TableGainRule k{pol, hold, stage, TableFullScale(scale, sar), cout, scale.limit};
    return TableGain(k, TableText{table}, ph, in0, in1, in2, control2, out1);
}

struct TableGainPlan {
    TableGainRule rule;
    SimTableEntries table;
    int32_t ph, in0, in1, in2, control2, out1, out;
};

template <const TableScale& Scale> bool PrepareTableGain(Preparation& p, TableGainPlan& plan) {
    const int pol = p.FixedFlag("pol"), hold = p.FixedFlag("hold"), stage = p.FixedFlag("stage");
    const int sar = Scale.sarOption ? p.FixedFlag("sarVoltage") : 0;
    plan.rule = {pol, hold, stage, TableFullScale(Scale, sar), p.Fixed("Cout"), Scale.limit};
    plan.table = p.Table(p.Text("vtable_load"));
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.in2 = p.Varying("In_CLOCKA_2");
    plan.control2 = p.Varying("Control_CLOCKA_2");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.out = p.Output("Out");
    return true;
}

template <bool Given>
inline bool TableGainStep(const TableGainPlan& plan, const double* v, double* outputs,
                          unsigned char* written) {
    Put(outputs, written, plan.out,
        TableGain(plan.rule, plan.table, Truncate(At<Given>(v, plan.ph)), At<Given>(v, plan.in0),
                  At<Given>(v, plan.in1), At<Given>(v, plan.in2), At<Given>(v, plan.control2),
                  At<Given>(v, plan.out1)));
    return true;
}

template <const TableScale& Scale>
inline constexpr PreparedModel
    kPreparedTableGain = MakeGivenPreparedModel<TableGainPlan, PrepareTableGain<Scale>,
                                                TableGainStep<false>, TableGainStep<true>>();

// The scales of the table stages: the first share's 3 V (23, 33), the second share's 2 V levels
// at a 2.994 V full scale (120) and its 3 V with the sarVoltage option (131, 136).
inline constexpr TableScale kFirstShareTableScale{3.0, false, 3.0, 4.0};
inline constexpr TableScale kTwoVoltTableScale{2.994, false, 2.0, 3.0};
inline constexpr TableScale kSarOptionTableScale{3.0, true, 3.0, 4.0};

// The triggered table waveform generators (71, 135): one table entry per period from a
// counter that a restart comparator sets back. What their options fix:
struct TriggeredWaveRule {
    int hp, hold, dual, ctrl, cnt1;
    int32_t restartCount, restartWhich; // the counter and output after a restart
    TriggerRule trigger;
    double threeBias, cout;
};

inline TriggeredWaveRule RuleOfTriggeredWave(int outp, int hold, int dual, int ctrl, int hyst,
                                             int cnt1, double cbias, double cout, double c1,
                                             double c2, double vref, int32_t restartCount,
                                             int32_t restartWhich) {
    return {outp == 2 ? 1 : 0,
            hold,
            dual,
            ctrl,
            cnt1,
            restartCount,
            restartWhich,
            TriggerRuleOf(ctrl, hyst, c1, c2, vref),
            3 * cbias,
            cout};
}

struct TriggeredWaveInputs {
    int ph, count1, which1;
    double control2, reference2, out1, out2, out21, out22, reset1, state1, state2;
};

// The result of the triggered table waveform generators: Out, count and whichOutput; Out2
// with dual 2; OutState and Reset unless ctrl is 1 (no restart comparator).
struct TriggeredWaveStep {
    double out, out2;
    int32_t count, which;
    double state, reset;
};

// The next position of a sequence of cnt1 + 1 positions: back to 0 after the last one.
inline int32_t NextTableCount(int32_t count, int32_t last) {
    if (count == last)
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(count) + 1u);
}

template <typename Lookup>
TriggeredWaveStep TriggeredWave(const TriggeredWaveRule& k, const Lookup& table,
                                const TriggeredWaveInputs& x) {
    double rst = -5, st = x.state1, out, outB;
    int32_t count, which;
    if (x.ph == k.hp) {
        out = k.hold == 1 ? 0 : x.out1;
        outB = k.hold == 1 ? 0 : x.out21;
        count = x.count1;
        which = x.which1;
        if (k.ctrl != 1) {
            // The restart comparator with hysteresis; Reset pulses on its rising edge.
            st = TriggerState(k.trigger, x.control2, x.reference2, x.state1);
            if (st > 0 && x.state2 < 0)
                rst = 5;
        }
    } else {
        count = NextTableCount(x.count1, k.cnt1);
        which = x.which1 >= 2 ? 1 : 2;
        if (count < 0) {
            // Counting up to entry 0 after a restart: hold the outputs two instants back.
            out = x.out2;
            outB = x.out22;
        } else if (k.dual == 2 && which == 2) {
            out = x.out2;
            outB = (3 * table(count) - k.threeBias) / k.cout;
        } else {
            out = (3 * table(count) - k.threeBias) / k.cout;
            outB = x.out22;
        }
        if (k.ctrl != 1 && x.reset1 > 0) {
            count = k.restartCount;
            which = k.restartWhich;
        }
        out = Clamp(out, 4);
        outB = Clamp(outB, 4);
    }
    return {out, outB, count, which, st, rst};
}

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

struct TriggeredWavePlan {
    TriggeredWaveRule rule;
    SimTableEntries table;
    int32_t ph, count1, which1, control2, reference2, out1, out2, out21, out22, reset1, state1,
        state2;
    int32_t out, count, which, outB, state, reset;
};

// Its preparation; `Restart` true for id 135 (counter -2 and output 1 after a restart), false
// for id 71 (counter -1 - outp and output outp).
template <bool Restart> bool PrepareTriggeredWave(Preparation& p, TriggeredWavePlan& plan) {
    const int outp = p.FixedFlag("outp"), hold = p.FixedFlag("hold"), dual = p.FixedFlag("dual");
    const int ctrl = p.FixedFlag("ctrl"), hyst = p.FixedFlag("hyst"), cnt1 = p.FixedFlag("cnt1");
    const double cbias = p.Fixed("Cbias"), cout = p.Fixed("Cout");
    const double c1 = p.Fixed("C1"), c2 = p.Fixed("C2"), vref = p.Fixed("vref");
    plan.rule = RuleOfTriggeredWave(outp, hold, dual, ctrl, hyst, cnt1, cbias, cout, c1, c2, vref,
                                    Restart ? -2 : -1 - outp, Restart ? 1 : outp);
    plan.table = p.Table(p.Text("vtable_load"));
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.count1 = p.Varying("count_CLOCKA_1");
    plan.which1 = p.Varying("whichOutput_CLOCKA_1");
    plan.control2 = p.Varying("Control_CLOCKA_2");
    plan.reference2 = p.Varying("Reference_CLOCKA_2");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.out2 = p.Varying("Out_CLOCKA_2");
    plan.out21 = p.Varying("Out2_CLOCKA_1");
    plan.out22 = p.Varying("Out2_CLOCKA_2");
    plan.reset1 = p.Varying("Reset_CLOCKA_1");
    plan.state1 = p.Varying("OutState_CLOCKA_1");
    plan.state2 = p.Varying("OutState_CLOCKA_2");
    plan.out = p.Output("Out");
    plan.count = p.Output("count");
    plan.which = p.Output("whichOutput");
    plan.outB = dual == 2 ? p.Output("Out2") : -1;
    plan.state = ctrl != 1 ? p.Output("OutState") : -1;
    plan.reset = ctrl != 1 ? p.Output("Reset") : -1;
    return true;
}

template <bool Given>
inline bool TriggeredWavePreparedStep(const TriggeredWavePlan& plan, const double* v,
                                      double* outputs, unsigned char* written) {
    const TriggeredWaveInputs x{Truncate(At<Given>(v, plan.ph)),
                                Truncate(At<Given>(v, plan.count1)),
                                Truncate(At<Given>(v, plan.which1)),
                                At<Given>(v, plan.control2),
                                At<Given>(v, plan.reference2),
                                At<Given>(v, plan.out1),
                                At<Given>(v, plan.out2),
                                At<Given>(v, plan.out21),
                                At<Given>(v, plan.out22),
                                At<Given>(v, plan.reset1),
                                At<Given>(v, plan.state1),
                                At<Given>(v, plan.state2)};
    const TriggeredWaveStep r = TriggeredWave(plan.rule, plan.table, x);
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.count, r.count);
    Put(outputs, written, plan.which, r.which);
    if (plan.outB >= 0)
        Put(outputs, written, plan.outB, r.out2);
    if (plan.state >= 0) {
        Put(outputs, written, plan.state, r.state);
        Put(outputs, written, plan.reset, r.reset);
    }
    return true;
}

template <bool Restart>
inline constexpr PreparedModel kPreparedTriggeredWave =
    MakeGivenPreparedModel<TriggeredWavePlan, PrepareTriggeredWave<Restart>,
                           TriggeredWavePreparedStep<false>, TriggeredWavePreparedStep<true>>();

} // namespace kd20sim
