// The I/O cells of the second share of models: output, input and two-way cells of the 5 V
// and 3.3 V pin ranges, digital output pins, and the empty model (ids 138 to 151). The cells
// compute at every call; phase flags only serve as signals.
#include "simmodels/SimInputTables.h"
#include "simmodels/SimIoCells.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimRules.h"

#include <array>
#include <cmath>

namespace kd20sim {

namespace {

// The 3.3 V split of a difference, which is limited to +-3 first.
Pins Split(double& d) {
    // The limit reaches the caller's variable too, because d is a reference; TwoWayCellModel later
    // writes that variable as Out. A d of 4 becomes 3 and gives pins 3 and 0. The pins lie evenly
    // around 1.5, so their difference is the limited d again.
    d = Clamp(d, 3);
    return {1.5 + d / 2, 1.5 - d / 2};
}

// Each chopgain step from 2 to 7 multiplies the gain by the square root of 10, so two steps make a
// decade; any other value leaves the gain at 1. The limit comes after the gain: with chopgain 5,
// an input of 0.02 gives 2, while 0.05 would give 5 and is cut to 3.
double DecadeGain(double v, int chopgain) {
    double factor = 1;
    switch (chopgain) {
    case 2:
        factor = 3.162278;
        break;
    case 3:
        factor = 10;
        break;
    case 4:
        factor = 31.62278;
        break;
    case 5:
        factor = 100;
        break;
    case 6:
        factor = 316.2278;
        break;
    case 7:
        factor = 1000;
        break;
    default:
        break;
    }
    return Clamp(v * factor, 3);
}

// The single-ended digital level of one pin of the 3.3 V cells.
double SingleEndedLevel(int source, int polarity, double signal, int phase, double source3) {
    // A source other than 1, 2 or 3 keeps this 0. Source 3 is a fixed level that the caller
    // chooses: PinPairCellModel passes 0 and SinglePinPair150Model passes 3.3.
    double level = 0;
    if (source == 2)
        level = signal > 0 ? 3.3 : 0;
    else if (source == 1)
        level = phase != 0 ? 3.3 : 0;
    else if (source == 3)
        level = source3;
    // Polarity 2 swaps the two levels, 0 to 3.3 and 3.3 to 0. It applies whatever the source is,
    // so an unlisted source with polarity 2 gives 3.3.
    if (polarity == 2)
        level = std::fabs(level - 3.3);
    return level;
}

// The output level of the single-pin cells, "type" 1.
double SinglePinLevel(double in0) {
    // Values above 99 carry a finished pin level with 100 added, so 102.5 means 2.5. This test has
    // to come before the next one, which would turn 102.5 into 3.3.
    if (in0 > 99)
        return in0 - 100;
    if (in0 > 1.8)
        return 3.3;
    if (in0 < -1.5)
        return 0;
    // Between the two limits the signal is only shifted by the mid-level. The ends join without a
    // jump: 1.8 gives 3.3 and -1.5 gives 0.
    return in0 + 1.5;
}

// The digital input level of a single pin, relative to the mid-level 1.5.
double DigitalInput(double v) {
    // The results are the pin levels 3.3 and 0 with 1.5 taken off. A pin at exactly 1.5 reads as
    // low.
    return v > 1.5 ? 1.8 : -1.5;
}

// Step keeps nothing between calls, so the previous A1out and A2out have to come in as inputs. The
// filter member is missing from kInputs because Derive fills it from faa and sampleRate, which
// must happen before Step uses it.
struct OutputCell138Model {
    struct In {
        int status, mode;
        double sampleRate, in0, faa, a1Previous, a2Previous;
        AntiAliasCoefficients filter;
    };
    static constexpr auto kInputs = std::array{
        NumberInput("sample_rate", &In::sampleRate), NumberInput("In_CLOCKA_0", &In::in0),
        NumberInput("Faa", &In::faa),                NumberInput("A1out_CLOCKA_1", &In::a1Previous),
        NumberInput("A2out_CLOCKA_1", &In::a2Previous), FlagInput("status", &In::status),
        FlagInput("mode", &In::mode)};
    static constexpr OutputField kOutputs[] = {{"Out_pos"}, {"Out_neg"}, {"A1out"}, {"A2out"}};
    static void Derive(In& s) {
        // The coefficients are worked out only where the filter runs.
        if (s.status == 1 && s.mode == 2)
            s.filter = AntiAliasFilterCoefficients(s.faa, s.sampleRate);
    }
    static unsigned Step(const In& s, double* out) {
        // Any status but 1 yields a default OutputDrive, and the inputs have no effect. The filter
        // is passed in every mode, but it holds worked-out coefficients only in mode 2.
        const OutputDrive d =
            s.status == 1 ? DriveOutputCell(s.in0, s.mode, s.a1Previous, s.a2Previous, s.filter)
                          : OutputDrive{};
        out[0] = d.pins.p;
        out[1] = d.pins.n;
        out[2] = d.a1;
        out[3] = d.a2;
        // The result is a bit mask in which bit j stands for entry j of kOutputs; 15 names all
        // four. The other models here return their masks in the same way, so a change in the order
        // of kOutputs also changes the masks and the out indexes.
        return 15;
    }
};

// Mode 2 drives the one pin pair that mux selects from In; any other mode reads that pair and
// forms Out. The eight pin inputs come from the EightPins base, which is why their table is joined
// on with Concat.
struct MuxCell141Model {
    struct In : EightPins {
        int mode, mux;
        double in0;
    };
    static constexpr auto kInputs =
        Concat(std::array{NumberInput("In_CLOCKA_0", &In::in0), FlagInput("mode", &In::mode),
                          FlagInput("mux", &In::mux)},
               EightPinInputs<In>());
    // The position in this array is what Step and Possible count on: channel k has its pins at 2k
    // and 2k + 1, and Out follows at 8.
    static constexpr auto kOutputs = [] {
        std::array<OutputField, 9> o{};
        for (std::size_t j = 0; j < 8; ++j)
            o[j] = kChannelOutputs[j];
        o[8] = {"Out"};
        return o;
    }();
    static void Derive(In&) {}
    // Names the outputs that Step will write for these options, without computing them. Both must
    // choose by the same test on mode, or the announced bits and the written ones would differ.
    static unsigned Possible(const In& s) { return s.mode == 2 ? ChannelBits(s.mux) : 1u << 8; }
    static unsigned Step(const In& s, double* out) {
        const int k = ChannelOf(s.mux);
        // PutPins gives a mask that counts from the pointer it was handed, so the mask needs the
        // same offset as the pointer. For k = 3 the pins go to out[6] and out[7], and the mask 3
        // becomes 192.
        if (s.mode == 2)
            return PutPins(AnalogDrive5(s.in0), out + 2 * k) << (2 * k);
        const Pins pins = ChannelPins(s, k);
        // Each pin passes PinRange on its own before the difference is taken, and the difference
        // is then limited to 4. Pins that leave PinRange as 5 and 0 differ by 5 and give 4.
        out[8] = Clamp(PinRange(pins.p, 5) - PinRange(pins.n, 5), 4);
        return 1u << 8;
    }
};

// This is the single-channel counterpart of MuxCell141Model: mode 2 drives the pins from In with
// mask 3, any other mode reads the pins into Out with mask 4. Possible and Step share that split.
struct InputOutputCell142Model {
    struct In {
        int mode;
        double in0, pos, neg;
    };
    static constexpr auto kInputs = std::array{
        NumberInput("In_CLOCKA_0", &In::in0), NumberInput("In_pos_CLOCKA_0", &In::pos),
        NumberInput("In_neg_CLOCKA_0", &In::neg), FlagInput("mode", &In::mode)};
    static constexpr OutputField kOutputs[] = {{"Out_pos"}, {"Out_neg"}, {"Out"}};
    static void Derive(In&) {}
    static unsigned Possible(const In& s) { return s.mode == 2 ? 3u : 4u; }
    static unsigned Step(const In& s, double* out) {
        if (s.mode == 2)
            return PutPins(AnalogDrive5(s.in0), out);
        out[2] = Clamp(PinRange(s.pos, 5) - PinRange(s.neg, 5), 4);
        return 4;
    }
};

struct OutputCell143Model {
    struct In {
        int mode;
        double in0;
    };
    static constexpr auto kInputs =
        std::array{NumberInput("In_CLOCKA_0", &In::in0), FlagInput("mode", &In::mode)};
    static constexpr OutputField kOutputs[] = {{"Out_pos"}, {"Out_neg"}};
    static void Derive(In&) {}
    // Mode 1 is the analog drive, and every other mode value falls to the digital one. Both pins
    // are written either way, so this model needs no Possible.
    static unsigned Step(const In& s, double* out) {
        return PutPins(s.mode == 1 ? AnalogDrive5(s.in0) : DigitalDrive(s.in0, 5), out);
    }
};

struct DigitalOutputs144Model {
    struct In {
        int ph, phB, phC, dout1, pol1, dout2, pol2;
        double in1, in2, in3;
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),   FlagInput("CLOCKBPHASE1", &In::phB),
        FlagInput("CLOCKCPHASE1", &In::phC),  NumberInput("In1_CLOCKA_0", &In::in1),
        NumberInput("In2_CLOCKB_0", &In::in2), NumberInput("In3_CLOCKC_0", &In::in3),
        FlagInput("dout1", &In::dout1),       FlagInput("pol_dout1", &In::pol1),
        FlagInput("dout2", &In::dout2),       FlagInput("pol_dout2", &In::pol2)};
    static constexpr OutputField kOutputs[] = {{"Dout1"}, {"Dout2"}};
    static void Derive(In&) {}
    // The source numbers differ from those of SingleEndedLevel: here 3 selects the phase and 5 a
    // constant 3.3. The two functions can't stand in for each other.
    static double Level(int source, int polarity, double signal, int phase) {
        double l = 0;
        if (source == 2)
            l = signal > 0 ? 3.3 : 0;
        else if (source == 3)
            l = phase != 0 ? 3.3 : 0;
        else if (source == 5)
            l = 3.3;
        // Source 1 is exempt from the inversion and stays at 0 for either polarity. Source 5 with
        // polarity 2 gives 0.
        if (polarity == 2 && source != 1)
            l = std::fabs(l - 3.3);
        return l;
    }
    // Each output has its own signal and clock: Dout1 follows in1 and the phase of clock A, Dout2
    // follows in2 and the phase of clock B.
    static unsigned Step(const In& s, double* out) {
        out[0] = Level(s.dout1, s.pol1, s.in1, s.ph);
        out[1] = Level(s.dout2, s.pol2, s.in2, s.phB);
        return 3;
    }
};

// Mode 1 of the 3.3 V cells writes its two pins as "Out_pos 0 Out_neg 0".
constexpr OutputField kZeroPins[] = {{"Out_pos", OutputForm::kText, "Out_pos 0"},
                                     {"Out_neg", OutputForm::kText, " Out_neg 0"}};

// The two-way cells of the 3.3 V range (145, 146 with the decade gain in mode 5).
template <bool Decade>
struct TwoWayCellModel {
    // chopgain is a member in both variants, because the plain "if (Decade)" in Step is compiled
    // for both. Only the variant with the decade gain has an input that fills it.
    struct In {
        int ph, mode, type, isp, wires, chopgain;
        double pos0, pos1, neg0, neg1, in0, in1, outPos1, outNeg1, out1;
    };
    static constexpr auto kInputs = [] {
        constexpr auto common = std::array{
            FlagInput("CLOCKAPHASE1", &In::ph),        NumberInput("In_pos_CLOCKA_0", &In::pos0),
            NumberInput("In_pos_CLOCKA_1", &In::pos1), NumberInput("In_neg_CLOCKA_0", &In::neg0),
            NumberInput("In_neg_CLOCKA_1", &In::neg1), NumberInput("In_CLOCKA_0", &In::in0),
            NumberInput("In_CLOCKA_1", &In::in1),      NumberInput("Out_pos_CLOCKA_1", &In::outPos1),
            NumberInput("Out_neg_CLOCKA_1", &In::outNeg1), NumberInput("Out_CLOCKA_1", &In::out1),
            FlagInput("mode", &In::mode),              FlagInput("type", &In::type),
            FlagInput("isp", &In::isp),                FlagInput("wires", &In::wires)};
        if constexpr (Decade)
            return Concat(common, std::array{FlagInput("chopgain", &In::chopgain)});
        else
            return common;
    }();
    // The zero pins of mode 1, then the pins and Out.
    static constexpr OutputField kOutputs[] = {kZeroPins[0], kZeroPins[1], {"Out_pos"},
                                               {"Out_neg"}, {"Out"}};
    static void Derive(In&) {}
    // The masks follow kOutputs: 3 is the two fixed-text zero pins, 12 the numeric pins at 2 and
    // 3, and 28 those pins plus Out at 4. Step returns the same mask for each mode, and an unknown
    // mode writes nothing.
    static unsigned Possible(const In& s) {
        switch (s.mode) {
        case 1:
            return 3;
        case 2:
            return 28;
        case 3:
        case 4:
            return 12;
        case 5:
            return Decade ? 28 : 0;
        default:
            return 0;
        }
    }
    static unsigned Step(const In& s, double* out) {
        const double pos0 = PinRange(s.pos0, 3.3), neg0 = PinRange(s.neg0, 3.3);
        // isp counts from 1 and the phase from 0, so isp 1 samples in phase 0 and isp 2 in phase
        // 1. In the other phase the sampled types hold their value.
        const bool sampling = s.ph == s.isp - 1;
        Pins pins;
        double o = 0;
        switch (s.mode) {
        case 1:
            out[0] = 0;
            out[1] = 0;
            return 3;
        case 2:
            if (s.type == 1) {
                // This difference does not go through Split, so Out isn't held to +-3: pins at 3.3
                // and 0 give 3.3.
                o = pos0 - neg0;
            } else {
                // Type 2 samples the pins of the earlier instant, pos1 and neg1, and holds the
                // fed-back out1 outside the sampling phase. The wires option selects the
                // difference, the reversed difference, or one pin against the mid-level 1.5. All
                // remaining types follow the present pins directly.
                if (s.type != 2)
                    o = pos0 - neg0;
                else if (!sampling)
                    o = s.out1;
                else if (s.wires == 1)
                    o = s.pos1 - s.neg1;
                else if (s.wires == 2)
                    o = s.neg1 - s.pos1;
                else if (s.wires == 3)
                    o = s.pos1 - 1.5;
                else
                    o = s.neg1 - 1.5;
                // Split also limits o itself, so this has to run before o is stored as Out below.
                pins = Split(o);
            }
            out[2] = pins.p;
            out[3] = pins.n;
            out[4] = o;
            return 28;
        case 4:
            // The difference of the incoming pins is driven out again around 1.5, limited to +-3.
            // Out isn't reported in this mode, so the mask is only 12.
            o = pos0 - neg0;
            return PutPins(Split(o), out + 2) << 2;
        case 3:
            if (s.type == 1) {
                pins = AnalogDrive33(s.in0);
            } else if (s.type == 2) {
                // Outside the sampling phase the old pins are turned back into their difference,
                // and Split rebuilds the same pair: pins 2 and 1 give 1, which gives 2 and 1
                // again. A sampled value above 99 counts as 0 here.
                double d = sampling ? (s.in1 > 99 ? 0.0 : s.in1) : s.outPos1 - s.outNeg1;
                pins = Split(d);
            } else if (s.type == 3) {
                pins = {1.5, 1.5};
            } else {
                pins = DigitalDrive(s.in0, 3.3);
            }
            return PutPins(pins, out + 2) << 2;
        case 5:
            // The pins are reported as 0 while Out carries the amplified difference. Without the
            // decade gain, mode 5 writes nothing, in line with the 0 from Possible.
            if (Decade) {
                out[2] = 0;
                out[3] = 0;
                out[4] = DecadeGain(pos0 - neg0, s.chopgain);
                return 28;
            }
            return 0;
        default:
            return 0;
        }
    }
};

// The cells with two digital or one differential pin pair of the 3.3 V range (147, 148 with
// the decade gain in mode 4).
template <bool Decade>
struct PinPairCellModel {
    struct In {
        int ph, phB, mode, type, seTop, polTop, seBottom, polBottom, chopgain;
        double pos, neg, in0, in1, in2;
    };
    static constexpr auto kInputs = [] {
        constexpr auto common = std::array{
            FlagInput("CLOCKAPHASE1", &In::ph),     FlagInput("CLOCKBPHASE1", &In::phB),
            NumberInput("In_pos_CLOCKA_0", &In::pos), NumberInput("In_neg_CLOCKA_0", &In::neg),
            NumberInput("In_CLOCKA_0", &In::in0),   NumberInput("In1_CLOCKA_0", &In::in1),
            NumberInput("In2_CLOCKA_0", &In::in2),  FlagInput("mode", &In::mode),
            FlagInput("type", &In::type),           FlagInput("se_top", &In::seTop),
            FlagInput("pol_top", &In::polTop),      FlagInput("se_bottom", &In::seBottom),
            FlagInput("pol_bottom", &In::polBottom)};
        // The extra input is appended at the end, so the common inputs keep their positions in
        // both variants.
        if constexpr (Decade)
            return Concat(common, std::array{FlagInput("chopgain", &In::chopgain)});
        else
            return common;
    }();
    // The zero pins of mode 1, the pins, Out, and the two digital inputs.
    static constexpr OutputField kOutputs[] = {kZeroPins[0], kZeroPins[1], {"Out_pos"},
                                               {"Out_neg"}, {"Out"}, {"Out1"}, {"Out2"}};
    static void Derive(In&) {}
    // Bit 4 is Out (16) and bits 5 and 6 are the two digital inputs (96). In mode 2 the type
    // decides between them, and Step makes the same choice.
    static unsigned Possible(const In& s) {
        switch (s.mode) {
        case 1:
            return 3;
        case 2:
            return s.type == 1 ? 16 : 96;
        case 3:
            return 12;
        case 4:
            return Decade ? 16 : 0;
        default:
            return 0;
        }
    }
    static unsigned Step(const In& s, double* out) {
        const double pos = PinRange(s.pos, 3.3), neg = PinRange(s.neg, 3.3);
        switch (s.mode) {
        case 1:
            out[0] = 0;
            out[1] = 0;
            return 3;
        case 2:
            if (s.type == 1) {
                out[4] = pos - neg;
                return 16;
            }
            // Each pin is judged alone against 1.5, and exactly 1.5 is low. Pins at 2 and 1 give
            // Out1 3.3 and Out2 0.
            out[5] = pos > 1.5 ? 3.3 : 0.0;
            out[6] = neg > 1.5 ? 3.3 : 0.0;
            return 96;
        case 3: {
            // The mid-level is the result for every type other than 1 and 2. In type 2 the first
            // pin takes the "top" options with in1 and clock A, the second the "bottom" options
            // with in2 and clock B.
            Pins pins{1.5, 1.5};
            if (s.type == 1)
                pins = AnalogDrive33(s.in0);
            else if (s.type == 2)
                pins = {SingleEndedLevel(s.seTop, s.polTop, s.in1, s.ph, 0),
                        SingleEndedLevel(s.seBottom, s.polBottom, s.in2, s.phB, 0)};
            return PutPins(pins, out + 2) << 2;
        }
        case 4:
            // This mode reads like type 1 of mode 2, but with the gain and its limit of 3 added;
            // it writes Out alone, whereas mode 5 of TwoWayCellModel also reports the pins.
            if (Decade) {
                out[4] = DecadeGain(pos - neg, s.chopgain);
                return 16;
            }
            return 0;
        default:
            return 0;
        }
    }
};

// One pin is either left out (mode 1), read (mode 2) or driven (any other mode). Unknown modes
// therefore still write Output, unlike in SinglePinPair150Model, where they write nothing.
struct SinglePinCell149Model {
    struct In {
        int mode, type;
        double input, in0;
    };
    static constexpr auto kInputs = std::array{
        NumberInput("Input_CLOCKA_0", &In::input), NumberInput("In_CLOCKA_0", &In::in0),
        FlagInput("mode", &In::mode), FlagInput("type", &In::type)};
    static constexpr OutputField kOutputs[] = {{"", OutputForm::kBare, "  "},
                                               {" Out ", OutputForm::kLiteral},
                                               {" Output ", OutputForm::kLiteral}};
    static void Derive(In&) {}
    static unsigned Possible(const In& s) { return s.mode == 1 ? 1 : s.mode == 2 ? 2 : 4; }
    static unsigned Step(const In& s, double* out) {
        // Bit 0 is a field of bare blanks, so no number has to be stored in out[0].
        if (s.mode == 1)
            return 1;
        if (s.mode == 2) {
            const double v = PinRange(s.input, 3.3);
            // Both forms are relative to 1.5: type 1 passes the pin on as an analog value, so 2
            // gives 0.5, and the other types give 1.8 or -1.5.
            out[1] = s.type == 1 ? v - 1.5 : DigitalInput(v);
            return 2;
        }
        // Types other than 1 and 3 rest at the mid-level. Type 3 is purely digital with its
        // threshold at 1.5, yet it still passes on a level sent with 100 added.
        double level = 1.5;
        if (s.type == 1)
            level = SinglePinLevel(s.in0);
        else if (s.type == 3)
            level = s.in0 > 99 ? s.in0 - 100 : (s.in0 > 1.5 ? 3.3 : 0.0);
        out[2] = level;
        return 4;
    }
};

struct SinglePinPair150Model {
    struct In {
        int ph, phB, mode, type, seTop, polTop, seBottom, polBottom;
        double input, input1, input2, in0, in1, in2;
    };
    static constexpr auto kInputs = std::array{
        FlagInput("CLOCKAPHASE1", &In::ph),       FlagInput("CLOCKBPHASE1", &In::phB),
        NumberInput("Input_CLOCKA_0", &In::input), NumberInput("Input1_CLOCKA_0", &In::input1),
        NumberInput("Input2_CLOCKA_0", &In::input2), NumberInput("In_CLOCKA_0", &In::in0),
        NumberInput("In1_CLOCKA_0", &In::in1),    NumberInput("In2_CLOCKA_0", &In::in2),
        FlagInput("mode", &In::mode),             FlagInput("type", &In::type),
        FlagInput("se_top", &In::seTop),          FlagInput("pol_top", &In::polTop),
        FlagInput("se_bottom", &In::seBottom),    FlagInput("pol_bottom", &In::polBottom)};
    static constexpr OutputField kOutputs[] = {{"", OutputForm::kBare, "  "},
                                               {"Out"},
                                               {"Out1"},
                                               {"Out2"},
                                               {" Output ", OutputForm::kLiteral},
                                               {"Output1"},
                                               {"Output2"},
                                               {"Output", OutputForm::kText, "Output 1.5"}};
    static void Derive(In&) {}
    // Mode 2 gives Out (2) or the two digital inputs (12). Mode 3 gives Output (16), the digital
    // pair (96), or the fixed text of entry 7 (128) for all remaining types.
    static unsigned Possible(const In& s) {
        switch (s.mode) {
        case 1:
            return 1;
        case 2:
            return s.type == 1 ? 2 : 12;
        case 3:
            return s.type == 1 ? 16 : s.type == 2 ? 96 : 128;
        default:
            return 0;
        }
    }
    static unsigned Step(const In& s, double* out) {
        switch (s.mode) {
        case 1:
            return 1;
        case 2:
            if (s.type == 1) {
                out[1] = PinRange(s.input, 3.3) - 1.5;
                return 2;
            }
            out[2] = DigitalInput(s.input1);
            out[3] = DigitalInput(s.input2);
            return 12;
        case 3:
            if (s.type == 1) {
                out[4] = SinglePinLevel(s.in0);
                return 16;
            }
            if (s.type == 2) {
                // Unlike in PinPairCellModel, source 3 means a high level here, so with polarity 2
                // it gives 0.
                out[5] = SingleEndedLevel(s.seTop, s.polTop, s.in1, s.ph, 3.3);
                out[6] = SingleEndedLevel(s.seBottom, s.polBottom, s.in2, s.phB, 3.3);
                return 96;
            }
            // Entry 7 prints its own fixed text, "Output 1.5"; the number stored here has to agree
            // with that text.
            out[7] = 1.5;
            return 128;
        default:
            return 0;
        }
    }
};

struct EmptyModel151Model {
    struct In {};
    static constexpr std::array<InputField<In>, 0> kInputs{};
    static constexpr OutputField kOutputs[] = {{"", OutputForm::kBare, " "}};
    static void Derive(In&) {}
    // With no inputs to read, the step only reports the single blank of entry 0.
    static unsigned Step(const In&, double*) { return 1; }
};

} // namespace

