// The rules of the state-driven dialog's pages, headless: what the States
// page admits and reports, the entries of its address combo and of the
// load-chips list, the Transitions page's refusals, the parameter-groups
// form (its HTML document, its update from the typed values and its OK), and
// the Generation page's store of the options. The Qt pages (configdata/ui)
// show these and call them; the driver and the tests call them directly.
//
// Report texts: every admission failure is one line starting with three
// blanks and ending in "\n"; an action shows its lines once, under one of the
// k...Heading texts.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "configdata/StateDrivenOptions.h"
#include "configdata/StateManager.h"
#include "configdata/StateParamGroup.h"

class CAMg;
class chip;

inline constexpr const char* kStatesHeading =
    "The following errors occurred while loading the states:\n\n";
inline constexpr const char* kChipsHeading =
    "The following errors occurred while loading the chips:\n\n";
inline constexpr const char* kFilesHeading =
    "The following errors occurred while loading the files:\n\n";
inline constexpr const char* kTransitionToItself =
    "A transition cannot be made between a state and itself.";
inline constexpr const char* kTransitionExists = "The selected transition already exists.";
inline constexpr const char* kEnterGroupName = "Please enter a parameter group name.";
inline constexpr const char* kGroupNameExists =
    "The chosen group name already exists. Please enter a unique name.";
inline constexpr const char* kEnterNumber = "Please enter a number.";
inline constexpr const char* kEnterInteger = "Please enter an integer.";

// Shows the lines under the heading (a box captioned "KorvaneDesigner2");
// nothing when there are none.
void ShowStateReport(const char* heading, const std::string& lines, const void* parent = nullptr);

// ---- States page ------------------------------------------------------------------

// The admission check of a new state: validity, not already loaded, the
// current Address1, the current chip type. Admitted: added to StateManager
// (the result is empty and *admitted the state). Refused: the line of the
// reason; the state is deleted.
std::string AdmitNewState(std::unique_ptr<State> state, State** admitted = nullptr);
// The same check of a listed state (no "already loaded" test); a refused
// state is removed and deleted unless its validity check kept it. Empty when
// the state stays listed and shown.
std::string RecheckListedState(State* state);
// Every state of every address: an invalid one is reported and, when its
// check asks so, deleted.
std::string ValidateAllStates();
// The states of the current Address1 rechecked; those that stay are shown,
// sorted with State::Compare.
std::string RefreshCurrentStates(std::vector<State*>& shown);
// States from chips (the load-chips dialog's choice) and from KHF files; the
// states admitted are appended to *admitted when given.
std::string AddChipStates(const std::vector<chip*>& chips, std::vector<State*>* admitted = nullptr);
std::string AddKhfStates(const std::vector<std::string>& paths,
                         std::vector<State*>* admitted = nullptr);
// Removes and deletes the states, then purges the transitions.
void RemoveStates(const std::vector<State*>& states);
void ClearCurrentStates();

// "Addr1: %d" per dynamic Address1, in the combo's text order ("Addr1: 10"
// before "Addr1: 2"); and back (the number after "Addr1: ", as atoi reads it).
std::vector<std::string> ActiveChipEntries();
std::string ActiveChipEntry(int address1);
int ParseActiveChipEntry(const std::string& text);
// The load-chips list: dynamic chips of the current Address1, by Address1,
// then by name (byte order).
std::vector<chip*> ReconfigurableChipsOfCurrentAddress();

// ---- Transitions page -------------------------------------------------------------

// Every sub-state of every current state, in state order; of the given states.
std::vector<SubState> CurrentSubStates();
std::vector<SubState> SubStatesOf(const std::vector<State*>& states);
// Adds the transition between the two sub-states; the refusal text (empty when added).
std::string AddTransitionBetween(const SubState& from, const SubState& to,
                                 Transition** added = nullptr);
void RemoveTransitions(const std::vector<Transition*>& transitions);
void ClearCurrentTransitions();

// ---- Parameter groups dialog ------------------------------------------------------

// The id of an input: CAM instance name, "$$", item name, "$$", suffix
// ("Min", "Max", "Number of Steps", "Step type", "count").
std::string MakeElementId(const CAMg& cam, const std::string& item, const std::string& suffix);
// The chips a group may belong to (dynamic, current Address1), in id order.
std::vector<chip*> ParameterGroupChips();
// The document of the ranges of the chip's CAMs (names HTML-escaped).
std::string BuildParameterGroupsHtml(const StateParamGroup& group, chip* c);

// What the form holds: input values by id, and the selected step type index
// (0 linear, 1 logarithmic) by the SELECT's id.
struct ParameterFormValues {
    std::map<std::string, std::string> inputs;
    std::map<std::string, int> stepTypes;
};
// What the update writes back: input values and span texts by id, and the
// prompt when an item could not be read (the update stopped there).
struct ParameterFormUpdate {
    std::map<std::string, std::string> inputs;
    std::map<std::string, std::string> spans;
    std::string prompt;
    bool ok() const { return prompt.empty(); }
};
ParameterFormUpdate UpdateParameterGroups(StateParamGroup& group, chip* c,
                                          const ParameterFormValues& values);
// The edited group's name is free among all parameter states (all addresses).
bool IsGroupNameUnique(const StateParamGroup& group, const std::string& name);
// OK: the refusal text, or empty after the name, the chip and the sets were
// taken into the group.
std::string AcceptParameterGroup(StateParamGroup& group, const std::string& name, chip* c);

// ---- Generation page --------------------------------------------------------------

// What the Generation page shows and edits: a copy of the options.
StateDrivenOptions CurrentGenerationValues();
// Stores the values in StateDrivenOptions; when any differs, the circuit is
// marked modified. True when something changed.
bool StoreGenerationValues(const StateDrivenOptions& values);
