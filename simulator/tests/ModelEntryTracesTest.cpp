// A run of the library's biquad into its inverting gain, driven by a sine through an input
// cell, three ways: the compiled models through KD20.sim's numeric entry (the simulator's
// way), through its text contract alone (as a CAM's own ".sim" library without the numeric
// entry is called), and interpreted. The three give the same traces, value for value. So do
// three chips in a chain, each chip's output pin into the next one's input pin, and the same
// chain with one CAM that steps itself among the others.
#include "simulator/tests/SineResponseFixture.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <fstream>
#include <iterator>
#include <limits>
#include <map>

#include "app/CircuitBuilder.h"
#include "cam/CAMManager.h"
#include "cam/CamDialog.h"
#include "platform/Folders.h"
#include "simulator/SimulationLayout.h"
#include "simulator/SimulationSampleStore.h"

namespace {

const std::string kLibrary = std::string(KV_SOURCE_DIR) + "/Libraries/KorvaneZephan/";

// The compiled models, counting the steps through each entry.
class CountingServices : public CompiledSimServices {
public:
    using CompiledSimServices::CompiledSimServices;
    std::unique_ptr<CamNumericModel>
    BindNumericModel(const CamCompiledModel& model, const std::vector<const char*>& numericNames,
                     const std::vector<const char*>& textNames,
                     const std::vector<const char*>& outputNames) override {
        auto bound =
            CompiledSimServices::BindNumericModel(model, numericNames, textNames, outputNames);
        if (bound)
            ++numericBindings;
        return bound;
    }
    std::string ExecuteModelValues(const CamCompiledModel& model, const CamNumericValue* numeric,
                                   std::size_t numericCount, const CamTextValue* texts,
                                   std::size_t textCount) override {
        ++textSteps;
        return CompiledSimServices::ExecuteModelValues(model, numeric, numericCount, texts,
                                                       textCount);
    }
    int numericBindings = 0;
    long textSteps = 0;
};

// The compiled models with their prepared steps wrapped, each pair step's calls counted; the
// pair step of the model of one output named Out (the gain; with `poisonGain` 0 or more, only
// the gain bound as that one, counted from 0) hands back a NaN as that output from its
// `poisonAt`-th call on. (The steps may run on several threads.)
class PoisoningServices : public CompiledSimServices {
public:
    using CompiledSimServices::CompiledSimServices;
    std::unique_ptr<CamNumericModel>
    BindNumericModel(const CamCompiledModel& model, const std::vector<const char*>& numericNames,
                     const std::vector<const char*>& textNames,
                     const std::vector<const char*>& outputNames) override {
        auto real =
            CompiledSimServices::BindNumericModel(model, numericNames, textNames, outputNames);
        if (!real)
            return real;
        const bool gain = outputNames.size() == 1 && std::string(outputNames[0]) == "Out" &&
                          (poisonGain < 0 || gains++ == poisonGain);
        return std::make_unique<Wrapped>(std::move(real), *this, gain);
    }
    std::atomic<long> pairCalls{0};
    long poisonAt = 0;
    int poisonGain = -1;
    int gains = 0;

private:
    class Wrapped : public CamNumericModel {
    public:
        Wrapped(std::unique_ptr<CamNumericModel> real, PoisoningServices& services, bool gain)
            : real_(std::move(real)), inner_{nullptr, nullptr, nullptr, this},
              services_(services), gain_(gain) {}
        Status Step(const double* numeric, const char* const* texts, double* outputs,
                    unsigned char* written) override {
            return real_->Step(numeric, texts, outputs, written);
        }
        std::string UnknownOutput() const override { return real_->UnknownOutput(); }
        bool Prepare(const double* numeric, const char* const* texts,
                     const unsigned char* fixed) override {
            return real_->Prepare(numeric, texts, fixed);
        }
        PreparedStep GetPreparedStep(const void*& state, bool* writesEvery) const override {
            inner_.step = real_->GetPreparedStep(inner_.state, writesEvery);
            state = inner_.step ? &inner_ : nullptr;
            return inner_.step ? &StepOf : nullptr;
        }
        PreparedPairStep GetPreparedPairStep(const void*& state) const override {
            const void* real = nullptr;
            inner_.pair = real_->GetPreparedPairStep(real);
            state = inner_.pair && real == inner_.state ? &inner_ : nullptr;
            return state ? &PairOf : nullptr;
        }
        bool PreparedReads(unsigned char* reads, std::size_t count) const override {
            return real_->PreparedReads(reads, count);
        }

