// The clock output and the IO cells of a chip: input cells with a chopper amplifier and an
// anti-alias filter, output cells, and the four-channel multiplexer cells.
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

// The eight channel inputs of a multiplexer cell.
struct Channels {
    std::array<double, 8> in; // A pos, A neg, B pos, ..., D neg
    int pin, mux;
};

void BindChannels(InputScan& scan, Channels& ch) {
    scan.Num("In_A_pos_CLOCKA_0", ch.in[0])
        .Num("In_A_neg_CLOCKA_0", ch.in[1])
        .Num("In_B_pos_CLOCKA_0", ch.in[2])
        .Num("In_B_neg_CLOCKA_0", ch.in[3])
        .Num("In_C_pos_CLOCKA_0", ch.in[4])
        .Num("In_C_neg_CLOCKA_0", ch.in[5])
        .Num("In_D_pos_CLOCKA_0", ch.in[6])
        .Num("In_D_neg_CLOCKA_0", ch.in[7])
        .Flag("pin", ch.pin)
        .Flag("mux", ch.mux);
}

// 0 .. 3 for channel A .. D; any other mux value is D.
int ChannelIndex(int mux) {
    return (mux >= 1 && mux <= 3) ? mux - 1 : 3;
}

double ChannelInput(const Channels& ch, int diff) {
    const int k = ChannelIndex(ch.mux);
    const double pos = PinRange(ch.in[2 * k], 5);
    const double neg = PinRange(ch.in[2 * k + 1], 5);
    if (diff == 1)
        return pos - neg;
    return (ch.pin == 1 ? pos : neg) - 2;
}

double CellInput(double inPos, double inNeg, int diff) {
    const double pos = PinRange(inPos, 5);
    const double neg = PinRange(inNeg, 5);
    return diff == 1 ? pos - neg : pos - 2;
}

} // namespace

std::string ClockOutput(const SimCall& call) {
    int ph, use;
    double in0;
    InputScan(call).Flag("CLOCKAPHASE1", ph).Num("In_CLOCKA_0", in0).Flag("use", use).Run();
    const bool high = (use == 3 && in0 > 0) || (use == 2 && ph != 0);
    return ResultText(call).Integer("OUTCLK", high ? 5 : 0).Take();
}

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

} // namespace

const PreparedModel kPreparedInputCell =
    MakePreparedModel<InputCellPlan, PrepareInputCell, PreparedInputCellStep>();
const PreparedModel kPreparedOutputCell =
    MakePreparedModel<OutputCellPlan, PrepareOutputCell, PreparedOutputCellStep>();

std::string MuxInputCell(const SimCall& call) {
    InputPath p{};
    Channels ch{};
    InputScan scan(call);
    BindChannels(scan, ch);
    BindInputPath(scan, p);
    scan.Run();
    return RunInputPath(call, p, ChannelInput(ch, p.diff));
}

std::string InputOutputCell(const SimCall& call) {
    InputPath p{};
    double in0, inPos, inNeg;
    int mode;
    InputScan scan(call);
    scan.Num("In_CLOCKA_0", in0)
        .Num("In_pos_CLOCKA_0", inPos)
        .Num("In_neg_CLOCKA_0", inNeg)
        .Flag("mode", mode);
    BindInputPath(scan, p);
    scan.Run();
    if (mode == 2) {
        const Pins o = AnalogDrive5(in0);
        return ResultText(call).Value("Out_pos", o.p).Value("Out_neg", o.n).Take();
    }
    return RunInputPath(call, p, CellInput(inPos, inNeg, p.diff));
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
    InputPath p{};
    Channels ch{};
    double in0;
    int mode;
    InputScan scan(call);
    scan.Num("In_CLOCKA_0", in0).Flag("mode", mode);
    BindChannels(scan, ch);
    BindInputPath(scan, p);
    scan.Run();
    if (mode == 2) {
        static constexpr std::array<std::string_view, 8> kNames{
            "Out_A_pos", "Out_A_neg", "Out_B_pos", "Out_B_neg",
            "Out_C_pos", "Out_C_neg", "Out_D_pos", "Out_D_neg"};
        const int k = ChannelIndex(ch.mux);
        const Pins o = AnalogDrive5(in0);
        return ResultText(call).Value(kNames[2 * k], o.p).Value(kNames[2 * k + 1], o.n).Take();
    }
    return RunInputPath(call, p, ChannelInput(ch, p.diff));
}

} // namespace kd20sim
