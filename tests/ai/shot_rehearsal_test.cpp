#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ai/ballistic_solver.hpp"
#include "ai/rehearsed_aim.hpp"
#include "ai/shot_planner.hpp"
#include "ai/shot_rehearsal.hpp"
#include "engine/core/random.hpp"
#include "services/weapon_record.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/shot_spawner.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/projectile.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_digest.hpp"
#include "sim/match/turn_machine.hpp"
#include "tests/support/headless_match.hpp"
#include "tests/support/synthetic_terrain.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

constexpr int FLOOR = 500;
constexpr double STAND = FLOOR - ZorpActor::FLOOR_OFFSET;

// Flat ground with a mound and a wall, so that shells bounce, roll and stop on the way.
Image rough_ground() {
    Image img = testing::flat_terrain_image(2400, 800, FLOOR);
    testing::fill_solid(img, 1180, FLOOR - 30, 1260, FLOOR);
    testing::fill_solid(img, 1500, FLOOR - 120, 1530, FLOOR);
    return img;
}

// The shell the match fires for `firer` at its aim, flown in `world` itself until it bursts.
struct RealShot {
    bool burst = false;
    Vec2 at;
};
RealShot fire_for_real(SyntheticWorld& world, WindService& wind, const Weapons& weapons, ZorpActor& firer,
                       const WeaponRecord& weapon, double charge, Vec2 homing_mark) {
    const ShotSpawner::Launch launch = ShotSpawner::launch_for(&weapons, weapon, charge, false);
    const Vec2 dir = firer.get_aim_dir();
    std::unique_ptr<Projectile> made = ShotSpawner::make_weapon_shell(firer, weapon, launch, dir);
    made->wind_service = &wind;
    made->terrain = world.terrain;
    made->owner_zorp = &firer;
    Projectile* shell = world.scene->add_child(std::move(made));
    RealShot out;
    shell->exploded.connect([&out](Vec2 at, double, double) {
        out.burst = true;
        out.at = at;
    });
    shell->launch(ShotSpawner::launch_velocity(firer, launch, dir));
    if (weapon.homing)
        shell->enable_homing(homing_mark, weapon.homing_turn, weapon.homing_fuel, weapon.homing_delay,
                             weapon.homing_ramp);
    for (int i = 0; i < ShotRehearsal::MAX_TICKS && !out.burst; ++i) world.tree.step(1);
    return out;
}

class ShotRehearsalTest : public ::testing::Test {
protected:
    explicit ShotRehearsalTest(Image img = rough_ground()) : world(img) {
        world.terrain->rebuild_collision();
        wind = world.scene->add_child(std::make_unique<WindService>());
    }
    ZorpActor* add(double x, int team) { return world.add_zorp({x, STAND}, team); }

    Weapons weapons;
    SyntheticWorld world;
    WindService* wind = nullptr;
};

// On the stage the match's own shell bursts exactly where the same shell fired in the world
// bursts: against the collision blocks, bouncing, rolling, on its fuse, on creatures in its way.
TEST_F(ShotRehearsalTest, AShellBurstsOnTheStageWhereItBurstsInTheWorld) {
    wind->set_wind_force(0.4);
    ZorpActor* firer = add(900.0, 0);
    ZorpActor* mate = add(1080.0, 0);
    ZorpActor* enemy = add(1350.0, 1);
    world.tree.step(2);
    const Vec2 mark = enemy->global_position() + Vec2{0.0, -10.0};
    ShotRehearsal stage(*world.terrain, &weapons, 0.4, {firer->global_position(), 0},
                        {{mate->global_position(), 0}, {enemy->global_position(), 1}});
    int creature_hits = 0, compared = 0;
    for (const char* id : {"spore_bazooka", "culture_grenade", "culture_mortar", "spore_cluster", "homing_antibody"}) {
        const WeaponRecord& w = *weapons.find(id);
        for (const int facing : {1, -1})
            for (const double angle : {-70.0, -40.0, -12.0, 5.0})
                for (const double charge : {0.6, 0.95}) {
                    const std::string what = std::string(id) + " facing " + std::to_string(facing) + " angle " +
                                             std::to_string(angle) + " charge " + std::to_string(charge);
                    firer->aim_at(angle);
                    firer->face(facing);
                    const ShotRehearsal::Burst rehearsed = stage.fly(w, charge, angle, facing, mark);
                    const RealShot real = fire_for_real(world, *wind, weapons, *firer, w, charge, mark);
                    ASSERT_TRUE(real.burst) << what;
                    EXPECT_TRUE(rehearsed.burst) << what;
                    EXPECT_EQ(rehearsed.at, real.at) << what;
                    ++compared;
                    for (const ZorpActor* z : {mate, enemy})
                        if (real.at.distance_to(z->global_position() + Vec2{0.0, -8.0}) <= 16.5) ++creature_hits;
                }
    }
    EXPECT_EQ(compared, 80);
    EXPECT_GT(creature_hits, 0) << "some shells should have burst on a creature";
}

