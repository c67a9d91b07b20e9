// The exports of TrackHold.sim (simmodels/own/TrackHoldSim.h).
#include "simmodels/own/TrackHoldSim.h"

#include "simmodels/KD20Sim.h"
#include "simmodels/SimModelHashes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The library's hash leads to none of KD20.sim's models (which the simulator asks first).
constexpr bool KnownToKd20Sim(int32_t hash) {
    for (int32_t h : kd20sim::kModelHashes)
        if (h == hash)
            return true;
    return false;
}
// A hash shared with KD20.sim stops the build here. Only entry 0 is checked, so a further model
// needs an assertion of its own.
static_assert(!KnownToKd20Sim(trackholdsim::kModelHashes[0]));

// Toward zero; a NaN or a value beyond the 32-bit range gives 0.
int Flag(double value) {
    // The open lower bound lets -2147483648.9 through, which truncates to the smallest int. The
    // test is written as a negation because a NaN fails both comparisons and so ends up at 0;
    // converting it would be undefined.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return 0;
    return static_cast<int>(value);
}

// "%2.10f" without the process locale; a NaN is "nan".
std::string TenDecimals(double value) {
    if (std::isnan(value))
        return "nan";
    // Room for the longest case: the largest double has 309 digits before the point, and sign,
    // point and ten decimals make 321 characters.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 10);
    return std::string(buffer, r.ptr);
}

SimResultText ToResult(const std::string& text) {
    // The text must outlive this call, so it goes into a malloc buffer that the caller releases.
    // The closing zero is copied but not counted in the length.
    auto* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (!buffer)
        return SimResultText{nullptr, 0};
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return SimResultText{buffer, text.size()};
}

std::string TrackAndHold(const SimNumericInputs& numeric) {
    int phase = 0, isp = 0;
    double in1 = 0, out1 = 0;
    for (std::size_t k = 0; k < numeric.count; ++k) {
        const SimNumericInput& input = numeric.items[k];
        if (!input.name)
            continue;
        if (std::strcmp(input.name, "CLOCKAPHASE1") == 0)
            phase = Flag(input.value);
        else if (std::strcmp(input.name, "In_CLOCKA_1") == 0)
            in1 = input.value;
        else if (std::strcmp(input.name, "Out_CLOCKA_1") == 0)
            out1 = input.value;
        else if (std::strcmp(input.name, "isp") == 0)
            isp = Flag(input.value);
    }
    double out = out1;
    // Any other isp matches neither half and leaves the held value.
    if ((isp == 1 && phase != 1) || (isp == 2 && phase != 0))
        out = in1;
    const double limit = trackholdsim::kOutputLimit;
    // A NaN fails both comparisons and comes through unchanged, to be printed as "nan".
    if (out > limit)
        out = limit;
    else if (out < -limit)
        out = -limit;
    return "Out " + TenDecimals(out);
}

} // namespace

extern "C" __attribute__((visibility("default"))) SimResultText
ExecuteFunction(SimModelId id, const SimNumericInputs* numeric, const SimTextInputs*) {
    if (id != 0)
        return SimResultText{nullptr, 0};
    const SimNumericInputs none{nullptr, 0};
    // A missing struct or a null item list counts as no inputs, which gives "Out 0.0000000000" and
    // not an empty result.
    const SimNumericInputs& n = (numeric && numeric->items) ? *numeric : none;
    try {
        return ToResult(TrackAndHold(n));
    } catch (...) {
        return SimResultText{nullptr, 0}; // nothing may cross the C boundary
    }
}

extern "C" __attribute__((visibility("default"))) SimModelId
FindFunctionID(const char* equationText) {
    if (!equationText)
        return -1;
    const int32_t hash = kd20sim::SimEquationHashOf(equationText);
    // Only the hash is compared, and the position in the table is the model id, so the order of
    // the entries is part of the contract.
    for (std::size_t id = 0; id < trackholdsim::kModelHashes.size(); ++id)
        if (trackholdsim::kModelHashes[id] == hash)
            return static_cast<SimModelId>(id);
    return -1;
}
