// The kdstate driver on an example circuit: a sweep of its gain and the
// chip's own state generated as KHF files (one transition per sub-state,
// only the bytes that differ), the states, marks and options kept from run to
// run in the circuit file, the question before replacing files, and the
// dialog's refusals with their texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "app/tests/SavedBlockEdit.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipData.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/Singleton.h"
#include "foundation/cStdioFileArray.h"
#include "platform/com/KvCom.h"
#include "tools/kdstate/KdstateTool.h"
#include "tools/kdstream/KdstreamTool.h"

namespace fs = std::filesystem;

namespace {

class Kdstate : public ::testing::Test {
protected:
    void SetUp() override {
        ResetObjectRegistry();
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        folder = std::string(KV_BINARY_DIR) + "/tests/kdstate/scratch/" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(folder);
        fs::create_directories(folder + "out");
        circuit = folder + "antialias.kd2";
        fs::copy_file(KV_SOURCE_DIR "/examples/zephan_antialias_gain.kd2", circuit);
    }
    void TearDown() override {
        KvComSetServerFolder("");
        Singleton<IOCellFactory>::Reset();
    }
    int Run(std::vector<std::string> args) {
        args.insert(args.begin() + 1, circuit);
        out.str("");
        err.str("");
        return RunKdstate(args, out, err);
    }

    std::string folder, circuit;
    std::ostringstream out, err;
};

} // namespace

TEST_F(Kdstate, SweepOfTheExampleGainAsKhfFilesKeptInTheCircuit) {
    ASSERT_EQ(Run({"add-chip", "Zephan"}), 0) << err.str();
    ASSERT_EQ(Run({"add-sweep", "Gains", "Zephan", "Gain1:Gain=1:3:2"}), 0) << err.str();
    ASSERT_EQ(Run({"primary", "Gains: Gain[2]", "on"}), 0) << err.str();
    ASSERT_EQ(Run({"options", "--khf", "--separate-files", "--folder", folder + "out"}), 0)
        << err.str();
    ASSERT_EQ(Run({"list"}), 0) << err.str();
    const std::string address = "Address1 1";
    EXPECT_EQ(out.str(), "state Zephan (Chip, " + address +
                             ")\n"
                             "  sub-state Zephan\n"
                             "state Gains (Parameters, " +
                             address +
                             ")\n"
                             "  sub-state Gains: Gain[1]\n"
                             "  sub-state Gains: Gain[2] primary\n"
                             "  sub-state Gains: Gain[3]\n"
                             "mode any\n"
                             "output khf\n"
                             "files separate\n"
                             "folder " +
                             folder +
                             "out/\n"
                             "header StateDrivenCode.h\n"
                             "source StateDrivenCode.c\n");

    ASSERT_EQ(Run({"generate", "--folder", folder + "out"}), 0) << err.str();
    const std::string files = folder + "out/StateDrivenOutput_Address1_1/";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(files))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"(Primary) Gains Gain[2].khf", "Gains Gain[1].khf",
                                        "Gains Gain[2].khf", "Gains Gain[3].khf", "Zephan.khf"}));
    // The transitions carry only the bytes that differ; the gain stays 4 in
    // the circuit, so the chip's state lies outside the sweep.
    EXPECT_LT(fs::file_size(files + "Gains Gain[1].khf"),
              fs::file_size(files + "(Primary) Gains Gain[2].khf") / 4);
    EXPECT_NE(err.str().find("Code Generated Successfully"), std::string::npos);

    // Again: the question, answered No; with --force the files are replaced.
    fs::resize_file(files + "Zephan.khf", 3);
    EXPECT_EQ(Run({"generate", "--folder", folder + "out"}), 1);
    EXPECT_NE(err.str().find("The output files already exist.\nReplace existing files?"),
              std::string::npos)
        << err.str();
    EXPECT_EQ(fs::file_size(files + "Zephan.khf"), 3u);
    EXPECT_EQ(Run({"generate", "--force", "--folder", folder + "out"}), 0) << err.str();
    EXPECT_GT(fs::file_size(files + "Zephan.khf"), 3u);

    // Individual transitions with their primary marks are kept as well.
    ASSERT_EQ(Run({"mode", "individual"}), 0) << err.str();
    ASSERT_EQ(Run({"transition", "Gains: Gain[1]", "Gains: Gain[3]", "--primary"}), 0) << err.str();
    ASSERT_EQ(Run({"list"}), 0);
    EXPECT_NE(out.str().find("mode individual\ntransition Gains: Gain[1] to Gains: Gain[3] "
                             "primary\n"),
              std::string::npos)
        << out.str();
    // Removing the sweep takes its transition with it.
    ASSERT_EQ(Run({"remove", "Gains"}), 0) << err.str();
    ASSERT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out.str().find("transition"), std::string::npos) << out.str();
}

