// KD20's schematic view with the circuit of 16 full chips, offscreen:
//   BM_PaintSheet        one frame of the view: the paint pass of the whole sheet
//                        into the back buffer (chips, CAM symbols, contacts,
//                        wires, net labels), at zoom 1/3 (every chip in the
//                        window) and zoom 1 (aim: under 16 ms a frame, so that
//                        scrolling and dragging stay smooth)
//   BM_PaintRerouting    the same frame when the paint also reroutes every wire
//                        (the first frame after an open or a zoom)
//   BM_OpenFromCommandLine  KD20 started on the circuit file as from the command
//                        line, up to its first painted frame, and shut down
//   BM_WirePreviewMove   a pointer move while a wire is drawn from a free
//                        contact: the target search, the connectivity check and
//                        the preview routed afresh and drawn on the overlay, the
//                        pointer going back and forth between two places
//                        (aim: under a frame, 16 ms, also where no route exists)
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/WireState.h"
#include "app/ui/CKD20App.h"
#include "app/ui/CKD20View.h"
#include "app/ui/CMainFrame.h"
#include "bench/app/SixteenChips.h"
#include "cam/CAMManager.h"
#include "circuit/Contact.h"
#include "foundation/ui/GuardedApplication.h"
#include "platform/Folders.h"
#include "platform/Profile.h"

namespace {

// KD20 as the command line starts it, on the 16-chip circuit, in a window of
// 1280 x 960 pixels. The test mode's log answers any box without a person.
struct RunningKD20 {
    std::unique_ptr<CKD20App> app;
    explicit RunningKD20(const std::string& path) {
        bench::Environment();
        ::setenv("KORVANE_TEST_LOG", "/dev/null", 1);
        Folders::SetProgramFolder(KV_BINARY_DIR "/bin");
        Profile profile(Folders::ProfileIniPath());
        profile.WriteProfileInt("StartUp", "ShowInitialPopup", 0);
        app = std::make_unique<CKD20App>();
        if (!app->InitInstance({"-nosplash", path}))
            throw std::runtime_error("KD20 did not start on " + path);
        app->MainFrame()->resize(1280, 960);
        QApplication::processEvents();
    }
    ~RunningKD20() {
        app->MainFrame()->close();
        app->ExitInstance();
        app.reset();
        QApplication::processEvents();
    }
    CKD20View& View() { return *app->View(); }
};

void BM_PaintSheet(benchmark::State& state) {
    RunningKD20 kd20(bench::Circuit().path);
    CKD20View& view = kd20.View();
    const bool overview = state.range(0) == 0;
    if (overview) {
        view.ZoomOut();
        view.ZoomOut(); // 1/3
    }
    view.PaintSheet(); // the reroute of the first frame
    for (auto _ : state) {
        view.PaintSheet();
        benchmark::DoNotOptimize(view.BackBuffer().constBits());
    }
    state.counters["zoom"] = view.GetZoom();
    state.counters["CAMs"] = bench::Circuit().cams;
    state.counters["wires"] = bench::Circuit().wires;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PaintRerouting(benchmark::State& state) {
    RunningKD20 kd20(bench::Circuit().path);
    CKD20View& view = kd20.View();
    view.ZoomOut();
    view.ZoomOut();
    for (auto _ : state) {
        view.GetSheet().m_rerouteOnDraw = true;
        view.PaintSheet();
        benchmark::DoNotOptimize(view.BackBuffer().constBits());
    }
}
BENCHMARK(BM_PaintRerouting)->Unit(benchmark::kMillisecond);

void BM_OpenFromCommandLine(benchmark::State& state) {
    const std::string path = bench::Circuit().path;
    for (auto _ : state) {
        RunningKD20 kd20(path);
        kd20.View().PaintSheet();
        benchmark::DoNotOptimize(kd20.View().BackBuffer().constBits());
    }
}
BENCHMARK(BM_OpenFromCommandLine)->Unit(benchmark::kMillisecond);

void BM_WirePreviewMove(benchmark::State& state) {
    RunningKD20 kd20(bench::Circuit().path);
    CKD20View& view = kd20.View();
    view.PaintSheet();
    // A free contact of a CAM that the window shows.
    Contact* start = nullptr;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End() && !start; ++it)
        for (const auto& c : (*it)->GetContacts()) {
            int l = 0, t = 0, r = 0, b = 0;
            c->GetDeviceRect(l, t, r, b);
            if (!start && !c->GetCachedConnection() && l > 40 && t > 40 && r < 900 && b < 700)
                start = c.get();
        }
    if (!start) {
        state.SkipWithError("no free contact in the window");
        return;
    }
    int l = 0, t = 0, r = 0, b = 0;
    start->GetDeviceRect(l, t, r, b);
    const int x = (l + r) / 2, y = (t + b) / 2;
    view.SetState(std::make_unique<WireState>(view));
    ViewState* wiring = view.GetState();
    wiring->OnMouseMove(0, x, y);
    wiring->OnLButtonDown(kMkLButton, x, y);
    wiring->OnLButtonUp(0, x, y); // the wire follows the pointer
    bool there = false;
    for (auto _ : state) {
        there = !there;
        wiring->OnMouseMove(0, x + (there ? 240 : 90), y + (there ? 130 : -60));
    }
    view.EndCurrentState();
}
BENCHMARK(BM_WirePreviewMove)->Unit(benchmark::kMillisecond);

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
