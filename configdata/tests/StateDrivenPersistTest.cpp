// The state-driven section of the circuit file: a save and a reopen keep the
// states (names with blanks, "%20" and "%"), the transitions with their
// primary marks, the flags of sub-states (a cleared one too) and the options;
// transitions read and not applied yet are written back as read; older
// files (only blanks escaped) read as before; the section's frame.
#include "StateDrivenSupport.h"

#include "configdata/testing/TestRouting.h"

namespace {

// Each test starts with the state-driven persistence installed and a sheet that holds one chip,
// "Chip 1", with one gain CAM on it; the chip state and the sweep state of the first test are
// built on these two.
class Persistence : public StateDrivenTest {
protected:
    void SetUp() override {
        StateDrivenTest::SetUp();
        // The base set-up comes first because it resets the state-driven singletons and provides
        // the sheet used below.
        InstallStateDrivenPersistence();
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        c->SetName("Chip 1");
        gain = AddCamFromFile(*sheet, *c, kTestModules + "SwitchedCapGain.cam", 8, 4, "SC");
    }
    // The variables of a block of the saved lines, by name.
    static GenericVariableList Block(const LineArray& lines, const std::string& name) {
        // Stays empty when no header matches, so a comparison of two blocks needs a separate check
        // that they have content. A header matches when it starts with the keyword and contains
        // the name anywhere after it.
        GenericVariableList block;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find("SAVED_VARIABLES:") == 0 && lines[i].find(name) != std::string::npos)
                block.Read(lines, static_cast<int>(i), static_cast<int>(lines.size()));
        return block;
    }
    chip* c = nullptr;
    CAMg* gain = nullptr;
};

} // namespace

