// Saving: the exact text of a circuit without objects, the stored form, the
// atomic write, and the view block with its probes, settings and INFO1.
#include "app/tests/AppTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "document/CircuitFile.h"
#include "document/SharedUtilities.h"
#include "foundation/Compression.h"

namespace {

// Saves circuits and view blocks, then checks the text, the stored bytes and the state of the
// sheet. Texts are built as line arrays, joined into one string and compared with a golden file,
// with the unpacked bytes or with a second writing. The view block tests read their lines into
// separate sheets, so a value left on the fixture's sheet cannot pass for one that was read, and
// they end by making the fixture's sheet active again.
std::string Join(const LineArray& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l;
    return text;
}

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// so a missing golden file shows up as a text mismatch.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kGolden = KV_SOURCE_DIR "/app/tests/golden/";

class CircuitSaveTest : public AppTest {
protected:
    // The view block's lines of the sheet (without chips).
    LineArray ViewBlock(SchematicSheet& s) {
        // Joining and splitting again gives one line per element, even where the writer puts
        // several lines into one string.
        LineArray lines;
        WriteViewBlock(s, lines);
        return cStdioFileArray::SplitIntoLines(Join(lines));
    }
};

TEST_F(CircuitSaveTest, EmptyCircuitTextIsExact) {
    LineArray lines = BuildCircuitLines(*sheet);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "KD20_VERSION: \"2.5.1\" \n");
    EXPECT_EQ(lines[1], "//WARNING: Do not hand edit this kd2 circuit file.\n"
                        "//Doing so will render the circuit  unrecoverable\n");
    // With KV_UPDATE_GOLDEN set to any value the golden file is rewritten first, and the
    // comparison below then passes. The temporary stream is closed at the end of the statement,
    // before ReadFile opens the file.
    if (std::getenv("KV_UPDATE_GOLDEN"))
        std::ofstream(kGolden + "empty_circuit.txt", std::ios::binary) << Join(lines);
    EXPECT_EQ(Join(lines), ReadFile(kGolden + "empty_circuit.txt"));
}

TEST_F(CircuitSaveTest, StoredFormIsTheDeflatedScrambledText) {
    std::string path = Scratch("empty.kd2");
    ASSERT_TRUE(SaveCircuit(*sheet, path));
    EXPECT_FALSE(sheet->IsModified());
    std::string bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    // Plain char may be signed; without the cast a byte such as 0x9C would be negative and fail
    // the comparison.
    EXPECT_GE(static_cast<unsigned char>(bytes[0]), 0x80) << "the readers' compressed mark";
    std::string text;
    ASSERT_TRUE(
        UnpackText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), text));
    EXPECT_EQ(text, Join(BuildCircuitLines(*sheet)));
}

