#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "sim/terrain/pixel_terrain.hpp"
#include "tests/sim/terrain/pixel_terrain_fixture.hpp"

namespace zorps {
namespace {

using namespace terrain_test;

std::unique_ptr<PixelTerrain> with_image(Image img, double water = 620.0) {
    auto t = std::make_unique<PixelTerrain>();
    t->set_image(std::move(img));
    t->water_line_y = water;
    return t;
}

TEST(PixelTerrainQueries, SolidityIsAlphaOfAtLeast128AndAirOutside) {
    Image img(8, 8);
    put(img, 1, 1, {0, 0, 0, 127});
    put(img, 2, 1, {0, 0, 0, 128});
    put(img, 0, 0);
    auto t_p = with_image(img);
    PixelTerrain& t = *t_p;
    EXPECT_FALSE(t.is_solid({1.5, 1.5}));
    EXPECT_TRUE(t.is_solid({2.0, 1.0}));
    EXPECT_TRUE(t.is_solid({2.99, 1.99}));
    EXPECT_TRUE(t.is_solid({0.0, 0.0}));
    EXPECT_FALSE(t.is_solid({-0.5, 0.5}));  // column -1
    EXPECT_FALSE(t.is_solid({8.0, 0.0}));
    EXPECT_FALSE(t.is_solid({NAN, 0.0}));
    EXPECT_FALSE(t.is_solid({0.0, INFINITY}));
    PixelTerrain none;
    EXPECT_FALSE(none.is_solid({0, 0}));
    EXPECT_FALSE(none.is_strike_solid({0, 0}));
}

TEST(PixelTerrainQueries, StrikeSolidNeedsTwoSolidNeighboursInItsBlock) {
    struct Case {
        std::vector<std::pair<int, int>> neighbours;
        bool strike;
    };
    const Case cases[] = {
        {{}, false},
        {{{1, 0}}, false},
        {{{1, 0}, {-2, 2}}, true},
        {{{2, 2}, {-2, -2}}, true},
        {{{3, 0}, {0, 3}}, false},  // outside the 5 x 5 block
    };
    for (const Case& c : cases) {
        Image img(20, 20);
        put(img, 10, 10);
        for (auto [dx, dy] : c.neighbours) put(img, 10 + dx, 10 + dy);
        auto t_p = with_image(img);
    PixelTerrain& t = *t_p;
        EXPECT_EQ(t.is_strike_solid({10.5, 10.5}), c.strike) << c.neighbours.size();
        EXPECT_TRUE(t.is_solid({10.5, 10.5}));
    }
    Image img(20, 20);
    fill(img, 0, 0, 20, 20);
    clear(img, 10, 10, 1, 1);
    auto t_p = with_image(img);
    PixelTerrain& t = *t_p;
    EXPECT_FALSE(t.is_strike_solid({10.5, 10.5}));  // the point itself must be solid
}

TEST(PixelTerrainQueries, ColumnSurfaceAndFloors) {
    Image img(10, 200);
    fill(img, 3, 0, 1, 51);   // column 3: solid rows 0..50
    put(img, 3, 100);         // and a floor pixel at row 100
    fill(img, 5, 0, 1, 40);   // column 5: one run from row 0
    fill(img, 6, 60, 1, 10);  // column 6: run 60..69
    auto t_p = with_image(img, 150.0);
    PixelTerrain& t = *t_p;
    EXPECT_EQ(t._column_surface_y(3, 200), 0);
    EXPECT_DOUBLE_EQ(t.surface_y_at(3.7), 100.0);
    EXPECT_DOUBLE_EQ(t.surface_y_at(5), 0.0);
    EXPECT_DOUBLE_EQ(t.surface_y_at(6), 60.0);
    EXPECT_EQ(t._column_surface_y(6, 200), 60);
    EXPECT_EQ(t._column_surface_y(6, 60), -1);  // rows 0..59 only
    // An empty column.
    EXPECT_EQ(t._column_surface_y(1, 200), -1);
    EXPECT_DOUBLE_EQ(t.surface_y_at(1), 150.0);
    EXPECT_DOUBLE_EQ(t.floor_y_near(1, 40), 150.0);
    EXPECT_DOUBLE_EQ(t.spawn_y_at(1), 150.0 - 80.0);
    EXPECT_TRUE(t.has_headroom({1, 100}));
    // Out of range columns.
    EXPECT_EQ(t._column_surface_y(-1, 200), -1);
    EXPECT_EQ(t._column_surface_y(10, 200), -1);
    // The column queries clamp: x = -0.5 reads column 0 (empty here), x = 99 column 9.
    EXPECT_DOUBLE_EQ(t.floor_y_near(-0.5, 10), 150.0);
    PixelTerrain none;
    none.water_line_y = 321;
    EXPECT_EQ(none._column_surface_y(0, 10), -1);
    EXPECT_DOUBLE_EQ(none.floor_y_near(0, 0), 321.0);
    EXPECT_DOUBLE_EQ(none.surface_y_at(0), 321.0);
    EXPECT_DOUBLE_EQ(none.spawn_y_at(0), 281.0);
    EXPECT_FALSE(none.has_headroom({0, 0}));
    EXPECT_DOUBLE_EQ(none.find_dry_spawn_x(77.5, true), 77.5);
}

TEST(PixelTerrainQueries, FloorNearPrefersTheNearestAndTheUpperOnATie) {
    Image img(4, 300);
    put(img, 0, 100);
    put(img, 0, 140);
    fill(img, 1, 0, 1, 51);  // no floor pixel: solid 0..50 only
    auto t_p = with_image(img);
    PixelTerrain& t = *t_p;
    EXPECT_DOUBLE_EQ(t.floor_y_near(0, 120), 100.0);  // 20 up, 20 down: the upper
    EXPECT_DOUBLE_EQ(t.floor_y_near(0, 121), 140.0);
    EXPECT_DOUBLE_EQ(t.floor_y_near(0, 0, true), 100.0);
    EXPECT_DOUBLE_EQ(t.floor_y_near(0, 5000), 140.0);  // preferred row clamped
    // No floor pixel: the first solid at or below the row, else at or above it.
    EXPECT_DOUBLE_EQ(t.floor_y_near(1, 20), 20.0);
    EXPECT_DOUBLE_EQ(t.floor_y_near(1, 80), 50.0);
    EXPECT_DOUBLE_EQ(t.floor_y_near(-0.5, 120), 100.0);  // column 0
    EXPECT_DOUBLE_EQ(t.floor_y_near(NAN, NAN), t.floor_y_near(0, 0));
}

// Every column shape against the plain reading of the rule: of all floor pixels (solid under
// air, row 0 never) the nearest, the upper on a tie; with none, the first solid pixel at or
// below the row, else the nearest above it, else the water line.
TEST(PixelTerrainQueries, FloorNearAnswersTheRuleForEveryColumnAndRow) {
    constexpr int W = 48, H = 40;
    Image img(W, H);
    RandomNumberGenerator rng(20270101);
    for (int x = 0; x < W; ++x) {
        // Runs of every length from every row, including a column solid from the top and an empty one.
        const int runs = x == 0 ? 0 : x == 1 ? -1 : rng.randi_range(1, 4);
        if (runs < 0) fill(img, x, 0, 1, rng.randi_range(1, H));
        for (int r = 0; r < runs; ++r) fill(img, x, rng.randi_range(0, H - 1), 1, rng.randi_range(1, 6));
    }
    auto t_p = with_image(img, 777.0);
    const PixelTerrain& t = *t_p;
    const auto solid = [&](int x, int y) { return img.alpha_at(x, y) >= 128; };
    for (int x = 0; x < W; ++x) {
        for (int pref = -2; pref < H + 2; ++pref) {
            const int row = std::clamp(pref, 0, H - 1);
            double want = t.water_line_y;
            int best = -1;
            for (int y = 1; y < H; ++y)
                if (solid(x, y) && !solid(x, y - 1) && (best < 0 || std::abs(y - row) < std::abs(best - row))) best = y;
            if (best >= 0) {
                want = best;
            } else {
                int below = -1, above = -1;
                for (int y = row; y < H && below < 0; ++y)
                    if (solid(x, y)) below = y;
                for (int y = row; y >= 0 && above < 0; --y)
                    if (solid(x, y)) above = y;
                want = below >= 0 ? below : above >= 0 ? above : t.water_line_y;
            }
            ASSERT_DOUBLE_EQ(t.floor_y_near(x + 0.5, pref + 0.25), want) << "column " << x << ", row " << pref;
        }
    }
}

// The banded question answers as the whole one does, for bands on both sides, around the row,
// far off, empty, reaching past the image and holding the water line.
TEST(PixelTerrainQueries, FloorNearWithinABandIsTheWholeAnswerWhenItFallsInside) {
    constexpr int W = 40, H = 48;
    Image img(W, H);
    RandomNumberGenerator rng(7);
    for (int x = 2; x < W; ++x)
        for (int r = rng.randi_range(0, 3); r > 0; --r) fill(img, x, rng.randi_range(0, H - 1), 1, rng.randi_range(1, 8));
    fill(img, 1, 0, 1, 9);  // one column solid from the top only; column 0 stays empty
    for (const double water : {30.0, 300.0}) {
        auto t_p = with_image(img, water);
        const PixelTerrain& t = *t_p;
        const std::pair<double, double> bands[] = {{-5, 13}, {-13, 1}, {0, 0}, {2.5, 9.5}, {-30, -20},
                                                   {20, 40}, {-100, 100}, {6, 5}, {-1e12, 1e12}};
        for (int x = 0; x < W; ++x) {
            for (int pref = -1; pref <= H; ++pref) {
                const double from = pref + 0.5;
                const double whole = t.floor_y_near(x, from);
                for (const auto& [below, above] : bands) {
                    const double lo = from + below, hi = from + above;
                    const std::optional<double> got = t.floor_y_near_within(x, from, lo, hi);
                    const bool inside = whole >= lo && whole <= hi;
                    ASSERT_EQ(got.has_value(), inside) << "column " << x << ", row " << pref << ", band " << lo << ".." << hi;
                    if (inside) {
                        EXPECT_DOUBLE_EQ(*got, whole);
                    }
                }
            }
        }
        EXPECT_FALSE(t.floor_y_near_within(3, 10, NAN, 20).has_value());
    }
    PixelTerrain none;
    none.water_line_y = 50;
    EXPECT_EQ(none.floor_y_near_within(0, 0, 40, 60), std::optional<double>(50.0));
    EXPECT_FALSE(none.floor_y_near_within(0, 0, 0, 40).has_value());
}

TEST(PixelTerrainQueries, HeadroomCountsThePointsRowAndStopsAtTheTop) {
    Image img(4, 100);
    put(img, 0, 30);
    auto t_p = with_image(img);
    PixelTerrain& t = *t_p;
    EXPECT_TRUE(t.has_headroom({0, 5}));     // rows 5..0 only
    EXPECT_TRUE(t.has_headroom({0, 58}));    // rows 58..31
    EXPECT_FALSE(t.has_headroom({0, 57}));   // reaches row 30
    EXPECT_FALSE(t.has_headroom({0, 30}));   // its own row
    EXPECT_TRUE(t.has_headroom({0, 57}, 27));
    EXPECT_FALSE(t.has_headroom({-0.5, 40}));  // column 0
    EXPECT_TRUE(t.has_headroom({0, 40}, 0));
    put(img, 1, 0);
    t.set_image(img);
    EXPECT_FALSE(t.has_headroom({1, 5}));
}

TEST(PixelTerrainQueries, SpawnHeightSkipsLowCeilings) {
    Image img(6, 700);
    // Column 0: a ledge at 200 under an overhang hanging from the top down to row 180, then open
    // ground at 300.
    fill(img, 0, 0, 1, 181);
    fill(img, 0, 200, 1, 20);
    fill(img, 0, 300, 1, 400);
    // Column 1: only low-ceiling floors above the water limit, first floor pixel at 150.
    put(img, 1, 140);
    fill(img, 1, 150, 1, 20);
    fill(img, 1, 590, 1, 110);
    // Column 2: a floor near the top counts (rows above 0 are air).
    fill(img, 2, 10, 1, 20);
    // Column 3: land only in the water.
    fill(img, 3, 605, 1, 95);
    auto t_p = with_image(img, 620.0);
    PixelTerrain& t = *t_p;
    EXPECT_DOUBLE_EQ(t.spawn_y_at(0), 300.0);
    EXPECT_DOUBLE_EQ(t.spawn_y_at(1), 140.0);  // fallback: the first floor pixel
    EXPECT_DOUBLE_EQ(t.spawn_y_at(2), 10.0);
    EXPECT_DOUBLE_EQ(t.spawn_y_at(3), 540.0);
    EXPECT_DOUBLE_EQ(t.spawn_y_at(-40), 300.0);  // clamped to column 0
}

TEST(PixelTerrainQueries, DrySpawnColumnStaysInsideTheMarginsOrGivesThePreferredColumn) {
    Image img(1000, 700);
    fill(img, 0, 610, 1000, 90);  // flooded everywhere
    auto flooded_p = with_image(img, 620.0);
    PixelTerrain& flooded = *flooded_p;
    EXPECT_DOUBLE_EQ(flooded.find_dry_spawn_x(12.25, true), 12.25);
    EXPECT_DOUBLE_EQ(flooded.find_dry_spawn_x(990.0, false), 990.0);

    fill(img, 700, 400, 20, 300);  // one dry pillar
    auto t_p = with_image(img, 620.0);
    PixelTerrain& t = *t_p;
    const double right = t.find_dry_spawn_x(500.0, true);
    EXPECT_GE(right, 700.0);
    EXPECT_LT(right, 720.0);
    EXPECT_DOUBLE_EQ(std::fmod(right - 500.0, 6.0), 0.0);
    // Searching left first finds nothing there within 414 px, then the other way.
    EXPECT_DOUBLE_EQ(t.find_dry_spawn_x(500.0, false), right);
    // Never outside [40, width - 40].
    fill(img, 0, 300, 30, 400);
    fill(img, 975, 300, 25, 400);
    auto edges_p = with_image(img, 620.0);
    PixelTerrain& edges = *edges_p;
    // The dry strip at columns 0..29 lies outside the margin, and nothing else is in reach.
    EXPECT_DOUBLE_EQ(edges.find_dry_spawn_x(0.0, false), 0.0);
    EXPECT_DOUBLE_EQ(edges.find_dry_spawn_x(995.0, true), 714.0);  // 960, 954, ... back to the pillar
    for (double pref : {-500.0, 0.0, 10.0, 995.0, 5000.0}) {
        const double x = edges.find_dry_spawn_x(pref, pref < 500);
        if (x != pref) {
            EXPECT_GE(x, 40.0);
            EXPECT_LE(x, 960.0);
        }
    }
}

TEST(PixelTerrainQueries, DrySpawnSearchesTheAskedWayFirstThenTheOther) {
    Image img(1000, 700);
    fill(img, 602, 400, 4, 300);  // dry, 102 px to the right of 500
    fill(img, 302, 450, 4, 250);  // dry, 198 px to the left
    auto t_p = with_image(img, 620.0);
    PixelTerrain& t = *t_p;
    EXPECT_DOUBLE_EQ(t.find_dry_spawn_x(500.0, true), 602.0);
    EXPECT_DOUBLE_EQ(t.find_dry_spawn_x(500.0, false), 302.0);
    clear(img, 602, 400, 4, 300);
    auto left_p = with_image(img, 620.0);
    EXPECT_DOUBLE_EQ(left_p->find_dry_spawn_x(500.0, true), 302.0);  // nothing right: the left pass
}

TEST(PixelTerrainQueries, NarrowMapsCollapseTheMarginClampOntoTheMiddle) {
    Image img(60, 100);
    fill(img, 0, 50, 60, 50);
    auto t_p = with_image(img, 200.0);
    PixelTerrain& t = *t_p;
    // Columns 40 and 20 are reversed margins: the search uses the middle, column 30.
    EXPECT_DOUBLE_EQ(t.find_dry_spawn_x(5.0, true), 30.0);
    EXPECT_DOUBLE_EQ(t.find_dry_spawn_x(59.0, false), 30.0);
}

TEST(PixelTerrainQueries, SpawnBands) {
    EXPECT_TRUE(PixelTerrain::_in_spawn_band_x(1223, 3600));
    EXPECT_FALSE(PixelTerrain::_in_spawn_band_x(1224, 3600));
    EXPECT_FALSE(PixelTerrain::_in_spawn_band_x(2376, 3600));
    EXPECT_TRUE(PixelTerrain::_in_spawn_band_x(2377, 3600));
}

}  // namespace
}  // namespace zorps
