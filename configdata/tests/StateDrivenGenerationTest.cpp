// The generation of state-driven output: the checks before it (their exact
// texts), the blocks of both transition modes with the notes of identical
// circuits, the text files in one file (banners, golden) and in separate
// files (names made unique), C-formatted text, the question before replacing
// files, a folder or file that cannot be made; and a parameter sweep of a
// gain CAM on a circuit routed for real.
#include "StateDrivenSupport.h"

#include "configdata/StateDrivenRawDataWriter.h"
#include "configdata/testing/TestRouting.h"
#include "router/chiprouters/ChipRouters.h"

namespace {

namespace fs = std::filesystem;

const std::string kSweptGain = KV_TEST_DATA_DIR "/tests/data/SweptGain.cam";

class Generation : public StateDrivenTest {
protected:
    void SetUp() override {
        StateDrivenTest::SetUp();
        out = Scratch("out") + "/";
        fs::create_directories(out);
        StateDrivenOptions& o = Singleton<StateDrivenOptions>::Instance();
        o.SetUseCircuitDirectory(false);
        o.SetSpecifyDirectory(out);
        o.SetOutputCCode(false);
        o.SetOutputKHF(true);
    }
    std::string out;
};

std::string Labels(const std::vector<OutputBlock>& blocks) {
    std::string s;
    for (const OutputBlock& b : blocks)
        s += b.GetLabel() + ";";
    return s;
}

} // namespace

TEST_F(Generation, ChecksRemoveInvalidAndConflictingStates) {
    AddChip(0, 3);
    HoldImage("First", 3, 0);
    HoldImage("Other type", 3, 2);
    ImageState* broken = HoldImage("Broken", 3, 0);
    broken->SetValid(false);
    ImageState* kept = HoldImage("Repaired", 3, 0);
    kept->SetValid(false, false);
    std::string report;
    EXPECT_FALSE(ValidateStates(report));
    EXPECT_EQ(report, "The following errors occurred:\n\n"
                      "   State 'Broken': Not valid.\n"
                      "   State 'Repaired': Not valid.\n"
                      "   State 'Other type': Conflicting Address1.\n");
    std::vector<State*> left;
    Singleton<StateManager>::Instance().GetAll(left);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]->GetName(), "First");
    EXPECT_EQ(left[1]->GetName(), "Repaired");
    kept->SetValid(true);
    EXPECT_TRUE(ValidateStates(report));
    EXPECT_EQ(report, "");
}

TEST_F(Generation, AnyToAnyAndIndividualTransitions) {
    AddChip(0, 7);
    ImageState* idle = HoldImage("Idle", 7);
    idle->Sub("Idle", ImageWith({{100, 1}}));
    ImageState* run = HoldImage("Run", 7);
    run->Sub("Run", ImageWith({{100, 2}, {200, 3}}));
    ImageState* same = HoldImage("Same", 7);
    same->Sub("Same", ImageWith({{100, 1}}));
    SubState(idle, "Idle").SetPrimary(true);

    // Any to any: one range set over all sub-states, one transition each.
    StateDrivenWriter writer;
    std::vector<OutputBlock> primaries, transitions;
    std::string notes, errors;
    writer.GatherOutputBlocks(7, primaries, transitions, notes, errors);
    EXPECT_EQ(Labels(primaries), "Idle;");
    EXPECT_EQ(Labels(transitions), "Idle;Run;Same;");
    EXPECT_EQ(notes, "");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(idle->produced, 1) << "each image produced once";
    // The transition of Run carries bytes 100 and 200 only: two blocks.
    OutputBlock expected;
    TransitionRanges ranges;
    SubState a(idle, "Idle"), b(run, "Run"), c(same, "Same");
    ranges.Build({&a, &b, &c});
    ASSERT_EQ(ranges.GetEntries().size(), 2u);
    expected.BuildTransition("Run", ImageWith({{100, 2}, {200, 3}}), 7, ranges);
    EXPECT_EQ(transitions[1].data.GetStream(), expected.data.GetStream());

    // Individual transitions: equal images give a note and no transition,
    // the primary mark still gives the from-state's primary configuration.
    TransitionManager& t = Singleton<TransitionManager>::Instance();
    t.SetTransMode(TransitionManager::kIndividual);
    t.Add(std::make_unique<Transition>(idle, "Idle", same, "Same"))->SetPrimary(true);
    t.Add(std::make_unique<Transition>(idle, "Idle", run, "Run"));
    primaries.clear();
    transitions.clear();
    writer.GatherOutputBlocks(7, primaries, transitions, notes, errors);
    EXPECT_EQ(Labels(primaries), "Idle to Same;");
    EXPECT_EQ(Labels(transitions), "Idle to Run;");
    EXPECT_EQ(notes, "  The circuits in each of the following are identical. \n"
                     "  Any primary configurations will still be generated, but\n"
                     "  the transitions will not.\n"
                     "    Idle to Same\n");
    std::string runNotes;
    AppendAddressNotes(runNotes, 7, notes);
    AppendAddressNotes(runNotes, 9, "x\n");
    AppendAddressNotes(runNotes, 11, "");
    EXPECT_EQ(runNotes.substr(0, 24), "Notes for chip address 7");
    EXPECT_EQ(runNotes.substr(runNotes.size() - 29), "\n\nNotes for chip address 9\nx\n");
}

