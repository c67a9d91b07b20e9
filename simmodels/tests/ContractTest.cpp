// The library's interface: equation hash and id look-up, dispatch, the input scan, number
// texts and the table reader, all through the loaded KD20.sim.
#include "foundation/testing/DecimalCommaLocale.h"
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace simtest;

namespace {

// The 152 hashes of the model table, in id order.
const int32_t kHashes[152] = {
    975429,     409265306, 760225067, 766861671,  414102799, 559715905, 583227421, 589038063,
    1065987333, 36623363,  53236609,  75427078,   12186780,  74925421,  262740545, 26192307,
    137456321,  21753158,  28768332,  260985043,  136958153, 44792822,  42286684,  120161500,
    88650686,   20957976,  26700597,  16289461,   97780009,  53239854,  53050906,  30576824,
    12189334,   108998486, 497888930, 282926468,  262776481, 25446384,  6566636,   209628739,
    72372285,   2351583,   5729500,   186591953,  4245496,   12039795,  21346096,  208152094,
    244848945,  11423073,  3240796,   999286,     50794456,  57113546,  2107469,   19831038,
    70843716,   23660016,  97589541,  19982294,   17626762,  7175662,   14754594,  12535942,
    2069279,    101329549, 547079,    70155465,   49652619,  11069414,  17510638,  402591347,
    49636945,   10029132,  131142262, 112134663,  12945104,  133231015, 5729395,   2465270,
    148408,     8416771,   1200667,   1190252,    2448506,   12010330,  29175564,  550405511,
    32646465,   148148246, 188507188, 4244446,    21860278,  32642928,  282889316, 10027301,
    11421118,   3239909,   998934,    2350527,    57591998,  64163487,  120382858, 2106794,
    96410202,   80941735,  21062443,  26818363,   24376979,  33419808,  225702883, 19979507,
    17943350,   7375829,   10391391,  211748837,  14752328,  12533839,  82255675,  2068627,
    109200687,  5728256,   546964,    55020194,   28774974,  261056723, 11427023,  3242610,
    546849,     145877683, 25599571,  128524726,  24719862,  30475976,  33425055,  453253620,
    117037751,  420860,    598709851, 1083519024, 572286396, 167452174, 34927734,  26847912,
    23496090,   250998239, 358302805, 114291399,  176628302, 34827947,  78836242,  49027};

// A text whose hash (sum of signed byte times position, wrapping in 32 bits) is `target`
// (taken modulo 2^32): "x", then printable bytes at positions 1 .. n, then `suffix` bytes.
std::string TextWithHash(int64_t target, const std::string& suffix = "") {
    // Tries growing lengths and stops at the first one that can reach the target. With n free
    // bytes the weights 1 to n add up to n * (n + 1) / 2, so 28 is the first length that fits
    // 49027: 126 * 406 = 51156, while 27 bytes give at most 126 * 378 = 47628.
    for (int64_t n = 1; n < 200000; ++n) {
        const int64_t positions = n * (n + 1) / 2;
        int64_t rest = target;
        // The suffix sits right after the n free bytes, at positions n + 1 onwards, so its share
        // depends on n and is taken off anew for each length. A byte of -23 has a negative share,
        // which raises what the free bytes must supply.
        for (std::size_t k = 0; k < suffix.size(); ++k)
            rest -=
                static_cast<int64_t>(static_cast<signed char>(suffix[k])) * (n + 1 + int64_t(k));
        // The free bytes are limited to 32 to 126, printable ASCII, so the remainder must lie
        // between all blanks and all tildes. This also keeps out NUL, which would end the text
        // early for the library.
        if (rest < 32 * positions || rest > 126 * positions)
            continue;
        // One byte more than n, because position 0 has weight 0 and its character cannot change
        // the hash.
        std::string text(static_cast<std::size_t>(n + 1), ' ');
        text[0] = 'x';
        rest -= 32 * positions;
        // Hands out the rest greedily from the heaviest position down. For 49027 the blanks leave
        // 36035: positions 28 to 8 take the full 94, position 7 takes 71 and position 6 takes 1,
        // which leaves 0.
        for (int64_t i = n; i >= 1; --i) {
            const int64_t extra = std::min<int64_t>(94, rest / i);
            text[static_cast<std::size_t>(i)] = static_cast<char>(32 + extra);
            rest -= extra * i;
        }
        // Inside the range tested above the greedy pass ends at 0: once a position takes less than
        // 94, the rest is smaller than that position, and the position equal to the rest takes
        // exactly 1.
        if (rest == 0)
            return text + suffix;
    }
    // ADD_FAILURE is used because the fatal gtest macros return without a value and cannot stand
    // in a function that returns a string. The caller goes on with an empty text.
    ADD_FAILURE() << "no text for hash " << target;
    return {};
}

// A value written so that it reads back exactly.
std::string Exact(double v) {
    // Seventeen significant digits are enough for any double to survive the trip through text. The
    // longest such text, with sign, point and a three-digit exponent, is 24 characters, well
    // inside the buffer.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

} // namespace

// Checks the look-up from hash to id alone, with made-up texts instead of real equations, so it
// relies on the hash rule that TextWithHash encodes. A reordered or altered table row fails with
// its id in the message.
TEST(SimEquationHash, EveryTableHashFindsItsId) {
    for (int id = 0; id < 152; ++id)
        EXPECT_EQ(Lib().find(TextWithHash(kHashes[id]).c_str()), id) << "id " << id;
}

// Misses must give -1, which is not a row index. 975430 and 49026 are one away from the first and
// the last entry of kHashes and occur nowhere in it, so a look-up that accepted a near match would
// fail here.
TEST(SimEquationHash, OtherTextsFindNothing) {
    EXPECT_EQ(Lib().find(nullptr), -1);
    EXPECT_EQ(Lib().find(""), -1);  // hash 0
    EXPECT_EQ(Lib().find("A"), -1); // the first character never counts: hash 0
    EXPECT_EQ(Lib().find(TextWithHash(975430).c_str()), -1);
    EXPECT_EQ(Lib().find(TextWithHash(49026).c_str()), -1);
}

// Read as unsigned, each 0xE9 would be 233, which is 256 times its position too much in the sum.
TEST(SimEquationHash, BytesAboveSevenBitsCountNegative) {
    // 0xE9 counts as -23: the same text read with unsigned bytes would miss the table.
    const std::string text = TextWithHash(49027, "\xE9\xE9");
    // 49027 is the last entry of kHashes, hence id 151.
    EXPECT_EQ(Lib().find(text.c_str()), 151);
}

// The target is one full turn of 32 bits above the first table hash, so only a sum that wraps
// comes back to 975429 and finds id 0.
TEST(SimEquationHash, LongTextsWrapIn32Bits) {
    const std::string text = TextWithHash((int64_t{1} << 32) + 975429);
    // Guards the test itself: 5000 characters of at most 126 add up to about 1.57e9, below 2^32,
    // so a shorter text could not have wrapped. The text built here has 8259 characters.
    ASSERT_GT(text.size(), 5000u);
    EXPECT_EQ(Lib().find(text.c_str()), 0);
}

// The bytes after the NUL are part of the std::string, but c_str() hands over only a pointer, so
// the library must find the end itself. The NUL is appended as a char, since appending the literal
// "\0" would add nothing.
TEST(SimEquationHash, HashStopsAtTheFirstNul) {
    std::string text = TextWithHash(16289461);
    text += '\0';
    text += "tail that must not count";
    // 16289461 stands at index 27 of kHashes. Counting the tail would shift the sum away from it.
    EXPECT_EQ(Lib().find(text.c_str()), 27);
}

// Every row of the model table is found by its hash and runs its own model: the results of
// all ids over two input sets against tests/golden/every_model.txt (rows that share a model
// share their lines). A row pointing at the wrong model, or a model changed, shows here. Then
// every netlist name that changes a model's result on either set: the rows of the models'
// netlist tables.
TEST(Dispatch, EveryRowRunsItsOwnModel) {
    // Collects one line per call and compares the whole at the end, so a single run shows all the
    // rows that differ.
    std::string actual;
    for (int id = 0; id < 152; ++id) {
        EXPECT_EQ(Lib().find(TextWithHash(kHashes[id]).c_str()), id) << "id " << id;
        // Set 0 runs with the netlist hq_bp and set 1 with no text at all, so models that choose a
        // path by netlist are seen both with and without a name.
        for (int set = 0; set < 2; ++set) {
            const Texts texts = set == 0 ? Texts{{"netlist", "hq_bp"}} : Texts{};
            actual += "id " + std::to_string(id) + " set " + std::to_string(set) + ": " +
                      Exec(id, EveryInput(set), texts) + "\n";
        }
    }
    // The second pass looks for the netlist names a model reacts to. Only names that change the
    // result are written, so a name added to or dropped from a model's table adds or removes a
    // golden line.
    for (int id = 0; id < 152; ++id)
        for (int set = 0; set < 2; ++set) {
            // The baseline passes a netlist that is present but meant to match nothing. It is
            // compared with calls that differ only in the name, so a difference comes from the
            // name and not from a text being there.
            const std::string plain = Exec(id, EveryInput(set), {{"netlist", "no such name"}});
            // The names are split at white space, so a name in this list cannot contain a blank.
            std::istringstream names(kEveryNetlistName);
            for (std::string name; names >> name;) {
                const std::string r = Exec(id, EveryInput(set), {{"netlist", name}});
                if (r != plain)
                    actual += "id " + std::to_string(id) + " set " + std::to_string(set) +
                              " netlist " + name + ": " + r + "\n";
            }
        }
    // The comparison is byte for byte, so the order of the loops above and the wording of the
    // lines are part of the golden file's format.
    const std::string golden = std::string(KV_TEST_DATA_DIR) + "/golden/every_model.txt";
    std::ifstream in(golden, std::ios::binary);
    // Without a golden file the results go to a file ending in .new and the test still fails. A
    // new reference therefore takes effect only once someone renames it on purpose.
    if (!in) {
        std::ofstream(golden + ".new", std::ios::binary) << actual;
        FAIL() << "no golden file; wrote " << golden << ".new";
    }
    // Reads the file whole through a stream opened as binary, so line ends are compared as they
    // are stored.
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str());
}

