/*
 * Saves and restores the state-driven data as one section of the circuit file. Save writes three
 * variable blocks (states, transitions, options) between a begin and an end keyword line, and Load
 * finds the section and hands each block on by its name. States and options take effect at once,
 * but transitions are parked in the TransitionManager until ApplyPendingStateDrivenTransitions
 * resolves their state names, so that call has to follow the loading of the states. All data lives
 * in singletons, so there is one set at a time. CircuitBlocks reaches this code through the
 * adapter registered at the end.
 */
#include "configdata/StateDrivenPersist.h"

#include <memory>

#include "configdata/StateDrivenOptions.h"
#include "configdata/StateManager.h"
#include "configdata/StateParamGroup.h"
#include "document/CircuitBlocks.h"
#include "foundation/Keywords.h"
#include "foundation/Singleton.h"
#include "foundation/ip_parse.h"
#include "platform/StoredPaths.h"

namespace {

constexpr const char* kBlockTitle = "State-driven";
constexpr const char* kSeparator = "--------------------------------------------------------\n";

// Builds the indexed names of list entries: prefix "StateDriven_State", index 3 and suffix
// "StateType" give "StateDriven_State3_StateType". Saving and loading both go through here, so a
// prefix or suffix changed on one side only makes the entry unreadable.
std::string Key(const char* prefix, int i, const char* suffix) {
    return std::string(prefix) + std::to_string(i) + "_" + suffix;
}

int IntOf(const GenericVariableList& block, const std::string& name) {
    // Preset so that a name the lookup leaves untouched reads as 0, which callers take as "no
    // entries" for a count and as false for a flag.
    int v = 0;
    block.GetInt(name, v);
    return v;
}

// A block's texts, read back as they were written.
class BlockReader {
public:
    // The escape marker is read once, here, and then governs every text of the block. Only a
    // reference to the block is kept, so the block must outlive the reader.
    explicit BlockReader(const GenericVariableList& block)
        : m_block(block), m_escaped(IntOf(block, StateDrivenPersist::kEscapeMarker) != 0) {}
    std::string Text(const std::string& name) const {
        std::string v;
        m_block.GetText(name, v);
        return StateDrivenPersist::UnescapeText(v, m_escaped);
    }
    int Int(const std::string& name) const { return IntOf(m_block, name); }

private:
    const GenericVariableList& m_block;
    bool m_escaped;
};

// Maps a saved type name back to an empty state that RestoreFromText then fills. An unknown name
// gives null and LoadStates skips that entry, so a new kind of state has to be added here or its
// saved entries vanish on loading.
std::unique_ptr<State> MakeState(const std::string& type) {
    if (type == StateChip::kTypeName)
        return std::make_unique<StateChip>();
    if (type == StateKhfFile::kTypeName)
        return std::make_unique<StateKhfFile>();
    if (type == StateParamGroup::kTypeName)
        return std::make_unique<StateParamGroup>();
    return nullptr;
}

// Adapter between the circuit file's block registry and the singletons. It holds no data of its
// own, so replacing or recreating it loses nothing.
class StateDrivenCircuitBlock : public CircuitBlockPersist {
public:
    void SaveToLines(LineArray& lines) override {
        Singleton<StateDrivenPersist>::Instance().Save(lines);
    }
    void LoadFromLines(const LineArray& lines, int& position) override {
        Singleton<StateDrivenPersist>::Instance().Load(lines, position);
    }
    void Reset() override { ResetStateDrivenData(); }
};

} // namespace

// Percent signs are escaped as well as spaces, so that a text which already contains "%20"
// survives the round trip: "a%20b" is written as "a%2520b", and reading turns "%25" back into "%"
// and leaves the "20b" alone.
std::string StateDrivenPersist::EscapeText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

// Works in a single pass and never looks again at what it has produced; replacing "%25" first and
// "%20" afterwards would turn "a%2520b" into "a b". Without the marker only "%20" is decoded and
// "%25" stays as it is, because such a block did not escape its percent signs.
std::string StateDrivenPersist::UnescapeText(const std::string& text, bool percentEscaped) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && text.compare(i, 3, "%20") == 0) {
            out += ' ';
            i += 2;
        } else if (percentEscaped && text[i] == '%' && text.compare(i, 3, "%25") == 0) {
            out += '%';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

GenericVariableList StateDrivenPersist::BuildStateList() {
    std::vector<State*> states;
    Singleton<StateManager>::Instance().GetAll(states);
    GenericVariableList block;
    block.SetInt("StateDriven_StateCount", static_cast<int>(states.size()));
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        block.SetText(Key("StateDriven_State", i, "StateType"),
                      EscapeText(states[static_cast<std::size_t>(i)]->GetTypeName()));
        const State& state = *states[static_cast<std::size_t>(i)];
        // A KHF file's path: relative to the circuit's folder when it lies there.
        const bool path = state.GetTypeName() == StateKhfFile::kTypeName;
        const std::string data = state.GetPersistText();
        // The path is made relative before it is escaped; LoadStates undoes the two steps in the
        // opposite order, unescaping first and resolving the path second.
        block.SetText(Key("StateDriven_State", i, "PersistData"),
                      EscapeText(path ? StoredPaths::ForFile(data) : data));
    }
    block.SetInt(kEscapeMarker, 1);
    return block;
}

