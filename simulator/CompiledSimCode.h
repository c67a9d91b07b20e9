// CompiledSimCode: the binding of the compiled simulation models.
//
// A CAM is normally simulated by interpreting its "SIMEQUATIONS:" text. When
// a compiled model of that text exists, the CAM step calls it instead:
//
//   1. bin/KD20.sim (the program folder; read-only data beside the program),
//      loaded with dlopen on the first look-up and bound by the export names
//      ExecuteFunction and FindFunctionID (simmodels/KD20Sim.h);
//   2. else a library of the CAM's own in the program folder, named after its
//      module id with the extension ".sim" and bound the same way;
//   3. else nothing: the CAM's equations are interpreted.
//
// A library that also exports the numeric entry (SimBindModel, SimStepModel,
// SimUnknownOutputName, SimReleaseBinding) has it handed out with the model:
// the CAM then binds its names once per run and steps without text.
//
// The answer is remembered per CAM type (library name, module version and
// module id), misses included, for the whole program run. A library that
// does not load or lacks an export is no error: the look-up answers "not
// found" and the caller interprets. KD20.sim that did not load is tried again
// at the next cache miss. Libraries once loaded stay loaded until the program
// ends, so the entry points handed out stay valid.
//
// A module id comes from a .cam file, which is untrusted input: an id that is
// empty or holds "/", ".." or a NUL never names a library (the CAM is then
// interpreted), so no path can leave the program folder.
//
// Called from the simulation run on the user-interface thread; no locking.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "simmodels/KD20Sim.h"

class CAMg;
class GenericVariableList;

// The numeric entry of a model library (SimBindModel and its siblings); all
// null when the library has none.
struct SimNumericEntry {
    SimBindModelProc bind = nullptr;
    SimStepModelProc step = nullptr;
    SimUnknownOutputNameProc unknownOutput = nullptr;
    SimReleaseBindingProc release = nullptr;
    SimPrepareModelProc prepare = nullptr; // optional: null when the library has none
    SimPreparedStepLookupProc preparedStep = nullptr; // optional, as prepare
    SimPreparedReadsProc preparedReads = nullptr;     // optional, as prepare
    SimPreparedWritesEveryProc preparedWritesEvery = nullptr; // optional, as prepare
    SimPreparedPairLookupProc preparedPairStep = nullptr;     // optional, as prepare

    bool IsBound() const { return bind && step && unknownOutput && release; }
};

// The answer of a model look-up: the ExecuteFunction entry of the library
// that knows the model and the model's id there; {null, -1} when none does.
// `numeric` is that library's numeric entry (null when it has none); it stays
// valid as long as the CompiledSimCode.
struct SimCodeEquation {
    SimExecuteFunctionProc execute = nullptr;
    int id = -1;
    const SimNumericEntry* numeric = nullptr;

    bool IsCompiled() const { return execute != nullptr && id >= 0; }
};

// What a look-up needs of a CAM.
struct SimModelRequest {
    std::string libraryName;
    std::string moduleVersion;
    std::string moduleId;
    std::string simEquations;
};

// The platform's library loader; tests replace it to watch the loading.
class SimLibraryLoader {
public:
    virtual ~SimLibraryLoader() = default;
    // The library at that full path, or null when it does not load.
    virtual void* Open(const std::string& path) = 0;
    // The export of that name, or null.
    virtual void* Symbol(void* library, const char* name) = 0;
};

// dlopen (immediate binding, local symbols) and dlsym. Never closes.
class DlopenSimLibraryLoader : public SimLibraryLoader {
public:
    void* Open(const std::string& path) override;
    void* Symbol(void* library, const char* name) override;
};

class CompiledSimCode {
public:
    static constexpr const char* kLibraryFileName = "KD20.sim";
    static constexpr const char* kLibraryExtension = ".sim";
    static constexpr std::size_t kNumericReserve = 50;
    static constexpr std::size_t kTextReserve = 5;

    // The program folder of platform/Folders.h and the dlopen loader.
    CompiledSimCode();
    // A fixed folder (with or without its final "/"; empty: the program
    // folder) and another loader (null: dlopen).
    CompiledSimCode(std::string programFolder, std::unique_ptr<SimLibraryLoader> loader);
    virtual ~CompiledSimCode();

    CompiledSimCode(const CompiledSimCode&) = delete;
    CompiledSimCode& operator=(const CompiledSimCode&) = delete;

    // The compiled model of the CAM, looked up once per CAM type.
    SimCodeEquation Lookup(const CAMg& cam);
    SimCodeEquation Lookup(const SimModelRequest& request);

    // One model step: the CAM's simulation variables (int, double and long as
    // numbers, strings as texts, other types not passed) handed to the model;
    // returns its result text. Empty when id < 0 or there is no entry.
    std::string Execute(SimExecuteFunctionProc execute, int id,
                        const GenericVariableList& variables) const;
    std::string Execute(const SimCodeEquation& equation,
                        const GenericVariableList& variables) const {
        return Execute(equation.execute, equation.id, variables);
    }
    // One model step over input lists the caller keeps; empty when id < 0.
    std::string ExecuteInputs(SimExecuteFunctionProc execute, int id,
                              const SimNumericInputs& numeric, const SimTextInputs& texts) const;

    // What Lookup(cam) asks: the CAM's library name (its "myLibrary" setting,
    // else the name of the folder of its definition file), version, id and
    // simulation equations.
    static SimModelRequest MakeRequest(const CAMg& cam);
    // The cache key: library name, "\", module version, "\", module id.
    static std::string MakeKey(const SimModelRequest& request);
    // Whether a module id may name a library file in the program folder.
    static bool IsSafeLibraryName(const std::string& name);

    // Binds KD20.sim now, as the first look-up would (a program that times its runs binds it
    // before the first, so that the time is the run's own); whether it is bound.
    bool BindLibrary();
    // Whether KD20.sim is bound (for the run statistics and tests).
    bool IsLibraryBound() const { return findFunctionId != nullptr; }
    std::size_t GetCacheSize() const { return cache.size(); }

private:
    struct Binding {
        SimExecuteFunctionProc execute = nullptr;
        SimFindFunctionIdProc find = nullptr;
        const SimNumericEntry* numeric = nullptr; // into numericEntries
    };

    std::string Folder() const;
    // The two exports of the library at that path (loaded once); both null
    // when it does not load or lacks one of them.
    Binding Bind(const std::string& path);

    SimFindFunctionIdProc findFunctionId = nullptr;
    SimExecuteFunctionProc executeFunction = nullptr;
    const SimNumericEntry* numericEntry = nullptr; // of KD20.sim
    std::unordered_map<std::string, SimCodeEquation> cache;
    // The library name of each CAM definition file met (the name of its folder).
    std::unordered_map<std::string, std::string> libraryOfPath;

    std::string programFolder;
    std::unique_ptr<SimLibraryLoader> loader;
    std::unordered_map<std::string, Binding> libraries; // full path -> bound exports
    // The numeric entries of the libraries (stable addresses), never removed.
    std::unordered_map<std::string, SimNumericEntry> numericEntries;
};