    private:
        struct Inner {
            PreparedStep step;
            PreparedPairStep pair;
            const void* state;
            Wrapped* self;
        };
        static int StepOf(const void* state, const double* numeric, double* outputs,
                          unsigned char* written) {
            const Inner& inner = *static_cast<const Inner*>(state);
            return inner.step(inner.state, numeric, outputs, written);
        }
        static SimPreparedPair PairOf(const void* state, const double* numeric,
                                      double* outputs, unsigned char* written) {
            const Inner& inner = *static_cast<const Inner*>(state);
            SimPreparedPair r = inner.pair(inner.state, numeric, outputs, written);
            Wrapped& self = *inner.self;
            ++self.services_.pairCalls;
            if (self.gain_ && ++self.gainCalls_ >= self.services_.poisonAt)
                r.first = std::numeric_limits<double>::quiet_NaN();
            return r;
        }
        std::unique_ptr<CamNumericModel> real_;
        mutable Inner inner_;
        PoisoningServices& services_;
        bool gain_;
        long gainCalls_ = 0;
    };
};

struct Traces {
    std::vector<float> scope;         // the gain's output as the oscilloscope holds it
    std::vector<double> biquad, gain; // the node store's values
};

class ModelEntryTracesTest : public SineResponseTest {
protected:
    void Build() {
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        c->SetZephanSystemClockFrequency(16000);
        SetChipClockDivisor(*c, 0, 16); // 1 MHz CAM clocks
        biquad = AddCamFromFile(*sheet, *c, kLibrary + "FilterBiquad.cam", 14, 8, "Biquad1");
        AcceptParameters(*biquad, {{"F0", 20}, {"Q", 2}, {"Gain", 1}, {"Glow", 1}},
                         {{"filt", 0}, {"isp", 0}, {"pol", 0}});
        gain = AddCamFromFile(*sheet, *c, kLibrary + "GainInv.cam", 34, 8, "Gain1");
        AcceptParameters(*gain, {{"Gain", 2}}, {});
        CAMg* in = FindIOCell(*c, "InputCell1");
        ASSERT_TRUE(in);
        Connect(PinOf(*in, "Vout"), PinOf(*biquad, "In"));
        Connect(PinOf(*biquad, "Out"), PinOf(*gain, "In"));
        DriveWithSine(PinOf(*in, "Vpin"), *gain, 0.4);
    }

    Traces RunWith(CountingServices*& counting, std::unique_ptr<SimLibraryLoader> loader,
                   bool interpreted) {
        auto s = std::make_unique<CountingServices>(std::make_unique<CompiledSimCode>(
            std::string(KV_BINARY_DIR) + "/bin", std::move(loader)));
        counting = s.get();
        InstallCompiledSimServices(std::move(s));
        RunSine(15e3, static_cast<double>(kept) / 2e6, interpreted); // `kept` steps
        Traces t;
        const oScopeChannel& channel = ChannelOf(*outProbe);
        for (std::size_t k = 0; k < channel.GetSampleCount(); ++k)
            t.scope.push_back(channel.GetSample(k));
        auto stored = [this](Contact* contact) {
            const auto* v =
                Singleton<SimulationSampleStore>::Instance().Find(contact->GetObjectId());
            return v ? std::vector<double>(v->begin(), v->begin() + static_cast<std::ptrdiff_t>(kept))
                     : std::vector<double>{};
        };
        t.biquad = stored(PinOf(*biquad, "Out"));
        t.gain = stored(PinOf(*gain, "Out"));
        return t;
    }

    chip* c = nullptr;
    CAMg* biquad = nullptr;
    CAMg* gain = nullptr;
    std::size_t kept = 800; // the steps of a run (two a microsecond)
};

TEST_F(ModelEntryTracesTest, NumericTextAndInterpretedRunsGiveTheSameTraces) {
    Build();
    CountingServices* counting = nullptr;
    const Traces numeric = RunWith(counting, nullptr, false);
    EXPECT_EQ(counting->numericBindings, 3) << "the input cell, the biquad and the gain";
    EXPECT_EQ(counting->textSteps, 0);
    const Traces text = RunWith(counting, std::make_unique<TextContractLoader>(), false);
    EXPECT_EQ(counting->numericBindings, 0);
    EXPECT_GT(counting->textSteps, 1000);
    const Traces interpreted = RunWith(counting, nullptr, true);
    EXPECT_EQ(counting->numericBindings + counting->textSteps, 0);

    ASSERT_EQ(numeric.scope.size(), 800u);
    ASSERT_EQ(numeric.gain.size(), 800u);
    double largest = 0;
    for (double v : numeric.gain)
        largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 0.5) << "the sine passes the band pass and the gain";
    // The models' values go on with the 10 decimals of the text contract whichever way they
    // are reached, and the library's equations return 10 decimals too: the same values.
    EXPECT_EQ(text.scope, numeric.scope);
    EXPECT_EQ(interpreted.scope, numeric.scope);
    EXPECT_EQ(text.biquad, numeric.biquad);
    EXPECT_EQ(text.gain, numeric.gain);
    EXPECT_EQ(interpreted.biquad, numeric.biquad);
    EXPECT_EQ(interpreted.gain, numeric.gain);
}

