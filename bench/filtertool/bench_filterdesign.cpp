// Filter design: the view redesigns on every edit, and a sweep over requirements designs
// thousands of filters. The headline case designs 10,000 elliptic band-pass filters of
// order 8 (four prototype sections, eight band-pass sections each).
#include "filtertool/Filter.h"

#include <benchmark/benchmark.h>

namespace {
Filter EllipticBandPass() {
    Filter f;
    f.SetApproximationType(kElliptic);
    f.SetBandPass(10000, 1000, 0.5, 2000, 40); // elliptic estimate 3.5 -> 4: 8 poles
    return f;
}

void BM_EllipticBandPass10000(benchmark::State& state) {
    Filter f = EllipticBandPass();
    if (f.GetPoleCount(kElliptic) != 8)
        state.SkipWithError("requirements do not give order 8");
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            f.CenterFreq = 10000 + i; // fresh requirements each time
            benchmark::DoNotOptimize(f.Design());
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_EllipticBandPass10000)->Unit(benchmark::kMillisecond);

void BM_DesignOne(benchmark::State& state) {
    Filter f = EllipticBandPass();
    f.SetApproximationType(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Design());
    state.SetLabel(ApproximationName(int(state.range(0))));
}
BENCHMARK(BM_DesignOne)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_MagnitudeSweep(benchmark::State& state) {
    Filter f = EllipticBandPass();
    f.Design();
    const TransferFunction& tf = f.GetTransferFunction();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 1000; ++i)
            sum += tf.Magnitude(6.283185307179586 * (5000 + 10 * i), true);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MagnitudeSweep)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
