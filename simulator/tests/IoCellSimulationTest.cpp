// The first family's IO cells in a simulation run, placed through the real CAM classes: the
// value each cell's dialog reports (the chopper's gain, the anti-alias filter's corner from
// its ladder) and the cell's simulated output step by step against the IO-cell models of
// bin/KD20.sim given the same parameters and inputs; the cells of both families run by those
// models, and interpreted alike. The cells' single pins carry absolute
// levels, as the models' pins do; inside the chip a value is taken about the chip's mid-level
// (2 V, 1.5 V in the second family), so an output cell's pin is the mid-level plus the
// difference of the model's pair of pins, within the pin's range.
#include "simulator/tests/SineResponseFixture.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "foundation/CFormat.h"
#include "simmodels/KD20Sim.h"
#include "simulator/SimulationSampleStore.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double RealisedValue(const CAMg& cam, const std::string& name) {
    std::string text;
    cam.GetStringVariable(name + "_realizedString", text);
    return std::atof(text.c_str());
}

// The models of bin/KD20.sim, called by id as the simulator calls them.
class Models {
public:
    Models() {
        library = dlopen((std::string(KV_BINARY_DIR) + "/bin/KD20.sim").c_str(), RTLD_NOW);
        if (library)
            execute = reinterpret_cast<SimExecuteFunctionProc>(
                dlsym(library, KD20SIM_EXECUTE_FUNCTION));
    }
    bool Loaded() const { return execute != nullptr; }

    // One step of model `id`: its result values by name.
    std::map<std::string, double> Step(int id, const std::map<std::string, double>& in) const {
        std::vector<SimNumericInput> items;
        for (const auto& [name, value] : in)
            items.push_back({name.c_str(), value});
        const SimNumericInputs numeric{items.data(), items.size()};
        SimResultText r = execute(id, &numeric, nullptr);
        std::istringstream text(r.text ? r.text : "");
        SimFreeResultText(&r);
        std::map<std::string, double> out;
        std::string name;
        double value;
        while (text >> name >> value)
            out[name] = value;
        return out;
    }

private:
    void* library = nullptr;
    SimExecuteFunctionProc execute = nullptr;
};

class IoCellSimulationTest : public SineResponseTest {
protected:
    void SetUp() override {
        SineResponseTest::SetUp();
        ASSERT_TRUE(models.Loaded());
        NewChip();
    }

