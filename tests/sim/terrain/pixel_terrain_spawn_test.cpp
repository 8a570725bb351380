#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/random.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/terrain/spawn_picker.hpp"
#include "tests/sim/terrain/pixel_terrain_fixture.hpp"

namespace zorps {
namespace {

using namespace terrain_test;
using Cand = SpawnPicker::SpawnCandidate;

constexpr int W = 3600;
constexpr int H = 900;
const int POCKETS[] = {500, 1100, 1700, 2300, 2900};

std::unique_ptr<PixelTerrain> terrain(Image img, double water = 620.0) {
    auto t = std::make_unique<PixelTerrain>();
    t->set_image(std::move(img));
    t->water_line_y = water;
    return t;
}

// Flat land from row 300, with five air pockets (rows 400..449, 60 wide) under it.
Image flat_with_caves() {
    Image img(W, H);
    fill(img, 0, 300, W, H - 300);
    for (int x : POCKETS) clear(img, x, 400, 60, 50);
    return img;
}

Image flat() {
    Image img(W, H);
    fill(img, 0, 300, W, H - 300);
    return img;
}

Image flooded() {
    Image img(W, H);
    fill(img, 0, 600, W, H - 600);
    return img;
}

int caves_in(const std::vector<SpawnSpot>& spots) {
    return static_cast<int>(std::count_if(spots.begin(), spots.end(), [](const SpawnSpot& s) { return s.cave; }));
}

TEST(PixelTerrainSpawn, NothingForNoCreaturesOrNoImage) {
    auto t = terrain(flat());
    RandomNumberGenerator rng(3);
    EXPECT_TRUE(t->pick_mixed_spawn_spots(0, rng).empty());
    EXPECT_TRUE(t->pick_mixed_spawn_spots(-2, rng).empty());
    EXPECT_TRUE(t->pick_exciting_spawn_xs(0, true, rng).empty());
    PixelTerrain none;
    EXPECT_TRUE(none.pick_mixed_spawn_spots(3, rng).empty());
    EXPECT_TRUE(none.pick_exciting_spawn_xs(3, false, rng).empty());
    EXPECT_FALSE(none.find_placeable_floor_at(100, 100));
}

TEST(PixelTerrainSpawn, CaveQuotaOfTheMixedPicker) {
    struct Case {
        int count;
        bool allow;
        double frac;
        int caves;
    };
    const Case cases[] = {
        {5, true, 0.4, 2}, {3, true, 0.4, 1}, {5, true, 0.9, 4}, {5, true, 1.0, 4},
        {5, false, 0.9, 0}, {5, true, 0.0, 0}, {4, true, -1.0, 0},
    };
    auto t = terrain(flat_with_caves());
    for (const Case& c : cases) {
        for (std::uint64_t seed : {1u, 7u, 42u}) {
            RandomNumberGenerator rng(seed);
            const auto spots = t->pick_mixed_spawn_spots(c.count, rng, c.allow, c.frac, 0.0);
            ASSERT_EQ(static_cast<int>(spots.size()), c.count);
            EXPECT_EQ(caves_in(spots), c.caves) << c.count << " " << c.frac << " seed " << seed;
            for (const SpawnSpot& s : spots) {
                EXPECT_DOUBLE_EQ(s.y, s.cave ? 450.0 : 300.0);
                EXPECT_GE(s.x, 90.0);
                EXPECT_LT(s.x, W - 90.0);
            }
        }
    }
}

TEST(PixelTerrainSpawn, MixedPickerKeepsSpotsApartAndRepeatsForTheSameState) {
    auto t = terrain(flat_with_caves());
    RandomNumberGenerator a(11), b(11);
    const auto first = t->pick_mixed_spawn_spots(6, a, true, 0.4, 0.25);
    const auto again = t->pick_mixed_spawn_spots(6, b, true, 0.4, 0.25);
    EXPECT_EQ(first, again);
    EXPECT_EQ(a.state(), b.state());
    // spacing = 3600 / 6 * 0.42 = 252
    for (std::size_t i = 0; i < first.size(); ++i) {
        for (std::size_t j = i + 1; j < first.size(); ++j) {
            const double dx = std::abs(first[i].x - first[j].x), dy = std::abs(first[i].y - first[j].y);
            EXPECT_FALSE((dx < 252 && dy < 90) || dx < 0.45 * 252) << i << " " << j;
        }
    }
}

TEST(PixelTerrainSpawn, MixedPickerDrawOrder) {
    auto t = terrain(flat_with_caves());
    // 855 surface columns (90, 94, ... 3506), 60 cave floors (12 columns a pocket), and a shuffle
    // of 5 picks draws 4 more.
    ScriptedRandom caves;
    EXPECT_EQ(t->pick_mixed_spawn_spots(5, caves, true, 0.4).size(), 5u);
    EXPECT_EQ(caves.draws, 855 + 60 + 4);
    ScriptedRandom surface;
    EXPECT_EQ(t->pick_mixed_spawn_spots(5, surface, false).size(), 5u);
    EXPECT_EQ(surface.draws, 855 + 4);

    // One narrow plateau: one pick, then two fill-up spots of two draws each.
    Image img = flooded();
    fill(img, 1000, 300, 20, 300);
    auto plateau = terrain(img);
    ScriptedRandom fills;
    const auto spots = plateau->pick_mixed_spawn_spots(3, fills, false);
    ASSERT_EQ(spots.size(), 3u);
    EXPECT_EQ(fills.draws, 5 + 0 + 2 * 2);
    EXPECT_GE(spots[0].x, 1000.0);
    EXPECT_LT(spots[0].x, 1020.0);
    EXPECT_DOUBLE_EQ(spots[0].y, 300.0);
    // Draws of 0.5: x = 120 + 0.5 * 3360 = 1800, searching left; nothing dry within reach.
    EXPECT_EQ(spots[1], (SpawnSpot{1800.0, 540.0, false}));
    EXPECT_EQ(spots[2], spots[1]);
}

TEST(PixelTerrainSpawn, FloodedMapFallsBackToEvenlySpreadDryColumns) {
    auto t = terrain(flooded());
    ScriptedRandom rng;
    auto one = t->pick_mixed_spawn_spots(1, rng);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (SpawnSpot{120.0, 540.0, false}));
    auto three = t->pick_mixed_spawn_spots(3, rng);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_DOUBLE_EQ(three[0].x, 120.0);
    EXPECT_DOUBLE_EQ(three[1].x, 1800.0);
    EXPECT_DOUBLE_EQ(three[2].x, 3480.0);
    EXPECT_EQ(rng.draws, 0);
    // A dry column near a spread point is found by the search.
    Image img = flooded();
    fill(img, 1830, 350, 10, 300);
    auto dry = terrain(img);
    auto spots = dry->pick_mixed_spawn_spots(3, rng, false);
    // The island gives candidates now, so the picker runs normally and finds it.
    EXPECT_TRUE(std::any_of(spots.begin(), spots.end(), [](const SpawnSpot& s) { return s.x >= 1830 && s.x < 1840; }));
}

TEST(PixelTerrainSpawn, SpacingRule) {
    struct Case {
        double dx, dy, spacing;
        bool both;
    };
    const Case cases[] = {
        {150, 100, 300, true},   // |dy| >= 90 and |dx| >= 135
        {60, 100, 300, false},   // closer than 0.45 x spacing
        {150, 80, 300, false},   // within spacing and less than 90 rows apart
        {300, 0, 300, true},
        {0, 0, 0, true},         // no spacing at all
    };
    for (const Case& c : cases) {
        std::vector<Cand> picked;
        const std::vector<Cand> pool{{1000, 300, 1, false, 0}, {1000 + c.dx, 300 + c.dy, 0.5, false, 0}};
        SpawnPicker::_pick_spaced(picked, pool, 2, c.spacing);
        EXPECT_EQ(picked.size(), c.both ? 2u : 1u) << c.dx << " " << c.dy;
    }
    std::vector<Cand> picked;
    const std::vector<Cand> pool{{0, 0, 1, false, 0}, {500, 0, 1, false, 0}, {1000, 0, 1, false, 0}};
    SpawnPicker::_pick_spaced(picked, pool, 2, 100);
    EXPECT_EQ(picked.size(), 2u);  // stops at `want`
    SpawnPicker::_pick_spaced(picked, pool, 5, 100);
    EXPECT_EQ(picked.size(), 3u);  // an already picked candidate refuses itself
    SpawnPicker::_pick_spaced(picked, pool, 0, 0);
    EXPECT_EQ(picked.size(), 3u);
}

TEST(PixelTerrainSpawn, DramaTrimKeepsTheBest) {
    struct Case {
        int n;
        double bias;
        int keep;
    };
    const Case cases[] = {{40, 0.55, 18}, {4, 0.55, 4}, {5, 0.55, 3}, {40, 0.05, 40}, {40, 0.0, 40},
                          {40, 0.9, 10},  {40, 0.1, 36}, {2, 0.75, 2}};
    for (const Case& c : cases) EXPECT_EQ(SpawnPicker::_drama_keep_count(c.n, c.bias), c.keep) << c.n << " " << c.bias;
}

TEST(PixelTerrainSpawn, RangeRule) {
    const std::vector<Cand> cands{{100, 0, 5, false, 0}, {140, 0, 9, false, 0}, {180, 0, 9, false, 0}, {220, 0, 20, false, 0}};
    EXPECT_DOUBLE_EQ(SpawnPicker::_best_spawn_in_range(cands, 100, 200, {}, 0), 140.0);  // a tie: smaller x
    EXPECT_DOUBLE_EQ(SpawnPicker::_best_spawn_in_range(cands, 200, 100, {}, 0), 140.0);  // reversed bounds
    EXPECT_DOUBLE_EQ(SpawnPicker::_best_spawn_in_range(cands, 100, 220, {}, 0), 220.0);
    EXPECT_DOUBLE_EQ(SpawnPicker::_best_spawn_in_range(cands, 100, 200, {150}, 20), 180.0);
    EXPECT_TRUE(std::isinf(SpawnPicker::_best_spawn_in_range(cands, 300, 400, {}, 0)));
    EXPECT_TRUE(std::isinf(SpawnPicker::_best_spawn_in_range(cands, 100, 220, {160}, 100)));
}

TEST(PixelTerrainSpawn, DramaScoreRunsFromMinus30To365) {
    Image img(W, H);
    fill(img, 0, 300, W, H - 300);
    fill(img, 700, 200, 8, 100);   // a spike: peak, drop, steps and height all at their best
    clear(img, 1500, 300, 40, 300);  // a pit 40 wide down to row 600
    auto t = terrain(img);
    EXPECT_DOUBLE_EQ(SpawnPicker(*t)._spawn_drama_score(703, 200, H), 365.0);
    EXPECT_DOUBLE_EQ(SpawnPicker(*t)._spawn_drama_score(1520, 600, H), -30.0);
    EXPECT_DOUBLE_EQ(SpawnPicker(*t)._spawn_drama_score(2500, 300, H), 40.0 + 55.0);  // flat, high over the water
    // Near the water: the height term bottoms at -20.
    t->water_line_y = 310;
    EXPECT_DOUBLE_EQ(SpawnPicker(*t)._spawn_drama_score(2500, 300, H), 20.0);
}

TEST(PixelTerrainSpawn, SidePickerZonesAndDrawOrder) {
    auto t = terrain(flat());
    // Left band 100..1200: 276 candidates, one clump draw (refused).
    std::vector<std::uint32_t> script(276, 1u << 31);
    script.push_back(0xFFFFFFFFu);
    ScriptedRandom refuse(script);
    EXPECT_EQ(t->pick_exciting_spawn_xs(3, false, refuse), (std::vector<float>{100, 468, 836}));
    EXPECT_EQ(refuse.draws, 277);
    // A clump allowed in zone 0: the pick of zone 1 sits 24 px from zone 0's.
    script.back() = 0;
    script.push_back(0);
    ScriptedRandom clump(script);
    EXPECT_EQ(t->pick_exciting_spawn_xs(3, false, clump), (std::vector<float>{100, 124, 836}));
    EXPECT_EQ(clump.draws, 278);
    // Two creatures: no clump draws at all.
    ScriptedRandom two;
    EXPECT_EQ(t->pick_exciting_spawn_xs(2, false, two).size(), 2u);
    EXPECT_EQ(two.draws, 276);
    // The right band 2400..3500 lists its outermost column first.
    std::vector<std::uint32_t> rs(276, 1u << 31);
    rs.push_back(0xFFFFFFFFu);
    ScriptedRandom r(rs);
    EXPECT_EQ(t->pick_exciting_spawn_xs(3, true, r), (std::vector<float>{3136, 2768, 2400}));
}

TEST(PixelTerrainSpawn, SidePickerForOneTakesTheBestOfTheBand) {
    Image img = flat();
    fill(img, 700, 200, 8, 100);
    fill(img, 3000, 250, 8, 50);
    auto t = terrain(img);
    ScriptedRandom rng;
    EXPECT_EQ(t->pick_exciting_spawn_xs(1, false, rng), (std::vector<float>{700}));
    EXPECT_EQ(t->pick_exciting_spawn_xs(1, true, rng), (std::vector<float>{3000}));
    RandomNumberGenerator seeded(5);
    for (int n = 1; n <= 6; ++n) {
        const auto left = t->pick_exciting_spawn_xs(n, false, seeded);
        const auto right = t->pick_exciting_spawn_xs(n, true, seeded);
        ASSERT_EQ(static_cast<int>(left.size()), n);
        ASSERT_EQ(static_cast<int>(right.size()), n);
        EXPECT_TRUE(std::is_sorted(left.begin(), left.end()));
        EXPECT_TRUE(std::is_sorted(right.rbegin(), right.rend()));
        for (float x : left) EXPECT_TRUE(x >= 100 && x <= 1200) << x;
        for (float x : right) EXPECT_TRUE(x >= 2400 && x <= 3500) << x;
    }
}

TEST(PixelTerrainSpawn, SidePickerWithoutCandidatesSpreadsOverTheBand) {
    auto t = terrain(flooded());
    ScriptedRandom rng;
    EXPECT_EQ(t->pick_exciting_spawn_xs(2, false, rng), (std::vector<float>{100, 1200}));
    EXPECT_EQ(t->pick_exciting_spawn_xs(2, true, rng), (std::vector<float>{2400, 3500}));
    EXPECT_EQ(t->pick_exciting_spawn_xs(1, true, rng), (std::vector<float>{2400}));
    EXPECT_EQ(rng.draws, 0);
}

TEST(PixelTerrainSpawn, PlaceableFloor) {
    Image img(400, H);
    fill(img, 0, 300, 400, H - 300);
    clear(img, 0, 400, 400, 50);    // a cave from row 400; its floor is row 450
    fill(img, 200, 0, 200, H);      // right half: solid, ...
    clear(img, 200, 0, 200, 580);   // ... with land only at 580, within 50 px of the water
    auto t = terrain(img, 620.0);
    auto cave = t->find_placeable_floor_at(100.2, 440);
    ASSERT_TRUE(cave);
    EXPECT_EQ(*cave, (SpawnSpot{100.0, 450.0, true}));
    auto top = t->find_placeable_floor_at(100, 310);
    ASSERT_TRUE(top);
    EXPECT_EQ(*top, (SpawnSpot{100.0, 300.0, false}));
    auto tie = t->find_placeable_floor_at(100, 375);  // 75 from both: the upper
    ASSERT_TRUE(tie);
    EXPECT_DOUBLE_EQ(tie->y, 300.0);
    EXPECT_FALSE(t->find_placeable_floor_at(300, 580));
    auto edge = t->find_placeable_floor_at(-50, 300);  // clamped to column 8
    ASSERT_TRUE(edge);
    EXPECT_DOUBLE_EQ(edge->x, 8.0);
}

TEST(PixelTerrainSpawn, PlaceableFloorBelowTheTopBandCountsWithoutARoof) {
    // Both columns: a thin lid (the skyline) over a short gap, then ground to the bottom. The
    // floor under the lid is neither the surface, nor roofed (the lid is closer than 21 rows),
    // nor buried (it lies within 14 rows of the skyline).
    Image img(100, H);
    fill(img, 10, 100, 1, 2);   // column 10: lid at 100..101,
    fill(img, 10, 110, 1, H - 110);  // floor at 110
    fill(img, 50, 8, 1, 2);     // column 50: lid at 8..9,
    fill(img, 50, 20, 1, H - 20);    // floor at 20, inside the top band
    auto t = terrain(img, 620.0);
    auto deep = t->find_placeable_floor_at(10, 112);
    ASSERT_TRUE(deep);
    EXPECT_EQ(*deep, (SpawnSpot{10.0, 110.0, true}));
    auto lid = t->find_placeable_floor_at(10, 95);
    ASSERT_TRUE(lid);
    EXPECT_EQ(*lid, (SpawnSpot{10.0, 100.0, false}));
    EXPECT_FALSE(t->find_placeable_floor_at(50, 20));
}

}  // namespace
}  // namespace zorps

