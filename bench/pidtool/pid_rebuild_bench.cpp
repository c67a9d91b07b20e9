// KorvanePID's rebuild of the default PID controller on a KV642R4 in a KD20
// -Automation of its own (every call a round trip on the session bus; run it
// as dbus-run-session -- build/bench/pid_rebuild_bench). A rebuild runs after
// every edit of the design:
//   BM_RebuildUnchanged     nothing changed: every element is taken from the
//                           cache after one test of its tag
//   BM_RebuildAfterCacheLoss the cache emptied first (as after a restart of
//                           KD20): every element is found again by walking the
//                           chip's CAMs and IO cells
//   BM_RebuildNewGain       Kp changed: the proportional gain is set again
#include <benchmark/benchmark.h>

#include "automation/client/tests/Kd20TestProcess.h"
#include "foundation/RtfMessage.h"
#include "pidtool/synthesis/BranchStages.h"

#include <QCoreApplication>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// The program's side: the link is the bench's connection; nothing is shown.
class BenchHost : public SynthesisHost {
public:
    Kd20Connection link;
    int failures = 0;
    bool IsConnected() override { return link.IsConnected(); }
    Kd20Object Application() override { return link.Root(); }
    void ReportAutomationError(const Kd20Error&, const std::string&, const std::string&,
                               bool) override {
        ++failures;
    }
    bool MainWindowVisible() override { return true; }
    void RequestTargetChip(const std::string&) override { ++failures; }
    void RunCircuitOptions() override { ++failures; }
};

// A KD20 with the default design built on a new chip.
struct BuiltController {
    QProcess kd20;
    BenchHost host;
    CPIDDoc doc;
    RecordingMessageSink boxes;
    std::unique_ptr<PidSynthesis> synthesis;

    BuiltController() {
        static const std::string data = "/tmp/pid_rebuild_bench_" + std::to_string(::getpid());
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (data + "/config").c_str(), 1);
        if (!kd20test::StartAutomationKd20(kd20))
            throw std::runtime_error("KD20 did not start");
        host.link = kd20test::WaitForKd20(kd20);
        if (!host.link.IsConnected())
            throw std::runtime_error("KD20 did not take its bus name (run inside dbus-run-session)");
        InstallMessageSink(&boxes);
        PidCircuitBuilder::Destroy();
        synthesis = std::make_unique<PidSynthesis>(host, Builder());
        InstallBranchStages(synthesis->Stages());
        InstallOutputStages(synthesis->Stages());
        const Kd20Object chip = host.link.Root()
                                    .Ref("IApplication", "Workspace")
                                    .Ref("IWorkspace", "Chips")
                                    .CallRef("IChips", "Add", {2}, {}, true);
        Builder().SetTargetChipGuid(GetOrCreateTag(chip.Ref("IChip", "CustomProperties")));
        Rebuild();
    }
    ~BuiltController() {
        synthesis.reset();
        PidCircuitBuilder::Destroy();
        InstallMessageSink(nullptr);
        try {
            host.link.Root().Call("IApplication", "Quit", {}, {{"saveChanges", 0}});
        } catch (const Kd20Error&) {
        }
        kd20.waitForFinished(10000);
    }
    static PidCircuitBuilder& Builder() { return PidCircuitBuilder::Instance(); }
    void Rebuild() {
        synthesis->Rebuild(Builder(), doc);
        if (host.failures != 0 || !boxes.shown.empty())
            throw std::runtime_error("the controller was not built");
    }
};

void BM_RebuildUnchanged(benchmark::State& state) {
    BuiltController built;
    for (auto _ : state)
        built.Rebuild();
}
BENCHMARK(BM_RebuildUnchanged)->Unit(benchmark::kMillisecond);

void BM_RebuildAfterCacheLoss(benchmark::State& state) {
    BuiltController built;
    for (auto _ : state) {
        built.synthesis->ReleaseAll();
        built.Rebuild();
    }
}
BENCHMARK(BM_RebuildAfterCacheLoss)->Unit(benchmark::kMillisecond);

void BM_RebuildNewGain(benchmark::State& state) {
    BuiltController built;
    double kp = 1;
    for (auto _ : state) {
        kp = kp == 1 ? 2 : 1;
        built.doc.SetRequestedConstants(kp, 1, 0.25);
        built.Rebuild();
    }
}
BENCHMARK(BM_RebuildNewGain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QCoreApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
