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
    return model;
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
    return dialog.GetRunFlag() == 1;
}

CompiledSimServices& InstallCompiledSimServices(std::unique_ptr<CompiledSimServices> services) {
    if (!services)
        services = std::make_unique<CompiledSimServices>();
    CompiledSimServices& installed = *services;
    Singleton<CamServices>::Instance().simulation = std::move(services);
    return installed;
}
