// StateDrivenOptions: the options of state-driven output (Singleton), and what
// state-driven reconfiguration asks of the program (StateDrivenEnvironment).
//
//   FileH, FileC          "StateDrivenCode"  base names of the C header and source
//   UseCircuitDirectory   true   output beside the circuit file, else SpecifyDirectory
//   SpecifyDirectory      the Circuits folder   a folder ending in "/"
//   AllRawInOneFile       true   text output: one file per Address1, else a
//                                folder per Address1 with one file per block
//   OutputCCode           true   the three output kinds; the Generation page
//   OutputKHF             false  keeps exactly one of them set. The C writer
//   OutputCFORMAT         false  runs when OutputCCode is set, else the text
//                                writer (KHF text when OutputKHF, else C text)
//
// Setters store the value unchanged; the names and the folder are checked when
// output is generated (CheckOutputNames), since they may come from a circuit
// file: a base name must be a plain file name and a chosen folder an absolute
// path without "..".
#pragma once

#include <functional>
#include <string>

struct StateDrivenCCodeJob;
struct StateDrivenRunResult;

// Installed by the program (Singleton<StateDrivenEnvironment>); every member
// may be empty:
//   documentPath     the open circuit's path ("" for one never saved); none: ""
//   lastFolder       the program's last-used folder; none: the Circuits folder
//   markModified     marks the circuit modified; none: the active sheet's flag
//   runCCodeWriter   writes the state-driven C files of a job (the C code
//                    generator installs it) and says how it went. None: the
//                    C output is reported as not available
struct StateDrivenEnvironment {
    std::function<std::string()> documentPath;
    std::function<std::string()> lastFolder;
    std::function<void()> markModified;
    std::function<StateDrivenRunResult(const StateDrivenCCodeJob&)> runCCodeWriter;
};

class StateDrivenOptions {
public:
    static constexpr const char* kDefaultBaseName = "StateDrivenCode";

    StateDrivenOptions() { SetDefaults(); }
    virtual ~StateDrivenOptions() = default;

    void SetDefaults();

    std::string GetFileH() const { return FileH; }
    void SetFileH(const std::string& v) { FileH = v; }
    std::string GetFileC() const { return FileC; }
    void SetFileC(const std::string& v) { FileC = v; }
    bool GetUseCircuitDirectory() const { return UseCircuitDirectory; }
    void SetUseCircuitDirectory(bool v) { UseCircuitDirectory = v; }
    std::string GetSpecifyDirectory() const { return SpecifyDirectory; }
    void SetSpecifyDirectory(const std::string& v) { SpecifyDirectory = v; }
    bool GetAllRawInOneFile() const { return AllRawInOneFile; }
    void SetAllRawInOneFile(bool v) { AllRawInOneFile = v; }
    bool GetOutputCCode() const { return OutputCCode; }
    void SetOutputCCode(bool v) { OutputCCode = v; }
    bool GetOutputKHF() const { return OutputKHF; }
    void SetOutputKHF(bool v) { OutputKHF = v; }
    bool GetOutputCFORMAT() const { return OutputCFORMAT; }
    void SetOutputCFORMAT(bool v) { OutputCFORMAT = v; }

    // The folder of the open circuit file ("/" at the end), else the last-used
    // folder; created with its missing parents before it is returned.
    std::string GetCircuitDirectory() const;
    // GetCircuitDirectory when UseCircuitDirectory, else SpecifyDirectory with
    // a "/" added when it lacks one (file and folder names are appended to it).
    std::string GetOutputDirectory() const;

    // Empty when the output can be generated with these options; else the
    // reason: a header or source base name that is not a plain file name (a
    // "/", a NUL, ".", "..", empty), or a chosen folder that is not an absolute
    // path or holds a ".." part.
    std::string CheckOutputNames() const;

    bool operator==(const StateDrivenOptions&) const = default;

private:
    std::string FileH;
    std::string FileC;
    bool UseCircuitDirectory = true;
    std::string SpecifyDirectory;
    bool AllRawInOneFile = true;
    bool OutputCCode = true;
    bool OutputKHF = false;
    bool OutputCFORMAT = false;
};

// True for a plain file name: not empty, not "." or "..", no "/" and no NUL.
bool IsPlainBaseName(const std::string& name);
// Marks the open circuit modified (StateDrivenEnvironment::markModified).
void MarkStateDrivenCircuitModified();
