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
    {131142262, nullptr},
    {112134663, nullptr},
    {12945104, nullptr},
    {133231015, nullptr}, // 74
    {5729395, nullptr},
    {2465270, nullptr},
    {148408, nullptr},
    {8416771, nullptr}, // 78
    {1200667, nullptr},
    {1190252, nullptr},
    {2448506, nullptr},
    {12010330, nullptr}, // 82
    {29175564, nullptr},
    {550405511, nullptr},
    {32646465, nullptr},
    {148148246, nullptr}, // 86
    {188507188, nullptr},
    {4244446, nullptr},
    {21860278, nullptr},
    {32642928, nullptr}, // 90
    {282889316, nullptr},
    {10027301, nullptr},
    {11421118, nullptr},
    {3239909, nullptr}, // 94
    {998934, nullptr},
    {2350527, nullptr},
    {57591998, nullptr},
    {64163487, nullptr}, // 98
    {120382858, nullptr},
    {2106794, nullptr},
    {96410202, nullptr},
    {80941735, nullptr}, // 102
    {21062443, nullptr},
    {26818363, nullptr},
    {24376979, nullptr},
    {33419808, nullptr}, // 106
    {225702883, nullptr},
    {19979507, nullptr},
    {17943350, nullptr},
    {7375829, nullptr}, // 110
    {10391391, nullptr},
    {211748837, nullptr},
    {14752328, nullptr},
    {12533839, nullptr}, // 114
    {82255675, nullptr},
    {2068627, nullptr},
    {109200687, nullptr},
    {5728256, nullptr}, // 118
    {546964, nullptr},
    {55020194, nullptr},
    {28774974, nullptr},
    {261056723, nullptr}, // 122
    {11427023, nullptr},
    {3242610, nullptr},
    {546849, nullptr},
    {145877683, nullptr}, // 126
    {25599571, nullptr},
    {128524726, nullptr},
    {24719862, nullptr},
    {30475976, nullptr}, // 130
    {33425055, nullptr},
    {453253620, nullptr},
    {117037751, nullptr},
    {420860, nullptr}, // 134
    {598709851, nullptr},
    {1083519024, nullptr},
    {572286396, nullptr},
    {167452174, nullptr}, // 138
    {34927734, nullptr},
    {26847912, nullptr},
    {23496090, nullptr},
    {250998239, nullptr}, // 142
    {358302805, nullptr},
    {114291399, nullptr},
    {176628302, nullptr},
    {34827947, nullptr}, // 146
    {78836242, nullptr},
    {49027, nullptr}, // 150
}};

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
