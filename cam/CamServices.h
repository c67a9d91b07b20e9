// CamServices: what a CAM asks of the subsystems built after it, as small
// interfaces that the program installs and tests replace.
//
//   CamDialogRunner        runs a CAM's parameter dialog modally (the Qt dialog
//                          of the CAM user interface); the default accepts the
//                          parameters at once: it runs the dialog equations and
//                          answers OK, as the dialog does when a CAM's
//                          acceptParametersSilently flag is set.
//   CamCommandWindows      the windows of a CAM's own commands on the sheet
//                          (its C code functions, the file dialog of "Save
//                          CAM to File..."); none installed: those commands
//                          are greyed.
//   CamSimulationServices  the compiled models (bin/KD20.sim and a CAM's own
//                          ".sim" library, bound by the simulator), the run's
//                          options and the step-trace window; the default has
//                          no compiled models, so every step is interpreted.
//
// Both live in Singleton<CamServices>; an empty slot means the default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAMg;
class GenericVariableList;

// The parameter dialog's results.
enum CamDialogResult : int {
    kCamDialogOk = 1,
    kCamDialogCancel = 2,
    kCamDialogKeepUnfit = 5, // the user keeps settings that do not fit the chip
};

class CamDialogRunner {
public:
    virtual ~CamDialogRunner() = default;
    // Shows the CAM's parameter dialog and returns when it closed.
    virtual int RunModal(CAMg& cam) = 0;
    // False for a runner whose RunModal never answers kCamDialogCancel: the
    // CAM then keeps no copy of its settings to go back to.
    virtual bool MayCancel() const { return true; }
};

// Accepts the parameters without showing anything: a CAM on a chip takes
// that chip's clocks as its dialog would (CAM_Dialog::TakeChipClocks; a CAM
// on no chip keeps the clocks it has), the dialog equations run once and the
// result is OK.
class SilentCamDialogRunner : public CamDialogRunner {
public:
    int RunModal(CAMg& cam) override;
    bool MayCancel() const override { return false; }
};

// The windows that a CAM's context commands open (the program's Qt dialogs).
class CamCommandWindows {
public:
    virtual ~CamCommandWindows() = default;
    // The modal "CAM C Code Functions" dialog of the CAM; its result is not used.
    virtual void RunCCodeFunctions(CAMg& cam) = 0;
    // The save-file dialog of "Save CAM to File...": the chosen path, or ""
    // when the user cancelled. proposedName is the module id + ".cam".
    virtual std::string AskCamFileName(const std::string& proposedName) = 0;
};

// A compiled model as the simulator bound it: the model's id in its library
// (below 0: none) and the library's step entry, opaque to the CAM.
struct CamCompiledModel {
    int id = -1;
    std::uintptr_t entry = 0;
    // The library's numeric entry, 0 when it has none (opaque to the CAM).
    std::uintptr_t numericEntry = 0;
    bool IsCompiled() const { return id >= 0 && entry != 0; }
};

// The two doubles a compiled model's pair step hands back (the model library's own type, so
// that its steps are called as they are; opaque to the CAM).
struct SimPreparedPair;

