// The simulation driver over circuits on a headless sheet: the time step from
// the clocks, the refusals before a run, a sine generator through an input
// cell into a low-pass biquad against the biquad's difference equation
// (interpreted and compiled alike), a differential generator, loops, stops,
// the node store and the statistics.
#include "simulator/tests/SimulatorFixture.h"

#include <cmath>
#include <fstream>
#include <memory>

#include "app/ChipSettings.h"
#include "platform/Folders.h"
#include "simulator/SimulationCommands.h"
#include "simulator/SimulationSampleStore.h"

namespace {

constexpr double kTwoPi = 6.28318530718;

// A host that answers the pump from a script and reports little memory when asked.
class ScriptedHost : public SimulationHost {
public:
    Pump PumpMessages() override {
        ++pumps;
        return pumps == askAt ? Pump::AskToStop : pumps == stopAt ? Pump::Stop : Pump::Continue;
    }
    long long AvailableMemoryBytes() override { return memory; }
    long pumps = 0, askAt = -1, stopAt = -1;
    long long memory = 1ll << 40;
};

class SimulationDriverTest : public SimulatorTest {
protected:
    // A chip at the system clock (kHz), set as the chip settings set it: its IO cells take it.
    chip* AddChip(double khz, double x = 0) {
        chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), x, 0);
        c->SetZephanSystemClockFrequency(khz);
        RecomputeCamsOfChip(*c);
        return c;
    }
    // A biquad whose clock A runs at `clockHz` from the chip clock, which divides the system
    // clock down to it.
    CAMg* AddBiquad(chip* c, double clockHz, const std::string& name, double x = 10,
                    int chipClock = 0) {
        SetChipClockDivisor(*c, chipClock, c->GetZephanSystemClockFrequency() * 1000 / clockHz);
        CAMg* cam = AddCamFromFile(*sheet, *c, kSimData + "TestLowPassBiquad.cam",
                                   c->GetPosition().x + x, 5, name);
        if (chipClock != 0) {
            cam->SetIntVariable("clocka_chipClock_assignment", chipClock);
            AcceptParameters(*cam, {});
        }
        EXPECT_EQ(cam->clockFrequencies[0], clockHz);
        return cam;
    }
    // A differential sum on a 1 MHz chip, both its inputs chip input pins, and a generator of
    // the waveform on the pair (its positive terminal on In_pos), 0.5 V; the run 50 us long.
    struct DifferentialSource {
        CAMg* diff;
        Contact* pos;
        Contact* neg;
        sProbe* generator;
    };
    DifferentialSource AddDifferentialGenerator(int waveform, double frequency) {
        c = AddChip(1000);
        CAMg* diff = AddCamFromFile(*sheet, *c, kSimData + "TestDifferentialSum.cam", 10, 5, "Diff1");
        Contact* pos = PinOf(*diff, "In_pos");
        Contact* neg = PinOf(*diff, "In_neg");
        pos->SetContactType(20);
        neg->SetContactType(20);
        sProbe* g = Probes().AddGeneratorAt(neg, true);
        if (g) {
            g->GetGenerator().waveformType = waveform;
            g->GetGenerator().frequency = frequency;
            g->GetGenerator().amplitude = 0.5;
            g->ApplyGeneratorSettings();
        }
        sheet->Simulation().simulationEndTime = 50e-6;
        sheet->Simulation().simDataSaveMode = 0;
        return {diff, pos, neg, g};
    }
    // The first family's input cell into the biquad, a single-ended sine on
    // the cell's pin and a scope probe on the biquad's output.
    void BuildLowPass() {
        c = AddChip(1000);
        biquad = AddBiquad(c, 1e6, "Biquad1");
        in = FindIOCell(*c, "InputCell1");
        ASSERT_TRUE(in);
        Connect(PinOf(*in, "Vout"), PinOf(*biquad, "Vin"));
        generator = Probes().AddGeneratorAt(PinOf(*in, "Vpin"), false);
        ASSERT_TRUE(generator);
        probe = Probes().AddOscilloscopeProbe(PinOf(*biquad, "Vout"));
        ASSERT_TRUE(probe);
        SimulationSettings& s = sheet->Simulation();
        s.simulationStartTime = 0;
        s.simulationEndTime = 200e-6;
        s.simDataSaveMode = 0;
        s.realTimeOscopeDisplay = 1;
    }
    // The trace of the difference equation, computed here from the
    // generator's formula at the driver's times.
    std::vector<double> ExpectedLowPass(long long n, double h) const {
        std::vector<double> x;
        for (long long k = 0; k < n; ++k) {
            const double t = k == 0 ? 0.0 : h * static_cast<double>(k) * 1.0000000000000002;
            // The generator's sine about the chip's mid-level of 2 V on the pin, which the
            // input cell takes about the mid-level again.
            const double pin = std::sin(std::fmod(t, 1.0 / 20000) * 20000 * kTwoPi) + 2.0;
            x.push_back(pin - 2.0);
        }
        return LowPassOf(x);
    }
    static std::vector<double> LowPassOf(const std::vector<double>& input) {
        const double fc = 50000, q = 0.7071, fs = 2000000;
        const double w0 = 2 * 3.14159265358979323846 * fc / fs;
        const double cw = std::cos(w0), alpha = std::sin(w0) / (2 * q);
        const double b0 = (1 - cw) / 2, b1 = 1 - cw, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        std::vector<double> y;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (const double x : input) {
            const double v = (b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2) / a0;
            y.push_back(v);
            x2 = x1, x1 = x, y2 = y1, y1 = v;
        }
        return y;
    }
    std::vector<double> StoredTrace(Contact* contact) const {
        const auto* samples =
            Singleton<SimulationSampleStore>::Instance().Find(contact->GetObjectId());
        return samples ? std::vector<double>(samples->begin(), samples->end())
                       : std::vector<double>{};
    }
    // A run as the commands make it: the driver's run, then its result shown.
    SimulationRunResult Run(SimulationHost* host = nullptr) {
        SimulationHost quiet;
        const SimulationRunResult r = SimulationDriver(*sheet, host ? *host : quiet).Run();
        ShowSimulationResult(r);
        return r;
    }

    chip* c = nullptr;
    CAMg* biquad = nullptr;
    CAMg* in = nullptr;
    sProbe* generator = nullptr;
    oProbe* probe = nullptr;
};

} // namespace

