/*
 * Serves a CAM's simulation step by passing its requests to the owned CompiledSimCode. LookupModel
 * packs the function addresses it finds into a CamCompiledModel as integers; the two execute calls
 * and BindNumericModel cast them back to the same types, so the handle they receive has to be one
 * that LookupModel filled. A bound LibraryNumericModel then talks to its library through the entry
 * table alone, without coming back through the services object.
 */
#include "simulator/CompiledSimServices.h"

#include <cstddef>

#include "foundation/Singleton.h"
#include "simulator/DisplayText.h"

CompiledSimServices::CompiledSimServices(std::unique_ptr<CompiledSimCode> c)
    : code(c ? std::move(c) : std::make_unique<CompiledSimCode>()) {}

CamCompiledModel CompiledSimServices::LookupModel(const CAMg& cam) {
    const SimCodeEquation equation = code->Lookup(cam);
    CamCompiledModel model;
    model.id = equation.id;
    model.entry = reinterpret_cast<std::uintptr_t>(equation.execute);
    model.numericEntry = reinterpret_cast<std::uintptr_t>(equation.numeric);
    return model;
}

namespace {

// A model of a library's numeric entry, released with the object.
class LibraryNumericModel : public CamNumericModel {
public:
    LibraryNumericModel(const SimNumericEntry& entry, SimModelBinding* binding)
        : entry_(entry), binding_(binding) {}
    // The binding came from this entry's bind, so the same entry releases it, exactly once.
    ~LibraryNumericModel() override { entry_.release(binding_); }
    // A copy would hold the same binding and release it a second time.
    LibraryNumericModel(const LibraryNumericModel&) = delete;
    LibraryNumericModel& operator=(const LibraryNumericModel&) = delete;

    Status Step(const double* numeric, const char* const* texts, double* outputs,
                unsigned char* written) override {
        // Any step code other than the two named here is reported as kNothing.
        switch (entry_.step(binding_, numeric, texts, outputs, written)) {
        case SIM_STEP_DONE:
            return kDone;
        case SIM_STEP_UNKNOWN_OUTPUT:
            return kUnknownOutput;
        default:
            return kNothing;
        }
    }
    bool Prepare(const double* numeric, const char* const* texts,
                 const unsigned char* fixed) override {
        // The prepare hook is optional: without it, or with any answer but 1, the model counts as
        // not prepared.
        return entry_.prepare && entry_.prepare(binding_, numeric, texts, fixed) == 1;
    }
    PreparedStep GetPreparedStep(const void*& state, bool* writesEvery = nullptr) const override {
        // Cleared first, so the caller reads null and not an old pointer when the library has no
        // such hook.
        state = nullptr;
        PreparedStep step = entry_.preparedStep ? entry_.preparedStep(binding_, &state) : nullptr;
        // True needs both a step in hand and a hook that answers 1; a missing hook counts as no.
        if (writesEvery)
            *writesEvery = step && entry_.preparedWritesEvery &&
                           entry_.preparedWritesEvery(binding_) == 1;
        return step;
    }
    PreparedPairStep GetPreparedPairStep(const void*& state) const override {
        state = nullptr;
        return entry_.preparedPairStep ? entry_.preparedPairStep(binding_, &state) : nullptr;
    }
    bool PreparedReads(unsigned char* reads, std::size_t count) const override {
        return entry_.preparedReads && entry_.preparedReads(binding_, reads, count) == 1;
    }
    std::string UnknownOutput() const override {
        // A null name becomes an empty string, since a std::string must not be built from null.
        const char* name = entry_.unknownOutput(binding_);
        return name ? name : "";
    }

private:
    // Held by reference: the entry table has to outlive every model bound through it.
    const SimNumericEntry& entry_;
    SimModelBinding* binding_;
};

} // namespace

std::unique_ptr<CamNumericModel> CompiledSimServices::BindNumericModel(
    const CamCompiledModel& model, const std::vector<const char*>& numericNames,
    const std::vector<const char*>& textNames, const std::vector<const char*>& outputNames) {
    const auto* entry = reinterpret_cast<const SimNumericEntry*>(model.numericEntry);
    if (!model.IsCompiled() || !entry || !entry->IsBound())
        return nullptr;
    SimModelBinding* binding =
        entry->bind(model.id, numericNames.data(), numericNames.size(), textNames.data(),
                    textNames.size(), outputNames.data(), outputNames.size());
    // A refused binding gives null, so a LibraryNumericModel that exists has a binding to release.
    if (!binding)
        return nullptr;
    return std::make_unique<LibraryNumericModel>(*entry, binding);
}

std::string CompiledSimServices::ExecuteModel(const CamCompiledModel& model,
                                              const GenericVariableList& values) {
    if (!model.IsCompiled())
        return {};
    return code->Execute(reinterpret_cast<SimExecuteFunctionProc>(model.entry), model.id, values);
}

// The CAM's value lists have the layout of the models' own input lists.
static_assert(sizeof(CamNumericValue) == sizeof(SimNumericInput) &&
              offsetof(CamNumericValue, name) == offsetof(SimNumericInput, name) &&
              offsetof(CamNumericValue, value) == offsetof(SimNumericInput, value));
static_assert(sizeof(CamTextValue) == sizeof(SimTextInput) &&
              offsetof(CamTextValue, name) == offsetof(SimTextInput, name) &&
              offsetof(CamTextValue, value) == offsetof(SimTextInput, value));

std::string CompiledSimServices::ExecuteModelValues(const CamCompiledModel& model,
                                                    const CamNumericValue* numeric,
                                                    std::size_t numericCount,
                                                    const CamTextValue* texts,
                                                    std::size_t textCount) {
    if (!model.IsCompiled())
        return {};
    // The caller's arrays are viewed in place, not converted; the static_asserts above keep these
    // casts in step with the layouts.
    const SimNumericInputs n{reinterpret_cast<const SimNumericInput*>(numeric), numericCount};
    const SimTextInputs t{reinterpret_cast<const SimTextInput*>(texts), textCount};
    return code->ExecuteInputs(reinterpret_cast<SimExecuteFunctionProc>(model.entry), model.id, n,
                               t);
}

bool CompiledSimServices::DisplayStepText(const std::string& text) {
    if (!window)
        return true;
    DisplayText dialog(text);
    dialog.DoModal(*window);
    // The run flag decides, not DoModal's result, because RUN and STEP both close with OK.
    return dialog.GetRunFlag() == 1;
}

CompiledSimServices& InstallCompiledSimServices(std::unique_ptr<CompiledSimServices> services) {
    if (!services)
        services = std::make_unique<CompiledSimServices>();
    // Taken before the move: the object keeps its address, while the local pointer is null
    // afterwards.
    CompiledSimServices& installed = *services;
    Singleton<CamServices>::Instance().simulation = std::move(services);
    return installed;
}
