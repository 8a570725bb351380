/*
 * Runs mines in a small synthetic world and checks when they settle, arm, are pushed, fall and go
 * off. add_mine configures a mine and hands it to the scene tree. The tests then step the tree, 60
 * frames to a second, and read the mine's state between steps. A mine that has gone off is freed,
 * so tests that look for its end hold a NodeRef, which turns false, instead of using the raw
 * pointer. The last test attaches a FakeWeaponHost to see the calls a mine makes; the others leave
 * the host null.
 */
#include "sim/world/zorp_mine.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/node_ref.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/weapon_record.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/fake_weapon_host.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

constexpr int FLOOR = 200;

// The blast tests pass their own radius of 45 to apply_blast, so the 42 here does not set the
// distances they check.
WeaponRecord mine_record() {
    WeaponRecord w;
    w.id = "mine";
    w.damage = 52;
    w.blast_radius = 42;
    return w;
}

// The mine is configured and placed before it joins the tree, so its first frame already sees the
// final position and velocity. The scene owns it afterwards; the returned pointer is borrowed and
// dangles once the mine has gone off.
ZorpMine* add_mine(SyntheticWorld& w, Vec2 pos, ZorpActor* placer, bool prearmed, Vec2 velocity = {},
                   WorldHost* host = nullptr) {
    auto made = std::make_unique<ZorpMine>();
    made->configure(mine_record(), placer, host, w.terrain, velocity, prearmed);
    made->set_position(pos);
    return w.scene->add_child(std::move(made));
}

// A mine resting on the flat floor.
Vec2 on_floor(double x) { return {x, FLOOR - 7.0}; }

// The middle value shows the slope, 18 / 45 = 0.4 of the blast radius. At that rate 20 would give
// 8 and 100 would give 40, so both ends meet a limit.
TEST(ZorpMine, ChainRadiusIsHeldBetweenSixteenAndTwentyEight) {
    EXPECT_DOUBLE_EQ(ZorpMine::chain_radius(20), 16.0);
    EXPECT_DOUBLE_EQ(ZorpMine::chain_radius(45), 18.0);
    EXPECT_DOUBLE_EQ(ZorpMine::chain_radius(100), 28.0);
}

TEST(ZorpMine, DroppedMineSettlesThenArmsAfterItsArmingTimeAndLeavesFuses) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpMine* m = add_mine(w, {100, 150}, nullptr, false, {40, -20});
    w.tree.step(1);
    EXPECT_TRUE(m->is_in_group("mines"));
    EXPECT_TRUE(m->is_in_group("fuses"));
    // Together with the first step this makes 67 frames, about 1.12 s, just short of the arming
    // time; the next four bring it to 71, about 1.18 s. In between, the mine already lies still
    // but counts as a fuse until it arms.
    w.tree.step(66);  // 1.1 s
    EXPECT_TRUE(m->is_settled());
    EXPECT_FALSE(m->is_armed());
    EXPECT_TRUE(m->is_in_group("fuses"));
    w.tree.step(4);  // past 1.15 s
    EXPECT_TRUE(m->is_armed());
    EXPECT_FALSE(m->is_in_group("fuses"));
    EXPECT_FALSE(m->is_physically_busy());
}

TEST(ZorpMine, OwnerTeamIsSafeDuringTheGraceAnEnemyIsNot) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* placer = w.add_zorp_on_floor(40, FLOOR, 0, "Placer");
    ZorpMine* m = add_mine(w, on_floor(100), placer, false);
    // Taken while the mine is surely alive, since m must not be read after it may have gone off.
    NodeRef<ZorpMine> ref(m);
    w.tree.step(90);  // 1.5 s: armed, the owner grace still runs
    ASSERT_TRUE(m->is_armed());
    ZorpActor* friend_ = w.add_zorp_on_floor(100, FLOOR, 0, "Friend");
    w.tree.step(2);
    EXPECT_TRUE(ref) << "a teammate during the grace";
    w.tree.step(60);  // the grace is over, but the teammate never left the circle
    EXPECT_TRUE(ref) << "only a new entry counts";
    // The teammate is moved out before the enemy arrives, so the explosion can be put down to the
    // enemy's entry alone.
    friend_->set_position({300, FLOOR - 18.0});
    ZorpActor* enemy = w.add_zorp_on_floor(100, FLOOR, 1, "Enemy");
    (void)enemy;
    w.tree.step(2);
    EXPECT_FALSE(ref) << "gone off and freed";
}

