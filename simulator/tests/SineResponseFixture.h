// The fixture of the tests that drive a library module with a sine: the library's models from
// bin/KD20.sim, a generator on an input cell's pin, probes on the CAM's In and Out, a run of a
// given length at a given frequency, compiled or interpreted, and the traces it left.
#pragma once

#include "simulator/tests/SimulatorFixture.h"

#include <vector>

#include "simulator/SimulationDriver.h"

class SineResponseTest : public SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        // The library modules' models are those of bin/KD20.sim.
        services = &InstallCompiledSimServices(std::make_unique<CompiledSimServices>(
            std::make_unique<CompiledSimCode>(std::string(KV_BINARY_DIR) + "/bin", nullptr)));
    }

    // A sine of `amplitude` (no offset) from a new generator on the pin, oscilloscope probes on
    // the CAM's In and Out; the run starts at 0 and fills the traces as it goes.
    void DriveWithSine(Contact* pin, CAMg& cam, double amplitude) {
        generator = Probes().AddGeneratorAt(pin, false);
        ASSERT_TRUE(generator);
        generator->GetGenerator().amplitude = amplitude;
        generator->GetGenerator().dcOffset = 0.0;
        generator->ApplyGeneratorSettings();
        outProbe = Probes().AddOscilloscopeProbe(PinOf(cam, "Out"));
        inProbe = Probes().AddOscilloscopeProbe(PinOf(cam, "In"));
        ASSERT_TRUE(outProbe && inProbe);
        SimulationSettings& s = sheet->Simulation();
        s.simulationStartTime = 0;
        s.simDataSaveMode = 0;
        s.realTimeOscopeDisplay = 1;
    }

    // A run of `seconds` with the sine at `hz`, through the compiled models or interpreted.
    void RunSine(double hz, double seconds, bool interpreted) {
        generator->GetGenerator().frequency = hz;
        generator->ApplyGeneratorSettings();
        sheet->Simulation().simulationEndTime = seconds;
        sheet->Simulation().doNotRunCompiledSimEq = interpreted ? 1 : 0;
        SimulationHost quiet;
        const SimulationRunResult r = SimulationDriver(*sheet, quiet).Run();
        EXPECT_EQ(r.status, SimulationStatus::Completed) << r.message;
    }

    static const oScopeChannel& ChannelOf(const oProbe& probe) {
        return Singleton<oScope>::Instance().Channel(probe.GetChannel());
    }

    static std::vector<double> Trace(const oProbe& probe) {
        const oScopeChannel& channel = ChannelOf(probe);
        std::vector<double> v;
        for (std::size_t k = 0; k < channel.GetSampleCount(); ++k)
            v.push_back(channel.GetSample(k));
        return v;
    }

    oProbe* inProbe = nullptr;
    oProbe* outProbe = nullptr;
    sProbe* generator = nullptr;
};