// A result that is not a number, handed back by a model's pair step after the run's first
// steps, stops the run at that step, reported for that output by the CAM's own step.
TEST_F(ModelEntryTracesTest, AResultThatIsNotANumberFromThePairStopsTheRunAtItsStep) {
    Build();
    auto owned = std::make_unique<PoisoningServices>(
        std::make_unique<CompiledSimCode>(std::string(KV_BINARY_DIR) + "/bin", nullptr));
    PoisoningServices& poisoning = *owned;
    poisoning.poisonAt = 5;
    InstallCompiledSimServices(std::move(owned));
    generator->GetGenerator().frequency = 15e3;
    generator->ApplyGeneratorSettings();
    sheet->Simulation().simulationEndTime = 400e-6;
    BoundedHost bounded(1000);
    const SimulationRunResult r = SimulationDriver(*sheet, bounded).Run();
    EXPECT_EQ(r.status, SimulationStatus::StepFailed);
    EXPECT_GT(poisoning.pairCalls, 10) << "the CAMs after the first step take the pair step";
    std::ifstream log(Folders::LogFolder() + "simulation_error.txt");
    const std::string report((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(report.find("The CAM Gain1 returned nan for Out at step 6; the run is stopped."),
              std::string::npos)
        << report;
}

// Three chips of input cell, biquad, gain and output cell, chip k's output pin driving chip
// k + 1's input pin, a sine on the first one's; every node stored.
class ChainTracesTest : public ModelEntryTracesTest {
protected:
    // Each chip's clock divisor (16: its CAMs at 1 MHz).
    void BuildChain(const std::vector<double>& divisors = {16, 16, 16}) {
        Contact* previous = nullptr;
        for (int k = 0; k < static_cast<int>(divisors.size()); ++k) {
            chip* chain = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 70.0 * k, 0);
            chain->SetZephanSystemClockFrequency(16000);
            SetChipClockDivisor(*chain, 0, divisors[static_cast<std::size_t>(k)]);
            const double x = chain->GetPosition().x;
            CAMg* b = AddCamFromFile(*sheet, *chain, kLibrary + "FilterBiquad.cam", x + 14, 8,
                                     "Biquad" + std::to_string(k));
            // A low pass, a band pass and a high-Q one: the integrators' every history read.
            AcceptParameters(*b, {{"F0", 20.0 + 10 * (k % 3)}, {"Q", 0.7 + 4 * (k % 3)}, {"Gain", 1}},
                             {{"filt", k % 3}, {"isp", k % 2}, {"pol", 0}});
            CAMg* g = AddCamFromFile(*sheet, *chain, kLibrary + "GainInv.cam", x + 34, 8,
                                     "Gain" + std::to_string(k));
            AcceptParameters(*g, {{"Gain", 1.5}}, {});
            CAMg* in = FindIOCell(*chain, "InputCell1");
            CAMg* out = FindIOCell(*chain, "OutputCell1");
            ASSERT_TRUE(in && out);
            Connect(PinOf(*in, "Vout"), PinOf(*b, "In"));
            Connect(PinOf(*b, "Out"), PinOf(*g, "In"));
            Connect(PinOf(*g, "Out"), PinOf(*out, "Vin"));
            if (previous)
                Connect(previous, PinOf(*in, "Vpin"));
            else
                first = in;
            previous = PinOf(*out, "Vpin");
            last = g;
            biquads.push_back(b);
        }
        DriveWithSine(PinOf(*first, "Vpin"), *last, 0.8);
    }

    // Every stored node's values, by contact id.
    std::map<int, std::vector<double>> Nodes(std::unique_ptr<SimLibraryLoader> loader,
                                             bool interpreted) {
        CountingServices* counting = nullptr;
        const Traces t = RunWith(counting, std::move(loader), interpreted);
        bindings = counting->numericBindings;
        std::map<int, std::vector<double>> nodes;
        auto& cams = Singleton<CAMManager>::Instance();
        for (auto it = cams.Begin(); it != cams.End(); ++it)
            for (const auto& contact : (*it)->GetContacts())
                if (const auto* v = Singleton<SimulationSampleStore>::Instance().Find(
                        contact->GetObjectId());
                    v && v->size() >= kept)
                    nodes[contact->GetObjectId()] = std::vector<double>(
                        v->begin(), v->begin() + static_cast<std::ptrdiff_t>(kept));
        nodes[-1] = std::vector<double>(t.scope.begin(), t.scope.end());
        // Each CAM's run count after the run: the steps it took, however it stepped.
        int k = 0;
        for (auto it = cams.Begin(); it != cams.End(); ++it)
            nodes[-2 - k++] = {static_cast<double>((*it)->GetSimulationRunCount())};
        return nodes;
    }

    // The chain's nodes, scope trace and run counts the same through the numeric entry, the
    // text contract, interpreted, and with `selfStepping` stepping itself at each step.
    void ExpectTheSameEveryWay(CAMg& selfStepping) {
        biquad = biquads.front();
        gain = last;
        const auto numeric = Nodes(nullptr, false);
        ASSERT_EQ(numeric.at(-1).size(), 800u);
        double largest = 0;
        for (double v : numeric.at(-1))
            largest = std::max(largest, std::fabs(v));
        EXPECT_GT(largest, 0.05) << "the sine goes through the three chips";
        EXPECT_GT(numeric.size(), 20u);
        EXPECT_GT(numeric.at(-2).at(0), 700) << "the first CAM's run count";
        EXPECT_EQ(Nodes(std::make_unique<TextContractLoader>(), false), numeric);
        EXPECT_EQ(Nodes(nullptr, true), numeric);
        selfStepping.SetIntVariable("m_simulation_trace", 1);
        EXPECT_EQ(Nodes(nullptr, false), numeric);
        selfStepping.SetIntVariable("m_simulation_trace", 0);
    }

    CAMg* first = nullptr;
    CAMg* last = nullptr;
    std::vector<CAMg*> biquads;
    int bindings = 0; // the CAMs bound to the numeric entry in the last run
};

TEST_F(ChainTracesTest, ChainedChipsGiveTheSameTracesEveryWay) {
    BuildChain();
    // The middle chip's biquad steps itself, shown at each step; the others step flat.
    ExpectTheSameEveryWay(*biquads[1]);
}

// Chips on clocks of their own: 1 MHz, 500 kHz and 333 kHz, each counted apart, and the
// fastest chip's CAMs due at steps the others are not. Twelve CAMs: the due flags in a whole
// word and four more. With a CAM that steps itself the run steps CAM by CAM, each counting its
// own.
TEST_F(ChainTracesTest, ChipsOnClocksOfTheirOwnGiveTheSameTracesEveryWay) {
    BuildChain({16, 32, 48});
    ExpectTheSameEveryWay(*biquads[2]);
}

// The library's SAR converter reads its input only on clock B, two edges back, and its output
// stream follows what it read: an input sampled into clock A's places instead leaves the bits
// it sends at those of 0 V. Clock A's edges between clock B's, B at every fourth step and B at
// every step; the converter steps compiled, through the text contract, interpreted and stepping
// itself, and every node, the stream's trace and the run counts are the same.
TEST_F(ChainTracesTest, AnInputReadOnTheSecondClockGivesTheSameTracesEveryWay) {
    const struct {
        double a, b; // the chip clock divisors of the converter's clocks A and B (16 MHz)
    } cases[] = {{800, 32}, {1280, 64}, {640, 16}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "divisors " << row.a << " and " << row.b);
        sheet->ClearCircuit();
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        c->SetZephanSystemClockFrequency(16000);
        SetChipClockDivisor(*c, 0, 16); // the input cell's, 1 MHz: two steps a microsecond
        SetChipClockDivisor(*c, 1, row.b);
        SetChipClockDivisor(*c, 2, row.a);
        CAMg* sar = AddCamFromFile(*sheet, *c, kLibrary + "SarAdc.cam", 14, 8, "Sar1");
        sar->SetIntVariable("clocka_chipClock_assignment", 2);
        sar->SetIntVariable("clockb_chipClock_assignment", 1);
        AcceptParameters(*sar, {});
        ASSERT_EQ(sar->clockFrequencies[0], 16e6 / row.a);
        ASSERT_EQ(sar->clockFrequencies[1], 16e6 / row.b);
        first = FindIOCell(*c, "InputCell1");
        ASSERT_TRUE(first);
        Connect(PinOf(*first, "Vout"), PinOf(*sar, "In"));
        DriveWithSine(PinOf(*first, "Vpin"), *sar, 0.8);
        last = sar;
        biquads = {sar};
        ExpectTheSameEveryWay(*sar);
        Nodes(nullptr, false);
        EXPECT_EQ(bindings, 2) << "the input cell and the converter, compiled";
        // The codes follow the sine: the stream's frames (the samples between two frame bits
        // or idle levels) differ.
        std::map<std::vector<double>, int> frames;
        std::vector<double> frame;
        for (double v : Trace(*outProbe)) {
            if (v == 5 || v == 105) {
                frame.push_back(v);
            } else if (!frame.empty()) {
                ++frames[frame];
                frame.clear();
            }
        }
        EXPECT_GT(frames.size(), 3u) << "the converter's codes follow its input";
    }
}

