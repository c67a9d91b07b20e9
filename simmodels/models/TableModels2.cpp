// Look-up-table models of the second share: transfer functions, a table-controlled gain, the
// stepped table gain and the counter and triggered waveform generators (ids 87, 110, 120, 131,
// 135, 136).
#include "simmodels/SimModels.h"
#include "simmodels/SimPreparedForms.h"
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

// Id 110: the counter over the table's entries 0 to cnt1 (a second output from entry 128 on with
// dual 2), restarted by its reset inputs. What its options fix, and its step.
struct CounterRule {
    int off, hold, dual, rst, cnt1;
    double twoBias, cout, twoBiasB, coutb;
};

struct CounterInputs {
    int ph, countA1, countB1, detectedA2, detectedB1;
    double resetA2, resetB0, out1, out2a;
};

struct CounterResult {
    double out, out2;
    int32_t count;
    int flag;
};

template <typename Lookup>
CounterResult Count110(const CounterRule& k, const Lookup& table, const CounterInputs& x) {
    int flag = k.rst == 2 && (x.detectedB1 == 1 || x.resetB0 > 1.5) ? 1 : 0;
    int32_t count;
    double out, out2;
    if (x.ph == k.off) {
        out = k.hold == 1 ? 0.0 : x.out1;
        out2 = k.hold == 1 ? 0.0 : x.out2a;
        count = x.countA1;
    } else {
        if (x.detectedA2 == 1 && x.resetA2 < 1.5) {
            // A reset seen before has been released.
            count = 0;
            flag = 0;
        } else {
            count = NextCount(x.countA1, k.cnt1);
        }
        if (flag == 1 && x.countB1 == x.countA1)
            count = x.countA1;
        out = Clamp((2 * table(count) - k.twoBias) / k.cout, 3);
        out2 = 0;
        if (k.dual == 2)
            out2 = Clamp((2 * table(Wrap(int64_t{count} + 128)) - k.twoBiasB) / k.coutb, 3);
    }
    return {out, out2, count, flag};
}

CounterRule RuleOf110(int outp, int hold, int dual, int rst, int cnt1, double cbias, double cout,
                      double cbiasb, double coutb) {
    return {outp == 2 ? 1 : 0, hold, dual, rst, cnt1, 2 * cbias, cout, 2 * cbiasb, coutb};
}

struct CounterPlan {
    CounterRule rule;
    SimTableEntries table;
    int32_t ph, countA1, countB1, detectedA2, detectedB1, resetA2, resetB0, out1, out2a;
    int32_t out, count, flag, out2;
};

bool PrepareCounter(Preparation& p, CounterPlan& plan) {
    const int outp = p.FixedFlag("outp"), hold = p.FixedFlag("hold"), dual = p.FixedFlag("dual");
    const int rst = p.FixedFlag("rst"), cnt1 = p.FixedFlag("cnt1");
    const double cbias = p.Fixed("Cbias"), cout = p.Fixed("Cout");
    const double cbiasb = p.Fixed("Cbiasb"), coutb = p.Fixed("Coutb");
    plan.rule = RuleOf110(outp, hold, dual, rst, cnt1, cbias, cout, cbiasb, coutb);
    plan.table = p.Table(p.Text("vtable_load"));
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.countA1 = p.Varying("count_CLOCKA_1");
    plan.countB1 = p.Varying("count_CLOCKB_1");
    plan.detectedA2 = p.Varying("resetdetected_CLOCKA_2");
    plan.detectedB1 = p.Varying("resetdetected_CLOCKB_1");
    plan.resetA2 = p.Varying("Reset_CLOCKA_2");
    plan.resetB0 = p.Varying("Reset_CLOCKB_0");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.out2a = p.Varying("Out2_CLOCKA_1");
    plan.out = p.Output("Out");
    plan.count = p.Output("count");
    plan.flag = p.Output("resetdetected");
    plan.out2 = dual == 2 ? p.Output("Out2") : -1;
    return true;
}

template <bool Given>
bool CounterStep(const CounterPlan& plan, const double* v, double* outputs,
                 unsigned char* written) {
    const CounterInputs x{AtFlag<Given>(v, plan.ph),         AtFlag<Given>(v, plan.countA1),
                          AtFlag<Given>(v, plan.countB1),    AtFlag<Given>(v, plan.detectedA2),
                          AtFlag<Given>(v, plan.detectedB1), At<Given>(v, plan.resetA2),
                          At<Given>(v, plan.resetB0),        At<Given>(v, plan.out1),
                          At<Given>(v, plan.out2a)};
    const CounterResult r = Count110(plan.rule, plan.table, x);
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.count, r.count);
    Put(outputs, written, plan.flag, r.flag);
    if (plan.out2 >= 0)
        Put(outputs, written, plan.out2, r.out2);
    return true;
}