TEST_F(Persistence, SaveAndReopenKeepStatesTransitionsFlagsAndOptions) {
    // The name mixes a blank, a literal "%20" and a final "%". With both characters escaped, "a
    // b%20c 50%" is stored as "a%20b%2520c%2050%25"; if "%" were left alone, the literal "%20"
    // would come back as a blank.
    const std::string khfPath = Scratch("a b%20c 50%.khf");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the state gets its path. Flat index 40 is bank 1, byte 8, at 32 bytes a bank.
    std::ofstream(khfPath, std::ios::binary) << KhfTextOf(ImageWith({{40, 7}}), 0, c->GetID1());
    auto chipState = std::make_unique<StateChip>();
    chipState->SetChip(c);
    // Hold moves the state into the manager, which owns it from here on; the raw pointer only
    // serves to build the transitions and flags before the save.
    StateChip* whole = Hold(std::move(chipState));
    auto file = std::make_unique<StateKhfFile>();
    file->SetPath(khfPath);
    StateKhfFile* khf = Hold(std::move(file));
    auto sweep = std::make_unique<StateParamGroup>();
    sweep->SetChip(c);
    sweep->SetGroupName("Sweep 1");
    ParameterGroup g("Gain");
    g.SetMin(1);
    g.SetMax(3);
    g.SetNumberOfSteps(2);
    sweep->AddGroup(gain, g);
    StateParamGroup* swept = Hold(std::move(sweep));

    TransitionManager& t = Singleton<TransitionManager>::Instance();
    t.SetTransMode(TransitionManager::kIndividual);
    // Add returns the stored transition, so the primary mark can be set on it directly. The other
    // two stay unmarked, which lets the test tell a restored mark from a default one.
    t.Add(std::make_unique<Transition>(whole, "Chip 1", swept, "Gain[2]"))->SetPrimary(true);
    t.Add(std::make_unique<Transition>(swept, "Gain[1]", swept, "Gain[3]"));
    t.Add(std::make_unique<Transition>(khf, "a b%20c 50%", whole, "Chip 1"));
    // The SubState is a temporary, yet its flag lasts because the transition manager keeps it.
    // Setting false on the next line also creates an entry, so two flags are expected after the
    // reopen.
    SubState(swept, "Gain[1]").SetPrimary(true);
    SubState(whole, "Chip 1").SetPrimary(false);

    StateDrivenOptions& o = Singleton<StateDrivenOptions>::Instance();
    o.SetFileH("Host Code");
    o.SetFileC("host%20code");
    o.SetUseCircuitDirectory(false);
    o.SetSpecifyDirectory("/x y/out/");
    o.SetAllRawInOneFile(false);
    o.SetOutputCCode(false);
    o.SetOutputCFORMAT(true);
    // This must be a copy: o refers to the singleton itself, and comparing that with itself after
    // the reopen would prove nothing.
    const StateDrivenOptions saved = o;

    ASSERT_TRUE(SaveAndReopen("states.kd2").Ok());
    // The states, in their order, restored from their texts.
    std::vector<State*> states;
    // The states are fetched anew because reopening rebuilds them from their texts; the pointers
    // taken before the save are not used again.
    Singleton<StateManager>::Instance().GetAll(states);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0]->GetTypeName(), "Chip");
    EXPECT_EQ(states[0]->GetName(), "Chip 1");
    // A file state persists its whole path, while its name is the file name without the extension.
    EXPECT_EQ(states[1]->GetPersistText(), khfPath);
    EXPECT_EQ(states[1]->GetName(), "a b%20c 50%");
    EXPECT_EQ(states[2]->GetName(), "Sweep 1");
    EXPECT_TRUE(Singleton<StateDrivenOptions>::Instance() == saved);
    // The transitions wait for the dialog; a save meanwhile keeps them.
    EXPECT_EQ(t.GetCount(), 0u);
    EXPECT_TRUE(t.HasPendingTransitions());
    const LineArray again = BuildCircuitLines(*sheet);
    // Copies a block into a vector so that two blocks can be compared entry by entry, in order,
    // and counted.
    auto variables = [](const GenericVariableList& block) {
        std::vector<GenericVariable> all;
        for (const GenericVariable& v : block)
            all.push_back(v);
        return all;
    };
    EXPECT_EQ(variables(Block(again, "StateDriven_TransList")),
              variables(t.GetPendingTransitions()));
    // The comparison above would also hold for two empty lists; the count rules that out.
    EXPECT_EQ(variables(t.GetPendingTransitions()).size(), 33u);

    // The dialog's first opening: the states bind, the transitions apply.
    EXPECT_EQ(ValidateAllStates(), "");
    ApplyPendingStateDrivenTransitions();
    EXPECT_FALSE(t.HasPendingTransitions());
    // The mode travels in the same block as the transitions, so it is checked only after they have
    // been applied.
    EXPECT_EQ(t.GetTransMode(), TransitionManager::kIndividual);
    std::vector<Transition*> all;
    t.GetAll(all);
    ASSERT_EQ(all.size(), 3u);
    // A sub-state named like its state is labelled by that name alone, as "Chip 1" is; any other
    // gets the state's name in front, as in "Sweep 1: Gain[2]".
    EXPECT_EQ(all[0]->GetFromLabel() + " -> " + all[0]->GetToLabel(),
              "Chip 1 -> Sweep 1: Gain[2]");
    EXPECT_TRUE(all[0]->IsPrimary());
    EXPECT_EQ(all[1]->GetFromLabel() + " -> " + all[1]->GetToLabel(),
              "Sweep 1: Gain[1] -> Sweep 1: Gain[3]");
    EXPECT_FALSE(all[1]->IsPrimary());
    EXPECT_EQ(all[2]->GetFromLabel(), "a b%20c 50%");
    std::vector<SubState> flagged;
    t.GetFlaggedSubStates(flagged);
    // The flags are listed in sub-state order, not in the order they were set: "Sweep 1: Gain[1]"
    // was flagged first but comes second.
    ASSERT_EQ(flagged.size(), 2u);
    EXPECT_EQ(flagged[0].GetLabel(), "Chip 1");
    EXPECT_FALSE(flagged[0].IsPrimary()) << "a cleared flag comes back cleared";
    EXPECT_EQ(flagged[1].GetLabel(), "Sweep 1: Gain[1]");
    EXPECT_TRUE(flagged[1].IsPrimary());

    // A second round trip after the transitions were applied gives the same.
    ASSERT_TRUE(SaveAndReopen("again.kd2").Ok());
    ValidateAllStates();
    ApplyPendingStateDrivenTransitions();
    EXPECT_EQ(t.GetCount(), 3u);
}