// Two CAMs that latch nothing (each passes its input through at once) and read their reset
// input on clock B, so that what they read is what their own step sampled into clock B's
// places: a sample put into clock A's places instead leaves the reset at its first value, and
// the output resets at other steps. The first family's integrator reads Rin two edges back and
// steps as the common case; the second family's waveform generator reads Reset at the present
// edge (and on clock A two edges back) and keeps int results, so that it steps the general
// way at every step. B at half A's rate, at a quarter and at four times (the generator's B at
// eight and four times); each reset choice that reads the input. A sine drives the reset (and
// the integrator's input). The CAM steps compiled, through the text contract, interpreted and
// stepping itself, and every node, the output's trace and the run counts are the same.
TEST_F(ChainTracesTest, AResetReadOnTheSecondClockWithoutALatchGivesTheSameTracesEveryWay) {
    const struct {
        bool wave;   // the waveform generator (a KV672R4) instead of the integrator (a KV641R4)
        double a, b; // the chip clock divisors of the CAM's clocks A and B
        int reset;   // the dialog's reset choice that reads the input
    } cases[] = {{false, 16, 32, 1}, {false, 16, 64, 2}, {false, 64, 16, 1},
                 {true, 32, 4, 1},   {true, 32, 8, 1},   {true, 64, 16, 1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << (row.wave ? "generator" : "integrator") << ", divisors "
                                        << row.a << " and " << row.b << ", reset " << row.reset);
        sheet->ClearCircuit();
        c = sheet->NewChipAt(GetChipTypeFromName(row.wave ? "KV672R4" : "KV641R4"), 0, 0);
        double master = 4e6; // the second family's chip clocks at their default master clock
        if (!row.wave) {
            c->SetZephanSystemClockFrequency(16000);
            master = 16e6;
        }
        // The input cell's clock at 1 MHz: two steps a microsecond.
        SetChipClockDivisor(*c, 0, master / 1e6);
        SetChipClockDivisor(*c, 1, row.a);
        SetChipClockDivisor(*c, 2, row.b);
        CAMg* cam = AddCamFromFile(*sheet, *c,
                                   std::string(KV_SOURCE_DIR) +
                                       (row.wave ? "/Libraries/KorvaneNimb/WaveformTable.cam"
                                                 : "/Libraries/KorvaneZephan/Integrator.cam"),
                                   14, 8, "Reset1");
        cam->SetIntVariable("clocka_chipClock_assignment", 1);
        cam->SetIntVariable("clockb_chipClock_assignment", 2);
        // A sawtooth of the table's longest period, restarted by the reset; an integrator of
        // 20 kHz unity gain, whose output leaves 0 V well within half the sine's period.
        auto accept = [&](int reset) {
            if (row.wave)
                AcceptParameters(*cam, {{"F", 1}}, {{"rst", reset}, {"shape", 2}});
            else
                AcceptParameters(*cam, {{"Fu", 20}}, {{"pol", 0}, {"isp", 0}, {"reset", reset}});
        };
        accept(row.reset);
        ASSERT_EQ(cam->clockFrequencies[0], master / row.a);
        ASSERT_EQ(cam->clockFrequencies[1], master / row.b);
        first = FindIOCell(*c, row.wave ? "IOCell1" : "InputCell1");
        ASSERT_TRUE(first);
        if (row.wave) {
            AcceptParameters(*first, {}, {{"Direction", 0}});
            Connect(PinOf(*first, "Vout"), PinOf(*cam, "Reset"));
        } else {
            Connect(PinOf(*first, "Vout"), PinOf(*cam, "In"));
            Connect(PinOf(*first, "Vout"), PinOf(*cam, "Rin"));
        }
        // The sine crosses the reset's threshold: 1.5 V for the generator, 0 V for the integrator.
        generator = Probes().AddGeneratorAt(PinOf(*first, "Vpin"), false);
        ASSERT_TRUE(generator);
        generator->GetGenerator().amplitude = row.wave ? 2 : 0.8;
        generator->ApplyGeneratorSettings();
        outProbe = Probes().AddOscilloscopeProbe(PinOf(*cam, "Out"));
        ASSERT_TRUE(outProbe);
        SimulationSettings& s = sheet->Simulation();
        s.simulationStartTime = 0;
        s.simDataSaveMode = 0;
        s.realTimeOscopeDisplay = 1;
        last = cam;
        biquads = {cam};
        ExpectTheSameEveryWay(*cam);
        const std::vector<double> resetting = Nodes(nullptr, false).at(-1);
        EXPECT_EQ(bindings, 2) << "the input cell and the CAM, compiled";
        // Without the reset the output is another: the reset's samples decide it.
        accept(0);
        EXPECT_NE(Nodes(nullptr, false).at(-1), resetting) << "the reset shows in the output";
    }
}

