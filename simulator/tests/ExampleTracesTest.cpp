// The one-chip examples simulated every way a run can take: the compiled models laid out flat
// (through KD20.sim's numeric entry), through the text contract alone, interpreted, with the
// step text shown for the first step only (the CAMs are laid out flat from the step after the
// RUN answer) and with one CAM that stays shown at every step (it steps itself among the flat
// ones). Every way gives the same oscilloscope traces and node values, value for value.
#include "simulator/tests/SimulatorFixture.h"

#include <cmath>
#include <cstring>
#include <map>

#include "document/CircuitFile.h"
#include "simulator/SimulationDriver.h"
#include "simulator/SimulationSampleStore.h"
#include "simulator/oProbe.h"

namespace {

// The step text dialog as a user who answers STEP every time (or RUN), counting the steps shown.
class ShownServices : public CompiledSimServices {
public:
    ShownServices(std::unique_ptr<SimLibraryLoader> loader, bool run)
        : CompiledSimServices(std::make_unique<CompiledSimCode>(
              std::string(KV_BINARY_DIR) + "/bin", std::move(loader))),
          answerRun(run) {}
    bool DisplayStepText(const std::string&) override {
        ++shown;
        return answerRun;
    }
    bool answerRun;
    long shown = 0;
};

enum class Way { Numeric, Text, Interpreted, ShownOnce, OneShownThroughout };

struct Traces {
    std::vector<std::vector<float>> channels;
    std::map<int, std::vector<double>> nodes; // by contact id
    long shown = 0;
};

class ExampleTracesTest : public SimulatorTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The example as `kd2 simulate` opens it; a circuit without a generator gets a sine on
    // its input cell's pin and a probe on its output cell's pin. 1 ms of it, every node stored.
    void Open() {
        const OpenResult opened =
            OpenCircuit(*sheet, std::string(KV_SOURCE_DIR) + "/examples/" + GetParam() + ".kd2");
        ASSERT_TRUE(opened.Ok());
        if (Probes().Generators().empty()) {
            chip* c = Singleton<ChipManager>::Instance().GetChips().front();
            sProbe* g = Probes().AddGeneratorAt(PinOf(*FindIOCell(*c, "InputCell1"), "Vpin"), false);
            ASSERT_TRUE(g);
            g->GetGenerator().frequency = 2000;
            g->GetGenerator().amplitude = 0.5;
            g->ApplyGeneratorSettings();
            ASSERT_TRUE(Probes().AddOscilloscopeProbe(PinOf(*FindIOCell(*c, "OutputCell1"), "Vpin")));
        }
        SimulationSettings& s = sheet->Simulation();
        s.simulationEndTime = s.simulationStartTime + 0.001;
        s.simDataSaveMode = 0;
        s.realTimeOscopeDisplay = 1;
    }

    Traces Run(Way way) {
        auto owned = std::make_unique<ShownServices>(
            way == Way::Text ? std::make_unique<TextContractLoader>() : nullptr,
            way == Way::ShownOnce);
        ShownServices* shown = owned.get();
        InstallCompiledSimServices(std::move(owned));
        SimulationSettings& s = sheet->Simulation();
        s.doNotRunCompiledSimEq = way == Way::Interpreted ? 1 : 0;
        s.showSimulationEquations = way == Way::ShownOnce ? 1 : 0;
        CAMg* traced = nullptr;
        if (way == Way::OneShownThroughout) {
            auto& cams = Singleton<CAMManager>::Instance();
            for (auto it = cams.Begin(); it != cams.End() && !traced; ++it)
                if ((*it)->GetObjectType() == kObjectCam)
                    traced = *it;
            traced->SetIntVariable("m_simulation_trace", 1);
        }
        SimulationHost quiet;
        const SimulationRunResult r = SimulationDriver(*sheet, quiet).Run();
        EXPECT_EQ(r.status, SimulationStatus::Completed) << r.message;
        if (traced)
            traced->SetIntVariable("m_simulation_trace", 0);
        Traces t;
        t.shown = shown->shown;
        const oScope& scope = Singleton<oScope>::Instance();
        for (const auto& probe : Probes().Scopes()) {
            const oScopeChannel& channel = scope.Channel(probe->GetChannel());
            std::vector<float> v;
            for (std::size_t k = 0; k < channel.GetSampleCount(); ++k)
                v.push_back(channel.GetSample(k));
            t.channels.push_back(v);
        }
        const auto steps = static_cast<std::size_t>(r.completedSteps);
        auto& store = Singleton<SimulationSampleStore>::Instance();
        auto& cams = Singleton<CAMManager>::Instance();
        for (auto it = cams.Begin(); it != cams.End(); ++it)
            for (const auto& contact : (*it)->GetContacts())
                if (const auto* v = store.Find(contact->GetObjectId()); v && v->size() >= steps)
                    t.nodes[contact->GetObjectId()] =
                        std::vector<double>(v->begin(), v->begin() + static_cast<long>(steps));
        return t;
    }
};

TEST_P(ExampleTracesTest, EveryWayOfARunGivesTheSameTraces) {
    Open();
    const Traces numeric = Run(Way::Numeric);
    ASSERT_FALSE(numeric.channels.empty());
    ASSERT_FALSE(numeric.nodes.empty());
    double largest = 0;
    for (const auto& channel : numeric.channels) {
        EXPECT_EQ(channel.size(), numeric.channels.front().size());
        for (float v : channel)
            largest = std::max(largest, static_cast<double>(std::fabs(v)));
    }
    EXPECT_GT(largest, 0.1) << "the signal goes through";
    EXPECT_EQ(numeric.shown, 0);
    for (const Way way : {Way::Text, Way::Interpreted, Way::ShownOnce, Way::OneShownThroughout}) {
        const Traces other = Run(way);
        EXPECT_EQ(other.channels, numeric.channels) << static_cast<int>(way);
        EXPECT_EQ(other.nodes, numeric.nodes) << static_cast<int>(way);
        if (way == Way::ShownOnce) {
            EXPECT_EQ(other.shown, 1) << "RUN ends the showing";
        } else if (way == Way::OneShownThroughout) {
            EXPECT_GT(other.shown, 1000) << "the CAM is shown at each of its steps";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleTracesTest,
                         ::testing::Values("lowpass_filter", "zephan_antialias_gain"));

} // namespace