TEST_F(SimulationDriverTest, TheTimeStepOfOneChipAtItsClock) {
    chip* one = AddChip(16000);
    AddBiquad(one, 16e6, "B1");
    SimulationHost host;
    SimulationDriver driver(*sheet, host);
    EXPECT_DOUBLE_EQ(driver.ComputeSimulationFrequency(), 16e6);
    // Start 0, end 1 s: 32000000 steps of 31.25 ns, refused by the memory estimate.
    sheet->Simulation().simulationEndTime = 1.0;
    ScriptedHost small;
    small.memory = 64ll << 20;
    messages.replies.push_back({kIdYes, false});
    const SimulationRunResult r = Run(&small);
    EXPECT_EQ(r.status, SimulationStatus::NotEnoughMemory);
    EXPECT_EQ(r.steps, 32000000);
    EXPECT_DOUBLE_EQ(r.timeStep, 31.25e-9);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().caption, "Simulation");
    EXPECT_EQ(messages.shown.back().text,
              "This simulation may require more memory than is presently available. This "
              "problem may be avoided by terminating the simulation, then reducing the "
              "simulation time or saving only nodes that have probes on them.\n\nWould you like "
              "to terminate the simulation?");
    EXPECT_EQ(small.pumps, 0) << "the run ends before its first step";
}

TEST_F(SimulationDriverTest, TheCommonDivisorOfTheCamClocks) {
    chip* one = AddChip(12000);
    AddBiquad(one, 3e6, "Quarter");
    AddBiquad(one, 2e6, "Sixth", 25, 1);
    SimulationHost host;
    SimulationDriver driver(*sheet, host);
    EXPECT_DOUBLE_EQ(driver.ComputeSimulationFrequency(), 6e6) << "Gcd(4, 6) = 2";
    EXPECT_DOUBLE_EQ(SimulationDriver::RateOf(*sheet), 6e6) << "the set-up dialog's rate";
}

TEST_F(SimulationDriverTest, ChipClocksMustDivideTheFastest) {
    chip* fast = AddChip(16000);
    chip* slow = AddChip(4000, 60);
    slow->SetName("Slow");
    AddBiquad(fast, 16e6, "B1");
    SimulationHost host;
    EXPECT_DOUBLE_EQ(SimulationDriver(*sheet, host).ComputeSimulationFrequency(), 16e6);
    slow->SetZephanSystemClockFrequency(6000);
    EXPECT_EQ(SimulationDriver::RateOf(*sheet), 0) << "no run";
    EXPECT_TRUE(messages.shown.empty()) << "and not a word";
    SimulationDriver driver(*sheet, host);
    EXPECT_EQ(driver.ComputeSimulationFrequency(), 0);
    EXPECT_TRUE(messages.shown.empty()) << "the caller shows the run's result";
    const std::string text =
        "The fastest clock for all chips is 16000.000000 kHz.  The system clock for chip "
        "'Slow' is 6000.000000 kHz.  This does not evenly divide into the fastest system "
        "clock.  All clocks must be even divisors of the fastest chip system clock.\n\n"
        "Please change the system clock ratios so all system clocks evenly divide into the "
        "fastest system clock.";
    EXPECT_EQ(driver.GetErrorText(), text);
    const SimulationRunResult r = Run();
    EXPECT_EQ(r.status, SimulationStatus::ClockError);
    EXPECT_EQ(r.message, text);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Simulation Error");
}

