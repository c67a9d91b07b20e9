// The exports of KD20.sim: the text contract and the numeric entry. Everything else in the
// library is hidden.
#include "simmodels/KD20Sim.h"
#include "simmodels/SimModelTable.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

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

// The numeric entry: a model with its bound step, and its prepared form once the caller has
// said which inputs stay fixed.
struct SimModelBinding {
    kd20sim::SimModel model;
    const kd20sim::PreparedModel* preparedForm; // the model's, null when it has none
    kd20sim::NumericStep step;
    const kd20sim::PreparedModel* prepared = nullptr; // set once prepared
    kd20sim::PreparedEntries preparedStep{};          // its step (the form's, or one it chose)
    bool writesEvery = false; // the step writes every named output at every step
    alignas(double) unsigned char state[kd20sim::kPreparedStateBytes] = {};
    std::vector<double> room{}; // what the prepared state points to (a decoded table)
    std::vector<unsigned char> reads{}; // the numeric inputs the prepared step reads
};

extern "C" __attribute__((visibility("default"))) SimModelBinding*
SimBindModel(SimModelId id, const char* const* numericNames, size_t numericCount,
             const char* const* textNames, size_t textCount, const char* const* outputNames,
             size_t outputCount) {
    const kd20sim::SimModelEntry* entry = kd20sim::FindModelEntry(id);
    if (!entry || !entry->model)
        return nullptr;
    if (!numericNames)
        numericCount = 0;
    if (!textNames)
        textCount = 0;
    if (!outputNames)
        outputCount = 0;
    try {
        return new SimModelBinding{entry->model, kd20sim::FindPreparedModel(id),
                                   kd20sim::NumericStep(numericNames, numericCount, textNames,
                                                        textCount, outputNames, outputCount)};
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) int
SimStepModel(SimModelBinding* binding, const double* numeric, const char* const* texts,
             double* outputs, unsigned char* written) {
    if (!binding)
        return SIM_STEP_NOTHING;
    kd20sim::NumericStep& step = binding->step;
    if (binding->prepared) {
        const std::size_t outputCount = step.OutputCount();
        if ((!numeric && step.NumericCount() != 0) || (outputCount != 0 && (!outputs || !written)))
            return SIM_STEP_NOTHING;
        if (outputCount != 0) // a model that writes nothing may have no arrays at all
            std::memset(written, 0, outputCount);
        return binding->preparedStep.step(binding->state, numeric, outputs, written);
    }
    if (!step.Begin(numeric, texts, outputs, written))
        return SIM_STEP_NOTHING;
    const SimNumericInputs noNumeric{nullptr, 0};
    const SimTextInputs noTexts{nullptr, 0};
    try {
        // Every model writes its outputs through the step; no text is made.
        binding->model(kd20sim::SimCall{noNumeric, noTexts, &step});
    } catch (const std::bad_alloc&) {
        return SIM_STEP_NOTHING; // as the text entry's empty result
    }
    if (step.HasUnknownOutput())
        return SIM_STEP_UNKNOWN_OUTPUT;
    return step.Ran() ? SIM_STEP_DONE : SIM_STEP_NOTHING;
}

extern "C" __attribute__((visibility("default"))) const char*
SimUnknownOutputName(const SimModelBinding* binding) {
    return binding ? binding->step.UnknownOutput().c_str() : "";
}

extern "C" __attribute__((visibility("default"))) void SimReleaseBinding(SimModelBinding* binding) {
    delete binding;
}

extern "C" __attribute__((visibility("default"))) int SimPrepareModel(SimModelBinding* binding,
                                                                      const double* numeric,
                                                                      const char* const* texts,
                                                                      const unsigned char* fixed) {
    if (!binding)
        return 0;
    binding->prepared = nullptr; // steps go the ordinary way unless this preparation holds
    binding->writesEvery = false;
    const kd20sim::PreparedModel* form = binding->preparedForm;
    kd20sim::NumericStep& step = binding->step;
    if (!form || (!numeric && step.NumericCount() != 0))
        return 0;
    kd20sim::Preparation preparation(step, numeric, texts, fixed, &binding->room);
    try {
        binding->reads.assign(step.NumericCount(), 0);
        preparation.RecordReads(&binding->reads);
        if (!form->prepare(preparation, binding->state))
            return 0;
    } catch (const std::bad_alloc&) {
        return 0; // no room for a table: the ordinary steps
    }
    binding->prepared = form;
    binding->preparedStep = preparation.ChosenStep().step ? preparation.ChosenStep() : form->step;
    binding->writesEvery = preparation.WritesEvery();
    return 1;
}

extern "C" __attribute__((visibility("default"))) int
SimPreparedWritesEvery(const SimModelBinding* binding) {
    return binding && binding->prepared && binding->writesEvery ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) int
SimPreparedReads(const SimModelBinding* binding, unsigned char* reads, size_t count) {
    if (!binding || !binding->prepared || !reads || count != binding->reads.size())
        return 0;
    std::memcpy(reads, binding->reads.data(), count);
    return 1;
}

extern "C" __attribute__((visibility("default"))) SimPreparedStepProc
SimPreparedStep(const SimModelBinding* binding, const void** state) {
    const kd20sim::PreparedModel* prepared = binding ? binding->prepared : nullptr;
    if (state)
        *state = prepared ? binding->state : nullptr;
    return prepared ? binding->preparedStep.step : nullptr;
}

extern "C" __attribute__((visibility("default"))) SimPreparedPairProc
SimPreparedPairStep(const SimModelBinding* binding, const void** state) {
    const std::size_t outputs = binding ? binding->step.OutputCount() : 0;
    const bool given = binding && binding->prepared && binding->writesEvery && outputs != 0;
    if (state)
        *state = given ? binding->state : nullptr;
    if (!given)
        return nullptr;
    return outputs == 1 ? binding->preparedStep.single : binding->preparedStep.pair;
}
