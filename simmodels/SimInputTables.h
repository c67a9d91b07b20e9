// A model described by the table of the inputs it reads and the outputs it writes, with one
// step function over a plain struct of those inputs. The ordinary step reads the table by name
// (InputScan) and writes the outputs under their labels (ResultText); the prepared form reads
// the parameters once, works out what depends on them only, and at each step loads the varying
// inputs by index into a copy of that struct. Both run the same step function on the same
// struct, so their outputs are the same to the bit. Internal to the library.
//
// A model M gives:
//     using In = ...;                                   // every input, and what Derive adds
//     static constexpr InputField<In> kInputs[] = {...};
//     static constexpr OutputField kOutputs[] = {...};  // in the order the text writes them
//     static void Derive(In&);                 // from the parameters only (may do nothing)
//     static unsigned Step(const In&, double* out); // the outputs written, bit j for output j
//                                                   // (0: the model gives no result)
// and may give
//     static unsigned Possible(const In&);     // the outputs a step can write, from the
//                                              // parameters (without it: every output)
#pragma once

#include "simmodels/SimContract.h"

#include "foundation/KvAssert.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <iterator>
#include <string_view>
#include <utility>

namespace kd20sim {

// Whether an input changes from step to step: a node's sample (NAME_CLOCKx_k), a clock phase,
// time zero or the time. Every other input is a parameter, which a prepared form takes as
// fixed (and refuses to prepare when the caller does not keep it fixed).
constexpr bool VaryingInputName(std::string_view name) {
    return name.find("_CLOCK") != std::string_view::npos ||
           name.find("PHASE1") != std::string_view::npos || name == "TZERO" ||
           name == "currentSimulationTime";
}

// One input of a table: a number, a flag (truncated to an integer) or a text (fixed for the
// binding's life), and the member it fills.
template <typename In>
struct InputField {
    SimName name;
    double In::*number;
    int In::*flag;
    std::string_view In::*text;
    bool varying;
};

template <typename In>
constexpr InputField<In> NumberInput(SimName name, double In::*member) {
    return {name, member, nullptr, nullptr, VaryingInputName({name.text, name.length})};
}
template <typename In>
constexpr InputField<In> FlagInput(SimName name, int In::*member) {
    return {name, nullptr, member, nullptr, VaryingInputName({name.text, name.length})};
}
template <typename In>
constexpr InputField<In> TextInput(SimName name, std::string_view In::*member) {
    return {name, nullptr, nullptr, member, false};
}

// The fields of two tables one after the other.
template <typename In, std::size_t A, std::size_t B>
constexpr std::array<InputField<In>, A + B> Concat(const std::array<InputField<In>, A>& a,
                                                   const std::array<InputField<In>, B>& b) {
    std::array<InputField<In>, A + B> joined{};
    for (std::size_t i = 0; i < A; ++i)
        joined[i] = a[i];
    for (std::size_t i = 0; i < B; ++i)
        joined[A + i] = b[i];
    return joined;
}

// One output: its label as the text writes it, and the form of its value.
enum class OutputForm : uint8_t {
    kValue,   // "label value" with the usual blanks, 10 decimals
    kInteger, // the same with an integer
    kLiteral, // the label exactly as given, then the value at 10 decimals
    kText,    // `text` exactly as given, for the output `label` of a fixed value
    kBare,    // `text` exactly as given, and no output (the model ran all the same)
};
struct OutputField {
    std::string_view label;
    OutputForm form = OutputForm::kValue;
    std::string_view text = {};
};

namespace tables {

template <typename M>
constexpr std::size_t kInputCount = std::size(M::kInputs);
template <typename M>
constexpr std::size_t kOutputCount = std::size(M::kOutputs);

// Whether a table reads a text (only then are text members written).
template <typename M>
constexpr bool HasText() {
    for (const auto& f : M::kInputs)
        if (f.text != nullptr)
            return true;
    return false;
}
template <typename M>
constexpr bool kHasText = HasText<M>();

template <typename M>
constexpr std::size_t VaryingCount() {
    std::size_t n = 0;
    for (const auto& f : M::kInputs)
        n += f.varying ? 1 : 0;
    return n;
}
template <typename M>
constexpr std::size_t kVaryingCount = VaryingCount<M>();

// The positions in kInputs of the varying inputs, in table order.
template <typename M>
constexpr auto VaryingPositions() {
    std::array<std::size_t, kVaryingCount<M> == 0 ? 1 : kVaryingCount<M>> at{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < kInputCount<M>; ++i)
        if (M::kInputs[i].varying)
            at[n++] = i;
    return at;
}
template <typename M>
constexpr auto kVaryingPositions = VaryingPositions<M>();

template <typename M>
unsigned PossibleOutputs(const typename M::In& in) {
    if constexpr (requires { M::Possible(in); })
        return M::Possible(in);
    else
        return (1u << kOutputCount<M>)-1u;
}

// The prepared state: the inputs with the parameters filled in and derived, where each varying
// input and each output sits in the caller's arrays.
template <typename M>
struct Plan {
    typename M::In in;
    int32_t input[kVaryingCount<M> == 0 ? 1 : kVaryingCount<M>];
    int32_t output[kOutputCount<M>];
    unsigned possible; // the outputs a step may write (bit j for output j), bare ones aside
};

// The outputs that a step writes into the caller's arrays: every one but the bare texts.
template <typename M>
constexpr unsigned StoredOutputs() {
    unsigned mask = 0;
    for (std::size_t j = 0; j < kOutputCount<M>; ++j)
        if (M::kOutputs[j].form != OutputForm::kBare)
            mask |= 1u << j;
    return mask;
}
template <typename M>
constexpr unsigned kStoredOutputs = StoredOutputs<M>();

template <typename M>
bool Prepare(Preparation& p, Plan<M>& plan) {
    std::size_t k = 0;
    for (const auto& f : M::kInputs) {
        if (f.varying)
            plan.input[k++] = p.Varying(f.name);
        else if (f.number)
            plan.in.*f.number = p.Fixed(f.name);
        else if (f.flag)
            plan.in.*f.flag = p.FixedFlag(f.name);
        else if constexpr (kHasText<M>)
            plan.in.*f.text = p.Text(f.name);
    }
    M::Derive(plan.in);
    plan.possible = PossibleOutputs<M>(plan.in) & kStoredOutputs<M>;
    for (std::size_t j = 0; j < kOutputCount<M>; ++j)
        plan.output[j] = (plan.possible >> j) & 1u ? p.Output(M::kOutputs[j].label) : -1;
    return true;
}

template <typename M, std::size_t K, bool Given>
inline void Load(typename M::In& in, const double* values, int32_t index) {
    constexpr InputField<typename M::In> f = M::kInputs[kVaryingPositions<M>[K]];
    if constexpr (f.number != nullptr)
        in.*f.number = At<Given>(values, index);
    else
        in.*f.flag = Truncate(At<Given>(values, index));
}

// Output J of a step, where the step wrote it: one test per output, none for a bare one.
template <typename M, std::size_t J>
inline void Store(const Plan<M>& plan, unsigned mask, const double* out, double* outputs,
                  unsigned char* written) {
    if constexpr (((kStoredOutputs<M> >> J) & 1u) != 0) {
        if ((mask >> J) & 1u)
            Put(outputs, written, plan.output[J], out[J]);
    }
}

// The prepared step, inlined into the prepared form's entry so that a step is one call. The
// model's step writes every output that its mask names, which the compiler cannot see through
// the mask: it would warn of the outputs left unwritten.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Given: the caller gives every varying input, so no index is -1.
template <typename M, bool Given>
[[gnu::always_inline]] inline bool Step(const Plan<M>& plan, const double* values, double* outputs,
                                        unsigned char* written) {
    typename M::In in = plan.in;
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        (Load<M, K, Given>(in, values, plan.input[K]), ...);
    }(std::make_index_sequence<kVaryingCount<M>>());
    double out[kOutputCount<M>];
    const unsigned mask = M::Step(in, out);
    // Possible() named every output a step writes.
    KV_ASSERT((mask & kStoredOutputs<M> & ~plan.possible) == 0);
    [&]<std::size_t... J>(std::index_sequence<J...>) {
        (Store<M, J>(plan, mask, out, outputs, written), ...);
    }(std::make_index_sequence<kOutputCount<M>>());
    return mask != 0;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace tables

// The ordinary step of a model of a table.
template <typename M>
std::string TableStep(const SimCall& call) {
    typename M::In in{};
    InputScan scan(call);
    for (const auto& f : M::kInputs) {
        if (f.number)
            scan.Num(f.name, in.*f.number);
        else if (f.flag)
            scan.Flag(f.name, in.*f.flag);
        else if constexpr (tables::kHasText<M>)
            scan.Text(f.name, in.*f.text);
    }
    scan.Run();
    M::Derive(in);
    double out[tables::kOutputCount<M>];
    const unsigned mask = M::Step(in, out);
    if (mask == 0)
        return {};
    ResultText result(call);
    for (std::size_t j = 0; j < tables::kOutputCount<M>; ++j) {
        if (!((mask >> j) & 1u))
            continue;
        const OutputField& o = M::kOutputs[j];
        switch (o.form) {
        case OutputForm::kValue:
            result.Value(o.label, out[j]);
            break;
        case OutputForm::kInteger:
            result.Integer(o.label, static_cast<int32_t>(out[j]));
            break;
        case OutputForm::kLiteral:
            result.LiteralValue(o.label, out[j]);
            break;
        case OutputForm::kText:
            result.Literal(o.text, o.label, out[j]);
            break;
        case OutputForm::kBare:
            result.Literal(o.text);
            break;
        }
    }
    return result.Take();
}

// The prepared form of a model of a table.
template <typename M>
inline constexpr PreparedModel kTablePrepared =
    MakeGivenPreparedModel<tables::Plan<M>, tables::Prepare<M>, tables::Step<M, false>,
                           tables::Step<M, true>>();

} // namespace kd20sim
