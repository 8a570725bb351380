/*
 * Checks how the opponent picks a weapon and aims it, from the ordered candidate list to the
 * finished plan. The fixture joins the real weapon table, a painted terrain and a windless
 * ballistic solver to a planner whose host is a fake. Through that host a test decides which
 * weapons have ammo and reads back the marks the planner sets. Planning also turns the firer
 * towards its target, so several tests look at the creature as well as at the returned plan.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ai/ballistic_solver.hpp"
#include "ai/shot_planner.hpp"
#include "engine/core/random.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

constexpr int FLOOR = 600;
constexpr double STAND = FLOOR - 18.0;

class FakeHost : public ShotPlanner::Host {
public:
    bool can_use(int, std::string_view id) const override {
        // A weapon named in both sets is refused. With both sets empty everything has ammo,
        // whatever the team.
        return none.count(std::string(id)) == 0 && (only.empty() || only.count(std::string(id)) > 0);
    }
    void set_aim_point(Vec2 p) override { aim_point = p; }
    void arm_homing_target(Vec2 p) override { homing = p; }

    std::set<std::string> none;  // teams have no ammo for these
    std::set<std::string> only;  // when not empty: the only weapons with ammo
    // Both marks stay empty until the planner sets them, and a later call replaces an earlier one.
    std::optional<Vec2> aim_point;
    std::optional<Vec2> homing;
};

// The members are built in the order they are declared, whatever the initializer list says. The
// solver needs the weapons and the world, and the planner needs all the others, so it has to stay
// last. Tests may still change the host afterwards, because the planner asks it during each plan.
class ShotPlannerTest : public ::testing::Test {
protected:
    explicit ShotPlannerTest(Image img = testing::flat_terrain_image(3000, 800, FLOOR))
        : world(img), solver(world.terrain, weapons, 0.0), planner(weapons, solver, world.terrain, host, rng) {}

    ZorpActor* add(double x, int team) { return world.add_zorp({x, STAND}, team); }

    Weapons weapons;
    SyntheticWorld world;
    BallisticSolver solver;
    FakeHost host;
    RandomNumberGenerator rng{21};
    ShotPlanner planner;
};

using List = std::vector<std::string_view>;

// The distance is passed in by hand, so one target serves every case and no firer is needed. Order
// and repeats both count in the comparison. Higher levels add entries: at 600 px level 4 has a
// second air strike and a second homing entry that level 1 lacks. The closing bazooka is there at
// 200 px but not at 165.
TEST_F(ShotPlannerTest, CandidatesByDistanceAndLevel) {
    ZorpActor* target = add(1500.0, 1);
    struct Case {
        double distance;
        int level;
        List expected;
    };
    const Case cases[] = {
        {50.0, 3, {"serum_shotgun", "enzyme_punch", "prod", "culture_grenade", "culture_grenade"}},
        {100.0, 5, {"serum_shotgun", "culture_grenade", "enzyme_punch", "homing_antibody", "culture_grenade"}},
        {200.0, 3,
         {"spore_bazooka", "spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "homing_antibody",
          "culture_grenade", "spore_bazooka"}},
        {165.0, 4,
         {"spore_bazooka", "spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "homing_antibody",
          "homing_antibody", "spore_cluster", "culture_grenade"}},
        {300.0, 2,
         {"spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "homing_antibody", "petrol_bomb",
          "culture_grenade", "spore_bazooka"}},
        {300.0, 5,
         {"spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "homing_antibody", "petrol_bomb",
          "dynamite", "homing_antibody", "homing_antibody", "air_strike", "culture_grenade", "spore_bazooka"}},
        {600.0, 1,
         {"spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "air_strike", "homing_antibody",
          "culture_grenade", "spore_bazooka"}},
        {600.0, 4,
         {"spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "air_strike", "homing_antibody",
          "air_strike", "homing_antibody", "culture_grenade", "spore_bazooka"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planner._weapon_candidates(*target, c.distance, c.level), c.expected)
            << c.distance << " at level " << c.level;
}

class ShotPlannerEdgeTest : public ShotPlannerTest {
protected:
    // Static, because it runs to supply the base class's argument before this object's own part
    // exists. The ground ends at x 1520, 20 px to the right of the target at 1500.
    static Image cliff() {
        Image img = testing::flat_terrain_image(3000, 800, FLOOR);
        testing::clear_air(img, 1520, FLOOR, 3000, 800);
        return img;
    }
    ShotPlannerEdgeTest() : ShotPlannerTest(cliff()) {}
};

TEST_F(ShotPlannerEdgeTest, AnEnemyAtAnEdgeAddsShovesAndQuakes) {
    ZorpActor* target = add(1500.0, 1);
    // The three shoves come in front of the usual close-range list, so the prod and the punch
    // appear twice.
    EXPECT_EQ(planner._weapon_candidates(*target, 50.0, 1),
              (List{"prod", "slap_stick", "enzyme_punch", "serum_shotgun", "enzyme_punch", "prod", "culture_grenade",
                    "culture_grenade"}));
    // At 100 px only the prod is added, just before the closing grenade.
    EXPECT_EQ(planner._weapon_candidates(*target, 100.0, 1),
              (List{"serum_shotgun", "culture_grenade", "enzyme_punch", "homing_antibody", "prod", "culture_grenade"}));
    // The edge changes nothing for level 1 at this range: the list equals the one for level 2 on
    // flat ground. The quake comes in from level 2 here, but already at level 1 from 700 px.
    EXPECT_EQ(planner._weapon_candidates(*target, 300.0, 1),
              (List{"spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "homing_antibody",
                    "petrol_bomb", "culture_grenade", "spore_bazooka"}));
    EXPECT_EQ(planner._weapon_candidates(*target, 300.0, 2),
              (List{"spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "homing_antibody",
                    "petrol_bomb", "seismic_quake", "culture_grenade", "spore_bazooka"}));
    EXPECT_EQ(planner._weapon_candidates(*target, 700.0, 1),
              (List{"spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "air_strike",
                    "homing_antibody", "seismic_quake", "culture_grenade", "spore_bazooka"}));
}

TEST_F(ShotPlannerTest, DirectAimPointsAtTheTarget) {
    ZorpActor* me = add(1000.0, 0);
    ZorpActor* target = add(1120.0, 1);
    const ShotPlan p = planner._solve_direct_angle(*me, *target, 5);
    // From the muzzle (14 px up) to 10 px above the target.
    const double exact = std::atan2(4.0, 120.0) * 180.0 / std::numbers::pi;
    // Angles grow downwards: 4 px down over 120 px across is about 1.9 degrees. The tolerance is
    // the aiming error allowed at level 5.
    EXPECT_NEAR(p.aim_angle, exact, 0.15 + 1e-9);
    EXPECT_EQ(p.charge, 1.0);
    // The distance is about 120.07 px, so the score comes to 260 - 14.41, about 245.59.
    EXPECT_NEAR(p.score, 220.0 - 0.12 * std::hypot(120.0, 4.0) + 40.0, 1e-9);
    ZorpActor* behind = add(700.0, 1);
    // The plan itself is not needed; the call is made because solving turns the firer to the left.
    planner._solve_direct_angle(*me, *behind, 1);
    EXPECT_EQ(me->aim().facing, -1);
}

TEST_F(ShotPlannerTest, WithoutAmmoTheShotgunOrThePunchIsTaken) {
    ZorpActor* me = add(1000.0, 0);
    ZorpActor* target = add(1400.0, 1);
    host.only = {"serum_shotgun"};
    ShotPlan p = planner._plan_shot(*me, *target, 3);
    EXPECT_EQ(p.weapon_id, "serum_shotgun");
    EXPECT_EQ(p.charge, 1.0);
    // A score of 10 marks the fallback. A direct solution by the formula tested above would score
    // about 212 at 400 px.
    EXPECT_EQ(p.score, 10.0);
    EXPECT_EQ(me->aim().facing, 1);
    // An empty set would allow every weapon, so a name that matches nothing is used to take all
    // ammo away. The punch is then returned although the host refuses it too.
    host.only = {"no_such_weapon"};
    p = planner._plan_shot(*me, *target, 3);
    EXPECT_EQ(p.weapon_id, "enzyme_punch");
    // The exact angle is about 0.57 degrees; level 3 may miss it by up to 3.5.
    EXPECT_NEAR(p.aim_angle, std::atan2(4.0, 400.0) * 180.0 / std::numbers::pi, 3.5 + 1e-9);
}

TEST_F(ShotPlannerTest, AFarTargetGetsABallisticShotThatLandsNearIt) {
    ZorpActor* me = add(1000.0, 0);
    ZorpActor* target = add(1450.0, 1);
    host.none = {"air_strike", "homing_antibody", "dynamite"};
    const ShotPlan p = planner._plan_shot(*me, *target, 5);
    const WeaponRecord* w = weapons.find(p.weapon_id);
    ASSERT_NE(w, nullptr) << p.weapon_id;
    ASSERT_TRUE(w->behavior_type == "projectile" || w->behavior_type == "lobbed") << p.weapon_id;
    EXPECT_EQ(me->aim().facing, 1);
    // Flies the plan again from the muzzle with the same solver. The facing is fixed at 1, which
    // the check above has just confirmed.
    const Vec2 impact = solver.simulate(me->get_muzzle_position(), p.aim_angle, 1, solver.launch_for(*w, p.charge));
    EXPECT_LT(impact.distance_to(target->position()), 60.0) << p.weapon_id;
}

TEST_F(ShotPlannerTest, StrikeAndHomingCandidatesLeaveTheirMarksOnTheTarget) {
    ZorpActor* me = add(1000.0, 0);
    ZorpActor* target = add(1400.0, 1);
    planner._plan_shot(*me, *target, 5);
    // These stop the test if a mark is missing, since reading an empty optional below would be
    // undefined. The marks are left by candidates being weighed, so they say nothing about which
    // weapon won.
    ASSERT_TRUE(host.aim_point);
    ASSERT_TRUE(host.homing);
    // The air strike comes after the homing entries at this range and level.
    EXPECT_EQ(*host.aim_point, (target->position() + Vec2{0.0, -8.0}));
    EXPECT_EQ(*host.homing, (target->position() + Vec2{0.0, -10.0}));
}

TEST_F(ShotPlannerTest, TheLastWeaponLosesTheRepeatPenalty) {
    ZorpActor* me = add(1000.0, 0);
    ZorpActor* target = add(1350.0, 1);
    for (const int level : {1, 5}) {
        const double penalty = level == 1 ? 70.0 : 8.0;
        const std::uint64_t state = rng.state();
        const ShotPlan first = planner._plan_shot(*me, *target, level);
        // Both plans must draw the same random numbers, so that the last weapon is the only
        // difference between them.
        rng.set_state(state);
        const ShotPlan again = planner._plan_shot(*me, *target, level, first.weapon_id);
        EXPECT_LE(again.score, first.score);
        // The penalty is the most that can be lost. If the first plan scored 200 at level 1, the
        // repeated weapon still offers 130, and another weapon is taken only when it does better.
        EXPECT_GE(again.score, first.score - penalty - 1e-9);
        if (again.weapon_id == first.weapon_id) {
            EXPECT_NEAR(again.score, first.score - penalty, 1e-9);
        }
    }
}

class ShotPlannerPocketTest : public ShotPlannerTest {
protected:
    static Image pocket() {
        Image img = testing::air_image(3000, 800);
        testing::fill_solid(img, 0, 0, 3000, 800);
        // Leaves a cave 60 px wide and 60 px high in solid rock. The firer stands on its floor
        // with a wall 30 px to each side, and the target is buried in the rock.
        testing::clear_air(img, 970, 540, 1030, FLOOR);
        return img;
    }
    ShotPlannerPocketTest() : ShotPlannerTest(pocket()) {}
};

TEST_F(ShotPlannerPocketTest, EveryUnsafeShotFallsBackToTheShotgun) {
    ZorpActor* me = add(1000.0, 0);
    ZorpActor* target = add(1400.0, 1);
    // These are taken away so that the remaining shots have to leave the cave through rock, and
    // the planner is left with its fallback.
    host.none = {"air_strike", "homing_antibody", "dynamite", "seismic_quake"};
    const ShotPlan p = planner._plan_shot(*me, *target, 5);
    EXPECT_EQ(p.weapon_id, "serum_shotgun");
    EXPECT_EQ(p.score, 10.0);
    EXPECT_EQ(p.charge, 1.0);
}

}  // namespace
}  // namespace zorps
