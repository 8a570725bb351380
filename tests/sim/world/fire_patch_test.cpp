#include "sim/world/fire_patch.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/random.hpp"
#include "engine/core/rect2.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

const Vec2 PATCH{200, 200};

// A still creature whose torso lies `d` px right of the patch.
ZorpActor* torso_at(SyntheticWorld& w, double d) {
    ZorpActor* z = w.add_zorp(PATCH + Vec2{d, ZorpActor::TORSO_HEIGHT});
    z->set_physics_process(false);
    return z;
}

FirePatch* add_patch(SyntheticWorld& w, Vec2 at, double seconds = 18.0, double radius = 22.0) {
    static RandomNumberGenerator rng(7);
    FirePatch* p = w.scene->emplace_child<FirePatch>();
    p->configure(at, rng, seconds, radius);
    return p;
}

TEST(FirePatch, BurnsWithinItsRadiusPlusSixAndLiftsWhoItBurns) {
    SyntheticWorld w;
    ZorpActor* inside = torso_at(w, 28.0);   // 6 px outside the radius of 22
    ZorpActor* outside = torso_at(w, 29.5);  // 7.5 px outside
    add_patch(w, PATCH);
    w.tree.step(1);
    EXPECT_NEAR(inside->health(), 100.0 - 4.9, 1e-9);
    EXPECT_DOUBLE_EQ(outside->health(), 100.0);
    EXPECT_LT(inside->velocity.y, -50.0) << "it hops";
}

TEST(FirePatch, BurnsEveryThirtyFiveHundredthsAndEndsWithItsLifetime) {
    SyntheticWorld w;
    ZorpActor* z = torso_at(w, 0.0);
    FirePatch* p = add_patch(w, PATCH, 1.0);
    EXPECT_TRUE(p->is_in_group("fire_patches"));
    EXPECT_FALSE(p->is_in_group("fuses"));
    w.tree.step(60);  // burns at 0, 0.35, 0.7 s, then its second is up
    EXPECT_NEAR(z->health(), 100.0 - 3 * 4.9, 1e-6);
    w.tree.step(2);
    EXPECT_EQ(w.tree.group_size("fire_patches"), 0u);
}

TEST(FirePatch, TwoOverlappingPatchesBurnOnTheirOwnRhythms) {
    SyntheticWorld w;
    ZorpActor* z = torso_at(w, 0.0);
    add_patch(w, PATCH);
    w.tree.step(6);
    add_patch(w, PATCH + Vec2{4, 0});
    w.tree.step(1);
    EXPECT_NEAR(z->health(), 100.0 - 2 * 4.9, 1e-9);
}

TEST(FirePatch, CreatureRisingFastIsBurnedButNotLiftedAgain) {
    SyntheticWorld w;
    ZorpActor* z = torso_at(w, 0.0);
    z->velocity = {30.0, -200.0};
    add_patch(w, PATCH);
    w.tree.step(1);
    EXPECT_NEAR(z->health(), 100.0 - 4.9, 1e-9);
    EXPECT_DOUBLE_EQ(z->velocity.y, -200.0);
}

TEST(FirePatch, TheDeadAreNotBurned) {
    SyntheticWorld w;
    ZorpActor* z = torso_at(w, 0.0);
    z->take_damage(200.0);
    ASSERT_FALSE(z->is_alive());
    const double taken = z->stats().damage_taken;
    add_patch(w, PATCH);
    w.tree.step(1);
    EXPECT_DOUBLE_EQ(z->stats().damage_taken, taken);
}

// Burning ground burns on its own clock and the turn never waits for it: a creature whose only
// motion is the fire's hop is not busy, though it burns and hops on every burn. Before, each hop
// made it busy for 0.3 of every 0.35 s, so a turn waited until it had hopped out or its cap.
TEST(FirePatch, ItsHopAloneKeepsNobodyBusy) {
    constexpr int FLOOR = 200;
    SyntheticWorld w(testing::flat_terrain_image(600, 400, FLOOR));
    ZorpActor* z = w.add_zorp_on_floor(300, FLOOR);
    w.tree.step(30);
    ASSERT_FALSE(z->is_physically_busy());
    // Wide enough that the hops never carry it out.
    add_patch(w, {300, FLOOR - 4.0}, 18.0, 80.0);
    int busy_ticks = 0;
    double highest_hop = 0.0;
    for (int i = 0; i < 180; ++i) {
        w.tree.step(1);
        if (z->is_physically_busy()) ++busy_ticks;
        highest_hop = std::min(highest_hop, z->velocity.y);
    }
    EXPECT_EQ(busy_ticks, 0);
    EXPECT_LT(highest_hop, -50.0) << "it hops";
    EXPECT_NEAR(z->health(), 100.0 - 9 * 4.9, 1e-6) << "burns at 0, 0.35, ... 2.8 s";
    EXPECT_TRUE(z->is_knocked()) << "the hop still holds its controls";
}

// The exemption is the hop's alone: a blast's knock on a burning creature, or a fall the hop
// turned into once the floor went, is business as before; at rest again it is quiet.
TEST(FirePatch, ABlastOrAFallOfABurningCreatureIsStillBusy) {
    constexpr int FLOOR = 200;
    struct Case {
        const char* name;
        void (*after_first_hop)(SyntheticWorld&, ZorpActor*);
    };
    const Case cases[] = {
        {"flung by a blast", [](SyntheticWorld&, ZorpActor* z) { z->knockback({260.0, -420.0}); }},
        {"floor carved away",
         [](SyntheticWorld& w, ZorpActor* z) {
             const double x = z->global_position().x;
             w.terrain->carve_rect(Rect2{{x - 60.0, FLOOR - 2.0}, {120.0, 300.0}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticWorld w(testing::flat_terrain_image(600, 700, FLOOR));
        ZorpActor* z = w.add_zorp_on_floor(300, FLOOR);
        w.tree.step(30);
        FirePatch* p = add_patch(w, {300, FLOOR - 4.0});
        w.tree.step(1);
        ASSERT_LT(z->health(), 100.0);
        p->queue_free();
        c.after_first_hop(w, z);
        int busy_ticks = 0;
        for (int i = 0; i < 60; ++i) {
            w.tree.step(1);
            if (z->is_physically_busy()) ++busy_ticks;
        }
        EXPECT_GT(busy_ticks, 10);
        w.tree.step(240);
        EXPECT_FALSE(z->is_physically_busy()) << "at rest at " << z->global_position().y;
    }
}

}  // namespace
}  // namespace zorps
