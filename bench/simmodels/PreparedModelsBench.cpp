// The per-step cost of the comparators, peak detectors and rectifiers, table models and
// waveform generators of KD20.sim through its numeric entry: each model bound once and stepped
// the ordinary way (its inputs resolved by name, its rule worked out at every step), against
// the same binding prepared with its parameters fixed and stepped through its prepared step.
// Every model is fed back its own outputs with a sine at its input, as a run feeds it. The
// ratio of the two per model is the figure to watch.
#include "simmodels/KD20Sim.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    SimBindModelProc bind;
    SimStepModelProc step;
    SimReleaseBindingProc release;
    SimPrepareModelProc prepare;
    SimPreparedStepLookupProc preparedStep;
};

const Entry& Library() {
    static const Entry entry = [] {
        const std::string path = std::string(KV_BINARY_DIR) + "/bin/KD20.sim";
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            std::abort();
        }
        return Entry{reinterpret_cast<SimBindModelProc>(dlsym(h, KD20SIM_BIND_MODEL)),
                     reinterpret_cast<SimStepModelProc>(dlsym(h, KD20SIM_STEP_MODEL)),
                     reinterpret_cast<SimReleaseBindingProc>(dlsym(h, KD20SIM_RELEASE_BINDING)),
                     reinterpret_cast<SimPrepareModelProc>(dlsym(h, KD20SIM_PREPARE_MODEL)),
                     reinterpret_cast<SimPreparedStepLookupProc>(dlsym(h, KD20SIM_PREPARED_STEP))};
    }();
    return entry;
}

// A table of 256 entries as a CAM keeps it.
std::string Table() {
    std::string table = ";256;2;10;,";
    for (int k = 0; k < 256; ++k) {
        char entry[16];
        std::snprintf(entry, sizeof entry, " %9.5f", 3 * std::sin(k * 6.283185307179586 / 256));
        table += entry;
    }
    return table;
}

struct Model {
    const char* kind;
    int id;
    const char* parameters; // fixed for the run
    std::vector<std::string> outputs;
};

// The models, with the parameters of a typical CAM of each.
const std::vector<Model>& Models() {
    static const std::vector<Model> models = {
        {"comparator",
         43,
         "C1=1 C2=1 vref=1 inputs=1 hyst=4 isp=1 pol=1 synch=1 edge=1",
         {"Out", "OutState"}},
        {"comparator",
         90,
         "C1=1 C2=1 vref=1 inputs=1 hyst=2 isp=1 pol=1 synch=1 edge=1",
         {"Out", "OutState"}},
        {"rectifier", 60, "Cin=1 Cout=1 rect=1 pol=1 outp=1", {"Out"}},
        {"rectifier", 112, "Cin=1 Cout=1 rect=1 pol=1 outp=1", {"Out"}},
        {"peak detector", 32, "Cin1=1 Cin1a=1 Cin2=1 Cint=20 extC=0 decay=1 pol=1 isp=1", {"Out"}},
        {"peak detector",
         109,
         "CinB=1 CoutAB=100 Chold=10 Cdecay=1 pol=1 decaystop=1 isp=1 "
         "gaindelay=1",
         {"Out", "Decay", "ClkB"}},
        {"waveform table", 58, "Cbias=0 Cout=1 outp=1 hold=0 cnt1=255", {"Out", "count"}},
        {"waveform table",
         110,
         "Cbias=0 Cout=1 Cbiasb=0 Coutb=1 outp=1 hold=0 dual=1 rst=1 cnt1=255",
         {"Out", "count", "resetdetected"}},
        {"table transfer", 33, "Cbias=0 Cout=1 hold=0", {"Out"}},
        {"table gain", 23, "Cout=2 pol=1 hold=0 stage=1", {"Out"}},
        {"triggered table waveform",
         135,
         "Cbias=0 Cout=1 C1=1 C2=1 vref=1 outp=1 hold=0 dual=1 "
         "ctrl=2 hyst=2 cnt1=255",
         {"Out", "count", "whichOutput", "OutState", "Reset"}},
        {"sawtooth",
         27,
         "C1=1 C2=1 C1a=1 C2a=1 Cin=1 Cint=30 Cint2=0 sqr=2 pol=1",
         {"Sawtooth", "Pulse", "Square"}},
        {"vco", 38, "Cin=1 Cadd=1 Cfb=10 Cint=1 Cout=10", {"COMPout", "A2out"}},
        {"sine oscillator",
         57,
         "C1=1 C2=1 C3=1 C4=0 CA1=20 CA2=0 CB1=20 CB2=0 A=0.5",
         {"A1out", "Out"}},
    };
    return models;
}