// The driver tells nothing itself: every failure comes back in its result, and the one
// function that the window, kd2 and the automation call shows it.
TEST_F(SimulationDriverTest, TheRunShowsNothingItsResultIsShownByTheCaller) {
    BuildLowPass();
    Probes().Remove(generator);
    SimulationHost host;
    const SimulationRunResult r = SimulationDriver(*sheet, host).Run();
    EXPECT_EQ(r.status, SimulationStatus::PreparationFailed);
    EXPECT_TRUE(r.richText);
    EXPECT_FALSE(r.told);
    EXPECT_TRUE(messages.shown.empty());

    struct Row {
        SimulationStatus status;
        bool richText, told;
        const char* caption; // null: no box
        unsigned type;
    };
    const Row rows[] = {
        {SimulationStatus::Completed, false, false, nullptr, 0},
        {SimulationStatus::Stopped, false, false, nullptr, 0},
        {SimulationStatus::ClockError, false, false, "Simulation Error", kMbIconStop},
        {SimulationStatus::NoRate, false, false, "Simulation Error", kMbIconStop},
        {SimulationStatus::PreparationFailed, true, false, "Simulation Error", kMbIconStop},
        {SimulationStatus::NothingToSimulate, false, false, "Simulation Error", kMbIconStop},
        {SimulationStatus::TooManySteps, false, false, "Simulation", kMbOk | kMbIconExclamation},
        {SimulationStatus::NotEnoughMemory, false, true, nullptr, 0},
        {SimulationStatus::StepFailed, false, false, "Simulation", kMbOk | kMbIconExclamation},
        {SimulationStatus::Loop, false, false, "Simulation Error", kMbIconStop},
        {SimulationStatus::OutOfMemory, false, false, "Simulation", kMbOk | kMbIconStop},
        {SimulationStatus::OutOfMemory, false, true, nullptr, 0},
        {SimulationStatus::SignalFiles, false, true, nullptr, 0},
    };
    for (const Row& row : rows) {
        messages.shown.clear();
        SimulationRunResult result;
        result.status = row.status;
        result.message = row.richText ? RtfHeader() + "why" + std::string(kRtfClosing) : "why";
        result.richText = row.richText;
        result.told = row.told;
        ShowSimulationResult(result);
        const int status = static_cast<int>(row.status);
        if (!row.caption) {
            EXPECT_TRUE(messages.shown.empty()) << status;
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1u) << status;
        const MessageRequest& box = messages.shown[0];
        EXPECT_EQ(box.caption, row.caption) << status;
        EXPECT_EQ(box.type, row.type) << status;
        // The error boxes take rich text (a plain message framed as such), the others plain.
        const bool error = std::string(row.caption) == "Simulation Error";
        EXPECT_EQ(box.isRichText, error) << status;
        if (!error || row.richText)
            EXPECT_EQ(box.text, result.message) << status;
        else
            EXPECT_EQ(box.text, WrapPlainTextAsRtf("why")) << status;
    }
    messages.shown.clear();
    SimulationRunResult empty;
    empty.status = SimulationStatus::Loop;
    ShowSimulationResult(empty);
    EXPECT_TRUE(messages.shown.empty()) << "no text, no box";
}

TEST_F(SimulationDriverTest, ACamClockFasterThanItsChipDoesNotStart) {
    chip* one = AddChip(1000);
    AddBiquad(one, 1e6, "B1");
    CAMg* fast = AddBiquad(one, 1e6, "Fast", 25);
    fast->SetDoubleVariable("CAMa_ClockA", 3e6);
    const SimulationRunResult r = Run();
    EXPECT_EQ(r.status, SimulationStatus::ClockError);
    EXPECT_EQ(r.message, "CAM 'Fast' clock A is faster than its chip clock.");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Simulation Error");
}

TEST_F(SimulationDriverTest, ARateBelowOneHertzDoesNotStart) {
    chip* one = AddChip(1000);
    // Chip clock 0, which the CAM and the IO cells run from, gives the step: 1 MHz / 2000000
    // = 0.5 Hz.
    AddBiquad(one, 0.5, "Slow");
    SimulationRunResult r = Run();
    EXPECT_EQ(r.status, SimulationStatus::NoRate);
    EXPECT_DOUBLE_EQ(r.frequency, 0.5);
    EXPECT_EQ(r.message, "The simulation rate of 0.5 Hz is below 1 Hz: the chip and CAM clocks "
                         "are too slow to simulate.\n\nThe simulation cannot run.");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Simulation Error");
    // 1 Hz runs.
    SetChipClockDivisor(*one, 0, 1e6);
    r = Run();
    EXPECT_DOUBLE_EQ(r.frequency, 1.0);
    EXPECT_NE(r.status, SimulationStatus::NoRate);
}

TEST_F(SimulationDriverTest, RunsThatCannotStartSayWhy) {
    EXPECT_EQ(Run().status, SimulationStatus::NothingToSimulate) << "no chip";
    AddChip(1000);
    const SimulationRunResult r = Run();
    EXPECT_EQ(r.status, SimulationStatus::NothingToSimulate) << "IO cells that nothing uses";
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().caption, "Simulation Error");
    // More than 2147483647 steps.
    chip* c2 = Singleton<ChipManager>::Instance().GetChips().front();
    AddBiquad(c2, 1e6, "B1");
    sheet->Simulation().simulationEndTime = 1100.0; // 2.2e9 steps of 0.5 us
    const SimulationRunResult many = Run();
    EXPECT_EQ(many.status, SimulationStatus::TooManySteps);
    EXPECT_EQ(messages.shown.back().text, "This simulation requires more memory than is "
                                          "available.\nTry reducing simulation time and "
                                          "simulate again.");
}

