/*
 * Applies the state-driven dialog's edits to the shared StateManager, TransitionManager and
 * StateDrivenOptions singletons, and reports refusals as text instead of throwing. A new state
 * passes through AdmissionError before StateManager takes it over, and a listed state goes through
 * the same check again on each refresh. States, sub-states and chips are handed around as plain
 * pointers, so a pointer to a state must be dropped once that state has been deleted. The
 * parameter form makes a round trip: the HTML builder and the update walk the same CAMs and items,
 * and they meet through the ids of MakeElementId.
 */
#include "configdata/StateDrivenEditing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "configdata/StateDrivenGeneration.h"
#include "configdata/StateDrivenOptions.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "foundation/TextHelpers.h"

namespace {

StateManager& States() {
    return Singleton<StateManager>::Instance();
}

// The reason a state cannot join the current Address1 ("" when it can).
std::string AdmissionError(State& state, bool alreadyListed, bool& remove) {
    // The caller gets remove as true unless CheckValidity changes it, so a refusal further down,
    // such as a foreign address, carries whatever the validity check left there.
    std::string message;
    remove = true;
    if (!state.CheckValidity(message, remove))
        return StateLine(state.GetName(), message);
    // A listed state would find itself in the manager and be refused as its own duplicate, hence
    // the flag.
    if (!alreadyListed && States().ContainsEqual(state))
        return "   State '" + state.GetName() + "' is already loaded.\n";
    const int current = States().GetCurrentAddress1();
    if (state.GetAddress1() != current) {
        char line[512];
        std::snprintf(line, sizeof line,
                      "   Addr1 of state '%s' (%d) does not match that of the active chip (%d).\n",
                      state.GetName().c_str(), state.GetAddress1(), current);
        return line;
    }
    // kNoChipType means there is no type to match yet, so a state of whatever type passes. Once a
    // type is known, the state must have exactly that one.
    const int currentType = States().GetCurrentChipType();
    if (currentType != kNoChipType && currentType != state.GetChipType())
        return "   State '" + state.GetName() + "', derived from an " +
               GetChipTypeName(state.GetChipType()) +
               " chip, is not compatible with target chip type " + GetChipTypeName(currentType) +
               ".\n";
    return std::string();
}

// Multiplies the group's value count into total, so it must be called once per item in a pass. A
// total of 0 stands for "no factor yet": counts 3, none, 4 give the texts "3", "-", "4" and a
// total of 12. When no group has a count the total stays 0.
std::string CountText(const ParameterGroup& g, int& total) {
    const int count = g.GetValueCount();
    if (count == 0)
        return "-";
    total = total == 0 ? count : total * count;
    return std::to_string(count);
}

} // namespace

void ShowStateReport(const char* heading, const std::string& lines, const void* parent) {
    if (!lines.empty())
        ShowMessageBox(std::string(heading) + lines, kStateDrivenCaption, kMbOk, parent);
}

// ---- States page ------------------------------------------------------------------

std::string AdmitNewState(std::unique_ptr<State> state, State** admitted) {
    // Cleared before the check, so that a caller reusing one variable does not find the state of
    // an earlier call after a refusal.
    if (admitted)
        *admitted = nullptr;
    bool remove = true;
    const std::string error = AdmissionError(*state, false, remove);
    // Returning here destroys the state, because the unique_ptr still owns it. The remove flag
    // matters for listed states and is ignored for a new one.
    if (!error.empty())
        return error; // a new state that is not admitted goes, whatever its check said
    // Ownership moves to the manager with this call, and from then on the plain pointer it returns
    // is the way to reach the state.
    State* added = States().Add(std::move(state));
    if (admitted)
        *admitted = added;
    return std::string();
}

// When the result is not empty the pointer may already be dead, so the caller must not use the
// state again. The text was built before the deletion and stays valid.
std::string RecheckListedState(State* state) {
    bool remove = true;
    const std::string error = AdmissionError(*state, true, remove);
    if (!error.empty() && remove)
        States().Delete(state);
    return error;
}

