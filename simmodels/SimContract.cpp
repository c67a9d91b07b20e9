#include "simmodels/SimContract.h"

#include "foundation/KvAssert.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kd20sim {

namespace {
constexpr double kTwoTo63 = 9223372036854775808.0;
} // namespace

int32_t Truncate(double value)
{
    if (!(value > -kTwoTo63 && value < kTwoTo63))
        return 0; // NaN or beyond 64 bits
    const auto wide = static_cast<int64_t>(value);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

int32_t RoundSaturated(double value)
{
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
// Writes the text of SimValueText into buffer and returns its end.
char* FormatValue(char* buffer, char* end, double value, int precision)
{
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

std::string SimValueText(double value, int precision)
{
    char buffer[kValueBuffer];
    return std::string(buffer, FormatValue(buffer, buffer + sizeof buffer, value, precision));
}

std::string SimIntegerText(int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

InputScan& InputScan::Add(const Slot& slot)
{
    KV_ASSERT(count_ < kMaxSlots);
    slots_[count_++] = slot;
    return *this;
}

InputScan& InputScan::Num(std::string_view name, double& target)
{
    target = 0.0;
    return Add({name, &target, nullptr, nullptr});
}

InputScan& InputScan::Flag(std::string_view name, int& target)
{
    target = 0;
    return Add({name, nullptr, &target, nullptr});
}

InputScan& InputScan::Text(std::string_view name, std::string_view& target)
{
    target = {};
    return Add({name, nullptr, nullptr, &target});
}

void InputScan::Run()
{
    // Names of different lengths never match, so the length test rejects most pairs before
    // any byte is compared.
    const SimNumericInputs& numeric = call_.numeric;
    for (std::size_t i = 0; i < numeric.count; ++i) {
        const SimNumericInput& entry = numeric.items[i];
        if (!entry.name)
            continue;
        const std::size_t length = std::strlen(entry.name);
        for (std::size_t s = 0; s < count_; ++s) {
            const Slot& slot = slots_[s];
            if (slot.text || slot.name.size() != length ||
                std::memcmp(slot.name.data(), entry.name, length) != 0)
                continue;
            if (slot.number)
                *slot.number = entry.value;
            else
                *slot.flag = Truncate(entry.value);
        }
    }
    const SimTextInputs& texts = call_.texts;
    for (std::size_t i = 0; i < texts.count; ++i) {
        const SimTextInput& entry = texts.items[i];
        if (!entry.name)
            continue;
        const std::size_t length = std::strlen(entry.name);
        for (std::size_t s = 0; s < count_; ++s) {
            const Slot& slot = slots_[s];
            if (!slot.text || slot.name.size() != length ||
                std::memcmp(slot.name.data(), entry.name, length) != 0)
                continue;
            *slot.text = entry.value ? std::string_view(entry.value) : std::string_view();
        }
    }
}

void ResultText::Label(std::string_view label)
{
    if (!text_.empty())
        text_ += ' ';
    text_ += label;
    text_ += ' ';
}

ResultText& ResultText::Value(std::string_view label, double value)
{
    Label(label);
    char buffer[kValueBuffer];
    text_.append(buffer, FormatValue(buffer, buffer + sizeof buffer, value, 10));
    return *this;
}

ResultText& ResultText::Integer(std::string_view label, int32_t value)
{
    Label(label);
    char buffer[16];
    text_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    return *this;
}

} // namespace kd20sim
