/*
 * Drops supply crates into synthetic worlds and checks their whole life: falling under a chute,
 * settling, being picked up, being blown about, falling again and sinking. CrateStage owns the
 * world, keeps a NodeRef to the latest crate and lists the creatures that took one. A crate in
 * motion is in the "fuses" group and reports itself busy; it gives up both when it rests or is
 * collected. A pickup or a loss in the water frees the crate, so the tests look at the NodeRef
 * before they use the raw pointer again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/area_2d.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/supply_crate.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

constexpr int W = 400;
constexpr int H = 300;
constexpr int FLOOR = 200;

// Its default water line lies far below any test image, so crates meet water only in a test that
// asks for it.
struct CrateStage {
    explicit CrateStage(const Image& img, double water = 100000.0) : world(img, water) {}

    // Fields are set before add_child, so the crate enters the tree fully set up. The pointer
    // returned is valid only until the crate is taken or lost, and `ref` follows the latest drop
    // alone. A team of -1 means no lock.
    SupplyCrate* drop(Vec2 pos, Vec2 vel = {0.0, 40.0}, int team = -1) {
        auto made = std::make_unique<SupplyCrate>();
        made->terrain = world.terrain;
        made->water_line_y = world.terrain ? world.terrain->water_line_y : 620.0;
        made->allowed_team_id = team;
        made->set_position(pos);
        made->velocity = vel;
        SupplyCrate* c = world.scene->add_child(std::move(made));
        ref = c;
        c->picked_up.connect([this](SupplyCrate*, ZorpActor* z) { takers.push_back(z); });
        return c;
    }
    // Steps until the crate rests (or is gone), at most `frames` frames.
    void until_settled(int frames = 600) {
        // `ref` is tested before it is used, because a step may have freed the crate.
        for (int i = 0; i < frames && ref && !ref->is_settled(); ++i) world.tree.step(1);
    }
    // Also false once the crate is gone.
    bool in_fuses() const { return ref && ref->is_in_group("fuses"); }

    SyntheticWorld world;
    NodeRef<SupplyCrate> ref;
    std::vector<ZorpActor*> takers;
};

TEST(SupplyCrate, FallsAtAboutOneFortyFourUnderItsChute) {
    CrateStage s(testing::air_image(W, 2000));
    SupplyCrate* c = s.drop({100, 40});
    EXPECT_TRUE(c->chute_visible());
    EXPECT_TRUE(s.in_fuses());
    EXPECT_TRUE(c->is_physically_busy());
    // Even at full speed 90 ticks cover little more than 200 px, so the crate is still in the air
    // above the bottom of the 2000 px image.
    s.world.tree.step(90);
    // Capped at 140 before the chute's small gravity is added each tick.
    EXPECT_NEAR(c->velocity.y, 140.0 + 0.22 * 980.0 / 60.0, 1e-6);
    EXPECT_TRUE(c->is_airdrop());
}

TEST(SupplyCrate, WithoutItsChuteItFallsFreely) {
    CrateStage s(testing::air_image(W, 2000));
    SupplyCrate* c = s.drop({100, 40});
    c->apply_blast({100, 1000}, 10.0);  // far away: a support re-check, which a falling crate ignores
    EXPECT_TRUE(c->is_airdrop());
    // 20 px below the crate with radius 20: near enough to count as a hit, which costs the crate
    // its chute.
    c->apply_blast({100, 60}, 20.0);
    EXPECT_FALSE(c->is_airdrop());
    EXPECT_FALSE(c->chute_visible());
    s.world.tree.step(60);
    // A chute would hold it near 144 px/s, so passing 400 shows a free fall.
    EXPECT_GT(c->velocity.y, 400.0);
}

TEST(SupplyCrate, SettlesOnTheGroundAndLeavesFuses) {
    CrateStage s(testing::flat_terrain_image(W, H, FLOOR));
    SupplyCrate* c = s.drop({100, 40});
    s.until_settled();
    ASSERT_TRUE(s.ref);
    EXPECT_TRUE(c->is_settled());
    EXPECT_FALSE(c->is_airdrop());
    EXPECT_FALSE(c->chute_visible());
    EXPECT_FALSE(s.in_fuses());
    EXPECT_TRUE(c->is_in_group("crates"));
    EXPECT_FALSE(c->is_physically_busy());
    EXPECT_EQ(c->velocity, Vec2{});
    // The point 2 px below the centre is the one that shows a crate stuck in the dirt; it must be
    // in air.
    EXPECT_FALSE(s.world.terrain->is_solid(c->global_position() + Vec2{0, 2}));
    // It stays put, and the support re-checks every 0.08 s never lift it off the ground.
    const Vec2 rest = c->global_position();
    // Two seconds, or about 25 support re-checks. A resting crate that dropped back into "fuses"
    // for even one frame would be caught here.
    for (int i = 0; i < 120; ++i) {
        s.world.tree.step(1);
        ASSERT_TRUE(c->is_settled()) << "frame " << i;
        ASSERT_FALSE(s.in_fuses()) << "frame " << i;
    }
    EXPECT_EQ(c->global_position(), rest);
}

TEST(SupplyCrate, RestsOnFloorsBetweenAndOnCollisionBlockEdges) {
    // The terrain collides in 12 px blocks: a floor at 204 is a block edge, one at 200 is not, so
    // there the crate stands on a block top above the dirt its probes look at.
    for (int floor : {200, 204, 197}) {
        CrateStage s(testing::flat_terrain_image(W, H, floor));
        SupplyCrate* c = s.drop({100, 40});
        s.until_settled();
        ASSERT_TRUE(s.ref);
        for (int i = 0; i < 60; ++i) {
            s.world.tree.step(1);
            ASSERT_TRUE(c->is_settled()) << "floor " << floor << " frame " << i;
        }
        // The crate's bottom is 8 px below its centre. It may stand up to one 12 px block above
        // the dirt but not sink in: with a floor at 200 the block top is at 192, at 204 it is the
        // floor itself.
        EXPECT_LE(c->global_position().y + 8.0, floor + 0.5) << "floor " << floor;
        EXPECT_GE(c->global_position().y + 8.0, floor - 12.0) << "floor " << floor;
    }
}

TEST(SupplyCrate, IsRefusedInTheAirAndTakenOnceItRests) {
    CrateStage s(testing::flat_terrain_image(W, H, FLOOR));
    ZorpActor* z = s.world.add_zorp_on_floor(100, FLOOR, 1, "Below");
    SupplyCrate* c = s.drop({100, 40});
    // Negative means that the two have not touched yet, so only the first contact is examined.
    double speed_at_first_touch = -1.0;
    for (int i = 0; i < 600 && s.ref; ++i) {
        s.world.tree.step(1);
        // The step may have freed the crate, and `c` must not be read after that.
        if (!s.ref) break;
        if (speed_at_first_touch < 0.0 && c->pickup_area()->overlaps_body(z)) {
            speed_at_first_touch = c->velocity.length();
            EXPECT_TRUE(s.takers.empty());
            EXPECT_FALSE(c->is_collected());
        }
    }
    EXPECT_GT(speed_at_first_touch, SupplyCrate::PICKUP_REFUSE_SPEED);
    EXPECT_FALSE(s.ref);  // freed once taken
    ASSERT_EQ(s.takers.size(), 1u);
    EXPECT_EQ(s.takers[0], z);
}

TEST(SupplyCrate, SlowEnoughInTheAirItCanBeCaught) {
    CrateStage s(testing::flat_terrain_image(W, H, FLOOR));
    ZorpActor* z = s.world.add_zorp_on_floor(100, FLOOR, 0, "Catcher");
    s.world.tree.step(1);
    // Just above the creature's head, barely moving: taken before it settles.
    s.drop(z->global_position() + Vec2{0, -20}, {0.0, 10.0});
    s.world.tree.step(2);
    EXPECT_EQ(s.takers.size(), 1u);
    EXPECT_FALSE(s.ref);
}

TEST(SupplyCrate, TeamLockAndLifeDecideWhoMayTakeIt) {
    struct Case {
        int lock;
        int team;
        bool dead;
        bool taken;
    };
    // Lock -1 lets any team take the crate, a lock of 0 or more only the team with that number.
    // The last case has no lock, so it is death alone that refuses the creature.
    const Case cases[] = {
        {-1, 0, false, true}, {-1, 3, false, true}, {0, 0, false, true},
        {0, 1, false, false}, {2, 1, false, false}, {-1, 0, true, false},
    };
    for (const Case& k : cases) {
        CrateStage s(testing::flat_terrain_image(W, H, FLOOR));
        ZorpActor* z = s.world.add_zorp_on_floor(100, FLOOR, k.team, "Stander");
        if (k.dead) z->take_damage(500.0);
        s.drop({100, 40}, {0.0, 40.0}, k.lock);
        // The fall takes little more than a second of these 400 ticks, so for most of them a
        // refused crate lies by the creature and must still be there at the end.
        s.world.tree.step(400);
        EXPECT_EQ(s.takers.size(), k.taken ? 1u : 0u) << "lock " << k.lock << " team " << k.team;
        EXPECT_EQ(static_cast<bool>(s.ref), !k.taken);
    }
}

TEST(SupplyCrate, BlastPushFollowsDistance) {
    CrateStage s(testing::flat_terrain_image(W, H, FLOOR));
    SupplyCrate* c = s.drop({100, 40});
    s.until_settled();
    const Vec2 at = c->global_position();

    c->apply_blast(at, 40.0);
    EXPECT_NEAR(c->velocity.x, 0.0, 1e-9);
    // At the centre there is no direction to push along, so the push goes straight up with full
    // strength: (140 + 12 * 16) + (180 + 12 * 10) = 632.
    EXPECT_NEAR(c->velocity.y, -632.0, 1e-9);
    EXPECT_FALSE(c->is_settled());
    EXPECT_TRUE(s.in_fuses());
    EXPECT_TRUE(c->is_physically_busy());

    // At the very edge of its reach, to the left of the crate.
    const double reach = 2.05 * 40.0;
    // No tick runs between the two blasts. The values expected below hold nothing of the earlier
    // -632, so a blast replaces the velocity and does not add to it.
    c->apply_blast(at - Vec2{reach, 0.0}, 40.0);
    // At the rim the strength is held at 0.12 and not 0, so the crate still gets a shove: str is
    // about 0.0087, which gives roughly 141.7 px/s sideways and 181 up.
    const double p = 0.12;
    const double str = p * p * (0.55 + 0.45 * p);
    EXPECT_NEAR(c->velocity.x, 140.0 + 12.0 * 16.0 * str, 1e-9);
    EXPECT_NEAR(c->velocity.y, -(180.0 + 12.0 * 10.0 * str), 1e-9);

    s.until_settled();
    EXPECT_TRUE(c->is_settled());
}

TEST(SupplyCrate, FarBlastOnlyRechecksTheGround) {
    CrateStage s(testing::flat_terrain_image(W, H, FLOOR));
    SupplyCrate* c = s.drop({100, 40});
    s.until_settled();
    // The reach is 2.05 * 40 = 82 px, so a blast 200 px away pushes nothing.
    c->apply_blast(c->global_position() + Vec2{200, 0}, 40.0);
    EXPECT_TRUE(c->is_settled());
    EXPECT_EQ(c->velocity, Vec2{});

    s.world.terrain->carve_circle(c->global_position() + Vec2{0, 14}, 30.0);
    // With no tick in between, it is this distant blast that makes the crate notice the missing
    // ground, and it starts to fall within the call.
    c->apply_blast(c->global_position() + Vec2{200, 0}, 40.0);
    EXPECT_FALSE(c->is_settled());
    EXPECT_GE(c->velocity.y, SupplyCrate::FALL_AGAIN_SPEED);
    EXPECT_FALSE(c->is_airdrop());
    EXPECT_TRUE(s.in_fuses());
}

TEST(SupplyCrate, RestingCrateFallsWhenItsGroundIsCarvedAway) {
    CrateStage s(testing::flat_terrain_image(W, H, FLOOR));
    SupplyCrate* c = s.drop({100, 40});
    s.until_settled();
    const double rest_y = c->global_position().y;
    s.world.terrain->carve_circle(c->global_position() + Vec2{0, 14}, 30.0);
    // The ground is looked at every 0.08 s.
    s.world.tree.step(6);
    EXPECT_FALSE(c->is_settled());
    EXPECT_FALSE(c->chute_visible());
    s.until_settled();
    ASSERT_TRUE(s.ref);
    EXPECT_GT(c->global_position().y, rest_y + 10.0);
}

TEST(SupplyCrate, SinksAndIsLostBelowItsWaterLine) {
    const double water = 150.0;
    CrateStage s(testing::air_image(W, H), water);
    SupplyCrate* c = s.drop({100, 40});
    // Counted with the crate in the scene. An equal count at the end means that one node, the
    // splash, has taken its place.
    const std::size_t before = s.world.scene->child_count();
    double last_y = 0.0;
    for (int i = 0; i < 600 && s.ref; ++i) {
        // Read before each step, since the crate can no longer be asked after the step that frees
        // it.
        last_y = c->global_position().y;
        s.world.tree.step(1);
    }
    EXPECT_FALSE(s.ref);
    EXPECT_TRUE(s.takers.empty());
    EXPECT_GT(last_y, water + 30.0);
    EXPECT_LE(last_y, water + 40.0);
    // The splash is left behind (the crate itself is gone).
    EXPECT_EQ(s.world.scene->child_count(), before);
}

TEST(SupplyCrate, WedgedCrateIsLiftedOutWhenItLands) {
    CrateStage s(testing::flat_terrain_image(W, H, FLOOR));
    // Its lift probe 6 px deep in the dirt, barely moving.
    SupplyCrate* c = s.drop({100, FLOOR + 4.0}, {0.0, 1.0});
    ASSERT_TRUE(s.world.terrain->is_solid(c->global_position() + Vec2{0, 2}));
    s.world.tree.step(1);
    EXPECT_FALSE(s.world.terrain->is_solid(c->global_position() + Vec2{0, 2}));
    // The lift may raise it by at most 12 px, with 1 px of slack.
    EXPECT_GE(c->global_position().y, FLOOR + 4.0 - 12.0 - 1.0);
    EXPECT_TRUE(c->is_settled());
}

TEST(SupplyCrate, RestoredCrateLiesStillFromTheStart) {
    CrateStage s(testing::flat_terrain_image(W, H, FLOOR));
    auto made = std::make_unique<SupplyCrate>();
    made->terrain = s.world.terrain;
    // Called before the crate enters the tree, so that it never joins "fuses" and shows no chute.
    made->rest_from_start();
    made->set_position({100, FLOOR - 10.0});
    SupplyCrate* c = s.world.scene->add_child(std::move(made));
    EXPECT_FALSE(c->is_in_group("fuses"));
    EXPECT_TRUE(c->is_in_group("crates"));
    EXPECT_FALSE(c->chute_visible());
    EXPECT_FALSE(c->is_physically_busy());
    s.world.tree.step(30);
    EXPECT_TRUE(c->is_settled());
    EXPECT_EQ(c->global_position(), (Vec2{100, FLOOR - 10.0}));
}

TEST(SupplyCrate, CollectedCrateIgnoresEverything) {
    CrateStage s(testing::flat_terrain_image(W, H, FLOOR));
    ZorpActor* z = s.world.add_zorp_on_floor(100, FLOOR, 0, "Taker");
    (void)z;
    SupplyCrate* c = s.drop({100, 40});
    // Held in the same frame as the pickup: it is collected but not yet freed.
    bool checked = false;
    c->picked_up.connect([&](SupplyCrate* crate, ZorpActor*) {
        EXPECT_TRUE(crate->is_collected());
        EXPECT_FALSE(crate->is_physically_busy());
        EXPECT_FALSE(crate->is_in_group("fuses"));
        const Vec2 v = crate->velocity;
        // A blast at the crate's own centre would throw a free crate up at 632 px/s; a collected
        // one has to keep its velocity.
        crate->apply_blast(crate->global_position(), 40.0);
        EXPECT_EQ(crate->velocity, v);
        checked = true;
    });
    s.world.tree.step(400);
    // Without this flag the test would pass even if the signal never fired and none of the checks
    // above ran.
    EXPECT_TRUE(checked);
    EXPECT_EQ(s.takers.size(), 1u);
}

}  // namespace
}  // namespace zorps
