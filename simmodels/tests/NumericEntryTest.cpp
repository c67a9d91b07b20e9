// The numeric entry of KD20.sim against its text entry: every id on the same inputs gives the
// same outputs (the text form's 10 decimals aside), a bound model keeps giving them over many
// steps without allocating, and the entry's own cases (unknown outputs, ids without a model).
#include "simmodels/tests/SimLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace simtest;

// Every allocation of the test program and of the library it loaded (the library takes the
// program's operator new).
namespace {
std::atomic<long> gAllocations{0};
} // namespace

// (Replacements of the global allocation functions: malloc and free are their own pair.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// The inputs of one call as both entries take them.
struct Inputs {
    std::vector<std::string> names;
    std::vector<double> values;
    std::vector<std::string> textNames, textValues;

    static Inputs Parse(const std::string& text, const Texts& texts) {
        Inputs in;
        std::istringstream words(text);
        for (std::string w; words >> w;) {
            const auto eq = w.find('=');
            in.names.push_back(w.substr(0, eq));
            in.values.push_back(std::strtod(w.c_str() + eq + 1, nullptr));
        }
        for (const auto& [name, value] : texts) {
            in.textNames.push_back(name);
            in.textValues.push_back(value);
        }
        return in;
    }
};

std::string TextOf(int id, const Inputs& in) {
    std::vector<SimNumericInput> numeric;
    for (std::size_t i = 0; i < in.names.size(); ++i)
        numeric.push_back({in.names[i].c_str(), in.values[i]});
    std::vector<SimTextInput> texts;
    for (std::size_t i = 0; i < in.textNames.size(); ++i)
        texts.push_back({in.textNames[i].c_str(), in.textValues[i].c_str()});
    const SimNumericInputs n{numeric.data(), numeric.size()};
    const SimTextInputs t{texts.data(), texts.size()};
    SimResultText r = Lib().execute(id, &n, &t);
    std::string result = r.text ? std::string(r.text, r.length) : std::string();
    SimFreeResultText(&r);
    return result;
}

std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> p;
    for (const std::string& t : texts)
        p.push_back(t.c_str());
    return p;
}

// The (label, value text) pairs of a result text, labels without their blanks.
std::vector<std::pair<std::string, std::string>> Pairs(const std::string& result) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::istringstream words(result);
    for (std::string label, value; words >> label >> value;)
        pairs.emplace_back(label, value);
    return pairs;
}

// Whether a value gives the text that the text entry wrote for it: ten decimals as the models
// write them, any other number (an integer output, a fixed text) read back exactly.
bool Matches(double value, const std::string& text) {
    const auto point = text.find('.');
    if (point != std::string::npos && text.size() - point - 1 == 10) {
        char buffer[400];
        const auto r =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10);
        return std::string(buffer, r.ptr) == text;
    }
    if (text == "nan")
        return std::isnan(value);
    return std::strtod(text.c_str(), nullptr) == value;
}

// A model bound to names of the caller's, released at the end.
class Binding {
public:
    Binding(int id, const Inputs& in, const std::vector<std::string>& outputs)
        : numeric_(Pointers(in.names)), texts_(Pointers(in.textNames)),
          outputNames_(Pointers(outputs)), values_(outputs.size(), 0.0),
          written_(outputs.size(), 0) {
        binding_ = Lib().bind(id, numeric_.data(), numeric_.size(), texts_.data(), texts_.size(),
                              outputNames_.data(), outputNames_.size());
    }
    ~Binding() { Lib().release(binding_); }
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    bool Bound() const { return binding_ != nullptr; }
    // The text values of the next step (kept apart so that a step itself makes nothing).
    void SetTexts(const Inputs& in) { textValues_ = Pointers(in.textValues); }
    int Step(const Inputs& in) {
        return Lib().step(binding_, in.values.data(), textValues_.data(), values_.data(),
                          written_.data());
    }
    // After a step of status `status`: a prepared binding's step called directly on the same
    // inputs computes the same, to the bit; an unprepared binding has no such step. A binding
    // that says its step writes every output has written every one and given a result.
    void ExpectTheDirectStepSame(const Inputs& in, int status, bool prepared) {
        const void* state = &state;
        const SimPreparedStepProc direct = Lib().preparedStep(binding_, &state);
        ASSERT_EQ(direct != nullptr, prepared);
        ASSERT_EQ(state != nullptr, prepared);
        const int writesEvery = WritesEvery();
        ASSERT_EQ(writesEvery, prepared ? writesEvery : 0) << "told unprepared";
        ASSERT_LE(writesEvery, 1);
        ASSERT_GE(writesEvery, 0);
        if (!direct)
            return;
        std::vector<double> values(values_.size(), -7.5);
        std::vector<unsigned char> written(written_.size(), 0);
        EXPECT_EQ(direct(state, in.values.data(), values.data(), written.data()), status);
        EXPECT_EQ(written, written_);
        if (writesEvery) {
            EXPECT_EQ(status, SIM_STEP_DONE);
            EXPECT_EQ(written, std::vector<unsigned char>(written.size(), 1))
                << "an output left out by a step that writes every one";
        }
        for (std::size_t j = 0; j < values.size(); ++j) {
            if (written_[j]) {
                EXPECT_EQ(std::memcmp(&values[j], &values_[j], sizeof(double)), 0)
                    << "output " << j << ": " << values[j] << " against " << values_[j];
            }
        }
        ExpectThePairStepSame(in, state, writesEvery == 1);
    }
    // A binding whose prepared step writes every output also hands its first two back as
    // values (the second +0 where it names one output): the step's bits, every further output
    // and flag written as the step writes them, outputs 0 and 1 either left as they were or
    // written as the step writes them. Any other binding has no such step.
    void ExpectThePairStepSame(const Inputs& in, const void* state, bool every) {
        const void* pairState = &pairState;
        const SimPreparedPairProc pair = Lib().preparedPairStep(binding_, &pairState);
        const bool given = every && !values_.empty();
        ASSERT_EQ(pair != nullptr, given);
        ASSERT_EQ(pairState, given ? state : nullptr);
        if (!pair)
            return;
        constexpr double kUntouched = -7.5;
        std::vector<double> values(values_.size(), kUntouched);
        std::vector<unsigned char> written(written_.size(), 0);
        const SimPreparedPair got = pair(state, in.values.data(), values.data(), written.data());
        const double second = values_.size() > 1 ? values_[1] : 0.0;
        EXPECT_EQ(std::bit_cast<uint64_t>(got.first), std::bit_cast<uint64_t>(values_[0]))
            << "first: " << got.first << " against " << values_[0];
        EXPECT_EQ(std::bit_cast<uint64_t>(got.second), std::bit_cast<uint64_t>(second))
            << "second: " << got.second << " against " << second;
        for (std::size_t j = 0; j < values.size(); ++j) {
            const bool same = std::memcmp(&values[j], &values_[j], sizeof(double)) == 0;
            if (j < 2 && !written[j]) {
                EXPECT_EQ(std::bit_cast<uint64_t>(values[j]), std::bit_cast<uint64_t>(kUntouched))
                    << "output " << j << " written without its flag";
            } else {
                EXPECT_TRUE(written[j]) << "output " << j;
                EXPECT_TRUE(same) << "output " << j << ": " << values[j] << " against "
                                  << values_[j];
            }
        }
    }
    // A prepared binding tells which inputs its steps read: the same step with every other
    // input made NaN gives the same outputs, to the bit. An unprepared one does not tell, nor
    // does a prepared one asked for another count or into no array.
    void ExpectTheUnreadInputsIgnored(const Inputs& in) {
        const std::size_t count = in.values.size();
        std::vector<unsigned char> reads(count, 2);
        const int told = Lib().preparedReads(binding_, reads.data(), count);
        ASSERT_EQ(told, prepared_ ? 1 : 0);
        if (!told) {
            EXPECT_EQ(reads, std::vector<unsigned char>(count, 2)) << "left as it was";
            return;
        }
        EXPECT_EQ(Lib().preparedReads(binding_, reads.data(), count + 1), 0);
        if (count > 0) {
            EXPECT_EQ(Lib().preparedReads(binding_, reads.data(), count - 1), 0);
        }
        EXPECT_EQ(Lib().preparedReads(binding_, nullptr, count), 0);
        std::vector<double> blind = in.values;
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_LE(reads[i], 1) << in.names[i];
            if (!reads[i])
                blind[i] = std::nan("");
        }
        const void* state = nullptr;
        const SimPreparedStepProc direct = Lib().preparedStep(binding_, &state);
        ASSERT_TRUE(direct);
        std::vector<double> seen(values_.size(), -7.5), unseen(values_.size(), -7.5);
        std::vector<unsigned char> seenWritten(written_.size(), 0), unseenWritten(written_.size(), 0);
        EXPECT_EQ(direct(state, blind.data(), unseen.data(), unseenWritten.data()),
                  direct(state, in.values.data(), seen.data(), seenWritten.data()));
        EXPECT_EQ(unseenWritten, seenWritten);
        for (std::size_t j = 0; j < seen.size(); ++j) {
            if (seenWritten[j]) {
                EXPECT_EQ(std::memcmp(&seen[j], &unseen[j], sizeof(double)), 0)
                    << "output " << j << ": " << seen[j] << " against " << unseen[j];
            }
        }
    }
    // Says that the inputs `fixed` marks keep the values of `in` (and its texts).
    int Prepare(const Inputs& in, const std::vector<unsigned char>& fixed) {
        SetTexts(in);
        const int prepared = Lib().prepare(binding_, in.values.data(), textValues_.data(),
                                           fixed.data());
        prepared_ = prepared == 1;
        return prepared;
    }
    bool Prepared() const { return prepared_; }
    int WritesEvery() const { return Lib().preparedWritesEvery(binding_); }
    double Value(std::size_t j) const { return values_[j]; }
    bool Written(std::size_t j) const { return written_[j] != 0; }
    std::string Unknown() const { return Lib().unknownOutput(binding_); }
    SimModelBinding* Raw() { return binding_; }

