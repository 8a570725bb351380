#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
