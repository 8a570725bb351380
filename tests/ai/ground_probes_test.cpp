/*
 * Checks the yes-or-no questions that the opponent's walking asks of the ground: whether an edge
 * is near, whether a step would be fatal and whether to jump. Each test paints a small terrain
 * image, builds a world from it and puts the probes at a standing position beside the painted
 * feature. The cases sit close to either side of a limit, so a small change in a probe's distance
 * shows up as a failure.
 */
#include <gtest/gtest.h>

#include "ai/ground_probes.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

constexpr int FLOOR = 400;
// Positions lie 18 px above the feet, so a creature at y 382 stands on the floor at 400.
constexpr double STAND = FLOOR - 18.0;

// With no terrain a step is not called suicide either, so a missing map never holds a creature
// back.
TEST(GroundProbesTest, WithoutTerrainEveryProbeSaysNo) {
    const GroundProbes probes(nullptr);
    EXPECT_FALSE(probes._near_edge({100.0, 100.0}));
    EXPECT_FALSE(probes._should_ai_jump({100.0, 100.0}, 1));
    EXPECT_FALSE(probes._step_is_suicide({100.0, 100.0}, 1, 1000.0));
}

TEST(GroundProbesTest, EdgeMeansAirAtFloorLevelThirtyFourPixelsAside) {
    // Ground from x 200 to 600.
    Image img = testing::air_image(800, 600);
    testing::fill_solid(img, 200, FLOOR, 600, 600);
    SyntheticWorld world(img);
    const GroundProbes probes(world.terrain);
    struct Case {
        double x;
        bool edge;
    };
    // The left limit lies at 234: 34 px aside is column 200, the first solid one, while 233
    // reaches 199, which is air. On the right, 565 reaches 599, the last solid column, and 566
    // reaches 600.
    for (const Case c : {Case{400.0, false}, Case{234.0, false}, Case{233.0, true}, Case{565.0, false},
                         Case{566.0, true}, Case{210.0, true}}) {
        EXPECT_EQ(probes._near_edge({c.x, STAND}), c.edge) << c.x;
    }
}

TEST(GroundProbesTest, DropTest) {
    struct Case {
        const char* what;
        int drop;          // how far the ground beyond x 300 lies below the floor
        double water;      // water line
        bool suicide;
    };
    // A water line at 5000 lies far below the image and leaves only the drop to decide. In the
    // last two cases the lower floor is at 440: water at 445 is too close beneath it, water at 460
    // is not.
    for (const Case c : {Case{"a 60 px step down is walked", 60, 5000.0, false},
                         Case{"a cliff whose foot lies 90 px below the feet", 90, 5000.0, true},
                         Case{"floor just within the last probe", 70, 5000.0, false},
                         Case{"floor only under the water margin", 40, FLOOR + 45.0, true},
                         Case{"floor above the water margin", 40, FLOOR + 60.0, false}}) {
        Image img = testing::air_image(800, 700);
        testing::fill_solid(img, 0, FLOOR, 300, 700);
        testing::fill_solid(img, 300, FLOOR + c.drop, 800, 700);
        SyntheticWorld world(img);
        const GroundProbes probes(world.terrain);
        EXPECT_EQ(probes._step_is_suicide({290.0, STAND}, 1, c.water), c.suicide) << c.what;
        // Walking back over the ground it stands on is always safe.
        EXPECT_FALSE(probes._step_is_suicide({290.0, STAND}, -1, c.water)) << c.what;
    }
}

TEST(GroundProbesTest, ANarrowGapWithFloorBeyondIsNotADrop) {
    Image img = testing::flat_terrain_image(800, 600, FLOOR);
    testing::clear_air(img, 300, FLOOR, 360, 600);
    SyntheticWorld world(img);
    const GroundProbes probes(world.terrain);
    // Columns 20..48 px ahead are open, the one 62 px ahead has floor.
    EXPECT_FALSE(probes._step_is_suicide({290.0, STAND}, 1, 5000.0));
}

TEST(GroundProbesTest, JumpTest) {
    struct Case {
        const char* what;
        void (*shape)(Image&);
        bool jump;
    };
    const Case cases[] = {
        {"flat ground", [](Image&) {}, false},
        {"a step too high to walk up", [](Image& i) { testing::fill_solid(i, 310, FLOOR - 30, 800, FLOOR); }, true},
        {"a low step", [](Image& i) { testing::fill_solid(i, 310, FLOOR - 12, 800, FLOOR); }, false},
        {"a wall ahead", [](Image& i) { testing::fill_solid(i, 310, FLOOR - 80, 330, FLOOR); }, true},
        {"a wall ahead under a low ceiling",
         [](Image& i) {
             testing::fill_solid(i, 310, FLOOR - 80, 330, FLOOR);
             // The ceiling covers the creature's own column as well as the wall, and its underside
             // at y 350 is only 32 px above the standing position, so the jump is refused.
             testing::fill_solid(i, 250, FLOOR - 60, 330, FLOOR - 50);
         },
         false},
        {"a narrow pit ahead", [](Image& i) { testing::clear_air(i, 310, FLOOR, 330, 600); }, true},
        {"floor 12 px beyond the first pit probe", [](Image& i) { testing::clear_air(i, 310, FLOOR, 318, 600); },
         false},
    };
    for (const Case& c : cases) {
        // Each shape paints over the image, so every case starts from fresh flat ground.
        Image img = testing::flat_terrain_image(800, 600, FLOOR);
        c.shape(img);
        SyntheticWorld world(img);
        const GroundProbes probes(world.terrain);
        EXPECT_EQ(probes._should_ai_jump({300.0, STAND}, 1), c.jump) << c.what;
    }
}

}  // namespace
}  // namespace zorps
