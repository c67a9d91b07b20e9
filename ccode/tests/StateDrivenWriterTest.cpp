// The state-driven C writer over a list of configurations.
#include <gtest/gtest.h>

#include "GeneratedCode.h"
#include "ccode/McuApiTextHelpers.h"
#include "ccode/StateDrivenCCodeWriter.h"

namespace {

// A primary configuration of a first-family chip and a transition of it.
StateDrivenCCodeJob Job(bool primaries, bool transitions) {
    // Both images start zeroed. Run is a copy of idle that differs in one byte, 0x33 instead of
    // 0x22 at (2, 5), and that is the position the first transition names.
    ConfigRamImage idle{}, run{};
    idle.At(2, 4) = 0x11;
    idle.At(2, 5) = 0x22;
    run = idle;
    run.At(2, 5) = 0x33;
    StateDrivenCCodeJob job;
    if (primaries) {
        // The primary is added before the transitions, so with both flags set blocks[0] is the
        // primary; the host check at the end of StateDrivenFiles relies on that.
        StateDrivenBlock p{"Idle", true, ChipConfigData(ChipConfigSettings{})};
        p.data.BuildPrimaryFromImage(idle.bytes, 0, 1, true, false);
        job.blocks.push_back(p);
    }
    if (transitions) {
        StateDrivenBlock t{"Idle to Run", false, ChipConfigData(ChipConfigSettings{})};
        t.data.BuildTransitionFromImage(run.bytes, 1, {{2, 5, 1}}, false, false);
        job.blocks.push_back(t);
        // With the prefix this name would become kv_State, which is already the type of the ids in
        // the generated header. The block is there to force the numbered suffix.
        StateDrivenBlock clash{"State", false, ChipConfigData(ChipConfigSettings{})};
        clash.data.BuildTransitionFromImage(idle.bytes, 1, {{2, 4, 2}}, false, false);
        job.blocks.push_back(clash);
    }
    return job;
}

// The block is fetched by its generated macro rather than by a number, so this also proves that
// the macro is usable as an id. The bytes are printed with a leading space each, the form that
// HexLine is compared with, and the second line holds the two counts.
const char* const kStateHost = R"(#include <stdio.h>
#include "ApiCode.h"
#include "StateDrivenCode.h"

int main(void)
{
   int count = 0, i;
   const kv_Byte* p = kv_GetStatePrimaryData(kv_Idle_Primary, &count);
   for (i = 0; i < count; ++i)
      printf(" %02X", p[i]);
   printf("\n%d %d\n", kv_statePrimaryCount, kv_stateTransitionCount);
   return 0;
}
)";

} // namespace

TEST_F(McuTest, StateDrivenFiles) {
    StateDrivenCCodeJob job = Job(true, true);
    StateDrivenCCodeWriter writer(job);
    EXPECT_TRUE(writer.Generate());
    ExpectGoldenText(writer.GetHeaderText(), "state_driven/StateDrivenCode.h");
    ExpectGoldenText(writer.GetSourceText(), "state_driven/StateDrivenCode.c");
    // The fixed names are registered first: a block named like one of them
    // gets the suffix.
    EXPECT_NE(writer.GetHeaderText().find("#define kv_State_1 "), std::string::npos);
    EXPECT_NE(writer.GetHeaderText().find("kv_GetStatePrimaryData(kv_State stateID, int* count);"),
              std::string::npos);
    EXPECT_NE(writer.GetHeaderText().find("#define kv_Idle_to_Run "), std::string::npos);
    EXPECT_NE(writer.GetSourceText().find("const kv_Byte kv_Idle_Primary_Data[] = \n{\n"),
              std::string::npos);

    // Without transitions: no transition table and no second function.
    StateDrivenCCodeJob primariesOnly = Job(true, false);
    StateDrivenCCodeWriter onlyPrimary(primariesOnly);
    onlyPrimary.Generate();
    // The name is padded to 30 characters: kv_stateTransitionCount has 23, so seven blanks of
    // padding and the one in the format stand before the 0.
    EXPECT_NE(
        onlyPrimary.GetHeaderText().find(CFormat("#define %-30s 0\n", "kv_stateTransitionCount")),
        std::string::npos);
    // The count macro remains in the header, but it contains stateTransitionCount and so does not
    // match this search.
    EXPECT_EQ(onlyPrimary.GetHeaderText().find("stateTransitionData"), std::string::npos);
    EXPECT_EQ(onlyPrimary.GetSourceText().find("GetStateTransitionData"), std::string::npos);

    // Without primaries: the table keeps one placeholder entry; the count is 0.
    StateDrivenCCodeJob transitionsOnly = Job(false, true);
    StateDrivenCCodeWriter noPrimary(transitionsOnly);
    noPrimary.Generate();
    EXPECT_NE(noPrimary.GetHeaderText().find(CFormat("#define %-30s 0\n", "kv_statePrimaryCount")),
              std::string::npos);
    // The size is 1 although the count is 0, because standard C has no arrays of length zero.
    // Callers have to go by the count, not by the size of the table.
    EXPECT_NE(
        noPrimary.GetHeaderText().find("extern const kv_stateConfigInfo kv_statePrimaryData[1];\n"),
        std::string::npos);

    if (!HaveGcc())
        GTEST_SKIP() << "no gcc";
    const std::string gcc = Q(KV_GCC) + " " + kCFlags + " -c ";
    const std::string folder = ScratchFolder("state_driven");
    std::ofstream(folder + "StateDrivenCode.h") << noPrimary.GetHeaderText();
    std::ofstream(folder + "StateDrivenCode.c") << noPrimary.GetSourceText();
    // Compiling to an object file is enough here, as there is no main to link. Both files are
    // overwritten further down by the output for the full job.
    RunResult empty =
        RunCommand(gcc + Q(folder + "StateDrivenCode.c") + " -o " + Q(folder + "empty.o"));
    EXPECT_EQ(empty.status, 0) << empty.output;

    // A host file includes both the API header and the state-driven header.
    chip* c = AddChip(0, "Chip", 1);
    // The API writer gets its configuration bytes from this map, keyed by the object id of the
    // chip; an all-zero image will do because the host only reads the state-driven data.
    images[c->GetObjectId()] = ConfigRamImage{};
    WriteTexts(McuFileWriter().Generate(), folder);
    StateDrivenCCodeWriter again(job);
    again.Generate();
    std::ofstream(folder + "StateDrivenCode.h") << again.GetHeaderText();
    std::ofstream(folder + "StateDrivenCode.c") << again.GetSourceText();
    std::ofstream(folder + "host.c") << kStateHost;
    RunResult build = CompileGenerated(
        folder, Q(folder + "StateDrivenCode.c") + " " + Q(folder + "host.c"), folder + "host");
    ASSERT_EQ(build.status, 0) << build.output;
    RunResult run = RunCommand(Q(folder + "host"));
    ASSERT_EQ(run.status, 0) << run.output;
    // The job holds one primary and two transitions, the clashing one included, hence 1 2.
    EXPECT_EQ(run.output, HexLine(job.blocks[0].data.GetStream()) + "\n1 2\n");
}

