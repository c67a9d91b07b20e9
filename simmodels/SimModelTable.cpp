#include "simmodels/SimModelTable.h"

#include "simmodels/SimModels.h"

#include <array>

namespace kd20sim {

namespace {

// One row per id, in id order; the row index is the id.
constexpr std::array<SimModelEntry, kModelCount> kModels{{
    {975429, ClockOutput},              // 0
    {409265306, InputCell},             // 1
    {760225067, MuxInputCell},          // 2
    {766861671, MuxInputCell},          // 3
    {414102799, InputCell},             // 4
    {559715905, InputOutputCell},       // 5
    {583227421, OutputCell},            // 6
    {589038063, OutputCell},            // 7
    {1065987333, MuxCell},              // 8
    {36623363, Sawtooth9},              // 9
    {53236609, Relaxation10},           // 10
    {75427078, PeakReset11},            // 11
    {12186780, Peak12},                 // 12
    {74925421, Modulator13},            // 13
    {262740545, Biquad14},              // 14
    {26192307, Resonator15},            // 15
    {137456321, SarConverter16},        // 16
    {21753158, Divider17},              // 17
    {28768332, FirstOrder18},           // 18
    {260985043, Biquad19},              // 19
    {136958153, Biquad20},              // 20
    {44792822, HighPass21},             // 21
    {42286684, ControlledStage22},      // 22
    {120161500, TableGain23},           // 23
    {88650686, IntegrateDump24},        // 24
    {20957976, Multiplier25},           // 25
    {26700597, MultiplierIntegrator26}, // 26
    {16289461, Sawtooth27},             // 27
    {97780009, Resonator28},            // 28
    {53239854, Relaxation29},           // 29
    {53050906, PeakReset30},            // 30
    {30576824, TrackingPeak31},         // 31
    {12189334, Peak32},                 // 32
    {108998486, TableTransfer33},       // 33
    {497888930, Modulator34},           // 34
    {282926468, Biquad35},              // 35
    {262776481, Biquad14},              // 36
    {25446384, Resonator37},            // 37
    {6566636, Vco38},                   // 38
    {209628739, Biquad39},              // 39
    {72372285, ThreeInputIntegrator40}, // 40
    {2351583, Cascade41},               // 41
    {5729500, Gain42},                  // 42
    {186591953, Comparator43},          // 43
    {4245496, DifferenceGain44},        // 44
    {12039795, FirstOrder45},           // 45
    {21346096, FirstOrder46},           // 46
    {208152094, Biquad47},              // 47
    {244848945, Biquad48},              // 48
    {11423073, SampledGain49},          // 49
    {3240796, HoldGain50},              // 50
    {999286, InvertingGain51},          // 51
    {50794456, PolarityStage52},        // 52
    {57113546, InputSelector53},        // 53
    {2107469, TrackHold54},             // 54
    {19831038, ResetIntegrator55},      // 55
    {70843716, ComparatorIntegrator56}, // 56
    {23660016, Resonator57},            // 57
    {97589541, TableWave58},            // 58
    {19982294, RectifierLowPass59},     // 59
    {17626762, RectifierGain60},        // 60
    {7175662, HalfWave61},              // 61
    {14754594, Sum62},                  // 62
    {12535942, SummingIntegrator63},    // 63
    {2069279, InvertingSum64},          // 64
    {101329549, TableTransfer33},       // 65
    {547079, ConstantSource66},         // 66
    {70155465, SampleHold67},           // 67
    {49652619, ThirdOrder68},           // 68
    {11069414, TriangleSquare69},       // 69
    {17510638, FirstOrder70},           // 70
    {402591347, TableWave71},           // 71
    {49636945, PulseComparator72},      // 72
    {10029132, LossyIntegrator73},      // 73
    {131142262, SarConverter16},        // 74
    {112134663, TableGain23},           // 75
    {12945104, FeedbackIntegrator76},   // 76
    {133231015, SarConverter77},        // 77
    {5729395, Gain42},                  // 78
    {2465270, TwoStage79},              // 79
    {148408, ConstantSource80},         // 80
    {8416771, Lag81},                   // 81
    {1200667, Wire82},                  // 82
    {1190252, Step83},                  // 83
    {2448506, ThresholdSwitch84},       // 84
    {12010330, Integrator85},           // 85
    {29175564, TwoNodeStage86},         // 86
    {550405511, SteppedTableGain87},    // 87
    {32646465, FirstOrder88},           // 88
    {148148246, SarConverter89},        // 89
    {188507188, Comparator90},          // 90
    {4244446, DifferenceGain91},        // 91
    {21860278, Divider92},              // 92
    {32642928, FirstOrder93},           // 93
    {282889316, Biquad94},              // 94
    {10027301, ExternalIntegrator95},   // 95
    {11421118, PolarityGain96},         // 96
    {3239909, HoldingGain97},           // 97
    {998934, InvertingGain98},          // 98
    {2350527, TwoStage99},              // 99
    {57591998, PolarityStage100},       // 100
    {64163487, InputSelector101},       // 101
    {120382858, TableGain102},          // 102
    {2106794, TrackHold103},            // 103
    {96410202, SampleHold104},          // 104
    {80941735, ComparatorIntegrator105}, // 105
    {21062443, Multiplier106},          // 106
    {26818363, MultiplierIntegrator107}, // 107
    {24376979, Oscillator108},          // 108
    {33419808, PeakDetector109},        // 109
    {225702883, CounterGenerator110},   // 110
    {19979507, SmoothingRectifier111},  // 111
    {17943350, Rectifier112},           // 112
    {7375829, HalfWave113},             // 113
    {10391391, CodedFeedbackIntegrator114}, // 114
    {211748837, TwoInputBiquad115},     // 115
    {14752328, Sum116},                 // 116
    {12533839, LossyIntegrator117},     // 117
    {82255675, ResetIntegrator118},     // 118
    {2068627, ContinuousSum119},        // 119
    {109200687, TableTransfer120},      // 120
    {5728256, Gain121},                 // 121
    {546964, ConstantSource122},        // 122
    {55020194, CrossingComparator123},  // 123
    {28774974, FirstOrder124},          // 124
    {261056723, Biquad125},             // 125
    {11427023, PolarityGain126},        // 126
    {3242610, HoldingGain127},          // 127
    {546849, ConstantSource128},        // 128
    {145877683, SarConverter129},       // 129
    {25599571, Divider130},             // 130
    {128524726, TableGain131},          // 131
    {24719862, Multiplier132},          // 132
    {30475976, MultiplierIntegrator133}, // 133
    {33425055, PeakDetector109},        // 134
    {453253620, TriggeredGenerator135}, // 135
    {117037751, TableTransfer136},      // 136
    {420860, ClockOutput137},           // 137
    {598709851, OutputCell138},         // 138
    {1083519024, MuxCell139},           // 139
    {572286396, InputOutputCell140},    // 140
    {167452174, MuxCell141},            // 141
    {34927734, InputOutputCell142},     // 142
    {26847912, OutputCell143},          // 143
    {23496090, DigitalOutputs144},      // 144
    {250998239, TwoWayCell145},         // 145
    {358302805, TwoWayCell146},         // 146
    {114291399, PinPairCell147},        // 147
    {176628302, PinPairCell148},        // 148
    {34827947, SinglePinCell149},       // 149
    {78836242, SinglePinPair150},       // 150
    {49027, EmptyModel151},             // 151
}};

// Every id has its own hash: a row left out would leave a zero hash at the end of the table,
// and two equal hashes would hide the later id from FindModelId.
constexpr bool HashesCompleteAndDistinct() {
    for (std::size_t i = 0; i < kModels.size(); ++i) {
        if (kModels[i].hash == 0)
            return false;
        for (std::size_t j = i + 1; j < kModels.size(); ++j)
            if (kModels[i].hash == kModels[j].hash)
                return false;
    }
    return true;
}
static_assert(HashesCompleteAndDistinct());

} // namespace

const SimModelEntry* FindModelEntry(int32_t id) {
    if (id < 0 || id >= kModelCount)
        return nullptr;
    return &kModels[static_cast<std::size_t>(id)];
}

int32_t SimEquationHash(const char* text) {
    if (!text)
        return 0;
    uint32_t hash = 0;
    uint32_t position = 0;
    for (const char* p = text; *p; ++p, ++position) {
        const auto byte = static_cast<int32_t>(static_cast<signed char>(*p));
        hash += static_cast<uint32_t>(byte) * position;
    }
    return static_cast<int32_t>(hash);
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