// Id 87: the gain stepped through the table's entries, one position per period (two outputs
// in turn with dual 2), restarted by a comparator. What its options fix, and its step.
struct SteppedRule {
    int p, hold, dual, ctrl, cnt1;
    TriggerRule trigger;
    double cbias, cout;
};

struct SteppedInputs {
    int ph, count1, last1, last2, which1;
    double in0, in1, in20, in21, control2, reference2, out1, out2a1, reset1, state1, state2;
};

struct SteppedResult {
    double out, outB, state, trigger;
    int32_t count, lastcount1, lastcount2, which;
};

template <typename Lookup>
SteppedResult Stepped87(const SteppedRule& k, const Lookup& table, const SteppedInputs& x) {
    double trigger = -5, state = x.state1, out, outB;
    int32_t count = x.count1, lastcount1 = x.last1, lastcount2 = x.last2, which = x.which1;
    if (x.ph == k.p) {
        out = k.hold == 1 ? 0.0 : x.out1;
        outB = k.hold == 1 ? 0.0 : x.out2a1;
        if (k.ctrl != 1) {
            state = TriggerState(k.trigger, x.control2, x.reference2, x.state1);
            if (state > 0 && x.state2 < 0)
                trigger = 5;
        }
    } else {
        count = NextCount(x.count1, k.cnt1);
        which = x.which1 >= 2 ? 1 : 2;
        if (count >= 0) {
            if (k.dual == 2 && which == 2)
                lastcount2 = count;
            else
                lastcount1 = count;
        }
        out = Clamp((table(lastcount1) * x.in1 - x.in0 * k.cbias) / k.cout, 4);
        outB = Clamp((table(lastcount2) * x.in21 - x.in20 * k.cbias) / k.cout, 4);
        if (k.ctrl != 1 && x.reset1 > 0) {
            // Restart: two more step phases reach position 0.
            count = -2;
            which = 1;
        }
    }
    return {out, outB, state, trigger, count, lastcount1, lastcount2, which};
}

struct SteppedPlan {
    SteppedRule rule;
    SimTableEntries table;
    int32_t ph, count1, last1, last2, which1, in0, in1, in20, in21, control2, reference2, out1,
        out2a1, reset1, state1, state2;
    int32_t out, count, lastcount1, which, outB, lastcount2, state, trigger;
};

bool PrepareStepped(Preparation& p, SteppedPlan& plan) {
    const int outp = p.FixedFlag("outp"), hold = p.FixedFlag("hold"), dual = p.FixedFlag("dual");
    const int ctrl = p.FixedFlag("ctrl"), hyst = p.FixedFlag("hyst"), cnt1 = p.FixedFlag("cnt1");
    const double cbias = p.Fixed("Cbias"), cout = p.Fixed("Cout");
    const double c1 = p.Fixed("C1"), c2 = p.Fixed("C2"), vref = p.Fixed("vref");
    plan.rule = {outp == 2 ? 1 : 0,
                 hold,
                 dual,
                 ctrl,
                 cnt1,
                 TriggerRuleOf(ctrl, hyst, c1, c2, vref),
                 cbias,
                 cout};
    plan.table = p.Table(p.Text("vtable_load"));
    plan.ph = p.Varying("CLOCKAPHASE1");
    plan.count1 = p.Varying("count_CLOCKA_1");
    plan.last1 = p.Varying("lastcount1_CLOCKA_1");
    plan.last2 = p.Varying("lastcount2_CLOCKA_1");
    plan.which1 = p.Varying("whichOutput_CLOCKA_1");
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.in1 = p.Varying("In_CLOCKA_1");
    plan.in20 = p.Varying("In2_CLOCKA_0");
    plan.in21 = p.Varying("In2_CLOCKA_1");
    plan.control2 = p.Varying("Control_CLOCKA_2");
    plan.reference2 = p.Varying("Reference_CLOCKA_2");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.out2a1 = p.Varying("Out2_CLOCKA_1");
    plan.reset1 = p.Varying("Reset_CLOCKA_1");
    plan.state1 = p.Varying("OutState_CLOCKA_1");
    plan.state2 = p.Varying("OutState_CLOCKA_2");
    plan.out = p.Output("Out");
    plan.count = p.Output("count");
    plan.lastcount1 = p.Output("lastcount1");
    plan.which = p.Output("whichOutput");
    plan.outB = dual == 2 ? p.Output("Out2") : -1;
    plan.lastcount2 = dual == 2 ? p.Output("lastcount2") : -1;
    plan.state = ctrl != 1 ? p.Output("OutState") : -1;
    plan.trigger = ctrl != 1 ? p.Output("Reset") : -1;
    return true;
}

