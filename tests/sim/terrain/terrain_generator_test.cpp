/*
 * Tests the generator that turns a layout profile and a seeded random generator into a terrain
 * image and a fitted water line. The cases follow the order of the work: parameters and blobs from
 * the layout, the density mask, mask clean-up, painting and pixel scrubbing, spawn land, water
 * fit, grass, and then whole runs. Mask steps work on flat row-major grids where 1 is land and
 * cell (x, y) sits at y * w + x; image steps go through a PixelTerrain, whose generator() reads
 * the profile, tints and water line set on that terrain and edits its image. Settings must
 * therefore be in place before a step is called. Whole runs are compared by bytes, so they also
 * fix the order of random draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/noise.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/terrain/terrain_math.hpp"

namespace zorps {
namespace {

using Mask = TerrainGenerator::Mask;

// The first three are the untinted band colours expected from the painter, compared channel by
// channel. AIR has zero alpha and doubles as a digging colour when passed to fill_land.
constexpr Rgba8 DIRT{0x9a, 0x60, 0x34, 255};
constexpr Rgba8 MIDDLE_DIRT{122, 74, 46, 255};
constexpr Rgba8 DEEP_DIRT{0x5a, 0x34, 0x28, 255};
constexpr Rgba8 AIR{0, 0, 0, 0};

std::uint64_t fnv1a64(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        // XOR comes before the multiply, which is what makes this FNV-1a; swapping the two steps
        // would change each stored hash. The unsigned product wraps modulo 2^64, as the hash
        // needs.
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

// '#' land, anything else air; every row the same length.
Mask mask_of(const std::vector<std::string>& rows) {
    // Cells are appended row by row, so the y * w + x index holds only if the rows have equal
    // length; a short row would shift all cells after it.
    Mask m;
    for (const auto& r : rows)
        for (char c : r) m.push_back(c == '#' ? 1 : 0);
    return m;
}

// The tests count on a new image being all air, so that whatever land they later find was painted
// by fill_land or by the step under test.
std::unique_ptr<PixelTerrain> terrain_of(int w, int h) {
    auto t = std::make_unique<PixelTerrain>();
    t->set_image(Image(w, h));
    return t;
}

// Paints an inclusive rectangle of the terrain's starting pixels.
void fill_land(PixelTerrain& t, int x0, int y0, int x1, int y1, Rgba8 c = DIRT) {
    // Edits a local image and hands it back through set_image. The terrain must already have an
    // image, and the corners are not clamped, so callers keep them inside it.
    Image img = *t.image();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) img.set_rgba8(x, y, c);
    t.set_image(std::move(img));
}

int land_count(const PixelTerrain& t) {
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) n += t.solid_px(x, y);
    return n;
}

// Runs the whole path for one layout and seed. The profile, worker count and starting water line
// are set before generate_hills, which reads them and may move the water line again.
std::unique_ptr<PixelTerrain> generated(const std::string& layout_id, std::uint64_t seed, int w, int h,
                                        int workers = 0) {
    auto t = std::make_unique<PixelTerrain>();
    t->generation_workers = workers;
    t->layout_profile = MapLayouts::get_layout(layout_id);
    // The offset is held to -40..24 and a layout without one counts as 0: at height 900 the
    // starting line is 840, and it can lie between 800 and 864.
    t->water_line_y = h - 60 + std::clamp(t->layout_profile.water_line_offset.value_or(0.0), -40.0, 24.0);
    RandomNumberGenerator rng(seed);
    t->generate_hills(w, h, rng);
    return t;
}

// ----------------------------------------------------------------------------------------------
// Parameters the layouts give

TEST(TerrainGenerator, TwinShoresParameters) {
    PixelTerrain t;
    t.layout_profile = MapLayouts::get_layout("twin_shores");
    const auto p = t.generator()._gen_params();
    EXPECT_EQ(p.cave_attempts, 17);
    EXPECT_EQ(p.pocket_links, 5);
    EXPECT_EQ(p.lobe_blobs, (std::vector<int>{10, 10}));
    EXPECT_EQ(p.floating_blobs, 2);
    EXPECT_EQ(p.island_min, 38);
    // The subtraction from 1 rounds in binary, so this check allows a few units in the last place,
    // while the plain threshold below is compared exactly.
    EXPECT_DOUBLE_EQ(1.0 - p.mouth_threshold, 0.45);
    EXPECT_EQ(p.threshold, 0.39);
    RandomNumberGenerator rng(1);
    // Two lobes of 10 blobs plus 2 floating ones make 22.
    EXPECT_EQ(t.generator()._make_land_blobs(1800, 450, rng).size(), 22u);
}

TEST(TerrainGenerator, CraterBowlParameters) {
    PixelTerrain t;
    t.layout_profile = MapLayouts::get_layout("crater_bowl");
    const auto p = t.generator()._gen_params();
    EXPECT_TRUE(p.safe_surface);
    EXPECT_EQ(p.cave_attempts, 6);
    EXPECT_EQ(p.pocket_links, 2);
    EXPECT_EQ(p.lobe_blobs, (std::vector<int>{17}));
    EXPECT_EQ(p.floating_blobs, 5);
    EXPECT_EQ(p.island_min, 60);
    EXPECT_EQ(p.threshold, 0.44);
    EXPECT_NEAR(p.cave_amt, 10.0 / 12.0 * 0.45, 1e-12);
}

// A default-constructed profile stands for a terrain with no layout chosen. Its minimum island
// size of 70 is larger than the 38 or 60 that the procedural layouts get.
TEST(TerrainGenerator, EmptyRecordFallbacks) {
    PixelTerrain t;
    const auto p = t.generator()._gen_params();
    EXPECT_FALSE(p.safe_surface);
    EXPECT_EQ(p.lobe_blobs, (std::vector<int>{9, 9}));
    EXPECT_EQ(p.floating_blobs, 1);
    EXPECT_EQ(p.island_min, 70);
    EXPECT_EQ(p.cave_attempts, 7 + 4);
    EXPECT_EQ(p.pocket_links, 4);
}

TEST(TerrainGenerator, EveryMatchLayoutKeepsSmallerIslands) {
    for (const auto* r : MapLayouts::procedural()) {
        PixelTerrain t;
        t.layout_profile = *r;
        EXPECT_EQ(t.generator()._gen_params().island_min, r->id == "crater_bowl" ? 60 : 38) << r->id;
    }
}

TEST(TerrainGenerator, LobesPerIslandMode) {
    struct Case {
        const char* id;
        std::size_t lobes;
    };
    for (const Case& c : {Case{"triple_isles", 3}, Case{"archipelago", 4}, Case{"great_continent", 1},
                          Case{"skewed_shores", 2}, Case{"highland_ridge", 3}, Case{"deep_bay", 2}}) {
        PixelTerrain t;
        t.layout_profile = MapLayouts::get_layout(c.id);
        EXPECT_EQ(t.generator()._gen_params().lobe_blobs.size(), c.lobes) << c.id;
    }
    // An island mode the generator does not know falls back to two lobes, the same number as an
    // empty profile gets.
    PixelTerrain odd;
    odd.layout_profile.island_mode = "volcano";
    EXPECT_EQ(odd.generator()._gen_params().lobe_blobs.size(), 2u);
}

TEST(TerrainGenerator, BlobRadiiHaveFloorsOnlyInLobes) {
    PixelTerrain t;
    t.layout_profile = MapLayouts::get_layout("mushroom_stack");  // 6 floating blobs
    RandomNumberGenerator rng(8);
    // The map is only 120 x 80, small enough for the lobe radii to run into their minimums of 28
    // and 24.
    const auto blobs = t.generator()._make_land_blobs(120, 80, rng);
    const auto p = t.generator()._gen_params();
    int lobe_total = 0;
    for (int n : p.lobe_blobs) lobe_total += n;
    ASSERT_EQ(static_cast<int>(blobs.size()), lobe_total + 6);
    bool small_floater = false;
    for (int i = 0; i < static_cast<int>(blobs.size()); ++i) {
        // Relies on the order of the list: all lobe blobs come first and the floating ones follow.
        // Reordering them in the generator would apply the wrong checks here and change the
        // generated bytes.
        if (i < lobe_total) {
            EXPECT_GE(blobs[i].rx, 28.0);
            EXPECT_GE(blobs[i].ry, 24.0);
        } else {
            // One floating blob narrower than 28 is enough to show that the lobe minimum is not
            // applied to them.
            small_floater = small_floater || blobs[i].rx < 28.0;
            // Floating centres lie between 18% and 82% of the width, here 21.6 to 98.4; the tiny
            // slack absorbs rounding.
            EXPECT_GE(blobs[i].x, 0.18 * 120 - 1e-9);
            EXPECT_LE(blobs[i].x, 0.82 * 120 + 1e-9);
        }
    }
    EXPECT_TRUE(small_floater);
}

// ----------------------------------------------------------------------------------------------
// Island window

TEST(TerrainGenerator, TwinShoresWindowLeavesAMiddleChannel) {
    PixelTerrain t;
    t.layout_profile = MapLayouts::get_layout("twin_shores");
    // 0.04 is the value below which the density field skips a column, so a window under it means
    // open sea from top to bottom. The step of 0.002 samples the channel closely enough to catch a
    // narrow bump.
    for (double nx = 0.414; nx <= 0.586; nx += 0.002) EXPECT_LT(t.generator()._island_x_window(nx), 0.04) << nx;
    EXPECT_GT(t.generator()._island_x_window(0.40), 0.04);
    EXPECT_GT(t.generator()._island_x_window(0.60), 0.04);
    EXPECT_LT(t.generator()._island_x_window(0.016), 0.04);
    EXPECT_LT(t.generator()._island_x_window(0.984), 0.04);
    // Peak of each outer lobe: sin(pi / 2) times the shelf 120 / 160.
    EXPECT_NEAR(t.generator()._island_x_window(0.21), 0.75, 1e-12);
    EXPECT_EQ(t.generator()._island_x_window(0.0), 0.0);
    EXPECT_EQ(t.generator()._island_x_window(1.0), 0.0);
}

TEST(TerrainGenerator, WindowFloorsAndSkew) {
    PixelTerrain t;
    t.layout_profile = MapLayouts::get_layout("great_continent");
    // Halfway across, the continent has a guaranteed window floor, so the middle of the map cannot
    // drop under the 0.04 cut.
    EXPECT_GE(t.generator()._island_x_window(0.5), 0.7);
    t.layout_profile = MapLayouts::get_layout("triple_isles");
    EXPECT_GE(t.generator()._island_x_window(0.5), 0.65);
    EXPECT_LT(t.generator()._island_x_window(0.33), 0.04);
    t.layout_profile = MapLayouts::get_layout("skewed_shores");
    // 140 / 160 is 0.875, which the clamp leaves alone, so the peak checked below is 0.875 x 0.85
    // = 0.74375 at nx 0.83.
    const double shelf = std::clamp(140.0 / 160.0, 0.55, 1.2);
    // Right lobe of the asymmetric mode peaks at 0.85 of the shelf, halfway out.
    EXPECT_NEAR(t.generator()._island_x_window(1.0 - 0.34 / 2.0), shelf * 0.85, 1e-12);
}

// ----------------------------------------------------------------------------------------------
// Density field: the tiled, bounded evaluation equals the plain per-cell formula

Mask plain_density(PixelTerrain& t, int w, int h, RandomNumberGenerator rng) {
    using namespace terrain_math;
    // Noise frequencies scale inversely with map width, so a narrow map shows about as many
    // features across as a wide one: at 400 wide fs is 4 and the land frequency becomes 0.024.
    const double fs = 1600.0 / std::max(w, 1);
    // Three seeds are drawn left to right, and the blobs draw from the same generator after them.
    // The generator must keep this order; one extra or swapped draw would change the noise and all
    // the blobs.
    const std::uint32_t s1 = rng.randi(), s2 = rng.randi(), s3 = rng.randi();
    const FractalNoise land(s1, 0.006 * fs, 3), cave(s2, 0.0085 * fs, 3), warp(s3, 0.0075 * fs, 2);
    const auto p = t.generator()._gen_params();
    const auto blobs = t.generator()._make_land_blobs(w, h, rng);
    // A layout that does not mention arches gets them; a value of 0 turns them off.
    const auto arches_knob = layout_number(t.layout_profile, "arches");
    const bool arches = arches_knob ? *arches_knob != 0.0 : true;
    Mask m(static_cast<std::size_t>(w * h), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 makes the last column exactly 1.0, and the lower limit of 1 avoids
            // a division by zero on a map one cell wide.
            const double nx = x / double(std::max(w - 1, 1));
            const double ny = y / double(std::max(h - 1, 1));
            const double win = t.generator()._island_x_window(nx);
            // Skipped cells keep the 0 the mask started with. At height 140 this leaves rows 0 to
            // 6 and 128 to 139 as air.
            if (win < 0.04 || ny < 0.05 || ny > 0.92) continue;
            const double wx = x + warp.get_noise_2d(x, y) * (26.0 * p.overhang_amt * p.wave_amt);
            // Both axes read the same noise field; the shift of (40, 20) keeps the vertical offset
            // from copying the horizontal one, which would bend the land along a diagonal.
            const double wy = y + warp.get_noise_2d(x + 40.0, y + 20.0) * (20.0 * p.overhang_amt);
            double blob = 0.0;
            for (const auto& b : blobs) {
                const double dx = (wx - b.x) / b.rx, dy = (wy - b.y) / b.ry;
                const double d2 = dx * dx + dy * dy;
                // Blobs combine by maximum, so overlapping ones do not pile up. The cutoff is part
                // of the formula: at d2 = 5.5 the term is still about 0.021 x w, so a faster
                // evaluation has to drop blobs at exactly the same distance.
                if (d2 < 5.5) blob = std::max(blob, det_exp(-0.7 * d2) * b.w);
            }
            // With noise in -1..1 the second term adds at most 0.14, well under thresholds such as
            // 0.39, so land needs a blob nearby. The window factor is 1 at win = 1 and 0.472 at
            // the 0.04 cut.
            double d = (0.9 * blob + 0.14 * (land.get_noise_2d(wx, wy) * 0.5 + 0.5)) * (0.45 + 0.55 * win);
            const double c = std::clamp((cave.get_noise_2d(0.85 * wx, 0.85 * wy) + 1.0) / 2.0, 0.0, 1.0);
            // The three carving steps add up. For c = 0.9 they take 0.182 x cave_amt, 0.099 x
            // overhang_amt and, with arches, 0.05 x cave_amt. Keep the arithmetic in this form:
            // regrouping can change the last bit and flip a cell that lies on the threshold.
            if (c > 0.64) d = d - (c - 0.64) * 0.7 * p.cave_amt;
            if (c > 0.72) d = d - (c - 0.72) * 0.55 * p.overhang_amt;
            if (arches && c > 0.8) d = d - (c - 0.8) * 0.5 * p.cave_amt;
            // The comparison is strict, so a cell whose density equals the threshold stays air.
            m[static_cast<std::size_t>(y * w + x)] = d > p.threshold ? 1 : 0;
        }
    }
    return m;
}

TEST(TerrainGenerator, DensityFieldMatchesThePlainFormula) {
    struct Case {
        const char* id;
        int w;
        int h;
        std::uint64_t seed;
    };
    // Two map sizes give different noise scales, and the layouts vary in lobes, caves and floating
    // blobs, so the tiled evaluation is checked under several sets of bounds.
    const Case cases[] = {{"twin_shores", 400, 140, 31},    {"archipelago", 400, 140, 31},
                          {"crater_bowl", 400, 140, 31},    {"honeycomb_cliffs", 400, 140, 31},
                          {"mushroom_stack", 900, 225, 8},  {"spire_gauntlet", 900, 225, 8}};
    for (const Case& c : cases) {
        PixelTerrain t;
        t.layout_profile = MapLayouts::get_layout(c.id);
        RandomNumberGenerator rng(c.seed);
        // plain_density takes the generator by value, so rng does not advance here and the real
        // call below starts from the same state. Passing it by reference would make the two fields
        // differ.
        const Mask expected = plain_density(t, c.w, c.h, rng);
        const Mask got = t.generator()._sample_organic_density(c.w, c.h, rng);
        ASSERT_EQ(got.size(), expected.size());
        int land = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], expected[i]) << c.id << " cell " << i % c.w << "," << i / c.w;
            land += got[i];
        }
        // Guards against an empty comparison: two all-air masks would match too, so at least a
        // tenth of the cells must be land, which is more than 5600 of 56000 on the smaller map.
        EXPECT_GT(land, c.w * c.h / 10) << c.id;
    }
}

TEST(TerrainGenerator, DensityFieldKeepsTopBottomAndEdgesAir) {
    PixelTerrain t;
    t.layout_profile = MapLayouts::get_layout("great_continent");
    RandomNumberGenerator rng(4);
    const int w = 300, h = 120;
    const Mask m = t.generator()._sample_organic_density(w, h, rng);
    for (int y = 0; y < h; ++y) {
        const double ny = y / double(h - 1);
        for (int x = 0; x < w; ++x) {
            // At height 120 the limits cover rows 0 to 5 and 110 to 119. The outer columns are air
            // because the window is 0 at both ends.
            if (ny < 0.05 || ny > 0.92 || x == 0 || x == w - 1) {
                EXPECT_EQ(m[static_cast<std::size_t>(y * w + x)], 0) << x << "," << y;
            }
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Mask operations

TEST(TerrainGenerator, MorphologyCountsTheBlockWithTheCell) {
    const Mask m = mask_of({
        ".....",
        ".##..",
        ".#...",
        ".....",
        "#....",
    });
    // The flag chooses growing (true) or wearing away (false), and the last argument is the number
    // of land cells needed in the 3 x 3 block. Cell (2, 2) sees (1, 1), (2, 1) and (1, 2), which
    // is enough at 3 but not at 4.
    const Mask d3 = TerrainGenerator::_morph_mask(5, 5, m, true, 3);
    EXPECT_EQ(d3[2 * 5 + 2], 1);  // three land cells around
    EXPECT_EQ(d3[3 * 5 + 1], 0);  // only one
    EXPECT_EQ(d3[0], 0);          // border cells are copied
    const Mask d4 = TerrainGenerator::_morph_mask(5, 5, m, true, 4);
    EXPECT_EQ(d4[2 * 5 + 2], 0);
    // When wearing away, a land cell survives only if its block, itself included, reaches the
    // count. The three-cell cluster gives 3 for both cells checked, so it passes here and goes at
    // 4.
    const Mask e3 = TerrainGenerator::_morph_mask(5, 5, m, false, 3);
    EXPECT_EQ(e3[1 * 5 + 1], 1);  // itself and two neighbours
    EXPECT_EQ(e3[4 * 5 + 0], 1);  // border land stays
    const Mask e4 = TerrainGenerator::_morph_mask(5, 5, m, false, 4);
    EXPECT_EQ(e4[1 * 5 + 1], 0);
    EXPECT_EQ(e4[1 * 5 + 2], 0);
}

Mask solid_block(int w, int h) { return Mask(static_cast<std::size_t>(w * h), 1); }
// Digs an inclusive rectangle to air; like fill_land it does no bounds checking.
void clear_rect(Mask& m, int w, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) m[static_cast<std::size_t>(y * w + x)] = 0;
}

TEST(TerrainGenerator, SmallSealedVoidIsFilled) {
    const int w = 40, h = 20;
    Mask m = solid_block(w, h);
    clear_rect(m, w, 20, 9, 22, 11);  // 9 cells
    TerrainGenerator::_open_sealed_voids(m, w, h);
    // Nine cells is small enough to be filled, while the next test's ten cells are dug open.
    // Comparing the whole mask also shows that no tunnel was started.
    EXPECT_EQ(m, solid_block(w, h));
}

TEST(TerrainGenerator, SealedVoidOpensLeftwardsFirst) {
    const int w = 100, h = 24;
    Mask m = solid_block(w, h);
    // This shaft reaches the top and bottom edges, so it counts as open air. It lies 28 columns
    // left of the corridor's start at x 33, within the 33-column reach.
    clear_rect(m, w, 5, 0, 5, h - 1);     // exterior shaft on the left
    clear_rect(m, w, 90, 0, 90, h - 1);   // and one on the right
    clear_rect(m, w, 30, 10, 34, 11);     // 10 cells
    TerrainGenerator::_open_sealed_voids(m, w, h);
    // Depth-first order puts (33, 10) at the middle of the region: the corridor runs left from it.
    for (int x = 6; x < 33; ++x) EXPECT_EQ(m[static_cast<std::size_t>(10 * w + x)], 0) << x;
    EXPECT_EQ(m[static_cast<std::size_t>(13 * w + 26)], 0);  // three rows either side near the start
    EXPECT_EQ(m[static_cast<std::size_t>(13 * w + 20)], 1);  // two rows from the eighth column on
    EXPECT_EQ(m[static_cast<std::size_t>(12 * w + 20)], 0);
    EXPECT_EQ(m[static_cast<std::size_t>(10 * w + 40)], 1);  // nothing dug rightwards
    EXPECT_EQ(m[static_cast<std::size_t>(10 * w + 34)], 0);  // the void stays air
}

TEST(TerrainGenerator, SealedVoidThatNoSideOpensIsFilledAndKeepsItsTunnels) {
    const int w = 120, h = 24;
    Mask m = solid_block(w, h);
    // The corridors start from x 61 and reach at most 33 columns each way, to about x 28 and x 94.
    // Nothing there is open air, so the void's own cells turn back to land, but the corridors
    // already dug stay.
    clear_rect(m, w, 58, 10, 62, 11);
    TerrainGenerator::_open_sealed_voids(m, w, h);
    for (int x = 58; x <= 62; ++x) EXPECT_EQ(m[static_cast<std::size_t>(11 * w + x)], 1) << x;
    EXPECT_EQ(m[static_cast<std::size_t>(10 * w + 61 - 20)], 0);
    EXPECT_EQ(m[static_cast<std::size_t>(10 * w + 61 + 20)], 0);
    EXPECT_EQ(m[static_cast<std::size_t>(10 * w + 61 - 40)], 1);  // 33 columns at most
}

TEST(TerrainGenerator, SpikesAndSlits) {
    const int w = 12, h = 16;
    // A lone column of 10 land cells (rows 2..11) at x 3, one of 9 at x 8.
    Mask m(static_cast<std::size_t>(w * h), 0);
    for (int y = 2; y <= 11; ++y) m[static_cast<std::size_t>(y * w + 3)] = 1;
    for (int y = 2; y <= 10; ++y) m[static_cast<std::size_t>(y * w + 8)] = 1;
    // The limit of 10 is inclusive: the run of exactly 10 goes and the run of 9 stays.
    TerrainGenerator::_strip_vertical_streaks(m, w, h, 2, 10);
    for (int y = 2; y <= 11; ++y) EXPECT_EQ(m[static_cast<std::size_t>(y * w + 3)], 0);
    for (int y = 2; y <= 10; ++y) EXPECT_EQ(m[static_cast<std::size_t>(y * w + 8)], 1);

    // A one-wide shaft through land is closed.
    Mask s = solid_block(w, h);
    // The same call also works on air: land on both sides closes a narrow slit that runs the full
    // height.
    for (int y = 0; y < h; ++y) s[static_cast<std::size_t>(y * w + 5)] = 0;
    TerrainGenerator::_strip_vertical_streaks(s, w, h, 2, 10);
    EXPECT_EQ(s, solid_block(w, h));

    // A shaft three wide is not a slit.
    Mask wide = solid_block(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 4; x <= 6; ++x) wide[static_cast<std::size_t>(y * w + x)] = 0;
    const Mask before = wide;
    TerrainGenerator::_strip_vertical_streaks(wide, w, h, 2, 10);
    EXPECT_EQ(wide, before);
}

TEST(TerrainGenerator, ThinRunsAreCleared) {
    const int w = 3, h = 20;
    Mask m(static_cast<std::size_t>(w * h), 0);
    for (int y = 2; y <= 5; ++y) m[static_cast<std::size_t>(y * w + 0)] = 1;    // 4 rows
    for (int y = 2; y <= 6; ++y) m[static_cast<std::size_t>(y * w + 1)] = 1;    // 5 rows
    // This run ends at the mask's last row instead of at an air cell, so the step must also close
    // a run when the column ends.
    for (int y = 17; y <= 19; ++y) m[static_cast<std::size_t>(y * w + 2)] = 1;  // 3 rows at the bottom
    TerrainGenerator::_strip_thin_mask_runs(m, w, h, 5);
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(m[static_cast<std::size_t>(y * w + 0)], 0);
        EXPECT_EQ(m[static_cast<std::size_t>(y * w + 1)], (y >= 2 && y <= 6) ? 1 : 0);
        EXPECT_EQ(m[static_cast<std::size_t>(y * w + 2)], 0);
    }
}

TEST(TerrainGenerator, IslandCullKeepsBigAndBorderComponents) {
    const int w = 30, h = 30;
    Mask m(static_cast<std::size_t>(w * h), 0);
    // Sets n cells of row y from x0 on. Two neighbouring rows join into one component, and the
    // empty rows between the pairs keep the four components apart.
    auto set_cells = [&](int x0, int y, int n) {
        for (int i = 0; i < n; ++i) m[static_cast<std::size_t>(y * w + x0 + i)] = 1;
    };
    set_cells(2, 3, 20);
    set_cells(2, 4, 18);   // 38 cells inside: kept at 38
    set_cells(2, 8, 20);
    set_cells(2, 9, 17);   // 37 cells inside: culled
    set_cells(0, 14, 19);  // 19 on the border: kept (half of 38)
    set_cells(0, 20, 18);  // 18 on the border: culled
    // Components touching the border need only half the minimum, since the map edge may cut them
    // off: 19 cells are enough here and 18 are not.
    const Mask out = TerrainGenerator::_cull_mask_islands(w, h, m, 38);
    EXPECT_EQ(out[3 * w + 2], 1);
    EXPECT_EQ(out[8 * w + 2], 0);
    EXPECT_EQ(out[14 * w + 5], 1);
    EXPECT_EQ(out[20 * w + 5], 0);
    EXPECT_EQ(m[8 * w + 2], 1);  // a new grid
}

TEST(TerrainGenerator, UpscaleIsNearestNeighbour) {
    const Mask coarse = mask_of({"#.", ".#"});
    // This fits floor(x * 2 / 5): x 2 gives 0.8 and so column 0, x 3 gives 1.2 and so column 1.
    const Mask full = TerrainGenerator::_upscale_mask(coarse, 2, 2, 5, 3);
    // Columns 0..2 map to 0 and 3..4 to 1; rows 0..1 to 0 and row 2 to 1.
    EXPECT_EQ(full, mask_of({"###..", "###..", "...##"}));
}

// ----------------------------------------------------------------------------------------------
// Painting

TEST(TerrainGenerator, PaintingBandsByDepthWithExactColours) {
    const int w = 5, h = 40;
    Mask m(static_cast<std::size_t>(w * h), 0);
    // Depth counts down the column from 1 at its top land cell, row 5. Row 15 is then depth 11,
    // and the bands are up to 11, 12 to 23, and 24 onwards.
    for (int y = 5; y < h; ++y) m[static_cast<std::size_t>(y * w + 2)] = 1;
    for (int x = 0; x < w; ++x) m[static_cast<std::size_t>(15 * w + x)] = 1;  // middle column depth 11
    auto t = terrain_of(w, h);
    t->generator()._paint_mask_to_image(w, h, m);
    EXPECT_EQ(t->image()->get_rgba8(0, 15), DIRT);  // the whole run takes its middle column's colour
    EXPECT_EQ(t->image()->get_rgba8(2, 15), DIRT);
    EXPECT_EQ(t->image()->get_rgba8(2, 16), MIDDLE_DIRT);  // depth 12
    EXPECT_EQ(t->image()->get_rgba8(2, 5 + 22), MIDDLE_DIRT);  // depth 23
    EXPECT_EQ(t->image()->get_rgba8(2, 5 + 23), DEEP_DIRT);    // depth 24
    EXPECT_EQ(t->image()->get_rgba8(2, 39), DEEP_DIRT);
    EXPECT_EQ(t->image()->get_rgba8(1, 16), AIR);
}

TEST(TerrainGenerator, TintsMultiplyAndClamp) {
    PixelTerrain t;
    EXPECT_EQ(t.generator()._tint_color(Color(0.3, 0.6, 0.9, 0.5), false), Color(0.3, 0.6, 0.9, 0.5));
    t.dirt_tint = Color(1.15, 0.75, 1.05, 1.0);
    const Color c = t.generator()._tint_color(Color(0.9, 0.4, 0.2, 0.5), false);
    // 0.9 x 1.15 is 1.035, which the clamp brings to exactly 1, so this channel can be compared
    // without tolerance.
    EXPECT_EQ(c.r, 1.0);
    EXPECT_DOUBLE_EQ(c.g, 0.4 * 0.75);
    EXPECT_DOUBLE_EQ(c.b, 0.2 * 1.05);
    EXPECT_EQ(c.a, 0.5);
    // The grass tint is still white: grass colours pass unchanged.
    EXPECT_EQ(t.generator()._tint_color(Color(0.9, 0.4, 0.2, 1.0), true), Color(0.9, 0.4, 0.2, 1.0));

    auto painted = terrain_of(3, 3);
    painted->dirt_tint = Color(1.15, 0.75, 1.05, 1.0);
    painted->generator()._paint_mask_to_image(3, 3, Mask(9, 1));
    // DIRT is (154, 96, 52): 154 x 1.15 = 177.1, 96 x 0.75 = 72 and 52 x 1.05 = 54.6, each rounded
    // to the nearest whole number.
    EXPECT_EQ(painted->image()->get_rgba8(1, 1), (Rgba8{177, 72, 55, 255}));
}

TEST(TerrainGenerator, LoosePixelScrub) {
    auto t = terrain_of(20, 20);
    fill_land(*t, 2, 2, 2, 2);        // lone pixel
    fill_land(*t, 10, 10, 12, 12);    // isolated 3 x 3 block
    t->generator()._scrub_loose_pixels(0, 0, 19, 19, 1);
    EXPECT_FALSE(t->solid_px(2, 2));
    EXPECT_FALSE(t->solid_px(10, 10));  // corners go first
    EXPECT_TRUE(t->solid_px(11, 10));
    // Neighbours are counted before anything in the pass is removed, so the block shrinks evenly:
    // 9 pixels lose their 4 corners, then the 4 arms, then the centre. Counting while removing
    // would make the result depend on scan order.
    EXPECT_EQ(land_count(*t), 5);
    t->generator()._scrub_loose_pixels(0, 0, 19, 19, 1);
    EXPECT_EQ(land_count(*t), 1);  // the centre still counted its four neighbours
    EXPECT_TRUE(t->solid_px(11, 11));
    t->generator()._scrub_loose_pixels(0, 0, 19, 19, 1);
    EXPECT_EQ(land_count(*t), 0);
    EXPECT_EQ(t->image()->get_rgba8(11, 11), AIR);
}

TEST(TerrainGenerator, ScrubStaysInItsRectangleButCountsNeighboursBeyond) {
    auto t = terrain_of(20, 20);
    fill_land(*t, 0, 0, 19, 4);  // a slab on top
    fill_land(*t, 8, 10, 8, 10);
    fill_land(*t, 15, 15, 15, 15);
    t->generator()._scrub_loose_pixels(5, 4, 10, 12, 3);
    EXPECT_FALSE(t->solid_px(8, 10));
    EXPECT_TRUE(t->solid_px(15, 15));  // outside the rectangle
    EXPECT_TRUE(t->solid_px(6, 4));    // slab row inside the rectangle has land neighbours outside it
    // Rectangles are clamped corner by corner.
    t->generator()._scrub_loose_pixels(-50, -50, 100, 100, 1);
    EXPECT_FALSE(t->solid_px(15, 15));
}

TEST(TerrainGenerator, CracksOneWideAreFilled) {
    auto t = terrain_of(12, 10);
    fill_land(*t, 0, 0, 2, 9);
    fill_land(*t, 4, 0, 5, 9);   // one-wide crack at x 3
    fill_land(*t, 8, 0, 11, 9);  // two-wide gap at x 6, 7
    t->generator()._scrub_vertical_image_streaks(12, 10);
    for (int y = 1; y <= 8; ++y) {
        EXPECT_EQ(t->image()->get_rgba8(3, y), DIRT) << y;
        EXPECT_FALSE(t->solid_px(6, y));
        EXPECT_FALSE(t->solid_px(7, y));
    }
    EXPECT_FALSE(t->solid_px(3, 0));  // edge rows are left alone
}

TEST(TerrainGenerator, LoneImageStreaksAreCleared) {
    auto t = terrain_of(10, 30);
    fill_land(*t, 4, 5, 4, 14);   // one pixel wide, 10 tall
    fill_land(*t, 0, 20, 9, 29);  // a solid slab
    t->generator()._scrub_vertical_image_streaks(10, 30);
    for (int y = 5; y <= 14; ++y) EXPECT_FALSE(t->solid_px(4, y));
    // Column 4 also passes through the slab, where land on both sides keeps it, so clearing the
    // thin run above must not wipe the whole column.
    EXPECT_TRUE(t->solid_px(4, 25));
}

TEST(TerrainGenerator, ClearingAStreakCanLeaveTheNextColumnAStreak) {
    // Column 4: land in rows 5..24, alone in rows 5..14 (10 of 20): a streak. Column 5: land in
    // rows 15..24 beside it, so none of its rows is alone until column 4 has gone.
    auto t = terrain_of(12, 30);
    fill_land(*t, 4, 5, 4, 24);
    fill_land(*t, 5, 15, 5, 24);
    // A single call has to clear both columns, so column 5 must be judged on the image after
    // column 4 has gone. A pass working from a copy taken at the start would leave column 5
    // standing.
    t->generator()._scrub_vertical_image_streaks(12, 30);
    EXPECT_EQ(land_count(*t), 0);
}

TEST(TerrainGenerator, SpawnFloorsFillDropsOfMoreThan42) {
    for (int drop : {42, 43}) {
        auto t = terrain_of(100, 160);
        fill_land(*t, 0, 50, 99, 159);
        // The shaft covers rows 50 to 50 + drop - 1, so its floor lies exactly drop rows below the
        // neighbouring surface at row 50.
        fill_land(*t, 11, 50, 11, 50 + drop - 1, AIR);  // a shaft in the left band
        t->generator()._finalize_playable_terrain_fast(100, 160);
        const int surface = t->_column_surface_y(11, 160);
        if (drop == 42) {
            // The floor at row 92 is 42 below the neighbour, which is not more than 42, so the
            // shaft is kept.
            EXPECT_EQ(surface, 92);
        } else {
            EXPECT_EQ(surface, 64);  // filled from 14 below the neighbour's surface
            EXPECT_EQ(t->image()->get_rgba8(11, 64), DIRT);
            EXPECT_FALSE(t->solid_px(11, 63));
        }
    }
}

TEST(TerrainGenerator, SpawnFloorsOnlyInTheBands) {
    auto t = terrain_of(100, 160);
    fill_land(*t, 0, 50, 99, 159);
    fill_land(*t, 50, 50, 50, 119, AIR);  // middle of the map
    t->generator()._pad_spawn_floors(100, 160);
    // This shaft is 70 rows deep, far over the limit, and survives because its column lies outside
    // both spawn bands.
    EXPECT_EQ(t->_column_surface_y(50, 160), 120);
}

// Left band column 11 with its ground at row 140; its right neighbour, column 12, holds a chunk
// high above the ground. The fill may only stand beside the neighbour's land.
TEST(TerrainGenerator, SpawnFloorsFillOnlyBesideTheHigherLand) {
    struct Case {
        const char* what;
        int chunk_top, chunk_bottom;  // rows of column 12's land above the ground
        int filled_from, filled_to;   // rows of column 11 that become land (none when from > to)
    };
    // The neighbour's top is row 40, 100 rows above the ground, so the drop qualifies each time
    // and filling would begin at 40 + 14 = 54. The first chunk ends at row 50 and gives nothing;
    // the second supports rows 54 to 60; the third runs on to the ground.
    const Case cases[] = {
        {"floating crumb shorter than 14 rows", 40, 50, 1, 0},
        {"overhang tip reaching 20 rows down", 40, 60, 54, 60},
        {"wall down to the ground", 40, 139, 54, 139},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = terrain_of(100, 160);
        fill_land(*t, 0, 140, 99, 159);
        fill_land(*t, 12, c.chunk_top, 12, c.chunk_bottom);
        t->generator()._pad_spawn_floors(100, 160);
        for (int y = 0; y < 140; ++y) {
            // A range of 1 to 0 is empty, so the first case expects air in all the rows above the
            // ground.
            const bool want = y >= c.filled_from && y <= c.filled_to;
            ASSERT_EQ(t->solid_px(11, y), want) << "row " << y;
            if (want) {
                EXPECT_TRUE(t->solid_px(12, y)) << "row " << y;
            }
        }
    }
}

TEST(TerrainGenerator, SuperellipsePowerHasAFloorOfTwo) {
    auto t = terrain_of(60, 40);
    t->generator()._fill_superellipse(30, 20, 10, 5, true, 1.0);
    // Points exactly on the edge belong to the shape: (40, 20) is one full horizontal radius from
    // the centre.
    EXPECT_TRUE(t->solid_px(40, 20));
    EXPECT_TRUE(t->solid_px(30, 15));
    EXPECT_FALSE(t->solid_px(37, 24));  // 0.7^2 + 0.8^2 > 1
    t->generator()._fill_superellipse(30, 20, 10, 5, true, 3.4);
    EXPECT_TRUE(t->solid_px(37, 24));  // 0.7^3.4 + 0.8^3.4 < 1
    EXPECT_EQ(t->image()->get_rgba8(37, 24), DIRT);
    // With the flag false the same shape is cut out of the land.
    t->generator()._fill_superellipse(30, 20, 4, 4, false);
    EXPECT_FALSE(t->solid_px(30, 20));
    const int before = land_count(*t);
    // A zero radius must leave the image as it was.
    t->generator()._fill_superellipse(5, 5, 0, 10, true);
    EXPECT_EQ(land_count(*t), before);
}

TEST(TerrainGenerator, SpawnLandLeftAloneAtFortyPercent) {
    // 600 wide: each side has 9 samples (every 18th column of 36..191 and 408..563).
    for (int dry : {4, 3}) {
        auto t = terrain_of(600, 300);
        t->water_line_y = 290;  // water cut at row 200
        for (int i = 0; i < dry; ++i) {
            fill_land(*t, 36 + 18 * i, 150, 36 + 18 * i, 299);
            fill_land(*t, 408 + 18 * i, 150, 408 + 18 * i, 299);
        }
        RandomNumberGenerator rng(5);
        // A copy of the state before the call; comparing states shows whether any random number
        // was drawn.
        const RandomNumberGenerator before(rng);
        const int land_before = land_count(*t);
        t->generator()._ensure_spawn_land_organic(600, 300, rng);
        // Four dry samples of nine are 0.44 and pass the 40% rule, so the step must neither paint
        // nor draw. Three are 0.33 and land is stamped. A draw in the passing case would shift all
        // later random choices.
        if (dry == 4) {
            EXPECT_EQ(rng.state(), before.state());
            EXPECT_EQ(land_count(*t), land_before);
        } else {
            EXPECT_NE(rng.state(), before.state());
            EXPECT_GT(land_count(*t), land_before + 2000);
        }
    }
}

TEST(TerrainGenerator, SeaSidesGetStampedLand) {
    auto t = terrain_of(1200, 400);
    t->water_line_y = 360;
    RandomNumberGenerator rng(12);
    t->generator()._ensure_spawn_land_organic(1200, 400, rng);
    int left = 0, right = 0, middle = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 1200; ++x) {
            if (!t->solid_px(x, y)) continue;
            if (x < 600) ++left;
            else ++right;
            if (x >= 500 && x < 700) ++middle;
            // 0.36 x 400 is 144, so no stamped pixel may lie above row 74.
            EXPECT_GE(y, int(0.36 * 400) - 70);
        }
    }
    EXPECT_GT(left, 5000);
    EXPECT_GT(right, 5000);
    EXPECT_EQ(middle, 0);
}

TEST(TerrainGenerator, WaterFitBounds) {
    struct Case {
        int land_top;
        int land_bottom;
        double water;
    };
    // 0.88 x 900 = 792; deepest + 24; never within 28 of the bottom.
    for (const Case& c : {Case{500, 520, 792.0}, Case{500, 800, 824.0}, Case{500, 880, 872.0}, Case{700, 720, 820.0}}) {
        auto t = terrain_of(400, 900);
        fill_land(*t, 0, c.land_top, 130, c.land_bottom);
        fill_land(*t, 270, c.land_top, 399, c.land_bottom);
        // If this column of land counted, 895 + 24 would push each case to the 872 cap.
        fill_land(*t, 180, 100, 200, 895);  // the middle is not looked at
        t->fit_water_to_land();
        EXPECT_EQ(t->water_line_y, c.water) << c.land_top << ".." << c.land_bottom;
    }
}

TEST(TerrainGenerator, WaterFitWithoutSpawnLandStampsFirst) {
    auto t = terrain_of(1200, 900);
    RandomNumberGenerator rng(3);
    t->generator()._fit_water_to_land(-1, -1, rng);
    EXPECT_GT(land_count(*t), 10000);
    // With a deepest value of 0 the sum is 24, so the minimum of 0.88 x 900 decides.
    EXPECT_EQ(t->water_line_y, 792.0);  // the deepest stays 0
}

TEST(TerrainGenerator, GrassAndOutline) {
    auto t = terrain_of(40, 40);
    fill_land(*t, 0, 10, 39, 39);
    fill_land(*t, 20, 3, 20, 9);  // a needle one pixel wide
    t->generator()._paint_exposed_grass_fast(40, 40);
    const Color tip = Color::from_rgba8(0x7d, 0xce, 0x45);
    const Color mid = Color::from_rgba8(0x4f, 0x9a, 0x2c);
    const Color root = Color::from_rgba8(0x8a, 0x5a, 0x30).lerp(mid, 0.25);
    // The pattern depends only on position, so it uses no random draws. It reduces to x and y
    // having the same remainder modulo 8; (2, 10) gives 7592, which divides evenly.
    auto sparkles = [](int x, int y) { return (911 * x + 577 * y) % 8 == 0; };
    int checked = 0;
    for (int x = 1; x < 39; ++x) {
        // The needle at x 20 changes the ground beside and under it, so these three columns are
        // left out.
        if (x >= 19 && x <= 21) continue;
        for (int d = 0; d < 5; ++d) {
            const int y = 10 + d;
            // From the surface down: two rows of tip, two of mid, one of root, then plain dirt in
            // the sixth. The sparkle lightens the first three rows only.
            Color want = d < 2 ? tip : (d < 4 ? mid : root);
            if (d < 3 && sparkles(x, y)) want = want.lightened(0.12);
            EXPECT_EQ(t->image()->get_rgba8(x, y), Rgba8::from_color(want)) << x << "," << y;
            ++checked;
        }
        EXPECT_EQ(t->image()->get_rgba8(x, 15), DIRT);
    }
    // 35 columns of 5 rows give 175 checks, so this fails if the loops ever skip most of the
    // surface.
    EXPECT_GT(checked, 100);
    EXPECT_EQ(t->image()->get_rgba8(20, 3), DIRT);  // the needle's tip has no ledge beside it

    const Rgba8 before = t->image()->get_rgba8(5, 10);
    t->generator()._paint_surface_outline(40, 40);
    EXPECT_EQ(t->image()->get_rgba8(5, 10), Rgba8::from_color(before.to_color().darkened(0.18)));
    // The outline darkens the top pixel and leaves the one below alone. (5, 11) is not a sparkle,
    // as 10902 leaves 6 modulo 8, so plain tip colour is expected.
    EXPECT_EQ(t->image()->get_rgba8(5, 11), Rgba8::from_color(tip));
    EXPECT_EQ(t->image()->get_rgba8(20, 3), DIRT);
}

TEST(TerrainGenerator, CaveFloorsGetGrassToo) {
    auto t = terrain_of(30, 40);
    fill_land(*t, 0, 5, 29, 39);
    fill_land(*t, 5, 15, 24, 24, AIR);
    t->generator()._paint_exposed_grass_fast(30, 40);
    const Rgba8 floor = t->image()->get_rgba8(10, 25);
    EXPECT_NE(floor, DIRT);
    // Green tells grass from soil: the tip has 206 and DIRT has 96. The chosen pixel is not a
    // sparkle, so its green is not lightened.
    EXPECT_EQ(floor.g, Rgba8::from_color(Color::from_rgba8(0x7d, 0xce, 0x45)).g);
}

// ----------------------------------------------------------------------------------------------
// Whole generation

TEST(TerrainGenerator, SameStateSameTerrain) {
    auto a = generated("cave_network", 77, 1200, 400);
    auto b = generated("cave_network", 77, 1200, 400);
    auto c = generated("cave_network", 78, 1200, 400);
    ASSERT_TRUE(a->has_image());
    EXPECT_EQ(a->image()->bytes(), b->image()->bytes());
    EXPECT_EQ(a->water_line_y, b->water_line_y);
    EXPECT_NE(a->image()->bytes(), c->image()->bytes());
}

// Bands of the work go to the workers in whatever order they come free; the bytes and
// the water line it fits must not depend on how many there are.
TEST(TerrainGenerator, AnyWorkerCountMakesTheSameBytes) {
    for (const char* layout : {"cave_network", "archipelago", "twin_shores"}) {
        SCOPED_TRACE(layout);
        // The run with one worker is the reference. Hashes are compared instead of the byte
        // vectors, so a mismatch prints two numbers.
        auto one = generated(layout, 5, 1800, 600, 1);
        ASSERT_TRUE(one->has_image());
        for (int workers : {2, 3, 8}) {
            SCOPED_TRACE(workers);
            auto many = generated(layout, 5, 1800, 600, workers);
            EXPECT_EQ(fnv1a64(many->image()->bytes()), fnv1a64(one->image()->bytes()));
            EXPECT_EQ(many->water_line_y, one->water_line_y);
        }
    }
}

TEST(TerrainGenerator, DrawsFromTheGameGenerator) {
    SceneTree tree;
    Game* game = tree.root().add_child(std::make_unique<Game>());
    auto owned = std::make_unique<PixelTerrain>();
    // Both flags are set before the node joins the tree, so that it does not build itself on
    // entry. Ownership then moves to the tree and in_tree is a plain pointer to the node.
    owned->auto_generate = false;
    owned->defer_ready_build = true;
    owned->layout_profile = MapLayouts::get_layout("deep_bay");
    PixelTerrain* in_tree = tree.root().add_child(std::move(owned));
    // Seeded after both nodes are in the tree, so any draws made while they entered cannot affect
    // the comparison.
    game->rng.set_seed(555);
    in_tree->generate_hills(600, 300);

    PixelTerrain alone;
    alone.layout_profile = MapLayouts::get_layout("deep_bay");
    RandomNumberGenerator rng(555);
    alone.generate_hills(600, 300, rng);
    ASSERT_TRUE(in_tree->has_image());
    EXPECT_EQ(in_tree->image()->bytes(), alone.image()->bytes());
    // Equal states after the run mean that both paths drew equally many numbers, which equal
    // images alone would not prove.
    EXPECT_EQ(game->rng.state(), rng.state());
}

TEST(TerrainGenerator, TerrainChangedIsRaised) {
    PixelTerrain t;
    int changed = 0;
    t.terrain_changed.connect([&] { ++changed; });
    RandomNumberGenerator rng(1);
    t.generate_hills(400, 200, rng);
    // Generation edits the image in many steps, but listeners must hear of it once.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(t.width(), 400);
}

TEST(TerrainGenerator, EditorTerrainAndSmallSizes) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{200, 100}, std::pair{64, 40}}) {
        PixelTerrain t;
        RandomNumberGenerator rng(9);
        t.generate_hills(w, h, rng);
        ASSERT_TRUE(t.has_image());
        EXPECT_EQ(t.width(), w);
        EXPECT_EQ(t.height(), h);
        // The water line stays at least 28 rows above the bottom at any size: at most 692 for
        // height 720 and at most 12 for height 40.
        EXPECT_LE(t.water_line_y, h - 28.0);
    }
    PixelTerrain none;
    RandomNumberGenerator rng(9);
    none.generate_hills(0, 100, rng);
    EXPECT_FALSE(none.has_image());
    // Four hundred million pixels must be refused without creating an image, just like the zero
    // width above.
    none.generate_hills(20000, 20000, rng);  // far past any world size
    EXPECT_FALSE(none.has_image());
}

TEST(TerrainGenerator, MatchTerrainHasDrySpawnSidesAndFittedWater) {
    auto t = generated("twin_shores", 5, 3600, 900);
    // For height 900 these are the two limits of the water fit: 0.88 x 900 = 792 and 900 - 28 =
    // 872.
    EXPECT_GE(t->water_line_y, 792.0);
    EXPECT_LE(t->water_line_y, 872.0);
    auto dry_columns = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; x += 10) {
            const int s = t->_column_surface_y(x, 900);
            // A surface of -1 means the column has no land, so it is ruled out before the height
            // test; otherwise it would pass as land far above the water.
            n += s >= 0 && s < t->water_line_y - 50;
        }
        return n;
    };
    // The sides are the outer 34% of the width on each end, 1224 of 3600 columns. Sampling every
    // tenth column gives 123 samples a side, of which more than 20 must be dry.
    EXPECT_GT(dry_columns(0, 1224), 20);
    EXPECT_GT(dry_columns(2376, 3600), 20);
    // twin_shores leaves a sea channel in the middle sixth.
    for (int x = 1530; x < 2070; x += 3) EXPECT_EQ(t->_column_surface_y(x, 900), -1) << x;
}

// Number of separate stretches of columns that hold land above the water.
int land_stretches(const PixelTerrain& t) {
    // A stretch is counted where it begins, so land touching either map edge is counted once
    // without special handling. Land at or below the water line counts as a gap, and a gap of one
    // column is enough to split a stretch.
    int stretches = 0;
    bool in = false;
    for (int x = 0; x < t.width(); ++x) {
        const int s = t._column_surface_y(x, t.height());
        const bool land = s >= 0 && s < t.water_line_y;
        if (land && !in) ++stretches;
        in = land;
    }
    return stretches;
}

TEST(TerrainGenerator, LayoutsReadAsTheirNames) {
    // These are lower limits, not exact counts, because caves, noise and floating blobs can break
    // one lobe into several stretches.
    EXPECT_GE(land_stretches(*generated("archipelago", 3, 3600, 900)), 4);
    EXPECT_GE(land_stretches(*generated("triple_isles", 3, 3600, 900)), 3);
    auto continent = generated("great_continent", 3, 3600, 900);
    EXPECT_GE(continent->_column_surface_y(1800, 900), 0);
}

// Pins of the generated bytes: any change to the generator, the noise or the generator's
// random mappings shows here. Regenerate with ZORPS_PRINT_TERRAIN_PINS=1.
struct Pin {
    // The pin rows are filled in by position, so the order of these fields must match both the
    // included rows and the printf format in HashPins.
    const char* layout;
    std::uint64_t seed;
    int w;
    int h;
    std::uint64_t hash;
    double water;
};

const Pin PINS[] = {
#include "terrain_generator_pins.inc"
};

TEST(TerrainGenerator, HashPins) {
    // The variable only has to exist; setting it to 0 also switches to printing.
    const bool print = std::getenv("ZORPS_PRINT_TERRAIN_PINS") != nullptr;
    std::size_t procedural_at_first_seed = 0;
    for (const Pin& p : PINS) {
        auto t = generated(p.layout, p.seed, p.w, p.h);
        const std::uint64_t h = fnv1a64(t->image()->bytes());
        if (print) {
            // Seventeen significant digits let a double be read back exactly, which the exact
            // comparison of the water line depends on.
            std::printf("    {\"%s\", %llu, %d, %d, 0x%016llxull, %.17g},\n", p.layout,
                        static_cast<unsigned long long>(p.seed), p.w, p.h, static_cast<unsigned long long>(h),
                        t->water_line_y);
            // When printing, the comparisons are skipped, so the test can pass while the stored
            // pins are out of date.
            continue;
        }
        EXPECT_EQ(h, p.hash) << p.layout << " seed " << p.seed;
        EXPECT_EQ(t->water_line_y, p.water) << p.layout << " seed " << p.seed;
        procedural_at_first_seed += p.seed == PINS[0].seed;
    }
    if (!print) {
        // Counts the pins that share the first pin's seed, so a row dropped or added at that seed
        // fails here even when all remaining hashes match.
        EXPECT_EQ(procedural_at_first_seed, 21u);
    }
}

}  // namespace
}  // namespace zorps
