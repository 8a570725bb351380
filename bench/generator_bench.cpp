#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "engine/core/random.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace {

using namespace zorps;

// One match terrain at the world size, as the match controller builds it (off-scene, so the
// display and collision steps are skipped: they are measured by the terrain's own benches).
void generate(benchmark::State& state, const char* layout_id) {
    const LayoutRecord& layout = MapLayouts::get_layout(layout_id);
    std::uint64_t seed = 1;
    for (auto _ : state) {
        PixelTerrain terrain;
        terrain.auto_generate = false;
        terrain.layout_profile = layout;
        terrain.water_line_y = 900 - 60 + std::clamp(layout.water_line_offset.value_or(0.0), -40.0, 24.0);
        RandomNumberGenerator rng(seed++);
        terrain.generate_hills(3600, 900, rng);
        benchmark::DoNotOptimize(terrain.image()->data());
    }
}

void BM_GenerateTwinShores(benchmark::State& s) { generate(s, "twin_shores"); }
void BM_GenerateCaveNetwork(benchmark::State& s) { generate(s, "cave_network"); }
void BM_GenerateArchipelago(benchmark::State& s) { generate(s, "archipelago"); }

BENCHMARK(BM_GenerateTwinShores)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GenerateCaveNetwork)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GenerateArchipelago)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
