// The model of state-driven reconfiguration: the process-wide list of states
// (StateManager), one concrete configuration of a state (SubState), the moves
// between sub-states that the user asks for (Transition, TransitionManager)
// and the byte ranges in which sub-state images differ (TransitionRanges).
//
// Ownership: StateManager owns its states and TransitionManager its
// transitions (both as unique_ptr; Remove hands the object back to the
// caller, who lets it go). A Transition and a SubState point at states they
// do not own: before a state is deleted it is taken out of StateManager, and
// TransitionManager::Purge then drops whatever pointed at it. The primary
// flags are looked up by identity (the state object and the sub-state name),
// so a state that was deleted is never dereferenced by a look-up; their
// order (GetFlaggedSubStates) is the SubState order, computed when asked.
//
// Everything runs on the user-interface thread. Nothing here reports to the
// user; the validity checks of the generation and of the dialog do.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "configdata/ChipConfigData.h"
#include "configdata/ConfigRamImage.h"
#include "configdata/States.h"
#include "foundation/GenericVariable.h"

// The chip type that stands for "no chip" (one past the last part index).
inline constexpr int kNoChipType = 13;

class StateManager {
public:
    StateManager() = default;
    virtual ~StateManager() = default;
    StateManager(const StateManager&) = delete;
    StateManager& operator=(const StateManager&) = delete;

    // Deletes every state.
    void RemoveAll();
    // Appends the state unless an equal one is listed (ContainsEqual). Returns
    // the state when taken; null when refused (the refused state is deleted).
    State* Add(std::unique_ptr<State> state);
    // Takes the state out of the list (first occurrence) and hands it back;
    // null when it was not listed.
    std::unique_ptr<State> Remove(State* state);
    // Remove, then delete.
    void Delete(State* state) { Remove(state); }
    // This very object is listed (pointers are compared, never dereferenced).
    bool Contains(const State* state) const;
    // Some listed state's Compare with the state gives 0.
    bool ContainsEqual(const State& state) const;
    // First state of that name and type name (byte for byte), or null.
    State* Find(const std::string& name, const std::string& typeName) const;
    void GetAll(std::vector<State*>& out) const;
    void GetStatesOfAddress1(std::vector<State*>& out, int address1) const;
    void GetCurrentStates(std::vector<State*>& out);
    std::size_t GetCount() const { return m_states.size(); }

    void SetCurrentAddress1(int address1) { m_currentAddress1 = address1; }
    // The stored Address1 while a dynamically reconfigurable chip has it; else
    // the ID1 of the first such chip in id order, or -1 when there is none
    // (stored before it is returned).
    int GetCurrentAddress1();
    // Chip type of the first dynamically reconfigurable chip (id order) with
    // the current Address1; kNoChipType when there is none.
    int GetCurrentChipType();
    // The distinct ID1 values of the dynamically reconfigurable chips, ascending.
    static void GetDynamicAddress1List(std::vector<int>& out);

private:
    int m_currentAddress1 = 1;
    std::vector<std::unique_ptr<State>> m_states;
};

// One concrete configuration of a state: the state and a sub-state name, with
// the configuration memory image produced on demand (at most once per record;
// a copy carries a computed image with it).
class SubState {
public:
    SubState() = default;
    SubState(State* state, std::string name) : m_state(state), m_name(std::move(name)) {}

    State* GetState() const { return m_state; }
    const std::string& GetName() const { return m_name; }
    bool IsImageComputed() const { return m_imageComputed; }
    // Produces the image when it is not computed yet (a zero image handed to
    // State::ProduceImage). KvError from the state leaves it not computed.
    void ComputeImage();
    std::uint8_t GetByte(int bank, int byte);
    const ConfigRamImage& GetImage();
    void CopyImage(ConfigRamImage& out) { out = GetImage(); }
    // Sets the image as if produced (a cache of images already made).
    void SetImage(const ConfigRamImage& image);

    // The states' Compare, then the names byte for byte.
    int Compare(const SubState& other) const;
    bool operator<(const SubState& other) const { return Compare(other) < 0; }
    // The same state object and the same name.
    bool SameAs(const SubState& other) const {
        return m_state == other.m_state && m_name == other.m_name;
    }
    // The state's name, or "state: sub-state" when they differ.
    std::string GetLabel() const;
    bool IsPrimary() const;
    void SetPrimary(bool primary) const;

private:
    State* m_state = nullptr;
    std::string m_name;
    bool m_imageComputed = false;
    ConfigRamImage m_image;
};

// The label of a sub-state of a state with that name.
std::string SubStateLabel(const std::string& stateName, const std::string& subState);

