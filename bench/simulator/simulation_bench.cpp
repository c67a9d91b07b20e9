// How fast a simulation runs, each figure printed as a ratio in one run:
//
// BM_SixChips: six KV641R4 chips at 16 MHz in a chain, each with its input cell into the
// library's biquad (KD20.sim model 19) into its inverting gain (model 51) out through its
// output cell, chip k's output pin wired to chip k + 1's input pin; a 2 kHz sine on the first
// input pin and a scope probe on the last gain's output. The CAM clocks run at 1 MHz, the
// run's step comes out at 0.125 us from all the clocks, and every CAM and IO cell is evaluated at
// every step: 24 model steps per step. Each iteration runs the simulator over 1 ms (8000
// steps, its preparation included) and then a hand-written loop of the same difference
// equations on plain doubles over as many steps (the arithmetic limit: the parameters' ratios
// worked out once, no names, no text, no simulator around them).
//   arithmetic_ratio  the simulator's time over the loop's (1 would be the arithmetic limit)
//   real_time_ratio   simulated seconds per wall second (1 is real time)
//
// BM_Example: 2 ms of each one-chip example as `kd2 simulate` opens and runs it
// (examples/lowpass_filter.kd2 and examples/zephan_antialias_gain.kd2, each with a 2 kHz sine
// generator on its input pin and two scope probes; a circuit without a generator gets one on
// its input pin and a probe on its output pin).
//   real_time_ratio   simulated seconds per wall second
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CircuitBuilder.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "document/CircuitFile.h"
#include "document/SchematicSheet.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/com/KvCom.h"
#include "simulator/CompiledSimServices.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulationDriver.h"

namespace {

constexpr int kChips = 6;
constexpr double kEnd = 0.001; // 8000 steps

struct Circuit {
    Circuit() {
        static const std::string data = "/tmp/simulation_bench_" + std::to_string(::getpid());
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        InstallCamChipServices();
        InstallCompiledSimServices(std::make_unique<CompiledSimServices>(
            std::make_unique<CompiledSimCode>(KV_BINARY_DIR "/bin", nullptr)));
        InstallProbeSets();
        InstallMessageSink(&sink);
        sheet = std::make_unique<SchematicSheet>();
        sheet->ResetForNewCircuit();
        Contact* previous = nullptr;
        for (int k = 0; k < kChips; ++k) {
            chip* c = sheet->NewChipAt(GetChipTypeFromName("KV641R4"), 10 + 70.0 * k, 4);
            CAMg* in = FindIOCell(*c, "InputCell1");
            CAMg* out = FindIOCell(*c, "OutputCell1");
            CAMg* biquad = AddLibraryCam(*c, "FilterBiquad.cam", 14, "Biquad");
            CAMg* gain = AddLibraryCam(*c, "GainInv.cam", 34, "Gain");
            Connect(PinOf(*in, "Vout"), PinOf(*biquad, "In"));
            Connect(PinOf(*biquad, "Out"), PinOf(*gain, "In"));
            Connect(PinOf(*gain, "Out"), PinOf(*out, "Vin"));
            if (previous)
                Connect(previous, PinOf(*in, "Vpin"));
            else
                generator = ProbesOf(*sheet)->AddGeneratorAt(PinOf(*in, "Vpin"), false);
            previous = PinOf(*out, "Vpin");
            chain.insert(chain.end(), {in, biquad, gain, out});
            if (k == kChips - 1)
                ProbesOf(*sheet)->AddOscilloscopeProbe(PinOf(*gain, "Out"));
        }
        generator->GetGenerator().frequency = 2000;
        generator->GetGenerator().amplitude = 0.5;
        SimulationSettings& s = sheet->Simulation();
        s.simulationStartTime = 0;
        s.simulationEndTime = kEnd;
        s.simDataSaveMode = 1; // the probe only
        s.realTimeOscopeDisplay = 0;
    }
    ~Circuit() {
        sheet->ClearCircuit();
        sheet.reset();
        InstallSheetProbesFactory(nullptr);
        InstallMessageSink(nullptr);
        Singleton<CamServices>::Reset();
    }
    CAMg* AddLibraryCam(chip& c, const char* file, double x, const char* name) {
        CAMg* cam =
            AddCamFromFile(*sheet, c, KV_SOURCE_DIR "/Libraries/KorvaneZephan/" + std::string(file),
                           c.GetPosition().x + x, 8, name);
        const double hz = c.GetZephanSystemClockFrequency() * 1000 / 16;
        cam->SetIntVariable("clocka_chipClock_assignment", 0);
        cam->SetIntVariable("clocka_systemClock_divisor", 16);
        cam->SetDoubleVariable("CAMa_ClockA", hz);
        cam->clockFrequencies[0] = hz;
        cam->SetAcceptParametersSilently(1);
        cam->DoModal();
        return cam;
    }

