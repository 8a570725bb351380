/*
 * Steps small synthetic worlds tick by tick to pin how an energy ball and a fuse charge start,
 * travel, strike and remove themselves. Both are put under a parent first and configured next;
 * after that the tree's steps drive them. A NodeRef tells whether the object still exists, because
 * its raw pointer must not be used once it is freed. Where a match is needed, a fake host records
 * the calls it gets, and the tests read target, point and team from that list. At 60 ticks a
 * second, lifetimes turn into step counts.
 */
#include <gtest/gtest.h>

#include "engine/scene/node_ref.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/weapon_record.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/world/energy_ball.hpp"
#include "sim/world/fuse_charge.hpp"
#include "tests/support/fake_weapon_host.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

TEST(EnergyBall, WithoutAPlacerItDoesNothingAndFreesItself) {
    SyntheticWorld w;
    ZorpActor* bystander = w.add_zorp({100, 100}, 1);
    bystander->set_physics_process(false);
    EnergyBall* ball = w.scene->emplace_child<EnergyBall>();
    ball->configure(nullptr, nullptr, WeaponRecord{});
    // Without a placer, configure already leaves the ball finished and in neither group; the node
    // itself leaves the tree with the next step.
    EXPECT_TRUE(ball->is_finished());
    EXPECT_FALSE(ball->is_in_group("fuses"));
    EXPECT_FALSE(ball->is_in_group("projectiles"));
    w.tree.step(1);
    EXPECT_EQ(w.scene->find_child("EnergyBall"), nullptr);
    EXPECT_DOUBLE_EQ(bystander->health(), 100.0);
}

TEST(EnergyBall, StartsAtTheMuzzleOnItsFacingSideWithTheRecordDamage) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100}, 0);
    z->face(-1);
    EnergyBall* ball = w.scene->emplace_child<EnergyBall>();
    WeaponRecord rec;
    rec.damage = 44;
    ball->configure(z, nullptr, rec);
    // The muzzle lies 16 px out on the facing side and 20 px up, so facing -1 gives (84, 80).
    EXPECT_EQ(ball->global_position(), (Vec2{100 - 16, 100 - 14 - 6}));
    EXPECT_EQ(ball->facing, -1);
    EXPECT_DOUBLE_EQ(ball->damage, 44.0);
    EXPECT_TRUE(ball->is_in_group("fuses"));
    EXPECT_TRUE(ball->is_in_group("projectiles"));
}

TEST(EnergyBall, FadesAfterItsLife) {
    SyntheticWorld w;
    ZorpActor* z = w.add_zorp({100, 100}, 0);
    z->set_physics_process(false);
    EnergyBall* ball = w.scene->emplace_child<EnergyBall>();
    ball->configure(z, nullptr, WeaponRecord{});
    NodeRef<EnergyBall> ref(ball);
    // 22 ticks are 0.367 s, just inside the 0.38 s life, and 24 are 0.4 s, just past it. At 520
    // px/s the ball has by then gone about 190.7 px from its start at x 116.
    w.tree.step(22);
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ball->is_finished());
    EXPECT_NEAR(ball->global_position().x, 116.0 + 520.0 * 22.0 / 60.0, 1.0);
    w.tree.step(2);
    EXPECT_FALSE(ref) << "freed after 0.38 s";
}

