/*
 * Flies single shells through synthetic terrain and checks when, where and how often they burst.
 * Each test builds a world, adds a shell with add_shell, sets its options, launches it and steps
 * the tree, then reads the Burst that the shell's signal has filled in. Many tests switch gravity
 * off, so that the path is a straight line and the tick of arrival can be worked out from speed /
 * 60. Wind is off throughout.
 */
#include "sim/world/projectile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

// Filled in by a lambda that holds a reference to it, so it has to live for as long as the shell
// can still go off. A count above 1 would show a repeated burst; `at` keeps the latest position.
struct Burst {
    int count = 0;
    Vec2 at;
};

// A shell under the scene at `pos`, its burst recorded in `burst`, not yet launched.
Projectile* add_shell(SyntheticWorld& w, Vec2 pos, Burst& burst) {
    auto made = std::make_unique<Projectile>();
    made->set_position(pos);
    made->terrain = w.terrain;
    made->wind_affected = false;
    made->add_to_group("projectiles");
    Projectile* p = w.scene->add_child(std::move(made));
    // Connected before the caller launches the shell, so even a burst on the first tick is
    // counted.
    p->exploded.connect([&burst](Vec2 at, double, double) {
        ++burst.count;
        burst.at = at;
    });
    return p;
}

TEST(Projectile, VoidLimitsEndTheFlight) {
    struct Case {
        Vec2 pos;
        bool sky;
        bool ends;
    };
    // The floor of every shell over an image is its height + 24 (here 424): below the image there
    // is nothing left to meet.
    const Case cases[] = {
        {{100, 390}, false, false},  {{100, 430}, false, true},  {{100, 430}, true, true},
        {{100, -1790}, false, false},
        {{100, -1810}, false, true}, {{-1590, 50}, false, false}, {{-1610, 50}, false, true},
        {{4790, 50}, false, false},  {{4810, 50}, false, true},  {{100, -100}, true, false},
        {{-1700, -100}, true, true},
    };
    // Each pair of cases straddles a limit by 10 px or less on either side, for example x -1590
    // flies on and -1610 ends. The sky cases show that a bomb above the image goes on, yet one too
    // far to the left ends too.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pos.x) + "," + ::testing::PrintToString(c.pos.y));
        SyntheticWorld w(testing::air_image(400, 400));
        Burst burst;
        Projectile* p = add_shell(w, c.pos, burst);
        p->from_sky = c.sky;
        p->explode_on_impact = c.sky;
        p->gravity_scale = 0.0;
        // Zero velocity and no gravity hold the shell at its start, so the single tick judges that
        // position alone.
        p->launch({});
        w.tree.step(1);
        EXPECT_EQ(burst.count, c.ends ? 1 : 0);
    }
}

TEST(Projectile, ExplodeTwiceRaisesOnce) {
    SyntheticWorld w;
    Burst burst;
    Projectile* p = add_shell(w, {10, 10}, burst);
    p->launch({1, 0});
    p->explode();
    // The second call comes with no tick in between, so the shell itself has to remember that it
    // has burst.
    p->explode();
    EXPECT_EQ(burst.count, 1);
    EXPECT_FALSE(p->is_live());
}

TEST(Projectile, RocketBurstsAtFirstTerrainPixelPastTheMuzzleGrace) {
    Image img = testing::air_image(400, 200);
    // A wall on a collision block edge (blocks are 12 px), so pixels and collision agree.
    testing::fill_solid(img, 204, 0, 264, 200);
    SyntheticWorld w(img);
    Burst burst;
    Projectile* p = add_shell(w, {100, 100}, burst);
    p->gravity_scale = 0.0;
    p->launch({900, 0});
    // At 15 px a tick the 104 px to the wall are covered in the seventh tick; 20 steps leave ample
    // room.
    w.tree.step(20);
    ASSERT_EQ(burst.count, 1);
    EXPECT_NEAR(burst.at.x, 204.0, 2.6);
    EXPECT_NEAR(burst.at.y, 100.0, 1e-9);
}

TEST(Projectile, WallInsideTheMuzzleGraceIsNoImpact) {
    // Solid from x 105 to 110, then air, then a wall at 160: the first 14 px never count.
    Image img = testing::air_image(400, 200);
    // This slab lies 5 to 10 px from the start, within the 14 px grace. The shell must pass it and
    // burst at the second wall, 60 px away, which it reaches in three ticks of 20 px.
    testing::fill_solid(img, 105, 0, 110, 200);
    testing::fill_solid(img, 160, 0, 200, 200);
    SyntheticWorld w(img);
    Burst burst;
    Projectile* p = add_shell(w, {100, 100}, burst);
    p->gravity_scale = 0.0;
    p->launch({1200, 0});
    w.tree.step(4);  // before the terrain collision is back (0.08 s)
    ASSERT_EQ(burst.count, 1);
    EXPECT_NEAR(burst.at.x, 160.0, 2.6);
}

TEST(Projectile, ShellLaunchedInsideRockCooksOffWhereItIs) {
    Image img = testing::air_image(200, 200);
    testing::fill_solid(img, 0, 100, 200, 200);
    SyntheticWorld w(img);
    Burst burst;
    Projectile* p = add_shell(w, {50, 150}, burst);
    p->fuse = 3.0;  // a running fuse would otherwise keep it going
    p->gravity_scale = 0.0;
    // No speed and no gravity: the shell cannot leave the rock, 50 px below the surface, so the
    // burst has to come from where it was launched.
    p->launch({});
    w.tree.step(1);
    ASSERT_EQ(burst.count, 1);
    EXPECT_NEAR(burst.at.y, 150.0, 1.0);
}

