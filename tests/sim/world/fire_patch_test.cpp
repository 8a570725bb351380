#include "sim/world/fire_patch.hpp"

#include <gtest/gtest.h>

#include "engine/core/random.hpp"
#include "sim/creature/zorp_actor.hpp"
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

}  // namespace
}  // namespace zorps