// An input cell into a biquad into an inverting gain, each CAM on a chip clock of its own: each
// CAM takes its input sampled on its own clock, whose edges need not be its driver's (the
// biquad steps at its own edges only, the cell and the gain at every step), so that a sample
// written at each of the driver's steps instead holds a value its clock never took. Clocks
// alike, one twice another and edges that fall apart, the biquad sampling in either phase; the
// CAMs step compiled, through the text contract, interpreted and with the biquad stepping
// itself, and every node, the gain's trace and the run counts are the same.
TEST_F(ChainTracesTest, ASampleTakenOnTheConsumersOwnClockGivesTheSameTracesEveryWay) {
    const struct {
        double in, biquad, gain; // the chip clock divisors (16 MHz) of the three CAMs' clocks
        int isp;                 // the biquad's input sampling phase
    } cases[] = {{16, 16, 16, 0}, {16, 16, 16, 1}, {16, 32, 48, 0}, {16, 32, 48, 1},
                 {48, 32, 16, 0}, {48, 32, 16, 1}, {16, 48, 32, 1}, {32, 16, 16, 1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "divisors " << row.in << ", " << row.biquad << " and "
                                        << row.gain << ", phase " << row.isp);
        sheet->ClearCircuit();
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        c->SetZephanSystemClockFrequency(16000);
        SetChipClockDivisor(*c, 0, row.in); // the input cell's
        SetChipClockDivisor(*c, 1, row.biquad);
        SetChipClockDivisor(*c, 2, row.gain);
        CAMg* b = AddCamFromFile(*sheet, *c, kLibrary + "FilterBiquad.cam", 14, 8, "Biquad1");
        b->SetIntVariable("clocka_chipClock_assignment", 1);
        AcceptParameters(*b, {{"F0", 20}, {"Q", 2}, {"Gain", 1}},
                         {{"filt", 0}, {"isp", row.isp}, {"pol", 0}});
        CAMg* g = AddCamFromFile(*sheet, *c, kLibrary + "GainInv.cam", 34, 8, "Gain1");
        g->SetIntVariable("clocka_chipClock_assignment", 2);
        AcceptParameters(*g, {{"Gain", 1.5}}, {});
        ASSERT_EQ(b->clockFrequencies[0], 16e6 / row.biquad);
        ASSERT_EQ(g->clockFrequencies[0], 16e6 / row.gain);
        first = FindIOCell(*c, "InputCell1");
        ASSERT_TRUE(first);
        Connect(PinOf(*first, "Vout"), PinOf(*b, "In"));
        Connect(PinOf(*b, "Out"), PinOf(*g, "In"));
        DriveWithSine(PinOf(*first, "Vpin"), *g, 0.8);
        last = g;
        biquads = {b};
        ExpectTheSameEveryWay(*b);
        Nodes(nullptr, false);
        EXPECT_EQ(bindings, 3) << "the input cell, the biquad and the gain, compiled";
    }
}