namespace zorps {
namespace {

TEST(PixelTerrainSpawnSmallMaps, ReversedMarginsStillGiveExactlyCountSpots) {
    // On maps narrower than the pickers' margins the bands, clamps and draws run reversed.
    for (const int w : {60, 150, 230, 400}) {
        Image img(w, 300);
        terrain_test::fill(img, 0, 150, w, 150);
        auto t = std::make_unique<PixelTerrain>();
        t->set_image(img);
        t->water_line_y = 280;
        RandomNumberGenerator a(9), b(9);
        const auto spots = t->pick_mixed_spawn_spots(4, a, true, 0.5, 0.3);
        EXPECT_EQ(spots, t->pick_mixed_spawn_spots(4, b, true, 0.5, 0.3)) << w;
        ASSERT_EQ(spots.size(), 4u) << w;
        for (const SpawnSpot& s : spots) {
            EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y)) << w;
            EXPECT_GE(s.x, 0.0) << w;
            EXPECT_LT(s.x, w) << w;
        }
        for (const bool right : {false, true}) {
            const auto xs = t->pick_exciting_spawn_xs(3, right, a);
            ASSERT_EQ(xs.size(), 3u) << w;
            for (float x : xs) EXPECT_TRUE(std::isfinite(x)) << w;
        }
    }
}

}  // namespace
}  // namespace zorps