TEST(Dispatch, IdsWithoutAModelGiveTheEmptyResult) {
    // The ids just outside 0 to 151 and both ends of int, so a check of only one bound, or an
    // index computed before the check, is caught.
    for (const int id : {-1, 152, INT_MAX, INT_MIN}) {
        const SimNumericInputs n{nullptr, 0};
        SimResultText r = Lib().execute(id, &n, nullptr);
        EXPECT_EQ(r.text, nullptr) << id;
        EXPECT_EQ(r.length, 0u) << id;
    }
}

// The library hands over the text and SimFreeResultText gives it back. The call takes the struct
// by pointer so that it can also clear the text field, which the last check relies on.
TEST(Dispatch, ResultTextOwnershipAndLength) {
    const SimNumericInput in[] = {{"pol", 1}};
    const SimNumericInputs n{in, 1};
    SimResultText r = Lib().execute(66, &n, nullptr);
    ASSERT_NE(r.text, nullptr);
    EXPECT_EQ(std::string(r.text), "Out 3.0000000000");
    // Four characters for "Out " and twelve for "3.0000000000": the length leaves out the closing
    // NUL.
    EXPECT_EQ(r.length, 16u);
    SimFreeResultText(&r);
    EXPECT_EQ(r.text, nullptr);
}

// Input names must match exactly and the last duplicate counts, while options and phase flags lose
// their fraction towards zero.
TEST(InputScan, ExactNamesLastOccurrenceTruncatedFlags) {
    // Id 51 gives -In * Cin / Cout, so its result shows which input was used: -2 means the later
    // In_CLOCKA_0=2 won. Id 66 gives 3 for pol 1 and -3 in the other rows, which makes truncation
    // visible: 1.9 acts as 1, but 2.9, -0.5 and 1e300 do not.
    CheckCases({
        {"later value wins", 51, "In_CLOCKA_0=1 Cin=1 Cout=1 In_CLOCKA_0=2", "Out -2.0000000000"},
        {"names are case-sensitive", 51, "In_CLOCKA_0=1 in_CLOCKA_0=3 Cin=1 Cout=1",
         "Out -1.0000000000"},
        {"unknown names are ignored", 51, "Foo=9 In_CLOCKA_0=1 Cin=2 Cout=1 Bar=1",
         "Out -2.0000000000"},
        {"missing inputs read as 0", 66, "", "Out -3.0000000000"},
        {"option 1.9 reads as 1", 66, "pol=1.9", "Out 3.0000000000"},
        {"option 2.9 reads as 2", 66, "pol=2.9", "Out -3.0000000000"},
        {"option -0.5 reads as 0", 66, "pol=-0.5", "Out -3.0000000000"},
        {"phase 0.7 counts as phase 2", 54, "CLOCKAPHASE1=0.7 isp=1 In_CLOCKA_1=1 Out_CLOCKA_1=2",
         "Out 1.0000000000"},
        {"phase 1.5 counts as phase 1", 54, "CLOCKAPHASE1=1.5 isp=1 In_CLOCKA_1=1 Out_CLOCKA_1=2",
         "Out 2.0000000000"},
        {"a huge flag reads as 0", 66, "pol=1e300", "Out -3.0000000000"},
    });
}