TEST(ZorpMine, EnemyDuringTheGraceSetsItOff) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpActor* placer = w.add_zorp_on_floor(40, FLOOR, 0, "Placer");
    NodeRef<ZorpMine> ref(add_mine(w, on_floor(100), placer, false));
    // The same 90 frames as in the teammate test, so the mine is armed and the grace still runs;
    // the team is what differs.
    w.tree.step(90);
    w.add_zorp_on_floor(100, FLOOR, 1, "Enemy");
    w.tree.step(2);
    EXPECT_FALSE(ref);
}

TEST(ZorpMine, UnarmedMineIgnoresEveryone) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    NodeRef<ZorpMine> ref(add_mine(w, on_floor(100), nullptr, false));
    w.add_zorp_on_floor(100, FLOOR, 1, "Enemy");
    // Half a second is well under the 1.15 s arming time, so an enemy standing right on the mine
    // must have no effect.
    w.tree.step(30);
    EXPECT_TRUE(ref);
}

// The distances sit on both sides of each limit: 18 still chains and 19 does not, 92 is still
// pushed and 93 is not, as the reach is 2.05 * 45 = 92.25.
TEST(ZorpMine, BlastReactionByDistance) {
    // Radius 45: chain within 18 px, push out to 92.25 px, beyond only the footing check.
    struct Case {
        double distance;
        bool detonates;
        bool pushed;
    };
    const Case cases[] = {{10, true, false}, {18, true, false}, {19, false, true},
                          {92, false, true}, {93, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
        // Prearmed and placed at rest, so that any velocity or fuse seen after the blast comes
        // from the blast.
        ZorpMine* m = add_mine(w, on_floor(200), nullptr, true);
        NodeRef<ZorpMine> ref(m);
        w.tree.step(1);
        // The blast lies to the left at the same height, so a push has to send the mine right, and
        // up by its own lift.
        m->apply_blast(on_floor(200) - Vec2{c.distance, 0}, 45.0);
        EXPECT_FALSE(m->has_exploded()) << "a chain goes off at the end of the frame";
        if (c.pushed) {
            EXPECT_GT(m->velocity.x, 0.0);
            EXPECT_LT(m->velocity.y, -200.0);
            EXPECT_TRUE(m->is_in_group("fuses"));
        } else {
            // Holds for two different outcomes: a chaining mine stays put until it goes off, and
            // one out of reach is left alone.
            EXPECT_EQ(m->velocity, Vec2{});
        }
        w.tree.step(1);
        // One more frame lets a pending chain run; a pushed or untouched mine must still exist
        // after it.
        EXPECT_EQ(!ref, c.detonates);
    }
}

TEST(ZorpMine, PushStrengthFollowsTheFalloff) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpMine* m = add_mine(w, on_floor(200), nullptr, true);
    w.tree.step(1);
    // d = 46.125 for r = 45: t = 0.5, s = 0.25 * 0.775 = 0.19375.
    m->apply_blast(on_floor(200) - Vec2{46.125, 0}, 45.0, 12.0);
    // 46.125 is half of the 92.25 reach. With s = 0.19375 the sideways speed is 170 + 46.5 = 216.5
    // and the lift 210 + 25.575 = 235.575, negative because y grows downwards.
    EXPECT_NEAR(m->velocity.x, 170.0 + 240.0 * 0.19375, 1e-6);
    EXPECT_NEAR(m->velocity.y, -(210.0 + 132.0 * 0.19375), 1e-6);
}

