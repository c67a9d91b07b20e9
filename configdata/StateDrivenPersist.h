// StateDrivenPersist: the state-driven section of the circuit file (states,
// transitions, primary flags, generation options), and its place among the
// circuit file's blocks (InstallStateDrivenPersistence).
//
//   BEGIN_STATEDRIVEN_SAVE:
//   SAVED_VARIABLES: "StateDriven_StateList" ...       StateDriven_StateCount, then per
//                                                       state i StateDriven_State<i>_StateType
//                                                       and _PersistData
//   SAVED_VARIABLES: "StateDriven_TransList" ...       StateDriven_TransMode, _TransCount,
//                                                       per transition i the six texts
//                                                       From/To StateType, StateName,
//                                                       SubState and _Primary; then
//                                                       StateDriven_SubStateCount and per
//                                                       flagged sub-state StateType,
//                                                       StateName, SubState, Primary
//   SAVED_VARIABLES: "StateDriven_GenerateOptions" ... FileH, FileC, UseCircuitDirectory,
//                                                       SpecifyDirectory, AllRawInOneFile,
//                                                       OutputCCode, OutputKHF, OutputCFORMAT
//   END_STATEDRIVEN_SAVE:
//   (an empty line and 56 dashes)
//
// Texts are saved with every "%" as "%25" and every blank as "%20"; a block so
// written ends with the int StateDriven_PercentEscaped = 1. A block without it
// (older files) turns only "%20" back into blanks, as those files were read.
//
// Saving writes the states as held (no validity check: a state whose source is
// missing for the moment stays). Transitions read from a file stay pending in
// TransitionManager until the state-driven dialog applies them; a save before
// that writes the pending block back as it was read.
#pragma once

#include <string>

#include "foundation/GenericVariable.h"
#include "foundation/cStdioFileArray.h"

class StateDrivenPersist {
public:
    static constexpr const char* kStateListBlock = "StateDriven_StateList";
    static constexpr const char* kTransListBlock = "StateDriven_TransList";
    static constexpr const char* kOptionsBlock = "StateDriven_GenerateOptions";
    static constexpr const char* kEscapeMarker = "StateDriven_PercentEscaped";

    virtual ~StateDrivenPersist() = default;

    // Appends the section (always, with all three blocks).
    void Save(LineArray& lines);
    // Finds the section from the index on and reads it; the index moves past
    // it. Nothing is read (and the index stays) when either keyword is missing.
    void Load(const LineArray& lines, int& index);
    void LoadStates(const GenericVariableList& block);
    // Whether the transition list's counts can be its own (else the load
    // notice names the damage and the list is not kept).
    static bool TransitionCountsFit(const GenericVariableList& block);
    // Makes the transitions and primary flags of a transitions block.
    void ApplyPendingTransitions(const GenericVariableList& block);
    void LoadGenerateOptions(const GenericVariableList& block);

    // The three blocks as Save builds them.
    static GenericVariableList BuildStateList();
    static GenericVariableList BuildTransList();
    static GenericVariableList BuildOptions();

    // A text as saved: "%" -> "%25", blank -> "%20".
    static std::string EscapeText(const std::string& text);
    // Back: with the marker "%25" and "%20", without it only "%20".
    static std::string UnescapeText(const std::string& text, bool percentEscaped);
};

// The states dialog's first opening after a circuit was read: the pending
// transitions (if any) are applied and emptied, then the transitions purged.
void ApplyPendingStateDrivenTransitions();

// Installs the state-driven section as the circuit file's state-driven block
// (Singleton<CircuitBlocks>): saved and read through StateDrivenPersist; a
// new or opened circuit empties the states, the transitions (with their
// primary flags and pending block) and resets the options.
void InstallStateDrivenPersistence();
// What a new circuit starts with.
void ResetStateDrivenData();