TEST_F(SimulationDriverTest, ASineThroughTheLowPassBiquad) {
    BuildLowPass();
    // Compiled from the second step on (the module's own TestLowPassBiquad.sim).
    const SimulationRunResult compiled = Run();
    ASSERT_EQ(compiled.status, SimulationStatus::Completed) << compiled.message;
    ASSERT_EQ(compiled.steps, 400);
    EXPECT_EQ(compiled.completedSteps, 400);
    EXPECT_DOUBLE_EQ(compiled.timeStep, 0.5e-6);
    EXPECT_EQ(sheet->SimulationResult().completedSteps, 400);
    EXPECT_TRUE(biquad->IsSimulatedWithCompiledCode());
    const std::vector<double> expected = ExpectedLowPass(400, 0.5e-6);
    const std::vector<double> viaCompiled = StoredTrace(PinOf(*biquad, "Vout"));
    ASSERT_GE(viaCompiled.size(), 400u);
    // The input cell's model gives its output with ten decimals (as its equations do).
    const double within = 1e-9;
    for (std::size_t k = 0; k < 400; ++k)
        ASSERT_NEAR(viaCompiled[k], expected[k], within) << "step " << k;
    // The scope channel holds the same trace as floats.
    const oScopeChannel& channel = Singleton<oScope>::Instance().Channel(probe->GetChannel());
    ASSERT_EQ(channel.GetSampleCount(), 400u);
    for (std::size_t k = 0; k < 400; ++k)
        ASSERT_EQ(channel.GetSample(k), static_cast<float>(viaCompiled[k])) << k;
    double largest = 0;
    for (double v : expected)
        largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 0.3) << "the filter passes a good part of the 20 kHz sine";

    // Interpreted at every step: the same trace.
    sheet->Simulation().doNotRunCompiledSimEq = 1;
    const SimulationRunResult interpreted = Run();
    ASSERT_EQ(interpreted.status, SimulationStatus::Completed) << interpreted.message;
    const std::vector<double> viaInterpreter = StoredTrace(PinOf(*biquad, "Vout"));
    ASSERT_GE(viaInterpreter.size(), 400u);
    for (std::size_t k = 0; k < 400; ++k)
        ASSERT_NEAR(viaInterpreter[k], expected[k], within) << "step " << k;
}

// Two biquads in cascade, the second placed first (the passes go through the CAMs in the
// order they were placed) so that it waits a pass for the first, and a third at half the rate
// beside them, so that the CAMs due change from step to step: at every step the second
// filters what the first gave in the same step.
TEST_F(SimulationDriverTest, ACascadeStepsInItsOrderWhicheverCamsAreDue) {
    c = AddChip(1000);
    CAMg* second = AddBiquad(c, 1e6, "Second", 40);
    biquad = AddBiquad(c, 1e6, "First");
    CAMg* slow = AddBiquad(c, 5e5, "Slow", 70, 1);
    in = FindIOCell(*c, "InputCell1");
    Connect(PinOf(*in, "Vout"), PinOf(*biquad, "Vin"));
    Connect(PinOf(*biquad, "Vout"), PinOf(*second, "Vin"));
    Connect(PinOf(*in, "Vout"), PinOf(*slow, "Vin"));
    ASSERT_TRUE(Probes().AddGeneratorAt(PinOf(*in, "Vpin"), false));
    SimulationSettings& s = sheet->Simulation();
    s.simulationEndTime = 200e-6;
    s.simDataSaveMode = 0;
    for (const int interpreted : {0, 1}) {
        s.doNotRunCompiledSimEq = interpreted;
        const SimulationRunResult r = Run();
        ASSERT_EQ(r.status, SimulationStatus::Completed) << r.message;
        ASSERT_EQ(r.steps, 400);
        const std::vector<double> expected = LowPassOf(ExpectedLowPass(400, r.timeStep));
        const std::vector<double> out = StoredTrace(PinOf(*second, "Vout"));
        ASSERT_GE(out.size(), 400u);
        for (std::size_t k = 0; k < 400; ++k)
            ASSERT_NEAR(out[k], expected[k], 2e-9)
                << "step " << k << ", interpreted " << interpreted;
        EXPECT_NE(StoredTrace(PinOf(*slow, "Vout")), StoredTrace(PinOf(*biquad, "Vout")));
    }
}

TEST_F(SimulationDriverTest, ADifferentialGeneratorDrivesBothTerminals) {
    const auto [diff, pos, neg, g] = AddDifferentialGenerator(sigGen::kTriangle, 10000);
    ASSERT_TRUE(g);
    const SimulationRunResult r = Run();
    ASSERT_EQ(r.status, SimulationStatus::Completed) << r.message;
    const std::vector<double> out = StoredTrace(PinOf(*diff, "Vout"));
    sigGen reference = g->GetGenerator();
    ASSERT_GE(out.size(), static_cast<std::size_t>(r.steps));
    for (long long k = 0; k < r.steps; ++k) {
        const double t = k == 0 ? 0.0 : r.timeStep * static_cast<double>(k) * 1.0000000000000002;
        ASSERT_NEAR(out[static_cast<std::size_t>(k)], reference.WaveformValue(t), 1e-12) << k;
    }
}

