// The fixture of the tests that drive a library module with a sine: the library's models from
// bin/KD20.sim, a generator on an input cell's pin, probes on the CAM's In and Out, a run of a
// given length at a given frequency, compiled or interpreted, and the traces it left.
#pragma once

#include "simulator/tests/SimulatorFixture.h"

#include <cmath>
#include <complex>
#include <vector>

#include "ccode/ModelServices.h"
#include "simulator/SimulationDriver.h"

// A chip family of the library: a part, the library's folder and the input cell a sine drives.
struct SineFamily {
    const char* part;
    const char* library;
    const char* inputCell;
};

inline constexpr SineFamily kSineFamilies[] = {
    {"KV641R4", "KorvaneZephan", "InputCell1"},
    {"KV672R4", "KorvaneNimb", "IOCell1"},
    {"KV675R4", "KorvaneNimbSE", "IOCell1"},
};

class SineResponseTest : public SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        // The library modules' models are those of bin/KD20.sim.
        ModelServiceOptions models;
        models.parts = ModelPart::SimulatorModels;
        models.simulatorModels = std::make_unique<CompiledSimServices>(
            std::make_unique<CompiledSimCode>(std::string(KV_BINARY_DIR) + "/bin", nullptr));
        services = InstallModelServices(std::move(models)).simulation;
    }

    // A sine of `amplitude` from a new generator on the pin (about the chip's mid-level, the
    // generator's default, so about 0 V inside the chip), oscilloscope probes on
    // the CAM's In and Out; the run starts at 0 and fills the traces as it goes.
    void DriveWithSine(Contact* pin, CAMg& cam, double amplitude) {
        generator = Probes().AddGeneratorAt(pin, false);
        ASSERT_TRUE(generator);
        generator->GetGenerator().amplitude = amplitude;
        generator->ApplyGeneratorSettings();
        outProbe = Probes().AddOscilloscopeProbe(PinOf(cam, "Out"));
        inProbe = Probes().AddOscilloscopeProbe(PinOf(cam, "In"));
        ASSERT_TRUE(outProbe && inProbe);
        SimulationSettings& s = sheet->Simulation();
        s.simulationStartTime = 0;
        s.simDataSaveMode = 0;
        s.realTimeOscopeDisplay = 1;
    }

    // Stops a run of more steps than the test's clocks give: a wrong time step then fails the
    // test at its first hundred steps instead of running it for minutes.
    class BoundedHost : public SimulationHost {
    public:
        explicit BoundedHost(long long maxSteps) : m_maxSteps(maxSteps) {}
        void Progress(long long, long long total) override { m_steps = total; }
        Pump PumpMessages() override { return m_steps > m_maxSteps ? Pump::Stop : Pump::Continue; }

    private:
        long long m_maxSteps, m_steps = 0;
    };

    // A run of `seconds` with the sine at `hz`, through the compiled models or interpreted; two
    // steps a period of the fastest clock at most (`fastestClockHz`, the test's own figure).
    void RunSine(double hz, double seconds, bool interpreted) {
        generator->GetGenerator().frequency = hz;
        generator->ApplyGeneratorSettings();
        sheet->Simulation().simulationEndTime = seconds;
        sheet->Simulation().doNotRunCompiledSimEq = interpreted ? 1 : 0;
        const auto maxSteps = static_cast<long long>(std::ceil(2 * fastestClockHz * seconds)) + 1;
        BoundedHost bounded(maxSteps);
        SimulationDriver driver(*sheet, bounded);
        const SimulationRunResult r = driver.Run();
        stages = driver.GetPipelineStages();
        EXPECT_LE(r.steps, maxSteps) << "the clocks give " << fastestClockHz << " Hz at most";
        EXPECT_EQ(r.status, SimulationStatus::Completed) << r.message;
    }
    int stages = 0; // the last RunSine's stages on threads (0: it stepped on its own thread)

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

    // The phasor of a trace at `hz` over the whole periods of its second half.
    static std::complex<double> Phasor(const oProbe& probe, double hz) {
        const std::vector<double> v = Trace(probe);
        const double dt = ChannelOf(probe).GetTimePerSample() / 1000;
        const std::size_t n = v.size(), first = n / 2;
        const std::size_t perPeriod = static_cast<std::size_t>(std::lround(1 / (hz * dt)));
        if (perPeriod == 0)
            return 0; // not even one sample per period
        const std::size_t count = (n - first) / perPeriod * perPeriod;
        std::complex<double> sum = 0;
        for (std::size_t k = first; k < first + count; ++k)
            sum += v[k] * std::polar(1.0, -2 * 3.14159265358979323846 * hz * dt * double(k));
        return sum;
    }

    // Twenty periods of a sine of `hz`: the output's phasor over the input's.
    std::complex<double> PhasorRatio(double hz, bool interpreted) {
        RunSine(hz, 20 / hz, interpreted);
        return Phasor(*outProbe, hz) / Phasor(*inProbe, hz);
    }

    oProbe* inProbe = nullptr;
    oProbe* outProbe = nullptr;
    sProbe* generator = nullptr;
    // The fastest clock of the circuit (Hz); by default the fastest master clock a chip takes.
    double fastestClockHz = 40e6;
};