// A circuit named relative to the current folder: its C code goes into the
// circuit's own folder, and the files' headers name the circuit.
TEST_F(Kdstate, CCodeOfARelativeCircuitNameGoesBesideTheCircuitAndNamesIt) {
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    circuit = "antialias.kd2";
    const bool generated = Run({"add-chip", "Zephan"}) == 0 &&
                           Run({"options", "--c", "--circuit-folder"}) == 0 &&
                           Run({"generate"}) == 0;
    fs::current_path(before);
    ASSERT_TRUE(generated) << err.str();
    for (const char* name : {"StateDrivenCode.h", "StateDrivenCode.c"}) {
        std::ifstream in(folder + name);
        ASSERT_TRUE(in) << name << " is not in the circuit's folder";
        std::stringstream text;
        text << in.rdbuf();
        const std::string line = "*  Circuit:   antialias.kd2";
        const std::size_t at = text.str().find(line);
        ASSERT_NE(at, std::string::npos) << name;
        // The line keeps the header's width: 70 characters (the file's lines end in CR LF).
        EXPECT_EQ(text.str().find("\r\n", at) - at, 70u) << name;
    }
}

TEST_F(Kdstate, GenerateWritesBesideTheCircuitUnlessAFolderIsGiven) {
    // The folder a circuit names (it may come from someone else's machine)
    // is not written into: the output goes beside the circuit, or into the
    // folder given, and the driver says which.
    ASSERT_EQ(Run({"add-chip", "Zephan"}), 0) << err.str();
    ASSERT_EQ(Run({"add-sweep", "Gains", "Zephan", "Gain1:Gain=1:3:2"}), 0) << err.str();
    ASSERT_EQ(Run({"options", "--khf", "--separate-files", "--folder", folder + "named"}), 0)
        << err.str();
    const std::string beside = folder + "StateDrivenOutput_Address1_1/Zephan.khf";
    ASSERT_EQ(Run({"generate"}), 0) << err.str();
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "folder " + folder);
    EXPECT_TRUE(fs::exists(beside));
    EXPECT_FALSE(fs::exists(folder + "named"));

    ASSERT_EQ(Run({"generate", "--folder", folder + "chosen"}), 0) << err.str();
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "folder " + folder + "chosen/");
    EXPECT_TRUE(fs::exists(folder + "chosen/StateDrivenOutput_Address1_1/Zephan.khf"));
    EXPECT_FALSE(fs::exists(folder + "named"));
    // The saved choice stays as it was.
    ASSERT_EQ(Run({"list"}), 0);
    EXPECT_NE(out.str().find("folder " + folder + "named/\n"), std::string::npos) << out.str();
}