// Each terminal of a differential generator is probed and stored with its own value: the
// positive one above the common mode, the negative one below it, at each step's time.
TEST_F(SimulationDriverTest, ADifferentialGeneratorsTerminalsAreProbedAndStoredApart) {
    const auto [diff, pos, neg, g] = AddDifferentialGenerator(sigGen::kSine, 30000);
    ASSERT_TRUE(g);
    oProbe* onPos = Probes().AddOscilloscopeProbe(pos);
    oProbe* onNeg = Probes().AddOscilloscopeProbe(neg);
    ASSERT_TRUE(onPos && onNeg);
    const SimulationRunResult r = Run();
    ASSERT_EQ(r.status, SimulationStatus::Completed) << r.message;
    const std::vector<double> storedPos = StoredTrace(pos), storedNeg = StoredTrace(neg);
    const oScopeChannel& probedPos = Singleton<oScope>::Instance().Channel(onPos->GetChannel());
    const oScopeChannel& probedNeg = Singleton<oScope>::Instance().Channel(onNeg->GetChannel());
    const auto steps = static_cast<std::size_t>(r.steps);
    ASSERT_GE(storedPos.size(), steps);
    ASSERT_GE(storedNeg.size(), steps);
    ASSERT_EQ(probedPos.GetSampleCount(), steps);
    ASSERT_EQ(probedNeg.GetSampleCount(), steps);
    sigGen reference = g->GetGenerator();
    for (std::size_t k = 0; k < steps; ++k) {
        const double t = k == 0 ? 0.0 : r.timeStep * static_cast<double>(k) * 1.0000000000000002;
        const double above = reference.GetValue(t, true), below = reference.GetValue(t, false);
        ASSERT_EQ(storedPos[k], above) << k;
        ASSERT_EQ(storedNeg[k], below) << k;
        ASSERT_EQ(probedPos.GetSample(k), static_cast<float>(above)) << k;
        ASSERT_EQ(probedNeg.GetSample(k), static_cast<float>(below)) << k;
    }
    EXPECT_NE(storedPos, storedNeg);
}

TEST_F(SimulationDriverTest, TwoZeroDelayCamsFeedingEachOther) {
    c = AddChip(1000);
    c->SetName("Loop chip");
    CAMg* a = AddBiquad(c, 1e6, "A");
    CAMg* b = AddBiquad(c, 1e6, "B", 25);
    Connect(PinOf(*a, "Vout"), PinOf(*b, "Vin"));
    Connect(PinOf(*b, "Vout"), PinOf(*a, "Vin"));
    sheet->Simulation().simulationEndTime = 10e-6;
    SimulationRunResult r = Run();
    EXPECT_EQ(r.status, SimulationStatus::Loop);
    EXPECT_EQ(r.message,
              "This circuit does not have a voltage source.\n\nThe simulation will be terminated.");
    // With a generator somewhere the loop is named.
    Probes().AddGeneratorAt(PinOf(*FindIOCell(*c, "InputCell1"), "Vpin"), false);
    r = Run();
    EXPECT_EQ(r.status, SimulationStatus::Loop);
    EXPECT_NE(r.message.find("This circuit Contains a loop which is not simulating"),
              std::string::npos);
    EXPECT_NE(r.message.find("CAM A from  Loop chip\nCAM B from  Loop chip\n"), std::string::npos)
        << r.message;
    EXPECT_EQ(r.completedSteps, 0);
}

TEST_F(SimulationDriverTest, EscAnsweredNoGoesOnAndYesStops) {
    BuildLowPass();
    ScriptedHost host;
    host.askAt = 10;
    messages.replies.push_back({kIdNo, false});
    EXPECT_EQ(Run(&host).status, SimulationStatus::Completed);
    EXPECT_EQ(messages.shown.back().text, "Would you like to terminate the simulation?");
    ScriptedHost again;
    again.askAt = 51;
    messages.replies.push_back({kIdYes, false});
    const SimulationRunResult r = Run(&again);
    EXPECT_EQ(r.status, SimulationStatus::Stopped);
    EXPECT_EQ(r.completedSteps, 50) << "the index reached";
    EXPECT_EQ(Singleton<oScope>::Instance().Channel(1).GetSampleCount(), 50u)
        << "what was recorded stays";
    ScriptedHost automation;
    automation.stopAt = 3;
    const std::size_t boxes = messages.shown.size();
    EXPECT_EQ(Run(&automation).completedSteps, 2);
    EXPECT_EQ(messages.shown.size(), boxes) << "the automation's Stop asks nothing";
}

// The status line at each report, every 100 steps counted from time 0: the step reached and
// the run's last, so that a run that starts later counts on from where its first step is.
TEST_F(SimulationDriverTest, TheStatusLineCountsTheStepsFromTimeZero) {
    BuildLowPass(); // 400 steps of 0.5 us
    class StatusHost : public SimulationHost {
    public:
        explicit StatusHost(SchematicSheet& s) : sheet(s) {}
        void Progress(long long done, long long total) override {
            texts.push_back(sheet.GetLayer().GetStatusText());
            reports.push_back({done, total});
        }
        SchematicSheet& sheet;
        std::vector<std::string> texts;
        std::vector<std::pair<long long, long long>> reports;
    };
    StatusHost fromZero(*sheet);
    ASSERT_EQ(Run(&fromZero).status, SimulationStatus::Completed);
    EXPECT_EQ(fromZero.texts, (std::vector<std::string>{
                                  "Iteration:  100 of 400 (Press Esc to terminate)",
                                  "Iteration:  200 of 400 (Press Esc to terminate)",
                                  "Iteration:  300 of 400 (Press Esc to terminate)",
                                  "Iteration:  400 of 400 (Press Esc to terminate)",
                              }));
    // From step 10050 on: the reports fall on the hundreds of the whole count.
    sheet->Simulation().simulationStartTime = 10050 * 0.5e-6;
    sheet->Simulation().simulationEndTime = 10450 * 0.5e-6;
    StatusHost later(*sheet);
    const SimulationRunResult r = Run(&later);
    ASSERT_EQ(r.status, SimulationStatus::Completed);
    ASSERT_EQ(r.steps, 400);
    EXPECT_EQ(later.texts, (std::vector<std::string>{
                               "Iteration:  10100 of 10450 (Press Esc to terminate)",
                               "Iteration:  10200 of 10450 (Press Esc to terminate)",
                               "Iteration:  10300 of 10450 (Press Esc to terminate)",
                               "Iteration:  10400 of 10450 (Press Esc to terminate)",
                           }));
    EXPECT_EQ(later.reports, (std::vector<std::pair<long long, long long>>{
                                 {50, 400}, {150, 400}, {250, 400}, {350, 400}}));
}

