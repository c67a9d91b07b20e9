// The suite's own CAM library: the developer side of its definition files.
//
// The library's modules are kept as plain .cam texts in the family folders of
// Libraries/ (KorvaneZephan, KorvaneNimb, KorvaneNimbSE). Each module's
// simulation equations end in a tuning line
//
//     // KD20.sim model <id>: <letters>
//
// whose letters make the SimEquationHash of the whole simulation-equation
// text equal the hash of model <id> in KD20.sim, so that the simulator finds
// the compiled model that computes what the text computes. A module with a
// model library of its own, named after its module id, names that library
// instead ("// TrackHold.sim model 0: ...", simmodels/own/TrackHoldSim.h). Tune writes the
// letters and renews the module's approval mark (the maker's mark); Pack
// writes the installed library with the suite's own writer (compressed and
// scrambled, as "Save CAM to File" writes a .cam file).
#pragma once

#include <string>
#include <vector>

namespace camlib {

// The family folders of the library, in the library index's order.
const std::vector<std::string>& FamilyFolders();

// The model library of KD20.sim's models, and the libraries of a module of its own.
inline constexpr const char* kModelLibrary = "KD20.sim";
const std::vector<std::string>& ModelLibraries();

// The model id a simulation-equation text names in its last line
// ("// <library> model <id>: ..."), or -1 when the last line is no tuning line
// of a known library and model.
int DeclaredModelId(const std::string& simEquations);
// The library that tuning line names ("" without one).
std::string DeclaredModelLibrary(const std::string& simEquations);

// The model id whose hash the text has (the model the simulator finds for it)
// in the table of the library its tuning line names (KD20.sim's without one),
// or -1.
int ModelIdOfText(const std::string& simEquations);

// The text with its last line replaced by the tuning line of the library's
// model id whose letters give the text that model's hash. Throws KvError when
// the text without the letters already reaches or passes the model's hash (it
// is too long for that model) or lies too close below it.
std::string TuneSimEquations(const std::string& simEquations, int modelId,
                             const std::string& library = kModelLibrary);

// What Tune did to one source file.
struct TuneReport {
    std::string path;
    int modelId = -1;     // the model the file names, -1 when it names none
    std::string library;  // the model's library
    bool changed = false; // the file was written
    std::string message;  // an error ("" when none)
};

// Tunes the SIMEQUATIONS: section of a plain .cam source in place (when its
// last line names a model) and renews its MODULE_APPROVAL: line; the file is
// written only when it changes. The result is checked by reading the file
// back as a CAM.
TuneReport TuneSourceFile(const std::string& path);

// The .cam files of a folder, sorted by name.
std::vector<std::string> CamFilesIn(const std::string& folder);

// Reads every .cam file of the family folders below sourceLibraries and writes
// it with the suite's writer into the same folder below targetLibraries.
// Returns the number of files written; throws KvError naming the file that
// does not read or cannot be written.
int PackLibrary(const std::string& sourceLibraries, const std::string& targetLibraries);

// The tables of docs/cam-library.md: per family folder below libraries, one
// row per CAM (module id, name, parameters, netlists, model id).
std::string LibraryTables(const std::string& libraries);

// Replaces the text between the lines "<!-- library begin -->" and
// "<!-- library end -->" of a document with the tables. False when the
// markers are missing.
bool ReplaceLibraryTables(std::string& document, const std::string& tables);

} // namespace camlib
