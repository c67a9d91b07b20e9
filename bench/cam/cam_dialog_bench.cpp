// The dialog-equation runs of the library's modules, the way an open, the chips' resets
// and the parameter dialog's re-evaluations run them: one run of every module of the
// three family libraries, each CAM with values of its own (so no two program texts are
// the same), through its type's program compiled once and through the program text.
//   BM_DialogRunsCompiled  the runs through the compiled programs
//   BM_DialogRunsText      the same runs, every program text compiled and run
//   BM_DialogRunRatio      both in one run, alternating: compiled_ratio is the compiled
//                          runs' time over the text runs' (thread CPU time)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cam/CAMg.h"
#include "cam/DialogProgram.h"
#include "cam/io_cells.h"
#include "platform/com/KvCom.h"

namespace {

namespace fs = std::filesystem;

struct Modules {
    std::vector<std::unique_ptr<CAMg>> cams;
    unsigned round = 0;

    Modules() {
        static const std::string data = "/tmp/cam_dialog_bench_" + std::to_string(::getpid());
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        KvComSetServerFolder(std::string(KV_BINARY_DIR) + "/bin");
        std::vector<fs::path> paths;
        for (const char* family : {"KorvaneZephan", "KorvaneNimb", "KorvaneNimbSE"})
            for (const auto& entry :
                 fs::directory_iterator(fs::path(KV_SOURCE_DIR) / "Libraries" / family))
                if (entry.path().extension() == ".cam")
                    paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            // The IO cells are modules of their own kind, made by the chips.
            if (text.str().find("MODULE_TYPE: IOCELL") != std::string::npos)
                continue;
            auto cam = std::make_unique<CAMg>("bench", nullptr);
            if (cam->LoadCAMFromFile(path.string()) == 0)
                cams.push_back(std::move(cam));
        }
        RunAll(); // every module's first run (and its firstTime) out of the way
    }

    // One run of every module, each value item of the current list moved a little within
    // its limits, so that every run's program text is new.
    void RunAll() {
        ++round;
        for (auto& cam : cams) {
            for (const Dialog_Value& item : cam->GetCurrentDialogItemList().values) {
                double lower = item.value, upper = item.value;
                cam->GetDoubleVariable(item.name + "_lower_limit", lower);
                cam->GetDoubleVariable(item.name + "_upper_limit", upper);
                const double v = lower + (upper - lower) * ((round * 37 % 100) / 100.0);
                cam->SetDoubleVariable(item.name, v);
            }
            cam->SetupAndExecuteDialogEquations({});
        }
    }
};

Modules& TheModules() {
    static Modules modules;
    return modules;
}

std::chrono::nanoseconds ThreadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

void BM_DialogRunsCompiled(benchmark::State& state) {
    Modules& modules = TheModules();
    SetCompiledDialogPrograms(true);
    for (auto _ : state)
        modules.RunAll();
    state.counters["modules"] = static_cast<double>(modules.cams.size());
}
BENCHMARK(BM_DialogRunsCompiled)->Unit(benchmark::kMillisecond);

void BM_DialogRunsText(benchmark::State& state) {
    Modules& modules = TheModules();
    SetCompiledDialogPrograms(false);
    for (auto _ : state)
        modules.RunAll();
    SetCompiledDialogPrograms(true);
    state.counters["modules"] = static_cast<double>(modules.cams.size());
}
BENCHMARK(BM_DialogRunsText)->Unit(benchmark::kMillisecond);

void BM_DialogRunRatio(benchmark::State& state) {
    Modules& modules = TheModules();
    std::chrono::nanoseconds compiled{}, text{};
    for (auto _ : state) {
        SetCompiledDialogPrograms(true);
        const auto start = ThreadTime();
        modules.RunAll();
        const auto middle = ThreadTime();
        SetCompiledDialogPrograms(false);
        modules.RunAll();
        text += ThreadTime() - middle;
        compiled += middle - start;
    }
    SetCompiledDialogPrograms(true);
    if (text.count() > 0)
        state.counters["compiled_ratio"] =
            std::chrono::duration<double>(compiled) / std::chrono::duration<double>(text);
}
BENCHMARK(BM_DialogRunRatio)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
