// The equation hashes of KD20.sim: for every model id 0 .. 151 the SimEquationHash of the
// simulation-equation text that selects it, and the hash itself. Header-only, so that the
// developer tools that write CAM texts (tools/camlib) tune a text to an id without loading
// the library.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kd20sim {

inline constexpr int kModelCount = 152;

// The table hash of each model id, in id order.
inline constexpr std::array<int32_t, kModelCount> kModelHashes{{
    975429,     409265306, 760225067, 766861671,  // 0..3
    414102799,  559715905, 583227421, 589038063,  // 4..7
    1065987333, 36623363,  53236609,  75427078,   // 8..11
    12186780,   74925421,  262740545, 26192307,   // 12..15
    137456321,  21753158,  28768332,  260985043,  // 16..19
    136958153,  44792822,  42286684,  120161500,  // 20..23
    88650686,   20957976,  26700597,  16289461,   // 24..27
    97780009,   53239854,  53050906,  30576824,   // 28..31
    12189334,   108998486, 497888930, 282926468,  // 32..35
    262776481,  25446384,  6566636,   209628739,  // 36..39
    72372285,   2351583,   5729500,   186591953,  // 40..43
    4245496,    12039795,  21346096,  208152094,  // 44..47
    244848945,  11423073,  3240796,   999286,     // 48..51
    50794456,   57113546,  2107469,   19831038,   // 52..55
    70843716,   23660016,  97589541,  19982294,   // 56..59
    17626762,   7175662,   14754594,  12535942,   // 60..63
    2069279,    101329549, 547079,    70155465,   // 64..67
    49652619,   11069414,  17510638,  402591347,  // 68..71
    49636945,   10029132,  131142262, 112134663,  // 72..75
    12945104,   133231015, 5729395,   2465270,    // 76..79
    148408,     8416771,   1200667,   1190252,    // 80..83
    2448506,    12010330,  29175564,  550405511,  // 84..87
    32646465,   148148246, 188507188, 4244446,    // 88..91
    21860278,   32642928,  282889316, 10027301,   // 92..95
    11421118,   3239909,   998934,    2350527,    // 96..99
    57591998,   64163487,  120382858, 2106794,    // 100..103
    96410202,   80941735,  21062443,  26818363,   // 104..107
    24376979,   33419808,  225702883, 19979507,   // 108..111
    17943350,   7375829,   10391391,  211748837,  // 112..115
    14752328,   12533839,  82255675,  2068627,    // 116..119
    109200687,  5728256,   546964,    55020194,   // 120..123
    28774974,   261056723, 11427023,  3242610,    // 124..127
    546849,     145877683, 25599571,  128524726,  // 128..131
    24719862,   30475976,  33425055,  453253620,  // 132..135
    117037751,  420860,    598709851, 1083519024, // 136..139
    572286396,  167452174, 34927734,  26847912,   // 140..143
    23496090,   250998239, 358302805, 114291399,  // 144..147
    176628302,  34827947,  78836242,  49027,      // 148..151
}};

// Sum of byte * position over the text, the bytes taken as signed 8-bit values and every
// product and sum wrapping modulo 2^32. The first byte never counts.
constexpr int32_t SimEquationHashOf(std::string_view text) {
    uint32_t hash = 0;
    uint32_t position = 0;
    for (char c : text) {
        const auto byte = static_cast<int32_t>(static_cast<signed char>(c));
        hash += static_cast<uint32_t>(byte) * position++;
    }
    return static_cast<int32_t>(hash);
}

// Every id has its own hash: a row left out would leave a zero hash at the end of the table,
// and two equal hashes would hide the later id from a look-up.
constexpr bool ModelHashesCompleteAndDistinct() {
    for (std::size_t i = 0; i < kModelHashes.size(); ++i) {
        if (kModelHashes[i] == 0)
            return false;
        for (std::size_t j = i + 1; j < kModelHashes.size(); ++j)
            if (kModelHashes[i] == kModelHashes[j])
                return false;
    }
    return true;
}
static_assert(ModelHashesCompleteAndDistinct());

} // namespace kd20sim