TEST_F(McuTest, StateDrivenRun) {
    RecordingMessageSink sink;
    InstallMessageSink(&sink);
    StateDrivenCCodeJob job = Job(true, true);
    job.folder = ScratchFolder("state_driven_run");
    job.notes = "Notes for chip address 1\n";
    StateDrivenCCodeWriter writer(job);
    StateDrivenRunResult written = writer.Run();
    ASSERT_EQ(written.status, StateDrivenRunResult::kWritten) << written.error;
    EXPECT_EQ(written.files, (std::vector<std::string>{job.folder + "StateDrivenCode.h",
                                                       job.folder + "StateDrivenCode.c"}));
    // Exactly two messages also means that no question about replacing files was asked, as the
    // folder held none yet.
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[0].text, job.notes);
    EXPECT_EQ(sink.shown[1].text, "Code Generated Successfully");
    const std::string header = ReadFileText(job.folder + "StateDrivenCode.h");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(header.rfind("#ifndef STATEDRIVENCODE_H\r\n#define STATEDRIVENCODE_H\r\n\r\n", 0),
              0u);
    // An empty line is written as "\r\n\r\n", so two adjacent line feeds could only come from a
    // bare one.
    EXPECT_EQ(header.find("\n\n"), std::string::npos); // every line ends in "\r\n"
    EXPECT_EQ(ReadFileText(job.folder + "StateDrivenCode.c")
                  .rfind("#include \"StateDrivenCode.h\"\r\n", 0),
              0u);

    // Existing files: No keeps them.
    std::ofstream(job.folder + "StateDrivenCode.c") << "old";
    // Replies are used up in the order in which messages appear. The notes come before the
    // question about existing files, so their OK has to be queued first.
    sink.replies.push_back({kIdOk, false}); // the notes
    sink.replies.push_back({kIdNo, false});
    EXPECT_EQ(writer.Run().status, StateDrivenRunResult::kCancelled);
    EXPECT_EQ(sink.shown.back().text,
              "The output files already exist.\nReplace existing files?\n\nOutput folder: " +
                  job.folder);
    EXPECT_EQ(ReadFileText(job.folder + "StateDrivenCode.c"), "old");

    // A source that cannot be written leaves the header as it was too.
    std::filesystem::create_directories(job.folder + "Blocked.c");
    job.sourceBase = "Blocked";
    job.headerBase = "Fresh";
    StateDrivenCCodeWriter blocked(job);
    sink.replies.push_back({kIdOk, false});  // the notes
    sink.replies.push_back({kIdYes, false}); // the folder named like the source "exists"
    EXPECT_EQ(blocked.Run().status, StateDrivenRunResult::kFailed);
    // Fresh.h did not exist before, so after the failure it must not exist either: header and
    // source are delivered as a pair or not at all.
    EXPECT_FALSE(std::filesystem::exists(job.folder + "Fresh.h"));
    EXPECT_EQ(sink.shown.back().type, kMbOk | kMbIconStop);
    // The sink is a local object, so it must not stay installed past the end of the test.
    InstallMessageSink(nullptr);
}
