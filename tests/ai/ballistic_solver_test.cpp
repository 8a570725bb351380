/*
 * Checks the shot solver from single flights up to the full search: stepping and wind, launch
 * values, map bounds, then the grid, its refinement, its noise and the reuse of a finished search.
 * Tests that need ground draw a small terrain image, wrap it in a `SyntheticWorld` and hand its
 * terrain to a solver; free flights pass a null terrain. Angles are in degrees, negative ones
 * point up, and y grows downward. Firers on flat ground have their origin 18 px above the surface,
 * and a found shot is replayed from 14 px above that origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ai/ballistic_solver.hpp"
#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "services/weapon_record.hpp"
#include "services/weapons.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "tests/support/synthetic_terrain.hpp"

namespace zorps {
namespace {

using testing::SyntheticWorld;

// The catalogue must be declared before the two references: members are initialised in declaration
// order, and both references point at records found in it. Each `find` is dereferenced at once, so
// both ids have to exist in the catalogue.
class BallisticSolverTest : public ::testing::Test {
protected:
    Weapons weapons;
    const WeaponRecord& bazooka = *weapons.find("spore_bazooka");
    const WeaponRecord& grenade = *weapons.find("culture_grenade");
};

// Semi-implicit steps: after n steps of 1/60 s under acceleration a from rest, the distance is
// a / 3600 * n (n + 1) / 2.
double stepped_distance(double accel, int steps) { return accel / 3600.0 * steps * (steps + 1) / 2.0; }

TEST_F(BallisticSolverTest, WithoutTerrainAFlightRunsItsFullSteps) {
    BallisticSolver solver(nullptr, weapons, 0.0);
    const Vec2 impact = solver._simulate_flight({100.0, 0.0}, 0.0, 1, 150.0, 0.0, 1.0, 300.0, 0.0);
    // The flight starts 22 px ahead of the origin and lasts 240 steps of 1/60 s, which is 4 s, so
    // x ends at 100 + 22 + 600 = 722. The fall is 300 / 3600 * 240 * 241 / 2 = 2410 px.
    EXPECT_NEAR(impact.x, 100.0 + 22.0 + 150.0 * 4.0, 1e-9);
    EXPECT_NEAR(impact.y, stepped_distance(300.0, BallisticSolver::MAX_STEPS), 1e-9);
}

// The origin sits at x = 0 and there is no wind, so turning the firer around must only flip the
// sign of x. The loft of -50 acts on y alone and stays the same for both sides.
TEST_F(BallisticSolverTest, FacingLeftMirrorsTheShot) {
    BallisticSolver solver(nullptr, weapons, 0.0);
    const Vec2 right = solver._simulate_flight({0.0, 0.0}, -30.0, 1, 200.0, -50.0, 1.0, 980.0, 0.0);
    const Vec2 left = solver._simulate_flight({0.0, 0.0}, -30.0, -1, 200.0, -50.0, 1.0, 980.0, 0.0);
    EXPECT_NEAR(left.x, -right.x, 1e-9);
    EXPECT_NEAR(left.y, right.y, 1e-9);
}

TEST_F(BallisticSolverTest, WindDriftsOnlyWindAffectedWeapons) {
    // The two records are chosen for opposite wind flags. If the catalogue changed one of them,
    // the checks below would prove nothing, so the test stops here.
    ASSERT_TRUE(bazooka.wind_affected);
    ASSERT_FALSE(grenade.wind_affected);
    BallisticSolver solver(nullptr, weapons, 0.5);
    EXPECT_EQ(solver.launch_for(bazooka, 0.8).wind, 0.5);
    EXPECT_EQ(solver.launch_for(grenade, 0.8).wind, 0.0);
    // A shell at rest drifts 220 px/s² per unit of wind.
    const Vec2 drift = solver._simulate_flight({0.0, 0.0}, 0.0, 1, 0.0, 0.0, 0.0, 980.0, 0.5);
    // Wind 0.5 accelerates by 110 px/s², which over 240 steps gives about 883.7 px, plus the 22 px
    // start offset. The gravity scale of 0 keeps y still although gravity is 980.
    EXPECT_NEAR(drift.x, 22.0 + stepped_distance(110.0, BallisticSolver::MAX_STEPS), 1e-9);
    EXPECT_NEAR(drift.y, 0.0, 1e-12);
}

TEST_F(BallisticSolverTest, LaunchFollowsTheChargeCurves) {
    BallisticSolver solver(nullptr, weapons, 0.0);
    const WeaponRecord& cluster = *weapons.find("spore_cluster");
    for (const double c : {0.58, 0.8, 1.0}) {
        const BallisticSolver::Launch b = solver.launch_for(bazooka, c);
        EXPECT_DOUBLE_EQ(b.speed, bazooka.projectile_speed * Weapons::charge_speed_mul(c));
        EXPECT_DOUBLE_EQ(b.loft, weapons.charge_projectile_loft(c, false, "spore_bazooka"));
        EXPECT_DOUBLE_EQ(b.grav_scale, bazooka.gravity_scale * weapons.charge_gravity_mul(c, false, "spore_bazooka"));
        const BallisticSolver::Launch k = solver.launch_for(cluster, c);
        // The cluster's launch speed carries an extra factor of 1.08 over the shared charge curve,
        // and its loft comes from the curve's other branch, chosen by the true flag.
        EXPECT_DOUBLE_EQ(k.speed, cluster.projectile_speed * Weapons::charge_speed_mul(c) * 1.08);
        EXPECT_DOUBLE_EQ(k.loft, weapons.charge_projectile_loft(c, true, "spore_cluster"));
    }
}

TEST_F(BallisticSolverTest, AFlightStopsAtTheFirstSolidPixel) {
    Image img = testing::air_image(800, 400);
    testing::fill_solid(img, 400, 0, 420, 400);
    SyntheticWorld world(img);
    BallisticSolver solver(world.terrain, weapons, 0.0);
    // At 300 px/s each step covers 5 px. From x = 122 the shell reaches 397 after 55 steps and 402
    // after 56, the first point inside the wall. The result is that stepped point, not the wall's
    // edge, so the range is one step wide.
    const Vec2 impact = solver._simulate_flight({100.0, 200.0}, 0.0, 1, 300.0, 0.0, 0.0, 980.0, 0.0);
    EXPECT_GE(impact.x, 400.0);
    EXPECT_LT(impact.x, 405.0);
    EXPECT_DOUBLE_EQ(impact.y, 200.0);
}

// Off the image a flight jumps ahead instead of stepping: it still lands where plain steps land,
// over the sky, past the sides, under a ceiling and through the gap below the map, with the wind
// either way, one flight at a time or side by side.
TEST_F(BallisticSolverTest, FlightsLandWhereEveryStepTestedLands) {
    Image img = testing::flat_terrain_image(900, 500, 440);
    testing::fill_solid(img, 300, 120, 420, 150);  // a ceiling
    testing::fill_solid(img, 600, 300, 612, 440);  // a pillar
    testing::clear_air(img, 760, 440, 900, 500);   // the floor stops short of the right side
    SyntheticWorld world(img);
    for (const double wind : {0.0, 0.6, -0.6}) {
        BallisticSolver solver(world.terrain, weapons, wind);
        const BallisticSolver::Bounds b = solver.bounds();
        const double dvx = wind * BallisticSolver::WIND_ACCELERATION * BallisticSolver::STEP;
        const double dvy = BallisticSolver::DEFAULT_GRAVITY * BallisticSolver::STEP;
        const Vec2 start{150.0, 400.0};
        std::vector<double> angles;
        // Steps of 4.5 degrees from -85 to 50 give 31 angles, and with three speeds and three
        // winds the test compares 279 flights.
        for (double a = -85.0; a <= 50.0; a += 4.5) angles.push_back(a);
        for (const double speed : {250.0, 600.0, 1100.0}) {
            std::vector<Vec2> fan(angles.size());
            BallisticSolver::Launch l{speed, -40.0, 1.0, wind};
            solver.simulate_fan(start, angles.data(), static_cast<int>(angles.size()), 1, l, fan.data());
            for (std::size_t i = 0; i < angles.size(); ++i) {
                const double r = angles[i] * std::numbers::pi / 180.0;
                double x = start.x + 22.0 * det_math::det_cos(r), y = start.y + 22.0 * det_math::det_sin(r);
                double vx = speed * det_math::det_cos(r), vy = speed * det_math::det_sin(r) - 40.0;
                // The plain reference flight. Velocity changes before position, as in the solver's
                // semi-implicit steps; the other order would shift every landing point. Both exits
                // come after the move, so the point compared is the first one out of bounds or in
                // solid ground.
                for (int n = 0; n < BallisticSolver::MAX_STEPS; ++n) {
                    vy += dvy;
                    vx += dvx;
                    x += vx * BallisticSolver::STEP;
                    y += vy * BallisticSolver::STEP;
                    if (y > b.bottom || y < b.top || x < b.left || x > b.right) break;
                    if (world.terrain->is_solid({x, y})) break;
                }
                const Vec2 one = solver.simulate(start, angles[i], 1, l);
                const std::string what = "wind " + std::to_string(wind) + " speed " + std::to_string(speed) +
                                         " angle " + std::to_string(angles[i]);
                // The reference gets a small tolerance because jumping ahead and adding step by
                // step round differently. A lone flight and the same flight in a fan must agree
                // exactly.
                EXPECT_NEAR(fan[i].x, x, 1e-6) << what;
                EXPECT_NEAR(fan[i].y, y, 1e-6) << what;
                EXPECT_EQ(one, fan[i]) << what;
            }
        }
    }
}

// The bounds follow the terrain's size, held inside the projectile's own void limits.
TEST_F(BallisticSolverTest, BoundsFollowTheTerrainSize) {
    struct Case {
        int w, h;
        double left, right, bottom;
    };
    // The first two rows follow width + 400 and height + 1100: 3600 by 900 gives 4000 and 2000.
    // The third would give 5600 and 2900, and is held to 4800 and 2600. The left and top limits do
    // not depend on the size.
    for (const Case& c : {Case{3600, 900, -400.0, 4000.0, 2000.0}, Case{2000, 600, -400.0, 2400.0, 1700.0},
                          Case{5200, 1800, -400.0, 4800.0, 2600.0}}) {
        SyntheticWorld world(testing::air_image(c.w, c.h));
        BallisticSolver solver(world.terrain, weapons, 0.0);
        EXPECT_EQ(solver.bounds().left, c.left) << c.w;
        EXPECT_EQ(solver.bounds().right, c.right) << c.w;
        EXPECT_EQ(solver.bounds().bottom, c.bottom) << c.w;
        EXPECT_EQ(solver.bounds().top, BallisticSolver::VOID_TOP) << c.w;
    }
    BallisticSolver bare(nullptr, weapons, 0.0);
    EXPECT_EQ(bare.bounds().right, BallisticSolver::VOID_RIGHT);
    EXPECT_EQ(bare.bounds().bottom, BallisticSolver::VOID_BOTTOM);
}

// On a map wider than the default, a shell lands where the ground really is.
TEST_F(BallisticSolverTest, AShotOnAWideMapLandsPastTheOldFixedSide) {
    SyntheticWorld world(testing::flat_terrain_image(4700, 300, 280));
    BallisticSolver solver(world.terrain, weapons, 0.0);
    // The shell falls 180 px to the ground in 36 steps while moving 10 px a step, so it ends near
    // x = 4022 + 360 = 4382 and y = 281. The upper limit on y rejects a flight that passed through
    // the 20 px of ground.
    const Vec2 impact = solver._simulate_flight({4000.0, 100.0}, 0.0, 1, 600.0, 0.0, 1.0, 980.0, 0.0);
    EXPECT_GT(impact.x, 4000.0 + 200.0);
    EXPECT_GE(impact.y, 280.0);
    EXPECT_LT(impact.y, 300.0);
}

TEST_F(BallisticSolverTest, AShotLeavingTheMapSidewaysEndsThere) {
    SyntheticWorld world(testing::flat_terrain_image(1000, 600, 500));
    BallisticSolver solver(world.terrain, weapons, 0.0);
    const Vec2 impact = solver._simulate_flight({900.0, 400.0}, -10.0, 1, 700.0, 0.0, 0.0, 980.0, 0.0);
    // The map is 1000 px wide, so its right bound is 1400. The flight reports the first point
    // beyond the bound without pulling it back, so it may overshoot by at most one step, 700 / 60,
    // or about 11.7 px.
    EXPECT_GT(impact.x, 1400.0);
    EXPECT_LT(impact.x, 1400.0 + 700.0 / 60.0 + 1e-9);
}

TEST_F(BallisticSolverTest, EveryPairTooNearTheFirerGivesTheFallback) {
    // The firer sits in a closed pocket far smaller than the bazooka's margin.
    Image img = testing::air_image(1200, 600);
    testing::fill_solid(img, 0, 0, 1200, 600);
    // The pocket is 60 px square and its farthest corner lies about 52 px from the firer, while
    // the margin is at least 125. Every shell therefore lands too near, and the grid has no
    // candidate to return.
    testing::clear_air(img, 180, 420, 240, 480);
    SyntheticWorld world(img);
    BallisticSolver solver(world.terrain, weapons, 0.0);
    EXPECT_FALSE(solver._grid_search({210.0, 462.0}, {700.0, 462.0}, bazooka, 3, false));
    RandomNumberGenerator rng(7);
    const BallisticSolver::Solution s = solver._solve_ballistic({210.0, 462.0}, {700.0, 462.0}, bazooka, 3, false, rng);
    // The fallback comes back exactly, with no noise added to its angle or charge. Only its facing
    // depends on the input: the target is to the right, so it is 1.
    EXPECT_EQ(s.aim_angle, -48.0);
    EXPECT_EQ(s.charge, 0.9);
    EXPECT_EQ(s.score, -800.0);
    EXPECT_EQ(s.facing, 1);
}

TEST_F(BallisticSolverTest, ATargetInsideTheMarginIsNeverAimedAt) {
    // A bazooka's margin is max(1.55 R, 125); the enemy stands well inside it on open ground.
    SyntheticWorld world(testing::flat_terrain_image(1200, 600, 500));
    BallisticSolver solver(world.terrain, weapons, 0.0);
    const double margin = BallisticSolver::search_margin(bazooka);
    EXPECT_DOUBLE_EQ(margin, std::max(1.55 * bazooka.blast_radius, 125.0));
    // The target is 60 px away and the margin at least 125, so a direct hit is ruled out. The
    // search must still return a shot, one that lands farther off.
    const Vec2 origin{300.0, 482.0};
    const auto best = solver._grid_search(origin, {360.0, 482.0}, bazooka, 2, false);
    ASSERT_TRUE(best);
    // The flight starts at the raised muzzle, but the margin is measured from the firer's origin,
    // so the check below uses the unraised point.
    const Vec2 impact = solver.simulate(origin + Vec2{0.0, -14.0}, best->aim_angle, best->facing,
                                        solver.launch_for(bazooka, best->charge));
    EXPECT_GE(impact.distance_to(origin), margin);
}

TEST_F(BallisticSolverTest, EqualScoresGoToTheLowerCharge) {
    // A lob with no launch speed flies the same at every charge, so each angle scores the same at
    // every charge: the first charge of the loop must keep every tie. The firer stands on a thin
    // pillar so the shells fall far below it, outside the margin.
    WeaponRecord dud = grenade;
    dud.id = "dud";
    dud.projectile_speed = 0.0;
    // The changed record goes into a catalogue of its own, so the solver works with the zero speed
    // and the new id rather than the grenade it was copied from.
    Weapons only({dud});
    Image img = testing::flat_terrain_image(1200, 1100, 1000);
    testing::fill_solid(img, 297, 200, 303, 1000);
    SyntheticWorld world(img);
    BallisticSolver solver(world.terrain, only, 0.0);
    for (const int level : {1, 3, 5}) {
        const auto best = solver._grid_search({300.0, 182.0}, {700.0, 982.0}, dud, level, false);
        ASSERT_TRUE(best) << level;
        // Exact equality is meant: a comparison that let a later equal score replace the best
        // would return a higher charge here.
        EXPECT_EQ(best->charge, BallisticSolver::CHARGE_MIN) << level;
        EXPECT_GT(best->score, -1000.0) << level;
    }
}

TEST_F(BallisticSolverTest, TheGridFindsAHitOnOpenGround) {
    SyntheticWorld world(testing::flat_terrain_image(2000, 800, 600));
    BallisticSolver solver(world.terrain, weapons, 0.0);
    const Vec2 origin{300.0, 582.0}, target{900.0, 582.0};
    for (const WeaponRecord* w : {&bazooka, &grenade}) {
        const auto best = solver._grid_search(origin, target, *w, 5, false);
        ASSERT_TRUE(best) << w->id;
        const Vec2 impact = solver.simulate(origin + Vec2{0.0, -14.0}, best->aim_angle, best->facing,
                                            solver.launch_for(*w, best->charge));
        // The aim point for this check lies 8 px above the target's origin. The score bound goes
        // with it, so a landing near the target must also be rated as a hit.
        EXPECT_LT(impact.distance_to(target + Vec2{0.0, -8.0}), 55.0) << w->id;
        EXPECT_GT(best->score, 420.0) << w->id;
    }
}

// With the target to the left, the angle keeps its meaning and the facing of -1 does the
// mirroring. The landing point is checked as well, because a facing that the flight ignored would
// still pass the first check.
TEST_F(BallisticSolverTest, TheSearchFacesTheTargetSide) {
    SyntheticWorld world(testing::flat_terrain_image(2000, 800, 600));
    BallisticSolver solver(world.terrain, weapons, 0.0);
    RandomNumberGenerator rng(3);
    const BallisticSolver::Solution s = solver._solve_ballistic({1200.0, 582.0}, {600.0, 582.0}, bazooka, 4, false, rng);
    EXPECT_EQ(s.facing, -1);
    const Vec2 impact = solver.simulate({1200.0, 568.0}, s.aim_angle, s.facing, solver.launch_for(bazooka, s.charge));
    EXPECT_LT(impact.x, 1200.0);
}

TEST_F(BallisticSolverTest, RefiningNeverLowersTheScore) {
    SyntheticWorld world(testing::flat_terrain_image(2000, 800, 600));
    BallisticSolver solver(world.terrain, weapons, 0.0);
    const Vec2 origin{300.0, 582.0}, target{1000.0, 582.0};
    const auto grid = solver._grid_search(origin, target, grenade, 5, false);
    ASSERT_TRUE(grid);
    RandomNumberGenerator rng(11);
    const BallisticSolver::Solution s = solver._solve_ballistic(origin, target, grenade, 5, false, rng);
    // The grid result is the lower limit: refinement starts from it and may only keep something
    // better. The score compared is the search's own, while the shot flown below has noise on its
    // angle and charge.
    EXPECT_GE(s.score, grid->score);
    // Level 5 noise is tiny: the shot still lands near the target.
    const Vec2 impact = solver.simulate(origin + Vec2{0.0, -14.0}, s.aim_angle, s.facing,
                                        solver.launch_for(grenade, s.charge));
    EXPECT_LT(impact.distance_to(target), 45.0);
}

// A firer behind a wall with a short gap above it: the low, noisy shots meet the wall next to the
// firer, so noise must only ever be taken when that shot is still safe.
TEST_F(BallisticSolverTest, NoiseIsTakenOnlyWhenTheNoisyShotIsSafe) {
    Image img = testing::flat_terrain_image(2000, 800, 600);
    testing::fill_solid(img, 340, 420, 360, 600);
    SyntheticWorld world(img);
    BallisticSolver solver(world.terrain, weapons, 0.0);
    const Vec2 origin{300.0, 582.0}, target{800.0, 582.0};
    const auto grid = solver._grid_search(origin, target, grenade, 1, false);
    ASSERT_TRUE(grid);
    const double margin = BallisticSolver::search_margin(grenade);
    int exact = 0, noisy = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        RandomNumberGenerator rng(seed);
        const BallisticSolver::Solution s = solver._solve_ballistic(origin, target, grenade, 1, false, rng);
        // At level 1 the solution keeps the grid's score even when noise moved the shot, so the
        // score describes the exact shot and not the one returned.
        EXPECT_EQ(s.score, grid->score);
        // A noisy shot that fails the safety check is dropped for the exact grid shot, which makes
        // plain equality enough to tell the two outcomes apart.
        if (s.aim_angle == grid->aim_angle && s.charge == grid->charge) {
            ++exact;
        } else {
            ++noisy;
            EXPECT_TRUE(solver._ballistic_is_safe(origin, grenade, s.aim_angle, s.charge, s.facing, margin));
            // Level 1 noise stays within 12 degrees and 0.09 of charge. The 1e-12 covers only the
            // rounding of the subtraction.
            EXPECT_LE(std::abs(s.aim_angle - grid->aim_angle), 12.0);
            EXPECT_LE(std::abs(s.charge - grid->charge), 0.09 + 1e-12);
        }
    }
    // Both outcomes must occur among the 60 seeds, otherwise one side of the choice would pass
    // without having been tried.
    EXPECT_GT(noisy, 0);
    EXPECT_GT(exact, 0);
}

}  // namespace
}  // namespace zorps

namespace zorps {
namespace {

// A weapon listed twice in one plan is searched once; each entry still draws its own noise.
TEST_F(BallisticSolverTest, ARepeatedSearchFliesOnlyItsNoiseCheck) {
    SyntheticWorld world(testing::flat_terrain_image(2000, 800, 600));
    BallisticSolver solver(world.terrain, weapons, 0.0);
    const Vec2 origin{300.0, 582.0}, target{900.0, 582.0};
    RandomNumberGenerator rng(5);
    const BallisticSolver::Solution first = solver._solve_ballistic(origin, target, grenade, 5, false, rng);
    const long searched = solver.flights();
    // The first call pays for the whole search: at least 18 * 86 + 45 = 1593 flights at this
    // level.
    EXPECT_GE(searched, 18 * 86 + 45);
    const BallisticSolver::Solution second = solver._solve_ballistic(origin, target, grenade, 5, false, rng);
    // The second call reuses the stored search, so its score is identical and one flight is added,
    // the check of the noisy shot. The generator has moved on since the first call, so the angle
    // differs.
    EXPECT_EQ(solver.flights(), searched + 1);
    EXPECT_EQ(second.score, first.score);
    EXPECT_NE(second.aim_angle, first.aim_angle);
    // A fresh solver finds the same search.
    BallisticSolver fresh(world.terrain, weapons, 0.0);
    // A solver with nothing stored must reach the same score, which shows that reuse changes the
    // cost and not the answer.
    const auto again = fresh._search(origin, target, grenade, 5, false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->score, first.score);
    // Changing only the weapon must start a new search, so the stored result may not be shared
    // between weapons. The count has to grow by more than another 18 * 86 = 1548 flights.
    solver._solve_ballistic(origin, target, bazooka, 5, false, rng);
    EXPECT_GT(solver.flights(), searched + 1 + 18 * 86);
}

}  // namespace
}  // namespace zorps