TEST(ZorpMine, CarvedAwayFootingMakesItFallWithinTheCheckInterval) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpMine* m = add_mine(w, on_floor(200), nullptr, true);
    w.tree.step(2);
    ASSERT_TRUE(m->is_settled());
    // The hole spans y 185 to 225 around x 200, which takes away the floor at 200 that the mine
    // stood on.
    w.terrain->carve_circle({200, FLOOR + 5.0}, 20.0);
    // Called directly, so the result does not depend on when the periodic check would next run.
    m->check_support();
    EXPECT_FALSE(m->is_settled());
    EXPECT_TRUE(m->is_in_group("fuses"));
    EXPECT_GE(m->velocity.y, 40.0);
    w.tree.step(40);  // the collision boxes follow the carve a little later
    EXPECT_GT(m->global_position().y, FLOOR + 5.0) << "it lies in the hole";
}

TEST(ZorpMine, SupportCheckLeavesAMineOnSolidGroundAlone) {
    SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
    ZorpMine* m = add_mine(w, on_floor(200), nullptr, true);
    w.tree.step(1);
    m->check_support();
    EXPECT_TRUE(m->is_settled());
    EXPECT_FALSE(m->is_in_group("fuses"));
}

// Water does not stop it; once under the image (here 300 high) there is nothing left to meet,
// so it goes off just below it instead of sinking on out of sight.
TEST(ZorpMine, MineInTheSeaSinksAndGoesOffPastTheWorldFloor) {
    SyntheticWorld w(testing::air_image(400, 300), 150.0);
    ZorpMine* m = add_mine(w, {100, 100}, nullptr, false);
    NodeRef<ZorpMine> ref(m);
    w.tree.step(30);
    ASSERT_TRUE(ref);
    // By now it has sunk past the water line at 150, still in one piece; half a second later it
    // has left the 300 px high image.
    EXPECT_GT(m->global_position().y, 150.0);
    w.tree.step(30);
    EXPECT_FALSE(ref);
}

TEST(ZorpMine, OnlyACreatureThatSteppedOnItEndsATurnThroughTheMatch) {
    // Stepped on, set off by a nearby blast, fallen out of the world: each blows up through
    // explode_at with the placer as source; only the first reports who triggered it.
    enum class Cause { STEPPED, CHAIN, FELL };
    for (Cause cause : {Cause::STEPPED, Cause::CHAIN, Cause::FELL}) {
        SCOPED_TRACE(static_cast<int>(cause));
        SyntheticWorld w(testing::flat_terrain_image(400, 300, FLOOR));
        auto* host = w.scene->emplace_child<testing::FakeWeaponHost>();
        ZorpActor* placer = w.add_zorp_on_floor(40, FLOOR, 0, "Placer");
        // The falling mine starts far below the terrain image and is not prearmed, so neither a
        // creature nor a blast can be what sets it off.
        const Vec2 at = cause == Cause::FELL ? Vec2{200, 1990} : on_floor(200);
        ZorpMine* m = add_mine(w, at, placer, cause != Cause::FELL, {}, host);
        w.tree.step(2);
        ZorpActor* walker = nullptr;
        // The walker is on team 1 and the placer on team 0, so the owner's grace cannot hold the
        // mine back.
        if (cause == Cause::STEPPED) walker = w.add_zorp_on_floor(200, FLOOR, 1, "Walker");
        if (cause == Cause::CHAIN) m->apply_blast(on_floor(190), 45.0);
        w.tree.step(cause == Cause::FELL ? 20 : 2);
        // An assertion, because the entries read below would not exist if nothing had been
        // recorded.
        ASSERT_EQ(host->count("explode_at"), 1);
        EXPECT_EQ(host->calls[0].weapon_id, "mine");
        EXPECT_EQ(host->calls[0].who, placer);
        if (cause == Cause::STEPPED) {
            ASSERT_EQ(host->count("on_mine_triggered"), 1);
            // Index 1 also fixes the order: the explosion is reported before the trigger.
            EXPECT_EQ(host->calls[1].who, walker);
        } else {
            EXPECT_EQ(host->count("on_mine_triggered"), 0);
        }
    }
}

}  // namespace
}  // namespace zorps