class Transition {
public:
    Transition(State* from, std::string fromSubState, State* to, std::string toSubState);
    virtual ~Transition() = default;

    State* GetFromState() const { return m_from; }
    State* GetToState() const { return m_to; }
    const std::string& GetFromSubState() const { return m_fromSubState; }
    const std::string& GetToSubState() const { return m_toSubState; }
    // The names and type names copied when the transition was made.
    const std::string& GetFromStateName() const { return m_fromName; }
    const std::string& GetFromStateType() const { return m_fromType; }
    const std::string& GetToStateName() const { return m_toName; }
    const std::string& GetToStateType() const { return m_toType; }
    bool IsPrimary() const { return m_primary; }
    void SetPrimary(bool primary) { m_primary = primary; }
    // SubStateLabel with the state's current name.
    std::string GetFromLabel() const;
    std::string GetToLabel() const;
    // The from-labels byte for byte; when equal, the to-labels.
    int Compare(const Transition& other) const;

private:
    State* m_from;
    std::string m_fromName, m_fromType, m_fromSubState;
    State* m_to;
    std::string m_toName, m_toType, m_toSubState;
    bool m_primary = false;
};

class TransitionManager {
public:
    // Transition modes (the Transitions page's combo entries).
    enum Mode { kIndividual = 0, kAnyToAny = 1 };

    TransitionManager() = default;
    virtual ~TransitionManager() = default;
    TransitionManager(const TransitionManager&) = delete;
    TransitionManager& operator=(const TransitionManager&) = delete;

    int GetTransMode() const { return m_transMode; }
    void SetTransMode(int mode) { m_transMode = mode; }

    // Appends the transition unless an equal one is listed; returns it when
    // taken, null when refused (the refused one is deleted).
    Transition* Add(std::unique_ptr<Transition> transition);
    bool Contains(const Transition& transition) const;
    // Takes it out of the list and hands it back (null when not listed).
    std::unique_ptr<Transition> Remove(Transition* transition);
    void GetAll(std::vector<Transition*>& out) const;
    // Those whose from-state has the Address1 (only states StateManager holds).
    void GetTransitionsOfAddress1(std::vector<Transition*>& out, int address1) const;
    void GetCurrentTransitions(std::vector<Transition*>& out) const;
    std::size_t GetCount() const { return m_transitions.size(); }

    bool GetPrimaryFlag(const SubState& subState) const;
    void SetPrimaryFlag(const SubState& subState, bool primary);
    // A copy of every sub-state that has a flag entry (whatever its value),
    // in SubState order.
    void GetFlaggedSubStates(std::vector<SubState>& out) const;

    // The transitions block of the last circuit read, until it is applied.
    void SetPendingTransitions(const GenericVariableList& block);
    const GenericVariableList& GetPendingTransitions() const { return m_pending; }
    bool HasPendingTransitions() const { return m_pending.GetCount() > 0; }
    void ClearPendingTransitions() { m_pending.RemoveAll(); }

    // Drops the transitions whose states are not held by StateManager or lack
    // their sub-state, and the primary flags of sub-states that are gone.
    void Purge();
    // Everything of a circuit goes: transitions, flags, pending block; the
    // mode returns to "From any state to any other state".
    void Reset();

private:
    struct Flag {
        SubState subState;
        bool primary = false;
    };
    int m_transMode = kAnyToAny;
    std::vector<std::unique_ptr<Transition>> m_transitions;
    std::vector<Flag> m_flags;
    GenericVariableList m_pending;
};

// The byte ranges in which the images of two or more sub-states differ: runs
// of consecutive image bytes (crossing from byte 31 of a bank to byte 0 of the
// next) that start and end on a differing byte, hold at most three equal bytes
// in a row and at most 256 bytes (a count of 256 is stored as 0). A byte
// differs when any image differs from the first one there.
class TransitionRanges {
public:
    TransitionRanges() = default;
    // Replaces the entries with the ranges of the sub-states (none for fewer
    // than two). Produces the images that are not computed yet (KvError from
    // a state passes through).
    void Build(const std::vector<SubState*>& subStates);
    const std::vector<TransitionRangeEntry>& GetEntries() const { return m_entries; }
    bool IsEmpty() const { return m_entries.empty(); }

private:
    bool DiffersAt(const std::vector<SubState*>& subStates) const;
    bool SkipToNextDifference(const std::vector<SubState*>& subStates);
    void Advance();
    bool PastEnd() const { return m_bank > 23; }

    std::vector<TransitionRangeEntry> m_entries;
    int m_bank = 0, m_byte = 0;
};
