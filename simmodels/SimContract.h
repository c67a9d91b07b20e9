// The call contract that every model of KD20.sim shares: reading the inputs by exact name,
// the number conversions, the output limit and the result text. Internal to the library.
#pragma once

#include "simmodels/KD20Sim.h"
#include "simmodels/SimTable.h"

#include "foundation/KvAssert.h"

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kd20sim {

class NumericStep;

// The two input sequences of one call, never null (a null sequence from the caller is replaced
// by an empty one before a model sees it). A step of the numeric entry (SimStepModel) carries
// its bound step instead: the models then read their inputs from its arrays and write their
// outputs into them, and no text is made (InputScan and ResultText below).
struct SimCall {
    const SimNumericInputs& numeric;
    const SimTextInputs& texts;
    NumericStep* step = nullptr;
};

// Double to 64-bit integer toward zero, used as a 32-bit integer (flags, options, counters).
// A NaN or a value outside the 64-bit range gives 0, which is what the processor's
// conversion leaves in the low 32 bits; in-range values wrap to 32 bits.
inline int32_t Truncate(double value) {
    if (value > -2147483649.0 && value < 2147483648.0)
        return static_cast<int32_t>(value); // the usual flags and options
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(value > -kTwoTo63 && value < kTwoTo63))
        return 0; // NaN or beyond 64 bits
    const auto wide = static_cast<int64_t>(value);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

// Halves away from zero (value + 0.5, or value - 0.5 when negative), then truncation; values
// beyond the 32-bit range saturate, a NaN gives 0.
int32_t RoundSaturated(double value);

// Symmetric output limit: above L gives L, below -L gives -L. Ordered comparisons, so a NaN
// passes unchanged and an infinity is limited.
inline double Clamp(double value, double limit) {
    if (value > limit)
        return limit;
    if (value < -limit)
        return -limit;
    return value;
}

// "%2.*f" of a value with the given decimals (-1 means 5), independent of the process locale.
// A NaN is written "nan", an infinity "inf" or "-inf".
std::string SimValueText(double value, int precision);
// "%d" of an integer.
std::string SimIntegerText(int32_t value);

// A name that a model reads. Its length and hash are worked out when the model is compiled,
// so binding a name costs nothing at a call.
struct SimName {
    // n (at most 8) bytes from p as a little-endian number.
    static constexpr uint64_t Load(const char* p, std::size_t n) {
        if (!std::is_constant_evaluated() && n == 8 && std::endian::native == std::endian::little) {
            uint64_t word; // one load, the same number as the loop below gives
            std::memcpy(&word, p, 8);
            return word;
        }
        uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
        return v;
    }
    // A hash from the length and the first and last (up to) eight bytes: enough to tell the
    // names of a model apart, and a few operations whatever the length.
    static constexpr uint32_t Hash(const char* text, std::size_t length) {
        const std::size_t n = length < 8 ? length : 8;
        const uint64_t head = Load(text, n);
        const uint64_t tail = Load(text + length - n, n);
        const uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ length;
        return static_cast<uint32_t>(h ^ (h >> 29) ^ (h >> 47));
    }

    SimName() = default; // storage only; never bound

    template <std::size_t N>
    consteval SimName(const char (&literal)[N])
        : text(literal), length(static_cast<uint32_t>(N - 1)), hash(Hash(literal, N - 1)) {}

    const char* text;
    uint32_t length;
    uint32_t hash;
};

// One model bound to a caller's names for the numeric entry (SimBindModel): the caller's
// numeric and text input names and its output names, each in the caller's order, and the
// arrays of the step in progress.
//
// A model reads its inputs in the same order at every step, so the k-th name it reads is
// resolved once (to the caller's index of the last entry of that name, or none) and checked at
// later steps by the address of the model's name literal only; outputs likewise. A model that
// reads another name at some position (a branch taken on an input) has that position resolved
// again, by name, and goes on correctly.
class NumericStep {
public:
    NumericStep(const char* const* numericNames, std::size_t numericCount,
                const char* const* textNames, std::size_t textCount, const char* const* outputNames,
                std::size_t outputCount);
    // It keeps the addresses of its own lists.
    NumericStep(const NumericStep&) = delete;
    NumericStep& operator=(const NumericStep&) = delete;

    // The arrays of the next step; the written flags are cleared. False when an array that the
    // names call for is missing.
    bool Begin(const double* values, const char* const* texts, double* outputs,
               unsigned char* written);

    double Number(const SimName& name) {
        const std::size_t k = cursor_++;
        if (k < inputCount_ && inputSlots_[k].text == name.text)
            return *inputSlots_[k].value;
        return NumberAt(k, name);
    }
    std::string_view Text(const SimName& name);
    // An output of the model under its label (blanks around it are the text form's); an
    // output that the caller did not name is remembered as unknown.
    void Output(std::string_view label, double value) {
        const std::size_t j = outputCursor_++;
        int32_t index;
        if (j < outputCount_ && outputSlots_[j].label == label.data() &&
            outputSlots_[j].length == label.size())
            index = outputSlots_[j].index;
        else
            index = OutputAt(j, label);
        if (index >= 0) {
            outputValues_[index] = value;
            written_[index] = 1;
        } else {
            NoteUnknown(label);
        }
    }
    // The model produced a result (its text would not be empty).
    void MarkRan() { ran_ = true; }
    bool Ran() const { return ran_; }
    // The first output of the step that the caller did not name, or empty.
    const std::string& UnknownOutput() const { return unknown_; }
    bool HasUnknownOutput() const { return !unknown_.empty(); }

    // The caller's index of the last entry of a numeric input, text input or output of that
    // name (an output's blanks aside), or -1.
    int32_t NumericIndex(std::string_view name) const;
    int32_t TextIndex(std::string_view name) const;
    int32_t OutputIndex(std::string_view label) const;
    // The same for a model's own name (its hash worked out already).
    int32_t NumericIndex(const SimName& name) const {
        return LastIndexOf(numericNames_, name.text, name.length, name.hash);
    }
    int32_t TextIndex(const SimName& name) const {
        return LastIndexOf(textNames_, name.text, name.length, name.hash);
    }
    std::size_t NumericCount() const { return numericNames_.count; }
    std::size_t OutputCount() const { return outputNames_.count; }

private:
    struct InputSlot {
        const char* text; // the model's name literal at this position
        int32_t index;    // the caller's entry, -1 when it has none
        bool isText;
        const double* value; // a number's value in the step's array (0 when it has none)
    };
    struct OutputSlot {
        const char* label;
        std::size_t length;
        int32_t index; // the caller's output, -1 when it did not name it
    };
    static const double kNoValue;
    const double* ValueOf(int32_t index) const; // into the step's array, or kNoValue
    double NumberAt(std::size_t k, const SimName& name);
    int32_t Resolve(std::size_t k, const SimName& name, bool isText);
    int32_t OutputAt(std::size_t j, std::string_view label);
    void NoteUnknown(std::string_view label);

    // One of the three lists of the caller's names: its length and its place among them.
    struct Names {
        std::size_t count = 0;
        uint32_t id = 0; // 0, 1, 2 in that order
    };
    // A copy of a caller's name (one that is not empty), with its hash (SimName's), its list
    // and its index in the list.
    struct NameCopy {
        const char* text;
        uint32_t length;
        uint32_t hash;
        uint32_t list;
        int32_t index;
    };
    int32_t LastIndexOf(const Names& list, const char* text, std::size_t length,
                        uint32_t hash) const;
    int32_t LastIndexOf(const Names& list, std::string_view name) const {
        return LastIndexOf(list, name.data(), name.size(),
                           SimName::Hash(name.data(), name.size()));
    }

    // The copies of the names that are not empty, then a table of them by list and hash (open
    // addressing, each entry the copy's place + 1, 0 for none; of a name listed more than once
    // it holds the last entry), in one block; their bytes in another.
    std::unique_ptr<std::byte[]> block_;
    std::unique_ptr<char[]> nameBytes_;
    NameCopy* names_ = nullptr;
    uint32_t* table_ = nullptr;
    std::size_t tableMask_ = 0;
    Names numericNames_, textNames_, outputNames_;
    std::vector<InputSlot> inputs_;
    std::vector<OutputSlot> outputs_;
    // The two lists' storage and length as the step reads them (kept with the lists).
    InputSlot* inputSlots_ = nullptr;
    std::size_t inputCount_ = 0;
    OutputSlot* outputSlots_ = nullptr;
    std::size_t outputCount_ = 0;
    const double* values_ = nullptr;
    const char* const* texts_ = nullptr;
    double* outputValues_ = nullptr;
    unsigned char* written_ = nullptr;
    std::size_t cursor_ = 0, outputCursor_ = 0;
    bool ran_ = false;
    std::string unknown_;
};

// Binds the names that a model reads to its locals and walks the inputs once.
//
//     double in0 = 0, cin = 0; int ph = 0;
//     InputScan(call).Num("In_CLOCKA_0", in0).Num("Cin", cin).Flag("CLOCKAPHASE1", ph).Run();
//
// Every entry of the numeric sequence is compared, exactly and case-sensitively, with every
// bound name; a match stores the value (truncated for a flag or option), so the last
// occurrence of a name wins. Texts are bound the same way with Text(). On a step of the numeric
// entry each name takes its value from the bound step at once and Run() has nothing to do.
class InputScan {
public:
    explicit InputScan(const SimCall& call) : call_(call), step_(call.step) {
        if (!step_)
            heads_.fill(kNone);
    }

    InputScan& Num(const SimName& name, double& target) {
        if (step_) {
            target = step_->Number(name);
            return *this;
        }
        target = 0.0;
        return Add(name, kNumber, &target);
    }
    InputScan& Flag(const SimName& name, int& target) {
        if (step_) {
            target = Truncate(step_->Number(name));
            return *this;
        }
        target = 0;
        return Add(name, kFlag, &target);
    }
    InputScan& Text(const SimName& name, std::string_view& target) {
        if (step_) {
            target = step_->Text(name);
            return *this;
        }
        target = {};
        return Add(name, kText, &target);
    }
    void Run() {
        if (!step_)
            Scan();
    }

private:
    // Plain data, so that the table costs nothing to set up per call.
    struct Slot {
        SimName name; // a copy: the caller's SimName may be a temporary
        uint8_t kind; // kNumber, kFlag or kText
        uint8_t next; // the next slot in the same bucket, or kNone
        void* target;
    };
    enum : uint8_t { kNumber, kFlag, kText };
    static constexpr std::size_t kMaxSlots = 48;
    static constexpr uint8_t kNone = 0xFF;
    // Bound names are bucketed by hash: an input name is hashed once and compared byte by
    // byte only with a bound name of the same hash and length.
    static constexpr std::size_t kBuckets = 64;

    InputScan& Add(const SimName& name, uint8_t kind, void* target) {
        KV_ASSERT(count_ < kMaxSlots);
        const std::size_t bucket = name.hash % kBuckets;
        slots_[count_] = {name, kind, heads_[bucket], target};
        heads_[bucket] = static_cast<uint8_t>(count_);
        ++count_;
        return *this;
    }
    const Slot* Match(const char* name) const;
    void Scan();

    const SimCall& call_;
    NumericStep* const step_; // the numeric entry's step, null for the text entry
    Slot slots_[kMaxSlots];
    std::array<uint8_t, kBuckets> heads_; // filled for the text entry only
    std::size_t count_ = 0;
};

// Builds a result text: "label value" for the first output, " label value" for every further
// one, values at 10 decimals. On a step of the numeric entry the outputs go to the bound step
// as they are and the text stays empty.
class ResultText {
public:
    explicit ResultText(const SimCall& call) : step_(call.step) {
        if (step_)
            step_->MarkRan();
        else
            text_.reserve(96);
    }

    ResultText& Value(std::string_view label, double value) {
        if (step_)
            step_->Output(label, value);
        else
            AppendValue(label, value);
        return *this;
    }
    ResultText& Integer(std::string_view label, int32_t value) {
        if (step_)
            step_->Output(label, static_cast<double>(value));
        else
            AppendInteger(label, value);
        return *this;
    }
    // A piece of text written exactly as it stands (the few models whose text breaks the usual
    // blanks, or writes a number in another form), and the output it stands for, if any.
    ResultText& Literal(std::string_view text) {
        if (!step_)
            text_ += text;
        return *this;
    }
    ResultText& Literal(std::string_view text, std::string_view label, double value) {
        if (step_)
            step_->Output(label, value);
        else
            text_ += text;
        return *this;
    }
    // The label exactly as given (no blanks added), then the value at 10 decimals.
    ResultText& LiteralValue(std::string_view label, double value);
    std::string Take() { return std::move(text_); }

private:
    void Label(std::string_view label);
    void AppendValue(std::string_view label, double value);
    void AppendInteger(std::string_view label, int32_t value);

    NumericStep* step_;
    std::string text_;
};

// One model step: the two input sequences to the result text (empty: the model did not run).
using SimModel = std::string (*)(const SimCall& call);

// ---- prepared models ---------------------------------------------------------------------
//
// A caller of the numeric entry that keeps some numeric inputs at the same value from step to
// step (a CAM's parameters), and every text (its netlist, its table), says so once
// (SimPrepareModel). A model with a prepared form then works out everything that depends only
// on those inputs (its coefficients, its options, where each input and output sits in the
// caller's arrays) into a small state, and each later step reads the other inputs by index
// and does only the arithmetic, with the same operations in the same order as its ordinary
// step, so the outputs are the same to the bit. A model without a prepared form, or one
// whose preparation does not fit the caller's names, steps the ordinary way.

// The entries of one prepared step: the step itself, and the same step handing the caller's
// first two outputs back (SimPreparedPairStep) for a caller that named two outputs or more, and
// for one that named one.
struct PreparedEntries {
    SimPreparedStepProc step = nullptr;
    SimPreparedPairProc pair = nullptr;
    SimPreparedPairProc single = nullptr;
};

// What a prepared form reads at its preparation: the caller's names and the values of that
// moment. It refuses (Ok() false) when the model would take as fixed an input that the caller
// gives but does not keep fixed, or write an output that the caller did not name.
class Preparation {
public:
    // `room` is the binding's storage for what does not fit a state (a decoded table), kept
    // until the binding is prepared again or released; null: there is none.
    Preparation(const NumericStep& names, const double* values, const char* const* texts,
                const unsigned char* fixed, std::vector<double>* room = nullptr)
        : names_(names), values_(values), texts_(texts), fixed_(fixed), room_(room) {}

    // A fixed input's value; a name the caller does not give reads as 0, as at a step.
    double Fixed(const SimName& name) {
        const int32_t i = names_.NumericIndex(name);
        if (i < 0)
            return 0.0;
        if (!fixed_ || !fixed_[i])
            ok_ = false;
        return values_[i];
    }
    int FixedFlag(const SimName& name) { return Truncate(Fixed(name)); }
    // The caller's index of an input that changes from step to step (-1: it reads as 0).
    // The prepared step reads the inputs of these indices and no others.
    int32_t Varying(const SimName& name) {
        const int32_t i = names_.NumericIndex(name);
        if (i < 0)
            missing_ = true;
        else if (reads_)
            (*reads_)[static_cast<std::size_t>(i)] = 1;
        return i;
    }
    // Whether the caller gives every varying input asked so far: then no index a prepared
    // step reads is -1, and a step chosen for that case reads them unchecked (At<true>).
    bool EveryVaryingGiven() const { return !missing_; }
    // Where Varying marks the inputs it gives (one flag per numeric input); null: nowhere.
    void RecordReads(std::vector<unsigned char>* reads) { reads_ = reads; }
    // A text (texts are fixed for the binding's life); a name the caller does not give, or
    // gives without a value, reads as the empty text.
    std::string_view Text(const SimName& name) const {
        const int32_t i = names_.TextIndex(name);
        if (i < 0 || !texts_ || !texts_[i])
            return {};
        return texts_[i];
    }
    // The entries of a table text, decoded into the binding's room (one table per model); it
    // refuses when there is no room or the text is longer than any table.
    SimTableEntries Table(std::string_view text) {
        SimTableEntries entries{nullptr, 0, 0, 0.0};
        if (!room_ || roomTaken_ || !DecodeSimTable(text, *room_, entries))
            ok_ = false;
        roomTaken_ = true;
        return entries;
    }
    // The caller's index of an output the model writes.
    int32_t Output(std::string_view label) {
        const int32_t j = names_.OutputIndex(label);
        if (j < 0)
            ok_ = false;
        else if (j < 64)
            taken_ |= uint64_t{1} << j;
        return j;
    }
    bool Ok() const { return ok_; }
    // Said by a form whose step, whichever it chose, writes every output it took through
    // Output at every step, whatever the varying inputs, and always gives a result.
    void WritesEveryOutput() { claimsEvery_ = true; }
    // Whether the step writes every output the caller named at every step: the form says so
    // and took each of them (a name the caller gives twice reads as its last entry, so the
    // first is never written; more than 64 outputs are not told).
    bool WritesEvery() const {
        const std::size_t n = names_.OutputCount();
        if (!claimsEvery_ || !ok_ || n > 64)
            return false;
        return taken_ == (n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1);
    }
    // A step of the model's chosen for what the preparation found (its options, whether every
    // varying input is given), in place of the form's general step; its step null: the general
    // one.
    void UseStep(const PreparedEntries& step) { step_ = step; }
    const PreparedEntries& ChosenStep() const { return step_; }

private:
    const NumericStep& names_;
    const double* values_;
    const char* const* texts_;
    const unsigned char* fixed_;
    std::vector<double>* room_;
    std::vector<unsigned char>* reads_ = nullptr;
    PreparedEntries step_{};
    uint64_t taken_ = 0; // the outputs taken, one bit each
    bool claimsEvery_ = false;
    bool roomTaken_ = false;
    bool missing_ = false;
    bool ok_ = true;
};

// An input of a prepared step: the caller's value, or 0 for a name it does not give. A step
// chosen where the caller gives every varying input (Given) reads the value without the test.
template <bool Given = false>
inline double At(const double* values, int32_t index) {
    if constexpr (Given)
        return values[index];
    else
        return index >= 0 ? values[index] : 0.0;
}
// An output of a prepared step (its index is one the caller named).
inline void Put(double* outputs, unsigned char* written, int32_t index, double value) {
    outputs[index] = value;
    written[index] = 1;
}
// Two outputs that the caller named at consecutive places, first and first + 1: both values in
// one store and both flags in another, so that a caller that reads the two back together
// reads them from that one store, without waiting for two to reach memory.
inline void PutPair(double* outputs, unsigned char* written, int32_t first, double a, double b) {
#if defined(__SSE2__)
    _mm_storeu_pd(outputs + first, _mm_set_pd(b, a));
#else
    outputs[first] = a;
    outputs[first + 1] = b;
#endif
    constexpr uint16_t kBoth = 0x0101; // a 1 in each byte, whatever the byte order
    std::memcpy(written + first, &kBoth, sizeof kBoth);
}

// Where a prepared step of a form that takes either (a static `Run(state, values, out)` over
// an `Out&` with these two members) puts its outputs: the caller's arrays, as Put and PutPair
// above ...
struct OutputArrays {
    double* outputs;
    unsigned char* written;
    void Put(int32_t index, double value) const { kd20sim::Put(outputs, written, index, value); }
    void PutPair(int32_t first, double a, double b) const {
        kd20sim::PutPair(outputs, written, first, a, b);
    }
};
// ... or the caller's outputs 0 and 1 kept as values, to be handed back in registers, and the
// others in the arrays. (Which of the form's outputs the caller named first is fixed at the
// preparation, so each test below takes the same way at every step.)
struct LeadingPair {
    double* outputs;
    unsigned char* written;
    SimPreparedPair pair{0.0, 0.0};
    void Put(int32_t index, double value) {
        if (index == 0)
            pair.first = value;
        else if (index == 1)
            pair.second = value;
        else
            kd20sim::Put(outputs, written, index, value);
    }
    void PutPair(int32_t first, double a, double b) {
        if (first == 0) {
            pair = {a, b};
        } else if (first >= 2) {
            kd20sim::PutPair(outputs, written, first, a, b);
        } else {
            Put(first, a);
            Put(first + 1, b);
        }
    }
};

// The room of a prepared state.
inline constexpr std::size_t kPreparedStateBytes = 320;

// A model's prepared form: prepare fills the state (false: the model steps the ordinary way),
// step runs one step from it (the written flags were cleared before) and tells whether the
// model gave a result (SIM_STEP_DONE or SIM_STEP_NOTHING).
struct PreparedModel {
    bool (*prepare)(Preparation& preparation, void* state);
    PreparedEntries step;
};

// The entry of one prepared step over its state.
template <typename State, bool (*Step)(const State&, const double*, double*, unsigned char*)>
int PreparedEntry(const void* state, const double* values, double* outputs,
                  unsigned char* written) {
    return Step(*static_cast<const State*>(state), values, outputs, written)
               ? int{SIM_STEP_DONE}
               : int{SIM_STEP_NOTHING};
}
// Its pair entry (for a step that writes every output): the step, then outputs 0 and 1 (or 0
// alone, kTwo false) read back.
template <typename State, bool (*Step)(const State&, const double*, double*, unsigned char*),
          bool kTwo>
SimPreparedPair PreparedPairEntry(const void* state, const double* values, double* outputs,
                                  unsigned char* written) {
    Step(*static_cast<const State*>(state), values, outputs, written);
    return {outputs[0], kTwo ? outputs[1] : 0.0};
}
template <typename State, bool (*Step)(const State&, const double*, double*, unsigned char*)>
constexpr PreparedEntries EntriesOf() {
    return {&PreparedEntry<State, Step>, &PreparedPairEntry<State, Step, true>,
            &PreparedPairEntry<State, Step, false>};
}

// A form whose step runs over either kind of output (OutputArrays, LeadingPair): its pair
// entry keeps outputs 0 and 1 in registers from the arithmetic to the caller.
template <typename F>
concept RunsOverOutputs = requires(const typename F::State& state, const double* values,
                                   OutputArrays& arrays, LeadingPair& pair) {
    { F::Run(state, values, arrays) } -> std::same_as<bool>;
    { F::Run(state, values, pair) } -> std::same_as<bool>;
};
template <typename F>
int FormEntry(const void* state, const double* values, double* outputs, unsigned char* written) {
    OutputArrays out{outputs, written};
    return F::Run(*static_cast<const typename F::State*>(state), values, out)
               ? int{SIM_STEP_DONE}
               : int{SIM_STEP_NOTHING};
}
template <typename F>
SimPreparedPair FormPairEntry(const void* state, const double* values, double* outputs,
                              unsigned char* written) {
    LeadingPair out{outputs, written};
    F::Run(*static_cast<const typename F::State*>(state), values, out);
    return out.pair;
}
// The entries of Form F: over Run where it has one, else over its Step.
template <typename F>
constexpr PreparedEntries FormEntries() {
    if constexpr (RunsOverOutputs<F>)
        return {&FormEntry<F>, &FormPairEntry<F>, &FormPairEntry<F>};
    else
        return EntriesOf<typename F::State, &F::Step>();
}

template <typename State>
constexpr void CheckPreparedState() {
    static_assert(sizeof(State) <= kPreparedStateBytes && alignof(State) <= alignof(double));
    static_assert(std::is_trivially_copyable_v<State> && std::is_trivially_destructible_v<State>);
}

// A prepared form over a state type of its own.
template <typename State, bool (*Prepare)(Preparation&, State&),
          bool (*Step)(const State&, const double*, double*, unsigned char*)>
constexpr PreparedModel MakePreparedModel() {
    CheckPreparedState<State>();
    return {
        [](Preparation& p, void* state) { return Prepare(p, *::new (state) State{}) && p.Ok(); },
        EntriesOf<State, Step>()};
}

// A prepared form whose step comes in two: Step<false> tests each index it reads, Step<true>
// (chosen where the caller gives every varying input) does not.
template <typename State, bool (*Prepare)(Preparation&, State&),
          bool (*Checked)(const State&, const double*, double*, unsigned char*),
          bool (*Unchecked)(const State&, const double*, double*, unsigned char*)>
constexpr PreparedModel MakeGivenPreparedModel() {
    CheckPreparedState<State>();
    return {[](Preparation& p, void* state) {
                if (!Prepare(p, *::new (state) State{}) || !p.Ok())
                    return false;
                if (p.EveryVaryingGiven())
                    p.UseStep(EntriesOf<State, Unchecked>());
                return true;
            },
            EntriesOf<State, Checked>()};
}

// The entry of Form<Flags...>::Step for the flags found at a preparation, each a template
// argument of the step, so that a step does not test again what the preparation fixed:
//     p.UseStep(SelectedStep<BiquadForm>(p.EveryVaryingGiven(), plan.hq, plan.correct));
// where Form<Flags...> names its State and a static Step over it (or a static Run over
// either kind of output, RunsOverOutputs).
template <template <bool...> class Form, bool... Chosen>
PreparedEntries SelectedStep() {
    using F = Form<Chosen...>;
    CheckPreparedState<typename F::State>();
    return FormEntries<F>();
}
template <template <bool...> class Form, bool... Chosen, typename... Rest>
PreparedEntries SelectedStep(bool flag, Rest... rest) {
    return flag ? SelectedStep<Form, Chosen..., true>(rest...)
                : SelectedStep<Form, Chosen..., false>(rest...);
}

} // namespace kd20sim
