/*
 * Checks what the weapon host does with a shot, both for shells launched as projectiles and for
 * hitscan shots that land at once. The tests put creatures by hand into a bare match scene, call
 * the host directly and read the resulting projectile, health, velocity or damage numbers. Launch
 * tests read a shell straight after spawning, with no tree step between, so they see its launch
 * values before any flight. Hitscan tests step the tree once after placing the creatures and then
 * fire along a level line.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.hpp"
#include "match_fixture.hpp"
#include "sim/fx/vfx/damage_float.hpp"
#include "sim/world/projectile.hpp"

namespace zorps {
namespace {

using testing::IdleMatch;
using testing::MatchWorld;

// A controller without its start-up: no terrain, no turn machine, only what a test adds.
class ShotSpawnerTest : public MatchWorld {
protected:
    // The base class is set up first because the scene is then installed in the tree it provides.
    // The tree takes ownership, so mc is a plain pointer into it.
    void SetUp() override {
        MatchWorld::SetUp();
        mc = static_cast<MatchController*>(tree.set_current_scene(std::make_unique<IdleMatch>()));
    }
    // The node gets its team and position before it joins the tree, and its own physics is then
    // switched off, so a creature stays where the test put it when the tree is stepped.
    ZorpActor* add_zorp(Vec2 pos, int team = 0) {
        auto made = std::make_unique<ZorpActor>();
        made->set_identity({.team_id = team});
        made->set_position(pos);
        ZorpActor* z = mc->add_child(std::move(made));
        z->set_physics_process(false);
        return z;
    }
    // Looks at the controller's direct children; a float parented deeper in the scene would not be
    // counted.
    int damage_numbers() const {
        int n = 0;
        for (const auto& child : mc->children())
            if (dynamic_cast<const vfx::DamageFloat*>(child.get()) != nullptr) ++n;
        return n;
    }
    MatchController* mc = nullptr;
};

TEST_F(ShotSpawnerTest, LaunchFiguresByWeaponAndCharge) {
    // speed_mul and gravity_mul scale the catalogue's figures, while loft is the vertical speed
    // itself, negative being upward. The spore_bazooka rows lie on loft = -16 - 56 * charge, so
    // 0.55 gives -46.8, and on gravity_mul = 1.22 - 0.28 * charge, so 0.55 gives 1.066.
    struct Row {
        const char* weapon;
        bool lobbed;
        double charge;
        double speed_mul;
        double loft;
        double gravity_mul;
        double fuse;
        bool impact;
    };
    const Row rows[] = {
        {"spore_bazooka", false, 0.1, 0.3904, -21.6, 1.192, 0, false},
        {"spore_bazooka", false, 0.55, 0.8161, -46.8, 1.066, 0, false},
        {"spore_bazooka", false, 1.0, 1.42, -72, 0.94, 0, false},
        {"homing_antibody", false, 0.1, 0.3904, -54.2, 1.064, 0, false},
        {"homing_antibody", false, 1.0, 1.42, -110, 0.92, 0, false},
        {"culture_mortar", true, 0.1, 0.3904, -210, 1.033, 0, true},
        {"culture_mortar", true, 0.55, 0.8161, -255, 0.9565, 0, true},
        {"culture_mortar", true, 1.0, 1.42, -300, 0.88, 0, true},
        {"spore_cluster", true, 0.1, 0.3904 * 1.08, -220, 1.0, 3.0, true},
        {"spore_cluster", true, 1.0, 1.42 * 1.08, -220, 1.0, 3.0, true},
        {"culture_grenade", true, 0.1, 0.3904, -180, 1.0, 3.0, false},
        {"culture_grenade", true, 0.55, 0.8161, -180, 1.0, 3.0, false},
        {"culture_grenade", true, 1.0, 1.42, -180, 1.0, 3.0, false},
        {"petrol_bomb", true, 0.55, 0.8161, -180, 1.0, 2.5, false},
        {"holy_hand_culture", true, 1.0, 1.42, -180, 1.0, 3.0, false},
    };
    ZorpActor* firer = add_zorp({400, 400});
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.weapon) + " at " + std::to_string(r.charge));
        const WeaponRecord rec = weapons->get_weapon(r.weapon);
        Projectile* p = mc->weapon_host().spawn_weapon_projectile(*firer, rec, r.charge, {1, 0}, r.lobbed);
        ASSERT_NE(p, nullptr);
        // The multipliers are rounded to four places, so the tolerance grows with the weapon's
        // speed: 0.825 at a speed of 1650. The aim is level, which leaves velocity.y to the loft
        // alone.
        EXPECT_NEAR(p->velocity.x, rec.projectile_speed * r.speed_mul, 0.05 * rec.projectile_speed / 100.0);
        EXPECT_NEAR(p->velocity.y, r.loft, 0.1);
        EXPECT_NEAR(p->gravity_scale, rec.gravity_scale * r.gravity_mul, 1e-3);
        EXPECT_DOUBLE_EQ(p->fuse, r.fuse);
        EXPECT_EQ(p->explode_on_impact, r.impact);
        EXPECT_EQ(p->global_position(), firer->get_muzzle_position() + Vec2(22, 0));
        p->queue_free();
    }
    // The figures the catalogue's rows give at full charge.
    Projectile* rocket = mc->weapon_host().spawn_weapon_projectile(*firer, weapons->get_weapon("spore_bazooka"), 1.0, {1, 0}, false);
    // The loop scales by the record it reads, so it would still pass if a catalogue row changed.
    // These absolute figures would not: 1650 * 1.42 = 2343.
    EXPECT_NEAR(rocket->velocity.x, 1650 * 1.42, 1e-6);
    EXPECT_NEAR(rocket->gravity_scale, 0.47, 1e-9);
    Projectile* grenade =
        mc->weapon_host().spawn_weapon_projectile(*firer, weapons->get_weapon("culture_grenade"), 1.0, {1, 0}, true);
    EXPECT_NEAR(grenade->velocity.x, 908.8, 1e-6);
}

TEST_F(ShotSpawnerTest, LaunchTakesTheAimDirectionOnceWhateverItsLength) {
    ZorpActor* firer = add_zorp({400, 400});
    const WeaponRecord rec = weapons->get_weapon("spore_bazooka");
    // (3, -4) has length 5, so unit is (0.6, -0.8); {30, -40} points the same way but is 50 times
    // as long.
    const Vec2 unit = Vec2(3, -4).normalized();
    Projectile* a = mc->weapon_host().spawn_weapon_projectile(*firer, rec, 1.0, unit, false);
    Projectile* b = mc->weapon_host().spawn_weapon_projectile(*firer, rec, 1.0, {30, -40}, false);
    EXPECT_NEAR(a->velocity.x, b->velocity.x, 1e-9);
    EXPECT_NEAR(a->velocity.y, b->velocity.y, 1e-9);
    EXPECT_EQ(a->global_position(), b->global_position());
    // A zero aim starts along the firer's own aim.
    Projectile* c = mc->weapon_host().spawn_weapon_projectile(*firer, rec, 1.0, {0, 0}, false);
    EXPECT_EQ(c->global_position(), firer->get_muzzle_position() + firer->get_aim_dir() * 22.0);
}

TEST_F(ShotSpawnerTest, HomingShellTakesTheLockedMarkElseTheAimPointAndClearsTheMarks) {
    ZorpActor* firer = add_zorp({400, 400});
    const WeaponRecord rec = weapons->get_weapon("homing_antibody");
    // The lock and the aim point are set to different places, so the shell's target tells which of
    // the two was used.
    testing::MatchProbe::homing_armed(*mc) = true;
    testing::MatchProbe::homing_target(*mc) = {900, 300};
    testing::MatchProbe::aiming(*mc).set_aim_point({100, 100});
    Projectile* locked = mc->weapon_host().spawn_weapon_projectile(*firer, rec, 1.0, {1, 0}, false);
    EXPECT_TRUE(locked->homing);
    EXPECT_EQ(locked->homing_target, Vec2(900, 300));
    EXPECT_DOUBLE_EQ(locked->homing_turn_rate, rec.homing_turn);
    // Firing spends the lock, which is why the second shell falls back to the aim point.
    EXPECT_FALSE(testing::MatchProbe::aiming(*mc).homing_armed());
    Projectile* free_shot = mc->weapon_host().spawn_weapon_projectile(*firer, rec, 1.0, {1, 0}, false);
    EXPECT_EQ(free_shot->homing_target, Vec2(100, 100));
}

TEST_F(ShotSpawnerTest, HitscanReachByWeapon) {
    struct Row {
        const char* weapon;
        double distance;
        bool pellet;
        bool hits;
    };
    // The two pipette_pistol rows bracket its reach: a target placed at 700 is hit, one at 760 is
    // not.
    const Row rows[] = {
        {"serum_shotgun", 900, false, true}, {"pipette_pistol", 700, false, true},
        {"pipette_pistol", 760, false, false}, {"auto_injector", 530, true, true},
        {"culture_minigun", 600, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.weapon) + " " + std::to_string(r.distance));
        ZorpActor* firer = add_zorp({100, 400});
        // Its torso on the line of the muzzle (the muzzle is 14 px above the origin, the torso 10).
        ZorpActor* target = add_zorp({100 + 26 + r.distance, 396}, 1);
        tree.step(1);
        mc->weapon_host().fire_hitscan(firer, {1, 0}, weapons->get_weapon(r.weapon), r.pellet);
        EXPECT_EQ(target->health() < 100.0, r.hits);
        // This pair is removed and the tree stepped before the next row, whose firer stands on the
        // same spot.
        firer->queue_free();
        target->queue_free();
        tree.step(1);
    }
}

TEST_F(ShotSpawnerTest, ShotgunHitDealsItsCatalogueDamageAndPushesAlongTheShot) {
    ZorpActor* firer = add_zorp({100, 400});
    ZorpActor* target = add_zorp({300, 396}, 1);
    tree.step(1);
    mc->weapon_host().fire_hitscan(firer, {1, 0}, weapons->get_weapon("serum_shotgun"), false);
    EXPECT_NEAR(target->health(), 100.0 - 32.0, 1e-9);
    EXPECT_NEAR(target->velocity.x, 320.0, 1e-6);
    // The push is 80 px/s upward; the creature's knock-back keeps a strong push at least 140 upward.
    EXPECT_NEAR(target->velocity.y, -140.0, 1e-6);
    // The damage is also booked to the firer's team, 0.
    EXPECT_EQ(testing::MatchProbe::deaths(*mc).last_attacker_team(*target), 0);
    EXPECT_EQ(damage_numbers(), 1);
}

TEST_F(ShotSpawnerTest, DeadBodyStopsTheShotButTakesNothing) {
    ZorpActor* firer = add_zorp({100, 400});
    // Both stand on the shot's line, 150 and 250 px from the firer. The same gun hits at 900 in
    // the reach table, so an unhurt creature behind means the ray was stopped, not that it fell
    // short.
    ZorpActor* body = add_zorp({250, 396}, 1);
    ZorpActor* behind = add_zorp({350, 396}, 1);
    body->take_damage(500.0);
    ASSERT_FALSE(body->is_alive());
    const double taken = body->stats().damage_taken;
    tree.step(1);
    // The baselines are read after the kill, so whatever the 500 damage itself added is not
    // charged to the shot.
    const int numbers = damage_numbers();
    mc->weapon_host().fire_hitscan(firer, {1, 0}, weapons->get_weapon("serum_shotgun"), false);
    EXPECT_DOUBLE_EQ(behind->health(), 100.0) << "the body stops the ray";
    EXPECT_DOUBLE_EQ(body->stats().damage_taken, taken);
    EXPECT_EQ(body->velocity, Vec2{});
    EXPECT_EQ(damage_numbers(), numbers);
}

}  // namespace
}  // namespace zorps