// The array holds four items but the count says three. Since the last duplicate wins, reading the
// fourth would turn the result from -1 into -3.
TEST(InputScan, NeverReadsPastTheGivenCount) {
    const SimNumericInput in[] = {{"In_CLOCKA_0", 1}, {"Cin", 1}, {"Cout", 1}, {"In_CLOCKA_0", 3}};
    const SimNumericInputs n{in, 3};
    SimResultText r = Lib().execute(51, &n, nullptr);
    EXPECT_EQ(std::string(r.text), "Out -1.0000000000");
    SimFreeResultText(&r);
}

// Null is allowed at each level: a name, a text value, either whole sequence, and the item pointer
// inside a sequence.
TEST(InputScan, NullNamesTextsAndSequences) {
    // The unnamed item comes first, so a scan that stopped at a null name would miss the three
    // inputs after it and not give -1.
    const SimNumericInput in[] = {{nullptr, 5}, {"In_CLOCKA_0", 1}, {"Cin", 1}, {"Cout", 1}};
    const SimNumericInputs n{in, 4};
    // One text has no name and the other has no value. Id 51 must still give its plain result.
    const SimTextInput t[] = {{nullptr, "x"}, {"netlist", nullptr}};
    const SimTextInputs texts{t, 2};
    SimResultText r = Lib().execute(51, &n, &texts);
    EXPECT_EQ(std::string(r.text), "Out -1.0000000000");
    SimFreeResultText(&r);
    // No sequences at all: every input reads as 0, and 0 * 0 / 0 is not a number.
    r = Lib().execute(51, nullptr, nullptr);
    EXPECT_EQ(std::string(r.text), "Out nan");
    SimFreeResultText(&r);
    // A count of 7 without items must read as no inputs, so pol is 0 and id 66 gives -3.
    const SimNumericInputs badItems{nullptr, 7};
    r = Lib().execute(66, &badItems, nullptr);
    EXPECT_EQ(std::string(r.text), "Out -3.0000000000");
    SimFreeResultText(&r);
}