    // A new circuit of one chip.
    void NewChip() {
        sheet->ClearCircuit();
        c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 0, 0);
        in = FindIOCell(*c, "InputCell1");
        out = FindIOCell(*c, "OutputCell1");
        ASSERT_TRUE(in && out);
    }

    // A generator on the input cell's pin (sine of amplitude a at hz, offset from the
    // generator's default on the chip's pin, the mid-level of 2 V), probes on both pins of
    // the cell (and of the output cell when `chain` wires the input cell into it); runs
    // `seconds` (the cells by their compiled models from the second step). Returns the run's
    // sample rate.
    double Run(double a, double hz, double offset, double seconds, bool chain = false) {
        generator = Probes().AddGeneratorAt(PinOf(*in, "Vpin"), false);
        EXPECT_TRUE(generator);
        generator->GetGenerator().amplitude = a;
        generator->GetGenerator().frequency = hz;
        EXPECT_DOUBLE_EQ(generator->GetGenerator().dcOffset, 2.0);
        generator->GetGenerator().dcOffset += offset;
        generator->ApplyGeneratorSettings();
        pinProbe = Probes().AddOscilloscopeProbe(PinOf(*in, "Vpin"));
        inProbe = Probes().AddOscilloscopeProbe(PinOf(*in, "Vout"));
        if (chain) {
            Connect(PinOf(*in, "Vout"), PinOf(*out, "Vin"));
            outProbe = Probes().AddOscilloscopeProbe(PinOf(*out, "Vpin"));
        }
        SimulationSettings& s = sheet->Simulation();
        s.simulationStartTime = 0;
        s.simulationEndTime = seconds;
        s.simDataSaveMode = 0;
        s.realTimeOscopeDisplay = 1;
        SimulationHost quiet;
        SimulationDriver driver(*sheet, quiet);
        const double rate = driver.ComputeSimulationFrequency();
        const SimulationRunResult r = driver.Run();
        EXPECT_EQ(r.status, SimulationStatus::Completed) << r.message;
        return rate;
    }

    // The input cell model (id 1) over the pin's trace: its Out at each step.
    std::vector<double> InputModel(const std::vector<double>& pin, double rate, int mode, double g,
                                   double faa) const {
        std::vector<double> y;
        double out1 = 0, a1 = 0;
        for (double v : pin) {
            const auto r = models.Step(1, {{"In_pos_CLOCKA_0", v},
                                           {"In_neg_CLOCKA_0", 0},
                                           {"Out_CLOCKA_1", out1},
                                           {"A1out_CLOCKA_1", a1},
                                           {"sample_rate", rate},
                                           {"diff", 2},
                                           {"chop", mode == 2 ? 2 : 1},
                                           {"G", g},
                                           {"filt", mode == 2 ? 2 : 1},
                                           {"Faa", faa}});
            out1 = r.at("Out");
            a1 = r.at("A1out");
            y.push_back(out1);
        }
        return y;
    }

    // The output cell model (id 6) over the cell's input trace: the pins' difference at the
    // mid-level, within the pin's 0 to 5 V.
    std::vector<double> OutputModel(const std::vector<double>& x, double rate, int mode,
                                    double faa) const {
        std::vector<double> y;
        double a1 = 0, a2 = 0;
        for (double v : x) {
            const auto r = models.Step(6, {{"In_CLOCKA_0", v},
                                           {"A1out_CLOCKA_1", a1},
                                           {"A2out_CLOCKA_1", a2},
                                           {"sample_rate", rate},
                                           {"mode", mode},
                                           {"Faa", faa}});
            a1 = r.at("A1out");
            a2 = r.at("A2out");
            y.push_back(std::clamp(2 + r.at("Out_pos") - r.at("Out_neg"), 0.0, 5.0));
        }
        return y;
    }

    // `gain` scales the tolerance: the oscilloscope keeps single-precision samples (which also
    // feed the models here, the pin's about 2 V to within 2e-7) and the models print ten
    // decimals.
    static void ExpectSameTrace(const std::vector<double>& cell, const std::vector<double>& model,
                                const std::string& what, double gain = 1) {
        ASSERT_EQ(cell.size(), model.size()) << what;
        ASSERT_GT(cell.size(), 10u) << what;
        for (std::size_t k = 0; k < cell.size(); ++k)
            ASSERT_NEAR(cell[k], model[k], 1e-6 * gain) << what << " at step " << k;
    }

    Models models;
    chip* c = nullptr;
    CAMg* in = nullptr;
    CAMg* out = nullptr;
    oProbe* pinProbe = nullptr;

    // A sine of `amplitude` from a generator left at its chip default on the pin of a
    // second-family chip's IOCell1 (an input) wired to IOCell3 (an output), twenty periods
    // over a run of 400 steps: the traces inside the chip (IOCell1's Vout) and on IOCell3's pin.
    void RunSecondFamilySine(double amplitude, std::vector<double>& inside,
                             std::vector<double>& pin);
};

// A run of about n steps of the circuit (a chip's clock sets the step).
void RunSteps(SchematicSheet& sheet, double n) {
    SimulationHost quiet;
    SimulationDriver driver(sheet, quiet);
    sheet.Simulation().simulationStartTime = 0;
    sheet.Simulation().simulationEndTime = n / driver.ComputeSimulationFrequency();
    sheet.Simulation().realTimeOscopeDisplay = 1;
    const SimulationRunResult r = driver.Run();
    EXPECT_EQ(r.status, SimulationStatus::Completed) << r.message;
}