template <bool Given>
bool SteppedStep(const SteppedPlan& plan, const double* v, double* outputs,
                 unsigned char* written) {
    const SteppedInputs x{
        AtFlag<Given>(v, plan.ph),    AtFlag<Given>(v, plan.count1), AtFlag<Given>(v, plan.last1),
        AtFlag<Given>(v, plan.last2), AtFlag<Given>(v, plan.which1), At<Given>(v, plan.in0),
        At<Given>(v, plan.in1),       At<Given>(v, plan.in20),       At<Given>(v, plan.in21),
        At<Given>(v, plan.control2),  At<Given>(v, plan.reference2), At<Given>(v, plan.out1),
        At<Given>(v, plan.out2a1),    At<Given>(v, plan.reset1),     At<Given>(v, plan.state1),
        At<Given>(v, plan.state2)};
    const SteppedResult r = Stepped87(plan.rule, plan.table, x);
    Put(outputs, written, plan.out, r.out);
    Put(outputs, written, plan.count, r.count);
    Put(outputs, written, plan.lastcount1, r.lastcount1);
    Put(outputs, written, plan.which, r.which);
    if (plan.outB >= 0) {
        Put(outputs, written, plan.outB, r.outB);
        Put(outputs, written, plan.lastcount2, r.lastcount2);
    }
    if (plan.state >= 0) {
        Put(outputs, written, plan.state, r.state);
        Put(outputs, written, plan.trigger, r.trigger);
    }
    return true;
}

} // namespace

std::string TableTransfer120(const SimCall& call) {
    // 2 V levels at a 2.994 V full scale, limited to 3 V.
    return Out(call, TableTransferStage(call, kTwoVoltTableScale));
}

std::string TableTransfer136(const SimCall& call) {
    return Out(call, TableTransferStage(call, kSarOptionTableScale));
}

std::string TableGain131(const SimCall& call) {
    return Out(call, TableGainStage(call, kSarOptionTableScale));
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
    const CounterInputs x{ph,      countA1, countB1, detectedA2, detectedB1,
                          resetA2, resetB0, out1,    out2a};
    const CounterResult r = Count110(
        RuleOf110(outp, hold, dual, rst, cnt1, cbias, cout, cbiasb, coutb), TableText{table}, x);
    ResultText text(call);
    text.Value("Out", r.out).Integer("count", r.count).Integer("resetdetected", r.flag);
    if (dual == 2)
        text.Value("Out2", r.out2);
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
    const TriggeredWaveRule k =
        RuleOfTriggeredWave(outp, hold, dual, ctrl, hyst, cnt1, cbias, cout, c1, c2, vref, -2, 1);
    const TriggeredWaveInputs x{ph,   count1, which1, control2, reference2, out1,
                                out2, out2a1, out2a2, reset1,   state1,     state2};
    return TriggeredWaveText(call, TriggeredWave(k, TableText{table}, x), dual, ctrl);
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
    const SteppedRule k{outp == 2 ? 1 : 0,
                        hold,
                        dual,
                        ctrl,
                        cnt1,
                        TriggerRuleOf(ctrl, hyst, c1, c2, vref),
                        cbias,
                        cout};
    const SteppedInputs x{ph,   count1,   last1,      last2, which1, in0,    in1,    in20,
                          in21, control2, reference2, out1,  out2a1, reset1, state1, state2};
    const SteppedResult r = Stepped87(k, TableText{table}, x);
    ResultText text(call);
    text.Value("Out", r.out)
        .Integer("count", r.count)
        .Integer("lastcount1", r.lastcount1)
        .Integer("whichOutput", r.which);
    if (dual == 2)
        text.Value("Out2", r.outB).Integer("lastcount2", r.lastcount2);
    if (ctrl != 1)
        text.Value("OutState", r.state).Value("Reset", r.trigger);
    return text.Take();
}

const PreparedModel kPreparedSteppedTableGain87 =
    MakeGivenPreparedModel<SteppedPlan, PrepareStepped, SteppedStep<false>, SteppedStep<true>>();
const PreparedModel kPreparedCounterGenerator110 =
    MakeGivenPreparedModel<CounterPlan, PrepareCounter, CounterStep<false>, CounterStep<true>>();

} // namespace kd20sim