// A CAM whose model runs through the numeric entry steps flat from the run's first step: its
// equations are never compiled for the interpreter; a CAM whose library has only the text
// contract interprets its first step. A stopped run leaves every stored node with exactly the
// values of the steps that ran, 0 for a node that no step writes.
TEST_F(SimulationDriverTest, NumericModelsStepFlatFromTheFirstStepAndTheStoreHoldsTheStepsRun) {
    // The program's model library: the input cell's model has the numeric entry, the test
    // biquad's module none at all.
    services = &InstallCompiledSimServices(std::make_unique<CompiledSimServices>(
        std::make_unique<CompiledSimCode>(std::string(KV_BINARY_DIR) + "/bin", nullptr)));
    BuildLowPass();
    class FirstStepHost : public ScriptedHost {
    public:
        Pump PumpMessages() override {
            if (pumps == 1) // the first step has run
                for (CAMg* cam : {in, biquad}) {
                    runs.push_back(cam->GetSimulationRunCount());
                    interpreted.push_back(!cam->GetStepProgramText().empty());
                    numeric.push_back(cam->GetCompiledModel().numericEntry != 0);
                }
            return ScriptedHost::PumpMessages();
        }
        CAMg* in = nullptr;
        CAMg* biquad = nullptr;
        std::vector<unsigned> runs;
        std::vector<bool> interpreted, numeric;
    } host;
    host.in = in;
    host.biquad = biquad;
    host.stopAt = 51;
    const SimulationRunResult r = Run(&host);
    ASSERT_EQ(r.status, SimulationStatus::Stopped);
    ASSERT_EQ(r.completedSteps, 50);
    ASSERT_EQ(host.runs.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(host.runs[k], 1u) << k;
        EXPECT_EQ(host.interpreted[k], !host.numeric[k]) << k;
    }
    EXPECT_TRUE(host.numeric[0]) << "the input cell's model is KD20.sim's";
    EXPECT_FALSE(host.numeric[1]);
    EXPECT_TRUE(in->IsSimulatedWithCompiledCode());

    const auto& store = Singleton<SimulationSampleStore>::Instance();
    std::size_t unwritten = 0;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        for (const auto& contact : (*it)->GetContacts()) {
            const SimulationSampleStore::Samples* values = store.Find(contact->GetObjectId());
            if (!values)
                continue;
            EXPECT_EQ(values->size(), 50u) << contact->GetName();
            const int type = contact->GetContactType();
            if ((type == 20 || type == 21) && !contact->GetLinkedObject()) {
                ++unwritten;
                for (const double v : *values)
                    EXPECT_EQ(v, 0.0) << contact->GetName();
            }
        }
    EXPECT_GT(unwritten, 0u);
    const SimulationSampleStore::Samples& node = *store.Find(PinOf(*biquad, "Vout")->GetObjectId());
    const std::vector<float>& channel = Singleton<oScope>::Instance().Channel(1).GetSamples();
    ASSERT_EQ(channel.size(), 50u);
    for (std::size_t k = 0; k < 50; ++k)
        EXPECT_EQ(channel[k], static_cast<float>(node[k])) << k;
}

TEST_F(SimulationDriverTest, ProbesWithoutLiveTracesGetTheirSamplesAfterTheRun) {
    BuildLowPass();
    sheet->Simulation().realTimeOscopeDisplay = 0;
    // The hook owns its count: it is still called as the fixture clears the probes.
    auto refreshes = std::make_shared<int>(0);
    Singleton<SimulatorHooks>::Instance().scopeChanged = [refreshes](bool full) {
        *refreshes += full;
    };
    ASSERT_EQ(Run().status, SimulationStatus::Completed);
    const oScopeChannel& channel = Singleton<oScope>::Instance().Channel(1);
    EXPECT_EQ(channel.GetSampleCount(), 400u) << "rebuilt from the node store";
    EXPECT_GT(*refreshes, 0);
    // Only the probes' samples kept: the channel keeps them after the run.
    sheet->Simulation().simDataSaveMode = 1;
    ASSERT_EQ(Run().status, SimulationStatus::Completed);
    EXPECT_EQ(channel.GetSampleCount(), 400u);
    EXPECT_EQ(Singleton<SimulationSampleStore>::Instance()
                  .Find(PinOf(*biquad, "Vout")->GetObjectId())
                  ->size(),
              0u);
}

TEST_F(SimulationDriverTest, AnUndrivenInputCellThatDrivesAWire) {
    BuildLowPass();
    Probes().Remove(generator);
    const SimulationRunResult r = Run();
    EXPECT_EQ(r.status, SimulationStatus::PreparationFailed);
    ASSERT_FALSE(messages.shown.empty());
    const MessageRequest& box = messages.shown.back();
    EXPECT_EQ(box.caption, "Simulation Error");
    EXPECT_NE(box.text.find("\\b Errors \\b0 have been detected that prevent the Simulator"),
              std::string::npos);
    EXPECT_NE(box.text.find("Output contact \\b \"" + c->GetName() +
                            "/InputCell1/\\bVout\\b0\" is driving a wire  while its input "
                            "contact,  \\b \"Vpin\" \\b0is not connected to a Voltage source or "
                            "is connected to a signal generator"),
              std::string::npos)
        << box.text;
}