void IoCellSimulationTest::RunSecondFamilySine(double amplitude, std::vector<double>& inside,
                                               std::vector<double>& pin) {
    sheet->ClearCircuit();
    chip* c2 = sheet->NewChipAt(GetChipTypeFromName("KV672R4"), 0, 0);
    CAMg* from = FindIOCell(*c2, "IOCell1");
    CAMg* to = FindIOCell(*c2, "IOCell3");
    ASSERT_TRUE(from && to);
    AcceptParameters(*from, {}, {{"Direction", 0}});
    AcceptParameters(*to, {}, {{"Direction", 1}});
    Connect(PinOf(*from, "Vout"), PinOf(*to, "Vin"));
    sProbe* g = Probes().AddGeneratorAt(PinOf(*from, "Vpin"), false);
    ASSERT_TRUE(g);
    EXPECT_DOUBLE_EQ(g->GetGenerator().dcOffset, 1.5) << "the chip's default";
    g->GetGenerator().amplitude = amplitude;
    oProbe* insideProbe = Probes().AddOscilloscopeProbe(PinOf(*from, "Vout"));
    oProbe* outProbe = Probes().AddOscilloscopeProbe(PinOf(*to, "Vpin"));
    ASSERT_TRUE(insideProbe && outProbe);
    {
        SimulationHost quiet;
        g->GetGenerator().frequency =
            SimulationDriver(*sheet, quiet).ComputeSimulationFrequency() / 20;
    }
    g->ApplyGeneratorSettings();
    RunSteps(*sheet, 400);
    inside = Trace(*insideProbe);
    pin = Trace(*outProbe);
    ASSERT_FALSE(inside.empty() || pin.empty());
}

} // namespace

TEST_F(IoCellSimulationTest, TheDialogsReportTheGainAndCornerTheCellsRealise) {
    struct Case {
        double g, faa, realisedG, realisedFaa;
    };
    // The gain's steps above 24, 48 and 96; the corner's midpoints (468.5 between 467 and 470,
    // 101 between 93 and 109, 21 between 8 and 34) take the lower corner.
    const Case cases[] = {{20, 101, 16, 93},   {24, 101.5, 16, 109}, {24.5, 468.5, 32, 467},
                          {25, 468.6, 32, 470}, {48, 21, 32, 8},      {49, 21.5, 64, 34},
                          {96, 500, 64, 470},   {97, 5, 128, 8},      {128, 228, 128, 228}};
    for (const Case& k : cases) {
        AcceptParameters(*in, {{"G", k.g}, {"Faa", k.faa}}, {{"Mode", 1}});
        EXPECT_EQ(in->GetCurrentNetlistName(), "amplifier");
        EXPECT_DOUBLE_EQ(RealisedValue(*in, "G"), k.realisedG) << "G " << k.g;
        EXPECT_DOUBLE_EQ(RealisedValue(*in, "Faa"), k.realisedFaa) << "Faa " << k.faa;
        AcceptParameters(*out, {{"Faa", k.faa}}, {{"Mode", 1}});
        EXPECT_EQ(out->GetCurrentNetlistName(), "filter");
        EXPECT_DOUBLE_EQ(RealisedValue(*out, "Faa"), k.realisedFaa) << "Faa " << k.faa;
    }
}