// Results are printed with ten decimals, and limiting happens before printing: id 51 turns an
// infinity into 4 or -4, while id 69 prints an infinite TriOut as inf.
TEST(ResultText, ValuesAndNonFiniteNumbers) {
    // The division 0/0 stays nan because a NaN fails both comparisons of a limiter. A NaN flag is
    // different: it reads as 0, so id 54 takes the path of phase 2. Negative zero comes from
    // negating 0 * 1 / 1 in id 51.
    CheckCases({
        {"ten decimals", 51, "In_CLOCKA_0=-0.125 Cin=2 Cout=1", "Out 0.2500000000"},
        {"rounding to ten decimals", 51, "In_CLOCKA_0=-1 Cin=1 Cout=3", "Out 0.3333333333"},
        {"negative zero keeps its sign", 51, "In_CLOCKA_0=0 Cin=1 Cout=1", "Out -0.0000000000"},
        {"+infinity is limited", 51, "In_CLOCKA_0=-1 Cin=1 Cout=0", "Out 4.0000000000"},
        {"-infinity is limited", 51, "In_CLOCKA_0=1 Cin=1 Cout=0", "Out -4.0000000000"},
        {"exactly the limit", 51, "In_CLOCKA_0=-4 Cin=1 Cout=1", "Out 4.0000000000"},
        {"0/0 passes the limit as nan", 51, "In_CLOCKA_0=1 Cin=0 Cout=0", "Out nan"},
        {"a nan input", 51, "In_CLOCKA_0=nan Cin=1 Cout=1", "Out nan"},
        {"a nan phase flag reads as 0", 54, "CLOCKAPHASE1=nan isp=1 In_CLOCKA_1=1",
         "Out 1.0000000000"},
        {"an unlimited infinity", 69, "CLOCKAPHASE1=1 Vin_CLOCKA_2=1 Ci1=1 Cg1=1 Cg2=1",
         "TriOut inf SqOut -5.0000000000 Vin -3.0000000000"},
        {"an unlimited -infinity", 69, "CLOCKAPHASE1=1 Vin_CLOCKA_2=-1 Ci1=1 Cg1=1 Cg2=1",
         "TriOut -inf SqOut 5.0000000000 Vin 3.0000000000"},
    });
    // The longest fixed texts, exactly as printf writes them.
    for (const double v :
         {-1e308, 1.7976931348623157e308, 123456789.987654321, 5e-11, 4.9999999999e-11})
        EXPECT_EQ(Exec(69, "TriOut_CLOCKA_1=" + Exact(v)),
                  "TriOut " + V(v) + " SqOut 0.0000000000 Vin 0.0000000000");
}