// A compiled model bound for one run to the names of one CAM (the numeric entry of its
// library): the CAM's numeric inputs, text inputs and outputs, each in an order the CAM fixed
// when it bound the model. A step exchanges plain arrays; no name is looked at.
class CamNumericModel {
public:
    enum Status { kNothing = 0, kDone = 1, kUnknownOutput = -1 };
    virtual ~CamNumericModel() = default;
    // One step: the values of the numeric inputs, the texts of the text inputs (null: empty);
    // each output the model writes goes to outputs[j] with written[j] set to 1 (the others 0).
    virtual Status Step(const double* numeric, const char* const* texts, double* outputs,
                        unsigned char* written) = 0;
    // The output of the last step that the CAM did not name (kUnknownOutput).
    virtual std::string UnknownOutput() const = 0;
    // Says that the numeric inputs i with fixed[i] set, and every text, keep these values at
    // every later step (the arrays of those steps still hold them), so that the model can work
    // out once what depends on them; true when it did. The steps' results are the same either
    // way.
    virtual bool Prepare(const double* /*numeric*/, const char* const* /*texts*/,
                         const unsigned char* /*fixed*/) {
        return false;
    }
    // After a Prepare that held, the prepared step as a plain function and its state (null when
    // there is none: Step serves): step(state, numeric, outputs, written) computes what Step
    // computes (kDone or kNothing) once the caller has cleared the written flags. writesEvery,
    // when given, is set to whether that step writes every output at every step and always
    // gives kDone (then the caller need neither clear nor read the flags); false promises
    // nothing.
    using PreparedStep = int (*)(const void* state, const double* numeric, double* outputs,
                                 unsigned char* written);
    virtual PreparedStep GetPreparedStep(const void*& state, bool* writesEvery = nullptr) const {
        state = nullptr;
        if (writesEvery)
            *writesEvery = false;
        return nullptr;
    }
    // After a Prepare that held, for a prepared step that writes every output at every step,
    // the same step handing outputs 0 and 1 back as values (second +0 for a model of one
    // output): pair(state, numeric, outputs, written) writes every further output and its flag
    // as the step does, and may leave outputs 0 and 1 and their flags as they were. Null (and
    // state null) when there is none: the prepared step serves.
    using PreparedPairStep = SimPreparedPair (*)(const void* state, const double* numeric,
                                                 double* outputs, unsigned char* written);
    virtual PreparedPairStep GetPreparedPairStep(const void*& state) const {
        state = nullptr;
        return nullptr;
    }
    // After a Prepare that held, which of the `count` numeric inputs the steps read (reads[i]
    // set to 1, the others 0); false (reads unchanged) when the model does not tell: every
    // input may be read.
    virtual bool PreparedReads(unsigned char* /*reads*/, std::size_t /*count*/) const {
        return false;
    }
};

// The named values of one model step as a CAM hands them over: the names
// are the CAM's and stay valid until the call returns (the layout of the
// compiled models' own input lists).
struct CamNumericValue {
    const char* name;
    double value;
};
struct CamTextValue {
    const char* name;
    const char* value;
};

class CamSimulationServices {
public:
    virtual ~CamSimulationServices() = default;
    // The CAM's compiled model (looked up once per CAM type by the simulator).
    virtual CamCompiledModel LookupModel(const CAMg& cam) = 0;
    // One model step over the CAM's named values; the model's result text
    // ("" when the model cannot run).
    virtual std::string ExecuteModel(const CamCompiledModel& model,
                                     const GenericVariableList& values) = 0;
    // The same over values the CAM keeps ready from step to step (its names
    // resolved once per run); the default goes through ExecuteModel.
    virtual std::string ExecuteModelValues(const CamCompiledModel& model,
                                           const CamNumericValue* numeric, std::size_t numericCount,
                                           const CamTextValue* texts, std::size_t textCount);
    // The model bound to the CAM's names for a run, or null when its library has
    // no numeric entry (the CAM then goes through ExecuteModelValues).
    virtual std::unique_ptr<CamNumericModel>
    BindNumericModel(const CamCompiledModel& model, const std::vector<const char*>& numericNames,
                     const std::vector<const char*>& textNames,
                     const std::vector<const char*>& outputNames) {
        return nullptr;
    }
    // The run's option "Run Only Interpreted Sim equations (even if compiled
    // are available)".
    virtual bool RunOnlyInterpreted() const = 0;
    // A run begins with that option (the simulation driver); services without
    // compiled models keep their answer.
    virtual void BeginRun(bool runOnlyInterpreted) {}
    // Shows a step's text in the "Text Display" window with its buttons STEP
    // and RUN; true when the user chose RUN (stop showing for this run).
    virtual bool DisplayStepText(const std::string& text) = 0;
};

// No compiled models, interpreted steps only, no step window (as RUN).
class InterpretedOnlySimulationServices : public CamSimulationServices {
public:
    CamCompiledModel LookupModel(const CAMg&) override { return {}; }
    std::string ExecuteModel(const CamCompiledModel&, const GenericVariableList&) override {
        return {};
    }
    bool RunOnlyInterpreted() const override { return true; }
    bool DisplayStepText(const std::string&) override { return true; }
};

struct CamServices {
    std::unique_ptr<CamDialogRunner> dialogRunner;
    std::unique_ptr<CamSimulationServices> simulation;
    std::unique_ptr<CamCommandWindows> commandWindows;

    // The installed ones, else the defaults.
    static CamDialogRunner& DialogRunner();
    static CamSimulationServices& Simulation();
    // Whether the program installed its parameter dialog (the CAM Settings
    // command offers itself only then).
    static bool HasDialogRunner();
    // The installed command windows, or null.
    static CamCommandWindows* CommandWindows();
};
