// A simulation run of a six-chip circuit against a direct loop over the same
// models: the figure to watch is the simulated samples (steps) per second of
// each, and their ratio.
//
// The circuit: six KV641R4 chips at 16 MHz in a chain, each with its input
// cell into the library's biquad (KD20.sim model 19) into its inverting gain
// (model 51) out through its output cell, chip k's output pin wired to chip
// k + 1's input pin; a 2 kHz sine on the first input pin and a scope probe on
// the last gain's output. The CAM clocks run at 1 MHz, so a step is 0.5 us and
// every CAM and IO cell is evaluated at every step: 24 model steps per step,
// the 12 IO cells through their interpreted equations.
//
// The direct loop steps the same 24 models in the same order with none of the
// simulator around them: the compiled models called through ExecuteFunction
// over input lists kept in place, the IO cells' equations compiled once and
// run with their values, each output passed on to the next model's input and
// into its own history.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CircuitBuilder.h"
#include "app/SchematicSheet.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipTypes.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "interpreter/client/Interpret.h"
#include "platform/com/KvCom.h"
#include "simmodels/KD20Sim.h"
#include "simulator/CompiledSimServices.h"
#include "simulator/ProbeSet.h"
#include "simulator/SimulationDriver.h"

namespace {

constexpr int kChips = 6;
constexpr double kEnd = 0.001; // 2000 steps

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

void BM_SimulationRun(benchmark::State& state) {
    Circuit& circuit = TheCircuit();
    SimulationHost host;
    long long steps = 0;
    for (auto _ : state) {
        const SimulationRunResult r = SimulationDriver(*circuit.sheet, host).Run();
        if (r.status != SimulationStatus::Completed) {
            state.SkipWithError(r.message.c_str());
            return;
        }
        steps = r.completedSteps;
    }
    state.counters["samples_per_second"] = benchmark::Counter(
        static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["real_time_ratio"] = benchmark::Counter(
        kEnd, benchmark::Counter::kIsIterationInvariantRate); // simulated seconds per second
}
BENCHMARK(BM_SimulationRun)->Unit(benchmark::kMillisecond);

// One model of the direct loop: its inputs kept by name, what it reads from
// the model before it, what it hands on.
struct DirectModel {
    SimExecuteFunctionProc execute = nullptr;
    int id = -1;
    std::unique_ptr<InterpretProgram> program;
    std::vector<std::string> names; // the numeric inputs, in the CAM's order
    std::vector<SimNumericInput> numeric;
    std::vector<std::string> textNames, textValues;
    std::vector<SimTextInput> texts;
    std::vector<int> globals; // interpreted: the global of each input
    std::vector<char> isInt;  // interpreted: an int global
    std::map<std::string, std::size_t> index;
    std::string input;  // its input pin ("In", "Vin", "Vpin")
    std::string output; // the value it hands on ("Out", "Vout")
    double value = 0;   // that value after its step
    int phase = -1;     // index of CLOCKAPHASE1
    int tzero = -1, time = -1;

    double* Slot(const std::string& name) {
        const auto it = index.find(name);
        return it == index.end() ? nullptr : &numeric[it->second].value;
    }
    void Shift(const std::string& pin, double present) {
        double* v0 = Slot(pin + "_CLOCKA_0");
        double* v1 = Slot(pin + "_CLOCKA_1");
        double* v2 = Slot(pin + "_CLOCKA_2");
        if (v2 && v1)
            *v2 = *v1;
        if (v1 && v0)
            *v1 = *v0;
        if (v0)
            *v0 = present;
    }
    // Reads "label value ..." back into the output histories.
    void Take(const std::string& result) {
        const char* p = result.c_str();
        while (*p) {
            while (*p == ' ')
                ++p;
            const char* label = p;
            while (*p && *p != ' ')
                ++p;
            const std::string name(label, p);
            if (name.empty())
                break;
            const double v = std::strtod(p, const_cast<char**>(&p));
            if (double* h2 = Slot(name + "_CLOCKA_2"))
                *h2 = *Slot(name + "_CLOCKA_1");
            if (double* h1 = Slot(name + "_CLOCKA_1"))
                *h1 = v;
            if (name == output)
                value = v;
        }
    }
};

// The inputs of every model as its CAM hands them over at its first step.
std::vector<DirectModel> MakeDirectModels(Circuit& circuit, double rate) {
    std::vector<DirectModel> models;
    for (CAMg* cam : circuit.chain) {
        cam->ResetSimulationState();
        cam->PrepareSimulation(nullptr, nullptr, rate);
    }
    circuit.generator->GetConnectedDrawable(); // the pin knows its source
    ProbesOf(*circuit.sheet)->ConnectAll();
    for (CAMg* cam : circuit.chain) {
        int trace = 0;
        cam->TickClockDownCounters();
        cam->SimulationStep(1, trace, 0.0);
        DirectModel m;
        const GenericVariableList& values = cam->GetSimInputVariables();
        for (const GenericVariable& v : values) {
            if (v.GetType() == GenericVariable::kString) {
                m.textNames.push_back(v.GetName());
                m.textValues.push_back(v.GetText());
                continue;
            }
            m.index[v.GetName()] = m.names.size();
            m.names.push_back(v.GetName());
        }
        for (std::size_t i = 0; i < m.names.size(); ++i) {
            double d = 0;
            int n = 0;
            if (!values.GetDouble(m.names[i], d) && values.GetInt(m.names[i], n))
                d = n;
            m.numeric.push_back({m.names[i].c_str(), d});
        }
        for (std::size_t i = 0; i < m.textNames.size(); ++i)
            m.texts.push_back({m.textNames[i].c_str(), m.textValues[i].c_str()});
        m.input = cam->GetObjectType() == kObjectIOCell
                      ? (cam->FindContactByName("Vpin") &&
                                 cam->GetUserVisibleInstanceName() == "InputCell1"
                             ? "Vpin"
                             : "Vin")
                      : "In";
        m.output =
            cam->GetObjectType() == kObjectIOCell ? (m.input == "Vpin" ? "Vout" : "Vpin") : "Out";
        const CamCompiledModel model = cam->GetCompiledModel();
        if (model.IsCompiled()) {
            m.execute = reinterpret_cast<SimExecuteFunctionProc>(model.entry);
            m.id = model.id;
        } else {
            m.program = std::make_unique<InterpretProgram>();
            m.program->Compile(cam->GetStepProgramText());
            for (const std::string& name : m.names) {
                m.globals.push_back(m.program->IndexOf(name));
                int unused = 0;
                m.isInt.push_back(values.GetInt(name, unused) ? 1 : 0);
            }
        }
        if (auto it = m.index.find("CLOCKAPHASE1"); it != m.index.end())
            m.phase = static_cast<int>(it->second);
        if (auto it = m.index.find("TZERO"); it != m.index.end())
            m.tzero = static_cast<int>(it->second);
        if (auto it = m.index.find("currentSimulationTime"); it != m.index.end())
            m.time = static_cast<int>(it->second);
        models.push_back(std::move(m));
        cam->ResetSimulationState();
    }
    return models;
}

void BM_DirectModelLoop(benchmark::State& state) {
    Circuit& circuit = TheCircuit();
    SimulationHost host;
    SimulationDriver probe(*circuit.sheet, host);
    const double rate = probe.ComputeSimulationFrequency();
    std::vector<DirectModel> models = MakeDirectModels(circuit, rate);
    const double h = 1.0 / (2 * rate);
    const long long n = static_cast<long long>(kEnd / h + 0.5);
    sigGen source = circuit.generator->GetGenerator();
    double last = 0;
    for (auto _ : state) {
        for (long long k = 0; k < n; ++k) {
            const double t = h * static_cast<double>(k);
            double upstream = source.GetValue(t, true);
            for (DirectModel& m : models) {
                m.Shift(m.input, upstream);
                if (m.phase >= 0)
                    m.numeric[static_cast<std::size_t>(m.phase)].value = k % 2 == 0 ? 1 : 0;
                if (m.tzero >= 0)
                    m.numeric[static_cast<std::size_t>(m.tzero)].value = k == 0;
                if (m.time >= 0)
                    m.numeric[static_cast<std::size_t>(m.time)].value = t;
                std::string result;
                if (m.execute) {
                    const SimNumericInputs in{m.numeric.data(), m.numeric.size()};
                    const SimTextInputs tx{m.texts.data(), m.texts.size()};
                    SimResultText r = m.execute(m.id, &in, &tx);
                    result.assign(r.text ? r.text : "", r.length);
                    SimFreeResultText(&r);
                } else {
                    for (std::size_t i = 0; i < m.numeric.size(); ++i) {
                        if (m.globals[i] < 0)
                            continue;
                        if (m.isInt[i])
                            m.program->SetInt(m.globals[i], static_cast<int>(m.numeric[i].value));
                        else
                            m.program->SetDouble(m.globals[i], m.numeric[i].value);
                    }
                    result = m.program->Run();
                }
                m.Take(result);
                upstream = m.value;
            }
            last = upstream;
        }
    }
    benchmark::DoNotOptimize(last);
    state.counters["samples_per_second"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DirectModelLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