TEST_F(SimulationDriverTest, TheStatisticsOfARun) {
    BuildLowPass();
    sheet->Simulation().showSimulationPerfStats = 1;
    SimulationHost host;
    const BeginSimulationResult r = BeginSimulation(*sheet, host);
    ASSERT_EQ(r.run.status, SimulationStatus::Completed);
    EXPECT_TRUE(r.showStatistics);
    EXPECT_TRUE(messages.shown.empty()) << "the caller shows the report";
    ShowSimulationResult(r);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.back().caption, "Simulation Statistics");
    EXPECT_EQ(messages.shown.back().text, r.statistics);
    const std::string& text = r.statistics;
    EXPECT_EQ(text.rfind(RtfHeader(), 0), 0u);
    EXPECT_NE(
        text.find("CAM \\b\\cf5 Biquad1 \\cf0\\b0 (id = " + std::to_string(biquad->GetObjectId()) +
                  ") was simulated with \\b\\cf3 COMPILED \\b0\\cf0 code and ran 400 times "
                  "\\par\n"),
        std::string::npos)
        << text;
    EXPECT_NE(
        text.find("CAM \\b\\cf5 InputCell1 \\cf0\\b0 (id = " + std::to_string(in->GetObjectId()) +
                  ") was simulated with \\b\\cf10 INTERPRETED \\b0\\cf0 code and ran 400 "
                  "times\\par\n"),
        std::string::npos);
    EXPECT_NE(text.find("\\b Total simulations \\b0 = 800 \\par\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 7), "\n\\par }");
    EXPECT_FALSE(IsSimulationRunning());
    // Without CAMs: both totals still there.
    Singleton<CAMManager>::Instance().RemoveAll();
    const std::string none = BuildSimulationStatistics(0, false);
    EXPECT_NE(none.find("\\b Total simulations \\b0 = 0 \\par\n"), std::string::npos);
    EXPECT_NE(none.find("\\b Average time per simulation \\b0 = 0.000000 \\i ms \\i0\\par\n"),
              std::string::npos);
}

TEST_F(SimulationDriverTest, TheInterpreterSelfTestAndItsMessage) {
    EXPECT_TRUE(InterpreterAnswers());
    EXPECT_EQ(InterpreterFailureText(),
              "Fatal Error Detected.\nThe formulex interpreter (formulex.dll) is not installed "
              "correctly.\nPlease reinstall KorvaneDesigner2\n");
}

TEST_F(SimulationDriverTest, SaveAllCamsWritesEachDefinitionIntoItsFolders) {
    c = AddChip(1000);
    CAMg* first = AddBiquad(c, 1e6, "First");
    CAMg* second = AddBiquad(c, 1e6, "Second", 25);
    first->SetLibrary("Lib");
    second->SetLibrary("Lib");
    const std::string folder = Scratch("cams");
    const std::string path = CamDefinitionPath(*first, folder);
    EXPECT_EQ(path, folder + "/Lib/" + first->GetModuleId() + "/" + first->GetModuleVersion() +
                        "/" + first->GetModuleId() + ".cam");
    EXPECT_EQ(CamDefinitionPath(*second, folder), path) << "one module and version, one file";
    ASSERT_EQ(SaveAllCams(folder), "");
    CAMg back("back", nullptr);
    ASSERT_EQ(back.LoadCAMFromFile(path), 0) << back.GetMessageText();
    EXPECT_EQ(back.GetSimEquationsText(), first->GetSimEquationsText());
    // The IO cells of the chip went to their own library's folders.
    CAMg* cell = FindIOCell(*c, "InputCell1");
    EXPECT_TRUE(std::filesystem::exists(CamDefinitionPath(*cell, folder)));
    // An empty library name adds no level.
    second->SetLibrary("");
    const std::string plain = CamDefinitionPath(*second, folder);
    EXPECT_EQ(plain.rfind(folder + "/", 0), 0u);
    // Names that would leave the folder are refused, and the CAMs after the
    // refused one are not saved.
    std::filesystem::remove_all(folder);
    for (const char* bad : {"..", ".", "a/b"}) {
        first->SetLibrary(bad);
        EXPECT_EQ(CamDefinitionPath(*first, folder), "") << bad;
        const std::string error = SaveAllCams(folder);
        EXPECT_NE(error.find("'First' of library '" + std::string(bad) + "'"), std::string::npos)
            << error;
    }
    EXPECT_FALSE(std::filesystem::exists(plain)) << "nothing after the refused CAM";
    // A folder that cannot be made: the system's text.
    first->SetLibrary("Lib");
    std::ofstream(Scratch("file")) << "x";
    EXPECT_NE(SaveAllCams(Scratch("file")), "");
}