TEST_F(Persistence, SavedAsHeldAndTheFrameOfTheSection) {
    // A state whose source is missing for the moment is saved all the same.
    auto lost = std::make_unique<StateChip>();
    lost->RestoreFromText("Chip 9");
    Hold(std::move(lost));
    LineArray lines;
    Singleton<StateDrivenPersist>::Instance().Save(lines);
    // Guards the indexes counted back from the end, which would wrap around on a shorter list.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "BEGIN_STATEDRIVEN_SAVE:\n");
    EXPECT_EQ(lines[lines.size() - 3], "END_STATEDRIVEN_SAVE:\n");
    EXPECT_EQ(lines[lines.size() - 2], "\n");
    EXPECT_EQ(lines.back(), std::string(56, '-') + "\n");
    std::vector<std::string> blocks;
    for (const std::string& l : lines)
        if (l.rfind("SAVED_VARIABLES:", 0) == 0)
            blocks.push_back(l.substr(0, l.find_last_not_of(" \n") + 1));
    EXPECT_EQ(blocks, (std::vector<std::string>{"SAVED_VARIABLES: \"StateDriven_StateList\"",
                                                "SAVED_VARIABLES: \"StateDriven_TransList\"",
                                                "SAVED_VARIABLES: \"StateDriven_GenerateOptions\""}));
    GenericVariableList list = Block(lines, "StateDriven_StateList");
    // GetText returns the stored form, still escaped; decoding is left to the load.
    EXPECT_EQ(list.GetText("StateDriven_State0_PersistData"), "Chip%209");
    int count = -1;
    EXPECT_TRUE(Block(lines, "StateDriven_TransList").GetInt("StateDriven_TransCount", count));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(Block(lines, "StateDriven_TransList").GetInt("StateDriven_SubStateCount", count));
    EXPECT_EQ(count, 0);

    // Read back into an empty circuit; the index moves two lines past the end.
    ResetStateDrivenData();
    // A foreign line in front makes Load search forward from the index for the section. On success
    // the index ends on the dashed line, the last one of the file.
    LineArray file = {"something\n"};
    file.insert(file.end(), lines.begin(), lines.end());
    int index = 0;
    Singleton<StateDrivenPersist>::Instance().Load(file, index);
    EXPECT_EQ(index, static_cast<int>(file.size()) - 1);
    EXPECT_TRUE(Singleton<StateManager>::Instance().Find("Chip 9", "Chip"));

    // Without its end keyword nothing is read and the index stays.
    ResetStateDrivenData();
    // Drops the end keyword, the empty line and the dashes but leaves all three blocks intact, so
    // the zero count shows that Load looks for the end before it restores anything.
    file.resize(file.size() - 3);
    index = 0;
    Singleton<StateDrivenPersist>::Instance().Load(file, index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(Singleton<StateManager>::Instance().GetCount(), 0u);
}

TEST_F(Persistence, OlderFilesEscapedOnlyTheirBlanks) {
    EXPECT_EQ(StateDrivenPersist::EscapeText("50% a%20b"), "50%25%20a%2520b");
    // Decoding must not go over its own result: "%2520" becomes "%20" and stops there, where a
    // second pass would turn it into a blank.
    EXPECT_EQ(StateDrivenPersist::UnescapeText("50%25%20a%2520b", true), "50% a%20b");
    // Older files: "%20" is a blank, everything else stays.
    EXPECT_EQ(StateDrivenPersist::UnescapeText("a%20b%25c 100%", false), "a b%25c 100%");

    GenericVariableList old;
    old.SetInt("StateDriven_StateCount", 2);
    old.SetText("StateDriven_State0_StateType", "Chip");
    old.SetText("StateDriven_State0_PersistData", "My%20Chip%25");
    old.SetText("StateDriven_State1_StateType", "Unknown");
    old.SetText("StateDriven_State1_PersistData", "x");
    // With only these entries the texts are read by the older rule: "My%20Chip%25" gives "My
    // Chip%25", where the newer rule would give "My Chip%".
    Singleton<StateDrivenPersist>::Instance().LoadStates(old);
    EXPECT_EQ(Singleton<StateManager>::Instance().GetCount(), 1u) << "an unknown type is skipped";
    EXPECT_TRUE(Singleton<StateManager>::Instance().Find("My Chip%25", "Chip"));

    // A transition whose state was not restored is dropped.
    GenericVariableList trans;
    trans.SetInt("StateDriven_TransMode", 0);
    trans.SetInt("StateDriven_TransCount", 1);
    trans.SetText("StateDriven_Trans0_FromStateType", "Chip");
    trans.SetText("StateDriven_Trans0_FromStateName", "My%20Chip%25");
    trans.SetText("StateDriven_Trans0_FromSubState", "My%20Chip%25");
    trans.SetText("StateDriven_Trans0_ToStateType", "Unknown");
    trans.SetText("StateDriven_Trans0_ToStateName", "x");
    trans.SetText("StateDriven_Trans0_ToSubState", "x");
    // The "from" state was restored above and the "to" state was skipped as unknown, so one
    // missing end is enough to drop a transition. The mode is still taken over.
    Singleton<StateDrivenPersist>::Instance().ApplyPendingTransitions(trans);
    EXPECT_EQ(Singleton<TransitionManager>::Instance().GetCount(), 0u);
    EXPECT_EQ(Singleton<TransitionManager>::Instance().GetTransMode(), 0);

    // A missing options block entry reads as empty or 0.
    GenericVariableList options;
    options.SetInt("OutputKHF", 1);
    // Entries that are absent overwrite the option instead of leaving its default: C code output,
    // on in a new circuit, becomes off, and the header name becomes empty.
    Singleton<StateDrivenPersist>::Instance().LoadGenerateOptions(options);
    const StateDrivenOptions& o = Singleton<StateDrivenOptions>::Instance();
    EXPECT_TRUE(o.GetOutputKHF());
    EXPECT_FALSE(o.GetOutputCCode());
    EXPECT_EQ(o.GetFileH(), "");
}

TEST_F(Persistence, DefaultsOfACircuitWithoutTheSection) {
    StateDrivenOptions& o = Singleton<StateDrivenOptions>::Instance();
    o.SetOutputKHF(true);
    Hold(std::make_unique<ImageState>("X", 1));
    // The option and the state set above differ from a new circuit, so the reset has something to
    // undo. As o is read again afterwards, the options must be reset in place, not replaced by
    // another object.
    Singleton<CircuitBlocks>::Instance().ResetAll();
    EXPECT_EQ(Singleton<StateManager>::Instance().GetCount(), 0u);
    EXPECT_TRUE(o.GetOutputCCode());
    EXPECT_FALSE(o.GetOutputKHF());
    EXPECT_FALSE(o.GetOutputCFORMAT());
    EXPECT_EQ(o.GetFileH(), "StateDrivenCode");
    EXPECT_EQ(o.GetFileC(), "StateDrivenCode");
    EXPECT_TRUE(o.GetUseCircuitDirectory());
    EXPECT_TRUE(o.GetAllRawInOneFile());
    // The default directory ends in a slash; one is added only if the circuits folder lacks it, so
    // "/c" and "/c/" both give "/c/".
    EXPECT_EQ(o.GetSpecifyDirectory(), Folders::CircuitsFolder() +
                                           (Folders::CircuitsFolder().back() == '/' ? "" : "/"));
}