private:
    std::vector<const char*> numeric_, texts_, outputNames_, textValues_;
    std::vector<double> values_;
    std::vector<unsigned char> written_;
    SimModelBinding* binding_ = nullptr;
    bool prepared_ = false; // by its last Prepare
};

// The numeric step of `in` against the text entry's result of the same inputs; adds what the
// step allocated to `allocations`.
void ExpectSameAsText(int id, Binding& binding, const std::vector<std::string>& outputs,
                      const Inputs& in, const std::string& text, const std::string& what,
                      long* allocations = nullptr) {
    binding.SetTexts(in);
    const long before = gAllocations.load();
    const int status = binding.Step(in);
    if (allocations)
        *allocations += gAllocations.load() - before;
    ASSERT_EQ(status, text.empty() ? SIM_STEP_NOTHING : SIM_STEP_DONE)
        << "id " << id << " " << what << ": " << text << " / " << binding.Unknown();
    binding.ExpectTheDirectStepSame(in, status, binding.Prepared());
    binding.ExpectTheUnreadInputsIgnored(in);
    std::set<std::string> labels;
    for (const auto& [label, value] : Pairs(text)) {
        labels.insert(label);
        std::size_t j = 0;
        while (j < outputs.size() && outputs[j] != label)
            ++j;
        ASSERT_LT(j, outputs.size());
        EXPECT_TRUE(binding.Written(j)) << "id " << id << " " << what << ": " << label;
        EXPECT_TRUE(Matches(binding.Value(j), value))
            << "id " << id << " " << what << ": " << label << " " << value << " against "
            << binding.Value(j);
    }
    std::size_t written = 0;
    for (std::size_t j = 0; j < outputs.size(); ++j)
        written += binding.Written(j) ? 1 : 0;
    EXPECT_EQ(written, labels.size()) << "id " << id << " " << what << ": " << text;
}

// A small number table for the table models.
const std::string kTable = ";004;2;08;, 0.50000 -1.2500 2.00000 1.75000";

// A table of 256 entries as a CAM makes it, each entry of its own: entries 0 and 255 are the
// ends that the codes of -3 V and +3 V reach.
std::string FullTable() {
    std::string table = ";256;2;10;,";
    for (int k = 0; k < 256; ++k) {
        char entry[16];
        std::snprintf(entry, sizeof entry, " %9.5f", 0.0625 * ((k * 37) % 97) - 3 + k / 256.0);
        table += entry;
    }
    return table;
}

} // namespace

// Every id through both entries on the same inputs: every name the models read, a name given
// twice (the later value), each netlist name, with and without a table. One binding per id
// serves every case in turn, so that what it resolved at one step is checked at the others.
TEST(NumericEntry, EveryIdGivesTheTextEntrysOutputs) {
    std::vector<std::string> netlists = {"hq_bp", "no such name", ""};
    {
        std::istringstream names(kEveryNetlistName);
        for (std::string name; names >> name;)
            netlists.push_back(name);
    }
    std::vector<std::pair<std::string, Inputs>> cases;
    for (int set = 0; set < 2; ++set)
        for (const std::string& table : {std::string(), kTable})
            for (const std::string& netlist : netlists) {
                const std::string numeric =
                    EveryInput(set) + (set == 0 ? " In_CLOCKA_0=0.625 Out_CLOCKA_1=-0.375"
                                                : " In_CLOCKA_0=-2.5 Out_CLOCKA_1=1.125");
                cases.emplace_back(
                    "set " + std::to_string(set) + " netlist '" + netlist + "'" +
                        (table.empty() ? "" : " with a table"),
                    Inputs::Parse(numeric, {{"netlist", netlist}, {"vtable_load", table}}));
            }
    for (int id = 0; id < 152; ++id) {
        std::vector<std::string> texts;
        std::vector<std::string> outputs = {"NotAnOutput"}; // named by the caller, never written
        for (const auto& [what, in] : cases) {
            texts.push_back(TextOf(id, in));
            for (const auto& [label, value] : Pairs(texts.back()))
                if (std::find(outputs.begin(), outputs.end(), label) == outputs.end())
                    outputs.push_back(label);
        }
        Binding binding(id, cases.front().second, outputs);
        ASSERT_TRUE(binding.Bound()) << id;
        for (std::size_t c = 0; c < cases.size(); ++c)
            ExpectSameAsText(id, binding, outputs, cases[c].second, texts[c], cases[c].first);
    }
}

namespace {

// Whether an input changes from step to step in a run: a node's sample, a phase, time zero,
// the time. Every other input is a parameter, fixed for the run.
bool Varies(const std::string& name) {
    return name.find("_CLOCK") != std::string::npos || name.find("PHASE1") != std::string::npos ||
           name == "TZERO" || name == "currentSimulationTime";
}

std::vector<unsigned char> FixedMarks(const Inputs& in) {
    std::vector<unsigned char> fixed;
    for (const std::string& name : in.names)
        fixed.push_back(Varies(name) ? 0 : 1);
    return fixed;
}

// The options that the models decode, with values around those they tell apart.
const std::vector<std::pair<std::string, unsigned>>& DecodedOptions() {
    static const std::vector<std::pair<std::string, unsigned>> options = {
        {"filt", 7},      {"isp", 4},    {"pol", 4},        {"mode", 6},     {"diff", 3},
        {"chop", 5},      {"pin", 3},    {"filt1", 6},      {"pol2", 4},     {"hold", 3},
        {"outp", 3},      {"inputs", 4}, {"hyst", 5},       {"synch", 4},    {"edge", 3},
        {"ctrl", 4},      {"res", 3},    {"decay", 3},      {"rect", 4},     {"decaystop", 4},
        {"gaindelay", 3}, {"cnt1", 5},   {"dual", 3},       {"levelOut", 3}, {"extref", 3},
        {"sqr", 3},       {"stage", 3},  {"sarVoltage", 3}, {"rst", 3},
        // the stages' orders, low-pass options, resets, summing inputs and the clock output
        {"order", 3}, {"lpOpt", 3}, {"reset", 5}, {"xlow", 4}, {"in1", 3}, {"in2", 3},
        {"in3", 5}, {"in4", 5}, {"use", 4}, {"inv", 3},
        // the I/O cells' pin types, wiring, channels and digital sources
        {"type", 5}, {"wires", 5}, {"chopgain", 8}, {"status", 3}, {"mux", 5}, {"se_top", 4},
        {"pol_top", 3}, {"se_bottom", 4}, {"pol_bottom", 3}, {"dout1", 6}, {"pol_dout1", 3},
        {"dout2", 6}, {"pol_dout2", 3}};
    return options;
}

// Small deterministic numbers for the cases below.
class Draw {
public:
    explicit Draw(unsigned seed) : state_(seed * 2654435761u + 1) {}
    unsigned Below(unsigned n) {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 8) % n;
    }
    // A node value: now and then beyond the limits (4 V, 5 V) or above 99.
    double Node() {
        static const double kEdges[] = {0, 4, -4, 4.5, -4.5, 5.5, 99.5, -0.0};
        if (Below(6) == 0)
            return kEdges[Below(8)];
        return (static_cast<double>(Below(2001)) - 1000) / 256;
    }

private:
    unsigned state_;
};

// New values of the varying inputs of a run's next step (time zero aside).
void DrawVarying(Inputs& in, Draw& draw) {
    for (std::size_t i = 0; i < in.names.size(); ++i) {
        const std::string& name = in.names[i];
        if (!Varies(name) || name == "TZERO")
            continue;
        if (name.find("PHASE1") != std::string::npos)
            in.values[i] = draw.Below(2);
        else if (name.rfind("count_", 0) == 0)
            in.values[i] = draw.Below(11); // a converter's bit counter
        else
            in.values[i] = draw.Node();
    }
}

// The options, G, Faa and sample_rate drawn anew, as inputs after the others.
std::string DrawnOptions(Draw& draw) {
    std::string numeric;
    for (const auto& [name, count] : DecodedOptions())
        numeric += " " + name + "=" + std::to_string(draw.Below(count));
    return numeric + " G=" + std::to_string(10 * draw.Below(14)) +
           " Faa=" + std::to_string(draw.Below(500)) +
           " sample_rate=" + std::to_string(250000 * (1 + draw.Below(8)));
}