// The input cell's modes on steps and offsets that reach the pin's range and the output's
// limit, through the output cell in each of its modes: every step as the models give it.
TEST_F(IoCellSimulationTest, TheCellsSimulateAsTheirModels) {
    struct Case {
        int inMode, outMode; // 1 bypass / voltage, 2 amplifier / filtered
        double g, faa, offset;
    };
    const Case cases[] = {
        {1, 1, 16, 93, 0.5},    // in range: passed unchanged
        {1, 1, 16, 93, 3.5},    // above the pin's 5 V: 3 V, the output pin at its 5 V
        {1, 1, 16, 93, -2.5},   // below the pin's 0 V: -2 V, the output pin at its 0 V
        {1, 2, 16, 34, -2.5},   // below the pin's 0 V: -2 V, filtered out
        {2, 1, 20, 101, 0.01},  // gain 16 (not 20), the corner 93 kHz
        {2, 1, 25, 470, 0.1},   // gain 32: 3.2 V settled
        {2, 2, 100, 250, 0.05}, // gain 128 beyond the 4 V limit, into the output filter
        {2, 1, 64, 8, -0.02},   // the lowest corner: the slow step response
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "modes " << k.inMode << "/" << k.outMode << " G "
                                        << k.g << " Faa " << k.faa << " at " << k.offset);
        NewChip();
        AcceptParameters(*in, {{"G", k.g}, {"Faa", k.faa}}, {{"Mode", k.inMode - 1}});
        AcceptParameters(*out, {{"Faa", k.faa}}, {{"Mode", k.outMode - 1}});
        const double rate = Run(0, 1000, k.offset, 40e-6, true);
        const std::vector<double> pin = Trace(*pinProbe);
        const std::vector<double> cell = Trace(*inProbe);
        const std::vector<double> model = InputModel(pin, rate, k.inMode, k.g, k.faa);
        const double gain = k.inMode == 2 ? RealisedValue(*in, "G") : 1;
        ExpectSameTrace(cell, model, "input cell", gain);
        ExpectSameTrace(Trace(*outProbe), OutputModel(cell, rate, k.outMode, k.faa),
                        "output cell");
        if (k.inMode == 1) {
            EXPECT_DOUBLE_EQ(cell.back(), std::clamp(k.offset, -2.0, 3.0));
            if (k.outMode == 1) {
                EXPECT_DOUBLE_EQ(Trace(*outProbe).back(), std::clamp(2 + k.offset, 0.0, 5.0));
            }
        }
    }
}

// A small sine from a generator left at its default on the pin (2 V) through the input cell's
// amplifier well below the corner: amplified by the realised 16, not the requested 20, about
// 0 V inside the chip (not saturated), and step by step as the model.
TEST_F(IoCellSimulationTest, ASineThroughTheAmplifier) {
    AcceptParameters(*in, {{"G", 20}, {"Faa", 470}}, {{"Mode", 1}});
    const double hz = 20000, a = 0.05;
    const double seconds = 200e-6;
    const double rate = Run(a, hz, 0, seconds);
    const std::vector<double> pin = Trace(*pinProbe);
    const std::vector<double> cell = Trace(*inProbe);
    ExpectSameTrace(cell, InputModel(pin, rate, 2, 20, 470), "input cell", 16);
    // The amplitude of the second half's whole periods (the traces hold a sample per step,
    // two per period of the sample rate).
    const std::size_t n = cell.size();
    const double perSecond = static_cast<double>(n) / seconds;
    const std::size_t period = static_cast<std::size_t>(perSecond / hz);
    const std::size_t first = n - (n / 2 / period) * period;
    double re = 0, im = 0, mean = 0;
    for (std::size_t k = first; k < n; ++k) {
        mean += cell[k] / static_cast<double>(n - first);
        const double phase = 2 * kPi * hz * static_cast<double>(k) / perSecond;
        re += cell[k] * std::cos(phase);
        im += cell[k] * std::sin(phase);
    }
    const double amplitude = 2 * std::hypot(re, im) / static_cast<double>(n - first);
    EXPECT_NEAR(amplitude, 16 * a, 0.01 * 16 * a);
    EXPECT_NEAR(mean, 0, 0.01 * 16 * a);
    EXPECT_LT(*std::max_element(cell.begin() + first, cell.end()), 1.1 * 16 * a);
}