class OnlyThese : public ShotPlanner::Host {
public:
    bool can_use(int, std::string_view id) const override { return only.count(std::string(id)) > 0; }
    void set_aim_point(Vec2) override {}
    void arm_homing_target(Vec2) override {}
    std::set<std::string> only;
};

struct Fired {
    std::string weapon;
    Vec2 burst;
};

// What a burst at `burst` deals `z` by the match's damage rule (with neutral match terms).
double damage_to(const ZorpActor& z, Vec2 burst, const WeaponRecord& w) {
    const Vec2 torso = z.global_position() + Vec2{0.0, -ZorpActor::TORSO_HEIGHT};
    return DamageSystem::blast_damage(burst.distance_to(torso), w.blast_radius, w.damage, {});
}
double full_damage(const WeaponRecord& w) { return DamageSystem::blast_damage(0.0, w.blast_radius, w.damage, {}); }

// The level-5 plan against `target`, fired for real in the world.
Fired plan_and_fire(SyntheticWorld& world, WindService& wind, const Weapons& weapons, ZorpActor& me,
                    ZorpActor& target, const std::string& weapon, bool rehearse) {
    OnlyThese host;
    host.only = {weapon};
    RandomNumberGenerator rng(3);
    BallisticSolver solver(world.terrain, weapons, wind.wind_force());
    std::optional<RehearsedAim> aim;
    if (rehearse) {
        aim.emplace(*world.terrain, &weapons, wind.wind_force(), me, world.tree.nodes_in_group_as<ZorpActor>("zorps"),
                    DamageSystem::MatchScales{});
        solver.rehearse_with(&*aim);
    }
    ShotPlanner planner(weapons, solver, world.terrain, host, rng);
    const ShotPlan plan = planner._plan_shot(me, target, 5);
    const WeaponRecord* w = weapons.find(plan.weapon_id);
    if (plan.weapon_id != weapon || w == nullptr) return {plan.weapon_id, {}};
    me.aim_at(plan.aim_angle);
    const RealShot shot = fire_for_real(world, wind, weapons, me, *w, plan.charge, target.global_position() + Vec2{0.0, -10.0});
    return {plan.weapon_id, shot.at};
}

// Level 5 fires so that the match's own shell bursts at the target, whatever the weapon: the
// grid alone aims a point that ignores the shell's body, its bounces and its fuse, and misses.
TEST_F(ShotRehearsalTest, LevelFiveShellsBurstAtTheTarget) {
    ZorpActor* me = add(600.0, 0);
    for (const double distance : {200.0, 320.0, 450.0}) {
        ZorpActor* target = add(600.0 + distance, 1);
        world.tree.step(2);
        for (const char* id : {"spore_bazooka", "culture_grenade", "culture_mortar", "spore_cluster"}) {
            const std::string what = std::string(id) + " at " + std::to_string(distance);
            const WeaponRecord& w = *weapons.find(id);
            const Fired grid = plan_and_fire(world, *wind, weapons, *me, *target, id, false);
            const Fired real = plan_and_fire(world, *wind, weapons, *me, *target, id, true);
            ASSERT_EQ(real.weapon, id) << what;
            EXPECT_GT(damage_to(*target, real.burst, w), 0.65 * full_damage(w)) << what;
            EXPECT_GE(damage_to(*target, real.burst, w), damage_to(*target, grid.burst, w)) << what;
        }
        target->queue_free();
        world.tree.step(1);
    }
}

