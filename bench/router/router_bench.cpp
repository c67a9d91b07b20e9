// A routing run of a first-family chip whose four CABs are full and wired across
// CABs, from creating the router to reading the 768 bytes, the router's set-up alone,
// and the set-up's share of a run measured in one run (setup_ratio).
#include "router/Router.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

using namespace router;

namespace {

// The CPU time of this thread: what the code cost, not what other programs on the machine took.
std::chrono::nanoseconds ThreadTime() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

class BenchChip : public RouterChip {
public:
    std::string GetPartNumber() const override { return "KV641R4"; }
    int GetChipType() const override { return 0; }
    int GetNumOfCamsLockedInPositionInCab(int) const override { return 0; }
    int GetCabHwLoc(int) const override { return 0; }
    void SetCabHwLoc(int, int) override {}
};

class BenchCam : public RouterCam {
public:
    std::string GetCurrentNetlistName() const override { return "Biquad"; }
    void SetCAMCabNum(int) override {}
    void SetCamHWLocation(int) override {}
};

// A sub-netlist that takes every resource of one CAB and routes: two inverting stages
// (op-amps 1 and 2, six capacitors, a dynamic switch and op-amp 2's feedback switch)
// and the comparator on capacitors 1 and 2.
std::vector<std::string> FullCabSubNetList(int n) {
    auto value = [&](int v) { return " " + std::to_string(v + n); };
    std::string s = "_" + std::to_string(n);
    return {
        "opamp oa1" + s + " o1 s1",
        "opamp oa2" + s + " o2 s2",
        "cap ca" + s + " s1 x1" + value(10),
        "cap cb" + s + " s1 o1" + value(20),
        "cap cf" + s + " s1 x1" + value(30),
        "cap cc" + s + " s2 o1" + value(40),
        "cap cd" + s + " s2 o2" + value(50),
        "cap ce" + s + " s2 y" + value(60),
        "dynswitch3 sw" + s + " y o2 SigGnd clock1 phase1",
        "dynswitch2 fb" + s + " o2 s2 clock1 phase2",
        "comp k" + s + " ko ki clock2 phase1 hyst1",
        "dynswitch3 sk1" + s + " mk1 ki SigGnd clock2 phase1",
        "cap ck1" + s + " mk1 o2 12",
        "dynswitch3 sk2" + s + " mk2 ki SigGnd clock2 phase2",
        "cap ck2" + s + " mk2 o1 14",
        "bit b1 UPPER 17 1",
    };
}

// Four full CABs, each one's op-amp 2 wired into the next one's input on a local
// input, input cell 1 into the first, the last into output cell 1 and the first
// CAB's comparator to output cell 2 over a global wire.
struct FourFullCabs {
    BenchChip chip;
    std::vector<BenchCam> cams = std::vector<BenchCam>(4);
    std::vector<std::vector<std::string>> netlists;
    std::vector<int> lut = std::vector<int>(64, 0x5a);

    FourFullCabs() {
        for (int cab = 1; cab <= 4; ++cab)
            netlists.push_back(FullCabSubNetList(cab));
    }

    // One whole run from a new router to the 768 bytes; false when it does not route.
    bool Run() {
        KV20 router(&chip);
        for (int cab = 1; cab <= 4; ++cab)
            router.vtSubNetList(netlists[cab - 1], cab, cab, &cams[cab - 1]);
        router.vLutValues(lut);
        router.vIOCellNetList({"KV20inputCell InputCell1 amp 1 93",
                               "KV20outputCell OutputCell1 voltage 93",
                               "KV20outputCell OutputCell2 voltage 93"});
        for (const char* line :
             {"0 0 InputCell1 1 1 x1", "1 1 o2 2 2 x1", "2 2 o2 3 3 x1", "3 3 o2 4 4 x1",
              "4 4 o2 0 0 OutputCell1", "1 1 ko 0 0 OutputCell2"})
            router.vtWireInterConnections(line);
        int code = router.vtRoute();
        auto bytes = router.GetConfigurationBytes();
        benchmark::DoNotOptimize(bytes.data());
        return code == 0;
    }
};

void BM_RouteFourFullCabs(benchmark::State& state) {
    FourFullCabs circuit;
    for (auto _ : state) {
        if (!circuit.Run()) {
            state.SkipWithError("the bench circuit does not route");
            break;
        }
    }
}
BENCHMARK(BM_RouteFourFullCabs)->Unit(benchmark::kMicrosecond);

void BM_RouterSetUp(benchmark::State& state) {
    BenchChip chip;
    for (auto _ : state) {
        KV20 router(&chip);
        benchmark::DoNotOptimize(router.vtChipNodeNetList.size());
    }
}
BENCHMARK(BM_RouterSetUp)->Unit(benchmark::kMicrosecond);

// Both in one run, alternating: setup_ratio is the set-up's time over the whole run's
// (the aim is at most 0.1).
void BM_SetUpShareOfARun(benchmark::State& state) {
    FourFullCabs circuit;
    std::chrono::nanoseconds setUp{}, run{};
    for (auto _ : state) {
        auto start = ThreadTime();
        {
            KV20 router(&circuit.chip);
            benchmark::DoNotOptimize(router.vtChipNodeNetList.size());
        }
        auto made = ThreadTime();
        if (!circuit.Run()) {
            state.SkipWithError("the bench circuit does not route");
            break;
        }
        run += ThreadTime() - made;
        setUp += made - start;
    }
    if (run.count() > 0)
        state.counters["setup_ratio"] =
            std::chrono::duration<double>(setUp) / std::chrono::duration<double>(run);
}
BENCHMARK(BM_SetUpShareOfARun)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