    RecordingMessageSink sink;
    std::unique_ptr<SchematicSheet> sheet;
    sProbe* generator = nullptr;
    std::vector<CAMg*> chain; // in, biquad, gain, out of each chip in turn
};

Circuit& TheCircuit() {
    static Circuit circuit;
    return circuit;
}

// The six chips' equations on plain doubles, in the chain's order, one step at a time.
class ArithmeticLoop {
public:
    explicit ArithmeticLoop(const Circuit& circuit) {
        for (std::size_t k = 0; k + 3 < circuit.chain.size(); k += 4)
            chips.push_back(Chip(*circuit.chain[k + 1], *circuit.chain[k + 2]));
    }

    // One step at the input `pin` (V at the first chip's pin) with clock A in `phase1`;
    // returns the last gain's output.
    double Step(double pin, int phase1) {
        double out = 0;
        for (Chip& c : chips) {
            // The input cell: the pin's level against the mid-level of 2 V, limited to 4 V.
            const double in = Clamp(std::min(std::max(pin, 0.0), 5.0) - 2, 4);
            c.in2 = c.in1;
            c.in1 = c.in0;
            c.in0 = in;
            // The biquad's two integrators.
            const Biquad& b = c.biquad;
            const bool ip = (b.isp == 1 && phase1 == 1) || (b.isp == 2 && phase1 == 0);
            int t = 0;
            if (b.lowQ) {
                if (ip)
                    t = (b.filt != 1 || b.pol == 1) ? 1 : 0;
                else
                    t = (b.filt == 1 && b.pol == 2) ? 1 : 0;
            } else if (phase1 != 0) {
                t = 1;
            }
            const Coefficients& k = t == 1 ? b.transfer : b.hold;
            double a1, o;
            if (b.highQ) {
                a1 = c.a1 - (k.k1 + k.k5) * c.in1 + k.k5 * c.in2 - (k.k2 + k.k4) * c.out1 +
                     k.k4 * c.out2;
                if (b.correct)
                    a1 += k.k1 * (c.in1 + c.in2);
                a1 = Clamp(a1, 4);
                o = a1 * k.k3 + c.out1 - (c.in0 - c.in1) * k.k6;
            } else {
                a1 = c.a1 - k.k1 * c.in1 - k.k2 * c.out1;
                if (b.correct)
                    a1 += k.k1 * (c.in1 + c.in2);
                a1 = Clamp(a1, 4);
                o = (a1 * k.k3 + c.out1 - (k.k5 + k.k6) * c.in0 + k.k6 * c.in1) / (k.k4 + 1);
            }
            o = Clamp(o, 4);
            c.a1 = a1;
            c.out2 = c.out1;
            c.out1 = o;
            // The inverting gain.
            out = Clamp(-o * c.gain, 4);
            // The output cell: the pin at the mid-level plus the output, within 0 to 5 V.
            double x = out;
            if (x > 4)
                x = std::min(x, 5.0);
            else if (x < -4)
                x = -std::min(-x, 5.0);
            pin = std::min(std::max(2 + x, 0.0), 5.0);
        }
        return out;
    }

private:
    static double Clamp(double v, double limit) {
        return v > limit ? limit : (v < -limit ? -limit : v);
    }