TEST(FuseCharge, BurnsItsFuseWhereItWasPutEvenOverAHole) {
    SyntheticWorld w;
    FuseCharge* c = w.scene->emplace_child<FuseCharge>();
    c->set_position({50, 50});
    WeaponRecord rec;
    rec.id = "dynamite";
    c->configure(rec, nullptr, nullptr, 0.5);
    EXPECT_TRUE(c->is_in_group("fuses"));
    NodeRef<FuseCharge> ref(c);
    // A 0.5 s fuse is 30 ticks: still burning after 29, gone after 31. One tick of slack on either
    // side absorbs rounding in the summed tick time.
    w.tree.step(29);
    EXPECT_FALSE(c->is_done());
    EXPECT_EQ(c->global_position(), (Vec2{50, 50}));
    w.tree.step(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(w.tree.group_size("fuses"), 0u);
}

TEST(FuseCharge, NoFuseGoesOffOnItsFirstTick) {
    SyntheticWorld w;
    FuseCharge* c = w.scene->emplace_child<FuseCharge>();
    c->configure(WeaponRecord{}, nullptr, nullptr, 0.0);
    NodeRef<FuseCharge> ref(c);
    w.tree.step(1);
    EXPECT_FALSE(ref);
}

TEST(FuseCharge, GoesOffThroughTheMatchWithItsRecordAndPlacer) {
    SyntheticWorld w;
    auto* host = w.scene->emplace_child<testing::FakeWeaponHost>();
    ZorpActor* placer = w.add_zorp({10, 10}, 0);
    placer->set_physics_process(false);
    FuseCharge* c = host->emplace_child<FuseCharge>();
    c->set_position({50, 60});
    WeaponRecord rec;
    rec.id = "dynamite";
    c->configure(rec, placer, host, 0.25);
    // 0.25 s is 15 ticks, so 16 steps run past the end of the fuse.
    w.tree.step(16);
    ASSERT_EQ(host->count("explode_at"), 1);
    EXPECT_EQ(host->calls[0].point, (Vec2{50, 60}));
    EXPECT_EQ(host->calls[0].weapon_id, "dynamite");
    EXPECT_EQ(host->calls[0].who, placer);
    w.tree.step(5);
    EXPECT_EQ(host->count("explode_at"), 1) << "once";
}

TEST(EnergyBall, PassesTheFirerAndItsTeamAndStrikesTheFirstEnemy) {
    SyntheticWorld w;
    auto* host = w.scene->emplace_child<testing::FakeWeaponHost>();
    ZorpActor* firer = w.add_zorp({100, 100}, 0, "Firer");
    ZorpActor* mate = w.add_zorp({150, 100}, 0, "Mate");
    ZorpActor* enemy = w.add_zorp({200, 100}, 1, "Enemy");
    // With their own physics off the three stay where they are put, and the velocity a strike
    // gives is still there to be read.
    for (ZorpActor* z : {firer, mate, enemy}) z->set_physics_process(false);
    WeaponRecord rec;
    rec.damage = 30;
    EnergyBall* ball = host->emplace_child<EnergyBall>();
    ball->configure(firer, host, rec);
    NodeRef<EnergyBall> ref(ball);
    // At about 8.7 px a tick the ball needs some ten ticks from x 116 to the enemy at 200. Its
    // life lasts more than 20 ticks, so it is the strike that has removed it by now.
    w.tree.step(20);
    EXPECT_FALSE(ref);
    EXPECT_DOUBLE_EQ(mate->health(), 100.0);
    EXPECT_DOUBLE_EQ(firer->health(), 100.0);
    EXPECT_DOUBLE_EQ(enemy->health(), 70.0);
    EXPECT_DOUBLE_EQ(enemy->velocity.x, 480.0);
    ASSERT_EQ(host->count("note_attacker"), 1);
    EXPECT_EQ(host->calls[0].who, enemy);
    // For a note_attacker call the fake host's weapon_id holds the team number as text.
    EXPECT_EQ(host->calls[0].weapon_id, "0") << "the firer's team";
}

TEST(EnergyBall, PointBlankTerrainStopsItAtOnceWithoutABlast) {
    Image img = testing::air_image(300, 200);
    // Rock begins at x 110, between the firer at 100 and the muzzle at 116, so the ball starts
    // inside it.
    testing::fill_solid(img, 110, 0, 300, 200);
    SyntheticWorld w(img);
    auto* host = w.scene->emplace_child<testing::FakeWeaponHost>();
    host->terrain = w.terrain;
    ZorpActor* firer = w.add_zorp({100, 100}, 0, "Firer");
    ZorpActor* enemy = w.add_zorp({190, 100}, 1, "Enemy");
    for (ZorpActor* z : {firer, enemy}) z->set_physics_process(false);
    EnergyBall* ball = host->emplace_child<EnergyBall>();
    ball->configure(firer, host, WeaponRecord{});
    NodeRef<EnergyBall> ref(ball);
    w.tree.step(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_DOUBLE_EQ(enemy->health(), 100.0) << "behind the rock";
}

}  // namespace
}  // namespace zorps