// Id 69 with only TriOut_CLOCKA_1 set passes that value through unlimited, which makes it a direct
// probe of the number writer.
TEST(ResultText, NumbersAsPrintfWritesThem) {
    // Exact ties at the tenth decimal round to even, as printf does.
    std::vector<double> values{0.00048828125,
                               0.00146484375,
                               -0.00048828125,
                               1e-10,
                               5e-11,
                               -5e-11,
                               4.9999999999999995e-11,
                               0.1,
                               0.7,
                               2.675,
                               999999999.99999994,
                               1e9,
                               -1e9,
                               123456789.12345679,
                               4.9406564584124654e-324,
                               -0.0};
    // And a spread of magnitudes from 1e-12 to 1e12.
    uint64_t seed = 12345;
    // The seed is fixed, so the 4000 values are the same in each run and a failure can be
    // repeated.
    for (int i = 0; i < 4000; ++i) {
        // The product overflows on purpose. Unsigned arithmetic wraps modulo 2^64, which the
        // generator depends on.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The upper 53 bits divided by 2^53 give a value from 0 up to but not including 1, exact
        // in a double.
        const double mantissa = static_cast<double>(seed >> 11) / 9007199254740992.0;
        // The remainder 0 to 24 less 12 gives exponents from -12 to 12.
        const int exponent = static_cast<int>((seed >> 3) % 25) - 12;
        values.push_back((i % 2 ? -1 : 1) * mantissa * std::pow(10.0, exponent));
    }
    // ASSERT ends the test at the first mismatch, so a broken writer does not print thousands of
    // failures. The value is shown with 17 digits so that it can be fed in again.
    for (const double v : values)
        ASSERT_EQ(Exec(69, "TriOut_CLOCKA_1=" + Exact(v)),
                  "TriOut " + V(v) + " SqOut 0.0000000000 Vin 0.0000000000")
            << Exact(v);
}

