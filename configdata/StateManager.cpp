/*
 * Keeps the states and the transitions between them, and works out where sub-state images differ.
 * Transitions and primary flags hold plain pointers to states, which StateManager owns; its
 * Contains tells whether such a pointer is still live without following it. After a state is taken
 * out, TransitionManager::Purge has to run before anything compares or labels the transitions,
 * because those paths read the state. SubState caches the image its state produces, and
 * TransitionRanges compares these cached images byte by byte.
 */
#include "configdata/StateManager.h"

#include <algorithm>
#include <set>

#include "circuit/ChipManager.h"
#include "foundation/Singleton.h"

// ---- StateManager -----------------------------------------------------------------

void StateManager::RemoveAll() {
    m_states.clear();
}

State* StateManager::Add(std::unique_ptr<State> state) {
    // A refused state is destroyed with the parameter on return, so the caller's raw pointer to it
    // is dead after a null result. Refusing null also means that Contains(nullptr) is false.
    if (!state || ContainsEqual(*state))
        return nullptr;
    m_states.push_back(std::move(state));
    return m_states.back().get();
}

std::unique_ptr<State> StateManager::Remove(State* state) {
    for (auto it = m_states.begin(); it != m_states.end(); ++it)
        if (it->get() == state) {
            std::unique_ptr<State> taken = std::move(*it);
            m_states.erase(it);
            return taken;
        }
    return nullptr;
}

bool StateManager::Contains(const State* state) const {
    for (const auto& s : m_states)
        if (s.get() == state)
            return true;
    return false;
}

bool StateManager::ContainsEqual(const State& state) const {
    for (const auto& s : m_states)
        if (s->Compare(state) == 0)
            return true;
    return false;
}

State* StateManager::Find(const std::string& name, const std::string& typeName) const {
    for (const auto& s : m_states)
        if (s->GetName() == name && s->GetTypeName() == typeName)
            return s.get();
    return nullptr;
}

// Appends without clearing the vector, as the other list getters here do; a caller reusing a
// vector has to empty it first.
void StateManager::GetAll(std::vector<State*>& out) const {
    for (const auto& s : m_states)
        out.push_back(s.get());
}

void StateManager::GetStatesOfAddress1(std::vector<State*>& out, int address1) const {
    for (const auto& s : m_states)
        if (s->GetAddress1() == address1)
            out.push_back(s.get());
}

void StateManager::GetCurrentStates(std::vector<State*>& out) {
    GetStatesOfAddress1(out, GetCurrentAddress1());
}

// With 1 stored and dynamic chips 4 and 2 listed in that order, 4 is stored and returned. The
// replacement lasts: if a chip with address 1 appears later, 4 stays current as long as a dynamic
// chip has it.
int StateManager::GetCurrentAddress1() {
    int first = -1;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips()) {
        if (!c->IsDynamic())
            continue;
        if (c->GetID1() == m_currentAddress1)
            return m_currentAddress1;
        if (first == -1)
            first = c->GetID1();
    }
    m_currentAddress1 = first;
    return m_currentAddress1;
}

int StateManager::GetCurrentChipType() {
    const int address1 = GetCurrentAddress1();
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->IsDynamic() && c->GetID1() == address1)
            return c->GetChipType();
    return kNoChipType;
}

void StateManager::GetDynamicAddress1List(std::vector<int>& out) {
    // The set removes duplicates and sorts: chips with ID1 3, 1, 3 give 1, 3.
    std::set<int> addresses;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        if (c->IsDynamic())
            addresses.insert(c->GetID1());
    out.insert(out.end(), addresses.begin(), addresses.end());
}

// ---- SubState ---------------------------------------------------------------------

void SubState::ComputeImage() {
    if (m_imageComputed)
        return;
    // Filled as a local and stored only after ProduceImage returns, so an exception leaves the
    // record uncomputed and a later call tries again. Without a state the zero image counts as
    // computed. Later changes to the state do not reach a computed image.
    ConfigRamImage image{};
    if (m_state)
        m_state->ProduceImage(image, m_name);
    m_image = image;
    m_imageComputed = true;
}

std::uint8_t SubState::GetByte(int bank, int byte) {
    ComputeImage();
    return m_image.bytes[static_cast<std::size_t>(ConfigRamImage::Offset(bank, byte))];
}

const ConfigRamImage& SubState::GetImage() {
    ComputeImage();
    return m_image;
}

