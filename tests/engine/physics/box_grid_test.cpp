/*
 * Compares the grid with plain loops over the same boxes, for area queries and for segment walks,
 * then checks rebuilding and extreme input. The grid hands out box indices as candidates, and the
 * caller does the exact test. Fixed seeds make the random cases repeat from run to run.
 */
#include "engine/physics/box_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/physics/geometry.hpp"

namespace zorps::physics {
namespace {

// Boxes start within 1000 by 400 and measure 1 to 120 by 0.3 to 36. Braces evaluate their values
// left to right, so a seed gives the same boxes each time.
std::vector<Rect2> random_boxes(unsigned seed, int n) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> pos(0.0, 1000.0), size(1.0, 120.0);
    std::vector<Rect2> out;
    for (int i = 0; i < n; ++i) out.push_back({pos(gen), pos(gen) * 0.4, size(gen), size(gen) * 0.3});
    return out;
}

TEST(BoxGrid, QueryVisitsEveryOverlappingBoxExactlyOnce) {
    BoxGrid grid;
    const auto boxes = random_boxes(7, 400);
    // Many boxes are wider than 32, so they span several cells and could be met more than once in
    // a query.
    grid.build(boxes, 32.0);
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> pos(-50.0, 1050.0), size(0.0, 200.0);
    for (int q = 0; q < 200; ++q) {
        const Rect2 area{pos(gen), pos(gen) * 0.4, size(gen), size(gen)};
        std::multiset<std::uint32_t> seen;
        grid.query(area, [&](std::uint32_t i) { seen.insert(i); });
        for (std::uint32_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].intersects(area)) {
                EXPECT_EQ(seen.count(i), 1u) << "query " << q << " box " << i;
            } else {
                // A box that only shares a cell with the area may be reported, but still not
                // twice.
                EXPECT_LE(seen.count(i), 1u);
            }
        }
    }
}

TEST(BoxGrid, SegmentWalkFindsTheNearestHitLikeBruteForce) {
    BoxGrid grid;
    const auto boxes = random_boxes(3, 300);
    grid.build(boxes, 32.0);
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> pos(-100.0, 1100.0);
    int hits = 0;
    for (int q = 0; q < 300; ++q) {
        const Vec2 from{pos(gen), pos(gen) * 0.5}, to{pos(gen), pos(gen) * 0.5};
        const Vec2 d = to - from;
        // Hits have t from 0 to 1, so 2.0 means no hit and the two results also compare equal on a
        // miss.
        double brute = 2.0;
        for (const Rect2& b : boxes) {
            if (auto h = ray_cast(from, d, {b.position, b.end(), 0.0})) brute = std::min(brute, h->t);
        }
        double best = 2.0;
        grid.walk_segment(
            from, to,
            [&](std::uint32_t i) {
                // The index counts in the grid's own list, so the box is read from there.
                const Rect2& b = grid.boxes()[i];
                if (auto h = ray_cast(from, d, {b.position, b.end(), 0.0})) best = std::min(best, h->t);
            },
            [&](double t_exit) { return best <= t_exit; });
        EXPECT_DOUBLE_EQ(best, brute) << "ray " << q;
        if (brute <= 1.0) ++hits;
    }
    EXPECT_GT(hits, 50);  // the table exercises hits, not only misses
}

TEST(BoxGrid, RebuildReplacesEverythingAndDropsBadBoxes) {
    BoxGrid grid;
    grid.build({{0, 0, 10, 10}, {20, 0, 10, 10}});
    EXPECT_EQ(grid.size(), 2u);
    grid.build({{0, 0, 10, 10}, {0, 0, std::nan(""), 1}, {0, 0, -1, 5}});
    EXPECT_EQ(grid.size(), 1u);
    int seen = 0;
    // The kept box ends at x 10 and the area starts at 15. A leftover of the first build at x 20
    // would be found.
    grid.query({15, 0, 20, 10}, [&](std::uint32_t) { ++seen; });
    EXPECT_EQ(seen, 0);
}

TEST(BoxGrid, AHugeBoxWidensTheCellsAndFarOnesAreDropped) {
    BoxGrid grid;
    // A span of 1e14 px: the cells grow until the grid fits, and queries still find the box.
    grid.build({{0, 0, 10, 10}, {-5e13, -5e13, 1e14, 1e14}, {1e300, 0, 1, 1}, {0, 0, 1e308, 1e308}});
    // The boxes at 1e300 and of size 1e308 are dropped; the first two keep indices 0 and 1.
    ASSERT_EQ(grid.size(), 2u);
    std::set<std::uint32_t> seen;
    grid.query({2, 2, 1, 1}, [&](std::uint32_t i) { seen.insert(i); });
    EXPECT_EQ(seen, (std::set<std::uint32_t>{0, 1}));
}

}  // namespace
}  // namespace zorps::physics
