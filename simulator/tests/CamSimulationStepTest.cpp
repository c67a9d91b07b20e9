// A CAM's simulation step through the real interpreter (bin/libFormulex.so)
// and the real CompiledSimCode with the test module's own compiled model
// (TestSimStep.sim): the first step interpreted, the compiled model from the
// second step on, and both giving the same results.
#include <gtest/gtest.h>

#include <cmath>

#include "cam/tests/ChipFixture.h"
#include "cam/tests/TestSupport.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "simulator/CompiledSimServices.h"

namespace {

const std::string kModule = std::string(KV_TEST_DATA_DIR) + "/data/TestSimStep.cam";

struct Sample {
    double vout;
    int steps, path;
};

class CamSimulationStepTest : public ChipFixture {
protected:
    void SetUp() override {
        ChipFixture::SetUp();
        services = &InstallCompiledSimServices(std::make_unique<CompiledSimServices>(
            std::make_unique<CompiledSimCode>(SIM_TEST_LIBS_DIR, nullptr)));
        // The input is driven by a source contact whose value the test sets.
        source = std::make_unique<Contact>("Source", nullptr, 10);
        Singleton<ContactNetServices>::Instance().findDrivingContact =
            [this](const Contact& c) -> Contact* { return c.GetName() == "Vin" ? source.get() : nullptr; };
        c = MakeChip("KV641R4");
        c->SetZephanSystemClockFrequency(1000.0); // kHz
        cam = LoadCam(kModule, "Sim1");
        cam->SetOwner(c);
        cam->SetIntVariable("clocka_systemClock_divisor", 1);
        cam->DoModal(); // its dialog equations choose the netlist; placed; contacts made
        ASSERT_EQ(cam->GetCurrentNetlistName(), "gain");
    }
    void TearDown() override {
        Singleton<ContactNetServices>::Reset();
        ChipFixture::TearDown();
    }

    // A run of n steps at one step per clock period; the input is 0.125 k mod 5.
    std::vector<Sample> Run(int n, int trace = 0) {
        cam->ResetSimulationState();
        EXPECT_EQ(cam->PrepareSimulation(nullptr, nullptr, 1000000.0), 1) << cam->GetMessageText();
        std::vector<Sample> samples;
        for (int k = 0; k < n; ++k) {
            source->SetSimulatedValue(0.125 * (k % 5) - 0.25);
            const double t = k * 1e-6;
            if (cam->TickClockDownCounters()) {
                EXPECT_EQ(cam->SimulationStep(k == 0, trace, t), 1) << cam->GetMessageText();
            }
            cam->ResampleInputs(t);
            cam->ReloadClockDownCounters();
            Sample s{};
            cam->GetDefinedSimVariables()->GetDouble("Vout", s.vout);
            cam->GetDefinedSimVariables()->GetInt("steps", s.steps);
            cam->GetDefinedSimVariables()->GetInt("path", s.path);
            samples.push_back(s);
        }
        return samples;
    }

    CompiledSimServices* services = nullptr;
    std::unique_ptr<Contact> source;
    chip* c = nullptr;
    CAMg* cam = nullptr;
};

} // namespace

TEST_F(CamSimulationStepTest, CompiledFromTheSecondStepWithTheInterpretedResults) {
    const std::vector<Sample> compiled = Run(40);
    EXPECT_TRUE(cam->IsSimulatedWithCompiledCode());
    ASSERT_EQ(compiled.size(), 40u);
    EXPECT_EQ(compiled[0].path, 1) << "the first step is interpreted";
    for (std::size_t k = 1; k < compiled.size(); ++k)
        EXPECT_EQ(compiled[k].path, 2) << k;

    services->options.runOnlyInterpreted = true;
    const std::vector<Sample> interpreted = Run(40);
    double largest = 0;
    for (std::size_t k = 0; k < interpreted.size(); ++k) {
        EXPECT_EQ(interpreted[k].path, 1) << k;
        EXPECT_NEAR(interpreted[k].vout, compiled[k].vout, 1e-12) << k;
        EXPECT_EQ(interpreted[k].steps, compiled[k].steps) << k;
        largest = std::max(largest, std::fabs(compiled[k].vout));
    }
    EXPECT_EQ(compiled.back().steps, 40) << "the state is carried from step to step";
    EXPECT_GE(largest, 0.5) << "the run does something";
    // y0 = 2 x0 with x0 = -0.25; y1 = 2 x1 + x0 - y0 with x1 = -0.125.
    EXPECT_DOUBLE_EQ(compiled[0].vout, -0.5);
    EXPECT_DOUBLE_EQ(compiled[1].vout, 0.0);
}

TEST_F(CamSimulationStepTest, TheTraceKeepsTheStepsInterpreted) {
    int trace = 1;
    cam->ResetSimulationState();
    ASSERT_EQ(cam->PrepareSimulation(nullptr, nullptr, 1000000.0), 1);
    // Without a window the trace is answered with RUN: it ends after one step.
    cam->TickClockDownCounters();
    ASSERT_EQ(cam->SimulationStep(1, trace, 0.0), 1);
    EXPECT_EQ(trace, 0);
    cam->ReloadClockDownCounters();
    int path = 0;
    cam->TickClockDownCounters();
    trace = 1;
    ASSERT_EQ(cam->SimulationStep(0, trace, 1e-6), 1);
    cam->GetDefinedSimVariables()->GetInt("path", path);
    EXPECT_EQ(path, 1) << "a traced step is interpreted";
}

TEST_F(CamSimulationStepTest, TheNamedValuesOfAStep) {
    Run(2);
    const GenericVariableList& values = cam->GetSimInputVariables();
    int count = 0;
    ASSERT_TRUE(values.GetInt("NumberOfParameters", count));
    // TZERO, one clock phase, Vin 0..2, Vout 1..2 (shared with the variable),
    // steps 1..2, path 1..2 and the parameter declarations.
    EXPECT_EQ(count, 1 + 1 + 3 + 2 + 2 + 2 + cam->GetParameterDeclarationCount());
    double gain = 0, vin = 0;
    EXPECT_TRUE(values.GetDouble("Gain", gain)) << "the parameters reach the compiled model";
    EXPECT_EQ(gain, 2.0);
    EXPECT_TRUE(values.GetDouble("Vin_CLOCKA_0", vin));
    EXPECT_EQ(vin, -0.125);
    EXPECT_EQ(cam->FindContactByName("Vout")->GetSimulatedValue(), 0.0);
}
