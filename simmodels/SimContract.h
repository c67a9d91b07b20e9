// The call contract that every model of KD20.sim shares: reading the inputs by exact name,
// the number conversions, the output limit and the result text. Internal to the library.
#pragma once

#include "simmodels/KD20Sim.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kd20sim {

// The two input sequences of one call, never null (a null sequence from the caller is replaced
// by an empty one before a model sees it).
struct SimCall {
    const SimNumericInputs& numeric;
    const SimTextInputs& texts;
};

// Double to 64-bit integer toward zero, used as a 32-bit integer (flags, options, counters).
// A NaN or a value outside the 64-bit range gives 0, which is what the processor's
// conversion leaves in the low 32 bits; in-range values wrap to 32 bits.
int32_t Truncate(double value);

// Halves away from zero (value + 0.5, or value - 0.5 when negative), then truncation; values
// beyond the 32-bit range saturate, a NaN gives 0.
int32_t RoundSaturated(double value);

// Symmetric output limit: above L gives L, below -L gives -L. Ordered comparisons, so a NaN
// passes unchanged and an infinity is limited.
inline double Clamp(double value, double limit)
{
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

// Binds the names that a model reads to its locals and walks the inputs once.
//
//     double in0 = 0, cin = 0; int ph = 0;
//     InputScan(call).Num("In_CLOCKA_0", in0).Num("Cin", cin).Flag("CLOCKAPHASE1", ph).Run();
//
// Every entry of the numeric sequence is compared, exactly and case-sensitively, with every
// bound name; a match stores the value (truncated for a flag or option), so the last
// occurrence of a name wins. Texts are bound the same way with Text().
class InputScan {
public:
    explicit InputScan(const SimCall& call) : call_(call) {}

    InputScan& Num(std::string_view name, double& target);
    InputScan& Flag(std::string_view name, int& target);
    InputScan& Text(std::string_view name, std::string_view& target);
    void Run();

private:
    // Plain data, so that the table costs nothing to set up per call.
    struct Slot {
        const char* name;
        uint32_t length;
        uint8_t kind; // kNumber, kFlag or kText
        uint8_t next; // the next slot in the same bucket, or kNone
        void* target;
    };
    enum : uint8_t { kNumber, kFlag, kText };
    static constexpr std::size_t kMaxSlots = 48;
    static constexpr uint8_t kNone = 0xFF;
    // Bound names are bucketed by their first two bytes, so an input name is compared only
    // with the few bound names that begin like it, and never needs a strlen.
    static constexpr std::size_t kBuckets = 64;
    static std::size_t Bucket(unsigned a, unsigned b) { return (a * 31u + b) % kBuckets; }
    // Of an input name (NUL-terminated; the second byte is read only after a first one).
    static std::size_t Bucket(const char* name)
    {
        const auto a = static_cast<unsigned char>(name[0]);
        return Bucket(a, a ? static_cast<unsigned char>(name[1]) : 0u);
    }

    InputScan& Add(std::string_view name, uint8_t kind, void* target);
    const Slot* Match(const char* name) const;

    const SimCall& call_;
    Slot slots_[kMaxSlots];
    std::array<uint8_t, kBuckets> heads_ = Empty();
    std::size_t count_ = 0;

    static constexpr std::array<uint8_t, kBuckets> Empty()
    {
        std::array<uint8_t, kBuckets> heads{};
        heads.fill(kNone);
        return heads;
    }
};

// Builds a result text: "label value" for the first output, " label value" for every further
// one, values at 10 decimals.
class ResultText {
public:
    ResultText() { text_.reserve(96); }

    ResultText& Value(std::string_view label, double value);
    ResultText& Integer(std::string_view label, int32_t value);
    std::string Take() { return std::move(text_); }

private:
    void Label(std::string_view label);

    std::string text_;
};

// One model step: the two input sequences to the result text (empty: the model did not run).
using SimModel = std::string (*)(const SimCall& call);

} // namespace kd20sim