// Six chips in a chain, a run long enough that its later steps go on in stages on threads of
// their own (on a machine of more than one core): every node, the scope's trace and the run
// counts are those of the run CAM by CAM on one thread (a CAM that steps itself keeps the run
// there) and of the text contract.
class StagedTracesTest : public ChainTracesTest {
protected:
    void SetUp() override {
        ChainTracesTest::SetUp();
        if (std::thread::hardware_concurrency() < 2)
            GTEST_SKIP() << "one core: a run has no stages";
        BuildChain({16, 16, 16, 16, 16, 16});
        biquad = biquads.front();
        gain = last;
        kept = 3200; // (24 CAMs: enough steps for the threads)
    }
    void TearDown() override {
        SimulationLayout::SetMostStages(0);
        ChainTracesTest::TearDown();
    }

    // What a run ended by `host` left: how it ended, its steps, the scope's samples, each CAM's
    // run count and every stored node's values of the steps that ran.
    struct Ended {
        SimulationStatus status;
        long long completed;
        std::map<int, std::vector<double>> nodes;
        bool operator==(const Ended&) const = default;
    };
    // On one thread: every CAM flat as in stages, or (`selfStepping`) the fourth chip's biquad
    // stepping itself.
    Ended RunWith(SimulationHost& host, bool oneThread, bool selfStepping = false) {
        SimulationLayout::SetMostStages(oneThread ? 1 : 0);
        biquads[3]->SetIntVariable("m_simulation_trace", selfStepping ? 1 : 0);
        generator->GetGenerator().frequency = 15e3;
        generator->ApplyGeneratorSettings();
        sheet->Simulation().simulationEndTime = static_cast<double>(kept) / 2e6;
        SimulationDriver driver(*sheet, host);
        const SimulationRunResult r = driver.Run();
        stages = driver.GetPipelineStages();
        SimulationLayout::SetMostStages(0);
        biquads[3]->SetIntVariable("m_simulation_trace", 0);
        Ended e{r.status, r.completedSteps, {}};
        const oScopeChannel& channel = ChannelOf(*outProbe);
        for (std::size_t k = 0; k < channel.GetSampleCount(); ++k)
            e.nodes[-1].push_back(channel.GetSample(k));
        auto& cams = Singleton<CAMManager>::Instance();
        int k = 0;
        for (auto it = cams.Begin(); it != cams.End(); ++it) {
            e.nodes[-2 - k++] = {static_cast<double>((*it)->GetSimulationRunCount())};
            for (const auto& contact : (*it)->GetContacts())
                if (const auto* v = Singleton<SimulationSampleStore>::Instance().Find(
                        contact->GetObjectId()))
                    e.nodes[contact->GetObjectId()] = std::vector<double>(
                        v->begin(), v->begin() + std::min<std::ptrdiff_t>(
                                                     static_cast<std::ptrdiff_t>(v->size()),
                                                     static_cast<std::ptrdiff_t>(r.completedSteps)));
        }
        return e;
    }

    // Stops the run at its `at`-th pump, before that step.
    class StopAt : public SimulationHost {
    public:
        explicit StopAt(long long at) : at_(at) {}
        Pump PumpMessages() override { return ++pumps_ == at_ ? Pump::Stop : Pump::Continue; }

    private:
        long long at_, pumps_ = 0;
    };
};

TEST_F(StagedTracesTest, ChipsSteppedInStagesGiveTheSameTracesAsOnOneThread) {
    const auto staged = Nodes(nullptr, false);
    EXPECT_GT(stages, 1) << "the run went on in stages";
    ASSERT_EQ(staged.at(-1).size(), kept);
    double largest = 0;
    for (double v : staged.at(-1))
        largest = std::max(largest, std::fabs(v));
    EXPECT_GT(largest, 0.05) << "the sine goes through the six chips";
    EXPECT_EQ(bindings, 24);
    SimulationLayout::SetMostStages(1);
    EXPECT_EQ(Nodes(nullptr, false), staged);
    EXPECT_EQ(stages, 0) << "one stage at most: the run on one thread";
    SimulationLayout::SetMostStages(0);
    biquads[3]->SetIntVariable("m_simulation_trace", 1);
    EXPECT_EQ(Nodes(nullptr, false), staged);
    EXPECT_EQ(stages, 0) << "a CAM that steps itself keeps the run on one thread";
    biquads[3]->SetIntVariable("m_simulation_trace", 0);
    EXPECT_EQ(Nodes(std::make_unique<TextContractLoader>(), false), staged);
    EXPECT_EQ(stages, 0);
}

