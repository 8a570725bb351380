#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/random.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {
namespace {

using Mask = TerrainGenerator::Mask;

// The cull's rule read plainly: flood every land component cell by cell, keep it when it is big
// enough, or half that and touching the edge.
Mask culled_by_flood(int w, int h, const Mask& m, int min_pixels) {
    Mask out = m;
    std::vector<std::uint8_t> seen(m.size(), 0);
    for (int start = 0; start < w * h; ++start) {
        if (!m[static_cast<std::size_t>(start)] || seen[static_cast<std::size_t>(start)]) continue;
        std::vector<int> comp{start};
        seen[static_cast<std::size_t>(start)] = 1;
        bool border = false;
        for (std::size_t k = 0; k < comp.size(); ++k) {
            const int x = comp[k] % w, y = comp[k] / w;
            border = border || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
                const std::size_t i = static_cast<std::size_t>(n[1] * w + n[0]);
                if (m[i] && !seen[i]) {
                    seen[i] = 1;
                    comp.push_back(static_cast<int>(i));
                }
            }
        }
        const int size = static_cast<int>(comp.size());
        if (size >= min_pixels || (border && size >= min_pixels / 2)) continue;
        for (int c : comp) out[static_cast<std::size_t>(c)] = 0;
    }
    return out;
}

// Land joined by long detours (U shapes, combs, spirals of noise) is where joining runs row by
// row can go wrong; random grids of several densities and widths around the eight-cell words
// give plenty of them.
TEST(TerrainMaskPasses, IslandCullMatchesAPlainFloodOnRandomGrids) {
    RandomNumberGenerator rng(77);
    for (int round = 0; round < 60; ++round) {
        const int w = rng.randi_range(1, 70);
        const int h = rng.randi_range(1, 40);
        const double land = rng.randf_range(0.2, 0.75);
        Mask m(static_cast<std::size_t>(w * h));
        for (auto& c : m) c = rng.randf() < land ? 1 : 0;
        const int min_pixels = rng.randi_range(2, 40);
        SCOPED_TRACE(testing::Message() << w << " x " << h << ", land " << land << ", min " << min_pixels);
        EXPECT_EQ(TerrainGenerator::_cull_mask_islands(w, h, m, min_pixels), culled_by_flood(w, h, m, min_pixels));
    }
}

TEST(TerrainMaskPasses, IslandCullJoinsAUShapeFoundAsTwoRunsFirst) {
    // Two arms meet only in the bottom row: 2 + 4 + 5 = 11 cells, one component.
    const int w = 5, h = 3;
    const Mask m = {1, 0, 0, 0, 1,  //
                    1, 1, 0, 1, 1,  //
                    1, 1, 1, 1, 1};
    EXPECT_EQ(TerrainGenerator::_cull_mask_islands(w, h, m, 22), m);  // border: half of 22 is enough
    EXPECT_EQ(TerrainGenerator::_cull_mask_islands(w, h, m, 24), Mask(m.size(), 0));
}

}  // namespace
}  // namespace zorps