// One model bound as a CAM binds it: its parameters, the phases, the inputs and the histories
// of its outputs, fed back at each step.
class Loop {
public:
    Loop(const Model& model, bool prepared) : model_(model), table_(Table()) {
        std::istringstream words(std::string(model.parameters) +
                                 " CLOCKAPHASE1=0 CLOCKBPHASE1=0 TZERO=0 In_CLOCKA_0=0 "
                                 "In_CLOCKA_1=0 In_CLOCKA_2=0 In2_CLOCKA_1=0 Control_CLOCKA_2=0");
        for (std::string w; words >> w;) {
            const auto eq = w.find('=');
            names_.push_back(w.substr(0, eq));
            values_.push_back(std::strtod(w.c_str() + eq + 1, nullptr));
            fixed_.push_back(names_.back().find("CLOCK") == std::string::npos &&
                             names_.back() != "TZERO");
        }
        for (const std::string& o : model.outputs) {
            for (const char* suffix : {"_CLOCKA_1", "_CLOCKA_2"}) {
                names_.push_back(o + suffix);
                values_.push_back(0);
                fixed_.push_back(0);
            }
            outputNames_.push_back(o.c_str());
        }
        std::vector<const char*> names;
        for (const std::string& n : names_)
            names.push_back(n.c_str());
        const char* textNames[] = {"netlist", "vtable_load"};
        texts_ = {"", table_.c_str()};
        outputs_.assign(model.outputs.size(), 0);
        written_.assign(model.outputs.size(), 0);
        binding_ = Library().bind(model.id, names.data(), names.size(), textNames, 2,
                                  outputNames_.data(), outputNames_.size());
        if (prepared) {
            if (Library().prepare(binding_, values_.data(), texts_.data(), fixed_.data()) != 1) {
                std::fprintf(stderr, "model %d is not prepared\n", model.id);
                std::abort();
            }
            direct_ = Library().preparedStep(binding_, &state_);
        }
        FindSlots();
    }
    ~Loop() { Library().release(binding_); }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    // Kept out of line, so that a profiler can count one step.
    [[gnu::noinline]] void Step(long k) {
        *slots_[kPhaseA] = k % 2 == 0 ? 1 : 0;
        *slots_[kPhaseB] = k % 4 < 2 ? 1 : 0;
        const double x = 0.8 * std::sin(0.01 * static_cast<double>(k));
        *slots_[kIn2] = *slots_[kIn1];
        *slots_[kIn1] = *slots_[kIn0];
        *slots_[kIn0] = x;
        *slots_[kControl] = x;
        if (direct_) {
            std::fill(written_.begin(), written_.end(), 0);
            direct_(state_, values_.data(), outputs_.data(), written_.data());
        } else {
            Library().step(binding_, values_.data(), texts_.data(), outputs_.data(),
                           written_.data());
        }
        // The histories: the newest value at _1, the one before at _2 (next to it).
        for (std::size_t j = 0; j < outputs_.size(); ++j)
            if (written_[j]) {
                double* h = history_[j];
                h[1] = h[0];
                h[0] = outputs_[j];
            }
    }

private:
    enum { kPhaseA, kPhaseB, kIn0, kIn1, kIn2, kControl };

    double* Find(const std::string& name) {
        for (std::size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name)
                return &values_[i];
        std::abort();
    }
    void FindSlots() {
        for (const char* name : {"CLOCKAPHASE1", "CLOCKBPHASE1", "In_CLOCKA_0", "In_CLOCKA_1",
                                 "In_CLOCKA_2", "Control_CLOCKA_2"})
            slots_.push_back(Find(name));
        for (const std::string& o : model_.outputs)
            history_.push_back(Find(o + "_CLOCKA_1"));
    }

    const Model& model_;
    std::string table_;
    std::vector<std::string> names_;
    std::vector<double> values_;
    std::vector<unsigned char> fixed_;
    std::vector<const char*> outputNames_, texts_;
    std::vector<double> outputs_;
    std::vector<unsigned char> written_;
    std::vector<double*> slots_, history_;
    SimModelBinding* binding_ = nullptr;
    SimPreparedStepProc direct_ = nullptr;
    const void* state_ = nullptr;
};

void BM_Model(benchmark::State& state, std::size_t index, bool prepared) {
    Loop loop(Models()[index], prepared);
    long k = 0;
    for (auto _ : state)
        loop.Step(k++);
}

const bool kRegistered = [] {
    for (std::size_t i = 0; i < Models().size(); ++i) {
        const Model& m = Models()[i];
        for (const bool prepared : {false, true}) {
            const std::string name = std::string(prepared ? "Prepared/" : "Ordinary/") + m.kind +
                                     "/" + std::to_string(m.id);
            benchmark::RegisterBenchmark(name.c_str(), BM_Model, i, prepared)->Iterations(200000);
        }
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