// A stop before the first step on threads, at the first, in the middle and before the last:
// the steps that ran, their traces and each CAM's run count as on one thread, the stages ahead
// of the stop notwithstanding.
TEST_F(StagedTracesTest, AStopEndsTheStagesAtTheStepOfTheRunOnOneThread) {
    for (const long long at : {2, 3, 4, 1300, 3200}) {
        SCOPED_TRACE(testing::Message() << "stopped at pump " << at);
        StopAt staged(at), alone(at);
        StopAt selfStepping(at);
        const Ended onThreads = RunWith(staged, false);
        EXPECT_EQ(stages > 0, at > 2) << "the stages begin at the run's third step";
        EXPECT_EQ(onThreads.status, SimulationStatus::Stopped);
        EXPECT_EQ(onThreads.completed, at - 1);
        EXPECT_EQ(onThreads, RunWith(alone, true));
        EXPECT_EQ(stages, 0);
        EXPECT_EQ(onThreads, RunWith(selfStepping, true, true));
    }
}

// A result that is not a number from the first chip's gain (in an early stage) or the last
// one's (the caller's own stage) stops the run at that step: the CAM's own report, and the
// steps, traces and run counts of the run on one thread.
TEST_F(StagedTracesTest, AFailureInAnyStageStopsTheRunAtItsStepAsOnOneThread) {
    for (const int poisoned : {0, 5}) {
        SCOPED_TRACE(testing::Message() << "the gain of chip " << poisoned);
        auto run = [&](bool oneThread) {
            auto owned = std::make_unique<PoisoningServices>(
                std::make_unique<CompiledSimCode>(std::string(KV_BINARY_DIR) + "/bin", nullptr));
            owned->poisonAt = 2000;
            owned->poisonGain = poisoned;
            InstallCompiledSimServices(std::move(owned));
            SimulationHost host;
            return RunWith(host, oneThread);
        };
        const Ended onThreads = run(false);
        EXPECT_GT(stages, 1);
        EXPECT_GT(onThreads.nodes.size(), 50u);
        EXPECT_EQ(onThreads.status, SimulationStatus::StepFailed);
        EXPECT_EQ(onThreads.completed, 2000);
        std::ifstream log(Folders::LogFolder() + "simulation_error.txt");
        const std::string report((std::istreambuf_iterator<char>(log)), {});
        EXPECT_NE(report.find("The CAM Gain" + std::to_string(poisoned) +
                              " returned nan for Out at step 2001; the run is stopped."),
                  std::string::npos)
            << report;
        EXPECT_EQ(onThreads, run(true));
        EXPECT_EQ(stages, 0);
    }
}

// Two input cells, each on a generator of its own, into one sum and its inverting gain; a probe
// on the first generator's pin and every node stored, the generators' pins among them.
class GeneratorTracesTest : public ChainTracesTest {
protected:
    struct Wave {
        int kind;
        double hz;
    };
    void BuildSum(Wave a, Wave b) {
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        c->SetZephanSystemClockFrequency(16000);
        SetChipClockDivisor(*c, 0, 16); // 1 MHz CAM clocks
        CAMg* sum = AddCamFromFile(*sheet, *c, kLibrary + "Sum.cam", 14, 8, "Sum1");
        AcceptParameters(*sum, {{"G1", 1}, {"G2", 0.5}},
                         {{"in1", 0}, {"in2", 1}, {"in3", 0}, {"in4", 0}, {"outp", 0}});
        CAMg* g = AddCamFromFile(*sheet, *c, kLibrary + "GainInv.cam", 34, 8, "Gain1");
        AcceptParameters(*g, {{"Gain", 1.5}}, {});
        CAMg* in1 = FindIOCell(*c, "InputCell1");
        CAMg* in2 = FindIOCell(*c, "InputCell2");
        ASSERT_TRUE(in1 && in2);
        Connect(PinOf(*in1, "Vout"), PinOf(*sum, "Input1"));
        Connect(PinOf(*in2, "Vout"), PinOf(*sum, "Input2"));
        // The inputs not used take a value all the same (a CAM steps once every input has one).
        Connect(PinOf(*in1, "Vout"), PinOf(*sum, "Input3"));
        Connect(PinOf(*in2, "Vout"), PinOf(*sum, "Input4"));
        Connect(PinOf(*sum, "Out"), PinOf(*g, "In"));
        pin = PinOf(*in1, "Vpin");
        DriveWithSine(pin, *g, 0.8);
        sProbe* other = Probes().AddGeneratorAt(PinOf(*in2, "Vpin"), false);
        ASSERT_TRUE(other);
        for (const auto& [probe, wave] : {std::pair{generator, a}, std::pair{other, b}}) {
            sigGen& s = probe->GetGenerator();
            s.waveformType = wave.kind;
            s.frequency = wave.hz;
            s.amplitude = 0.7;
            s.phase = 30;
            // A pulse narrower than a step every 37 us: it shows for the one step after it.
            s.pulseDelay = 5e-6;
            s.pulseWidth = 0.2e-6;
            s.pulsePeriod = 37e-6;
            probe->ApplyGeneratorSettings();
        }
        pinProbe = Probes().AddOscilloscopeProbe(pin);
        ASSERT_TRUE(pinProbe);
        first = in1;
        last = g;
        biquads = {sum};
        biquad = sum;
        gain = g;
    }

