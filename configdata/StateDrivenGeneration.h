// The generation of state-driven output: the checks of the states, the
// configurations to emit per chip address (OutputBlock: full primary
// configurations and transitions that carry only the byte ranges in which the
// circuits differ), and the run of the dialog's Generate button, which hands
// the blocks to the text writer (StateDrivenRawDataWriter) or to the C writer
// of the C code generator (installed as StateDrivenEnvironment::runCCodeWriter,
// since that subsystem comes later).
//
// A run: ValidateStates (invalid states and states whose chip type conflicts
// with their Address1 are reported and dropped, the transitions purged), then
// per Address1 (ascending) GatherOutputBlocks, then the writer. Everything is
// built in memory first; existing files are replaced only after the user
// confirms; files are written with "\r\n" line ends.
//
// Messages (captioned "KorvaneDesigner2"): "The following errors occurred:\n\n"
// and one line per problem ("   State '<name>': <reason>\n"); the notes of
// identical circuits per chip address ("Notes for chip address <a>\n" and the
// lines of GatherOutputBlocks); "The output files already exist.\nReplace
// existing files?" with the output folder; "Code Generated Successfully".
// A sub-state whose image cannot be produced (its chip cannot be routed, its
// name does not match its sweep) is reported with the errors and skipped.
#pragma once

#include <string>
#include <vector>

#include "configdata/ChipConfigData.h"
#include "configdata/ConfigRamImage.h"
#include "configdata/StateManager.h"

inline constexpr const char* kStateDrivenCaption = "KorvaneDesigner2";
inline constexpr const char* kErrorsHeading = "The following errors occurred:\n\n";
inline constexpr const char* kReplaceOutputFiles =
    "The output files already exist.\nReplace existing files?";
inline constexpr const char* kCodeGenerated = "Code Generated Successfully";

// One configuration to emit: its label (the sub-state label, or "A to B" for
// an individual transition), whether it is a full primary configuration, and
// its configuration stream. The C names are made by the C writer.
struct OutputBlock {
    std::string label;
    bool primary = true;
    ChipConfigData data{false};

    // The stream of a primary configuration (zero skipping on).
    void BuildPrimary(const std::string& blockLabel, const ConfigRamImage& image, int chipType,
                      int address1);
    // A short header for the Address1 and one data block per range.
    void BuildTransition(const std::string& blockLabel, const ConfigRamImage& image, int address1,
                         const TransitionRanges& ranges);
    const std::string& GetLabel() const { return label; }
    // The label without the characters / \ : " * ? < > |.
    std::string GetFileName() const;
    // Bytes of the stream (no dummy bytes).
    std::size_t GetStreamLength() const { return data.GetStream().size(); }
};
using StateDrivenBlock = OutputBlock;

// What the C writer writes: every block of every Address1 in gathering order.
struct StateDrivenCCodeJob {
    std::vector<OutputBlock> blocks;      // in gathering order, chip addresses ascending
    std::string folder;                   // output folder (a "/" is added when missing)
    std::string headerBase = "StateDrivenCode";
    std::string sourceBase = "StateDrivenCode";
    std::string notes; // generation notes of the gathering, shown after generating
};

// The base of both writers.
class StateDrivenWriter {
public:
    virtual ~StateDrivenWriter() = default;

    // Appends the blocks of one Address1 to the two lists and the notes of
    // identical circuits to notes; a sub-state whose image fails is reported
    // in errors ("   State '<name>': <reason>\n") and left out.
    void GatherOutputBlocks(int address1, std::vector<OutputBlock>& primaries,
                            std::vector<OutputBlock>& transitions, std::string& notes,
                            std::string& errors);
    // False only when the file (or its folder) does not exist.
    static bool OutputFileExists(const std::string& path);
    // "The output files already exist.\nReplace existing files?" and the
    // folder; true for Yes.
    static bool ConfirmReplaceOutputFiles(const std::string& folder);
};

// The note heading of GatherOutputBlocks and the line of an Address1.
inline constexpr const char* kIdenticalCircuitsHeading =
    "  The circuits in each of the following are identical. \n"
    "  Any primary configurations will still be generated, but\n"
    "  the transitions will not.\n";

// Adds the notes of one Address1 to the run's notes: "\n" when the run has
// notes already, then "Notes for chip address <a>\n" and the notes.
void AppendAddressNotes(std::string& runNotes, int address1, const std::string& addressNotes);
// Shows non-empty notes (OK box); shows non-empty errors under kErrorsHeading.
void ShowGenerationNotes(const std::string& runNotes);
void ShowGenerationErrors(const std::string& errors);

// One line of a state report: "   State '<name>': <reason>\n".
std::string StateLine(const std::string& name, const std::string& reason);

// The checks before generating: states that fail their validity check (and
// are to be removed) and states whose chip type differs from the first state
// of their Address1 ("   State '<name>': Conflicting Address1.\n") are
// removed and deleted; then the transitions are purged. False with the report
// (kErrorsHeading and the lines) when anything was found.
bool ValidateStates(std::string& report);
void CheckStateValidity(std::string& errors);
void CheckAddress1Conflicts(std::string& errors);

struct StateDrivenRunResult {
    enum Status {
        kWritten,   // the files were written
        kCancelled, // the user kept the existing files
        kFailed,    // nothing (or not everything) was written; error says why
    };
    Status status = kFailed;
    std::vector<std::string> files; // written, in order
    std::string error;
};

// The Generate button: ValidateStates (its report shown, the run goes on),
// the output names checked, then the C writer or the text writer as the
// options say. The parent owns the message boxes (null: the main window).
StateDrivenRunResult RunStateDrivenGeneration(const void* parent = nullptr);
// The C writer's job of the current states (the checks already made); the
// image errors go to errors.
StateDrivenCCodeJob BuildStateDrivenCCodeJob(std::string& errors);