std::string ValidateAllStates() {
    std::string report;
    CheckStateValidity(report);
    return report;
}

std::string RefreshCurrentStates(std::vector<State*>& shown) {
    shown.clear();
    // The pointers are collected into a local list first, because RecheckListedState can delete a
    // state while the loop is running.
    std::vector<State*> states;
    States().GetCurrentStates(states);
    std::string report;
    for (State* s : states) {
        const std::string error = RecheckListedState(s);
        report += error;
        // A refused state is left out of the shown list even when its check asked to keep it. It
        // then stays in the manager and is tested again at the next refresh.
        if (error.empty())
            shown.push_back(s);
    }
    // The stable sort keeps states that compare equal in the manager's order, so rows do not swap
    // places between refreshes.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const State* a, const State* b) { return a->Compare(*b) < 0; });
    return report;
}

std::string AddChipStates(const std::vector<chip*>& chips, std::vector<State*>* admitted) {
    std::string report;
    // Each state is admitted before the next one is checked, so a repeat within the list is
    // compared with the one just added. A refusal adds its line to the report and the loop goes on
    // with the next chip.
    for (chip* c : chips) {
        auto state = std::make_unique<StateChip>();
        state->SetChip(c);
        State* added = nullptr;
        report += AdmitNewState(std::move(state), &added);
        if (added && admitted)
            admitted->push_back(added);
    }
    return report;
}

std::string AddKhfStates(const std::vector<std::string>& paths, std::vector<State*>* admitted) {
    std::string report;
    // Works like AddChipStates, with one refusal line per failing path and no early stop. The list
    // in admitted is appended to, so entries from an earlier call remain.
    for (const std::string& path : paths) {
        auto state = std::make_unique<StateKhfFile>();
        state->SetPath(path);
        State* added = nullptr;
        report += AdmitNewState(std::move(state), &added);
        if (added && admitted)
            admitted->push_back(added);
    }
    return report;
}

void RemoveStates(const std::vector<State*>& states) {
    for (State* s : states)
        States().Delete(s);
    // The purge comes after the last deletion, so a single pass deals with the transitions of the
    // whole batch.
    Singleton<TransitionManager>::Instance().Purge();
}

void ClearCurrentStates() {
    // RemoveStates walks this copy, not the manager's own list, which shrinks with each deletion.
    std::vector<State*> states;
    States().GetCurrentStates(states);
    RemoveStates(states);
}

std::string ActiveChipEntry(int address1) {
    return "Addr1: " + std::to_string(address1);
}

std::vector<std::string> ActiveChipEntries() {
    std::vector<int> addresses;
    StateManager::GetDynamicAddress1List(addresses);
    std::vector<std::string> entries;
    for (int a : addresses)
        entries.push_back(ActiveChipEntry(a));
    // This sorts the finished texts and not the numbers, so the position in the combo does not
    // follow the numeric order. Use ParseActiveChipEntry on the text to get the address back, not
    // the index.
    std::sort(entries.begin(), entries.end());
    return entries;
}

int ParseActiveChipEntry(const std::string& text) {
    std::string rest = text;
    // Erases each occurrence of the seven-character prefix and not just the first. "Addr1: 10"
    // leaves "10" and gives 10; a text without a leading number gives 0.
    for (std::size_t at; (at = rest.find("Addr1: ")) != std::string::npos;)
        rest.erase(at, 7);
    return std::atoi(rest.c_str());
}

std::vector<chip*> ReconfigurableChipsOfCurrentAddress() {
    std::vector<chip*> chips = ParameterGroupChips();
    // ParameterGroupChips has already limited the list to one address, so in practice the name
    // decides the order here. Chips with equal names keep the manager's order.
    std::stable_sort(chips.begin(), chips.end(), [](chip* a, chip* b) {
        if (a->GetID1() != b->GetID1())
            return a->GetID1() < b->GetID1();
        return CompareBytes(a->GetName(), b->GetName()) < 0;
    });
    return chips;
}

