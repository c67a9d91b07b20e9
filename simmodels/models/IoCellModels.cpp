// The clock output and the IO cells of a chip: input cells with a chopper amplifier and an
// anti-alias filter, output cells, and the four-channel multiplexer cells.
#include "simmodels/SimInputTables.h"
#include "simmodels/SimIoCells.h"
#include "simmodels/SimModels.h"

#include <array>

namespace kd20sim {

namespace {

// Options and states of the input path that every input cell shares.
struct InputPath {
    double sampleRate, g, faa, out1, a1out1;
    int diff, chop, filt;
};

void BindInputPath(InputScan& scan, InputPath& p) {
    scan.Num("Out_CLOCKA_1", p.out1)
        .Num("A1out_CLOCKA_1", p.a1out1)
        .Num("sample_rate", p.sampleRate)
        .Flag("diff", p.diff)
        .Flag("chop", p.chop)
        .Num("G", p.g)
        .Flag("filt", p.filt)
        .Num("Faa", p.faa);
}

// The input path on the picked-up voltage v: the result Out, A1out.
std::string RunInputPath(const SimCall& call, const InputPath& p, double v) {
    return InputPathText(call, v, p.chop, p.g, p.filt, p.faa, p.sampleRate, p.a1out1, p.out1);
}

double CellInput(double inPos, double inNeg, int diff) {
    const double pos = PinRange(inPos, 5);
    const double neg = PinRange(inNeg, 5);
    return diff == 1 ? pos - neg : pos - 2;
}

// The clock output: "use" 3 follows In (high above 0 V), 2 the phase, any other is low.
struct ClockOutputModel {
    struct In {
        int ph, use;
        double in0;
    };
    static constexpr auto kInputs =
        std::array{FlagInput("CLOCKAPHASE1", &In::ph), NumberInput("In_CLOCKA_0", &In::in0),
                   FlagInput("use", &In::use)};
    static constexpr OutputField kOutputs[] = {{"OUTCLK", OutputForm::kInteger}};
    static void Derive(In&) {}
    static unsigned Step(const In& s, double* out) {
        const bool high = (s.use == 3 && s.in0 > 0) || (s.use == 2 && s.ph != 0);
        out[0] = high ? 5 : 0;
        return 1;
    }
};

// The input cells of this share read no "status": their drive always runs. The multiplexed
// input cells (2, 3) read no "mode" either and only pick up.
using MuxInputCellModel = MuxCellModel<false, false>;
using InputOutputCell5Model = InputOutputCellModel<true, false>;
using MuxCell8Model = MuxCellModel<true, false>;

} // namespace

std::string ClockOutput(const SimCall& call) {
    return TableStep<ClockOutputModel>(call);
}

const PreparedModel kPreparedClockOutput = kTablePrepared<ClockOutputModel>;

std::string InputCell(const SimCall& call) {
    InputPath p{};
    double inPos, inNeg;
    InputScan scan(call);
    scan.Num("In_pos_CLOCKA_0", inPos).Num("In_neg_CLOCKA_0", inNeg);
    BindInputPath(scan, p);
    scan.Run();
    return RunInputPath(call, p, CellInput(inPos, inNeg, p.diff));
}

namespace {

// The prepared input cell: the options and the filter's coefficients fixed.
struct InputCellPlan {
    int32_t inPos, inNeg, out1, a1out1; // the varying inputs
    int32_t outOutput, a1Output;
    int diff, chop, filt;
    double g;
    double factor; // the chopper's gain (ChopperGain)
    AntiAliasCoefficients filter;
};

bool PrepareInputCell(Preparation& p, InputCellPlan& plan) {
    plan.inPos = p.Varying("In_pos_CLOCKA_0");
    plan.inNeg = p.Varying("In_neg_CLOCKA_0");
    plan.out1 = p.Varying("Out_CLOCKA_1");
    plan.a1out1 = p.Varying("A1out_CLOCKA_1");
    const double sampleRate = p.Fixed("sample_rate");
    plan.diff = p.FixedFlag("diff");
    plan.chop = p.FixedFlag("chop");
    plan.g = p.Fixed("G");
    plan.filt = p.FixedFlag("filt");
    const double faa = p.Fixed("Faa");
    if (plan.filt == 2)
        plan.filter = AntiAliasFilterCoefficients(faa, sampleRate);
    plan.factor = ChopperGain(1.0, 2, plan.g);
    plan.outOutput = p.Output("Out");
    plan.a1Output = p.Output("A1out");
    return true;
}

bool PreparedInputCellStep(const InputCellPlan& plan, const double* v, double* outputs,
                           unsigned char* written) {
    const double in = CellInput(At(v, plan.inPos), At(v, plan.inNeg), plan.diff);
    const InputPathStep r = RunInputPathOn(in, plan.chop, plan.g, plan.filt, plan.filter,
                                           At(v, plan.a1out1), At(v, plan.out1));
    Put(outputs, written, plan.outOutput, r.out);
    Put(outputs, written, plan.a1Output, r.a1);
    return true;
}

// The step chosen at the preparation, on the plan's options: a differential pick-up (diff 1),
// the chopper on (chop 2 or 3) and the filter on (filt 2), and whether the caller named A1out
// right after Out (Adjacent). The same operations as the step above.
template <bool Given, bool Diff, bool Chop, bool Filt, bool Adjacent>
struct InputCellForm {
    using State = InputCellPlan;
    template <typename Out>
    static bool Run(const InputCellPlan& plan, const double* v, Out& outputs) {
        const double pos = PinRange(At<Given>(v, plan.inPos), 5);
        double in;
        if constexpr (Diff)
            in = pos - PinRange(At<Given>(v, plan.inNeg), 5);
        else
            in = pos - 2;
        if constexpr (Chop)
            in = in * plan.factor;
        double out = in, a1 = 0;
        if constexpr (Filt) {
            const AntiAliasStep f = AntiAliasFilter(in, At<Given>(v, plan.a1out1),
                                                    At<Given>(v, plan.out1), plan.filter);
            out = f.out;
            a1 = f.a1;
        }
        // A single pin less 2 V lies in -2 .. 3 V (or is a NaN), which the 4 V limit passes
        // as it is.
        if constexpr (Diff || Chop || Filt)
            out = Clamp(out, 4);
        if constexpr (Adjacent) {
            outputs.PutPair(plan.outOutput, out, a1);
        } else {
            outputs.Put(plan.outOutput, out);
            outputs.Put(plan.a1Output, a1);
        }
        return true;
    }
};

bool PrepareChosenInputCell(Preparation& p, InputCellPlan& plan) {
    if (!PrepareInputCell(p, plan))
        return false;
    p.UseStep(SelectedStep<InputCellForm>(p.EveryVaryingGiven(), plan.diff == 1,
                                          plan.chop == 2 || plan.chop == 3, plan.filt == 2,
                                          plan.a1Output == plan.outOutput + 1));
    p.WritesEveryOutput();
    return true;
}

// The prepared output cell: its mode and the filter's coefficients fixed.
struct OutputCellPlan {
    int32_t in0, a1out1, a2out1; // the varying inputs
    int32_t pos, neg, a1, a2;    // the outputs
    int mode;
    AntiAliasCoefficients filter;
};

bool PrepareOutputCell(Preparation& p, OutputCellPlan& plan) {
    plan.in0 = p.Varying("In_CLOCKA_0");
    plan.a1out1 = p.Varying("A1out_CLOCKA_1");
    plan.a2out1 = p.Varying("A2out_CLOCKA_1");
    const double sampleRate = p.Fixed("sample_rate");
    plan.mode = p.FixedFlag("mode");
    const double faa = p.Fixed("Faa");
    if (plan.mode == 2)
        plan.filter = AntiAliasFilterCoefficients(faa, sampleRate);
    plan.pos = p.Output("Out_pos");
    plan.neg = p.Output("Out_neg");
    plan.a1 = p.Output("A1out");
    plan.a2 = p.Output("A2out");
    return true;
}

bool PreparedOutputCellStep(const OutputCellPlan& plan, const double* v, double* outputs,
                            unsigned char* written) {
    const OutputDrive d = DriveOutputCell(At(v, plan.in0), plan.mode, At(v, plan.a1out1),
                                          At(v, plan.a2out1), plan.filter);
    Put(outputs, written, plan.pos, d.pins.p);
    Put(outputs, written, plan.neg, d.pins.n);
    Put(outputs, written, plan.a1, d.a1);
    Put(outputs, written, plan.a2, d.a2);
    return true;
}

// The step chosen at the preparation, on the plan's mode: filtered (mode 2), analog (mode 1)
// or digital (any other), and whether the caller named the four outputs at consecutive places
// in this order (Adjacent).
template <bool Given, bool Filtered, bool Analog, bool Adjacent>
struct OutputCellForm {
    using State = OutputCellPlan;
    template <typename Out>
    static bool Run(const OutputCellPlan& plan, const double* v, Out& outputs) {
        const double in0 = At<Given>(v, plan.in0);
        OutputDrive d;
        if constexpr (Filtered) {
            d = DriveOutputCell(in0, 2, At<Given>(v, plan.a1out1), At<Given>(v, plan.a2out1),
                                plan.filter);
        } else if constexpr (Analog) {
            d.pins = AnalogDrive5(in0);
        } else {
            d.pins = DigitalDrive(in0, 5);
        }
        if constexpr (Adjacent) {
            outputs.PutPair(plan.pos, d.pins.p, d.pins.n);
            outputs.PutPair(plan.pos + 2, d.a1, d.a2);
        } else {
            outputs.Put(plan.pos, d.pins.p);
            outputs.Put(plan.neg, d.pins.n);
            outputs.Put(plan.a1, d.a1);
            outputs.Put(plan.a2, d.a2);
        }
        return true;
    }
};

bool PrepareChosenOutputCell(Preparation& p, OutputCellPlan& plan) {
    if (!PrepareOutputCell(p, plan))
        return false;
    const bool adjacent =
        plan.neg == plan.pos + 1 && plan.a1 == plan.pos + 2 && plan.a2 == plan.pos + 3;
    p.UseStep(SelectedStep<OutputCellForm>(p.EveryVaryingGiven(), plan.mode == 2, plan.mode == 1,
                                           adjacent));
    p.WritesEveryOutput();
    return true;
}

} // namespace

const PreparedModel kPreparedInputCell =
    MakePreparedModel<InputCellPlan, PrepareChosenInputCell, PreparedInputCellStep>();
const PreparedModel kPreparedOutputCell =
    MakePreparedModel<OutputCellPlan, PrepareChosenOutputCell, PreparedOutputCellStep>();

std::string MuxInputCell(const SimCall& call) {
    return TableStep<MuxInputCellModel>(call);
}

std::string InputOutputCell(const SimCall& call) {
    return TableStep<InputOutputCell5Model>(call);
}

std::string OutputCell(const SimCall& call) {
    double in0, a1out1, a2out1, sampleRate, faa;
    int mode;
    InputScan(call)
        .Num("In_CLOCKA_0", in0)
        .Num("A1out_CLOCKA_1", a1out1)
        .Num("A2out_CLOCKA_1", a2out1)
        .Num("sample_rate", sampleRate)
        .Flag("mode", mode)
        .Num("Faa", faa)
        .Run();
    return OutputDriveText(call, DriveOutputCell(in0, mode, a1out1, a2out1, faa, sampleRate));
}

std::string MuxCell(const SimCall& call) {
    return TableStep<MuxCell8Model>(call);
}

const PreparedModel kPreparedMuxInputCell = kTablePrepared<MuxInputCellModel>;
const PreparedModel kPreparedInputOutputCell = kTablePrepared<InputOutputCell5Model>;
const PreparedModel kPreparedMuxCell = kTablePrepared<MuxCell8Model>;

} // namespace kd20sim
