// A routing run of a full second-family chip, from creating the router (which builds
// its tables and the 794 wire-interconnection candidates) to reading the 768 bytes:
// four CABs of two amplifier stages and a comparator each, wires between the CABs and
// from and to IO cells on both sides, comparators driving the digital, RAM-transfer
// and IO cells and the counter, the look-up table, and every IO cell configured.
#include "router/RouterNimb.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace router;

namespace {

class BenchChip : public RouterChip {
public:
    std::string GetPartNumber() const override { return "KV672R4"; }
    int GetChipType() const override { return 9; }
    int GetNumOfCamsLockedInPositionInCab(int) const override { return 0; }
    int GetCabHwLoc(int) const override { return 0; }
    void SetCabHwLoc(int, int) override {}
};

class BenchCam : public RouterCam {
public:
    std::string GetCurrentNetlistName() const override { return "Stage"; }
    void SetCAMCabNum(int) override {}
    void SetCamHWLocation(int) override {}
};

// One CAB's two inverting stages (their op-amps, input, feedback and coupling
// capacitors, the second op-amp chopped) and a comparator on the second stage.
std::vector<std::string> TwoStagesAndComparator() {
    return {"opamp OA1 n1 ng1 power1",
            "cap Cin ng1 Vin 10",
            "cap Cf1 ng1 n1 20",
            "opamp OA2 n2 ng2 power2 chop clock1",
            "cap Cm ng2 n1 15",
            "cap Cf2 ng2 n2 25",
            "comp k kout n2 clock2 phase1 hyst1 ZC"};
}

void BM_RouteFullSecondFamilyChip(benchmark::State& state) {
    BenchChip chip;
    std::vector<BenchCam> cams(4);
    std::vector<std::vector<std::string>> netlists(4, TwoStagesAndComparator());
    netlists[0].push_back("LUT lut Mode3 fromSAR clock2");
    netlists[1].push_back("counter ctr Mode2 step clock1 phase2 resetCOUNT 100");
    const std::vector<int> lut(64, 0x5a);
    const std::vector<std::string> ioCells = {
        "KVx7Type1 IOCell1 input filter differential",
        "KVx7Type1 IOCell2 input buffer singleP",
        "KVx7Type1 IOCell3 input buffer differential",
        "KVx7Type1 IOCell4 output buffer",
        "KVx7Type2 IOCell5 input bypass",
        "KVx7Type2 IOCell6 output VMRout",
        "KVx7Type2 IOCell7 logic inP outN comparator invert",
        "KVx7Dout1 comparator noninvert",
        "KVx7Dout2 clock3 invert",
        "KVx7Dout3 high noninvert",
        "KVx7RAMxfer trigger",
    };
    // IO cells into CABs on both sides, CAB to CAB, CABs into IO cells, comparators
    // into the digital, RAM-transfer and IO cells and the counter, IO cell to IO cell.
    const std::vector<std::string> wires = {
        "0 0 IOCell1_In 1 1 Vin",
        "0 0 IOCell3_In 3 3 Vin",
        "1 1 n2 2 2 Vin",
        "3 3 n2 4 4 Vin",
        "4 4 n2 0 0 IOCell4_Out",
        "2 2 n2 0 0 IOCell6_Out",
        "4 4 kout 0 0 Digital_IOCell_In1",
        "1 1 kout 0 0 RAM_Transfer_Cell_Trigger",
        "3 3 kout 0 0 IOCell7_In2",
        "2 2 kout 2 2 step",
        "0 0 IOCell2_In 0 0 IOCell5_Out",
    };
    for (auto _ : state) {
        RouterNimb router(&chip);
        for (int cab = 1; cab <= 4; ++cab)
            router.vtSubNetList(netlists[cab - 1], cab, cab, &cams[cab - 1]);
        router.vLutValues(lut);
        router.vIOCellNetList(ioCells);
        for (const std::string& w : wires)
            router.vtWireInterConnections(w);
        RoutingResult result = router.Route();
        auto bytes = router.GetConfigurationBytes();
        if (!result.ok()) {
            state.SkipWithError(("routing failed: " + result.failureTags.front()).c_str());
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_RouteFullSecondFamilyChip)->Unit(benchmark::kMicrosecond);

void BM_SecondFamilyRouterSetUp(benchmark::State& state) {
    BenchChip chip;
    for (auto _ : state) {
        RouterNimb router(&chip);
        benchmark::DoNotOptimize(router.vmWicImplementations.size());
    }
}
BENCHMARK(BM_SecondFamilyRouterSetUp)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