// ---- Transitions page -------------------------------------------------------------

std::vector<SubState> CurrentSubStates() {
    std::vector<State*> states;
    States().GetCurrentStates(states);
    return SubStatesOf(states);
}

// A state may contribute several sub-states or none. Each result refers to its state by pointer
// and must not outlive it.
std::vector<SubState> SubStatesOf(const std::vector<State*>& states) {
    std::vector<SubState> subStates;
    for (State* s : states) {
        std::vector<std::string> names;
        s->AppendSubStateNames(names);
        for (const std::string& name : names)
            subStates.emplace_back(s, name);
    }
    return subStates;
}

std::string AddTransitionBetween(const SubState& from, const SubState& to, Transition** added) {
    if (added)
        *added = nullptr;
    // The two refusals are tested before anything is stored, so a refused call leaves the manager
    // unchanged and *added null. Two different sub-states of the same state may be joined if
    // SameAs tells them apart.
    if (from.SameAs(to))
        return kTransitionToItself;
    auto t =
        std::make_unique<Transition>(from.GetState(), from.GetName(), to.GetState(), to.GetName());
    TransitionManager& manager = Singleton<TransitionManager>::Instance();
    if (manager.Contains(*t))
        return kTransitionExists;
    Transition* taken = manager.Add(std::move(t));
    if (added)
        *added = taken;
    return std::string();
}

void RemoveTransitions(const std::vector<Transition*>& transitions) {
    TransitionManager& manager = Singleton<TransitionManager>::Instance();
    for (Transition* t : transitions)
        manager.Remove(t);
}

void ClearCurrentTransitions() {
    // Collected first for the same reason as in ClearCurrentStates: Remove changes the manager's
    // list while the loop runs.
    std::vector<Transition*> transitions;
    Singleton<TransitionManager>::Instance().GetCurrentTransitions(transitions);
    RemoveTransitions(transitions);
}

// ---- Parameter groups dialog ------------------------------------------------------

std::string MakeElementId(const CAMg& cam, const std::string& item, const std::string& suffix) {
    return cam.GetUserVisibleInstanceName() + "$$" + item + "$$" + suffix;
}

std::vector<chip*> ParameterGroupChips() {
    const int address1 = States().GetCurrentAddress1();
    std::vector<chip*> chips;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->IsDynamic() && c->GetID1() == address1)
            chips.push_back(c);
    return chips;
}