    struct Coefficients {
        double k1 = 0, k2 = 0, k3 = 0, k4 = 0, k5 = 0, k6 = 0;
    };
    struct Biquad {
        int filt = 0, isp = 0, pol = 0;
        bool lowQ = false, highQ = false, correct = false;
        Coefficients transfer, hold; // t = 1 and t = 0
    };
    struct Chip {
        Chip(const CAMg& biquadCam, const CAMg& gainCam) {
            auto number = [](const CAMg& cam, const char* name) {
                double d = 0;
                int n = 0;
                if (!cam.GetDoubleVariable(name, d) && cam.GetIntVariable(name, n))
                    d = n;
                return d;
            };
            Biquad& b = biquad;
            b.filt = static_cast<int>(number(biquadCam, "filt"));
            b.isp = static_cast<int>(number(biquadCam, "isp"));
            b.pol = static_cast<int>(number(biquadCam, "pol"));
            const std::string netlist = biquadCam.GetCurrentNetlistName();
            b.lowQ = b.filt == 1 || netlist == "lq_bp_p1" || netlist == "lq_bp_p2";
            b.highQ = netlist.rfind("hq_", 0) == 0;
            b.correct = b.filt == 1 && b.pol == 2;
            const double ca = b.filt == 4 ? number(biquadCam, "CA1")
                                          : number(biquadCam, "CA1") + number(biquadCam, "CA2");
            const double cb = number(biquadCam, "CB1") + number(biquadCam, "CB2");
            for (int t = 0; t < 2; ++t) {
                Coefficients& k = t == 1 ? b.transfer : b.hold;
                if (b.filt == 2 || b.filt == 4)
                    k.k6 = number(biquadCam, "Cpp") / cb;
                if (t == 1) {
                    k.k3 = number(biquadCam, "C3") / cb;
                } else {
                    if (b.filt == 1 || b.filt == 4)
                        k.k1 = number(biquadCam, "C1") / ca;
                    k.k2 = number(biquadCam, "C2") / ca;
                }
                if (b.highQ) {
                    k.k4 = number(biquadCam, "C4") / ca;
                    if (b.filt == 3)
                        k.k5 = number(biquadCam, "Cp") / ca;
                } else if (t == 1) {
                    k.k4 = number(biquadCam, "C4") / cb;
                    if (b.filt == 3)
                        k.k5 = number(biquadCam, "Cp") / cb;
                }
            }
            gain = number(gainCam, "Cin") / number(gainCam, "Cout");
        }
        Biquad biquad;
        double gain = 0;
        double in0 = 0, in1 = 0, in2 = 0, a1 = 0, out1 = 0, out2 = 0;
    };
    std::vector<Chip> chips;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void BM_SixChips(benchmark::State& state) {
    Circuit& circuit = TheCircuit();
    SimulationHost host;
    const double rate = SimulationDriver(*circuit.sheet, host).ComputeSimulationFrequency();
    const double h = 1.0 / (2 * rate);
    ArithmeticLoop loop(circuit);
    sigGen source = circuit.generator->GetGenerator();
    double simulated = 0, loopSeconds = 0, runSeconds = 0, last = 0;
    long long steps = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const SimulationRunResult r = SimulationDriver(*circuit.sheet, host).Run();
        const auto ran = Clock::now();
        if (r.status != SimulationStatus::Completed) {
            state.SkipWithError(r.message.c_str());
            return;
        }
        for (long long k = 0; k < r.completedSteps; ++k)
            last = loop.Step(source.GetValue(h * static_cast<double>(k), true), k % 2 == 0);
        const auto looped = Clock::now();
        state.SetIterationTime(Seconds(start, ran));
        runSeconds += Seconds(start, ran);
        loopSeconds += Seconds(ran, looped);
        simulated += static_cast<double>(r.completedSteps) * h;
        steps += r.completedSteps;
    }
    benchmark::DoNotOptimize(last);
    state.counters["steps_per_second"] = static_cast<double>(steps) / runSeconds;
    state.counters["real_time_ratio"] = simulated / runSeconds;
    state.counters["arithmetic_ratio"] = runSeconds / loopSeconds;
}
BENCHMARK(BM_SixChips)->UseManualTime()->Unit(benchmark::kMillisecond);

// An example circuit opened as `kd2 simulate` opens it.
struct Example {
    explicit Example(const std::string& name) {
        TheCircuit(); // the program's services
        sheet = std::make_unique<SchematicSheet>();
        sheet->ResetForNewCircuit();
        const OpenResult opened = OpenCircuit(*sheet, KV_SOURCE_DIR "/examples/" + name + ".kd2");
        if (!opened.Ok())
            return;
        ProbeSet* probes = ProbesOf(*sheet);
        if (probes->Generators().empty()) {
            // A sine on the first chip's input cell 1, a probe on its output cell 1's pin.
            chip* c = Singleton<ChipManager>::Instance().GetChips().front();
            sProbe* g = probes->AddGeneratorAt(PinOf(*FindIOCell(*c, "InputCell1"), "Vpin"), false);
            g->GetGenerator().frequency = 2000;
            g->GetGenerator().amplitude = 0.5;
            g->ApplyGeneratorSettings();
            probes->AddOscilloscopeProbe(PinOf(*FindIOCell(*c, "OutputCell1"), "Vpin"));
        }
        // 2 ms of each (4000 steps at 1 MHz).
        SimulationSettings& settings = sheet->Simulation();
        settings.simulationEndTime = settings.simulationStartTime + 0.002;
        ok = true;
    }
    ~Example() { sheet->ClearCircuit(); }
    std::unique_ptr<SchematicSheet> sheet;
    bool ok = false;
};

void BM_Example(benchmark::State& state, const char* name) {
    // The six chips' circuit steps aside while the example is open.
    TheCircuit().sheet->ClearCircuit();
    Example example(name);
    if (!example.ok) {
        state.SkipWithError("the example does not open");
        return;
    }
    SimulationHost host;
    double simulated = 0, seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const SimulationRunResult r = SimulationDriver(*example.sheet, host).Run();
        const auto end = Clock::now();
        if (r.status != SimulationStatus::Completed) {
            state.SkipWithError(r.message.c_str());
            return;
        }
        state.SetIterationTime(Seconds(start, end));
        seconds += Seconds(start, end);
        simulated += static_cast<double>(r.completedSteps) * r.timeStep;
    }
    state.counters["real_time_ratio"] = simulated / seconds;
}
BENCHMARK_CAPTURE(BM_Example, lowpass_filter, "lowpass_filter")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Example, zephan_antialias_gain, "zephan_antialias_gain")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