// Model `id` prepared as a run prepares it from `in`: its first step from `in` as it stands,
// then three with the varying inputs drawn anew, each as the text entry gives it.
void ExpectPreparedStepsAsText(int id, Inputs& in, Draw& draw, const std::string& what) {
    const std::string first = TextOf(id, in);
    std::vector<std::string> outputs;
    for (const auto& [label, value] : Pairs(first))
        outputs.push_back(label);
    Binding binding(id, in, outputs);
    ASSERT_TRUE(binding.Bound());
    binding.Prepare(in, FixedMarks(in));
    ExpectSameAsText(id, binding, outputs, in, first, what + " first step");
    for (int k = 0; k < 3; ++k) {
        DrawVarying(in, draw);
        const std::string text = TextOf(id, in);
        // A step whose outputs the first did not name is the unknown output's case.
        bool named = true;
        for (const auto& [label, value] : Pairs(text))
            named = named && std::find(outputs.begin(), outputs.end(), label) != outputs.end();
        if (named)
            ExpectSameAsText(id, binding, outputs, in, text, what + " step " + std::to_string(k));
    }
}

} // namespace

// A phase beyond 0 and 1 is what the step's truncation makes of it: every id prepared as a run
// prepares it, its options drawn, steps as the text entry does with every phase input at each
// value around and beyond 0 and 1 (halves, the edges of the 32-bit wrap, NaN, huge values).
TEST(NumericEntry, APreparedModelReadsAPhaseAsItsTruncation) {
    const double kPhases[] = {0.5,  -0.5,        0.999999,     1.5,          2,
                              -1,   -0.0,        4294967296.0, 4294967297.0, std::nan(""),
                              1e300, -2147483649.0, 1};
    for (int id = 0; id < 152; ++id) {
        SCOPED_TRACE(id);
        Draw draw(static_cast<unsigned>(id) + 104729);
        for (int c = 0; c < 8; ++c) {
            const std::string netlist = c % 2 ? "lq_bp_p1" : (c % 4 ? "hq_bp" : "lq_bp");
            Inputs in = Inputs::Parse(EveryInput(c % 2) + DrawnOptions(draw),
                                      {{"netlist", netlist}, {"vtable_load", kTable}});
            const auto setPhases = [&in](double phase) {
                for (std::size_t i = 0; i < in.names.size(); ++i)
                    if (in.names[i].find("PHASE1") != std::string::npos)
                        in.values[i] = phase;
            };
            std::vector<std::string> texts, outputs;
            for (const double phase : kPhases) {
                setPhases(phase);
                texts.push_back(TextOf(id, in));
                for (const auto& [label, value] : Pairs(texts.back()))
                    if (std::find(outputs.begin(), outputs.end(), label) == outputs.end())
                        outputs.push_back(label);
            }
            setPhases(0);
            Binding binding(id, in, outputs);
            ASSERT_TRUE(binding.Bound());
            binding.Prepare(in, FixedMarks(in));
            for (std::size_t k = 0; k < std::size(kPhases); ++k) {
                setPhases(kPhases[k]);
                ExpectSameAsText(id, binding, outputs, in, texts[k],
                                 "case " + std::to_string(c) + " phase " +
                                     std::to_string(kPhases[k]));
            }
        }
    }
}

// Every id prepared with its parameters fixed (as a run prepares it) steps as the text entry
// does on the same inputs, over option values and netlists drawn per case (every option of the
// prepared forms, each filter type, input phase and polarity, mode and chopper setting among
// them), and again when only the varying inputs change, reading none of the inputs it does not
// name as read; a preparation that is refused leaves the ordinary steps.
TEST(NumericEntry, APreparedModelStepsAsTheTextEntry) {
    std::vector<std::string> netlists = {"", "no such name"};
    {
        std::istringstream names(kEveryNetlistName);
        for (std::string name; names >> name;)
            netlists.push_back(name);
    }
    const std::vector<std::pair<std::string, unsigned>>& options = DecodedOptions();
    // Two sets of every input the models read, then the options, G, Faa and sample_rate, whose
    // values each case draws anew (the varying inputs go on from the last case's).
    std::vector<Inputs> sets;
    for (int set = 0; set < 2; ++set) {
        std::string numeric = EveryInput(set);
        for (const auto& [name, count] : options)
            numeric += " " + name + "=0";
        numeric += " G=0 Faa=0 sample_rate=0";
        sets.push_back(Inputs::Parse(numeric, {{"netlist", ""}, {"vtable_load", kTable}}));
    }
    const std::size_t drawn = sets[0].names.size() - options.size() - 3;
    constexpr int kCases = 128;
    // Combinations that the draws may miss: an id, option values and its netlist.
    struct Row {
        int id;
        const char* options;
        const char* netlist;
    };
    const Row rows[] = {
        {125, "filt=3", "hq_bp"},
        {125, "filt=1 pol=2", "hq_bp"},
        {145, "mode=2 type=2 wires=1 isp=1", ""},
        {145, "mode=2 type=2 wires=2 isp=2", ""},
        {145, "mode=2 type=2 wires=3 isp=1", ""},
        {145, "mode=2 type=2 wires=4 isp=2", ""},
        {146, "mode=2 type=2 wires=2 isp=1", ""},
        {146, "mode=3 type=2 isp=2", ""},
        {147, "mode=2 type=1", ""},
    };
    for (int id = 0; id < 152; ++id) {
        SCOPED_TRACE(id);
        Draw draw(static_cast<unsigned>(id));
        const auto check = [&](Inputs& in, const std::string& what) {
            ExpectPreparedStepsAsText(id, in, draw, what);
        };
        for (int c = 0; c < kCases; ++c) {
            Inputs& in = sets[static_cast<std::size_t>(c % 2)];
            for (std::size_t o = 0; o < options.size(); ++o)
                in.values[drawn + o] = draw.Below(options[o].second);
            in.values[drawn + options.size()] = 10 * draw.Below(14);
            in.values[drawn + options.size() + 1] = draw.Below(500);
            in.values[drawn + options.size() + 2] = 250000 * (1 + draw.Below(8));
            const std::string netlist =
                netlists[draw.Below(static_cast<unsigned>(netlists.size()))];
            in.textValues[0] = netlist;
            check(in, "case " + std::to_string(c) + " netlist '" + netlist + "'");
        }
        for (const Row& row : rows) {
            if (row.id != id)
                continue;
            for (Inputs& in : sets) {
                // The options' own entries come last, so they are the ones read.
                std::istringstream words(row.options);
                for (std::string w; words >> w;) {
                    const auto eq = w.find('=');
                    const std::string name = w.substr(0, eq);
                    for (std::size_t i = in.names.size(); i-- > 0;)
                        if (in.names[i] == name) {
                            in.values[i] = std::strtod(w.c_str() + eq + 1, nullptr);
                            break;
                        }
                }
                in.textValues[0] = row.netlist;
                check(in, std::string(row.options) + " netlist '" + row.netlist + "'");
            }
        }
    }
}

// A caller that does not give some inputs that a prepared step reads (they read as 0): every
// id, its options drawn, prepared with each varying input left out at random (every one of
// them in the first case), steps as the text entry does on the same inputs, at the first step
// and as the inputs it is given change.
TEST(NumericEntry, APreparedModelWithoutSomeVaryingInputsStepsAsTheTextEntry) {
    std::vector<std::string> netlists = {"", "no such name"};
    {
        std::istringstream names(kEveryNetlistName);
        for (std::string name; names >> name;)
            netlists.push_back(name);
    }
    constexpr int kCases = 24;
    for (int id = 0; id < 152; ++id) {
        SCOPED_TRACE(id);
        Draw draw(static_cast<unsigned>(id) + 7919);
        for (int c = 0; c < kCases; ++c) {
            const std::string numeric = EveryInput(c % 2) + DrawnOptions(draw);
            const std::string netlist =
                netlists[draw.Below(static_cast<unsigned>(netlists.size()))];
            const Inputs every =
                Inputs::Parse(numeric, {{"netlist", netlist}, {"vtable_load", kTable}});
            Inputs in;
            in.textNames = every.textNames;
            in.textValues = every.textValues;
            std::size_t left = 0;
            for (std::size_t i = 0; i < every.names.size(); ++i) {
                if (Varies(every.names[i]) && (c == 0 || draw.Below(2) == 0)) {
                    ++left;
                    continue;
                }
                in.names.push_back(every.names[i]);
                in.values.push_back(every.values[i]);
            }
            const std::string what = "case " + std::to_string(c) + " without " +
                                     std::to_string(left) + " inputs, netlist '" + netlist + "'";
            ExpectPreparedStepsAsText(id, in, draw, what);
        }
    }
}