TEST_F(Generation, OneSubStateAndImagesThatFail) {
    AddChip(0, 7);
    ImageState* idle = HoldImage("Idle", 7);
    idle->Sub("Idle", ImageWith({{100, 1}}));
    SubState(idle, "Idle").SetPrimary(true);
    StateDrivenWriter writer;
    std::vector<OutputBlock> primaries, transitions;
    std::string notes, errors;
    writer.GatherOutputBlocks(7, primaries, transitions, notes, errors);
    EXPECT_EQ(Labels(primaries), "Idle;");
    EXPECT_TRUE(transitions.empty());
    EXPECT_EQ(notes.substr(notes.size() - 17), "    Address1   7\n");

    // A sub-state whose image fails is reported and left out.
    ImageState* sweep = HoldImage("Sweep", 7);
    sweep->Sub("Gain[1]", ImageWith({{100, 5}})).Failing("Gain[2]", "Sub-state 'Gain[2]' does "
                                                                     "not match the parameter sweep.");
    primaries.clear();
    notes.clear();
    writer.GatherOutputBlocks(7, primaries, transitions, notes, errors);
    EXPECT_EQ(errors, "   State 'Sweep': Sub-state 'Gain[2]' does not match the parameter sweep.\n");
    EXPECT_EQ(Labels(transitions), "Idle;Sweep: Gain[1];");
    EXPECT_EQ(notes, "");
}

TEST_F(Generation, AllInOneFileWithBanners) {
    AddChip(0, 7);
    ImageState* idle = HoldImage("Idle", 7);
    idle->Sub("Idle", ImageWith({{40, 0x11}, {41, 0x22}, {300, 0x33}}));
    ImageState* run = HoldImage("Run", 7);
    run->Sub("Run", ImageWith({{40, 0x11}, {41, 0x23}, {300, 0x33}}));
    SubState(idle, "Idle").SetPrimary(true);
    StateDrivenRawDataWriter writer;
    ASSERT_TRUE(writer.Generate());
    ASSERT_EQ(writer.GetOutput().size(), 1u);
    // A copy: the runs below make the writer's output again.
    const auto [path, text] = *writer.GetOutput().begin();
    EXPECT_EQ(path, out + "StateDrivenOutput_Address1_7.txt");
    ExpectGolden(text, "address7_khf.txt");
    // The frame of the section banner, as the formatter makes it.
    EXPECT_EQ(text.substr(0, 81), "/*" + std::string(76, '*') + "*\\\n");
    EXPECT_EQ(text.substr(81, 81), "*" + std::string(78, ' ') + "*\n");

    StateDrivenRunResult result = writer.Run();
    ASSERT_EQ(result.status, StateDrivenRunResult::kWritten) << result.error;
    const std::string written = ReadText(path);
    EXPECT_EQ(written.substr(0, 82), "/*" + std::string(76, '*') + "*\\\r\n");
    EXPECT_EQ(written.find("\n\n"), std::string::npos) << "every line ends in CR LF";
    EXPECT_EQ(Boxes().back(), "Code Generated Successfully");

    // Existing files: No writes nothing; the question names the folder.
    std::ofstream(path) << "old";
    messages.replies.push_back({kIdNo, false});
    EXPECT_EQ(writer.Run().status, StateDrivenRunResult::kCancelled);
    EXPECT_EQ(Boxes().back(), "The output files already exist.\nReplace existing files?\n\n"
                              "Output folder: " + out);
    EXPECT_EQ(ReadText(path), "old");

    // C-formatted text: a primary block starts with five dummy bytes.
    Singleton<StateDrivenOptions>::Instance().SetOutputKHF(false);
    Singleton<StateDrivenOptions>::Instance().SetOutputCFORMAT(true);
    StateDrivenRawDataWriter cText;
    ASSERT_TRUE(cText.Generate());
    const std::string c = cText.GetOutput().begin()->second;
    const std::size_t body = c.find("bytes)");
    ASSERT_NE(body, std::string::npos);
    EXPECT_NE(c.find("0x00, 0x00, 0x00, 0x00, 0x00, 0xD5", body), std::string::npos);
}