GenericVariableList StateDrivenPersist::BuildTransList() {
    const StateManager& states = Singleton<StateManager>::Instance();
    const TransitionManager& manager = Singleton<TransitionManager>::Instance();
    GenericVariableList block;
    block.SetInt("StateDriven_TransMode", manager.GetTransMode());
    // Only transitions between states the manager holds can be written (the
    // names come from the states themselves).
    std::vector<Transition*> all, transitions;
    manager.GetAll(all);
    // Membership is tested on the pointers before any state is dereferenced below. The count is
    // taken from the filtered list, so the indexes stay dense: of three transitions with one left
    // out, the file gets count 2 and entries 0 and 1.
    for (Transition* t : all)
        if (states.Contains(t->GetFromState()) && states.Contains(t->GetToState()))
            transitions.push_back(t);
    block.SetInt("StateDriven_TransCount", static_cast<int>(transitions.size()));
    for (int i = 0; i < static_cast<int>(transitions.size()); ++i) {
        const Transition& t = *transitions[static_cast<std::size_t>(i)];
        auto text = [&](const char* suffix, const std::string& value) {
            block.SetText(Key("StateDriven_Trans", i, suffix), EscapeText(value));
        };
        text("FromStateType", t.GetFromState()->GetTypeName());
        text("FromStateName", t.GetFromState()->GetName());
        text("FromSubState", t.GetFromSubState());
        text("ToStateType", t.GetToState()->GetTypeName());
        text("ToStateName", t.GetToState()->GetName());
        text("ToSubState", t.GetToSubState());
        block.SetInt(Key("StateDriven_Trans", i, "Primary"), t.IsPrimary() ? 1 : 0);
    }
    // The sub-state flags get the same filter as the transitions, and are stored by state type,
    // state name and sub-state name, the key by which ApplyPendingTransitions finds them again.
    std::vector<SubState> flagged, held;
    manager.GetFlaggedSubStates(flagged);
    for (const SubState& s : flagged)
        if (states.Contains(s.GetState()))
            held.push_back(s);
    block.SetInt("StateDriven_SubStateCount", static_cast<int>(held.size()));
    for (int i = 0; i < static_cast<int>(held.size()); ++i) {
        const SubState& s = held[static_cast<std::size_t>(i)];
        block.SetText(Key("StateDriven_SubState", i, "StateType"),
                      EscapeText(s.GetState()->GetTypeName()));
        block.SetText(Key("StateDriven_SubState", i, "StateName"),
                      EscapeText(s.GetState()->GetName()));
        block.SetText(Key("StateDriven_SubState", i, "SubState"), EscapeText(s.GetName()));
        block.SetInt(Key("StateDriven_SubState", i, "Primary"), s.IsPrimary() ? 1 : 0);
    }
    block.SetInt(kEscapeMarker, 1);
    return block;
}

GenericVariableList StateDrivenPersist::BuildOptions() {
    const StateDrivenOptions& o = Singleton<StateDrivenOptions>::Instance();
    GenericVariableList block;
    block.SetText("FileH", EscapeText(o.GetFileH()));
    block.SetText("FileC", EscapeText(o.GetFileC()));
    block.SetInt("UseCircuitDirectory", o.GetUseCircuitDirectory() ? 1 : 0);
    // A folder in the circuit's folder is kept relative to it.
    block.SetText("SpecifyDirectory", EscapeText(StoredPaths::ForFile(o.GetSpecifyDirectory())));
    block.SetInt("AllRawInOneFile", o.GetAllRawInOneFile() ? 1 : 0);
    block.SetInt("OutputCCode", o.GetOutputCCode() ? 1 : 0);
    block.SetInt("OutputKHF", o.GetOutputKHF() ? 1 : 0);
    block.SetInt("OutputCFORMAT", o.GetOutputCFORMAT() ? 1 : 0);
    block.SetInt(kEscapeMarker, 1);
    return block;
}