// Every function from here on runs its model struct through TableStep; all differences between the
// cells lie in the structs and their template flags.
std::string OutputCell138(const SimCall& call) {
    return TableStep<OutputCell138Model>(call);
}
std::string MuxCell139(const SimCall& call) {
    return TableStep<MuxCellModel<true, true>>(call);
}
std::string InputOutputCell140(const SimCall& call) {
    return TableStep<InputOutputCellModel<true, true>>(call);
}
std::string MuxCell141(const SimCall& call) {
    return TableStep<MuxCell141Model>(call);
}
std::string InputOutputCell142(const SimCall& call) {
    return TableStep<InputOutputCell142Model>(call);
}
std::string OutputCell143(const SimCall& call) {
    return TableStep<OutputCell143Model>(call);
}
std::string DigitalOutputs144(const SimCall& call) {
    return TableStep<DigitalOutputs144Model>(call);
}
std::string TwoWayCell145(const SimCall& call) {
    return TableStep<TwoWayCellModel<false>>(call);
}
std::string TwoWayCell146(const SimCall& call) {
    return TableStep<TwoWayCellModel<true>>(call);
}
std::string PinPairCell147(const SimCall& call) {
    return TableStep<PinPairCellModel<false>>(call);
}
std::string PinPairCell148(const SimCall& call) {
    return TableStep<PinPairCellModel<true>>(call);
}
std::string SinglePinCell149(const SimCall& call) {
    return TableStep<SinglePinCell149Model>(call);
}
std::string SinglePinPair150(const SimCall& call) {
    return TableStep<SinglePinPair150Model>(call);
}
std::string EmptyModel151(const SimCall& call) {
    return TableStep<EmptyModel151Model>(call);
}