void SubState::SetImage(const ConfigRamImage& image) {
    m_image = image;
    m_imageComputed = true;
}

// A sub-state without a state sorts before one that has a state; two without are ordered by name
// alone. Both states are read here, so they must still exist.
int SubState::Compare(const SubState& other) const {
    if (m_state && other.m_state) {
        if (int r = m_state->Compare(*other.m_state))
            return r;
    } else if (m_state != other.m_state) {
        return m_state ? 1 : -1;
    }
    return CompareBytes(m_name, other.m_name);
}

std::string SubStateLabel(const std::string& stateName, const std::string& subState) {
    return subState == stateName ? stateName : stateName + ": " + subState;
}

std::string SubState::GetLabel() const {
    return SubStateLabel(m_state ? m_state->GetName() : std::string(), m_name);
}

bool SubState::IsPrimary() const {
    return Singleton<TransitionManager>::Instance().GetPrimaryFlag(*this);
}

void SubState::SetPrimary(bool primary) const {
    Singleton<TransitionManager>::Instance().SetPrimaryFlag(*this, primary);
}

// ---- Transition -------------------------------------------------------------------

Transition::Transition(State* from, std::string fromSubState, State* to, std::string toSubState)
    : m_from(from), m_fromName(from ? from->GetName() : std::string()),
      m_fromType(from ? from->GetTypeName() : std::string()),
      m_fromSubState(std::move(fromSubState)), m_to(to),
      m_toName(to ? to->GetName() : std::string()),
      m_toType(to ? to->GetTypeName() : std::string()), m_toSubState(std::move(toSubState)) {}

// Uses the state's current name, so a rename shows at once; the name copied at construction serves
// only when the transition was made without a state.
std::string Transition::GetFromLabel() const {
    return SubStateLabel(m_from ? m_from->GetName() : m_fromName, m_fromSubState);
}

std::string Transition::GetToLabel() const {
    return SubStateLabel(m_to ? m_to->GetName() : m_toName, m_toSubState);
}

int Transition::Compare(const Transition& other) const {
    if (int r = CompareBytes(GetFromLabel(), other.GetFromLabel()))
        return r;
    return CompareBytes(GetToLabel(), other.GetToLabel());
}

// ---- TransitionManager ------------------------------------------------------------

Transition* TransitionManager::Add(std::unique_ptr<Transition> transition) {
    // Equality goes through the labels, which read the states of every listed transition, so none
    // may point at a deleted state here.
    if (!transition || Contains(*transition))
        return nullptr;
    m_transitions.push_back(std::move(transition));
    return m_transitions.back().get();
}

bool TransitionManager::Contains(const Transition& transition) const {
    for (const auto& t : m_transitions)
        if (t->Compare(transition) == 0)
            return true;
    return false;
}

std::unique_ptr<Transition> TransitionManager::Remove(Transition* transition) {
    for (auto it = m_transitions.begin(); it != m_transitions.end(); ++it)
        if (it->get() == transition) {
            std::unique_ptr<Transition> taken = std::move(*it);
            m_transitions.erase(it);
            return taken;
        }
    return nullptr;
}

void TransitionManager::GetAll(std::vector<Transition*>& out) const {
    for (const auto& t : m_transitions)
        out.push_back(t.get());
}

void TransitionManager::GetTransitionsOfAddress1(std::vector<Transition*>& out,
                                                 int address1) const {
    const StateManager& states = Singleton<StateManager>::Instance();
    // Contains comes first because GetAddress1 may only be called on a state that is still held; a
    // null or stale pointer is skipped.
    for (const auto& t : m_transitions)
        if (states.Contains(t->GetFromState()) && t->GetFromState()->GetAddress1() == address1)
            out.push_back(t.get());
}

void TransitionManager::GetCurrentTransitions(std::vector<Transition*>& out) const {
    GetTransitionsOfAddress1(out, Singleton<StateManager>::Instance().GetCurrentAddress1());
}

bool TransitionManager::GetPrimaryFlag(const SubState& subState) const {
    for (const Flag& f : m_flags)
        if (f.subState.SameAs(subState))
            return f.primary;
    return false;
}

void TransitionManager::SetPrimaryFlag(const SubState& subState, bool primary) {
    for (Flag& f : m_flags)
        if (f.subState.SameAs(subState)) {
            f.primary = primary;
            return;
        }
    // An entry is added even when the flag is false, and GetFlaggedSubStates then lists it. The
    // SubState is built anew from state and name, so no computed image is stored with the flag.
    m_flags.push_back({SubState(subState.GetState(), subState.GetName()), primary});
}