TEST_F(SimulationDriverTest, AResultThatIsNotANumberStopsTheRunOnce) {
    BuildLowPass();
    // alpha = sin(w0) / 0; a simulation holds Q within its limits, so they take it in.
    biquad->SetDoubleVariable("Q_lower_limit", 0.0);
    biquad->SetDoubleVariable("Q", 0.0);
    int shown = 0;
    const SimulationRunResult r = Run();
    EXPECT_EQ(r.status, SimulationStatus::StepFailed);
    EXPECT_EQ(r.completedSteps, 0);
    for (const MessageRequest& box : messages.shown)
        shown += box.text == "Simulation terminated.";
    EXPECT_EQ(shown, 1);
    std::ifstream log(Folders::LogFolder() + "simulation_error.txt");
    const std::string report((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(report.find("Simulation  Run Error"), std::string::npos);
    EXPECT_NE(report.find("The CAM Biquad1 returned"), std::string::npos) << report;
    EXPECT_NE(report.find("for Vout at step 1; the run is stopped."), std::string::npos);
}

// A run whose estimate is under a mebibyte needs no question and does not ask the host what
// memory it has; from a mebibyte on, the host is asked and a host without memory gets the
// question. The probe alone is stored: 32 bytes a step, a mebibyte at 32768 steps.
TEST_F(SimulationDriverTest, AnEstimateUnderAMebibyteAsksNothing) {
    BuildLowPass();
    sheet->Simulation().simDataSaveMode = 1;
    sheet->Simulation().realTimeOscopeDisplay = 0;
    class CountingHost : public ScriptedHost {
    public:
        long long AvailableMemoryBytes() override {
            ++asked;
            return 0;
        }
        int asked = 0;
    };
    const struct {
        long long steps;
        bool asks;
    } rows[] = {{32767, false}, {32768, true}, {32769, true}};
    for (const auto& row : rows) {
        sheet->Simulation().simulationEndTime = static_cast<double>(row.steps) * 0.5e-6;
        CountingHost host;
        host.stopAt = 1;
        if (row.asks)
            messages.replies.push_back({kIdYes, false});
        const std::size_t shown = messages.shown.size();
        const SimulationRunResult r = Run(&host);
        EXPECT_EQ(r.steps, row.steps);
        EXPECT_EQ(host.asked, row.asks ? 1 : 0) << row.steps;
        EXPECT_EQ(r.status,
                  row.asks ? SimulationStatus::NotEnoughMemory : SimulationStatus::Stopped)
            << row.steps;
        EXPECT_EQ(messages.shown.size(), shown + (row.asks ? 1 : 0)) << row.steps;
    }
}

// The samples' memory is taken before the first step, as the check counted it, and no array
// moves while the run goes on: the node store's arrays hold the same memory at the first
// progress report and at the end, the oscilloscope's channel at every report (the traces are
// rebuilt from the node store after the run).
TEST_F(SimulationDriverTest, TheSamplesMemoryIsTakenBeforeTheFirstStep) {
    BuildLowPass(); // every node stored, live traces: 400 steps
    class WatchingHost : public SimulationHost {
    public:
        WatchingHost(Contact* node, int channel) : node(node), channel(channel) {}
        void Progress(long long, long long) override {
            const float* data = Singleton<oScope>::Instance().Channel(channel).GetSamples().data();
            if (!nodeData) {
                nodeData =
                    Singleton<SimulationSampleStore>::Instance().Find(node->GetObjectId())->data();
                channelData = data;
            }
            channelMoved = channelMoved || data != channelData;
            ++reports;
        }
        Contact* node;
        int channel;
        const double* nodeData = nullptr;
        const float* channelData = nullptr;
        bool channelMoved = false;
        int reports = 0;
    } host(PinOf(*biquad, "Vout"), probe->GetChannel());
    SimulationDriver driver(*sheet, host);
    const SimulationRunResult r = driver.Run();
    ASSERT_EQ(r.status, SimulationStatus::Completed) << r.message;
    ASSERT_EQ(r.steps, 400);
    const auto& store = Singleton<SimulationSampleStore>::Instance();
    const SimulationSampleStore::Samples& node =
        *store.Find(PinOf(*biquad, "Vout")->GetObjectId());
    const std::vector<float>& samples =
        Singleton<oScope>::Instance().Channel(probe->GetChannel()).GetSamples();
    ASSERT_NE(host.nodeData, nullptr);
    EXPECT_EQ(node.data(), host.nodeData);
    EXPECT_EQ(host.reports, 4);
    EXPECT_FALSE(host.channelMoved);
    EXPECT_EQ(node.capacity(), 402u);
    EXPECT_EQ(samples.size(), 400u);
    EXPECT_EQ(r.sampleBytes, static_cast<long long>(402 * 8 * store.GetCount() + 400 * 4));
    EXPECT_EQ(static_cast<int>(store.GetCount()), driver.GetNodeCount());

    // The check counts the live traces on top of the stored nodes: 4000000 steps with the
    // room for the nodes and 8 MiB more asks (the probe's channel takes 15 MiB), without live
    // traces it does not ask (and the run is stopped at its first step).
    sheet->Simulation().simulationEndTime = 2.0;
    const double nodesMiB = 4e6 * driver.GetNodeCount() * 8 / 1048576.0;
    ScriptedHost tight;
    tight.memory = static_cast<long long>((nodesMiB + 8) / 0.8 * 1048576.0) + (1ll << 20);
    tight.stopAt = 1;
    messages.replies.push_back({kIdYes, false});
    const std::size_t shown = messages.shown.size();
    EXPECT_EQ(Run(&tight).status, SimulationStatus::NotEnoughMemory);
    EXPECT_EQ(messages.shown.size(), shown + 1);
    sheet->Simulation().realTimeOscopeDisplay = 0;
    tight.pumps = 0;
    EXPECT_EQ(Run(&tight).status, SimulationStatus::Stopped);
    EXPECT_EQ(messages.shown.size(), shown + 1) << "no question";
}