TEST(ResultText, SameTextUnderAnyProcessLocale) {
    // The simulator's process runs in the user's locale; the texts must not change with it.
    std::string result;
    // Declared outside the block because the checks run after the locale object has been
    // destroyed.
    bool comma = false;
    {
        kvtest::DecimalCommaLocale locale;
        // Machines without such a locale skip the test instead of passing it without having tried
        // anything.
        if (!locale.active)
            GTEST_SKIP() << "no locale with a decimal comma available";
        // Proves through printf itself that the comma is in force. Without this probe, a locale
        // that failed to apply would let the test pass for nothing.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        comma = std::string(probe) == "0,5";
        // These inputs lead id 33 to a value from the table text below, so one call covers both
        // reading and writing a decimal point.
        const SimNumericInput in[] = {{"CLOCKAPHASE1", 1}, {"Cout", 3}, {"In_CLOCKA_2", -2.953125}};
        const SimNumericInputs n{in, 3};
        // The expected -1.25 is the middle value of this table. A reader that followed the locale
        // would stop at the point and see only -1.
        const SimTextInput t[] = {{"vtable_load", ";003;2;08;, 0.50000 -1.2500 2.00000"}};
        const SimTextInputs texts{t, 1};
        SimResultText r = Lib().execute(33, &n, &texts);
        // The text is copied before it is freed, because the pointer is not usable afterwards.
        result = r.text ? r.text : "";
        SimFreeResultText(&r);
    }
    ASSERT_TRUE(comma) << "the locale did not take effect";
    EXPECT_EQ(result, "Out -1.2500000000");
}

// Four threads call the same model with changing inputs. State shared between calls would let one
// thread's value appear in another's result.
TEST(Concurrency, CallsFromManyThreadsAgree) {
    std::vector<std::thread> threads;
    // Each thread adds only to its own element and the vector keeps its size, so the counters need
    // no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                // Steps through -0.75 to 0.75 in quarters, which std::to_string writes exactly
                // with its six decimals. With Cin and Cout at 1 the expected result is just the
                // negated input.
                const double in = (i % 7) * 0.25 - 0.75;
                if (Exec(51, "In_CLOCKA_0=" + std::to_string(in) + " Cin=1 Cout=1") !=
                    "Out " + V(-in))
                    ++failures[static_cast<std::size_t>(t)];
            }
        });
    // The counters may be read only after all the threads have been joined.
    for (auto& th : threads)
        th.join();
    for (const int f : failures)
        EXPECT_EQ(f, 0);
}