// The cells without gain or filter: the pin's level within the pin's range (0 to 5 V in the
// first family, 0 to 3.3 V in the second) less the chip's mid-level (2 V, 1.5 V).
TEST_F(IoCellSimulationTest, TheSinglePinCellsHoldThePinsRange) {
    struct Case {
        const char* part;
        const char* cell;
        const char* pin;
        std::map<std::string, int> choices;
        double high, mid;
    };
    const Case cases[] = {
        {"KV641R4", "InputCell2", "Vpin", {{"Mode", 0}}, 5, 2},
        {"KV641R4", "KV20inputMux", "VinC", {{"Channel", 2}}, 5, 2},
        {"KV641R4", "KV20inputMux", "VinA", {{"Channel", 0}}, 5, 2},
        {"KV672R4", "IOCell1", "Vpin", {{"Direction", 0}}, 3.3, 1.5},
        {"KV672R4", "IOCell5", "Vpin", {{"Direction", 0}}, 3.3, 1.5},
        {"KV672R4", "IOCellChopper", "Vpin", {}, 3.3, 1.5},
    };
    for (const Case& k : cases) {
        for (const double offset : {-0.5, 0.0, 0.25, k.mid + 0.125, k.high - 0.25, k.high,
                                    k.high + 1}) {
            SCOPED_TRACE(testing::Message() << k.cell << " of " << k.part << " at " << offset);
            sheet->ClearCircuit();
            chip* c = sheet->NewChipAt(GetChipTypeFromName(k.part), 0, 0);
            CAMg* cell = FindIOCell(*c, k.cell);
            ASSERT_TRUE(cell);
            AcceptParameters(*cell, {}, k.choices);
            // The multiplexer's other pins 0.5 V above the mid-level: only the chosen one
            // reaches its output.
            for (const char* pin : {"VinA", "VinB", "VinC", "VinD", "Vpin"}) {
                Contact* contact = cell->FindContactByName(pin);
                if (!contact)
                    continue;
                sProbe* g = Probes().AddGeneratorAt(contact, false);
                ASSERT_TRUE(g);
                g->GetGenerator().amplitude = 0;
                EXPECT_DOUBLE_EQ(g->GetGenerator().dcOffset, k.mid) << "the chip's default";
                g->GetGenerator().dcOffset = pin == std::string(k.pin) ? offset : k.mid + 0.5;
                g->ApplyGeneratorSettings();
            }
            oProbe* probe = Probes().AddOscilloscopeProbe(PinOf(*cell, "Vout"));
            ASSERT_TRUE(probe);
            RunSteps(*sheet, 10);
            const std::vector<double> trace = Trace(*probe);
            ASSERT_FALSE(trace.empty());
            EXPECT_FLOAT_EQ(trace.back(), std::clamp(offset, 0.0, k.high) - k.mid);
        }
    }
}

// The second family's IO cells from a generator left at its default (1.5 V): the sine about
// 0 V inside the chip, and as an output the pin at 1.5 V plus the value within 0 to 3.3 V.
TEST_F(IoCellSimulationTest, TheSecondFamilysOutputHoldsThePinsRange) {
    std::vector<double> cell, trace;
    RunSecondFamilySine(2, cell, trace); // beyond both ends of the range
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FLOAT_EQ(*std::max_element(trace.begin(), trace.end()), 3.3);
    EXPECT_FLOAT_EQ(*std::min_element(trace.begin(), trace.end()), 0);
    EXPECT_FLOAT_EQ(*std::max_element(cell.begin(), cell.end()), 1.8);
    EXPECT_FLOAT_EQ(*std::min_element(cell.begin(), cell.end()), -1.5);
}

// A small sine from a generator left at its default on a second-family pin: about 0 V inside
// the chip, at the pin's 1.5 V plus the sine on the output pin.
TEST_F(IoCellSimulationTest, TheSecondFamilysDefaultGeneratorIsCentredInsideTheChip) {
    std::vector<double> cell, out;
    RunSecondFamilySine(0.25, cell, out);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NEAR(*std::max_element(cell.begin(), cell.end()), 0.25, 0.01);
    EXPECT_NEAR(*std::min_element(cell.begin(), cell.end()), -0.25, 0.01);
    EXPECT_NEAR(*std::max_element(out.begin(), out.end()), 1.75, 0.01);
    EXPECT_NEAR(*std::min_element(out.begin(), out.end()), 1.25, 0.01);
}