std::string BuildParameterGroupsHtml(const StateParamGroup& group, chip* c) {
    std::string h = "<html>   <head>   <style>      body, table, td, input { font-family: Tahoma; "
                    "font-size: 9pt }      tr.header td {padding-bottom: 4px; text-align: "
                    "center;}      td {padding-left: 10px; padding-right: 10px; padding-bottom: "
                    "2px; color: #333333;}      hr {margin-top:-4px}      table.innertable td "
                    "{padding: 0; cursor: default}    </style>  </head>  <body>";
    h += "<table border='0' cellpadding='0' cellspacing='0' style='border-collapse: collapse'>";
    // The CAMs are counted apart from the total, so a chip whose CAMs have no parameters still
    // gets the total row, showing 0, and not the "no CAMs" line.
    int camCount = 0, total = 0;
    for (CAMg* cam : StateParamGroup::CamsOfChip(c)) {
        ++camCount;
        h += "<tr><td valign=bottom style='padding-top:15px;' colspan='6'><b>" +
             EscapeHtmlText(cam->GetUserVisibleInstanceName()) +
             "</b><hr color='#0066FF' align='left' width='100%' size='1'></td></tr>";
        const std::vector<Dialog_Value>& items = cam->GetCurrentDialogItemList().values;
        if (items.empty()) {
            h += "<tr class=header><td colspan='6'>(No parameters)</td></tr>";
            continue;
        }
        h += "<tr class=header><td>&nbsp;</td><td>Minimum</td><td>Maximum</td><td>Number of "
             "Steps</td><td>Step type</td><td>States</td></tr>";
        for (const Dialog_Value& item : items) {
            // An inactive group keeps the three texts empty, so its inputs appear blank rather
            // than as zeros, and its step type shows as linear.
            const ParameterGroup g = group.FindGroup(cam, item.name);
            std::string minText, maxText, stepsText;
            bool log = false;
            if (!g.IsInactive()) {
                minText = FormatG(g.GetMin());
                maxText = FormatG(g.GetMax());
                stepsText = std::to_string(g.GetNumberOfSteps());
                log = g.GetLogFlag() != 0;
            }
            const std::string countText = CountText(g, total);
            // The id is escaped because it stands inside a quoted attribute. A browser turns it
            // back into the plain form, which is the form UpdateParameterGroups looks up.
            auto id = [&](const char* suffix) {
                return EscapeHtmlText(MakeElementId(*cam, item.name, suffix));
            };
            h += "<tr><td align=right>" + EscapeHtmlText(item.description) + ":</td>";
            for (const auto& [suffix, text] : {std::pair<const char*, std::string>{"Min", minText},
                                               {"Max", maxText},
                                               {"Number of Steps", stepsText}})
                h += "<td><input id='" + id(suffix) + "' type=text value='" + EscapeHtmlText(text) +
                     "' size='10'></td>";
            h += "<td><SELECT NAME ='" + id("Step type") +
                 (log ? "' ><OPTION VALUE=linear>Linear steps<OPTION VALUE=log "
                        "selected>Logarithmic steps</td>"
                      : "' ><OPTION VALUE=linear selected>Linear steps<OPTION "
                        "VALUE=log>Logarithmic steps</td>");
            h += "<td style='font-weight: normal;' align='center'><span id='" + id("count") + "'>" +
                 countText + "</span></td></tr>";
        }
    }
    if (camCount < 1)
        h += "<tr class=header><td colspan='5'>(No CAMs in chip)</td></tr>";
    else
        h += "<tr>   <td colspan='6' style='padding:10px 15px 0 15px;' ><hr style='margin: 0;' "
             "color='#888888' align='left' width='100%' size='1'></td></tr><tr>   <td "
             "style='padding: 0 10px 0 0; padding-top: -20px; text-align:right; ' "
             "colspan='5'><b>Total:</b></td>   <td style='padding: 0 0 0 0; ' "
             "align='center'><b><span id='TotalCount'>" +
             std::to_string(total) + "</span></b></td></tr>";
    return h + "</table><br></body></html>";
}

