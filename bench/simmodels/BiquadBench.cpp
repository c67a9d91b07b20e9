// The cost of the model call contract: one biquad step (id 19, low-Q form, filter type 2)
// through the loaded KD20.sim, with the input list that a CAM passes and the result text read
// back, through the numeric entry (bound once, then arrays), against the same difference
// equation written directly. The ratios of the three are the figures to watch.
#include "simmodels/KD20Sim.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The handle is opened on the first call and kept for the whole process, with no dlclose, so
// function pointers taken from it stay valid. A failed load aborts, so callers get a non-null
// handle.
void* Library() {
    static void* const handle = [] {
        const std::string path = std::string(KV_BINARY_DIR) + "/bin/KD20.sim";
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            std::abort();
        }
        return h;
    }();
    return handle;
}

// Looks up the text entry once, so neither loading nor symbol lookup falls in the timed loop. The
// path is the one Library() opens, and dlopen on an object already loaded returns the same handle
// with a higher reference count, so both benchmarks run one copy.
SimExecuteFunctionProc Execute() {
    static const SimExecuteFunctionProc execute = [] {
        const std::string path = std::string(KV_BINARY_DIR) + "/bin/KD20.sim";
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            std::abort();
        }
        return reinterpret_cast<SimExecuteFunctionProc>(dlsym(handle, KD20SIM_EXECUTE_FUNCTION));
    }();
    return execute;
}

// The variables a biquad CAM hands over at every step, in the order a CAM lists them.
struct BiquadCall {
    // The positions matter as much as the names, because the enum below indexes this list by
    // number. An entry inserted before the histories moves every later slot, and the enum must
    // move with it.
    std::vector<SimNumericInput> numeric{
        {"TZERO", 0},
        {"currentSimulationTime", 0},
        {"CLOCKAPHASE1", 0},
        {"CLOCKBPHASE1", 0},
        {"CLOCKCPHASE1", 0},
        {"CLOCKDPHASE1", 0},
        {"CLOCKEPHASE1", 0},
        {"CLOCKFPHASE1", 0},
        {"In_CLOCKA_0", 0},
        {"In_CLOCKA_1", 0},
        {"In_CLOCKA_2", 0},
        {"Out_CLOCKA_0", 0},
        {"Out_CLOCKA_1", 0},
        {"Out_CLOCKA_2", 0},
        {"A1out_CLOCKA_0", 0},
        {"A1out_CLOCKA_1", 0},
        {"A1out_CLOCKA_2", 0},
        {"C1", 1},
        {"C2", 0.5},
        {"C3", 0.75},
        {"C4", 0.25},
        {"CA1", 1},
        {"CA2", 1},
        {"CB1", 1},
        {"CB2", 1},
        {"Cp", 1},
        {"Cpp", 0.5},
        {"filt", 2},
        {"isp", 1},
        {"pol", 1},
        {"gain", 1},
        {"fc", 1000},
        {"q", 0.707},
        {"circuit_restore", 0},
    };
    std::vector<SimTextInput> texts{{"netlist", "lp"}, {"Description", "biquad"}};
    // Positions in numeric: In_CLOCKA_0 to _2 sit at 8 to 10, Out_CLOCKA_1 and _2 at 12 and 13,
    // A1out_CLOCKA_1 and _2 at 15 and 16. Slots 11 and 14, the _0 samples of the outputs, have no
    // name here and stay 0.
    enum : std::size_t {
        kTime = 1,
        kPhase = 2,
        kIn0 = 8,
        kIn1,
        kIn2,
        kOut1 = 12,
        kOut2,
        kA1 = 15,
        kA12
    };
};

double Input(long step) {
    return (step / 50) % 2 == 0 ? 1.0 : -1.0; // a square wave
}

void BM_BiquadThroughLibrary(benchmark::State& state) {
    const SimExecuteFunctionProc execute = Execute();
    BiquadCall call;
    auto& v = call.numeric;
    long step = 0;
    for (auto _ : state) {
        v[BiquadCall::kTime].value = step * 1e-5;
        v[BiquadCall::kPhase].value = step % 2 == 0 ? 1 : 0;
        // The oldest sample is overwritten first. In the opposite order the new input would run
        // through all three slots in one step.
        v[BiquadCall::kIn2].value = v[BiquadCall::kIn1].value;
        v[BiquadCall::kIn1].value = v[BiquadCall::kIn0].value;
        v[BiquadCall::kIn0].value = Input(step);
        const SimNumericInputs numeric{v.data(), v.size()};
        const SimTextInputs texts{call.texts.data(), call.texts.size()};
        SimResultText result = execute(19, &numeric, &texts);
        // The caller reads "A1out <value> Out <value>" back into the histories.
        char* end = nullptr;
        // The offsets skip the labels: 6 for "A1out " and 5 for " Out ". With "A1out 0.25 Out
        // -0.5", the first strtod reads 0.25 and leaves end at the space before Out, and end + 5
        // is then at -0.5.
        const double a1 = std::strtod(result.text + 6, &end);
        const double out = std::strtod(end + 5, nullptr);
        // Freed only after both numbers are parsed, since end points into this text.
        SimFreeResultText(&result);
        v[BiquadCall::kA12].value = v[BiquadCall::kA1].value;
        v[BiquadCall::kA1].value = a1;
        v[BiquadCall::kOut2].value = v[BiquadCall::kOut1].value;
        v[BiquadCall::kOut1].value = out;
        ++step;
    }
    benchmark::DoNotOptimize(v[BiquadCall::kOut1].value);
}
BENCHMARK(BM_BiquadThroughLibrary)->Iterations(1000000);

