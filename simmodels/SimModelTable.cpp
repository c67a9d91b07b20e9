#include "simmodels/SimModelTable.h"

#include "simmodels/SimGains.h"
#include "simmodels/SimModels.h"
#include "simmodels/SimPreparedForms.h"
#include "simmodels/SimRectifiers.h"
#include "simmodels/SimTableStages.h"

#include <array>
#include <utility>

namespace kd20sim {

namespace {

// The step function of each id, in id order; the hashes are those of SimModelHashes.h.
constexpr std::array<SimModel, kModelCount> kSteps{{
    ClockOutput,                // 0
    InputCell,                  // 1
    MuxInputCell,               // 2
    MuxInputCell,               // 3
    InputCell,                  // 4
    InputOutputCell,            // 5
    OutputCell,                 // 6
    OutputCell,                 // 7
    MuxCell,                    // 8
    Sawtooth9,                  // 9
    Relaxation10,               // 10
    PeakReset11,                // 11
    Peak12,                     // 12
    Modulator13,                // 13
    Biquad14,                   // 14
    Resonator15,                // 15
    SarConverter16,             // 16
    Divider17,                  // 17
    FirstOrder18,               // 18
    Biquad19,                   // 19
    Biquad20,                   // 20
    HighPass21,                 // 21
    ControlledStage22,          // 22
    TableGain23,                // 23
    IntegrateDump24,            // 24
    Multiplier25,               // 25
    MultiplierIntegrator26,     // 26
    Sawtooth27,                 // 27
    Resonator28,                // 28
    Relaxation29,               // 29
    PeakReset30,                // 30
    TrackingPeak31,             // 31
    Peak32,                     // 32
    TableTransfer33,            // 33
    Modulator34,                // 34
    Biquad35,                   // 35
    Biquad14,                   // 36
    Resonator37,                // 37
    Vco38,                      // 38
    Biquad39,                   // 39
    ThreeInputIntegrator40,     // 40
    Cascade41,                  // 41
    Gain42,                     // 42
    Comparator43,               // 43
    DifferenceGain44,           // 44
    FirstOrder45,               // 45
    FirstOrder46,               // 46
    Biquad47,                   // 47
    Biquad48,                   // 48
    SampledGain49,              // 49
    HoldGain50,                 // 50
    InvertingGain51,            // 51
    PolarityStage52,            // 52
    InputSelector53,            // 53
    TrackHold54,                // 54
    ResetIntegrator55,          // 55
    ComparatorIntegrator56,     // 56
    Resonator57,                // 57
    TableWave58,                // 58
    RectifierLowPass59,         // 59
    RectifierGain60,            // 60
    HalfWave61,                 // 61
    Sum62,                      // 62
    SummingIntegrator63,        // 63
    InvertingSum64,             // 64
    TableTransfer33,            // 65
    ConstantSource66,           // 66
    SampleHold67,               // 67
    ThirdOrder68,               // 68
    TriangleSquare69,           // 69
    FirstOrder70,               // 70
    TableWave71,                // 71
    PulseComparator72,          // 72
    LossyIntegrator73,          // 73
    SarConverter16,             // 74
    TableGain23,                // 75
    FeedbackIntegrator76,       // 76
    SarConverter77,             // 77
    Gain42,                     // 78
    TwoStage79,                 // 79
    ConstantSource80,           // 80
    Lag81,                      // 81
    Wire82,                     // 82
    Step83,                     // 83
    ThresholdSwitch84,          // 84
    Integrator85,               // 85
    TwoNodeStage86,             // 86
    SteppedTableGain87,         // 87
    FirstOrder88,               // 88
    SarConverter89,             // 89
    Comparator90,               // 90
    DifferenceGain91,           // 91
    Divider92,                  // 92
    FirstOrder93,               // 93
    Biquad94,                   // 94
    ExternalIntegrator95,       // 95
    PolarityGain96,             // 96
    HoldingGain97,              // 97
    InvertingGain98,            // 98
    TwoStage99,                 // 99
    PolarityStage100,           // 100
    InputSelector101,           // 101
    TableGain102,               // 102
    TrackHold103,               // 103
    SampleHold104,              // 104
    ComparatorIntegrator105,    // 105
    Multiplier106,              // 106
    MultiplierIntegrator107,    // 107
    Oscillator108,              // 108
    PeakDetector109,            // 109
    CounterGenerator110,        // 110
    SmoothingRectifier111,      // 111
    Rectifier112,               // 112
    HalfWave113,                // 113
    CodedFeedbackIntegrator114, // 114
    TwoInputBiquad115,          // 115
    Sum116,                     // 116
    LossyIntegrator117,         // 117
    ResetIntegrator118,         // 118
    ContinuousSum119,           // 119
    TableTransfer120,           // 120
    Gain121,                    // 121
    ConstantSource122,          // 122
    CrossingComparator123,      // 123
    FirstOrder124,              // 124
    Biquad125,                  // 125
    PolarityGain126,            // 126
    HoldingGain127,             // 127
    ConstantSource128,          // 128
    SarConverter129,            // 129
    Divider130,                 // 130
    TableGain131,               // 131
    Multiplier132,              // 132
    MultiplierIntegrator133,    // 133
    PeakDetector109,            // 134
    TriggeredGenerator135,      // 135
    TableTransfer136,           // 136
    ClockOutput137,             // 137
    OutputCell138,              // 138
    MuxCell139,                 // 139
    InputOutputCell140,         // 140
    MuxCell141,                 // 141
    InputOutputCell142,         // 142
    OutputCell143,              // 143
    DigitalOutputs144,          // 144
    TwoWayCell145,              // 145
    TwoWayCell146,              // 146
    PinPairCell147,             // 147
    PinPairCell148,             // 148
    SinglePinCell149,           // 149
    SinglePinPair150,           // 150
    EmptyModel151,              // 151
}};

constexpr std::array<SimModelEntry, kModelCount> Entries() {
    std::array<SimModelEntry, kModelCount> entries{};
    for (std::size_t id = 0; id < entries.size(); ++id)
        entries[id] = {kModelHashes[id], kSteps[id]};
    return entries;
}
constexpr std::array<SimModelEntry, kModelCount> kModels = Entries();

// The prepared forms of the stages, integrators, filters, sources, coded stages, converters and
// the second family's I/O cells (models of input tables, SimInputTables.h, but for 102).
constexpr std::pair<int, const PreparedModel*> kTablePreparedForms[] = {
    {16, &kPreparedSar16},
    {17, &kPreparedDivider17},
    {18, &kPreparedFirstOrder18},
    {21, &kPreparedHighPass21},
    {22, &kPreparedControlledStage22},
    {24, &kPreparedIntegrateDump24},
    {25, &kPreparedMultiplier25},
    {26, &kPreparedMultiplierIntegrator26},
    {40, &kPreparedThreeInputIntegrator40},
    {45, &kPreparedFirstOrder45},
    {46, &kPreparedFirstOrder46},
    {52, &kPreparedPolarityStage52},
    {53, &kPreparedInputSelector53},
    {55, &kPreparedResetIntegrator55},
    {56, &kPreparedComparatorIntegrator56},
    {62, &kPreparedSum62},
    {63, &kPreparedSummingIntegrator63},
    {64, &kPreparedInvertingSum64},
    {66, &kPreparedConstantSource66},
    {67, &kPreparedSampleHold67},
    {70, &kPreparedFirstOrder70},
    {73, &kPreparedLossyIntegrator73},
    {76, &kPreparedFeedbackIntegrator76},
    {77, &kPreparedSar77},
    {80, &kPreparedConstantSource80},
    {81, &kPreparedLag81},
    {82, &kPreparedWire82},
    {83, &kPreparedStep83},
    {84, &kPreparedThresholdSwitch84},
    {85, &kPreparedIntegrator85},
    {86, &kPreparedTwoNodeStage86},
    {88, &kPreparedFirstOrder88},
    {89, &kPreparedSar89},
    {92, &kPreparedDivider92},
    {93, &kPreparedFirstOrder93},
    {94, &kPreparedBiquad94},
    {95, &kPreparedExternalIntegrator95},
    {100, &kPreparedPolarityStage100},
    {101, &kPreparedInputSelector101},
    {102, &kPreparedTableGain<kTwoVoltTableScale>},
    {104, &kPreparedSampleHold104},
    {106, &kPreparedMultiplier106},
    {107, &kPreparedMultiplierIntegrator107},
    {108, &kPreparedOscillator108},
    {114, &kPreparedCodedFeedbackIntegrator114},
    {115, &kPreparedTwoInputBiquad115},
    {116, &kPreparedSum116},
    {117, &kPreparedLossyIntegrator117},
    {118, &kPreparedResetIntegrator118},
    {119, &kPreparedContinuousSum119},
    {122, &kPreparedConstantSource122},
    {123, &kPreparedCrossingComparator123},
    {124, &kPreparedFirstOrder124},
    {125, &kPreparedBiquad125},
    {128, &kPreparedConstantSource128},
    {129, &kPreparedSar129},
    {130, &kPreparedDivider130},
    {132, &kPreparedMultiplier132},
    {133, &kPreparedMultiplierIntegrator133},
    {137, &kPreparedClockOutput137},
    {138, &kPreparedOutputCell138},
    {139, &kPreparedMuxCell139},
    {140, &kPreparedInputOutputCell140},
    {141, &kPreparedMuxCell141},
    {142, &kPreparedInputOutputCell142},
    {143, &kPreparedOutputCell143},
    {144, &kPreparedDigitalOutputs144},
    {145, &kPreparedTwoWayCell145},
    {146, &kPreparedTwoWayCell146},
    {147, &kPreparedPinPairCell147},
    {148, &kPreparedPinPairCell148},
    {149, &kPreparedSinglePinCell149},
    {150, &kPreparedSinglePinPair150},
    {151, &kPreparedEmptyModel151},
};

// The models with a prepared form.
const std::array<const PreparedModel*, kModelCount> kPrepared = [] {
    std::array<const PreparedModel*, kModelCount> prepared{};
    prepared[0] = &kPreparedClockOutput;
    for (const int id : {1, 4})
        prepared[id] = &kPreparedInputCell;
    for (const int id : {2, 3})
        prepared[id] = &kPreparedMuxInputCell;
    prepared[5] = &kPreparedInputOutputCell;
    for (const int id : {6, 7})
        prepared[id] = &kPreparedOutputCell;
    prepared[8] = &kPreparedMuxCell;
    for (const int id : {14, 36})
        prepared[id] = &kPreparedBiquad14;
    prepared[19] = &kPreparedBiquad19;
    prepared[20] = &kPreparedBiquad20;
    prepared[35] = &kPreparedBiquad35;
    prepared[47] = &kPreparedBiquad47;
    prepared[48] = &kPreparedBiquad48;
    prepared[41] = &kPreparedCascadeGain<400>;
    prepared[79] = &kPreparedCascadeGain<385>;
    prepared[99] = &kPreparedCascadeGain<300>;
    prepared[42] = &kPreparedFollowerGain<400>;
    prepared[78] = &kPreparedFollowerGain<400>;
    prepared[121] = &kPreparedFollowerGain<300>;
    prepared[44] = &kPreparedDifferenceGain<400>;
    prepared[91] = &kPreparedDifferenceGain<300>;
    prepared[49] = &kPreparedPolarityGain<400, false>;
    prepared[96] = &kPreparedPolarityGain<300, true>;
    prepared[126] = &kPreparedPolarityGain<150, true>;
    prepared[50] = &kPreparedHoldingGain<400>;
    prepared[97] = &kPreparedHoldingGain<300>;
    prepared[127] = &kPreparedHoldingGain<150>;
    prepared[51] = &kPreparedInvertingGain<400>;
    prepared[98] = &kPreparedInvertingGain<300>;
    prepared[54] = &kPreparedTrackHold<400>;
    prepared[103] = &kPreparedTrackHold<300>;
    // The comparators, peak detectors and rectifiers, table stages and generators.
    prepared[43] = &kPreparedComparator43;
    prepared[72] = &kPreparedPulseComparator72;
    prepared[90] = &kPreparedComparator90;
    prepared[13] = &kPreparedModulator13;
    prepared[34] = &kPreparedModulator34;
    prepared[105] = &kPreparedComparatorIntegrator105;
    prepared[11] = &kPreparedPeakReset11;
    prepared[30] = &kPreparedPeakReset30;
    prepared[12] = &kPreparedPeak12;
    prepared[32] = &kPreparedPeak32;
    prepared[31] = &kPreparedTrackingPeak31;
    prepared[59] = &kPreparedSmoothingRectifier<400>;
    prepared[60] = &kPreparedRectifierGain<400>;
    prepared[111] = &kPreparedSmoothingRectifier<300>;
    prepared[112] = &kPreparedRectifierGain<300>;
    prepared[61] = &kPreparedHalfWave<400>;
    prepared[113] = &kPreparedHalfWave<300>;
    for (const int id : {109, 134})
        prepared[id] = &kPreparedPeakDetector109;
    for (const int id : {23, 75})
        prepared[id] = &kPreparedTableGain<kFirstShareTableScale>;
    prepared[131] = &kPreparedTableGain<kSarOptionTableScale>;
    for (const int id : {33, 65})
        prepared[id] = &kPreparedTableTransfer<kFirstShareTableScale>;
    prepared[120] = &kPreparedTableTransfer<kTwoVoltTableScale>;
    prepared[136] = &kPreparedTableTransfer<kSarOptionTableScale>;
    prepared[58] = &kPreparedTableWave58;
    prepared[110] = &kPreparedCounterGenerator110;
    prepared[87] = &kPreparedSteppedTableGain87;
    prepared[71] = &kPreparedTriggeredWave<false>;
    prepared[135] = &kPreparedTriggeredWave<true>;
    prepared[9] = &kPreparedSawtooth9;
    prepared[27] = &kPreparedSawtooth27;
    prepared[10] = &kPreparedRelaxation10;
    prepared[29] = &kPreparedRelaxation29;
    prepared[69] = &kPreparedTriangleSquare69;
    prepared[38] = &kPreparedVco38;
    prepared[15] = &kPreparedResonator15;
    prepared[37] = &kPreparedResonator37;
    prepared[57] = &kPreparedResonator57;
    prepared[28] = &kPreparedResonator28;
    prepared[39] = &kPreparedBiquad39;
    prepared[68] = &kPreparedThirdOrder68;
    // The models described by input tables.
    for (const auto& [id, form] : kTablePreparedForms)
        prepared[id] = form;
    return prepared;
}();

} // namespace

const PreparedModel* FindPreparedModel(int32_t id) {
    if (id < 0 || id >= kModelCount)
        return nullptr;
    return kPrepared[static_cast<std::size_t>(id)];
}

const SimModelEntry* FindModelEntry(int32_t id) {
    if (id < 0 || id >= kModelCount)
        return nullptr;
    return &kModels[static_cast<std::size_t>(id)];
}

int32_t SimEquationHash(const char* text) {
    return text ? SimEquationHashOf(text) : 0;
}

int32_t FindModelId(const char* text) {
    if (!text)
        return -1;
    const int32_t hash = SimEquationHash(text);
    for (int id = 0; id < kModelCount; ++id)
        if (kModels[static_cast<std::size_t>(id)].hash == hash)
            return id;
    return -1;
}

} // namespace kd20sim
