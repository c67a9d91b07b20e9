// The two exports of KD20.sim. Everything else in the library is hidden.
#include "simmodels/KD20Sim.h"
#include "simmodels/SimModelTable.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

SimResultText EmptyResult() {
    return SimResultText{nullptr, 0};
}

// Copies the model's text into a buffer that the caller frees with free().
SimResultText ToResult(const std::string& text) {
    if (text.empty())
        return EmptyResult();
    auto* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (!buffer)
        return EmptyResult();
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return SimResultText{buffer, text.size()};
}

} // namespace

extern "C" __attribute__((visibility("default"))) SimResultText
ExecuteFunction(SimModelId id, const SimNumericInputs* numeric, const SimTextInputs* texts) {
    const kd20sim::SimModelEntry* entry = kd20sim::FindModelEntry(id);
    if (!entry || !entry->model)
        return EmptyResult();
    // A null sequence, or one whose items are missing, reads as empty.
    const SimNumericInputs noNumeric{nullptr, 0};
    const SimTextInputs noTexts{nullptr, 0};
    const SimNumericInputs& n = (numeric && numeric->items) ? *numeric : noNumeric;
    const SimTextInputs& t = (texts && texts->items) ? *texts : noTexts;
    try {
        return ToResult(entry->model(kd20sim::SimCall{n, t}));
    } catch (const std::bad_alloc&) {
        // No exception may cross the C boundary; memory exhaustion gives the empty result.
        return EmptyResult();
    }
}

extern "C" __attribute__((visibility("default"))) SimModelId
FindFunctionID(const char* equationText) {
    return kd20sim::FindModelId(equationText);
}