namespace {

// Every name that a model of ids 0 to 73 reads, each with the same value.
std::string AllInputs(const std::string& value) {
    // Node names get a clock and a delay added below. Listing a name that some model does not read
    // is harmless, as unknown names are ignored.
    static const char* const kNodes[] = {
        "In",       "In2",        "Input1",      "Input2",       "Input3",   "Input4",
        "Control",  "Reference",  "Ref",         "Ctrl",         "Rin",      "X",
        "Y",        "Out",        "A0out",       "A1out",        "A2out",    "OutA",
        "OP1out",   "OP2out",     "OutState",    "count",        "nextcode", "thisbit",
        "Sawtooth", "Pulse",      "Square",      "PulseA",       "SquareA",  "Triangle",
        "Digital",  "Reset",      "ResetA",      "ClkB",         "Decay",    "VinX",
        "InPast",   "Mid",        "Integrate",   "IntegrateOut", "Shift",    "COMPout",
        "TriOut",   "SqOut",      "Vin",         "Invert",       "Select",   "Sample",
        "Pause",    "lastSample", "whichOutput", "Out2",         "In_pos",   "In_neg",
        "In_A_pos", "In_A_neg",   "In_B_pos",    "In_B_neg",     "In_C_pos", "In_C_neg",
        "In_D_pos", "In_D_neg"};
    // Parameters and options are passed under their bare names.
    static const char* const kParameters[] = {
        "CLOCKAPHASE1", "CLOCKBPHASE1", "TZERO",    "sample_rate", "Cin",
        "Cinp",         "Cout",         "Cint",     "Cint2",       "C0",
        "C1",           "C2",           "C3",       "C4",          "C5",
        "C6",           "C1a",          "C2a",      "C3a",         "C4a",
        "Cp",           "Cpp",          "CB",       "CA1",         "CA2",
        "CA3",          "CA4",          "CA5",      "CA6",         "CA7",
        "CB1",          "CB2",          "CB3",      "CB4",         "CB5",
        "CB6",          "CB7",          "Cin1",     "Cin1a",       "Cin2",
        "CinA",         "CinB",         "CinC",     "CinD",        "CinP",
        "CinN",         "ClevelP",      "ClevelN",  "Cout1",       "Cout1a",
        "Cout1b",       "Cbias",        "C11",      "C12",         "Chigh",
        "Clow",         "Cadd",         "Cfb",      "Cg1",         "Cg2",
        "Ci1",          "Ci2",          "Ci3",      "Ci4",         "Ci5",
        "Ci6",          "CoutAB",       "Chold",    "Cdecay",      "extC",
        "G1",           "G2",           "G",        "Faa",         "A",
        "vref",         "pol",          "isp",      "filt",        "filt1",
        "pol2",         "ctrl",         "hold",     "stage",       "type",
        "outp",         "mode",         "inv",      "res",         "in1",
        "in2",          "in3",          "in4",      "reset",       "order",
        "lpOpt",        "sqr",          "levelOut", "decay",       "rect",
        "gaindelay",    "inputs",       "hyst",     "synch",       "edge",
        "extref",       "cnt1",         "dual",     "ampgain",     "use",
        "diff",         "chop",         "pin",      "mux"};
    std::string all;
    // Each node is written for clocks A and B at delays 0 to 2, for example In_CLOCKA_0 to
    // In_CLOCKB_2.
    for (const char* node : kNodes)
        for (const char* clock : {"A", "B"})
            for (int k = 0; k < 3; ++k)
                all += std::string(node) + "_CLOCK" + clock + "_" + std::to_string(k) + "=" +
                       value + " ";
    for (const char* name : kParameters)
        all += std::string(name) + "=" + value + " ";
    return all;
}

// AllInputs and every further name that a model of ids 74 to 151 reads.
std::string AllInputsOfTheSecondShare(const std::string& value) {
    // Further nodes that are expanded in the same way as those of AllInputs.
    static const char* const kNodes[] = {
        "LastTime", "Threshhold_Input", "In_X",       "Input",      "In1",     "In3",   "Out_pos",
        "Out_neg",  "resetdetected",    "lastcount1", "lastcount2", "SampleA", "PauseA"};
    // In3_CLOCKC_0 stands here in full because the loop below builds names for clocks A and B
    // only.
    static const char* const kParameters[] = {"C",
                                              "Tau",
                                              "B",
                                              "M",
                                              "InitialValue",
                                              "TimeDelay",
                                              "FinalValue",
                                              "Threshhold",
                                              "currentSimulationTime",
                                              "Cinp2",
                                              "xlow",
                                              "topo",
                                              "Q",
                                              "K",
                                              "Cinput",
                                              "sarVoltage",
                                              "CintA",
                                              "CintB",
                                              "Cbiasb",
                                              "Coutb",
                                              "rst",
                                              "vtable",
                                              "status",
                                              "wires",
                                              "chopgain",
                                              "se_top",
                                              "pol_top",
                                              "se_bottom",
                                              "pol_bottom",
                                              "dout1",
                                              "pol_dout1",
                                              "dout2",
                                              "pol_dout2",
                                              "CLOCKCPHASE1",
                                              "In3_CLOCKC_0"};
    std::string all = AllInputs(value);
    for (const char* node : kNodes)
        for (const char* clock : {"A", "B"})
            for (int k = 0; k < 3; ++k)
                all += std::string(node) + "_CLOCK" + clock + "_" + std::to_string(k) + "=" +
                       value + " ";
    for (const char* name : kParameters)
        all += std::string(name) + "=" + value + " ";
    return all;
}

// The words of a result text split at blanks, with the values replaced by "#" where they read
// as a number, nan, inf or -inf (and by "?" where they do not).
std::vector<std::string> Shape(const std::string& text) {
    // A tolerant split: runs of blanks, also at the start, are skipped, so " Out 1.0" and "Out
    // 1.0" both become Out and #. An empty text gives an empty list, which suits models that
    // return nothing.
    std::vector<std::string> words;
    std::size_t at = 0;
    bool label = true;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        if (label) {
            words.push_back(word);
        } else {
            // strtod also accepts nan and inf. A word counts as a number only if nothing is left
            // over, so "1.0x" becomes "?".
            char* rest = nullptr;
            std::strtod(word.c_str(), &rest);
            words.push_back(*rest == '\0' ? "#" : "?");
        }
        label = !label;
        at = end;
    }
    return words;
}