TEST_F(CircuitSaveTest, FailedSaveReportsAndKeepsTheModifiedFlag) {
    // Set by hand so that the check after the failed save means something: a successful save
    // clears the flag.
    sheet->SetModifiedFlag(true);
    std::string error;
    EXPECT_FALSE(SaveCircuit(*sheet, Scratch("no/such/folder/x.kd2"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(sheet->IsModified());
    // An existing file is replaced only by a complete new one.
    std::string path = Scratch("keep.kd2");
    std::ofstream(path) << "old";
    std::filesystem::create_directory(path + ".dir");
    ASSERT_TRUE(SaveCircuit(*sheet, path));
    EXPECT_NE(ReadFile(path), "old");
}

TEST_F(CircuitSaveTest, ViewBlockRoundTrip) {
    SimulationSettings& s = sheet->Simulation();
    s.simulationStartTime = 0.25;
    s.simulationEndTime = 0.5;
    s.showSimulationEquations = 1;
    s.showSimulationPerfStats = 1;
    s.doNotRunCompiledSimEq = 1;
    s.realTimeOscopeDisplay = 0;
    s.simDataSaveMode = 2;
    // Each channel is entered in three places: the saved variables, p.channel and the sheet's
    // taken channels. The drawable ids become 41 and 43.
    for (int channel : {1, 3}) {
        ProbeRecord p;
        p.variables.SetInt("saved_drawable_id", 40 + channel);
        p.variables.SetInt("myProbeChannelNumber", channel);
        p.channel = channel;
        sheet->TakeScopeChannelAt(channel);
        sheet->ScopeProbes().push_back(p);
    }
    ProbeRecord g;
    g.kind = ProbeRecord::Generator;
    g.variables.SetInt("SG_ConnectionObject", 12);
    g.variables.SetText("SG_name", "gen 1");
    sheet->GeneratorProbes().push_back(g);
    LineArray block = ViewBlock(*sheet);

    SchematicSheet other;
    int position = 0;
    ASSERT_TRUE(ReadViewBlock(other, block, position));
    // The position is passed by reference and must end one past the last line of the block.
    EXPECT_EQ(position, static_cast<int>(block.size()));
    EXPECT_DOUBLE_EQ(other.Simulation().simulationStartTime, 0.25);
    EXPECT_DOUBLE_EQ(other.Simulation().simulationEndTime, 0.5);
    EXPECT_EQ(other.Simulation().realTimeOscopeDisplay, 0);
    EXPECT_EQ(other.Simulation().simDataSaveMode, 2);
    EXPECT_EQ(other.GetVersionDigest(), ComputeVersionDigest("2.5.1"));
    ASSERT_EQ(other.ScopeProbes().size(), 2u);
    EXPECT_FALSE(other.IsScopeChannelFree(1));
    EXPECT_TRUE(other.IsScopeChannelFree(2));
    EXPECT_FALSE(other.IsScopeChannelFree(3));
    EXPECT_TRUE(other.IsScopeChannelFree(4));
    ASSERT_EQ(other.GeneratorProbes().size(), 1u);
    EXPECT_EQ(other.GeneratorProbes()[0].variables.GetText("SG_name"), "gen 1");
    EXPECT_FALSE(other.IsViewCorrupted());
    EXPECT_EQ(ViewBlock(other), block) << "written again the same";
    sheet->MakeActive();
}

TEST_F(CircuitSaveTest, ViewBlockDamage) {
    auto probe = [](int channel) {
        GenericVariableList v;
        v.SetInt("saved_drawable_id", 5);
        v.SetInt("myProbeChannelNumber", channel);
        return v.ToLines("KV20_Saved_Oprobe");
    };
    // Settings are left out before ToLines runs, so the lines still fit their checksum and a
    // missing setting is not taken for damage.
    auto settings = [](bool withInfo, bool withSaveMode) {
        GenericVariableList v;
        v.SetInt("RealTimeOscopeDisplay", 0);
        if (withSaveMode)
            v.SetInt("SimDataSaveMode", 1);
        if (withInfo)
            v.SetText("INFO1", "abc");
        return v.ToLines("stateVariables");
    };
    auto block = [](std::vector<LineArray> parts) {
        LineArray lines = {"BEGIN_KD20_VIEWSAVE:\n"};
        for (const LineArray& p : parts)
            lines.insert(lines.end(), p.begin(), p.end());
        lines.push_back("END_KD20_VIEWSAVE:\n");
        return lines;
    };
    {
        SchematicSheet s;
        s.Simulation().simDataSaveMode = 3;
        // The first probe on channel 2 is kept and the second dropped, which leaves one; 7 and 0
        // try a number above and one below the channels.
        LineArray lines = block({probe(2), probe(2), probe(7), probe(0), settings(false, false)});
        int position = 0;
        ASSERT_TRUE(ReadViewBlock(s, lines, position));
        EXPECT_EQ(s.ScopeProbes().size(), 1u) << "one probe per channel; 7 and 0 are no channels";
        EXPECT_NE(s.NoticeText().find("channel 7"), std::string::npos);
        EXPECT_NE(s.NoticeText().find("channel 0"), std::string::npos);
        EXPECT_EQ(s.Simulation().simDataSaveMode, 3) << "a missing setting keeps its value";
        EXPECT_EQ(s.Simulation().realTimeOscopeDisplay, 0);
        EXPECT_EQ(s.GetVersionDigest(), "");
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, "INFO1 GenericVariableCollection item missing");
        EXPECT_FALSE(s.IsViewCorrupted());
    }
    {
        SchematicSheet s;
        LineArray damaged = settings(true, true);
        // The 0 becomes a 1 after ToLines has made the lines, so the checksum no longer fits. Such
        // damage only sets the corrupted flag; reading still succeeds.
        damaged[1] = "\"RealTimeOscopeDisplay\" INTEGER_VARIABLE: 1\n";
        LineArray lines = block({damaged});
        int position = 0;
        ASSERT_TRUE(ReadViewBlock(s, lines, position));
        EXPECT_TRUE(s.IsViewCorrupted());
        EXPECT_EQ(s.Simulation().realTimeOscopeDisplay, 1) << "the values are still used";
    }
    {
        SchematicSheet s;
        LineArray lines = block({settings(true, true)});
        lines.pop_back(); // no END_KD20_VIEWSAVE:
        // Starts at 3 rather than 0, so that a failed read which resets the position would be
        // noticed.
        int position = 3;
        EXPECT_FALSE(ReadViewBlock(s, lines, position));
        EXPECT_EQ(position, 3);
        // The block holds 0, so this 1 is the value the sheet was created with: a block without
        // its end line leaves the setting alone.
        EXPECT_EQ(s.Simulation().realTimeOscopeDisplay, 1);
    }
    sheet->MakeActive();
}

} // namespace
