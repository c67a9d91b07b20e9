// The whole CAM library of Libraries/, module by module: it reads, carries the maker's
// mark and selects the KD20.sim model its tuning line names; its installed form (written
// by the suite's writer at build time) reads and writes back byte for byte; its dialog
// equations run with the defaults, every choice and each limit, every one of them
// routing; placed alone on an empty chip of every part number it lists it routes and its
// configuration stream builds; and its simulation steps agree interpreted and compiled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "cam/CAMg.h"
#include "circuit/ChipTypes.h"
#include "foundation/FileRead.h"
#include "tools/camlib/CamLibrary.h"
#include "tools/camlib/LibraryCheck.h"

namespace {

const std::string kSource = KV_SOURCE_DIR "/Libraries";
const std::string kInstalled = KV_BINARY_DIR "/Libraries";

struct Module {
    std::string family; // the family folder
    std::string file;   // the file name
    std::string Source() const { return kSource + "/" + family + "/" + file; }
    std::string Installed() const { return kInstalled + "/" + family + "/" + file; }
};

// The parameter as the test lists show it (and ctest names it): "KorvaneZephan/GainInv.cam".
void PrintTo(const Module& m, std::ostream* out) {
    *out << m.family << '/' << m.file;
}

bool IsIOCell(const std::string& path) {
    CAMg cam("probe", nullptr);
    return cam.LoadCAMFromFile(path) == 0 && cam.GetModuleTypeText().rfind("IOCELL", 0) == 0;
}

// The library's own modules (the chips' IO-cell modules live beside them), or the
// IO-cell modules whose simulation equations select a model.
std::vector<Module> LibraryModules(bool ioCells = false) {
    std::vector<Module> modules;
    for (const std::string& family : camlib::FamilyFolders())
        for (const std::string& path : camlib::CamFilesIn(kSource + "/" + family)) {
            if (IsIOCell(path) != ioCells)
                continue;
            if (ioCells) {
                CAMg cam("probe", nullptr);
                cam.LoadCAMFromFile(path);
                if (camlib::DeclaredModelId(cam.GetSimEquationsText()) < 0)
                    continue;
            }
            modules.push_back({family, std::filesystem::path(path).filename().string()});
        }
    return modules;
}

// The part numbers of each family folder (the library index's table).
std::vector<std::string> PartsOfFolder(const std::string& family) {
    if (family == "KorvaneNimb")
        return {"KV572R4", "KV672R4"};
    if (family == "KorvaneNimbSE")
        return {"KV575R4", "KV675R4"};
    return {"KV641R4", "KV541R4", "KV642R4", "KV542R4", "KV642R2",
            "KV643R4", "KV543R4", "KV648R4", "KV548R4"};
}

std::string Bytes(const std::string& path) {
    FileReadResult r = ReadRegularFile(path, 1 << 24);
    return r.status == FileReadResult::Status::Ok ? r.data : std::string();
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += "\n    " + l;
    return text;
}

class LibraryModule : public ::testing::TestWithParam<Module> {
protected:
    static void SetUpTestSuite() {
        session = std::make_unique<camlib::Session>(
            camlib::SessionFolders{KV_BINARY_DIR "/bin", kInstalled});
    }
    static void TearDownTestSuite() { session.reset(); }
    static std::unique_ptr<camlib::Session> session;
};

std::unique_ptr<camlib::Session> LibraryModule::session;

TEST_P(LibraryModule, ReadsApprovedAndSelectsItsModel) {
    const Module& m = GetParam();
    CAMg cam("library", nullptr);
    ASSERT_EQ(cam.LoadCAMFromFile(m.Source()), 0) << cam.GetMessageText();
    EXPECT_EQ(cam.GetModuleId() + ".cam", m.file) << "the library names a file after its id";
    EXPECT_TRUE(cam.IsApproved()) << "the maker's mark is missing or stale: run camlib tune";
    EXPECT_EQ(cam.GetModuleTypeText(), "STANDARD");
    EXPECT_EQ(cam.GetRequiredProgramVersion(), "2.0.0");
    const int declared = camlib::DeclaredModelId(cam.GetSimEquationsText());
    ASSERT_GE(declared, 0) << "the simulation equations end without a tuning line";
    EXPECT_EQ(camlib::ModelIdOfText(cam.GetSimEquationsText()), declared)
        << "the text does not select the model its tuning line names: run camlib tune";
    std::vector<std::string> parts = camlib::PartNumbersOf(cam), expected = PartsOfFolder(m.family);
    std::sort(parts.begin(), parts.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(parts, expected) << "the chip versions are not the part numbers of " << m.family;
    EXPECT_FALSE(cam.GetNotes().empty());
    EXPECT_FALSE(cam.GetBitmaps().empty());
    EXPECT_FALSE(cam.GetLineDrawings().empty());
}

TEST_P(LibraryModule, InstalledFormWritesBackEqual) {
    const Module& m = GetParam();
    const std::string installed = Bytes(m.Installed());
    ASSERT_FALSE(installed.empty()) << m.Installed() << " is missing";
    bool compressed = false;
    for (std::size_t i = 0; i < installed.size() && i < 100; ++i)
        compressed = compressed || static_cast<unsigned char>(installed[i]) >= 128;
    EXPECT_TRUE(compressed) << "the installed library is written compressed and scrambled";

    CAMg cam("installed", nullptr);
    ASSERT_EQ(cam.LoadCAMFromFile(m.Installed()), 0) << cam.GetMessageText();
    EXPECT_TRUE(cam.IsApproved());
    // A name of its own: modules of one file name stand in several families, and the tests
    // of other build trees run at the same time.
    const std::string again = ::testing::TempDir() + "/camlib_" + std::to_string(::getpid()) + "_" +
                              m.family + "_" + m.file;
    cam.WriteCamFile(again);
    EXPECT_EQ(Bytes(again), installed) << "read and written back, the file changes";
    std::remove(again.c_str());

    // The installed module is the source module.
    CAMg source("source", nullptr);
    ASSERT_EQ(source.LoadCAMFromFile(m.Source()), 0);
    EXPECT_EQ(cam.GetSimEquationsText(), source.GetSimEquationsText());
    EXPECT_EQ(cam.GetDialogEquationsText(), source.GetDialogEquationsText());
    EXPECT_EQ(cam.GetNetlists().size(), source.GetNetlists().size());
    EXPECT_EQ(cam.GetNotes(), source.GetNotes());
}

TEST_P(LibraryModule, DialogEquationsRunWithDefaultsChoicesAndLimits) {
    const Module& m = GetParam();
    const std::vector<std::string> problems =
        camlib::CheckDialogs(*session, m.Installed(), PartsOfFolder(m.family).front());
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// Every value item with a stated range, asked for at, just inside and just outside each
// limit as automation asks (with the defaults and with every choice of every radio),
// is realised inside that range: a request beyond a limit is realised at the limit, not
// at whatever the capacitors reach.
TEST_P(LibraryModule, RealisesEveryValueWithinItsStatedRange) {
    const Module& m = GetParam();
    const std::vector<std::string> problems =
        camlib::CheckRealisedRanges(*session, m.Installed(), PartsOfFolder(m.family).front());
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST_P(LibraryModule, RoutesAloneOnEveryPartNumber) {
    const Module& m = GetParam();
    for (const std::string& part : PartsOfFolder(m.family)) {
        const camlib::RouteOutcome r = camlib::RouteAlone(*session, m.Installed(), part);
        EXPECT_TRUE(r.routed && r.problems.empty()) << part << Join(r.problems);
        EXPECT_GT(r.streamBytes, 0u) << part;
    }
}

TEST_P(LibraryModule, InterpretedAndCompiledStepsAgree) {
    const Module& m = GetParam();
    const camlib::StepOutcome s = camlib::CompareSteps(
        *session, m.Installed(), PartsOfFolder(m.family).front(), 120, 30, 20260101);
    EXPECT_TRUE(s.problems.empty()) << Join(s.problems);
    EXPECT_EQ(s.steps, 120);
    EXPECT_LE(s.largest, 1e-9);
    CAMg cam("model", nullptr);
    ASSERT_EQ(cam.LoadCAMFromFile(m.Installed()), 0);
    EXPECT_EQ(s.modelId, camlib::DeclaredModelId(cam.GetSimEquationsText()));
}

std::string NameOf(const ::testing::TestParamInfo<Module>& info) {
    std::string name =
        info.param.family + "_" + info.param.file.substr(0, info.param.file.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Library, LibraryModule, ::testing::ValuesIn(LibraryModules()), NameOf);

// The IO-cell modules with a model (the first family's auxiliary cells and their clock
// output): the chip's own cell, with every choice, routes on every part number the
// module lists, and steps alike interpreted and compiled.
class LibraryIOCell : public LibraryModule {};

TEST_P(LibraryIOCell, SelectsItsModelRoutesAndStepsAlike) {
    const Module& m = GetParam();
    CAMg cam("library", nullptr);
    ASSERT_EQ(cam.LoadCAMFromFile(m.Installed()), 0) << cam.GetMessageText();
    const int declared = camlib::DeclaredModelId(cam.GetSimEquationsText());
    EXPECT_EQ(camlib::ModelIdOfText(cam.GetSimEquationsText()), declared);
    const std::vector<std::string> parts = camlib::PartNumbersOf(cam);
    ASSERT_FALSE(parts.empty());
    for (const std::string& part : parts) {
        const std::vector<std::string> problems =
            camlib::CheckDialogs(*session, m.Installed(), part);
        EXPECT_TRUE(problems.empty()) << part << Join(problems);
    }
    const camlib::StepOutcome s =
        camlib::CompareSteps(*session, m.Installed(), parts.front(), 120, 30, 20260101);
    EXPECT_TRUE(s.problems.empty()) << Join(s.problems);
    EXPECT_EQ(s.steps, 120);
    EXPECT_EQ(s.modelId, declared);
}

INSTANTIATE_TEST_SUITE_P(Library, LibraryIOCell, ::testing::ValuesIn(LibraryModules(true)), NameOf);

// The Sum module of each family realises a gain within the limits it states: at a
// limit the limit, inside them the request, outside them the nearer limit (its
// capacitors alone reach 1/255 to 255, beyond what the limits say). The request is set
// as automation sets it: the variable, then the dialog equations.
TEST_F(LibraryModule, SumRealisesItsGainsWithinTheLimitsItStates) {
    struct Row {
        double requested, realised;
    };
    const Row rows[] = {{100, 100},   {99.5, 99.5}, {100.5, 100}, {175, 100}, {255, 100},
                        {0.01, 0.01}, {0.02, 0.02}, {0.005, 0.01}, {0.0039, 0.01}, {0, 0.01}};
    for (const char* family : {"KorvaneZephan", "KorvaneNimb"}) {
        const Module m{family, "Sum.cam"};
        std::string error;
        CAMg* cam = camlib::AddModule(*session, m.Installed(), PartsOfFolder(family).front(),
                                      error);
        ASSERT_NE(cam, nullptr) << family << ": " << error;
        double lower = 0, upper = 0;
        ASSERT_TRUE(cam->GetDoubleVariable("G2_lower_limit", lower));
        ASSERT_TRUE(cam->GetDoubleVariable("G2_upper_limit", upper));
        EXPECT_EQ(lower, 0.01) << family;
        EXPECT_EQ(upper, 100) << family;
        for (const Row& row : rows) {
            cam->SetIntVariable("circuit_restore", 1);
            cam->SetDoubleVariable("G2", row.requested);
            cam->runDialogEquations();
            std::string text;
            ASSERT_TRUE(cam->GetStringVariable("G2_realizedString", text));
            double cin = 0, cout = 0;
            cam->GetDoubleVariable("CinB", cin);
            cam->GetDoubleVariable("Cout", cout);
            EXPECT_NEAR(std::stod(text), row.realised, 1e-4)
                << family << ": G2 = " << row.requested;
            ASSERT_GT(cout, 0);
            EXPECT_NEAR(cin / cout, row.realised, 1e-4) << family << ": G2 = " << row.requested;
            // Input 1 keeps its gain of 1 beside it.
            ASSERT_TRUE(cam->GetStringVariable("G1_realizedString", text));
            EXPECT_EQ(text, "1.0000") << family << ": G2 = " << row.requested;
        }
    }
}

// The biquad of the second families realises every section as the first family's does (the
// simulator's tests run that one against the ideal sections): for the same clock and request
// the same capacitors and the same reported values, F0 that of the request.
TEST_F(LibraryModule, FilterBiquadRealisesTheSameSectionsInEveryFamily) {
    const char* const capacitors[] = {"CA1", "CA2", "CB1", "CB2", "C1",
                                      "C2",  "C3",  "C4",  "Cp",  "Cpp"};
    const char* const values[] = {"F0", "Q", "Gain", "Glow"};
    std::vector<CAMg*> cams;
    for (const char* family : {"KorvaneZephan", "KorvaneNimb", "KorvaneNimbSE"}) {
        std::string error;
        CAMg* cam = camlib::AddModule(*session, Module{family, "FilterBiquad.cam"}.Installed(),
                                      PartsOfFolder(family).front(), error);
        ASSERT_NE(cam, nullptr) << family << ": " << error;
        cams.push_back(cam);
    }
    const double clock = 250000;
    for (int filt = 0; filt < 4; ++filt)
        for (const double q : {0.5, 0.707, 5.0, 20.0})
            for (const double f0 : {clock / 300, clock / 25}) {
                const std::string request = "filt " + std::to_string(filt) + ", Q " +
                                            std::to_string(q) + ", F0 " + std::to_string(f0);
                std::vector<std::string> replies;
                for (CAMg* cam : cams) {
                    cam->clockFrequencies[0] = clock;
                    cam->SetIntVariable("circuit_restore", 1);
                    cam->SetIntVariable("filt", filt);
                    cam->SetDoubleVariable("F0", f0 / 1000);
                    cam->SetDoubleVariable("Q", q);
                    cam->SetDoubleVariable("Gain", 2);
                    cam->SetDoubleVariable("Glow", 1);
                    cam->runDialogEquations();
                    std::string reply;
                    for (const char* name : capacitors) {
                        double units = -1;
                        cam->GetDoubleVariable(name, units);
                        reply += std::string(name) + " " + std::to_string(units) + " ";
                    }
                    for (const char* name : values) {
                        std::string text;
                        cam->GetStringVariable(std::string(name) + "_realizedString", text);
                        reply += std::string(name) + " " + text + " ";
                    }
                    replies.push_back(reply);
                }
                std::string f0Text;
                cams[0]->GetStringVariable("F0_realizedString", f0Text);
                EXPECT_NEAR(std::stod(f0Text) * 1000, f0, 0.005 * f0) << request;
                EXPECT_EQ(replies[1], replies[0]) << "KorvaneNimb, " << request;
                EXPECT_EQ(replies[2], replies[0]) << "KorvaneNimbSE, " << request;
            }
}

// docs/cam-library.md holds the tables that camlib makes from the library.
TEST(LibraryDocument, ListsEveryModuleAsTheLibraryHasIt) {
    const std::string document = Bytes(KV_SOURCE_DIR "/docs/cam-library.md");
    ASSERT_FALSE(document.empty());
    std::string expected = document;
    ASSERT_TRUE(camlib::ReplaceLibraryTables(expected, camlib::LibraryTables(kSource)))
        << "the library markers are missing";
    EXPECT_EQ(document, expected) << "run: camlib doc Libraries docs/cam-library.md";
}

} // namespace

namespace {

struct Swing {
    double amplitude = 0; // half the span of the output over the measured periods
    double frequency = 0; // kHz, from its rising zero crossings
};

// The oscillator simulated alone for `periods` periods of `f0` kHz (two steps per
// period of clock A); its output measured over the second half.
Swing SimulateOscillator(CAMg& cam, double f0, int periods) {
    Swing swing;
    const double clock = cam.clockFrequencies[0], rate = 2 * clock;
    const int steps = static_cast<int>(periods * rate / (f0 * 1000));
    cam.ResetSimulationState();
    // As the simulation driver prepares a CAM: its counters for the simulation frequency (the
    // chip's clock over the CAM clock's divisor), two steps a period.
    if (!cam.PrepareSimulation(nullptr, nullptr, clock))
        return swing;
    int trace = 0, crossings = 0, first = -1, last = -1;
    double out = 0, previous = 0, high = -1e9, low = 1e9;
    for (int k = 0; k < steps; ++k) {
        const double t = k / rate;
        if (cam.TickClockDownCounters() || cam.GetMinimumStepRequested()) {
            if (!cam.SimulationStep(k == 0, trace, t))
                return swing;
            for (const GenericVariable& v : *cam.GetDefinedSimVariables())
                if (v.GetName() == "Out")
                    out = v.GetDouble();
        }
        if (k >= steps / 2) {
            high = std::max(high, out);
            low = std::min(low, out);
            if (previous < 0 && out >= 0) {
                if (first < 0)
                    first = k;
                else
                    ++crossings;
                last = k;
            }
        }
        previous = out;
        cam.ResampleInputs(t);
        cam.ReloadClockDownCounters();
    }
    cam.ResetSimulationState();
    swing.amplitude = (high - low) / 2;
    if (crossings > 0)
        swing.frequency = crossings * rate / (last - first) / 1000;
    return swing;
}

// The first integrator's output after the first step of a simulation (1e9 when it
// does not step).
double FirstIntegratorAtStart(CAMg& cam) {
    const double rate = 2 * cam.clockFrequencies[0];
    double a1 = 1e9;
    cam.ResetSimulationState();
    if (!cam.PrepareSimulation(nullptr, nullptr, cam.clockFrequencies[0])) // as above
        return a1;
    int trace = 0;
    for (int k = 0; k < 4 && a1 == 1e9; ++k) {
        const double t = k / rate;
        if (cam.TickClockDownCounters() || cam.GetMinimumStepRequested()) {
            if (!cam.SimulationStep(k == 0, trace, t))
                break;
            for (const GenericVariable& v : *cam.GetDefinedSimVariables())
                if (v.GetName() == "A1out" && v.GetDouble() != 0)
                    a1 = v.GetDouble();
        }
        cam.ResampleInputs(t);
        cam.ReloadClockDownCounters();
    }
    cam.ResetSimulationState();
    return a1;
}

} // namespace

// The sine oscillator of each family, asked for a frequency and an amplitude as
// automation asks, oscillates in its simulation at the frequency and with the amplitude
// its dialog reports (within 2 per cent, the amplitude within 3 near the top frequency),
// and those lie within the limits it states for that frequency: far below the clock few
// amplitudes are reachable (about 1 kHz on the 1 MHz clock: only two), higher up the
// request itself.
TEST_F(LibraryModule, SineOscillatorSimulatesTheAmplitudeAndFrequencyItReports) {
    struct Row {
        double f0, amplitude;
    };
    const Row rows[] = {{0.5, 1}, {1, 0.1}, {1, 2},    {2, 0.5},  {5, 1},    {10, 0.1},
                        {10, 1},  {10, 3},  {20, 0.3}, {30, 2.5}, {31.8, 1}, {60, 1}};
    for (const char* family : {"KorvaneZephan", "KorvaneNimb"}) {
        const Module m{family, "OscillatorSine.cam"};
        std::string error;
        CAMg* cam =
            camlib::AddModule(*session, m.Installed(), PartsOfFolder(family).front(), error);
        ASSERT_NE(cam, nullptr) << family << ": " << error;
        ASSERT_EQ(cam->clockFrequencies[0], 1e6) << family;
        for (const Row& row : rows) {
            const std::string what = std::string(family) + ": F0 = " + std::to_string(row.f0) +
                                     ", Amplitude = " + std::to_string(row.amplitude);
            for (const auto& [name, value] :
                 {std::pair<const char*, double>{"F0", row.f0}, {"Amplitude", row.amplitude}}) {
                cam->SetIntVariable("circuit_restore", 1);
                cam->SetDoubleVariable(name, value);
                cam->runDialogEquations();
            }
            std::string f0Text, amplitudeText;
            ASSERT_TRUE(cam->GetStringVariable("F0_realizedString", f0Text)) << what;
            ASSERT_TRUE(cam->GetStringVariable("Amplitude_realizedString", amplitudeText));
            const double f0 = std::stod(f0Text), amplitude = std::stod(amplitudeText);
            double lower = 0, upper = 0;
            ASSERT_TRUE(cam->GetDoubleVariable("Amplitude_lower_limit", lower));
            ASSERT_TRUE(cam->GetDoubleVariable("Amplitude_upper_limit", upper));
            EXPECT_GE(amplitude, lower - 5e-5) << what;
            EXPECT_LE(amplitude, upper + 5e-5) << what;
            EXPECT_GE(lower, 0.1) << what;
            EXPECT_LE(upper, family == std::string("KorvaneZephan") ? 3 : 2.5) << what;
            // Where the request is reachable, it is what is realised.
            if (row.amplitude >= lower && row.amplitude <= upper && row.f0 >= 5) {
                EXPECT_NEAR(amplitude, row.amplitude, 0.02 * row.amplitude) << what;
            }
            const Swing s = SimulateOscillator(*cam, f0, 60);
            EXPECT_NEAR(s.amplitude, amplitude, 0.03 * amplitude) << what;
            EXPECT_NEAR(s.frequency, f0, 0.02 * f0) << what;
        }
        // A start amplitude asked beyond its range starts the first integrator at the
        // limit it reports, not at the request (nor at the 4 V or 3 V its output clips at).
        const double limit = family == std::string("KorvaneZephan") ? 3 : 2;
        for (const double start : {-9.0, -limit, 0.25, limit, 9.0}) {
            cam->SetIntVariable("circuit_restore", 1);
            cam->SetDoubleVariable("A", start);
            cam->runDialogEquations();
            const double held = std::clamp(start, -limit, limit);
            std::string text;
            ASSERT_TRUE(cam->GetStringVariable("A_realizedString", text));
            EXPECT_NEAR(std::stod(text), held, 5e-5) << family << ": A = " << start;
            // One step from it: the drive (of the sign of a first integrator at 0 V) adds
            // C1 x drive, the output it charges takes C2 times itself away.
            double c[4] = {};
            for (int i = 0; i < 4; ++i)
                cam->GetDoubleVariable("C" + std::to_string(i + 1), c[i]);
            const double drive = limit == 3 ? 3 : 2, out = held * c[2] / 510 / (1 + c[3] / 510);
            EXPECT_NEAR(FirstIntegratorAtStart(*cam), held + drive * c[0] / 510 - out * c[1] / 510,
                        1e-9)
                << family << ": A = " << start;
        }
        session->Clear();
    }
}
