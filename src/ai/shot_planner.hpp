#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ai/ballistic_solver.hpp"
#include "ai/ground_probes.hpp"
#include "ai/shot_plan.hpp"
#include "engine/core/vec2.hpp"

namespace zorps {

class RandomSource;
class Weapons;
class ZorpActor;
struct WeaponRecord;

// Turns a chosen target into a shot: draws up candidate weapons by the distance to the target,
// drops those the team has no ammo for, solves each by its kind, scores it and keeps the best,
// falling back to a close-range weapon when nothing scores well enough.
class ShotPlanner {
public:
    // What planning asks of the match.
    class Host {
    public:
        virtual ~Host() = default;
        virtual bool can_use(int team_id, std::string_view weapon_id) const = 0;
        // The match's aim point; strikes drop on it.
        virtual void set_aim_point(Vec2 world) = 0;
        // The mark the next homing shell steers to.
        virtual void arm_homing_target(Vec2 world) = 0;
    };

    ShotPlanner(const Weapons& weapons, const BallisticSolver& solver, const PixelTerrain* terrain, Host& host,
                RandomSource& rng)
        : _weapons(weapons), _solver(solver), _probes(terrain), _host(host), _rng(rng) {}

    // `last_weapon` is the weapon this opponent fired last for the creature's team ("" when none).
    // Faces the creature toward the target's side as solving goes.
    ShotPlan _plan_shot(ZorpActor& zorp, const ZorpActor& target, int level, std::string_view last_weapon = "");
    // Entries in order; a weapon listed twice has two chances to win.
    std::vector<std::string_view> _weapon_candidates(const ZorpActor& target, double distance, int level) const;
    ShotPlan _solve_for_weapon(ZorpActor& zorp, const ZorpActor& target, const WeaponRecord& weapon, int level);
    // Straight at 10 px above the target, with the level's aim noise, charge 1.
    ShotPlan _solve_direct_angle(ZorpActor& zorp, const ZorpActor& target, int level);

private:
    ShotPlan _ballistic(ZorpActor& zorp, const ZorpActor& target, const WeaponRecord& weapon, int level);

    const Weapons& _weapons;
    const BallisticSolver& _solver;
    GroundProbes _probes;
    Host& _host;
    RandomSource& _rng;
};

}  // namespace zorps