TEST(Projectile, TimedShellRestsAndBurstsWhenItsFuseEndsPassingThroughCreatures) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, 200));
    w.add_zorp_on_floor(112, 200, 1);
    Burst burst;
    Projectile* p = add_shell(w, {100, 185}, burst);
    p->fuse = 1.0;
    // The creature stands only 12 px ahead, so the shell meets it within the first few ticks. The
    // fuse takes 60 ticks: nothing may happen by tick 50, and the burst must have come by tick 62.
    p->launch({120, 0});
    w.tree.step(50);
    EXPECT_EQ(burst.count, 0) << "a running fuse passes creatures";
    w.tree.step(12);
    ASSERT_EQ(burst.count, 1);
    EXPECT_LT(burst.at.y, 200.0);
}

TEST(Projectile, ImpactShellHitsTheCreatureOnItsPathButNotItsFirerNearTheMuzzle) {
    SyntheticWorld w(testing::air_image(600, 300));
    ZorpActor* firer = w.add_zorp({100, 150}, 0, "Firer");
    firer->set_physics_process(false);
    ZorpActor* target = w.add_zorp({300, 150}, 1, "Target");
    target->set_physics_process(false);
    Burst burst;
    Projectile* p = add_shell(w, {100, 142}, burst);
    // The shell starts at the firer's own x, so without this link to its owner it could count the
    // firer as its first hit. The target is 200 px off, 20 ticks at 10 px each.
    p->owner_zorp = firer;
    p->gravity_scale = 0.0;
    p->launch({600, 0});
    w.tree.step(30);
    ASSERT_EQ(burst.count, 1);
    EXPECT_NEAR(burst.at.x, 300.0, 16.0);
}

TEST(Projectile, HomingOnItsMarkKeepsAFiniteCourse) {
    SyntheticWorld w(testing::air_image(600, 600));
    Burst burst;
    Projectile* p = add_shell(w, {300, 300}, burst);
    p->gravity_scale = 0.0;
    p->launch({300, 0});
    // The mark is the shell's own position, so the direction to it has no length. Normalising that
    // by plain division would give NaN, which would then spread to velocity and position.
    p->enable_homing({300, 300}, 180, 4.5, 0.0, 0.85);
    w.tree.step(1);
    EXPECT_TRUE(std::isfinite(p->velocity.x) && std::isfinite(p->velocity.y));
    EXPECT_TRUE(std::isfinite(p->global_position().x));
    EXPECT_NEAR(p->velocity.normalized().x, 1.0, 1e-9) << "the heading is kept";
}

TEST(Projectile, HomingWithoutFuelStillBurstsNearItsMark) {
    SyntheticWorld w(testing::air_image(800, 400));
    Burst burst;
    Projectile* p = add_shell(w, {100, 200}, burst);
    p->gravity_scale = 0.0;
    p->launch({400, 0});
    p->enable_homing({400, 200}, 180, 0.0, 0.1, 0.85);
    // 300 px at 400 px/s take 45 ticks. The air there holds nothing to hit and the shell is still
    // far from the void limits, so a burst near x 400 can only come from the mark.
    w.tree.step(60);
    ASSERT_EQ(burst.count, 1);
    EXPECT_NEAR(burst.at.x, 400.0, 16.0);
}

TEST(Projectile, ShellFiredIntoTheSeaSinksOnToTheVoid) {
    // Water does not stop a shell: it goes on to the bottom of the world, just under the image.
    SyntheticWorld w(testing::air_image(400, 400), 200.0);
    Burst burst;
    Projectile* p = add_shell(w, {100, 150}, burst);
    p->launch({0, 300});
    // After 20 ticks at 300 px/s or more the shell is at least 100 px down, at y 250 or lower,
    // well under the water line at 200.
    w.tree.step(20);
    EXPECT_EQ(burst.count, 0);
    w.tree.step(60);
    ASSERT_EQ(burst.count, 1);
    EXPECT_GT(burst.at.y, 424.0);
    EXPECT_LT(burst.at.y, 440.0);
}

TEST(Projectile, SkyBombBurstsTwoPixelsAboveTheWater) {
    SyntheticWorld w(testing::air_image(400, 400), 300.0);
    Burst burst;
    Projectile* p = add_shell(w, {100, 250}, burst);
    p->from_sky = true;
    p->explode_on_impact = true;
    p->launch({0, 600});
    w.tree.step(10);
    ASSERT_EQ(burst.count, 1);
    // The tolerance is tiny although the bomb falls 10 px or more a tick: the burst is placed at
    // 300 - 2 itself and not where the tick happened to end.
    EXPECT_NEAR(burst.at.y, 298.0, 1e-9);
}

TEST(Projectile, BombletReboundsOnceThenBursts) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, 200));
    Burst burst;
    Projectile* p = add_shell(w, {200, 150}, burst);
    p->is_bomblet = true;
    p->bounces_remaining = 1;
    p->bounce_damping = 0.68;
    p->launch({0, 300});
    bool went_up = false;
    for (int i = 0; i < 120 && burst.count == 0; ++i) {
        w.tree.step(1);
        // Up is negative y. Only a shell that has not burst counts, so whatever its velocity is
        // after the burst cannot pass for a rebound.
        if (burst.count == 0 && p->velocity.y < 0.0) went_up = true;
    }
    EXPECT_TRUE(went_up);
    EXPECT_EQ(burst.count, 1);
}

}  // namespace
}  // namespace zorps
