#pragma once

#include <optional>
#include <vector>

#include "ai/ballistic_solver.hpp"
#include "ai/shot_rehearsal.hpp"
#include "engine/core/vec2.hpp"
#include "sim/creature/damage_system.hpp"

namespace zorps {

class PixelTerrain;
class Weapons;
class ZorpActor;
struct WeaponRecord;

// The strongest level's aim. The grid's pairs are scored by where the match's own shell bursts
// (flown on a ShotRehearsal) rather than where a point would first touch the ground, and by the
// damage that burst would deal: to enemies, counted for the shot, and to the firer's own team,
// counted against it. The grid's point flights still rank the pairs: a rehearsed flight tells
// how far the real burst lies from the point's landing, and the next pair is picked with that
// shift applied, or, turn about, well apart from those flown. The best burst found is then
// refined by rehearsed flights around it.
//
// Rehearsals are the cost: a plan spends at most `tick_budget` stage ticks over all its
// weapons (a flight is one tick per 1/60 s of flight), and each flight is flown once.
class RehearsedAim {
public:
    // A living creature of the match as the judge of a burst sees it.
    struct Body {
        Vec2 position;
        int team_id = 0;
        double health = 0.0;
    };
    // What one burst would do.
    struct Verdict {
        double score = -std::numeric_limits<double>::infinity();
        Vec2 burst;
        bool safe = false;        // clear of the firer by the search margin
        double miss = 0.0;        // from the aim point
        double own_damage = 0.0;  // to the firer's team, the firer included
        double enemy_damage = 0.0;
        bool kills_own = false;
    };

    static constexpr long DEFAULT_TICK_BUDGET = 5000;
    // Rehearsed flights that look for the best shift of the grid, then refine around it.
    static constexpr int SEED_FLIGHTS = 6;
    static constexpr int REFINE_FLIGHTS = 10;
    // A burst this close to the aim point needs no better one.
    static constexpr double GOOD_MISS = 8.0;
    // What a point of damage is worth against a pixel of miss.
    static constexpr double ENEMY_DAMAGE_WEIGHT = 1.0;
    static constexpr double OWN_DAMAGE_WEIGHT = 4.0;
    static constexpr double OWN_KILL_PENALTY = 600.0;

    // For `firer`'s shot among the living creatures of `zorps` (the firer may be among them). The
    // terrain must outlive the aim.
    RehearsedAim(const PixelTerrain& terrain, const Weapons* weapons, double wind_force, const ZorpActor& firer,
                 const std::vector<ZorpActor*>& zorps, DamageSystem::MatchScales scales,
                 long tick_budget = DEFAULT_TICK_BUDGET);

    // The best pair of the level's grid judged by rehearsed bursts; none when every pair of the
    // grid lands too near the firer. `target` is the target's position (the homing mark is 10 px
    // above it, as the planner marks it).
    std::optional<BallisticSolver::Solution> search(const BallisticSolver& solver, Vec2 origin, Vec2 target,
                                                    const WeaponRecord& weapon, int level, bool target_near_edge);
    // The burst of one pair judged for `target`, flown once however often it is asked for.
    Verdict judge(Vec2 origin, Vec2 target, const WeaponRecord& weapon, int level, bool target_near_edge,
                  double aim_angle, double charge, int facing);

    long ticks_spent() const { return _stage.ticks(); }
    long flights() const { return _stage.flights(); }

private:
    struct Flown {
        const WeaponRecord* weapon;
        double aim_angle, charge;
        int facing;
        ShotRehearsal::Burst burst;
    };
    const ShotRehearsal::Burst& _fly(const WeaponRecord& weapon, double aim_angle, double charge, int facing,
                                     Vec2 homing_mark);
    Verdict _verdict(const BallisticSolver::Frame& f, const WeaponRecord& weapon, double aim_angle, Vec2 burst) const;
    bool _budget_left() const { return _stage.ticks() < _tick_budget; }

    std::vector<Body> _bodies;
    ShotRehearsal _stage;
    int _team_id;
    DamageSystem::MatchScales _scales;
    long _tick_budget;
    std::vector<Flown> _flown;
};

}  // namespace zorps
