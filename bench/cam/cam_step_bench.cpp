// The simulation step of a CAM, interpreted and compiled side by side: every
// CAM of a running simulation takes one of these per clock tick, so the step
// is the simulator's inner loop. The module is the test module TestSimStep,
// whose own compiled model (TestSimStep.sim) computes what its equations say.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "cam/CamChipServices.h"
#include "cam/IOCellFactory.h"
#include "circuit/ChipData.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"
#include "platform/com/KvCom.h"
#include "simulator/CompiledSimServices.h"

namespace {

// One CAM on one chip with everything a simulation step needs, registered in process-wide
// singletons. Two of these must not be alive at once, as the second would replace the first one's
// hooks and the first destructor would clear both.
struct Bench {
    std::unique_ptr<Contact> source;
    CAMg* cam = nullptr;
    CompiledSimServices* services = nullptr;

    Bench() {
        // The Log folder of the run, away from the user's.
        static const std::string data = "/tmp/cam_step_bench_" + std::to_string(::getpid());
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
        Singleton<IOCellFactory>::Instance().SetLibrariesFolder(KV_SOURCE_DIR "/Libraries");
        InstallCamChipServices();
        // The installed services take over the object. The pointer kept here only serves to switch
        // options and must not be used after the destructor's resets.
        services = &InstallCompiledSimServices(std::make_unique<CompiledSimServices>(
            std::make_unique<CompiledSimCode>(KV_BINARY_DIR "/tests/simulator/simlibs", nullptr)));
        source = std::make_unique<Contact>("Source", nullptr, 10);
        // Stands in for wiring: the contact Vin is driven by source, and other contacts have no
        // driver. The lambda holds this, so it must be removed before the Bench goes.
        Singleton<ContactNetServices>::Instance().findDrivingContact =
            [this](const Contact& c) -> Contact* {
            return c.GetName() == "Vin" ? source.get() : nullptr;
        };
        chip* c = Singleton<ChipManager>::Instance().AddChip(std::make_unique<chip>(0, 0, 0));
        cam = new CAMg("bench", nullptr);
        cam->LoadCAMFromFile(KV_SOURCE_DIR "/simulator/tests/data/TestSimStep.cam");
        Singleton<CAMManager>::Instance().AddCam(cam);
        cam->SetOwner(c);
        cam->SetIntVariable("clocka_systemClock_divisor", 4);
        cam->DoModal();
    }
    // The contact hook goes first because it points into this object. source is a member, so it
    // outlives this whole body. The CAMs are removed before the chip that was set as their owner.
    ~Bench() {
        Singleton<ContactNetServices>::Reset();
        Singleton<CAMManager>::Instance().RemoveAll();
        Singleton<ChipManager>::Instance().DeleteAllChips();
        Singleton<CamServices>::Reset();
    }
};

void Step(benchmark::State& state, bool interpreted) {
    Bench bench;
    // The mode is chosen before PrepareSimulation, so the preparation already sees it.
    bench.services->options.runOnlyInterpreted = interpreted;
    bench.cam->ResetSimulationState();
    if (!bench.cam->PrepareSimulation(nullptr, nullptr, 1000000.0)) {
        state.SkipWithError("the CAM cannot be simulated");
        return;
    }
    int trace = 0;
    long k = 0;
    for (auto _ : state) {
        // The input cycles through 0, 0.125, 0.25, 0.375 and 0.5, so k = 7 gives 0.25. It is set
        // before the step so that the step does not work on one constant value.
        bench.source->SetSimulatedValue(0.125 * (k % 5));
        bench.cam->TickClockDownCounters();
        // The first argument is true for the first step only. Time advances by 1e-6 per step, the
        // inverse of the 1000000.0 given to PrepareSimulation.
        if (!bench.cam->SimulationStep(k == 0, trace, k * 1e-6)) {
            state.SkipWithError("the step failed");
            return;
        }
        // k is raised only at the end, so the resampling uses the same time as the step: 3e-6 for
        // both at k = 3.
        bench.cam->ResampleInputs(k * 1e-6);
        bench.cam->ReloadClockDownCounters();
        ++k;
    }
    // Shows 1 only if the CAM reports compiled code and the run did not ask for interpretation. A
    // 0 under BM_CamStepCompiled means that its time is not that of compiled code.
    state.counters["compiled"] = bench.cam->IsSimulatedWithCompiledCode() && !interpreted;
}

void BM_CamStepInterpreted(benchmark::State& state) {
    Step(state, true);
}
void BM_CamStepCompiled(benchmark::State& state) {
    Step(state, false);
}

} // namespace

BENCHMARK(BM_CamStepInterpreted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CamStepCompiled)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