    // The nodes, the output's and the pin probe's traces and the run counts one way.
    std::map<int, std::vector<double>> Way(std::unique_ptr<SimLibraryLoader> loader,
                                           bool interpreted) {
        auto nodes = Nodes(std::move(loader), interpreted);
        nodes[-1000] = Trace(*pinProbe);
        return nodes;
    }

    Contact* pin = nullptr;
    oProbe* pinProbe = nullptr;
};

// The generators' values reach the CAMs they drive, the probe on a pin and the stored pins
// alike, whichever way the CAMs step: the same traces, each pin's the generator's own values.
TEST_F(GeneratorTracesTest, GeneratorsOfEachKindGiveTheSameTracesEveryWay) {
    const struct {
        GeneratorTracesTest::Wave a, b;
    } cases[] = {
        {{sigGen::kSine, 15e3}, {sigGen::kSquare, 9e3}},
        {{sigGen::kTriangle, 15e3}, {sigGen::kSawtooth, 11e3}},
        {{sigGen::kPulse, 15e3}, {sigGen::kSine, 7e3}},
        {{sigGen::kSquare, 15e3}, {sigGen::kPulse, 5e3}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "kinds " << row.a.kind << " and " << row.b.kind);
        sheet->ClearCircuit();
        BuildSum(row.a, row.b);
        const auto numeric = Way(nullptr, false);
        ASSERT_EQ(numeric.at(-1).size(), 800u);
        ASSERT_EQ(numeric.at(-1000).size(), 800u);
        double largest = 0;
        for (double v : numeric.at(-1))
            largest = std::max(largest, std::fabs(v));
        EXPECT_GT(largest, 0.1) << "both generators reach the gain's output";
        // The stored pin holds the generator's own value at each step's time, the probe its
        // sample.
        const std::vector<double>& stored = numeric.at(pin->GetObjectId());
        sigGen reference = generator->GetGenerator();
        const double h = 0.5e-6;
        for (std::size_t k = 0; k < 800; ++k) {
            const double t = k == 0 ? 0.0 : h * static_cast<double>(k) * 1.0000000000000002;
            const double expected = reference.GetValue(t, false);
            ASSERT_EQ(stored[k], expected) << "step " << k;
            ASSERT_EQ(numeric.at(-1000)[k], static_cast<float>(expected)) << "step " << k;
        }
        EXPECT_EQ(Way(std::make_unique<TextContractLoader>(), false), numeric);
        EXPECT_EQ(Way(nullptr, true), numeric);
        // The sum steps itself: the input cells and the gain step flat around it.
        biquads.front()->SetIntVariable("m_simulation_trace", 1);
        EXPECT_EQ(Way(nullptr, false), numeric);
    }
}

// A run long enough for stages: both generators asked in a stage of their own ahead of the
// CAMs' stages, the probe on the first one's pin and the stored pins read from it. The same
// traces, pins and run counts as on one thread.
TEST_F(GeneratorTracesTest, GeneratorsAskedAheadOfTheStagesGiveTheSameTracesAsOnOneThread) {
    if (std::thread::hardware_concurrency() < 3)
        GTEST_SKIP() << "too few cores for the generators' stage and two more";
    kept = 20000; // (4 CAMs: enough CAM steps for the threads)
    const struct {
        GeneratorTracesTest::Wave a, b;
    } cases[] = {
        {{sigGen::kSine, 15e3}, {sigGen::kSquare, 9e3}},
        {{sigGen::kPulse, 15e3}, {sigGen::kTriangle, 7e3}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "kinds " << row.a.kind << " and " << row.b.kind);
        sheet->ClearCircuit();
        BuildSum(row.a, row.b);
        const auto staged = Way(nullptr, false);
        EXPECT_GT(stages, 2) << "the generators' stage and at least two of the CAMs";
        ASSERT_EQ(staged.at(-1000).size(), kept);
        EXPECT_EQ(staged.at(pin->GetObjectId()).back(),
                  generator->GetGenerator().GetValue(0.5e-6 * static_cast<double>(kept - 1) *
                                                         1.0000000000000002,
                                                     false))
            << "the pin's last value, the generator's own";
        SimulationLayout::SetMostStages(1);
        EXPECT_EQ(Way(nullptr, false), staged);
        EXPECT_EQ(stages, 0);
        SimulationLayout::SetMostStages(0);
    }
}

} // namespace
