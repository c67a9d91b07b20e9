// The signal files a run's generators read: one load per path shared by the
// generators, the bound on a run's points, the paths a run reads unasked
// (beside the circuit, chosen here) and the question about the others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sndfile.h>

#include "simulator/SignalFileSources.h"
#include "simulator/tests/SimulatorFixture.h"

namespace {

namespace fs = std::filesystem;

class SignalFileSourcesTest : public SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        ::setenv("XDG_CONFIG_HOME", Scratch("config").c_str(), 1);
        fs::create_directories(scratch / "circuit" / "data");
        fs::create_directories(scratch / "elsewhere");
        circuit = Scratch("circuit/c.kd2");
    }
    // A data-file generator of the path as a circuit's block gives it.
    void AddGenerator(const std::string& path) {
        GenericVariableList v;
        v.SetInt("SG_ConnectionObject", 1);
        v.SetInt("SG_signalType", sigGen::kDataFile);
        v.SetText("SG_signalFileName", path);
        Probes().ReadGenerator(v);
    }
    // A text file of n points.
    std::string Points(const std::string& name, int n) const {
        std::ofstream f(Scratch(name), std::ios::binary);
        for (int i = 0; i < n; ++i)
            f << i * 0.001 << " " << i << "\n";
        return Scratch(name);
    }
    SignalFiles::RunSources Sources(std::size_t maxPoints = SignalFiles::kMaxRunPoints) const {
        SignalFiles::RunSources s;
        s.circuitPath = circuit;
        s.maxPoints = maxPoints;
        return s;
    }
    std::string circuit;
};

} // namespace

TEST_F(SignalFileSourcesTest, ManyGeneratorsOfOneFileLoadItOnceAndShareIt) {
    const std::string shared = Points("circuit/data/shared.txt", 3);
    const std::string other = Points("circuit/other.txt", 2);
    for (int i = 0; i < 40; ++i)
        AddGenerator(shared);
    AddGenerator(other);
    EXPECT_FALSE(Probes().Generators()[0]->GetGenerator().HasData()) << "a read loads nothing";
    const long long before = SignalFiles::LoadCount();
    std::string message;
    ASSERT_TRUE(SignalFiles::LoadRunSignalFiles(*sheet, Sources(), message)) << message;
    EXPECT_EQ(SignalFiles::LoadCount() - before, 2) << "one load per path";
    const SignalPoints* first = nullptr;
    for (const auto& probe : Probes().Generators()) {
        const sigGen& g = probe->GetGenerator();
        ASSERT_TRUE(g.HasData());
        if (g.dataFilePath != shared)
            continue;
        if (!first)
            first = &g.GetData();
        EXPECT_EQ(&g.GetData(), first) << "the samples are shared, not copied";
        EXPECT_EQ(g.GetData().size(), 3u);
    }
    EXPECT_TRUE(messages.shown.empty()) << "paths beside the circuit are read unasked";
}

// The points of all files of a run: at the bound the run reads them, one above it
// the file that passes the bound is refused by name and no generator keeps data.
TEST_F(SignalFileSourcesTest, TheRunsPointsAreBounded) {
    EXPECT_EQ(SignalFiles::kMaxRunPoints, 10000000u);
    const std::string a = Points("circuit/a.txt", 2);
    const std::string b = Points("circuit/b.txt", 3);
    AddGenerator(a);
    AddGenerator(b);
    AddGenerator(a); // a shared file counts once
    // The generators come in list order (the last read first): a, b, a.
    struct Row {
        std::size_t bound;
        bool runs;
        std::string refused;
    } rows[] = {{6, true, ""}, {5, true, ""}, {4, false, b}, {2, false, b}, {1, false, a}};
    for (const Row& row : rows) {
        messages.shown.clear();
        std::string message;
        EXPECT_EQ(SignalFiles::LoadRunSignalFiles(*sheet, Sources(row.bound), message), row.runs)
            << row.bound;
        if (row.runs)
            continue;
        const std::string& refused = row.refused;
        const std::string text = "The signal files of the circuit hold more than " +
                                 std::to_string(row.bound) +
                                 " points, the most a simulation reads; the file " + refused +
                                 " is not read.\n\nThe simulation cannot run.";
        EXPECT_EQ(message, text) << row.bound;
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].caption, "Signal Data File");
        for (const auto& probe : Probes().Generators())
            EXPECT_FALSE(probe->GetGenerator().HasData());
    }
}