// A prepared table model reads every index as the text entry reads the table's text: the
// positions inside the text, those before it (which read the piece at the text's start) and
// those after it (0), for tables of every odd shape. Id 58 reads entry count + 1 of its count
// input, so the counts from -8 on walk every index around each text.
TEST(NumericEntry, APreparedTableReadsAsItsTextAtEveryIndex) {
    struct Row {
        const char* what;
        std::string table;
        int prepared;
    };
    const std::vector<Row> rows = {
        {"the small table", kTable, 1},
        {"a table of 256 entries", FullTable(), 1},
        {"no table", "", 1},
        {"a number before the header", "2.5;004;2;08;, 0.50000 -1.2500", 1},
        {"no comma", ";004;2;08; 0.50000 -1.2500 2.00000 7", 1},
        {"a comma first", ", 0.5;004;2;04;, 1.5 2.5", 1},
        {"an entry width of 0", ";004;2;00;, 0.5 1.5", 1},
        {"a negative entry width", ";004;2;-3;, 0.5 1.5", 1},
        {"an entry width of one digit", ";004;2;3;, 1 2 3 4 5", 1},
        {"a last entry cut short", ";003;2;08;, 0.50000 -1.2500 2.0", 1},
        {"an entry wider than the text", ";001;2;99;, 1.5", 1},
        {"a text that ends at its comma", ";004;2;99;,", 1},
        {"a number and a comma alone", "7.5,", 1},
        {"entries that are no numbers", ";004;2;05;, abcd 1e400 -inf  nan", 1},
        // More positions than any table a CAM keeps (with entries of one character, every
        // character of the text is one), and a text longer than any: read from the text at
        // each step.
        {"4097 positions", ";999;2;01;," + std::string(4097 - 11, '7'), 0},
        {"4096 positions", ";999;2;01;," + std::string(4096 - 11, '7'), 1},
        {"a text too long to decode", ";999;2;10;," + std::string(500000, '7'), 0},
    };
    // One binding prepared anew for each table: each preparation holds the table it was given.
    Inputs in = Inputs::Parse("CLOCKAPHASE1=1 Out_CLOCKA_1=0.5 count_CLOCKA_1=0 Cbias=0.25 "
                              "Cout=2 outp=1 hold=0 cnt1=100000",
                              {{"vtable_load", ""}});
    const std::vector<std::string> outputs = {"Out", "count"};
    Binding binding(58, in, outputs);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        in.textValues[0] = row.table;
        ASSERT_EQ(binding.Prepare(in, FixedMarks(in)), row.prepared);
        for (int count = -9; count < 300; ++count) {
            in.values[2] = count;
            ExpectSameAsText(58, binding, outputs, in, TextOf(58, in),
                             "count " + std::to_string(count));
        }
        // Far before and after the text.
        for (const double count : {-2147483648.0, -70000.0, 70000.0, 2147483646.0}) {
            in.values[2] = count;
            ExpectSameAsText(58, binding, outputs, in, TextOf(58, in), "count " + V(count));
        }
    }
}

// The prepared table stages read the entry of every code as the text entry does: the inputs at,
// below and above each full scale's last code, on both sides of 0 V, and those that are no
// number.
TEST(NumericEntry, APreparedTableStageReadsTheEntryOfEveryCode) {
    struct Row {
        int id;
        const char* parameters;
    };
    const Row rows[] = {
        {33, "Cbias=0.25 Cout=2 hold=0"},
        {65, "Cbias=0 Cout=1 hold=1"},
        {120, "Cbias=0.5 Cout=1 hold=0"},
        {136, "Cbias=0 Cout=1 hold=0 sarVoltage=2"},
        {136, "Cbias=0 Cout=1 hold=0 sarVoltage=1"},
        {23, "Cout=2 pol=1 hold=0 stage=1"},
        {75, "Cout=2 pol=2 hold=0 stage=2"},
        {131, "Cout=1 pol=1 hold=0 stage=2 sarVoltage=2"},
        {131, "Cout=3 pol=2 hold=0 stage=1 sarVoltage=0"},
    };
    std::vector<double> volts = {0.0, -0.0, 1e-300, -1e-300, NAN, INFINITY, -INFINITY, 99.5};
    for (const double scale : {3.0, 2.994, 4.0})
        for (const double code : {126.0, 127.0, 128.0}) {
            const double v = code * scale / 128;
            for (const double u : {v, std::nextafter(v, 0.0), std::nextafter(v, 10.0)}) {
                volts.push_back(u);
                volts.push_back(-u);
            }
        }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        SCOPED_TRACE(row.parameters);
        Inputs in = Inputs::Parse(std::string(row.parameters) +
                                      " CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_1=-0.75 "
                                      "In_CLOCKA_2=0 Control_CLOCKA_2=0 Out_CLOCKA_1=0.125",
                                  {{"vtable_load", FullTable()}});
        const std::vector<std::string> outputs = {"Out"};
        Binding binding(row.id, in, outputs);
        ASSERT_EQ(binding.Prepare(in, FixedMarks(in)), 1);
        const std::size_t in2 = in.names.size() - 3, control2 = in.names.size() - 2;
        for (const double v : volts)
            for (const double sign : {1.0, -1.0}) {
                in.values[in2] = sign * v;
                in.values[control2] = v;
                ExpectSameAsText(row.id, binding, outputs, in, TextOf(row.id, in), "at " + V(v));
            }
    }
}

