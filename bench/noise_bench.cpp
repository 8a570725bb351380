#include <benchmark/benchmark.h>

#include "engine/core/noise.hpp"

namespace {

using zorps::FractalNoise;

// Samples over a coarse terrain grid (1800 x 450), as the land generator walks it.
void BM_FractalNoise(benchmark::State& state) {
    const FractalNoise noise(1234, 0.006 * 1600.0 / 1800.0, static_cast<int>(state.range(0)));
    int x = 0, y = 0;
    double sink = 0.0;
    for (auto _ : state) {
        sink += noise.get_noise_2d(static_cast<double>(x), static_cast<double>(y));
        if (++x == 1800) {
            x = 0;
            y = (y + 1) % 450;
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FractalNoise)->Arg(1)->Arg(3)->Arg(4)->Arg(5);

}  // namespace
