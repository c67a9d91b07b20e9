// A routing run of a first-family chip with four CAB-filling sub-netlists, from
// creating the router (which builds its tables) to reading the 768 bytes. Only the
// steps built so far do work; the figure grows as the later steps land.
#include "router/Router.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace router;

namespace {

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

// A sub-netlist that takes every resource of one CAB: two op-amps with feedback
// switches, the comparator with its two capacitors, six more capacitors with their
// switches, and a SAR-free set of dynamic switches.
std::vector<std::string> FullCabSubNetList(int n) {
    std::string s = std::to_string(n);
    std::vector<std::string> lines = {
        "opamp oa1_" + s + " out1 in1",
        "opamp oa2_" + s + " out2 in2",
        "dynswitch2 fb1_" + s + " out1 in1 clock1 phase1",
        "dynswitch2 fb2_" + s + " out2 in2 clock1 phase2",
        "comp k_" + s + " kout kin clock2",
        "dynswitch3 sk1_" + s + " mk1 kin SigGnd clock2 phase1",
        "cap ck1_" + s + " mk1 kb1 12",
        "dynswitch3 sk2_" + s + " mk2 kin SigGnd clock2 phase2",
        "cap ck2_" + s + " mk2 kb2 14",
    };
    for (int c = 1; c <= 6; ++c) {
        std::string id = std::to_string(c);
        lines.push_back("cap c" + id + "_" + s + " top" + id + " in" + (c % 2 ? "1" : "2") + " " +
                        std::to_string(10 * c));
        lines.push_back("dynswitch3 s" + id + "_" + s + " top" + id +
                        " LI-N1 SigGnd clock1 phase1");
    }
    lines.push_back("bit b1 UPPER 17 1");
    return lines;
}

void BM_RouteFourFullCabs(benchmark::State& state) {
    BenchChip chip;
    std::vector<BenchCam> cams(4);
    std::vector<std::vector<std::string>> netlists;
    for (int cab = 1; cab <= 4; ++cab)
        netlists.push_back(FullCabSubNetList(cab));
    const std::vector<int> lut(64, 0x5a);
    for (auto _ : state) {
        KV20 router(&chip);
        for (int cab = 1; cab <= 4; ++cab)
            router.vtSubNetList(netlists[cab - 1], cab, cab, &cams[cab - 1]);
        router.vLutValues(lut);
        router.vIOCellNetList({"iocell InputCell1 in", "iocell OutputCell1 out"});
        router.vtWireInterConnections("1 1 out1 2 2 in1");
        router.vtWireInterConnections("2 2 out2 3 3 in1 4 4 in2");
        RoutingResult result = router.Route();
        auto bytes = router.GetConfigurationBytes();
        benchmark::DoNotOptimize(result.code);
        benchmark::DoNotOptimize(bytes.data());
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

} // namespace

BENCHMARK_MAIN();