TEST_F(Generation, SeparateFilesWithUniqueNames) {
    AddChip(0, 7);
    Singleton<StateDrivenOptions>::Instance().SetAllRawInOneFile(false);
    Singleton<TransitionManager>::Instance().SetTransMode(TransitionManager::kIndividual);
    ImageState* a = HoldImage("A:1", 7);
    a->Sub("A:1", ImageWith({{1, 1}}));
    ImageState* b = HoldImage("A1", 7);
    b->Sub("A1", ImageWith({{1, 2}}));
    ImageState* c = HoldImage("B", 7);
    c->Sub("B", ImageWith({{1, 3}}));
    TransitionManager& t = Singleton<TransitionManager>::Instance();
    t.Add(std::make_unique<Transition>(a, "A:1", c, "B"))->SetPrimary(true);
    t.Add(std::make_unique<Transition>(b, "A1", c, "B"));
    StateDrivenRawDataWriter writer;
    StateDrivenRunResult result = writer.Run();
    ASSERT_EQ(result.status, StateDrivenRunResult::kWritten) << result.error;
    const std::string folder = out + "StateDrivenOutput_Address1_7/";
    // "A:1 to B" and "A1 to B" both lose to the same name: the later gets " (2)".
    EXPECT_EQ(result.files, (std::vector<std::string>{folder + "(Primary) A1 to B.khf",
                                                      folder + "A1 to B (2).khf",
                                                      folder + "A1 to B.khf"}));
    const std::string primary = ReadText(folder + "(Primary) A1 to B.khf");
    EXPECT_EQ(primary.substr(0, 24), "00\r\n00\r\n00\r\n00\r\n00\r\nD5\r\n");
    const std::string transition = ReadText(folder + "A1 to B.khf");
    EXPECT_EQ(transition.substr(0, 4), "D5\r\n") << "no leading dummy bytes";
    EXPECT_EQ(transition.substr(transition.size() - 4), "00\r\n") << "one trailing dummy byte";
}

TEST_F(Generation, FoldersAndFilesThatCannotBeMade) {
    AddChip(0, 7);
    HoldImage("Idle", 7)->Sub("Idle", ImageWith({{1, 1}}));
    HoldImage("Run", 7)->Sub("Run", ImageWith({{1, 2}}));
    StateDrivenOptions& o = Singleton<StateDrivenOptions>::Instance();
    o.SetAllRawInOneFile(false);
    // The address's folder is taken by a file: nothing is written.
    std::ofstream(out + "StateDrivenOutput_Address1_7") << "a file";
    StateDrivenRawDataWriter writer;
    StateDrivenRunResult result = writer.Run();
    EXPECT_EQ(result.status, StateDrivenRunResult::kFailed);
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(Boxes().back().rfind("The output folder " + out + "StateDrivenOutput_Address1_7/ "
                                   "could not be created",
                                   0),
              0u)
        << Boxes().back();

    // A file that cannot be written: its path and reason; those before stay.
    fs::remove(out + "StateDrivenOutput_Address1_7");
    fs::create_directories(out + "StateDrivenOutput_Address1_7/Run.khf");
    messages.replies.push_back({kIdYes, false}); // the folder named like a file "exists"
    result = StateDrivenRawDataWriter().Run();
    EXPECT_EQ(result.status, StateDrivenRunResult::kFailed);
    EXPECT_EQ(result.files, (std::vector<std::string>{out + "StateDrivenOutput_Address1_7/Idle.khf"}));
    EXPECT_NE(Boxes().back().find("Run.khf"), std::string::npos) << Boxes().back();
    EXPECT_TRUE(fs::exists(out + "StateDrivenOutput_Address1_7/Idle.khf"));

    // Names from a circuit file that would leave the folder are refused.
    o.SetOutputCCode(true);
    o.SetFileH("../escape");
    EXPECT_EQ(RunStateDrivenGeneration().error,
              "The header file name '../escape' is not a plain file name (no folder, no \"..\").");
    o.SetFileH("StateDrivenCode");
    o.SetSpecifyDirectory("relative/");
    EXPECT_NE(RunStateDrivenGeneration().error.find("is not an absolute folder path"),
              std::string::npos);
    o.SetSpecifyDirectory(out);
    EXPECT_EQ(RunStateDrivenGeneration().error,
              "The state-driven C code writer is not part of this program.");
}

