// KorvaneFilter's plots with a 12-section low pass, offscreen, in a window of
// 1200 x 800 pixels:
//   BM_BodeRefresh       a refresh of the Bode plot: the 1000-point sweep of the
//                        sections and the automatic fit of its axes (every edit
//                        and every drag step of a line does this)
//   BM_BodePaint         one frame of the Bode plot (grid, requirement lines,
//                        curves, labels) into its back buffer
//   BM_PoleZeroPaint     one frame of the pole-zero plot
//   BM_DesignAndUpdate   an edit's whole path: the design and the view's update of
//                        the form and both plots (aim: well under 50 ms, so that
//                        dragging a line or a pole stays smooth)
#include <benchmark/benchmark.h>

#include "filtertool/ui/BodePlot.h"
#include "filtertool/ui/CKorvaneFilterApp.h"
#include "filtertool/ui/CKorvaneFilterView.h"
#include "filtertool/ui/PoleZeroPlot.h"
#include "foundation/Version.h"
#include "foundation/ui/GuardedApplication.h"
#include "platform/Profile.h"

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using namespace kfilter;

// KorvaneFilter started in-process on a Butterworth low pass of 24 poles.
struct RunningFilterTool {
    std::unique_ptr<CKorvaneFilterApp> app;
    RunningFilterTool() {
        static const std::string data = "/tmp/kfilter_bench_" + std::to_string(::getpid());
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (data + "/config").c_str(), 1);
        ::setenv("KORVANE_TEST_LOG", "/dev/null", 1);
        SelectProgramVersion(ProgramId::KorvaneFilter);
        Profile().WriteProfileInt("PoleZeroPlot", "Visible", 1);
        app = std::make_unique<CKorvaneFilterApp>();
        if (!app->InitInstance({"-nosplash"}))
            throw std::runtime_error("KorvaneFilter did not start");
        app->MainFrame()->resize(1200, 800);
        QApplication::processEvents();
        Design();
    }
    ~RunningFilterTool() {
        app->Document().SetModifiedFlag(false);
        app->MainFrame()->close();
        app->ExitInstance();
        app.reset();
        QApplication::processEvents();
    }
    void Design() {
        Filter& f = app->Document().GetFilter(-1);
        if (!f.SetLowPass(1000, 3, 1340, 60) || !f.Design())
            throw std::runtime_error("the low pass was not designed");
        View().OnUpdate(nullptr);
        QApplication::processEvents();
    }
    CKorvaneFilterView& View() { return *app->View(); }
    int Sections() { return app->Document().GetFilter(-1).GetTransferFunction().GetSectionCount(); }
};

void BM_BodeRefresh(benchmark::State& state) {
    RunningFilterTool tool;
    BodePlot& bode = *tool.View().GetBodePlot();
    for (auto _ : state)
        bode.Refresh(false);
    state.counters["sections"] = tool.Sections();
}
BENCHMARK(BM_BodeRefresh)->Unit(benchmark::kMillisecond);

void BM_BodePaint(benchmark::State& state) {
    RunningFilterTool tool;
    BodePlot& bode = *tool.View().GetBodePlot();
    for (auto _ : state)
        bode.repaint();
    state.counters["sections"] = tool.Sections();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BodePaint)->Unit(benchmark::kMillisecond);

void BM_PoleZeroPaint(benchmark::State& state) {
    RunningFilterTool tool;
    PoleZeroPlot& plot = *tool.View().GetPoleZeroPlot();
    for (auto _ : state)
        plot.repaint();
    state.counters["sections"] = tool.Sections();
}
BENCHMARK(BM_PoleZeroPaint)->Unit(benchmark::kMillisecond);

void BM_DesignAndUpdate(benchmark::State& state) {
    RunningFilterTool tool;
    for (auto _ : state)
        tool.Design();
    state.counters["sections"] = tool.Sections();
}
BENCHMARK(BM_DesignAndUpdate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    GuardedApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