TEST_F(Kdstate, CraftedCountsAndSweepsEndAtOnceWithTheDamageNamed) {
    // A circuit from someone else whose counts and ranges are far beyond what
    // its blocks hold: the list ends at once, the damage named on the error
    // stream as KD20's load notice names it, the rest of the circuit read.
    ASSERT_EQ(Run({"add-chip", "Zephan"}), 0) << err.str();
    ASSERT_EQ(Run({"add-sweep", "Gains", "Zephan", "Gain1:Gain=1:3:2"}), 0) << err.str();
    ASSERT_EQ(Run({"mode", "individual"}), 0) << err.str();
    ASSERT_EQ(Run({"transition", "Gains: Gain[1]", "Gains: Gain[3]", "--primary"}), 0)
        << err.str();
    const std::string made = folder + "made.kd2";
    fs::copy_file(circuit, made);
    struct Case {
        const char* block;
        std::function<void(GenericVariableList&)> edit;
        std::string notice;
        const char* stillListed;
    };
    const Case cases[] = {
        {"StateDriven_StateList",
         [](GenericVariableList& v) { v.SetInt("StateDriven_StateCount", 2147483647); },
         "State-driven block with an invalid StateDriven_StateCount (2147483647). Its states "
         "were left out.\n",
         "mode individual"},
        {"StateDriven_StateList",
         [](GenericVariableList& v) { v.SetInt("StateDriven_StateCount", -1); },
         "State-driven block with an invalid StateDriven_StateCount (-1). Its states were left "
         "out.\n",
         "mode individual"},
        {"StateDriven_TransList",
         [](GenericVariableList& v) { v.SetInt("StateDriven_TransCount", 2147483647); },
         "State-driven block with an invalid StateDriven_TransCount (2147483647). Its "
         "transitions were left out.\n",
         "sub-state Gains: Gain[3]"},
        {"StateDriven_TransList",
         [](GenericVariableList& v) { v.SetInt("StateDriven_SubStateCount", 2147483647); },
         "State-driven block with an invalid StateDriven_SubStateCount (2147483647). Its "
         "transitions were left out.\n",
         "sub-state Gains: Gain[3]"},
        {"StateDriven_StateList",
         [](GenericVariableList& v) {
             // The sweep is the second state; its steps grow from 2 to two thousand million.
             std::string text = v.GetText("StateDriven_State1_PersistData");
             const std::string steps = "<NumberOfSteps>2<";
             ASSERT_NE(text.find(steps), std::string::npos) << text;
             text.replace(text.find(steps), steps.size(), "<NumberOfSteps>2000000000<");
             v.SetText("StateDriven_State1_PersistData", text);
         },
         "The sweep 'Gains' has 2000000000 steps for Gain; a parameter takes at most 1000 "
         "steps. The sweep was left out.\n",
         "state Zephan (Chip"},
    };
    for (const Case& c : cases) {
        fs::copy_file(made, circuit, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(EditSavedBlock(circuit, c.block, c.edit)) << c.notice;
        ASSERT_EQ(Run({"list"}), 0) << err.str();
        EXPECT_NE(err.str().find(c.notice), std::string::npos) << err.str();
        EXPECT_NE(out.str().find(c.stillListed), std::string::npos) << out.str();
    }
    // Within the bounds the sweep is taken: 1000 steps, and not 1001.
    fs::copy_file(made, circuit, fs::copy_options::overwrite_existing);
    EXPECT_EQ(Run({"add-sweep", "Wide", "Zephan", "Gain1:Gain=1:3:1001"}), 1);
    EXPECT_EQ(err.str(), "The sweep 'Wide' has 1001 steps for Gain; a parameter takes at most "
                         "1000 steps.\n");
    EXPECT_EQ(Run({"add-sweep", "Wide", "Zephan", "Gain1:Gain=1:3:1000"}), 0) << err.str();
}

// The design-rule section is read as KD20's open reads it: a count beyond its block is named on
// the error stream with the other notices of the load, a sound section is not.
TEST_F(Kdstate, ADamagedDesignRuleSectionIsNamedAsTheOpenNamesIt) {
    const std::string plain = folder + "plain.kd2";
    fs::copy_file(circuit, plain);
    for (const int count : {0, 1, 2, 2147483647, -1}) {
        ASSERT_TRUE(WithDesignRuleCount(plain, circuit, count));
        ASSERT_EQ(Run({"list"}), 0) << err.str();
        const std::string damage = "Design-rule block with an invalid DesignRule_IssueCount (" +
                                   std::to_string(count) +
                                   "). The issues it counts were left out.\n";
        if (count == 0 || count == 1)
            EXPECT_EQ(err.str().find("Design-rule block"), std::string::npos) << err.str();
        else
            EXPECT_NE(err.str().find(damage), std::string::npos) << err.str();
        EXPECT_NE(out.str().find("mode "), std::string::npos) << out.str();
    }
}

TEST_F(Kdstate, RefusalsWithTheDialogsTexts) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    ASSERT_EQ(Run({"add-chip", "Zephan"}), 0) << err.str();
    ASSERT_EQ(Run({"add-sweep", "Gains", "Zephan", "Gain1:Gain=1:3:2"}), 0) << err.str();
    const Case cases[] = {
        {{"add-chip", "Zephan"},
         1,
         "The following errors occurred while loading the chips:\n\n"
         "   State 'Zephan' is already loaded.\n"},
        {{"add-sweep", "Gains", "Zephan", "Gain1:Gain=1:2:1"},
         1,
         "The chosen group name already exists. Please enter a unique name.\n"},
        {{"add-sweep", "", "Zephan", "Gain1:Gain=1:2:1"},
         1,
         "Please enter a parameter group name.\n"},
        {{"add-sweep", "More", "Zephan", "Gain1:Nothing=1:2:1"},
         1,
         "The CAM 'Gain1' has no parameter 'Nothing'.\n"},
        {{"add-sweep", "More", "Zephan", "Gain1:Gain=1:x:1"},
         1,
         "A sweep is CAM:PARAM=MIN:MAX:STEPS[:log], not \"Gain1:Gain=1:x:1\".\n"},
        {{"add-chip", "Nowhere"}, 1, "The circuit has no chip 'Nowhere'.\n"},
        {{"transition", "Zephan", "Zephan"},
         1,
         "A transition cannot be made between a state and itself.\n"},
        {{"transition", "Zephan", "Gains: Gain[9]"},
         1,
         "There is no sub-state 'Gains: Gain[9]'.\n"},
        {{"add-khf", folder + "missing.khf"}, 1, ""},
        {{"mode", "sometimes"}, 2, ""},
        {{"options", "--fast"}, 2, "kdstate: unknown option --fast\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.status) << c.args[0] << " " << err.str();
        if (!c.message.empty()) {
            EXPECT_EQ(err.str(), c.message) << c.args[0];
        }
    }
    ASSERT_EQ(Run({"transition", "Zephan", "Gains: Gain[1]"}), 0) << err.str();
    EXPECT_EQ(Run({"transition", "Zephan", "Gains: Gain[1]"}), 1);
    EXPECT_EQ(err.str(), "The selected transition already exists.\n");
    // Nothing refused was kept.
    ASSERT_EQ(Run({"list"}), 0);
    EXPECT_EQ(out.str().find("More"), std::string::npos);
}

// The circuit, its KHF state's file and its output folder moved together: the state finds its
// file in the new place and the saved folder names the new place; the stored texts are
// relative to the circuit's folder. A file left behind is missed by its name.
TEST_F(Kdstate, TheKhfFileAndTheOutputFolderMoveWithTheCircuitsFolder) {
    const std::string a = folder + "A/", b = folder + "B/";
    fs::create_directories(a + "khf");
    fs::rename(circuit, a + "antialias.kd2");
    circuit = a + "antialias.kd2";
    std::ostringstream written, problems;
    ASSERT_EQ(RunKdstream({"write", circuit, "khf", "--folder", a + "khf"}, written, problems), 0)
        << problems.str();
    fs::rename(a + "khf/antialias - Zephan.khf", a + "khf/state one.khf");
    ASSERT_EQ(Run({"add-khf", a + "khf/state one.khf"}), 0) << err.str();
    ASSERT_EQ(Run({"options", "--khf", "--folder", a + "out"}), 0) << err.str();
    std::vector<std::string> stored;
    cStdioFileArray reader;
    ASSERT_GE(reader.Open(circuit), 0);
    for (std::string line : reader.TakeLines()) {
        line.erase(line.find_last_not_of("\r\n") + 1);
        if (line.find("_PersistData\" STRING_VARIABLE: ") != std::string::npos ||
            line.rfind("\"SpecifyDirectory\" STRING_VARIABLE: ", 0) == 0)
            stored.push_back(line.substr(line.find(": ") + 2));
    }
    // The blank of the file's name escaped twice: by the block's texts and by the circuit's.
    EXPECT_EQ(stored, (std::vector<std::string>{"./khf/state%2520one.khf", "./out/"}));

    fs::rename(folder + "A", folder + "B");
    circuit = b + "antialias.kd2";
    ASSERT_EQ(Run({"list"}), 0) << err.str();
    EXPECT_NE(out.str().find("state state one (KHF File, Address1 1)\n"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("folder " + b + "out/\n"), std::string::npos) << out.str();
    fs::create_directories(folder + "gen");
    ASSERT_EQ(Run({"generate", "--folder", folder + "gen"}), 0) << err.str();
    EXPECT_EQ(err.str().find("Could not open file"), std::string::npos) << err.str();
    EXPECT_TRUE(fs::exists(folder + "gen/StateDrivenOutput_Address1_1.txt"));

    fs::remove_all(b + "khf");
    ASSERT_EQ(Run({"generate", "--force", "--folder", folder + "gen"}), 0) << err.str();
    EXPECT_NE(err.str().find("State 'state one': Could not open file."), std::string::npos)
        << err.str();
}
