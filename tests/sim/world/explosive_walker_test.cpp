/*
 * Tests the weapon that releases an explosive walker and the walker's life until it goes off.
 * Walking sets up a terrain, a recording weapon host and a firer; release() fires the real weapon
 * and returns the walker found under the host. Tests step the tree and judge the end by the
 * "explode_at" calls the host recorded, which outlive the walker. Arming, terrain, water, the
 * map's sides and the lifetime are each tried on a map shaped for the purpose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/input/input_map.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/explosive_walker.hpp"
#include "tests/support/fake_weapon_host.hpp"
#include "tests/support/synthetic_terrain.hpp"
#include "weapons/behaviors/walker_weapon.hpp"

namespace zorps {
namespace {

using testing::FakeWeaponHost;
using testing::SyntheticWorld;

constexpr int FLOOR = 400;

struct Walking {
    SyntheticWorld world;
    FakeWeaponHost* host = nullptr;
    ZorpActor* firer = nullptr;
    Weapons catalogue;

    // The default water lies far below the maps used here, which keeps it out of play unless a
    // test sets it.
    explicit Walking(const Image& img, double water = 100000.0, double firer_x = 200.0) : world(img, water) {
        host = world.scene->emplace_child<FakeWeaponHost>();
        host->terrain = world.terrain;
        // Taken from the image, so the host reports the map's real width.
        host->world_size = {static_cast<double>(img.width()), static_cast<double>(img.height())};
        firer = world.add_zorp_on_floor(firer_x, FLOOR, 0, "Firer");
        // Keeps the firer where it was put, so the muzzle stays a fixed reference.
        firer->set_physics_process(false);
    }
    // Returns null if no walker was added. The walker belongs to the host's tree, so the pointer
    // is good only until it is freed.
    ExplosiveWalker* release(Vec2 aim = {1.0, 0.0}) {
        WalkerWeapon w(catalogue.get_weapon("culture_sheep"));
        EXPECT_TRUE(w.fire(*firer, 1.0, aim, *host));
        return dynamic_cast<ExplosiveWalker*>(host->find_child("ExplosiveWalker", false));
    }
    // The active player's "fire", as the match's last intent holds it.
    void hold_fire(bool down) { host->fire_held = down; }
    int explosions() const { return host->count("explode_at"); }
    // Steps until the walker has gone off, at most `ticks`; the ticks taken.
    int step_until_explosion(int ticks) {
        for (int i = 1; i <= ticks; ++i) {
            world.tree.step(1);
            if (explosions() > 0) return i;
        }
        // One more than the limit tells "never went off" apart from "went off on the last tick".
        return ticks + 1;
    }
};

TEST(WalkerWeapon, ReleasesTheWalkerBesideTheFirerTheWayItAims) {
    struct Case {
        Vec2 aim;
        int facing;
        int direction;
    };
    // The aim's sideways part decides when it is clear: the first two cases face the other way and
    // still follow the aim. Near the vertical, at 0.05 sideways, the facing decides instead, even
    // against the aim's sign.
    const Case cases[] = {{{1.0, 0.0}, -1, 1}, {{-0.5, -0.8}, 1, -1}, {{0.05, -1.0}, -1, -1}, {{-0.05, 1.0}, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.aim.x << " facing " << c.facing);
        Walking s(testing::flat_terrain_image(1200, 600, FLOOR));
        s.firer->face(c.facing);
        ExplosiveWalker* w = s.release(c.aim.normalized());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->direction, c.direction);
        EXPECT_TRUE(w->is_in_group("walkers"));
        const Vec2 muzzle = s.firer->get_muzzle_position();
        // No tick has been stepped, so this is the spawn point itself.
        EXPECT_DOUBLE_EQ(w->position().x, muzzle.x + 26.0 * c.direction);
        // On a flat floor the start is the floor less 14 px, above the muzzle's 8 px lift.
        EXPECT_DOUBLE_EQ(w->position().y, std::min(muzzle.y - 8.0, FLOOR - 14.0));
        EXPECT_EQ(w->owner_zorp.get(), s.firer);
    }
}

TEST(ExplosiveWalker, HeldFireKeepsItUnarmedAndAPressAfterArmingSetsItOff) {
    Walking s(testing::flat_terrain_image(3000, 600, FLOOR));
    s.hold_fire(true);
    ExplosiveWalker* w = s.release();
    // 60 ticks are 1 s, well past the grace that arms a walker released without fire held, yet
    // short of the 1.25 s (75 ticks) that arm it under a held key. The 20 ticks below pass that
    // mark.
    s.world.tree.step(60);
    EXPECT_FALSE(w->is_armed());
    EXPECT_FALSE(w->try_remote_detonate());
    s.world.tree.step(20);
    EXPECT_TRUE(w->is_armed());  // 1.25 s of holding arms it anyway
    s.hold_fire(false);
    s.world.tree.step(1);
    // Read before detonating, to compare with the point the host records.
    const Vec2 at = w->global_position();
    EXPECT_TRUE(w->try_remote_detonate());
    // The second call comes before any tick and must be refused, so that one walker explodes once.
    EXPECT_FALSE(w->try_remote_detonate());
    ASSERT_EQ(s.explosions(), 1);
    EXPECT_EQ(s.host->calls.back().point, at);
    EXPECT_EQ(s.host->calls.back().who, s.firer);
    EXPECT_EQ(s.host->calls.back().weapon_id, "culture_sheep");
}

TEST(ExplosiveWalker, ReleasedWithoutFireHeldItArmsAfterItsGrace) {
    Walking s(testing::flat_terrain_image(3000, 600, FLOOR));
    ExplosiveWalker* w = s.release();
    // The two checks place the end of the grace after tick 10 and no later than tick 14, about
    // 0.17 to 0.23 s.
    s.world.tree.step(10);
    EXPECT_FALSE(w->is_armed());
    s.world.tree.step(4);
    EXPECT_TRUE(w->is_armed());
}

TEST(ExplosiveWalker, HopsAlongTheFloorTurnsAtAWallAndGoesOffAfterItsLifetime) {
    Image img = testing::flat_terrain_image(900, 600, FLOOR);
    testing::fill_solid(img, 0, 0, 40, FLOOR);     // walls far too high to climb
    testing::fill_solid(img, 860, 0, 900, FLOOR);
    Walking s(img);
    ExplosiveWalker* w = s.release();
    // These are heights in the world, but y grows downward: lowest collects the largest y and
    // highest the smallest, so each starts at the opposite extreme.
    double lowest = 0.0, highest = 1e9;
    bool turned = false;
    int ticks = 0;
    while (s.explosions() == 0 && ticks < 800) {
        s.world.tree.step(1);
        ++ticks;
        // Leaves before w is read again, as the walker may be gone once it has exploded.
        if (s.explosions() > 0) break;
        lowest = std::max(lowest, w->global_position().y);
        highest = std::min(highest, w->global_position().y);
        turned = turned || w->direction < 0;
    }
    EXPECT_TRUE(turned);
    // It hops: up well above the floor and back down to stand 10 px above it, never into it.
    EXPECT_LE(lowest, FLOOR - ExplosiveWalker::FEET_OFFSET + 1e-9);
    // Standing height is y = 390, so passing above 340 takes a hop of more than 50 px.
    EXPECT_LT(highest, FLOOR - 60.0);
    EXPECT_NEAR(ticks, ExplosiveWalker::LIFETIME * 60.0, 2.0);
    ASSERT_EQ(s.explosions(), 1);
    const Vec2 at = s.host->calls.back().point;
    EXPECT_GT(at.x, 40.0);
    EXPECT_LT(at.x, 860.0);
}

TEST(ExplosiveWalker, ClimbsAStepItsProbesFindFooting) {
    Image img = testing::flat_terrain_image(1200, 600, FLOOR);
    testing::fill_solid(img, 400, FLOOR - 14, 1200, FLOOR);  // a 14 px step up
    Walking s(img);
    ExplosiveWalker* w = s.release();
    s.world.tree.step(150);
    // Still heading right means that it did not treat the step as a wall; the position past x =
    // 400 shows that it got over it.
    EXPECT_EQ(w->direction, 1);
    EXPECT_GT(w->global_position().x, 450.0);
}

TEST(ExplosiveWalker, RunsOffACliffIntoTheSeaAndGoesOffAtTheWater) {
    Image img = testing::air_image(1200, 600);
    // The ground ends at x = 300, and beyond it there is no floor in the picture, so the water at
    // 520 is what stops the fall.
    testing::fill_solid(img, 0, FLOOR, 300, 600);
    const double water = 520.0;
    Walking s(img, water);
    s.release();
    s.step_until_explosion(300);
    ASSERT_EQ(s.explosions(), 1);
    EXPECT_GE(s.host->calls.back().point.y, water - ExplosiveWalker::WATER_TRIGGER);
    // Leaves room for the distance fallen within the tick that crosses the trigger height.
    EXPECT_LT(s.host->calls.back().point.y, water + 20.0);
}

TEST(ExplosiveWalker, GoesOffPastTheMapsOwnSidesWhateverItsWidth) {
    // A map wider than the usual: the walker crosses x = 3280 and walks on to the real edge.
    Walking s(testing::flat_terrain_image(4000, 600, FLOOR), 100000.0, 3200.0);
    s.release();
    const int ticks = s.step_until_explosion(700);
    ASSERT_EQ(s.explosions(), 1);
    EXPECT_GT(s.host->calls.back().point.x, 4000.0 + ExplosiveWalker::SIDE_MARGIN);
    // Ending before the lifetime runs out shows that the map's side set it off and not the clock.
    EXPECT_LT(ticks, static_cast<int>(ExplosiveWalker::LIFETIME * 60.0));
}

}  // namespace
}  // namespace zorps