void TransitionManager::GetFlaggedSubStates(std::vector<SubState>& out) const {
    std::vector<SubState> flagged;
    for (const Flag& f : m_flags)
        flagged.push_back(f.subState);
    // The order comes from SubState::Compare, which reads the states. Flags of deleted states must
    // have been dropped by Purge before this runs.
    std::stable_sort(flagged.begin(), flagged.end());
    out.insert(out.end(), flagged.begin(), flagged.end());
}

void TransitionManager::SetPendingTransitions(const GenericVariableList& block) {
    m_pending.CopyFrom(block);
}

void TransitionManager::Purge() {
    const StateManager& states = Singleton<StateManager>::Instance();
    // The order of the tests matters: HasSubState is called only once the pointer is known to be
    // listed, so a deleted state is never followed.
    auto holds = [&states](State* s, const std::string& subState) {
        return s && states.Contains(s) && s->HasSubState(subState);
    };
    std::vector<std::unique_ptr<Transition>> kept;
    for (auto& t : m_transitions)
        if (holds(t->GetFromState(), t->GetFromSubState()) &&
            holds(t->GetToState(), t->GetToSubState()))
            kept.push_back(std::move(t));
    // Transitions not moved to the new list are destroyed here, so raw pointers to them obtained
    // from GetAll or Add become invalid. The pending block is left alone.
    m_transitions = std::move(kept);
    std::vector<Flag> flags;
    for (Flag& f : m_flags)
        if (holds(f.subState.GetState(), f.subState.GetName()))
            flags.push_back(std::move(f));
    m_flags = std::move(flags);
}

void TransitionManager::Reset() {
    m_transMode = kAnyToAny;
    m_transitions.clear();
    m_flags.clear();
    m_pending.RemoveAll();
}

// ---- TransitionRanges -------------------------------------------------------------

void TransitionRanges::Advance() {
    // Bank 0 byte 31 is followed by bank 1 byte 0, which lets a range run across banks.
    if (++m_byte > 31) {
        m_byte = 0;
        ++m_bank;
    }
}

// Needs at least one sub-state and a position inside the image; Build and the PastEnd tests see to
// both.
bool TransitionRanges::DiffersAt(const std::vector<SubState*>& subStates) const {
    const std::size_t at = static_cast<std::size_t>(ConfigRamImage::Offset(m_bank, m_byte));
    const std::uint8_t first = subStates.front()->GetImage().bytes[at];
    for (SubState* s : subStates)
        if (s->GetImage().bytes[at] != first)
            return true;
    return false;
}

// Tests the current byte before moving, so a difference right where the last range stopped is not
// missed. PastEnd is checked first to keep the read inside the image.
bool TransitionRanges::SkipToNextDifference(const std::vector<SubState*>& subStates) {
    while (!PastEnd() && !DiffersAt(subStates))
        Advance();
    return !PastEnd();
}

void TransitionRanges::Build(const std::vector<SubState*>& subStates) {
    m_entries.clear();
    if (subStates.size() < 2)
        return;
    // Producing all images up front lets an exception from a state surface before any entry is
    // made; the list is then empty, not partial.
    for (SubState* s : subStates)
        s->ComputeImage();
    m_bank = 0;
    m_byte = 0;
    while (SkipToNextDifference(subStates)) {
        const int startBank = m_bank, startByte = m_byte;
        // c counts the bytes examined (8 bits: 256 wraps to 0), e the equal
        // bytes at the end of the run; four equal bytes end a range.
        std::uint8_t c = 0;
        int e = 0;
        // The test stands at the end because c is 0 at the start, the same value that marks 256
        // bytes examined.
        do {
            e = DiffersAt(subStates) ? 0 : e + 1;
            ++c;
            Advance();
        } while (!PastEnd() && e <= 3 && c != 0);
        // Taking off e drops the equal bytes at the end. If only bytes 0 and 2 differ, the loop
        // stops after byte 6 with c = 7 and e = 4, giving length 3. At the 256 limit c is 0: with
        // e = 0 the stored length is 0, with e = 2 it wraps to 254.
        m_entries.push_back({startBank, startByte, static_cast<std::uint8_t>(c - e)});
    }
}