// When a preparation holds, and when it is refused: the steps give the text entry's outputs
// in every row.
TEST(NumericEntry, APreparationHoldsOnlyWhereItsInputsAreFixed) {
    const std::string biquad =
        "C1=30 C2=10 C3=12 C4=9 CA1=40 CA2=20 CB1=30 CB2=15 Cp=3 Cpp=2 filt=1 isp=1 pol=2 "
        "CLOCKAPHASE1=1 In_CLOCKA_0=0.5 In_CLOCKA_1=0.25 In_CLOCKA_2=-0.5 Out_CLOCKA_1=0.125 "
        "Out_CLOCKA_2=-0.25 A1out_CLOCKA_1=0.75";
    const std::string clock = "use=3 CLOCKAPHASE1=1 In_CLOCKA_0=0.5";
    const std::string channel =
        "sample_rate=1000000 mode=1 mux=2 diff=1 pin=1 chop=2 G=30 filt=2 Faa=100 "
        "In_B_pos_CLOCKA_0=2.125 In_B_neg_CLOCKA_0=1.875 Out_CLOCKA_1=0.5 A1out_CLOCKA_1=-0.25 "
        "In_CLOCKA_0=1";
    struct Row {
        const char* what;
        int id;
        std::string numeric;
        const char* netlist;
        std::vector<std::string> outputs;
        const char* notFixed; // a parameter left varying, or null
        bool nullMarks;       // no fixed marks at all
        int prepared;
    };
    const std::vector<Row> rows = {
        {"every parameter fixed", 19, biquad, "hq_lp_p1", {"A1out", "Out"}, nullptr, false, 1},
        {"the low-Q netlist", 19, biquad, "lq_bp_p2", {"A1out", "Out"}, nullptr, false, 1},
        {"a parameter not given reads 0",
         51,
         "In_CLOCKA_0=0.5 Cin=2",
         "",
         {"Out"},
         nullptr,
         false,
         1},
        {"a parameter given twice: the later",
         51,
         "In_CLOCKA_0=0.5 Cin=2 Cout=4 Cin=3",
         "",
         {"Out"},
         nullptr,
         false,
         1},
        {"a parameter that varies", 19, biquad, "hq_lp_p1", {"A1out", "Out"}, "C3", false, 0},
        {"an option that varies", 19, biquad, "hq_lp_p1", {"A1out", "Out"}, "filt", false, 0},
        {"no marks", 51, "In_CLOCKA_0=0.5 Cin=2 Cout=4", "", {"Out"}, nullptr, true, 0},
        {"an output not named", 19, biquad, "hq_lp_p1", {"Out"}, nullptr, false, 0},
        // The cells take their options as fixed: the clock output's use, a channel's choice.
        {"the clock output's use fixed", 0, clock, "", {"OUTCLK"}, nullptr, false, 1},
        {"the clock output's use varies", 0, clock, "", {"OUTCLK"}, "use", false, 0},
        {"the channel fixed", 8, channel, "", {"Out", "A1out"}, nullptr, false, 1},
        {"the channel varies", 8, channel, "", {"Out", "A1out"}, "mux", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Inputs in = Inputs::Parse(row.numeric, {{"netlist", row.netlist}});
        std::vector<unsigned char> fixed = FixedMarks(in);
        if (row.notFixed)
            for (std::size_t i = 0; i < in.names.size(); ++i)
                if (in.names[i] == row.notFixed)
                    fixed[i] = 0;
        Binding binding(row.id, in, row.outputs);
        binding.SetTexts(in);
        EXPECT_EQ(row.nullMarks ? Lib().prepare(binding.Raw(), in.values.data(), nullptr, nullptr)
                                : binding.Prepare(in, fixed),
                  row.prepared);
        const std::string text = TextOf(row.id, in);
        if (row.outputs.size() < Pairs(text).size()) {
            EXPECT_EQ(binding.Step(in), SIM_STEP_UNKNOWN_OUTPUT);
            EXPECT_EQ(binding.Unknown(), "A1out");
            continue;
        }
        ExpectSameAsText(row.id, binding, row.outputs, in, text, "the step");
        // The varying inputs change: the step follows them.
        for (std::size_t i = 0; i < in.names.size(); ++i)
            if (Varies(in.names[i]))
                in.values[i] = -in.values[i] - 0.375;
        ExpectSameAsText(row.id, binding, row.outputs, in, TextOf(row.id, in), "the next step");
    }
    // Prepared anew after a parameter changed: the new value holds.
    Inputs in = Inputs::Parse("In_CLOCKA_0=0.5 Cin=2 Cout=4", {});
    Binding binding(51, in, {"Out"});
    ASSERT_EQ(binding.Prepare(in, FixedMarks(in)), 1);
    in.values[2] = 8;
    ASSERT_EQ(binding.Prepare(in, FixedMarks(in)), 1);
    ASSERT_EQ(binding.Step(in), SIM_STEP_DONE);
    EXPECT_EQ(binding.Value(0), -0.125);
    // Output names without their arrays, a null binding: nothing runs.
    EXPECT_EQ(Lib().step(binding.Raw(), in.values.data(), nullptr, nullptr, nullptr),
              SIM_STEP_NOTHING);
    EXPECT_EQ(Lib().step(binding.Raw(), nullptr, nullptr, nullptr, nullptr), SIM_STEP_NOTHING);
    EXPECT_EQ(Lib().prepare(nullptr, nullptr, nullptr, nullptr), 0);
}

namespace {

// The varying inputs and parameters of an input cell, an output cell and a biquad (their
// options follow) as a chain's preparation gives them.
const std::string kChainInputs[] = {
    "sample_rate=1000000 G=30 Faa=100 In_pos_CLOCKA_0=2.5 In_neg_CLOCKA_0=1.75 Out_CLOCKA_1=0.5 "
    "A1out_CLOCKA_1=-0.25 ",
    "sample_rate=1000000 Faa=100 In_CLOCKA_0=0.75 A1out_CLOCKA_1=0.5 A2out_CLOCKA_1=-0.25 ",
    "C1=30 C2=10 C3=12 C4=9 CA1=40 CA2=20 CB1=30 CB2=15 Cp=3 Cpp=2 isp=1 CLOCKAPHASE1=1 "
    "In_CLOCKA_0=0.5 In_CLOCKA_1=0.25 In_CLOCKA_2=-0.5 Out_CLOCKA_1=0.125 Out_CLOCKA_2=-0.25 "
    "A1out_CLOCKA_1=0.75 "};

} // namespace

// A prepared step says that it writes every output (so a caller need neither clear nor read the
// written flags) only where the caller named each output the step writes, once each: the cells,
// the biquads and the gains of a chain say it whatever their options, in either order of
// their outputs, and not with an output they never write, with an output named twice (the
// later entry takes it, the earlier is never written), with no outputs (refused), before a
// preparation, after one that did not hold, or for no binding.
TEST(NumericEntry, APreparedStepWritesEveryOutputOnlyWhereEachIsNamedOnce) {
    const std::string cell = kChainInputs[0], output = kChainInputs[1], biquad = kChainInputs[2];
    const std::string gain = "In_CLOCKA_0=0.5 Cin=2 Cout=3";
    const std::vector<std::string> cellOut = {"Out", "A1out"};
    const std::vector<std::string> pins = {"Out_pos", "Out_neg", "A1out", "A2out"};
    struct Row {
        const char* what;
        int id;
        std::string numeric;
        const char* netlist;
        std::vector<std::string> outputs;
        int every;
    };
    const std::vector<Row> rows = {
        {"input cell, filtered and chopped", 4, cell + "diff=1 chop=2 filt=2", "", cellOut, 1},
        {"input cell, single-ended, plain", 1, cell + "diff=0 chop=0 filt=0", "", cellOut, 1},
        {"input cell, outputs the other way", 4, cell + "diff=1 chop=3 filt=2", "",
         {"A1out", "Out"}, 1},
        {"input cell and an output it never writes", 4, cell + "diff=1 chop=2 filt=2", "",
         {"Out", "A1out", "Out_pos"}, 0},
        {"output cell, filtered", 7, output + "mode=2", "", pins, 1},
        {"output cell, analog", 6, output + "mode=1", "", pins, 1},
        {"output cell, digital", 7, output + "mode=0", "", pins, 1},
        {"output cell with A2out named twice", 7, output + "mode=2", "",
         {"A2out", "Out_pos", "Out_neg", "A1out", "A2out"}, 0},
        {"biquad, high-Q", 14, biquad + "filt=2 pol=1", "hq_lp_p1", {"A1out", "Out"}, 1},
        {"biquad, corrected low-Q", 19, biquad + "filt=1 pol=2", "lq_bp", {"A1out", "Out"}, 1},
        {"gain", 51, gain, "", {"Out"}, 1},
        {"gain limited at 3 V", 98, gain, "", {"Out"}, 1},
        {"gain with Out named twice", 51, gain, "", {"Out", "Out"}, 0},
        {"gain and a second output", 51, gain, "", {"Out", "Out2"}, 0},
        {"gain without outputs", 51, gain, "", {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Inputs in = Inputs::Parse(row.numeric, {{"netlist", row.netlist}});
        Binding binding(row.id, in, row.outputs);
        ASSERT_TRUE(binding.Bound());
        EXPECT_EQ(binding.WritesEvery(), 0) << "before a preparation";
        binding.Prepare(in, FixedMarks(in));
        EXPECT_EQ(binding.Prepared(), !row.outputs.empty());
        EXPECT_EQ(binding.WritesEvery(), row.every);
        if (row.every) {
            // Its steps write every output, the inputs and phases as they come.
            Draw draw(static_cast<unsigned>(row.id));
            for (int k = 0; k < 6; ++k) {
                ExpectSameAsText(row.id, binding, row.outputs, in, TextOf(row.id, in),
                                 "step " + std::to_string(k));
                DrawVarying(in, draw);
            }
        }
        // Prepared again with nothing fixed: refused, and nothing is said.
        binding.Prepare(in, std::vector<unsigned char>(in.names.size(), 0));
        EXPECT_FALSE(binding.Prepared());
        EXPECT_EQ(binding.WritesEvery(), 0) << "after a preparation that did not hold";
    }
    EXPECT_EQ(Lib().preparedWritesEvery(nullptr), 0);
}

// The prepared IO cells and biquads write their outputs wherever the caller named them: in
// the order of their text from the first place or from the second, the other way round, each
// two swapped, with a name between each two or between some, one moved to the end and a name
// in its place: every step as the text entry gives it and to the bit as the same model
// stepped the ordinary way, every flag as there.
TEST(NumericEntry, APreparedStepWritesItsOutputsWhereverTheCallerNamedThem) {
    const std::string cell = kChainInputs[0], output = kChainInputs[1], biquad = kChainInputs[2];
    struct Model {
        const char* what;
        int id;
        std::string numeric;
        const char* netlist;
        std::vector<std::string> outputs; // in the order of the text
    };
    const std::vector<std::string> cellOut = {"Out", "A1out"};
    const std::vector<std::string> biquadOut = {"A1out", "Out"};
    const std::vector<std::string> pins = {"Out_pos", "Out_neg", "A1out", "A2out"};
    const std::vector<Model> models = {
        {"input cell, single-ended, plain", 1, cell + "diff=0 chop=0 filt=0", "", cellOut},
        {"input cell, filtered and chopped", 4, cell + "diff=1 chop=2 filt=2", "", cellOut},
        {"output cell, filtered", 7, output + "mode=2", "", pins},
        {"output cell, analog", 6, output + "mode=1", "", pins},
        {"output cell, digital", 7, output + "mode=0", "", pins},
        {"biquad, high-Q", 14, biquad + "filt=2 pol=1", "hq_lp_p1", biquadOut},
        {"biquad, corrected low-Q", 19, biquad + "filt=1 pol=2", "lq_bp", biquadOut},
        {"biquad, low-Q", 47, biquad + "filt=2", "lq_bp", biquadOut},
    };
    // The layouts of n outputs, from the text's order.
    const auto layouts = [](const std::vector<std::string>& text) {
        std::vector<std::pair<std::string, std::vector<std::string>>> l;
        l.push_back({"in order", text});
        std::vector<std::string> second = {"Other"};
        second.insert(second.end(), text.begin(), text.end());
        l.push_back({"in order from the second place", second});
        l.push_back({"the other way round", {text.rbegin(), text.rend()}});
        std::vector<std::string> swapped = text;
        for (std::size_t j = 0; j + 1 < swapped.size(); j += 2)
            std::swap(swapped[j], swapped[j + 1]);
        l.push_back({"each two swapped", swapped});
        std::vector<std::string> apart;
        for (const std::string& name : text) {
            apart.push_back(name);
            apart.push_back("Other" + name);
        }
        l.push_back({"a name after each", apart});
        for (std::size_t at = 1; at < text.size(); ++at) {
            std::vector<std::string> between = text;
            between.insert(between.begin() + static_cast<std::ptrdiff_t>(at), "Other");
            l.push_back({"a name before output " + std::to_string(at), between});
        }
        for (std::size_t at = 0; at < text.size(); ++at) {
            std::vector<std::string> moved = text;
            moved[at] = "Other";
            moved.push_back(text[at]);
            l.push_back({"output " + std::to_string(at) + " moved to the end", moved});
        }
        return l;
    };
    for (const Model& model : models)
        for (const auto& [layout, outputs] : layouts(model.outputs)) {
            SCOPED_TRACE(std::string(model.what) + ", " + layout);
            Inputs in = Inputs::Parse(model.numeric, {{"netlist", model.netlist}});
            Binding prepared(model.id, in, outputs);
            Binding ordinary(model.id, in, outputs);
            prepared.Prepare(in, FixedMarks(in));
            ASSERT_TRUE(prepared.Prepared());
            Draw draw(static_cast<unsigned>(model.id) + 31);
            for (int k = 0; k < 12; ++k) {
                ExpectSameAsText(model.id, prepared, outputs, in, TextOf(model.id, in),
                                 "step " + std::to_string(k));
                ordinary.SetTexts(in);
                ASSERT_EQ(ordinary.Step(in), SIM_STEP_DONE);
                for (std::size_t j = 0; j < outputs.size(); ++j) {
                    ASSERT_EQ(prepared.Written(j), ordinary.Written(j)) << outputs[j];
                    const double a = prepared.Value(j), b = ordinary.Value(j);
                    if (ordinary.Written(j)) {
                        EXPECT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b))
                            << "step " << k << " " << outputs[j] << ": " << a << " against "
                            << b;
                    }
                }
                DrawVarying(in, draw);
            }
        }
}

// A model fed back its own outputs over many steps, as the simulator runs it, gives at every
// step what the text entry gives on the same inputs, and after its first step allocates
// nothing.
TEST(NumericEntry, AFedBackModelStepsLikeTheTextEntryWithoutAllocating) {
    struct Loop {
        int id;
        const char* fixed;
        const char* netlist;
        std::vector<std::string> outputs; // each fed back as its _CLOCKA_1, _CLOCKA_2, _CLOCKB_1
        double amplitude = 0.8;           // of the input sine
    };
    const std::vector<std::string> filter = {"Out", "A1out"};
    const std::vector<std::string> comparator = {"Out", "OutState"};
    const Loop loops[] = {
        {19, "C1=30 C2=10 C3=12 C4=9 CA1=40 CA2=20 CB1=30 CB2=15 Cp=0 Cpp=0 filt=1 isp=1 pol=1",
         "hq_lp_p1", filter},
        {51, "Cin=2 Cout=3", "", filter},
        {1, "sample_rate=1000000 diff=1 pin=1 chop=1 filt=1 G=20 Faa=100", "", filter},
        // The clock output on its input and on its phase; the input cells through their
        // chopper and filter with the pins beyond 0 .. 5 V, and driving their pins.
        {0, "use=3", "", {"OUTCLK"}},
        {0, "use=2", "", {"OUTCLK"}},
        {2, "sample_rate=1000000 mux=1 diff=1 pin=1 chop=2 G=30 filt=2 Faa=100", "", filter, 3.5},
        {3, "sample_rate=250000 mux=4 diff=2 pin=2 chop=1 G=0 filt=1 Faa=0", "", filter, 3.5},
        {5, "sample_rate=1000000 mode=1 diff=2 chop=3 G=100 filt=2 Faa=300", "", filter, 3.5},
        {5, "mode=2", "", {"Out_pos", "Out_neg"}, 5.5},
        {8, "sample_rate=2000000 mode=1 mux=3 diff=1 pin=1 chop=2 G=50 filt=2 Faa=200", "", filter,
         3.5},
        {8, "mode=2 mux=2", "", {"Out_B_pos", "Out_B_neg"}, 5.5},
        {23, "Cout=2 pol=1 hold=1 stage=1", "", filter},
        // The comparators pass through their hysteresis band where the input crosses 0 V.
        {43, "C1=1 C2=1 vref=1 inputs=1 hyst=4 isp=1 pol=1 synch=2 edge=1", "", comparator},
        {72, "C1=1 C2=1 vref=1 inputs=1 hyst=3 isp=2 pol=2", "", comparator},
        {90, "C1=1 C2=1 vref=1 inputs=1 hyst=2 isp=1 pol=1 synch=1 edge=1", "", comparator},
        {90, "C1=2 C2=1 vref=-1 inputs=0 hyst=1 isp=2 pol=2 synch=3 edge=2", "", comparator},
        // Rectifiers, and the peak detectors charging and decaying.
        {60, "Cin=1 Cout=2 rect=1 pol=1 outp=1", "", {"Out"}},
        {112, "Cin=1 Cout=2 rect=2 pol=2 outp=2", "", {"Out"}},
        {59, "Cin=1 Cout=1 Cint=8 rect=1 pol=1 isp=1", "", {"Out"}},
        {111, "Cin=1 Cout=1 Cint=8 rect=3 pol=2 isp=2", "", {"Out"}},
        {32, "Cin1=1 Cin1a=1 Cin2=1 Cint=20 extC=0 decay=1 pol=1 isp=1", "", {"Out"}},
        {12, "Cin1=1 Cin1a=0 Cin2=2 Cint=10 extC=0 decay=2 pol=2 isp=2", "", {"Out"}},
        {109,
         "CinB=1 CoutAB=100 Chold=10 Cdecay=1 pol=1 decaystop=1 isp=1 gaindelay=1",
         "",
         {"Out", "Decay", "ClkB"}},
        {134,
         "CinB=1 CoutAB=50 Chold=10 Cdecay=2 pol=2 decaystop=2 isp=2 gaindelay=2",
         "",
         {"Out", "Decay", "ClkB"}},
        // The table stages over the whole table and past its ends, the generators across their
        // wrap.
        {33, "Cbias=0.25 Cout=1 hold=0", "", filter, 4.5},
        {120, "Cbias=0 Cout=2 hold=1", "", filter, 4.5},
        {136, "Cbias=0 Cout=1 hold=0 sarVoltage=2", "", filter, 4.5},
        {131, "Cout=2 pol=2 hold=0 stage=2 sarVoltage=1", "", filter, 4.5},
        {58, "Cbias=0.5 Cout=1 outp=1 hold=0 cnt1=3", "", {"Out", "count"}},
        {110,
         "Cbias=0 Cout=1 Cbiasb=0 Coutb=1 outp=2 hold=0 dual=2 rst=2 cnt1=5",
         "",
         {"Out", "count", "resetdetected", "Out2"}},
        // The triggered generators restart where their comparator's input rises through 0 V.
        {71,
         "Cbias=0 Cout=1 C1=1 C2=1 vref=1 outp=1 hold=0 dual=2 ctrl=2 hyst=4 cnt1=7",
         "",
         {"Out", "count", "whichOutput", "Out2", "OutState", "Reset"}},
        {135,
         "Cbias=0.5 Cout=2 C1=1 C2=1 vref=1 outp=2 hold=1 dual=2 ctrl=2 hyst=2 cnt1=9",
         "",
         {"Out", "count", "whichOutput", "Out2", "OutState", "Reset"}},
        {87,
         "Cbias=0.5 Cout=2 C1=1 C2=1 vref=1 outp=1 hold=0 dual=2 ctrl=2 hyst=3 cnt1=6",
         "",
         {"Out", "count", "lastcount1", "whichOutput", "Out2", "lastcount2", "OutState", "Reset"}},
        // The detectors that a comparator resets, and the one that tracks.
        {11,
         "Cin1=1 Cin2=1 Cout=1 C0=1 Cint=20 C1=4 C2=1 vref=1 decay=2 pol=1 isp=1 ctrl=0 "
         "res=1 levelOut=2",
         "",
         {"Out", "ResetA"}},
        {30,
         "Cin1=1 Cin2=1 Cout=1 C0=1 Cint=20 C1=4 C2=1 vref=1 decay=1 pol=2 isp=2 ctrl=2 res=2",
         "",
         {"Out", "Reset"}},
        {31,
         "CinB=1 CoutAB=100 Chold=10 Cdecay=1 pol=1 isp=1 gaindelay=1",
         "",
         {"Out", "Decay", "ClkB"}},
        {61, "Cin=1 Cout=2 rect=1 isp=1", "", {"Out"}},
        {113, "Cin=1 Cout=2 rect=2 isp=2", "", {"Out"}},
        {105, "Cin=1 Cint=10 C1=1 C2=1 vref=1 pol=1 isp=1 ctrl=2 res=1", "", {"Out", "Reset"}},
        // The modulators and the generators that run on their own outputs.
        {13,
         "C1=1 C2=1 C3=8 C4=1 C5=1 C6=8 pol=1 isp=1 extref=0 levelOut=1",
         "",
         {"Out", "OP1out", "OP2out"}},
        {34, "C1=1 C2=1 C3=8 C4=1 C5=1 C6=8", "phase1", {"Out", "OP1out", "OP2out"}},
        {9,
         "C1=2 C2=1 C1a=1 C2a=1 Cin=1 Cint=10 Cint2=0 sqr=2 pol=1 levelOut=2",
         "",
         {"Sawtooth", "PulseA", "SquareA"}},
        {27,
         "C1=2 C2=1 C1a=1 C2a=1 Cin=1 Cint=10 Cint2=0 sqr=2 pol=2",
         "",
         {"Sawtooth", "Pulse", "Square"}},
        {10,
         "CinP=1 CinN=1 Cint=10 Cint2=0 ClevelP=1 ClevelN=1 Cout=2 pol=1",
         "low",
         {"Triangle", "Square", "Digital"}},
        {29,
         "CinP=1 CinN=2 Cint=10 Cint2=5 ClevelP=1 ClevelN=1 Cout=2 pol=2",
         "high_inv",
         {"Triangle", "Square", "Digital"}},
        {69, "Cg1=1 Cg2=2 Ci1=1 Ci2=4 Ci3=1 Ci4=1 Ci5=1 Ci6=1", "", {"TriOut", "SqOut", "Vin"}},
        {38, "Cin=1 Cadd=1 Cfb=4 Cint=1 Cout=4", "", {"COMPout", "A2out"}},
        // The resonators from their start amplitude at time zero.
        {57, "C1=1 C2=1 C3=1 C4=0.5 CA1=10 CA2=6 CB1=10 CB2=6 A=0.5", "", filter},
        {15, "C1=1 C2=2 C3=2 C4=0 CA1=4 CA2=4 CA3=4 CA4=4 CA5=4 CA6=4 CB1=8 CB2=8 A=1", "", filter},
        {37, "C1=2 C2=1 C3=1 C4=1 CA1=8 CA3=8 CA5=8 CB2=8 CB4=8 CB6=8 A=-1", "", filter},
        // The resonator whose comparator shifts its loop gain where its control crosses 0 V.
        {28,
         "C1=1 C2=1 C3=1 C4=0.5 C3a=1 C4a=1 CA1=10 CA2=6 CB1=10 CB2=6 C11=1 C12=1 Chigh=2 "
         "Clow=1 Cout=1 A=0.5 vref=1 ctrl=1 inv=1 ampgain=0",
         "",
         {"A1out", "A2out", "Out", "Shift"}},
        // The third-order filter, and the biquad with a second input on both of its forms.
        {68,
         "Cin=1 Cinp=0.5 Cout=1 Cint=10 C1=1 C2=1 C3=1 C4=1 Cp=0.5 Cpp=0.5 CA1=10 CA2=5 CB=10",
         "",
         {"A0out", "A1out", "Out"}},
        {39, "C1=1 C2=1 C3=1 C4=1 Cp=0.5 Cpp=0.5 CA1=10 CA2=5 CB1=10 C0=1 filt1=3 pol2=1",
         "hq_bp_lp_p1", filter},
        {39, "C1=1 C2=1 C3=1 C4=1 Cp=0.5 Cpp=0.5 CA1=10 CA2=5 CB1=10 C0=2 filt1=4 pol2=2", "",
         filter},
    };
    for (const Loop& loop : loops) {
        SCOPED_TRACE(loop.id);
        SCOPED_TRACE(loop.fixed);
        const std::vector<std::string>& outputs = loop.outputs;
        // The fixed parameters, the phases, the inputs and the histories of every output the
        // model has (names that it does not read are ignored by both entries).
        std::string names = std::string(loop.fixed) +
                            " CLOCKAPHASE1=0 CLOCKBPHASE1=0 TZERO=1 In_CLOCKA_0=0 In_CLOCKA_1=0 "
                            "In_CLOCKA_2=0 In2_CLOCKA_1=0 In2_CLOCKA_2=0 In_pos_CLOCKA_0=0 "
                            "In_neg_CLOCKA_0=0 Control_CLOCKA_1=0 Control_CLOCKA_2=0 "
                            "Control_CLOCKB_2=0 Reset_CLOCKA_2=0 Reset_CLOCKB_0=0 "
                            "Input1_CLOCKA_0=0 Input1_CLOCKA_1=0 Input1_CLOCKA_2=0 "
                            "Input2_CLOCKA_1=0 Input2_CLOCKA_2=0 In_A_pos_CLOCKA_0=0 "
                            "In_A_neg_CLOCKA_0=0 In_B_pos_CLOCKA_0=0 In_B_neg_CLOCKA_0=0 "
                            "In_C_pos_CLOCKA_0=0 In_C_neg_CLOCKA_0=0 In_D_pos_CLOCKA_0=0 "
                            "In_D_neg_CLOCKA_0=0";
        for (const std::string& o : outputs)
            names += " " + o + "_CLOCKA_1=0 " + o + "_CLOCKA_2=0 " + o + "_CLOCKB_1=0";
        Inputs in = Inputs::Parse(names, {{"netlist", loop.netlist}, {"vtable_load", FullTable()}});
        auto slot = [&](const std::string& name) -> double& {
            for (std::size_t i = in.names.size(); i-- > 0;)
                if (in.names[i] == name)
                    return in.values[i];
            throw std::logic_error(name);
        };
        Binding binding(loop.id, in, outputs);
        ASSERT_TRUE(binding.Bound());
        // The same model prepared with its parameters fixed.
        Binding prepared(loop.id, in, outputs);
        EXPECT_EQ(prepared.Prepare(in, FixedMarks(in)), 1);
        long allocations = 0;
        for (int k = 0; k < 200; ++k) {
            slot("CLOCKAPHASE1") = k % 2 == 0 ? 1 : 0;
            slot("CLOCKBPHASE1") = k % 4 < 2 ? 1 : 0;
            slot("TZERO") = k == 0 ? 1 : 0;
            const double x = loop.amplitude * std::sin(0.05 * k);
            slot("In_CLOCKA_2") = slot("In_CLOCKA_1");
            slot("In_CLOCKA_1") = slot("In_CLOCKA_0");
            slot("In_CLOCKA_0") = x;
            slot("In2_CLOCKA_2") = slot("In2_CLOCKA_1");
            slot("In2_CLOCKA_1") = 0.25 * std::cos(0.03 * k);
            slot("In_pos_CLOCKA_0") = 2 + x;
            slot("In_neg_CLOCKA_0") = 2 - x;
            // Each channel of the multiplexed cells its own share of the input.
            for (const char* channel : {"A", "B", "C", "D"}) {
                const double share = 1.0 - 0.125 * (*channel - 'A');
                slot(std::string("In_") + channel + "_pos_CLOCKA_0") = 2 + share * x;
                slot(std::string("In_") + channel + "_neg_CLOCKA_0") = 2 - share * x;
            }
            slot("Input1_CLOCKA_2") = slot("Input1_CLOCKA_1");
            slot("Input1_CLOCKA_1") = slot("Input1_CLOCKA_0");
            slot("Input1_CLOCKA_0") = x;
            slot("Input2_CLOCKA_2") = slot("Input2_CLOCKA_1");
            slot("Input2_CLOCKA_1") = 0.5 * std::cos(0.07 * k);
            slot("Control_CLOCKA_1") = x;
            slot("Control_CLOCKA_2") = x;
            slot("Control_CLOCKB_2") = x;
            slot("Reset_CLOCKA_2") = 2.5 * x;
            slot("Reset_CLOCKB_0") = -2.5 * x;
            const std::string text = TextOf(loop.id, in);
            ExpectSameAsText(loop.id, binding, outputs, in, text, "step " + std::to_string(k),
                             k > 0 ? &allocations : nullptr);
            ExpectSameAsText(loop.id, prepared, outputs, in, text,
                             "prepared step " + std::to_string(k), &allocations);
            for (std::size_t j = 0; j < outputs.size(); ++j)
                EXPECT_EQ(prepared.Written(j), binding.Written(j));
            for (std::size_t j = 0; j < outputs.size(); ++j) {
                if (binding.Written(j)) {
                    EXPECT_EQ(std::bit_cast<uint64_t>(prepared.Value(j)),
                              std::bit_cast<uint64_t>(binding.Value(j)))
                        << "step " << k << " " << outputs[j];
                }
            }
            for (std::size_t j = 0; j < outputs.size(); ++j)
                if (binding.Written(j)) {
                    slot(outputs[j] + "_CLOCKB_1") = slot(outputs[j] + "_CLOCKA_2");
                    slot(outputs[j] + "_CLOCKA_2") = slot(outputs[j] + "_CLOCKA_1");
                    slot(outputs[j] + "_CLOCKA_1") = binding.Value(j);
                }
        }
        EXPECT_EQ(allocations, 0) << "allocations after the first step";
    }
    // The counter sees the library's allocations: a text step makes its text.
    const long before = gAllocations.load();
    EXPECT_EQ(Exec(66, "pol=1"), "Out 3.0000000000");
    EXPECT_GT(gAllocations.load(), before);
}

// A prepared inverting gain (51, 98) whose Cout is a power of two with a normal reciprocal
// chooses a step of its own (Cout 1 another), which gives the quotient's bits for every input:
// the same gain stepped the ordinary way, on zeros of either sign, results below the normal
// range, beyond the limit and beyond the largest double, infinities, NaNs (a signaling one
// too) and drawn bit patterns. A Cout next to such a power, three times one, not normal or
// with a reciprocal that is not keeps the step of every other Cout.
TEST(NumericEntry, APowerOfTwoCoutGivesTheQuotientsBits) {
    enum Step { kDivides, kReciprocal, kUnit };
    struct Row {
        double cout;
        Step step;
    };
    const Row rows[] = {
        {1, kUnit},
        {2, kReciprocal},
        {0.5, kReciprocal},
        {-1, kReciprocal},
        {-4, kReciprocal},
        {0x1p-1022, kReciprocal}, // the least normal number: its reciprocal 2^1022
        {0x1p1022, kReciprocal},  // its reciprocal the least normal number
        {0x1p1023, kDivides},     // its reciprocal subnormal
        {0x1p-1023, kDivides},    // subnormal
        {std::nextafter(1.0, 2.0), kDivides},
        {std::nextafter(1.0, 0.0), kDivides},
        {std::nextafter(2.0, 1.0), kDivides},
        {3, kDivides},
        {0.75, kDivides},
        {-6, kDivides},
        {0, kDivides},
        {-0.0, kDivides},
        {std::numeric_limits<double>::infinity(), kDivides},
        {std::nan(""), kDivides},
    };
    const double kInf = std::numeric_limits<double>::infinity();
    std::vector<double> nodes = {0.0,     -0.0,      1.0,      -1.0,          0.625, 1.0 / 3.0,
                                 3.99999, 4.0,       4.000001, -4.000001,     1e-310, -5e-324,
                                 0x1p-1022, 1e300,   -1e300,   std::numeric_limits<double>::max(),
                                 kInf,    -kInf,     std::nan(""), -std::nan(""),
                                 std::numeric_limits<double>::signaling_NaN()};
    Draw draw(977);
    for (int k = 0; k < 400; ++k) {
        uint64_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits = bits << 16 | draw.Below(65536);
        nodes.push_back(std::bit_cast<double>(bits));
        nodes.push_back(draw.Node());
    }
    for (const int id : {51, 98}) {
        // The step of a Cout without an exact reciprocal, as a run binds it.
        const auto stepOf = [id](const Inputs& in) {
            Binding b(id, in, {"Out"});
            EXPECT_EQ(b.Prepare(in, FixedMarks(in)), 1);
            const void* state = nullptr;
            return Lib().preparedStep(b.Raw(), &state);
        };
        const SimPreparedStepProc steps[] = {
            stepOf(Inputs::Parse("In_CLOCKA_0=0.5 Cin=2 Cout=3", {})),
            stepOf(Inputs::Parse("In_CLOCKA_0=0.5 Cin=2 Cout=0.25", {})),
            stepOf(Inputs::Parse("In_CLOCKA_0=0.5 Cin=2 Cout=1", {}))};
        ASSERT_NE(steps[kDivides], steps[kReciprocal]);
        ASSERT_NE(steps[kDivides], steps[kUnit]);
        ASSERT_NE(steps[kReciprocal], steps[kUnit]);
        for (const Row& row : rows)
            for (const double cin : {2.0, -1.5, 0.1, 0x1p-1000, 1e300}) {
                SCOPED_TRACE(testing::Message() << "id " << id << " Cout " << row.cout << " ("
                                                << std::hexfloat << row.cout << ") Cin " << cin);
                Inputs in = Inputs::Parse("In_CLOCKA_0=0 Cin=0 Cout=0", {});
                in.values[1] = cin;
                in.values[2] = row.cout;
                Binding prepared(id, in, {"Out"});
                Binding ordinary(id, in, {"Out"});
                ASSERT_EQ(prepared.Prepare(in, FixedMarks(in)), 1);
                const void* state = nullptr;
                const SimPreparedStepProc step = Lib().preparedStep(prepared.Raw(), &state);
                ASSERT_NE(step, nullptr);
                EXPECT_EQ(step, steps[row.step]);
                ordinary.SetTexts(in);
                for (const double node : nodes) {
                    in.values[0] = node;
                    double out = -7.5;
                    unsigned char written = 0;
                    ASSERT_EQ(step(state, in.values.data(), &out, &written), SIM_STEP_DONE);
                    ASSERT_EQ(ordinary.Step(in), SIM_STEP_DONE);
                    EXPECT_EQ(written, 1);
                    const double quotient = ordinary.Value(0);
                    EXPECT_EQ(std::bit_cast<uint64_t>(out), std::bit_cast<uint64_t>(quotient))
                        << "In " << std::hexfloat << node << ": " << out << " against "
                        << quotient;
                }
            }
    }
}

// The outputs exact where the text has ten decimals: a third is no ten-decimal number.
TEST(NumericEntry, OutputsAreTheExactValues) {
    const Inputs in = Inputs::Parse("In_CLOCKA_0=1 Cin=1 Cout=3", {});
    Binding binding(51, in, {"Out"});
    binding.SetTexts(in);
    ASSERT_EQ(binding.Step(in), SIM_STEP_DONE);
    EXPECT_EQ(binding.Value(0), -1.0 / 3.0);
    EXPECT_EQ(TextOf(51, in), "Out -0.3333333333");
}

// An output the caller did not name makes the step say so, with the output's name (its blanks
// aside), and the named ones are written all the same; the next step with the same outputs
// says it again.
TEST(NumericEntry, AnOutputTheCallerDidNotNameIsTold) {
    const Inputs in = Inputs::Parse("In_X_CLOCKA_0=1 B=0.5 M=2", {});
    Binding other(82, in, {"Out"}); // id 82 writes "Out_Y  2.5000000000"
    other.SetTexts(in);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(other.Step(in), SIM_STEP_UNKNOWN_OUTPUT);
        EXPECT_EQ(other.Unknown(), "Out_Y");
        EXPECT_FALSE(other.Written(0));
    }
    Binding named(82, in, {"Out_Y"});
    named.SetTexts(in);
    EXPECT_EQ(named.Step(in), SIM_STEP_DONE);
    EXPECT_EQ(named.Unknown(), "");
    EXPECT_EQ(named.Value(0), 2.5);
    // Id 81 writes " LastTime ... Out ...": both found without their blanks.
    const Inputs lag = Inputs::Parse("currentSimulationTime=0.5 LastTime_CLOCKA_1=0 Tau=1", {});
    Binding lagging(81, lag, {"Out", "LastTime"});
    lagging.SetTexts(lag);
    EXPECT_EQ(lagging.Step(lag), SIM_STEP_DONE);
    EXPECT_TRUE(lagging.Written(0));
    EXPECT_EQ(lagging.Value(1), 0.5);
}