// A parameter sweep of a gain CAM whose capacitor follows its gain, on a
// routed circuit (input cell, the gain stage, output cell): one transition
// per sub-state, each carrying only bytes that differ, and the gain is back
// at its value afterwards.
TEST_F(Generation, SweepOfAGainCamOnARoutedCircuit) {
    Folders::SetProgramFolder(std::string(KV_BINARY_DIR) + "/bin/");
    router::InstallChipRouting();
    chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    CAMg* gain = AddCamFromFile(*sheet, *c, kSweptGain, 8, 4, "Gain1");
    Connect(PinOf(*FindIOCell(*c, "InputCell1"), "Vout"), PinOf(*gain, "Vin"));
    Connect(PinOf(*gain, "Vout"), PinOf(*FindIOCell(*c, "OutputCell1"), "Vin"));
    ASSERT_TRUE(c->RouteChip().ok());
    auto valueOf = [gain] {
        for (const Dialog_Value& v : gain->GetCurrentDialogItemList().values)
            if (v.name == "Gain")
                return v.value;
        return -1.0;
    };
    const double before = valueOf();

    auto sweep = std::make_unique<StateParamGroup>();
    sweep->SetChip(c);
    sweep->SetGroupName("Gains");
    ParameterGroup g("Gain");
    g.SetMin(1);
    g.SetMax(3);
    g.SetNumberOfSteps(2);
    sweep->AddGroup(gain, g);
    StateParamGroup* state = Hold(std::move(sweep));
    std::string report;
    ASSERT_TRUE(ValidateStates(report)) << report;

    StateDrivenWriter writer;
    std::vector<OutputBlock> primaries, transitions;
    std::string notes, errors;
    writer.GatherOutputBlocks(c->GetID1(), primaries, transitions, notes, errors);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(notes, "");
    ASSERT_EQ(Labels(transitions), "Gains: Gain[1];Gains: Gain[2];Gains: Gain[3];");
    EXPECT_EQ(valueOf(), before) << "the gain is put back";

    // Every range starts and ends on a byte that differs, and every
    // differing byte is in a range.
    std::vector<SubState> subs = {{state, "Gain[1]"}, {state, "Gain[2]"}, {state, "Gain[3]"}};
    std::vector<SubState*> pointers = {&subs[0], &subs[1], &subs[2]};
    TransitionRanges ranges;
    ranges.Build(pointers);
    ASSERT_FALSE(ranges.IsEmpty());
    auto differs = [&](int at) {
        return subs[0].GetImage().bytes[at] != subs[1].GetImage().bytes[at] ||
               subs[0].GetImage().bytes[at] != subs[2].GetImage().bytes[at];
    };
    std::vector<bool> covered(ConfigRamImage::kSize, false);
    for (const TransitionRangeEntry& e : ranges.GetEntries()) {
        const int start = ConfigRamImage::Offset(e.bank, e.byte);
        const int count = e.count == 0 ? 256 : e.count;
        EXPECT_TRUE(differs(start));
        EXPECT_TRUE(differs(start + count - 1));
        for (int i = start; i < start + count; ++i)
            covered[static_cast<std::size_t>(i)] = true;
    }
    for (int i = 0; i < ConfigRamImage::kSize; ++i)
        if (differs(i)) {
            EXPECT_TRUE(covered[static_cast<std::size_t>(i)]) << i;
        }
    EXPECT_EQ(valueOf(), before);
    // Each transition stream is the short header and the ranges' bytes.
    OutputBlock expected;
    expected.BuildTransition("x", subs[2].GetImage(), c->GetID1(), ranges);
    EXPECT_EQ(transitions[2].data.GetStream(), expected.data.GetStream());
}
