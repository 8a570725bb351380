/*
 * Fires projectile, lobbed, hitscan and placed weapons at a fake host and checks the request that
 * reaches it. Stage supplies the world, the host and a firer at a known point, and its behavior()
 * turns a catalogue id into a behaviour. Shells, shots and mines show up in the host's calls list
 * right after fire(). Fuse charges instead become child nodes of the host, and their explosion is
 * recorded once the scene tree has stepped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/world/fuse_charge.hpp"
#include "sim/world/projectile.hpp"
#include "tests/support/fake_weapon_host.hpp"
#include "tests/support/synthetic_terrain.hpp"
#include "weapons/behaviors/hitscan_weapon.hpp"
#include "weapons/behaviors/lobbed_weapon.hpp"
#include "weapons/behaviors/placed_weapon.hpp"
#include "weapons/behaviors/projectile_weapon.hpp"
#include "weapons/weapon_runtime.hpp"

namespace zorps {
namespace {

using testing::FakeWeaponHost;
using testing::SyntheticWorld;

struct Stage {
    SyntheticWorld world;
    FakeWeaponHost* host = nullptr;
    ZorpActor* firer = nullptr;
    Weapons catalogue;

    // The firer stands at exactly (300, 200) with its physics off, because the placement tests
    // compare points worked out from that position.
    Stage() {
        host = world.scene->emplace_child<FakeWeaponHost>();
        firer = world.add_zorp({300, 200}, 0, "Firer");
        firer->set_physics_process(false);
    }
    // The runtime dies when this returns while the behaviour lives on, so a behaviour must not
    // keep a pointer to its runtime. The catalogue belongs to the Stage and outlasts both.
    std::unique_ptr<WeaponBehavior> behavior(const std::string& id) {
        WeaponRuntime runtime;
        runtime.weapons = &catalogue;
        return runtime.get_behavior(id);
    }
};

double degrees_between(Vec2 a, Vec2 b) {
    // The atan2 of cross and dot needs no unit vectors and stays accurate for tiny angles, where
    // an acos of the dot would lose digits. For (1, 0) and (0, 1) the cross is 1 and the dot 0,
    // giving 90.
    return std::abs(std::atan2(a.cross(b), a.dot(b))) * 180.0 / std::numbers::pi;
}

TEST(WeaponBehaviors, CatalogueTypesPickTheirClasses) {
    Stage s;
    const std::pair<const char*, const char*> rows[] = {
        {"spore_bazooka", "ProjectileWeapon"}, {"homing_antibody", "ProjectileWeapon"},
        {"culture_mortar", "LobbedWeapon"},    {"culture_grenade", "LobbedWeapon"},
        {"petrol_bomb", "LobbedWeapon"},       {"holy_hand_culture", "LobbedWeapon"},
        {"spore_cluster", "LobbedWeapon"},     {"serum_shotgun", "HitscanWeapon"},
        {"pipette_pistol", "HitscanWeapon"},   {"auto_injector", "HitscanWeapon"},
        {"culture_minigun", "HitscanWeapon"},  {"dynamite", "PlacedWeapon"},
        {"mine", "PlacedWeapon"},              {"ming_vase", "PlacedWeapon"},
    };
    for (const auto& [id, cls] : rows) {
        SCOPED_TRACE(id);
        auto b = s.behavior(id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->behavior_name(), cls);
    }
    EXPECT_EQ(s.behavior("no_such_weapon"), nullptr);
    // Both temporaries live until the end of the comparison, so equal addresses could not come
    // from reused memory.
    EXPECT_NE(s.behavior("spore_bazooka").get(), s.behavior("spore_bazooka").get()) << "a fresh one per shot";
}

TEST(WeaponBehaviors, TheBaseFiresNothing) {
    Stage s;
    WeaponBehavior base;
    EXPECT_FALSE(base.fire(*s.firer, 1.0, {1, 0}, *s.host));
    EXPECT_TRUE(s.host->calls.empty());
}

TEST(WeaponBehaviors, ShellsPassTheChargeAndAimOn) {
    Stage s;
    // A slanted aim and an uneven charge would show up if either were replaced by a default or
    // rescaled on the way.
    const Vec2 aim = Vec2{1, -1}.normalized();
    EXPECT_TRUE(s.behavior("spore_bazooka")->fire(*s.firer, 0.55, aim, *s.host));
    ASSERT_EQ(s.host->calls.size(), 1u);
    const auto& c = s.host->calls[0];
    EXPECT_EQ(c.op, "spawn_weapon_projectile");
    EXPECT_EQ(c.weapon_id, "spore_bazooka");
    EXPECT_DOUBLE_EQ(c.charge, 0.55);
    EXPECT_EQ(c.dir, aim);
    // What flag means depends on the call: lobbed for a projectile, pellet for a hitscan shot,
    // prearmed for a mine.
    EXPECT_FALSE(c.flag) << "not lobbed";
}

TEST(WeaponBehaviors, LobbedShellLosesItsBouncesAndNoShellMeansNoShot) {
    Stage s;
    // shell_to_give has not been set yet, so the host returns no shell and the shot has to report
    // failure.
    EXPECT_FALSE(s.behavior("culture_grenade")->fire(*s.firer, 1.0, {1, 0}, *s.host)) << "the host made no shell";
    Projectile* shell = s.world.scene->emplace_child<Projectile>();
    // Starts above zero so that the reset to 0 can be seen. The scene owns the shell; the host
    // just hands out the pointer.
    shell->bounces_remaining = 2;
    s.host->shell_to_give = shell;
    EXPECT_TRUE(s.behavior("spore_cluster")->fire(*s.firer, 1.0, {1, 0}, *s.host));
    EXPECT_TRUE(s.host->calls.back().flag) << "lobbed";
    EXPECT_EQ(shell->bounces_remaining, 0);
}

TEST(WeaponBehaviors, SpraysGoToTheControllerSingleShotsSpreadWithinAFewTenthsOfADegree) {
    Stage s;
    const Vec2 aim = Vec2{1, -0.3}.normalized();
    for (const char* id : {"auto_injector", "culture_minigun"}) {
        SCOPED_TRACE(id);
        s.host->calls.clear();
        EXPECT_TRUE(s.behavior(id)->fire(*s.firer, 1.0, aim, *s.host));
        ASSERT_EQ(s.host->calls.size(), 1u);
        EXPECT_EQ(s.host->calls[0].op, "begin_hitscan_spray");
    }
    for (const char* id : {"serum_shotgun", "pipette_pistol"}) {
        SCOPED_TRACE(id);
        // The spread may differ from shot to shot, so forty are tried. The calls are cleared each
        // time so that calls[0] is the newest shot.
        for (int i = 0; i < 40; ++i) {
            s.host->calls.clear();
            EXPECT_TRUE(s.behavior(id)->fire(*s.firer, 1.0, aim, *s.host));
            ASSERT_EQ(s.host->calls.size(), 1u) << "one shot per call";
            const auto& c = s.host->calls[0];
            EXPECT_EQ(c.op, "fire_hitscan");
            EXPECT_FALSE(c.flag) << "not a pellet";
            // The limit is in degrees to either side of the aim; the small extra term absorbs
            // rounding in the angle.
            EXPECT_LE(degrees_between(c.dir, aim), 1.2 + 1e-9);
        }
    }
}

TEST(WeaponBehaviors, MineDropsOnTheFacingSide) {
    Stage s;
    // Facing left while aiming right shows that the facing picks the side, not the aim.
    s.firer->face(-1);
    EXPECT_TRUE(s.behavior("mine")->fire(*s.firer, 1.0, {1, 0}, *s.host));
    ASSERT_EQ(s.host->count("spawn_mine"), 1);
    const auto& c = s.host->calls[0];
    // 14 to the facing side and 4 up from the firer, which gives (286, 196); the push also points
    // left and up.
    EXPECT_EQ(c.point, (Vec2{300 - 14, 200 - 4}));
    EXPECT_EQ(c.dir, (Vec2{-40, -20}));
    EXPECT_FALSE(c.flag) << "not prearmed";
    EXPECT_EQ(c.who, s.firer);
}

TEST(WeaponBehaviors, ChargesArePutBesideTheFirerWithTheRecordFuse) {
    struct Case {
        const char* id;
        double fuse;
    };
    for (const Case& c : {Case{"dynamite", 5.0}, Case{"ming_vase", 0.0}}) {
        SCOPED_TRACE(c.id);
        // A new Stage for each case keeps a single FuseCharge under the host, since it is looked
        // up by name.
        Stage s;
        EXPECT_TRUE(s.behavior(c.id)->fire(*s.firer, 1.0, {1, 0}, *s.host));
        auto* charge = s.host->get_node<FuseCharge>("FuseCharge");
        ASSERT_NE(charge, nullptr);
        // Ten to the side and two up from the firer at (300, 200).
        EXPECT_EQ(charge->global_position(), (Vec2{310, 198}));
        EXPECT_DOUBLE_EQ(charge->fuse, c.fuse);
        EXPECT_EQ(charge->source.get(), s.firer);
        EXPECT_EQ(charge->controller(), s.host);
        EXPECT_EQ(s.host->count("spawn_mine"), 0);
    }
}

TEST(WeaponBehaviors, TheVaseGoesOffBesideItsPlacerOnTheNextTick) {
    Stage s;
    s.behavior("ming_vase")->fire(*s.firer, 1.0, {1, 0}, *s.host);
    // The vase's fuse is 0, so a single tick is enough to set it off, at the spot where it was
    // put.
    s.world.tree.step(1);
    ASSERT_EQ(s.host->count("explode_at"), 1);
    EXPECT_EQ(s.host->calls.back().weapon_id, "ming_vase");
    EXPECT_EQ(s.host->calls.back().point, (Vec2{310, 198}));
    EXPECT_EQ(s.host->calls.back().who, s.firer);
}

}  // namespace
}  // namespace zorps