// A cell of each kind wired into an output cell of its chip, from a generator on its pin
// that swings beyond the pin's range: every cell runs by its cell model of bin/KD20.sim from
// the second step, and the run interpreted at every step leaves the same traces inside the
// chip and on the output pin.
TEST_F(IoCellSimulationTest, CompiledAndInterpretedRunsOfTheCellsAgree) {
    struct Case {
        const char* part;
        const char* from;
        const char* pin;
        std::map<std::string, double> fromValues;
        std::map<std::string, int> fromChoices;
        const char* to;
        std::map<std::string, double> toValues;
        std::map<std::string, int> toChoices;
        double amplitude;
        int fromModel, toModel;
    };
    const Case cases[] = {
        {"KV641R4", "InputCell1", "Vpin", {{"G", 20}, {"Faa", 93}}, {{"Mode", 1}}, "OutputCell1",
         {{"Faa", 93}}, {{"Mode", 1}}, 0.05, 1, 6},
        {"KV641R4", "InputCell2", "Vpin", {}, {{"Mode", 0}}, "OutputCell2", {}, {{"Mode", 0}}, 2.5,
         1, 6},
        {"KV641R4", "KV20inputMux", "VinC", {}, {{"Channel", 2}}, "OutputCell1", {},
         {{"Mode", 0}}, 2.5, 2, 6},
        {"KV672R4", "IOCell1", "Vpin", {}, {{"Direction", 0}}, "IOCell3", {}, {{"Direction", 1}},
         2, 146, 146},
        {"KV672R4", "IOCell5", "Vpin", {}, {{"Direction", 0}}, "IOCell7", {}, {{"Direction", 1}},
         2, 148, 148},
        {"KV672R4", "IOCellChopper", "Vpin", {}, {}, "IOCell4", {}, {{"Direction", 1}}, 2, 146,
         146},
        {"KV672R4", "IOCell1", "Vpin", {}, {{"Input", 1}}, "IOCell3", {},
         {{"Direction", 1}, {"Output", 1}}, 2, 146, 146}, // both filtered
        {"KV672R4", "IOCell3", "Vpin", {{"G", 10}}, {{"Input", 2}}, "IOCell4", {},
         {{"Direction", 1}}, 0.2, 146, 146}, // the chopper, 20 dB
    };
    const auto stored = [](Contact* contact) {
        const auto* samples =
            Singleton<SimulationSampleStore>::Instance().Find(contact->GetObjectId());
        return samples ? std::vector<double>(samples->begin(), samples->end())
                       : std::vector<double>{};
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " into " << k.to << " of " << k.part);
        sheet->ClearCircuit();
        chip* chip1 = sheet->NewChipAt(GetChipTypeFromName(k.part), 0, 0);
        CAMg* from = FindIOCell(*chip1, k.from);
        CAMg* to = FindIOCell(*chip1, k.to);
        ASSERT_TRUE(from && to);
        // Twice: a choice can bring the items of another dialog list (the output's path, the
        // chopper's gain), which the second time sets.
        for (int twice = 0; twice < 2; ++twice) {
            AcceptParameters(*from, k.fromValues, k.fromChoices);
            AcceptParameters(*to, k.toValues, k.toChoices);
        }
        Connect(PinOf(*from, "Vout"), PinOf(*to, "Vin"));
        // The multiplexer's other pins at a level of their own.
        for (const char* other : {"VinA", "VinB", "VinD"})
            if (Contact* contact = from->FindContactByName(other)) {
                sProbe* level = Probes().AddGeneratorAt(contact, false);
                ASSERT_TRUE(level);
                level->GetGenerator().amplitude = 0;
                level->GetGenerator().dcOffset = 3;
                level->ApplyGeneratorSettings();
            }
        sProbe* g = Probes().AddGeneratorAt(PinOf(*from, k.pin), false);
        ASSERT_TRUE(g);
        g->GetGenerator().amplitude = k.amplitude;
        Contact* inside = PinOf(*from, "Vout");
        Contact* outside = PinOf(*to, "Vpin");
        ASSERT_TRUE(Probes().AddOscilloscopeProbe(inside) && Probes().AddOscilloscopeProbe(outside));
        {
            SimulationHost quiet;
            g->GetGenerator().frequency =
                SimulationDriver(*sheet, quiet).ComputeSimulationFrequency() / 40;
        }
        g->ApplyGeneratorSettings();
        sheet->Simulation().simDataSaveMode = 0;
        std::vector<double> traces[2][2];
        for (int interpreted = 0; interpreted < 2; ++interpreted) {
            sheet->Simulation().doNotRunCompiledSimEq = interpreted;
            RunSteps(*sheet, 200);
            traces[interpreted][0] = stored(inside);
            traces[interpreted][1] = stored(outside);
            EXPECT_EQ(from->GetCompiledModel().id, k.fromModel);
            EXPECT_EQ(to->GetCompiledModel().id, k.toModel);
            EXPECT_TRUE(from->GetCompiledModel().IsCompiled() && to->GetCompiledModel().IsCompiled());
        }
        for (int t = 0; t < 2; ++t) {
            const std::vector<double>& compiled = traces[0][t];
            const std::vector<double>& interpreted = traces[1][t];
            ASSERT_EQ(compiled.size(), interpreted.size());
            ASSERT_GE(compiled.size(), 199u);
            for (std::size_t n = 0; n < compiled.size(); ++n)
                ASSERT_NEAR(compiled[n], interpreted[n], 1e-9) << (t ? "the pin" : "inside")
                                                               << " at step " << n;
        }
        // The output pin stays within its range; the large sine reaches its 0 V.
        const std::vector<double>& pin = traces[0][1];
        EXPECT_LE(*std::max_element(pin.begin(), pin.end()), chip1->IsNimb() ? 3.3 : 5.0);
        EXPECT_GE(*std::min_element(pin.begin(), pin.end()), 0.0);
        if (k.amplitude > 1) {
            EXPECT_DOUBLE_EQ(*std::min_element(pin.begin(), pin.end()), 0.0);
        }
    }
}

