// The state-driven dialog's Generate run with C output, end to end: states of
// a routed chip (the chip itself and a sweep of its gain CAM), the checks,
// the gathering, the C writer reached through the environment that
// InstallMcuCodeGenerator sets; the files compile with the strict flags and a
// host program reads back exactly the streams of the gathering.
#include <gtest/gtest.h>

#include "GeneratedCode.h"
#include "McuRoutedTest.h"
#include "app/CircuitBuilder.h"
#include "circuit/ChipTypes.h"
#include "configdata/StateDrivenGeneration.h"
#include "configdata/StateDrivenOptions.h"
#include "configdata/StateParamGroup.h"
#include "platform/Folders.h"

namespace {

// The host prints one line per block, the word primary or transition followed by each byte as a
// space and two hex digits, so its output can be compared with the expected string as plain text.
// Both loops start at 0 because primaries and transitions are numbered separately.
const char* const kHost = R"(#include <stdio.h>
#include "StateDrivenCode.h"

int main(void)
{
   int id, count, i;
   for (id = 0; id < kv_statePrimaryCount; ++id)
   {
      const kv_Byte* p = kv_GetStatePrimaryData((kv_State) id, &count);
      printf("primary");
      for (i = 0; i < count; ++i)
         printf(" %02X", p[i]);
      printf("\n");
   }
   for (id = 0; id < kv_stateTransitionCount; ++id)
   {
      const kv_Byte* p = kv_GetStateTransitionData((kv_State) id, &count);
      printf("transition");
      for (i = 0; i < count; ++i)
         printf(" %02X", p[i]);
      printf("\n");
   }
   return 0;
}
)";

class StateDrivenRun : public McuRoutedTest {
protected:
    // The prefix has to be kv_ here, since the host source and the header checks spell the
    // generated names with it.
    void SetUp() override {
        McuRoutedTest::SetUp();
        Folders::SetProgramFolder(std::string(KV_BINARY_DIR) + "/bin/");
        InstallMessageSink(&messages);
        Options().SetPrefix("kv_");
    }
    // The sink is a member of the fixture, so it is uninstalled before it is destroyed. The states
    // sit in singletons that outlast a test and were given a pointer to its chip, so they are
    // reset here to keep them out of the next test.
    void TearDown() override {
        InstallMessageSink(nullptr);
        Singleton<TransitionManager>::Reset();
        Singleton<StateManager>::Reset();
        Singleton<StateDrivenOptions>::Reset();
        Singleton<StateDrivenEnvironment>::Reset();
        Folders::SetProgramFolder("");
        McuRoutedTest::TearDown();
    }
    RecordingMessageSink messages;
};

} // namespace

TEST_F(StateDrivenRun, GeneratedFilesCompileAndHoldTheStreams) {
    chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
    c->SetName("Filter");
    CAMg* gain = AddCamFromFile(*sheet, *c, KV_SOURCE_DIR "/configdata/tests/data/SweptGain.cam",
                                8, 4, "Gain1");
    Connect(PinOf(*FindIOCell(*c, "InputCell1"), "Vout"), PinOf(*gain, "Vin"));
    Connect(PinOf(*gain, "Vout"), PinOf(*FindIOCell(*c, "OutputCell1"), "Vin"));

    auto whole = std::make_unique<StateChip>();
    whole->SetChip(c);
    // Ownership moves into the manager; from here on the state is reached only through the
    // returned pointer, which is checked below before use.
    State* wholeState = Singleton<StateManager>::Instance().Add(std::move(whole));
    auto sweep = std::make_unique<StateParamGroup>();
    sweep->SetChip(c);
    sweep->SetGroupName("Gains");
    ParameterGroup g("Gain");
    g.SetMin(1);
    g.SetMax(4);
    g.SetNumberOfSteps(1);
    sweep->AddGroup(gain, g);
    State* sweepState = Singleton<StateManager>::Instance().Add(std::move(sweep));
    ASSERT_TRUE(wholeState && sweepState);
    // This yields the single primary block of the run, which the header lists as kv_Filter_Primary
    // with id 0.
    SubState(wholeState, "Filter").SetPrimary(true);

    const std::string folder = ScratchFolder("state_driven_generate");
    StateDrivenOptions& options = Singleton<StateDrivenOptions>::Instance();
    options.SetUseCircuitDirectory(false);
    options.SetSpecifyDirectory(folder);
    StateDrivenRunResult result = RunStateDrivenGeneration();
    ASSERT_EQ(result.status, StateDrivenRunResult::kWritten) << result.error;
    EXPECT_EQ(result.files,
              (std::vector<std::string>{folder + "StateDrivenCode.h", folder + "StateDrivenCode.c"}));
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, "Code Generated Successfully");
    const std::string header = ReadFileText(folder + "StateDrivenCode.h");
    EXPECT_NE(header.find("#define kv_Filter_Primary              0         /* \"Filter\" */"),
              std::string::npos)
        << header;
    // Ids count within the transitions alone: the primary does not shift them, so the last of the
    // three transitions gets 2.
    EXPECT_NE(header.find("#define kv_Gains_Gain4                 2         /* \"Gains: Gain[4]\" */"),
              std::string::npos);

    // The streams of the same gathering, as the host reads them.
    std::string errors;
    // Gathering a second time from the same managers gives the expected bytes without reading them
    // back from the generated text.
    StateDrivenCCodeJob job = BuildStateDrivenCCodeJob(errors);
    EXPECT_EQ(errors, "");
    ASSERT_EQ(job.blocks.size(), 4u); // one primary, three transitions
    std::string expected;
    for (const OutputBlock& b : job.blocks)
        expected += (b.primary ? "primary" : "transition") + HexLine(b.data.GetStream()) + "\n";

    // The text checks above need no compiler, so they still count on a machine without gcc.
    if (!HaveGcc())
        GTEST_SKIP() << "no gcc";
    // The temporary stream closes at the end of the statement, so the file is complete before gcc
    // reads it.
    std::ofstream(folder + "host.c") << kHost;
    RunResult build = RunCommand(Q(KV_GCC) + " " + kCFlags + " -I" + Q(folder) + " " +
                                 Q(folder + "StateDrivenCode.c") + " " + Q(folder + "host.c") +
                                 " -o " + Q(folder + "host"));
    ASSERT_EQ(build.status, 0) << build.output;
    RunResult run = RunCommand(Q(folder + "host"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, expected);
}