// The labels of a result text, and whether every value is a number, nan, inf or -inf.
std::vector<std::string> Labels(const std::string& text, bool& wellFormed) {
    // The strict counterpart of Shape: words are separated by exactly one blank, and any departure
    // clears wellFormed while the labels are still collected.
    std::vector<std::string> labels;
    wellFormed = !text.empty() && text.front() != ' ' && text.back() != ' ';
    std::size_t at = 0;
    // Runs while at <= size, so an empty last word is still examined instead of being dropped.
    for (bool label = true; at <= text.size(); label = !label) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(at, end - at);
        if (label) {
            labels.push_back(word);
        } else {
            char* rest = nullptr;
            std::strtod(word.c_str(), &rest);
            // Two blanks in a row give an empty word. strtod would leave nothing over for it, so
            // emptiness needs its own test.
            wellFormed = wellFormed && !word.empty() && *rest == '\0';
        }
        if (end == text.size()) {
            // Labels and values alternate, so a text such as "Out 1.0 Vin" ends on a label and is
            // rejected.
            wellFormed = wellFormed && !label; // the text ends with a value
            break;
        }
        at = end + 1;
    }
    return labels;
}

} // namespace

TEST(NonFiniteInputs, EveryModelWritesItsUsualLabels) {
    // A NaN or an infinity in every input (options and flags then read as 0): no model fails,
    // each writes the labels that it writes for all-zero inputs, with a number text for each.
    const Texts texts{{"netlist", "phase1"},
                      {"vtable_load", ";003;2;08;, 0.50000 -1.2500 2.00000"}};
    // The all-zero call of the same id supplies the expected labels, so no list of output names
    // has to be kept here.
    for (int id = 0; id <= 73; ++id) {
        bool zeroWellFormed = false;
        const std::vector<std::string> expected =
            Labels(Exec(id, AllInputs("0"), texts), zeroWellFormed);
        // A malformed reference would make the comparisons below meaningless, so the test stops.
        ASSERT_TRUE(zeroWellFormed) << "id " << id;
        for (const char* value : {"nan", "inf", "-inf"}) {
            const std::string result = Exec(id, AllInputs(value), texts);
            bool wellFormed = false;
            EXPECT_EQ(Labels(result, wellFormed), expected) << "id " << id << " " << value;
            EXPECT_TRUE(wellFormed) << "id " << id << " " << value << ": " << result;
        }
    }
}

TEST(NonFiniteInputs, EveryModelOfTheSecondShareWritesItsUsualLabels) {
    // Ids 74 to 151: a NaN or an infinity in every input gives the labels of the all-zero
    // call (some of these texts begin with a blank, and some paths return no text), each with
    // a number text.
    const Texts texts{{"netlist", "phase1"},
                      {"vtable_load", ";003;2;08;, 0.50000 -1.2500 2.00000"}};
    for (int id = 74; id <= 151; ++id) {
        const std::string zero = Exec(id, AllInputsOfTheSecondShare("0"), texts);
        // Shape is used here instead of Labels because it accepts leading blanks and empty texts.
        // Comparing shapes also compares the number of values.
        const std::vector<std::string> expected = Shape(zero);
        for (const std::string& word : expected)
            EXPECT_NE(word, "?") << "id " << id << ": " << zero;
        for (const char* value : {"nan", "inf", "-inf"}) {
            const std::string result = Exec(id, AllInputsOfTheSecondShare(value), texts);
            EXPECT_EQ(Shape(result), expected) << "id " << id << " " << value << ": " << result;
        }
    }
}

TEST(Dispatch, EveryIdOfTheSecondShareHasAModel) {
    const SimNumericInputs n{nullptr, 0};
    for (int id = 74; id <= 151; ++id) {
        // The sequence is present but empty, so options and flags read as 0.
        SimResultText r = Lib().execute(id, &n, nullptr);
        // Without inputs every model runs; only the cells whose mode 0 names no path (145 to
        // 148 and 150) return the empty text.
        const bool empty = (id >= 145 && id <= 148) || id == 150;
        EXPECT_EQ(r.text == nullptr, empty) << id;
        // Runs for the empty results too, so freeing a null text is part of what this loop
        // exercises.
        SimFreeResultText(&r);
    }
}
