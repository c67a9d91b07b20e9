#include "simmodels/SimContract.h"

#include "foundation/KvAssert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace kd20sim {

int32_t RoundSaturated(double value) {
    if (std::isnan(value))
        return 0;
    const double shifted = value >= 0 ? value + 0.5 : value - 0.5;
    if (shifted >= 2147483647.0)
        return INT32_MAX;
    if (shifted <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(shifted);
}

namespace {

// "%.10f" of a finite value below 1e9 in magnitude, exactly as printf rounds it (the exact
// binary value to nearest, ties to even), without the general conversion. The value is
// m * 2^e; times 10^10 it is m * 5^10 * 2^(e + 10), which fits 128 bits. Returns null when the
// value is out of this range.
char* FixedTenDecimals(char* buffer, double value) {
    if (!(std::fabs(value) < 1e9))
        return nullptr;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    if (biased != 0)
        mantissa |= uint64_t{1} << 52;
    const int exponent = (biased == 0 ? 1 : biased) - 1075;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 9765625u; // 5^10
    const int shift = -(exponent + 10); // always positive below 1e9
    uint64_t q = 0;
    if (shift <= 0) {
        q = static_cast<uint64_t>(scaled << -shift);
    } else if (shift < 128) {
        unsigned __int128 quotient = scaled >> shift;
        const unsigned __int128 rest = scaled - (quotient << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (quotient & 1) != 0))
            ++quotient;
        q = static_cast<uint64_t>(quotient);
    }
    char* p = buffer;
    if (negative)
        *p++ = '-';
    constexpr uint64_t kScale = 10000000000ull;
    p = std::to_chars(p, p + 24, q / kScale).ptr;
    *p++ = '.';
    uint64_t fraction = q % kScale;
    for (int i = 9; i >= 0; --i) {
        p[i] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    return p + 10;
}

// Writes the text of SimValueText into buffer and returns its end.
char* FormatValue(char* buffer, char* end, double value, int precision) {
    if (precision == -1)
        precision = 5;
    std::string_view special;
    if (std::isnan(value))
        special = "nan";
    else if (std::isinf(value))
        special = value > 0 ? "inf" : "-inf";
    if (!special.empty()) {
        std::memcpy(buffer, special.data(), special.size());
        return buffer + special.size();
    }
    if (precision == 10) {
        if (char* end10 = FixedTenDecimals(buffer, value))
            return end10;
    }
    // to_chars writes what printf's "%.*f" writes in the C locale (exact decimal expansion,
    // correctly rounded), whatever locale the calling program has set; a fixed value with a
    // point is always longer than the width 2 of "%2.*f", so no padding is ever needed.
    const auto result = std::to_chars(buffer, end, value, std::chars_format::fixed, precision);
    KV_ASSERT(result.ec == std::errc());
    return result.ptr;
}

// Room for the longest fixed text of a double (309 digits, sign, point) at 10 decimals.
constexpr std::size_t kValueBuffer = 400;
} // namespace

std::string SimValueText(double value, int precision) {
    char buffer[kValueBuffer];
    return std::string(buffer, FormatValue(buffer, buffer + sizeof buffer, value, precision));
}

std::string SimIntegerText(int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The bound slot of exactly this name, or null. A model binds each name once.
const InputScan::Slot* InputScan::Match(const char* name) const {
    const std::size_t length = std::strlen(name);
    const uint32_t hash = SimName::Hash(name, length);
    for (uint8_t s = heads_[hash % kBuckets]; s != kNone; s = slots_[s].next) {
        const Slot& slot = slots_[s];
        if (slot.name.hash == hash && slot.name.length == length &&
            std::memcmp(slot.name.text, name, length) == 0)
            return &slot;
    }
    return nullptr;
}

void InputScan::Scan() {
    const SimNumericInputs& numeric = call_.numeric;
    for (std::size_t i = 0; i < numeric.count; ++i) {
        const SimNumericInput& entry = numeric.items[i];
        if (!entry.name)
            continue;
        const Slot* slot = Match(entry.name);
        if (!slot)
            continue;
        if (slot->kind == kNumber)
            *static_cast<double*>(slot->target) = entry.value;
        else if (slot->kind == kFlag)
            *static_cast<int*>(slot->target) = Truncate(entry.value);
    }
    const SimTextInputs& texts = call_.texts;
    for (std::size_t i = 0; i < texts.count; ++i) {
        const SimTextInput& entry = texts.items[i];
        if (!entry.name)
            continue;
        const Slot* slot = Match(entry.name);
        if (slot && slot->kind == kText)
            *static_cast<std::string_view*>(slot->target) =
                entry.value ? std::string_view(entry.value) : std::string_view();
    }
}

void ResultText::Label(std::string_view label) {
    if (!text_.empty())
        text_ += ' ';
    text_ += label;
    text_ += ' ';
}

void ResultText::AppendValue(std::string_view label, double value) {
    Label(label);
    char buffer[kValueBuffer];
    text_.append(buffer, FormatValue(buffer, buffer + sizeof buffer, value, 10));
}

void ResultText::AppendInteger(std::string_view label, int32_t value) {
    Label(label);
    text_ += SimIntegerText(value); // short enough never to allocate
}

ResultText& ResultText::LiteralValue(std::string_view label, double value) {
    if (step_) {
        step_->Output(label, value);
        return *this;
    }
    text_ += label;
    char buffer[kValueBuffer];
    text_.append(buffer, FormatValue(buffer, buffer + sizeof buffer, value, 10));
    return *this;
}

// ---- the numeric entry's bound step ----

namespace {

std::string_view TrimBlanks(std::string_view label) {
    while (!label.empty() && label.front() == ' ')
        label.remove_prefix(1);
    while (!label.empty() && label.back() == ' ')
        label.remove_suffix(1);
    return label;
}

} // namespace

namespace {

// A name's first bucket in the table of its list.
std::size_t BucketOf(uint32_t hash, uint32_t list) {
    return hash + list * 0x9E3779B9u;
}

} // namespace

NumericStep::NumericStep(const char* const* numericNames, std::size_t numericCount,
                         const char* const* textNames, std::size_t textCount,
                         const char* const* outputNames, std::size_t outputCount) {
    const std::pair<const char* const*, std::size_t> lists[3] = {
        {numericNames, numericCount}, {textNames, textCount}, {outputNames, outputCount}};
    Names* const copies[3] = {&numericNames_, &textNames_, &outputNames_};
    const std::size_t total = numericCount + textCount + outputCount;
    // Room for a copy of every name and for a table of them at most half full (so that a
    // search ends soon at an empty entry); a caller's list may be mostly nulls, which take
    // neither.
    std::size_t room = 2;
    while (room < 2 * total)
        room *= 2;
    static_assert(alignof(NameCopy) % alignof(uint32_t) == 0);
    block_.reset(new std::byte[total * sizeof(NameCopy) + room * sizeof(uint32_t)]);
    names_ = reinterpret_cast<NameCopy*>(block_.get());
    table_ = reinterpret_cast<uint32_t*>(block_.get() + total * sizeof(NameCopy));
    // The lengths and hashes first (of the caller's bytes), then the bytes copied.
    std::size_t bytes = 0, copied = 0;
    for (uint32_t l = 0; l < 3; ++l) {
        const auto& [names, count] = lists[l];
        copies[l]->count = count;
        copies[l]->id = l;
        for (std::size_t i = 0; names && i < count; ++i) {
            const char* name = names[i];
            if (!name)
                continue;
            const std::size_t length = std::strlen(name);
            if (length == 0)
                continue; // matches nothing
            names_[copied++] = {name, static_cast<uint32_t>(length), SimName::Hash(name, length),
                                l, static_cast<int32_t>(i)};
            bytes += length;
        }
    }
    std::size_t buckets = 2;
    while (buckets < 2 * copied)
        buckets *= 2;
    tableMask_ = buckets - 1;
    std::memset(table_, 0, buckets * sizeof(uint32_t));
    nameBytes_.reset(new char[bytes > 0 ? bytes : 1]);
    char* to = nameBytes_.get();
    for (std::size_t c = 0; c < copied; ++c) {
        NameCopy& copy = names_[c];
        std::memcpy(to, copy.text, copy.length);
        copy.text = to;
        to += copy.length;
        std::size_t b = BucketOf(copy.hash, copy.list) & tableMask_;
        for (; table_[b] != 0; b = (b + 1) & tableMask_) {
            const NameCopy& other = names_[table_[b] - 1];
            if (other.list == copy.list && other.hash == copy.hash &&
                other.length == copy.length &&
                std::memcmp(other.text, copy.text, copy.length) == 0)
                break; // an earlier entry of the same name: the later one takes its place
        }
        table_[b] = static_cast<uint32_t>(c + 1);
    }
}

// The caller's index of the last entry of that name in the list, or -1. A name the caller left
// null (the empty copy) matches nothing, as a null name of the text entry does.
int32_t NumericStep::LastIndexOf(const Names& list, const char* text, std::size_t length,
                                 uint32_t hash) const {
    if (length == 0)
        return -1;
    for (std::size_t b = BucketOf(hash, list.id) & tableMask_; table_[b] != 0;
         b = (b + 1) & tableMask_) {
        const NameCopy& copy = names_[table_[b] - 1];
        if (copy.list == list.id && copy.hash == hash && copy.length == length &&
            std::memcmp(copy.text, text, length) == 0)
            return copy.index;
    }
    return -1;
}

bool NumericStep::Begin(const double* values, const char* const* texts, double* outputs,
                        unsigned char* written) {
    if ((!values && numericNames_.count != 0) || (outputNames_.count != 0 && (!outputs || !written)))
        return false;
    if (values != values_) {
        values_ = values;
        for (InputSlot& input : inputs_)
            input.value = ValueOf(input.index);
    }
    texts_ = texts;
    outputValues_ = outputs;
    written_ = written;
    if (written_)
        for (std::size_t j = 0; j < outputNames_.count; ++j)
            written_[j] = 0;
    cursor_ = 0;
    outputCursor_ = 0;
    ran_ = false;
    unknown_.clear();
    return true;
}

int32_t NumericStep::Resolve(std::size_t k, const SimName& name, bool isText) {
    const int32_t index =
        LastIndexOf(isText ? textNames_ : numericNames_, name.text, name.length, name.hash);
    const InputSlot input{name.text, index, isText, isText ? &kNoValue : ValueOf(index)};
    if (k < inputs_.size())
        inputs_[k] = input;
    else if (k == inputs_.size()) {
        if (inputs_.capacity() == 0) // (a prepared model never comes here)
            inputs_.reserve(32);
        inputs_.push_back(input);
    }
    // (k beyond the end cannot happen: positions are taken in order.)
    inputSlots_ = inputs_.data();
    inputCount_ = inputs_.size();
    return index;
}

const double NumericStep::kNoValue = 0.0;

const double* NumericStep::ValueOf(int32_t index) const {
    return index >= 0 && values_ ? values_ + index : &kNoValue;
}

double NumericStep::NumberAt(std::size_t k, const SimName& name) {
    const int32_t i = Resolve(k, name, false);
    return i >= 0 ? values_[i] : 0.0;
}

std::string_view NumericStep::Text(const SimName& name) {
    const std::size_t k = cursor_++;
    int32_t i;
    if (k < inputCount_ && inputSlots_[k].text == name.text && inputSlots_[k].isText)
        i = inputSlots_[k].index;
    else
        i = Resolve(k, name, true);
    if (i < 0 || !texts_ || !texts_[i])
        return {};
    return texts_[i];
}

int32_t NumericStep::OutputAt(std::size_t j, std::string_view label) {
    const std::string_view name = TrimBlanks(label);
    const int32_t index = LastIndexOf(outputNames_, name);
    const OutputSlot output{label.data(), label.size(), index};
    if (j < outputs_.size())
        outputs_[j] = output;
    else if (j == outputs_.size()) {
        if (outputs_.capacity() == 0)
            outputs_.reserve(8);
        outputs_.push_back(output);
    }
    outputSlots_ = outputs_.data();
    outputCount_ = outputs_.size();
    return index;
}

int32_t NumericStep::NumericIndex(std::string_view name) const {
    return LastIndexOf(numericNames_, name);
}

int32_t NumericStep::TextIndex(std::string_view name) const {
    return LastIndexOf(textNames_, name);
}

int32_t NumericStep::OutputIndex(std::string_view label) const {
    return LastIndexOf(outputNames_, TrimBlanks(label));
}

void NumericStep::NoteUnknown(std::string_view label) {
    if (unknown_.empty())
        unknown_ = std::string(TrimBlanks(label));
}

} // namespace kd20sim