void StateDrivenPersist::Save(LineArray& lines) {
    ip_parse parser;
    lines.push_back(parser.GetKeywordText(kw::BEGIN_STATEDRIVEN_SAVE) + std::string("\n"));
    BuildStateList().Write(lines, kStateListBlock);
    // Transitions read from the file and not applied yet are written back as read.
    const TransitionManager& manager = Singleton<TransitionManager>::Instance();
    // Rebuilding the list here would write only what the manager already holds as real
    // transitions, so saving before the pending block is applied would lose its entries.
    if (manager.HasPendingTransitions())
        manager.GetPendingTransitions().Write(lines, kTransListBlock);
    else
        BuildTransList().Write(lines, kTransListBlock);
    BuildOptions().Write(lines, kOptionsBlock);
    lines.push_back(parser.GetKeywordText(kw::END_STATEDRIVEN_SAVE) + std::string("\n"));
    // The blank line belongs to the section as far as Load is concerned: it steps over the end
    // keyword and this line, and leaves the separator to its caller.
    lines.push_back("\n");
    lines.push_back(kSeparator);
}

void StateDrivenPersist::Load(const LineArray& lines, int& index) {
    ip_parse parser;
    const int count = static_cast<int>(lines.size());
    int begin = std::max(index, 0);
    while (begin < count && parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(begin)]) !=
                                kw::BEGIN_STATEDRIVEN_SAVE)
        ++begin;
    int end = begin;
    while (end < count && parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(end)]) !=
                              kw::END_STATEDRIVEN_SAVE)
        ++end;
    // Both keywords must be found. Otherwise nothing is loaded and index keeps its value, so the
    // caller sees no progress.
    if (begin >= count || end >= count)
        return;
    index = std::min(end + 2, count);
    for (int i = begin + 1; i < end; ++i) {
        if (parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(i)]) != kw::SAVED_VARIABLES)
            continue;
        // The block runs to its ENDSAVED_VARIABLES: line, else to the section's end.
        int last = i + 1;
        while (last < end && parser.GetKeywordIdOfString(lines[static_cast<std::size_t>(last)]) !=
                                 kw::ENDSAVED_VARIABLES)
            ++last;
        GenericVariableList block;
        // The range is clamped to the section, so a block without its closing line cannot take in
        // the end keyword or the lines after it.
        block.Read(lines, i, std::min(last + 1, end));
        const std::string name = block.GetBlockName();
        if (name == kStateListBlock)
            LoadStates(block);
        else if (name == kTransListBlock && TransitionCountsFit(block))
            Singleton<TransitionManager>::Instance().SetPendingTransitions(block);
        else if (name == kOptionsBlock)
            LoadGenerateOptions(block);
        // Continues after the block's closing line once the loop has stepped on. For an unclosed
        // block last equals end, which finishes the loop.
        i = last;
    }
}

// Checks both counts before the block is parked, because ApplyPendingTransitions later loops up to
// them without testing them again. If the first count does not fit, the second is not looked at,
// so the user gets one report rather than two.
bool StateDrivenPersist::TransitionCountsFit(const GenericVariableList& block) {
    BlockReader r(block);
    CircuitBlocks& blocks = Singleton<CircuitBlocks>::Instance();
    return blocks.CountFits(block, kBlockTitle, "StateDriven_TransCount",
                            r.Int("StateDriven_TransCount"), "Its transitions were left out.") &&
           blocks.CountFits(block, kBlockTitle, "StateDriven_SubStateCount",
                            r.Int("StateDriven_SubStateCount"), "Its transitions were left out.");
}

void StateDrivenPersist::LoadStates(const GenericVariableList& block) {
    BlockReader r(block);
    StateManager& manager = Singleton<StateManager>::Instance();
    const int count = r.Int("StateDriven_StateCount");
    // The count comes from the file and drives the loop below, so it is compared with the block
    // first. A misfit drops the whole list, while a bad single entry further down costs only that
    // entry.
    if (!Singleton<CircuitBlocks>::Instance().CountFits(
            block, kBlockTitle, "StateDriven_StateCount", count, "Its states were left out."))
        return;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<State> state = MakeState(r.Text(Key("StateDriven_State", i, "StateType")));
        if (!state)
            continue;
        std::string data = r.Text(Key("StateDriven_State", i, "PersistData"));
        if (state->GetTypeName() == StateKhfFile::kTypeName)
            data = StoredPaths::FromFile(data);
        if (!state->RestoreFromText(data))
            continue;
        // A sweep beyond its bounds is not kept: its sub-states would hold
        // every reader of the circuit.
        if (const auto* sweep = dynamic_cast<const StateParamGroup*>(state.get()))
            if (std::string refused = sweep->CheckBounds(); !refused.empty()) {
                Singleton<CircuitBlocks>::Instance().ReportDamage(refused +
                                                                  " The sweep was left out.\n");
                continue;
            }
        manager.Add(std::move(state)); // an equal state already listed: discarded
    }
}