// Names that agree in their length and their first and last eight bytes (the parts a name's
// hash reads) are still told apart by every byte: the model reads the value of its own name,
// wherever the others stand, in both entries.
TEST(NumericEntry, NamesAlikeButInTheirMiddleAreToldApart) {
    const Inputs in = Inputs::Parse("currentSimXlationTime=7 currentSimulationTime=0.5 "
                                    "currentSimYlationTime=9 LastTime_CLOCKA_1=0 Tau=1",
                                    {});
    Binding binding(81, in, {"Out", "LastTime"});
    binding.SetTexts(in);
    ASSERT_EQ(binding.Step(in), SIM_STEP_DONE);
    EXPECT_EQ(binding.Value(1), 0.5);
    const auto pairs = Pairs(TextOf(81, in));
    ASSERT_EQ(pairs.size(), 2u);
    for (const auto& [label, value] : pairs)
        EXPECT_TRUE(Matches(binding.Value(label == "Out" ? 0 : 1), value)) << label;
}

// The binding keeps its own copies of the caller's names: names overwritten after the bind,
// empty and null ones between them, a name given twice (the later wins) and the outputs' names
// beside the inputs' all read as they were given.
TEST(NumericEntry, TheBindingReadsItsOwnCopiesOfTheNames) {
    std::vector<std::string> given = {"Cout", "Cin", "", "In_CLOCKA_0", "Cout"};
    std::vector<const char*> names;
    for (const std::string& n : given)
        names.push_back(n.c_str());
    names.insert(names.begin() + 3, nullptr);
    const double values[] = {100, 1, 7, 9, 2, 4}; // Out = -2 x 1 / 4
    std::string outputName = "Out";
    const char* outputs[] = {"Cin", outputName.c_str()};
    SimModelBinding* b = Lib().bind(51, names.data(), names.size(), nullptr, 0, outputs, 2);
    ASSERT_NE(b, nullptr);
    for (std::string& n : given)
        std::fill(n.begin(), n.end(), 'x');
    std::fill(outputName.begin(), outputName.end(), 'x');
    double results[2] = {0, 0};
    unsigned char written[2] = {0, 0};
    EXPECT_EQ(Lib().step(b, values, nullptr, results, written), SIM_STEP_DONE);
    EXPECT_EQ(written[0], 0);
    EXPECT_EQ(written[1], 1);
    EXPECT_EQ(results[1], -0.5);
    Lib().release(b);
}

