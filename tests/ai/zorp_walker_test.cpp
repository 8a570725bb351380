/*
 * Drives ZorpWalker on hand-made ground and checks where the creature ends up and what the pad
 * holds. A Stage wires the parts together: the walker runs as a task on the scene and writes to
 * the pad, an IntentFeeder passes the pad to the creature, and the creature moves as the tree is
 * stepped. The tests cover edges, water, pits, walls and the end of a turn, then the choice to
 * reposition and the distance walked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ai/ai_pad.hpp"
#include "ai/zorp_walker.hpp"
#include "engine/core/random.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/ai/fake_ai_host.hpp"
#include "tests/support/intent_feeder.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::FakeHost;
using testing::MatchLog;
using testing::SyntheticWorld;

constexpr int FLOOR = 500;
constexpr double STAND = FLOOR - 18.0;

struct Stage {
    // The order of these members matters. The host is built from the world and the log, and the
    // walker from the world, host, rng and pad, so those have to come first; destruction then runs
    // the other way round.
    SyntheticWorld world;
    MatchLog log;
    FakeHost host;
    RandomNumberGenerator rng{31};
    AiPad pad;
    ZorpWalker walker;
    ZorpActor* zorp = nullptr;

    explicit Stage(const Image& img, double x = 1100.0)
        : world(img, 5000.0), host(world.tree, world.terrain, log), walker(world.tree, host, rng, pad) {
        zorp = world.add_zorp({x, STAND}, 0);
        world.tree.step(20);
        zorp->set_active(true);
        zorp->enable_input(true);
        world.scene->add_child(std::make_unique<testing::IntentFeeder>(zorp, &pad));
        host.active_zorp = zorp;
    }

    void walk_to(Vec2 goal, int level = 3, double seconds = 3.0, double arrive = 18.0) {
        world.scene->start(walker._walk_to_point(NodeRef<ZorpActor>(zorp), goal, level, seconds, arrive));
    }
    // Counts the tasks on the scene, so it answers for the walk as long as nothing else is started
    // there.
    bool walking() { return world.scene->running_task_count() > 0; }
};

TEST(ZorpWalkerTest, AWalkStopsBeforeADeepDropAndTakesAShallowStep) {
    struct Case {
        const char* what;
        int drop;
        bool over_the_edge;
    };
    // The two drops bracket the limit: 60 px is still taken as a step, 90 px is refused.
    for (const Case c : {Case{"a cliff 90 px below the feet", 90, false}, Case{"a 60 px step down", 60, true}}) {
        Image img = testing::air_image(2000, 800);
        testing::fill_solid(img, 0, FLOOR, 1200, 800);
        testing::fill_solid(img, 1200, FLOOR + c.drop, 2000, 800);
        Stage s(img);
        s.walk_to({1400.0, STAND + c.drop});
        // Slightly longer than the 3 s walk limit, so the task has ended even where the goal was
        // never reached.
        s.world.tree.step_seconds(3.2);
        EXPECT_FALSE(s.walking()) << c.what;
        EXPECT_EQ(s.pad.move_axis, 0.0) << c.what;
        EXPECT_EQ(s.zorp->velocity.x, 0.0) << c.what;
        if (c.over_the_edge) {
            EXPECT_GT(s.zorp->global_position().x, 1200.0) << c.what;
        } else {
            EXPECT_GT(s.zorp->global_position().x, 1120.0) << c.what;  // it did walk
            EXPECT_LT(s.zorp->global_position().x, 1200.0) << c.what;
            EXPECT_NEAR(s.zorp->global_position().y, STAND, 3.0) << c.what;
        }
    }
}

TEST(ZorpWalkerTest, FloorOnlyUnderTheWaterMarginIsNoFloor) {
    Image img = testing::air_image(2000, 800);
    testing::fill_solid(img, 0, FLOOR, 1200, 800);
    testing::fill_solid(img, 1200, FLOOR + 40, 2000, 800);
    Stage s(img);
    // The 40 px step is shallower than the 60 px one accepted above, so depth cannot be the reason
    // to stop. The lower floor at 540 is just 5 px above this water line, and that is what rules
    // it out.
    s.zorp->set_water_line(FLOOR + 45.0);
    s.walk_to({1400.0, STAND + 40.0});
    s.world.tree.step_seconds(3.2);
    EXPECT_LT(s.zorp->global_position().x, 1200.0);
}

TEST(ZorpWalkerTest, APitIsHoppedAndTheWalkArrives) {
    Image img = testing::flat_terrain_image(2000, 800, FLOOR);
    // The pit is 25 px wide and open down to the bottom of the image. Ending above FLOOR shows
    // that the creature crossed it and did not drop in.
    testing::clear_air(img, 1150, FLOOR, 1175, 800);
    Stage s(img);
    s.walk_to({1300.0, STAND}, 5);
    s.world.tree.step_seconds(3.2);
    EXPECT_FALSE(s.walking());
    EXPECT_NEAR(s.zorp->global_position().x, 1300.0, 18.0 + 4.0);
    EXPECT_LT(s.zorp->global_position().y, FLOOR);
}

// Under a ceiling 36 px above the origin no useful jump is taken; being stuck asks for one
// every 0.45 s anyway.
TEST(ZorpWalkerTest, AStuckWalkAsksForAJumpEveryFewTenthsOfASecond) {
    Image img = testing::flat_terrain_image(2000, 800, FLOOR);
    testing::fill_solid(img, 1000, static_cast<int>(STAND) - 90, 1140, static_cast<int>(STAND) - 33);
    testing::fill_solid(img, 1120, static_cast<int>(STAND) - 90, 1140, FLOOR);
    Stage s(img, 1090.0);
    s.walk_to({1300.0, STAND}, 5, 3.0);
    std::vector<double> pulses;
    // 150 frames are 2.5 s, inside the 3 s limit, so the walk is still pushing against the wall
    // throughout. Jumps 0.45 s apart leave room for the three pulses required.
    for (int f = 0; f < 150; ++f) {
        s.world.tree.step(1);
        if (s.pad.jump) pulses.push_back(s.world.tree.now());
    }
    ASSERT_GE(pulses.size(), 3u);
    for (std::size_t i = 1; i < pulses.size(); ++i) {
        // The lower bound also fails if the jump is held for two frames in a row, because each
        // frame with the flag set is recorded.
        EXPECT_GE(pulses[i] - pulses[i - 1], ZorpWalker::STUCK_JUMP_SECONDS) << i;
        EXPECT_LE(pulses[i] - pulses[i - 1], ZorpWalker::STUCK_JUMP_SECONDS + 3.0 / 60.0) << i;
    }
    EXPECT_LT(s.zorp->global_position().x, 1120.0);
}

TEST(ZorpWalkerTest, TheWalkHaltsWithinAFrameWhenTheTurnEnds) {
    Stage s(testing::flat_terrain_image(2000, 800, FLOOR));
    s.walk_to({1600.0, STAND}, 3, 5.0);
    s.world.tree.step(20);
    ASSERT_NE(s.pad.move_axis, 0.0);
    s.host.active = false;
    // A single step is all the walker gets to clear the pad, stop the creature and end its task,
    // although the goal is still far off.
    s.world.tree.step(1);
    EXPECT_FALSE(s.walking());
    EXPECT_EQ(s.pad.move_axis, 0.0);
    EXPECT_EQ(s.zorp->velocity.x, 0.0);
}

TEST(ZorpWalkerTest, ARepositionStepsTheLevelsDistance) {
    Stage s(testing::flat_terrain_image(2000, 800, FLOOR));
    // A far target: never backed off from.
    s.world.scene->start(s.walker._walk_toward(NodeRef<ZorpActor>(s.zorp), {1800.0, STAND}, 4));
    s.world.tree.step_seconds(2.0);
    EXPECT_FALSE(s.walking());
    // At level 4 the step is 70 + 72 = 142 px, so the walk ends near 1242, give or take the
    // arrival radius and a little sliding.
    EXPECT_NEAR(s.zorp->global_position().x, 1100.0 + 70.0 + 18.0 * 4, 18.0 + 4.0);
}

TEST(ZorpWalkerTest, RepositionDecision) {
    Image img = testing::air_image(2000, 800);
    testing::fill_solid(img, 0, FLOOR, 1400, 800);
    Stage s(img);
    ZorpActor* far = s.world.add_zorp({1300.0, STAND}, 1);
    ZorpActor* near = s.world.add_zorp({1200.0, STAND}, 1);
    EXPECT_FALSE(s.walker._should_walk(*s.zorp, *far, 1));
    EXPECT_FALSE(s.walker._should_walk(*s.zorp, *near, 5));
    for (const int level : {2, 3, 4, 5}) {
        for (int i = 0; i < 8; ++i) {
            // A copy of the walker's generator foretells its next draw without using it up. The
            // match holds as long as _should_walk decides on its first draw. The chance rises from
            // 0.50 at level 2 to 0.92 at level 5.
            RandomNumberGenerator copy(s.rng);
            const bool expected = copy.randf_range(0.0, 1.0) < 0.22 + 0.14 * level;
            EXPECT_EQ(s.walker._should_walk(*s.zorp, *far, level), expected) << level;
        }
    }
    // Standing 34 px from a drop: never.
    s.zorp->set_position({1380.0, STAND});
    // The target is now 280 px away, farther than the 200 px that allowed a walk above, so
    // distance cannot be what refuses it. Eight refusals in a row at a chance of 0.92 are no
    // accident.
    far->set_position({1100.0, STAND});
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(s.walker._should_walk(*s.zorp, *far, 5));
}

}  // namespace
}  // namespace zorps