// Entries name their states by name and type, so the states must already be in the StateManager. A
// transition with either end not found is dropped silently, as is a primary flag whose state is
// gone. Transitions are added to those the manager already holds; nothing is cleared here.
void StateDrivenPersist::ApplyPendingTransitions(const GenericVariableList& block) {
    BlockReader r(block);
    const StateManager& states = Singleton<StateManager>::Instance();
    TransitionManager& manager = Singleton<TransitionManager>::Instance();
    manager.SetTransMode(r.Int("StateDriven_TransMode"));
    const int count = r.Int("StateDriven_TransCount");
    for (int i = 0; i < count; ++i) {
        auto text = [&](const char* suffix) { return r.Text(Key("StateDriven_Trans", i, suffix)); };
        State* from = states.Find(text("FromStateName"), text("FromStateType"));
        State* to = states.Find(text("ToStateName"), text("ToStateType"));
        if (!from || !to)
            continue;
        auto t = std::make_unique<Transition>(from, text("FromSubState"), to, text("ToSubState"));
        t->SetPrimary(r.Int(Key("StateDriven_Trans", i, "Primary")) != 0);
        manager.Add(std::move(t));
    }
    const int flagged = r.Int("StateDriven_SubStateCount");
    for (int i = 0; i < flagged; ++i) {
        auto text = [&](const char* suffix) {
            return r.Text(Key("StateDriven_SubState", i, suffix));
        };
        if (State* s = states.Find(text("StateName"), text("StateType")))
            manager.SetPrimaryFlag(SubState(s, text("SubState")),
                                   r.Int(Key("StateDriven_SubState", i, "Primary")) != 0);
    }
}

// Names and folder go in unchecked; CheckOutputNames refuses bad ones before output. The three
// output kinds are set independently, so a file can leave several of them on, or none.
void StateDrivenPersist::LoadGenerateOptions(const GenericVariableList& block) {
    BlockReader r(block);
    StateDrivenOptions& o = Singleton<StateDrivenOptions>::Instance();
    o.SetFileC(r.Text("FileC"));
    o.SetFileH(r.Text("FileH"));
    o.SetSpecifyDirectory(StoredPaths::FromFile(r.Text("SpecifyDirectory")));
    o.SetUseCircuitDirectory(r.Int("UseCircuitDirectory") != 0);
    o.SetAllRawInOneFile(r.Int("AllRawInOneFile") != 0);
    o.SetOutputCCode(r.Int("OutputCCode") != 0);
    o.SetOutputKHF(r.Int("OutputKHF") != 0);
    o.SetOutputCFORMAT(r.Int("OutputCFORMAT") != 0);
}

void ApplyPendingStateDrivenTransitions() {
    TransitionManager& manager = Singleton<TransitionManager>::Instance();
    if (manager.HasPendingTransitions()) {
        // Works on a copy, since the manager that owns the pending block is itself changed while
        // the entries are applied. The pending block is cleared only afterwards; from then on Save
        // writes the live transitions instead.
        const GenericVariableList pending(manager.GetPendingTransitions());
        Singleton<StateDrivenPersist>::Instance().ApplyPendingTransitions(pending);
        manager.ClearPendingTransitions();
    }
    // Runs even when nothing was pending, so callers can also use this function just to bring the
    // transitions in line with the current states.
    manager.Purge();
}

// Also puts the options back to their defaults, so that a circuit without a state-driven section
// does not inherit the file names and folder of the one before it.
void ResetStateDrivenData() {
    Singleton<StateManager>::Instance().RemoveAll();
    Singleton<TransitionManager>::Instance().Reset();
    Singleton<StateDrivenOptions>::Instance().SetDefaults();
}

void InstallStateDrivenPersistence() {
    auto& blocks = Singleton<CircuitBlocks>::Instance();
    // The type test makes a second call harmless: once the adapter is registered, it is left in
    // place instead of being replaced.
    if (!dynamic_cast<StateDrivenCircuitBlock*>(&blocks.Block(kw::BEGIN_STATEDRIVEN_SAVE)))
        blocks.Register(kw::BEGIN_STATEDRIVEN_SAVE, std::make_unique<StateDrivenCircuitBlock>());
}