// The second family's IO cell 3 as an input: directly, through its filter (the filter's
// corner is the chip's own; its model passes the signal as a buffer limited to 3 V) or
// through the chopper amplifier, whose gain is the 10 dB step its dialog reports, the
// product limited to 3 V. A level 50 mV above the chip's mid-level on the pin, inside the
// chip.
TEST_F(IoCellSimulationTest, TheSecondFamilysChopperAmplifiesByItsRealisedGain) {
    const struct {
        int input; // Bypass, Filter, Chopper amplifier
        double asked, gain, inside;
    } cases[] = {
        {0, 10, 1, 0.05},          {1, 10, 1, 0.05},          {2, 1, 1, 0.05},
        {2, 3, 3.162278, 0.1581139}, {2, 10, 10, 0.5},          {2, 40, 31.62278, 1.581139},
        {2, 100, 100, 3},          {2, 1000, 1000, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "path " << k.input << " gain " << k.asked);
        sheet->ClearCircuit();
        chip* c2 = sheet->NewChipAt(GetChipTypeFromName("KV672R4"), 0, 0);
        CAMg* cell = FindIOCell(*c2, "IOCell3");
        ASSERT_TRUE(cell);
        for (int twice = 0; twice < 2; ++twice)
            AcceptParameters(*cell, {{"G", k.asked}}, {{"Input", k.input}});
        if (k.input == 2) {
            EXPECT_DOUBLE_EQ(RealisedValue(*cell, "G"), std::stod(CFormat("%.4g", k.gain)));
        }
        sProbe* g = Probes().AddGeneratorAt(PinOf(*cell, "Vpin"), false);
        ASSERT_TRUE(g);
        g->GetGenerator().amplitude = 0;
        g->GetGenerator().dcOffset = 1.55;
        g->ApplyGeneratorSettings();
        oProbe* probe = Probes().AddOscilloscopeProbe(PinOf(*cell, "Vout"));
        ASSERT_TRUE(probe);
        RunSteps(*sheet, 10);
        EXPECT_EQ(cell->GetCompiledModel().id, 146);
        const std::vector<double> trace = Trace(*probe);
        ASSERT_FALSE(trace.empty());
        EXPECT_FLOAT_EQ(trace.back(), k.inside);
        EXPECT_FLOAT_EQ(trace.front(), k.inside) << "the first step too";
    }
}