TEST_F(SignalFileSourcesTest, AWavFileOverTheBoundIsRefusedBeforeItsSamples) {
    SF_INFO info{};
    info.samplerate = 1000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(Scratch("circuit/w.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    const short samples[4] = {1, 2, 3, 4};
    sf_writef_short(f, samples, 4);
    sf_close(f);
    SignalPoints points;
    bool over = false;
    EXPECT_TRUE(SignalDataFile::ReadWav(Scratch("circuit/w.wav"), points, 4, &over));
    EXPECT_FALSE(over);
    EXPECT_EQ(points.size(), 4u);
    EXPECT_FALSE(SignalDataFile::ReadWav(Scratch("circuit/w.wav"), points, 3, &over));
    EXPECT_TRUE(over);
    EXPECT_TRUE(points.empty());
    Points("circuit/t.txt", 4);
    EXPECT_TRUE(SignalDataFile::ReadText(Scratch("circuit/t.txt"), points, 4, &over));
    EXPECT_FALSE(over);
    EXPECT_FALSE(SignalDataFile::ReadText(Scratch("circuit/t.txt"), points, 3, &over));
    EXPECT_TRUE(over);
    EXPECT_TRUE(messages.shown.empty()) << "the caller tells of the bound";
}

TEST_F(SignalFileSourcesTest, WhichPathsLieBesideTheCircuit) {
    fs::create_directories(scratch / "circuit2");
    fs::create_symlink(scratch / "elsewhere", scratch / "circuit" / "link");
    struct Row {
        std::string file;
        bool beside;
    } rows[] = {
        {Scratch("circuit/x.txt"), true},
        {Scratch("circuit/data/x.txt"), true},
        {Scratch("circuit/data/../x.txt"), true},
        {Scratch("circuit/../elsewhere/x.txt"), false},
        {Scratch("circuit2/x.txt"), false}, // a folder whose name starts alike
        {Scratch("circuit"), false},        // the folder itself
        {Scratch("circuit/link/x.txt"), false}, // a link out of the folder
        {Scratch("x.txt"), false},
        {"", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SignalFiles::IsBesideCircuit(row.file, circuit), row.beside) << row.file;
    EXPECT_FALSE(SignalFiles::IsBesideCircuit(Scratch("circuit/x.txt"), ""))
        << "an unsaved circuit has no folder";
}

// A path outside the circuit's folder is named in the load notice and asked about:
// No refuses it by name, Yes reads it; a path chosen on this machine is read unasked.
TEST_F(SignalFileSourcesTest, AFileOutsideTheFolderIsAskedAbout) {
    const std::string outside = Points("elsewhere/far.txt", 2);
    AddGenerator(outside);
    const std::string name = Probes().Generators()[0]->GetName();
    EXPECT_EQ(SignalFiles::OutsideFolderNotice(*sheet, circuit),
              "The signal generator " + name +
                  " reads a signal file outside the circuit's folder: " + outside + "\n");
    std::string message;
    messages.replies.push_back({kIdNo, false});
    EXPECT_FALSE(SignalFiles::LoadRunSignalFiles(*sheet, Sources(), message));
    EXPECT_EQ(message, "The signal file outside the circuit's folder was not read: " + outside +
                           "\n\nThe simulation cannot run.");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Signal Data File");
    EXPECT_EQ(messages.shown[0].type, unsigned(kMbYesNo | kMbIconQuestion | kMbDefButton2));
    EXPECT_EQ(messages.shown[0].text,
              "The signal generator " + name +
                  " reads a signal file outside the circuit's folder:\n\n" + outside +
                  "\n\nRead this file for the simulation?");
    EXPECT_FALSE(Probes().Generators()[0]->GetGenerator().HasData());

    messages.replies.push_back({kIdYes, false});
    EXPECT_TRUE(SignalFiles::LoadRunSignalFiles(*sheet, Sources(), message)) << message;
    EXPECT_TRUE(Probes().Generators()[0]->GetGenerator().HasData());
    EXPECT_EQ(messages.shown.size(), 2u);

    // Nobody to answer (the box answers OK): refused; a caller that allows all reads it.
    messages.shown.clear();
    EXPECT_FALSE(SignalFiles::LoadRunSignalFiles(*sheet, Sources(), message));
    SignalFiles::RunSources all = Sources();
    all.allowAll = true;
    EXPECT_TRUE(SignalFiles::LoadRunSignalFiles(*sheet, all, message));
    EXPECT_EQ(messages.shown.size(), 1u) << "allowed without a question";

    // Chosen on this machine: remembered in KD20's profile, no notice, no question.
    SignalFiles::RememberChosen(outside);
    EXPECT_EQ(SignalFiles::ChosenPaths(), std::vector<std::string>{outside});
    EXPECT_EQ(SignalFiles::OutsideFolderNotice(*sheet, circuit), "");
    messages.shown.clear();
    EXPECT_TRUE(SignalFiles::LoadRunSignalFiles(*sheet, Sources(), message)) << message;
    EXPECT_TRUE(messages.shown.empty());
    std::ifstream profile(Scratch("config/Korvane/KorvaneDesigner2.profile.ini"));
    std::string text((std::istreambuf_iterator<char>(profile)), {});
    EXPECT_NE(text.find("[Signal Files]\nFile1=" + outside + "\n"), std::string::npos) << text;
}

TEST_F(SignalFileSourcesTest, TheProfileKeepsTheLatestChosenPaths) {
    for (int i = 0; i <= SignalFiles::kMaxRememberedPaths; ++i)
        SignalFiles::RememberChosen(Scratch("f" + std::to_string(i) + ".txt"));
    SignalFiles::RememberChosen(Scratch("f50.txt")); // again: to the front, once
    const std::vector<std::string> paths = SignalFiles::ChosenPaths();
    ASSERT_EQ(paths.size(), static_cast<std::size_t>(SignalFiles::kMaxRememberedPaths));
    EXPECT_EQ(paths[0], Scratch("f50.txt"));
    EXPECT_EQ(paths[1], Scratch("f100.txt"));
    EXPECT_EQ(std::count(paths.begin(), paths.end(), Scratch("f50.txt")), 1);
    EXPECT_EQ(paths.back(), Scratch("f1.txt")) << "the oldest (f0) is dropped";
}

TEST_F(SignalFileSourcesTest, AFileThatDoesNotLoadEndsTheRunByName) {
    AddGenerator(Scratch("circuit/missing.txt"));
    std::string message;
    EXPECT_FALSE(SignalFiles::LoadRunSignalFiles(*sheet, Sources(), message));
    EXPECT_EQ(message, "The signal data file did not load: " + Scratch("circuit/missing.txt") +
                           "\n\nThe simulation cannot run.");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Signal Generator Load Error");
}