// Each constant must name the same model type and flags as the function of the same id above, or
// the two ways of running a cell would give different results. A const at namespace scope is
// visible to other source files only if an extern declaration came before it.
const PreparedModel kPreparedOutputCell138 = kTablePrepared<OutputCell138Model>;
const PreparedModel kPreparedMuxCell139 = kTablePrepared<MuxCellModel<true, true>>;
const PreparedModel kPreparedInputOutputCell140 = kTablePrepared<InputOutputCellModel<true, true>>;
const PreparedModel kPreparedMuxCell141 = kTablePrepared<MuxCell141Model>;
const PreparedModel kPreparedInputOutputCell142 = kTablePrepared<InputOutputCell142Model>;
const PreparedModel kPreparedOutputCell143 = kTablePrepared<OutputCell143Model>;
const PreparedModel kPreparedDigitalOutputs144 = kTablePrepared<DigitalOutputs144Model>;
const PreparedModel kPreparedTwoWayCell145 = kTablePrepared<TwoWayCellModel<false>>;
const PreparedModel kPreparedTwoWayCell146 = kTablePrepared<TwoWayCellModel<true>>;
const PreparedModel kPreparedPinPairCell147 = kTablePrepared<PinPairCellModel<false>>;
const PreparedModel kPreparedPinPairCell148 = kTablePrepared<PinPairCellModel<true>>;
const PreparedModel kPreparedSinglePinCell149 = kTablePrepared<SinglePinCell149Model>;
const PreparedModel kPreparedSinglePinPair150 = kTablePrepared<SinglePinPair150Model>;
const PreparedModel kPreparedEmptyModel151 = kTablePrepared<EmptyModel151Model>;

} // namespace kd20sim