ParameterFormUpdate UpdateParameterGroups(StateParamGroup& group, chip* c,
                                          const ParameterFormValues& values) {
    // Items are read and stored one after the other. When one cannot be read, the items before it
    // are already in the group, and the returned update has a prompt but no TotalCount.
    ParameterFormUpdate update;
    int total = 0;
    // An id that is not in the form reads as an empty text, the same as an input left blank.
    auto text = [&values](const std::string& id) {
        auto it = values.inputs.find(id);
        return it == values.inputs.end() ? std::string() : it->second;
    };
    for (CAMg* cam : StateParamGroup::CamsOfChip(c)) {
        for (const Dialog_Value& item : cam->GetCurrentDialogItemList().values) {
            const std::string minId = MakeElementId(*cam, item.name, "Min");
            const std::string maxId = MakeElementId(*cam, item.name, "Max");
            const std::string stepsId = MakeElementId(*cam, item.name, "Number of Steps");
            const std::string typeId = MakeElementId(*cam, item.name, "Step type");
            const std::string minText = text(minId), maxText = text(maxId);
            std::string stepsText = text(stepsId);
            auto type = values.stepTypes.find(typeId);
            const int stepType = type == values.stepTypes.end() ? 0 : type->second;

            // This is a copy, so the setters below do not reach the group until AddGroup puts the
            // item back.
            ParameterGroup g = group.FindGroup(cam, item.name);
            double min = 0, max = 0, read = 0;
            int steps = 0;
            if (g.IsInactive()) {
                // The first bound typed sets both ends, with one step.
                if ((!minText.empty() || !maxText.empty()) && stepsText.empty()) {
                    steps = 1;
                } else if (!stepsText.empty() && !StringToInt(stepsText, steps)) {
                    return update.prompt = kEnterInteger, update;
                }
                // The minimum wins when both bounds are typed: minimum 2, maximum 9 and blank
                // steps give 2 to 2 in one step. With steps 4 and no bound, the range is 0 to 0
                // with 4 steps.
                const std::string& bound = !minText.empty() ? minText : maxText;
                if (!bound.empty()) {
                    if (!StringToReal(bound, read))
                        return update.prompt = kEnterNumber, update;
                    min = max = read;
                }
            } else {
                double readMin = 0, readMax = 0;
                // A blank bound is not an error and reads as 0, so clearing an input of an active
                // group does not bring up the prompt.
                if ((!minText.empty() && !StringToReal(minText, readMin)) ||
                    (!maxText.empty() && !StringToReal(maxText, readMax)))
                    return update.prompt = kEnterNumber, update;
                // Logarithmic steps need positive ends: a negative bound ends the range.
                if (stepType == 1 && (readMin < 0 || readMax < 0))
                    stepsText.clear();
                if (!stepsText.empty() && !StringToInt(stepsText, steps))
                    return update.prompt = kEnterInteger, update;
                // Blank or zero steps leave both ends at 0, which is how a range is cleared. With
                // steps given, a blank bound becomes 0: blank minimum, maximum 5 and steps 3 give
                // 0 to 5.
                if (steps != 0) {
                    if (!minText.empty())
                        min = readMin;
                    if (!maxText.empty())
                        max = readMax;
                }
            }
            g.SetMin(min);
            g.SetMax(max);
            g.SetNumberOfSteps(steps);
            g.SetLogFlag(stepType);
            group.AddGroup(cam, g);
            update.spans[MakeElementId(*cam, item.name, "count")] = CountText(g, total);
            const bool inactive = g.IsInactive();
            // The inputs are written back from the stored group, so the user sees the numbers in
            // FormatG's form, and an item that ended up inactive is blanked.
            update.inputs[minId] = inactive ? std::string() : FormatG(g.GetMin());
            update.inputs[maxId] = inactive ? std::string() : FormatG(g.GetMax());
            update.inputs[stepsId] = inactive ? std::string() : std::to_string(steps);
        }
    }
    update.spans["TotalCount"] = std::to_string(total);
    return update;
}

bool IsGroupNameUnique(const StateParamGroup& group, const std::string& name) {
    std::vector<State*> states;
    States().GetAll(states);
    // The group being edited is skipped by address, so it may keep its own name. States of another
    // type may share the name.
    for (State* s : states)
        if (s != &group && s->GetTypeName() == group.GetTypeName() && s->GetName() == name)
            return false;
    return true;
}

std::string AcceptParameterGroup(StateParamGroup& group, const std::string& name, chip* c) {
    // Both name tests come before the first setter, so these refusals leave the group as it was.
    if (name.empty())
        return kEnterGroupName;
    if (!IsGroupNameUnique(group, name))
        return kGroupNameExists;
    group.SetGroupName(name);
    // The chip must be set before the next call, which takes no chip and so depends on the one
    // stored in the group.
    group.SetChip(c);
    group.RemoveSetsNotOnChip();
    return group.CheckBounds();
}

// ---- Generation page --------------------------------------------------------------

StateDrivenOptions CurrentGenerationValues() {
    return Singleton<StateDrivenOptions>::Instance();
}

bool StoreGenerationValues(const StateDrivenOptions& values) {
    StateDrivenOptions& options = Singleton<StateDrivenOptions>::Instance();
    // The comparison comes first so that confirming the page without a change does not mark the
    // circuit modified.
    if (options == values)
        return false;
    MarkStateDrivenCircuitModified();
    options = values;
    return true;
}
