// CompiledSimServices: the simulator's side of a CAM's simulation step
// (cam/CamServices.h): the compiled models of CompiledSimCode, the run's
// options and the "Text Display" window of the step trace.
//
// InstallCompiledSimServices puts one into Singleton<CamServices>; from then
// on every CAM step looks its model up there (bin/KD20.sim, else the CAM's own
// "<module id>.sim") and runs it from the run's second step on. The options
// belong to the simulation set-up; the simulation driver sets them as a run
// begins (BeginRun).
#pragma once

#include <memory>

#include "cam/CamServices.h"
#include "simulator/CompiledSimCode.h"

class DisplayTextWindow;

// The options of a simulation run that a CAM step reads.
struct SimulationRunOptions {
    // "Run Only Interpreted Sim equations (even if compiled are available)".
    bool runOnlyInterpreted = false;
};

class CompiledSimServices : public CamSimulationServices {
public:
    // The binding of the program folder and dlopen, unless one is given.
    explicit CompiledSimServices(std::unique_ptr<CompiledSimCode> code = nullptr);

    CamCompiledModel LookupModel(const CAMg& cam) override;
    std::string ExecuteModel(const CamCompiledModel& model,
                             const GenericVariableList& values) override;
    // The CAM's values handed to the model as they are (no list is built).
    std::string ExecuteModelValues(const CamCompiledModel& model, const CamNumericValue* numeric,
                                   std::size_t numericCount, const CamTextValue* texts,
                                   std::size_t textCount) override;
    // The model bound through its library's numeric entry; null without one.
    std::unique_ptr<CamNumericModel>
    BindNumericModel(const CamCompiledModel& model, const std::vector<const char*>& numericNames,
                     const std::vector<const char*>& textNames,
                     const std::vector<const char*>& outputNames) override;
    bool RunOnlyInterpreted() const override { return options.runOnlyInterpreted; }
    void BeginRun(bool runOnlyInterpreted) override {
        options.runOnlyInterpreted = runOnlyInterpreted;
    }
    // Without a window (a run without a user interface) the trace is not shown
    // and the answer is RUN.
    bool DisplayStepText(const std::string& text) override;

    SimulationRunOptions options;
    DisplayTextWindow* window = nullptr; // not owned
    CompiledSimCode& GetCode() { return *code; }

private:
    std::unique_ptr<CompiledSimCode> code;
};

// Installs the services (the given ones, else new ones over the program
// folder) and returns them; they live in Singleton<CamServices>.
CompiledSimServices&
InstallCompiledSimServices(std::unique_ptr<CompiledSimServices> services = nullptr);