void BM_BiquadThroughNumericEntry(benchmark::State& state) {
    auto bind = reinterpret_cast<SimBindModelProc>(dlsym(Library(), KD20SIM_BIND_MODEL));
    auto step = reinterpret_cast<SimStepModelProc>(dlsym(Library(), KD20SIM_STEP_MODEL));
    auto release =
        reinterpret_cast<SimReleaseBindingProc>(dlsym(Library(), KD20SIM_RELEASE_BINDING));
    BiquadCall call;
    // The names and values are split into parallel arrays in the order of call.numeric, so the
    // BiquadCall positions index v as well.
    std::vector<const char*> names, textNames, texts;
    std::vector<double> v;
    for (const SimNumericInput& in : call.numeric) {
        names.push_back(in.name);
        v.push_back(in.value);
    }
    for (const SimTextInput& t : call.texts) {
        textNames.push_back(t.name);
        texts.push_back(t.value);
    }
    // This order decides the feedback below: outputs[0] is A1out and outputs[1] is Out.
    const char* outputNames[] = {"A1out", "Out"};
    SimModelBinding* binding =
        bind(19, names.data(), names.size(), textNames.data(), textNames.size(), outputNames, 2);
    double outputs[2] = {0, 0};
    unsigned char written[2];
    long n = 0;
    for (auto _ : state) {
        v[BiquadCall::kTime] = n * 1e-5;
        v[BiquadCall::kPhase] = n % 2 == 0 ? 1 : 0;
        v[BiquadCall::kIn2] = v[BiquadCall::kIn1];
        v[BiquadCall::kIn1] = v[BiquadCall::kIn0];
        v[BiquadCall::kIn0] = Input(n);
        step(binding, v.data(), texts.data(), outputs, written);
        v[BiquadCall::kA12] = v[BiquadCall::kA1];
        v[BiquadCall::kA1] = outputs[0];
        v[BiquadCall::kOut2] = v[BiquadCall::kOut1];
        v[BiquadCall::kOut1] = outputs[1];
        ++n;
    }
    benchmark::DoNotOptimize(v[BiquadCall::kOut1]);
    release(binding);
}
BENCHMARK(BM_BiquadThroughNumericEntry)->Iterations(1000000);

// Limits to the range -4 to 4, so 5 gives 4 and -7 gives -4. A NaN fails both comparisons and
// passes through unchanged.
double Lim(double x) {
    return x > 4 ? 4 : x < -4 ? -4 : x;
}

// The constants repeat the values in BiquadCall, with ca and cb equal to CA1 + CA2 and CB1 + CB2,
// 1 + 1 each. A change there needs the same change here, or the timings no longer describe the
// same filter.
void BM_BiquadDirect(benchmark::State& state) {
    const double ca = 2, cb = 2, c2 = 0.5, c3 = 0.75, c4 = 0.25, cpp = 0.5;
    double a1 = 0, out = 0, in0 = 0, in1 = 0;
    long step = 0;
    for (auto _ : state) {
        const bool transfer = step % 2 == 0;
        in1 = in0;
        in0 = Input(step);
        // On even steps the new out stands on both sides of its equation, hence the division by c4
        // / cb + 1 = 1.125. At step 0, with in0 = 1 and the rest 0, out = -0.25 / 1.125, about
        // -0.222.
        if (transfer) {
            a1 = Lim(a1);
            out = Lim((a1 * c3 / cb + out - cpp / cb * in0 + cpp / cb * in1) / (c4 / cb + 1));
        } else {
            // a1 must be updated before out, since it needs the previous out. At step 1, a1 = 0 -
            // 0.25 * -0.222, about 0.056, and out stays at -0.222 because in0 equals in1.
            a1 = Lim(a1 - c2 / ca * out);
            out = Lim(out - cpp / cb * in0 + cpp / cb * in1);
        }
        // Inside the loop, so that the compiler must produce out at each step and cannot drop the
        // work.
        benchmark::DoNotOptimize(out);
        ++step;
    }
}
BENCHMARK(BM_BiquadDirect)->Iterations(1000000);

} // namespace

BENCHMARK_MAIN();