// What the burst would do to the firer's own team counts against a shot: with a teammate
// standing in the way, the grid alone sends a bazooka into the teammate and a mortar shell
// beside it; level 5 sends each where it hurts the enemy and spares the firer's team.
TEST_F(ShotRehearsalTest, LevelFiveSparesATeammateInTheWay) {
    ZorpActor* me = add(600.0, 0);
    ZorpActor* mate = add(700.0, 0);
    ZorpActor* target = add(1000.0, 1);
    world.tree.step(2);
    for (const char* id : {"spore_bazooka", "culture_mortar", "culture_grenade"}) {
        const WeaponRecord& w = *weapons.find(id);
        const Fired grid = plan_and_fire(world, *wind, weapons, *me, *target, id, false);
        const Fired real = plan_and_fire(world, *wind, weapons, *me, *target, id, true);
        ASSERT_EQ(real.weapon, id);
        const double own_grid = damage_to(*mate, grid.burst, w) + damage_to(*me, grid.burst, w);
        const double own_real = damage_to(*mate, real.burst, w) + damage_to(*me, real.burst, w);
        EXPECT_LT(own_real, 0.1 * full_damage(w)) << id;
        EXPECT_LE(own_real, own_grid) << id;
        EXPECT_GT(damage_to(*target, real.burst, w), 0.4 * full_damage(w)) << id;
    }
}

// Rehearsing shots in the middle of a real match leaves the match exactly as it was: its state
// digest (creatures, terrain, turn machine, world objects, the gameplay stream's position) does
// not move, and no shell of a rehearsal enters the match.
TEST(ShotRehearsalMatchTest, RehearsalsChangeNothingInTheMatch) {
    testing::TempDir dir("zorps_rehearsal_match");
    testing::HeadlessMatch match(dir.path(), 11, 5, 5);
    ASSERT_TRUE(match.start());
    TurnMachine* tm = match.mc->turn_machine();
    auto* firer = tm->active_zorp_as<ZorpActor>();
    ASSERT_NE(firer, nullptr);
    const std::uint64_t before = match_state_digest(*match.mc);
    const std::uint64_t stream = match.mc->gameplay_random().state();
    const Weapons& weapons = *match.mc->weapon_runtime().weapons;
    const std::vector<ZorpActor*> zorps = match.tree.nodes_in_group_as<ZorpActor>("zorps");
    ZorpActor* enemy = nullptr;
    for (ZorpActor* z : zorps)
        if (z->team_id() != firer->team_id() && z->is_alive()) enemy = z;
    ASSERT_NE(enemy, nullptr);
    {
        RehearsedAim aim(*match.mc->terrain(), &weapons, 0.3, *firer, zorps, DamageSystem::match_scales(&match.tree));
        BallisticSolver solver(match.mc->terrain(), weapons, 0.3);
        for (const char* id : {"spore_bazooka", "culture_grenade", "culture_mortar", "spore_cluster", "homing_antibody"})
            aim.search(solver, firer->global_position(), enemy->global_position(), *weapons.find(id), 5, false);
        EXPECT_GT(aim.flights(), 20);
    }
    EXPECT_EQ(match_state_digest(*match.mc), before);
    EXPECT_EQ(match.mc->gameplay_random().state(), stream);
    EXPECT_EQ(match.tree.group_size("projectiles"), 0u);
}

}  // namespace
}  // namespace zorps