TEST(NumericEntry, IdsWithoutAModelAndEmptyArrays) {
    for (const int id : {-1, 152, INT32_MAX, INT32_MIN})
        EXPECT_EQ(Lib().bind(id, nullptr, 0, nullptr, 0, nullptr, 0), nullptr) << id;
    EXPECT_EQ(Lib().step(nullptr, nullptr, nullptr, nullptr, nullptr), SIM_STEP_NOTHING);
    EXPECT_STREQ(Lib().unknownOutput(nullptr), "");
    Lib().release(nullptr);
    // No inputs at all: every name reads as 0, as in the text entry ("Out -3.0000000000").
    const char* out[] = {"Out"};
    double value = 0;
    unsigned char written = 0;
    SimModelBinding* b = Lib().bind(66, nullptr, 0, nullptr, 0, out, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Lib().step(b, nullptr, nullptr, &value, &written), SIM_STEP_DONE);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(value, -3.0);
    // Output names without their arrays: nothing runs.
    EXPECT_EQ(Lib().step(b, nullptr, nullptr, nullptr, nullptr), SIM_STEP_NOTHING);
    Lib().release(b);
    // A null name matches nothing: its value is not read.
    const char* names[] = {"pol", nullptr};
    const double values[] = {1, 2};
    b = Lib().bind(66, names, 2, nullptr, 0, out, 1);
    EXPECT_EQ(Lib().step(b, values, nullptr, &value, &written), SIM_STEP_DONE);
    EXPECT_EQ(value, 3.0);
    Lib().release(b);
}
