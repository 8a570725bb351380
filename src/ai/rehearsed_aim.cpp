/*
 * Finds an aim angle and charge by flying candidate shots on a rehearsal stage and scoring where
 * they burst. The constructor copies the living creatures, so positions and health are judged as
 * they stood then. search() flies a few pairs of the solver's grid as seeds and then steps around
 * the best one, while judge() scores a single given pair. Both get their burst from _fly(), which
 * remembers earlier flights, and their score from _verdict(). The tick count belongs to the
 * object, so successive searches draw on one budget.
 */
#include "ai/rehearsed_aim.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "services/weapon_record.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {

namespace {

// Refinement steps start at the solver's own and halve down to this.
constexpr double SMALLEST_ANGLE_STEP = 0.2;
// Seeds looked for away from every flown one differ in aim by at least this.
constexpr double APART_DEGREES = 15.0;

Vec2 homing_mark_of(Vec2 target) { return target + Vec2{0.0, -BallisticSolver::TARGET_MARK_HEIGHT}; }

}  // namespace

namespace {

// The firer is not filtered out here, unlike in figures_besides(), so that harm to itself counts
// against a shot.
std::vector<RehearsedAim::Body> living(const std::vector<ZorpActor*>& zorps) {
    std::vector<RehearsedAim::Body> bodies;
    for (const ZorpActor* z : zorps)
        if (z != nullptr && z->is_alive() && !z->is_queued_for_deletion())
            bodies.push_back({z->global_position(), z->team_id(), z->health()});
    return bodies;
}

// The stage is given the firer separately, so listing it here as well would put it there twice.
std::vector<ShotRehearsal::Figure> figures_besides(const std::vector<ZorpActor*>& zorps, const ZorpActor& firer) {
    std::vector<ShotRehearsal::Figure> out;
    for (const ZorpActor* z : zorps)
        if (z != nullptr && z != &firer && z->is_alive() && !z->is_queued_for_deletion())
            out.push_back({z->global_position(), z->team_id()});
    return out;
}

}  // namespace

RehearsedAim::RehearsedAim(const PixelTerrain& terrain, const Weapons* weapons, double wind_force,
                           const ZorpActor& firer, const std::vector<ZorpActor*>& zorps,
                           DamageSystem::MatchScales scales, long tick_budget)
    : _bodies(living(zorps)),
      _stage(terrain, weapons, wind_force, {firer.global_position(), firer.team_id()}, figures_besides(zorps, firer)),
      _team_id(firer.team_id()),
      _scales(scales),
      _tick_budget(tick_budget) {}

// Looks for a remembered flight before flying, and a hit costs no ticks. Weapons are compared by
// address, so a record must stay in place while this object is in use. The returned reference
// points into a vector that the next new flight may reallocate; read the burst before calling
// again.
const ShotRehearsal::Burst& RehearsedAim::_fly(const WeaponRecord& weapon, double aim_angle, double charge,
                                               int facing, Vec2 homing_mark) {
    for (const Flown& f : _flown)
        if (f.weapon == &weapon && f.aim_angle == aim_angle && f.charge == charge && f.facing == facing)
            return f.burst;
    _flown.push_back({&weapon, aim_angle, charge, facing, _stage.fly(weapon, charge, aim_angle, facing, homing_mark)});
    return _flown.back().burst;
}

RehearsedAim::Verdict RehearsedAim::_verdict(const BallisticSolver::Frame& f, const WeaponRecord& weapon,
                                             double aim_angle, Vec2 burst) const {
    Verdict v;
    v.burst = burst;
    v.miss = burst.distance_to(f.aim);
    for (const Body& b : _bodies) {
        const Vec2 torso = b.position + Vec2{0.0, -ZorpActor::TORSO_HEIGHT};
        // Damage is capped at the health left: a blast of 50 on a creature with 20 health counts
        // as 20, so overkill earns nothing.
        const double dealt = std::min(
            b.health, DamageSystem::blast_damage(torso.distance_to(burst), weapon.blast_radius, weapon.damage, _scales));
        if (b.team_id == _team_id) {
            v.own_damage += dealt;
            // After the cap, dealt reaches health just when the blow kills. The first test keeps a
            // body with zero health from counting as a kill.
            if (dealt > 0.0 && dealt >= b.health) v.kills_own = true;
        } else {
            v.enemy_damage += dealt;
        }
    }
    const std::optional<double> landing = BallisticSolver::landing_score(f, aim_angle, burst);
    v.safe = landing.has_value();
    // A burst near the firer scores as the planner scores an unsafe lob.
    v.score = (landing ? *landing : -1200.0) + ENEMY_DAMAGE_WEIGHT * v.enemy_damage -
              OWN_DAMAGE_WEIGHT * v.own_damage - (v.kills_own ? OWN_KILL_PENALTY : 0.0);
    return v;
}

RehearsedAim::Verdict RehearsedAim::judge(Vec2 origin, Vec2 target, const WeaponRecord& weapon, int level,
                                          bool target_near_edge, double aim_angle, double charge, int facing) {
    BallisticSolver::Frame f = BallisticSolver::frame_for(origin, target, weapon, level, target_near_edge);
    // The given facing replaces the frame's own, so that the verdict is made for the side the shot
    // is flown to.
    f.facing = facing;
    const ShotRehearsal::Burst& b = _fly(weapon, aim_angle, charge, facing, homing_mark_of(target));
    return _verdict(f, weapon, aim_angle, b.at);
}

std::optional<BallisticSolver::Solution> RehearsedAim::search(const BallisticSolver& solver, Vec2 origin,
                                                              Vec2 target, const WeaponRecord& weapon, int level,
                                                              bool target_near_edge) {
    const BallisticSolver::Frame f = BallisticSolver::frame_for(origin, target, weapon, level, target_near_edge);
    const std::vector<BallisticSolver::Pair> pairs = solver._grid_pairs(f, weapon);
    if (pairs.empty()) return std::nullopt;
    const Vec2 mark = homing_mark_of(target);

    struct Best {
        double aim_angle, charge;
        Verdict verdict;
    };
    std::optional<Best> best;
    // Flies and scores one pair, and returns true when it becomes the new best. A tie keeps the
    // earlier pair, so the refinement cannot wander between equal scores.
    const auto consider = [&](double a, double c) {
        const Verdict v = _verdict(f, weapon, a, _fly(weapon, a, c, f.facing, mark).at);
        if (!best || v.score > best->verdict.score) {
            best = Best{a, c, v};
            return true;
        }
        return false;
    };
    const auto good_enough = [&] { return best && best->verdict.safe && best->verdict.miss < GOOD_MISS; };

    // Seeds: the grid's best; then, turn about, the pair whose landing moved by how far the best
    // burst so far lay from its own point's landing scores best (what the body, bounces and fuse
    // change), and the best pair aimed well apart from every one flown (what a creature or a bump
    // in the way changes).
    std::vector<bool> flown(pairs.size(), false);
    std::vector<double> flown_angles;
    Vec2 shift;
    // Returns the index of the unflown pair with the highest score, or pairs.size() when there is
    // none. A pair whose score is empty is passed over.
    const auto pick_by = [&](auto&& score_of) {
        std::size_t pick = pairs.size();
        double pick_score = -std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            if (flown[i]) continue;
            const std::optional<double> s = score_of(pairs[i]);
            if (s && *s > pick_score) {
                pick_score = *s;
                pick = i;
            }
        }
        return pick;
    };
    // If a point landing at x = 400 really burst at x = 430, the shift is 30, and a pair landing
    // at 370 is scored as if it burst at 400.
    const auto shifted = [&](const BallisticSolver::Pair& p) {
        return BallisticSolver::landing_score(f, p.aim_angle, p.impact + shift);
    };
    const auto apart = [&](const BallisticSolver::Pair& p) -> std::optional<double> {
        // With a flight at -40 degrees, a pair at -30 is refused and one at -25 is allowed.
        for (const double a : flown_angles)
            if (std::abs(p.aim_angle - a) < APART_DEGREES) return std::nullopt;
        return p.score;
    };
    const auto grid_best = [](const BallisticSolver::Pair& p) -> std::optional<double> { return p.score; };
    // The first seed is flown even when the budget is spent, so that there is a burst to refine
    // and return. Rounds 1, 3 and 5 pick by the shift, rounds 2 and 4 by distance in angle.
    for (int k = 0; k < SEED_FLIGHTS && !good_enough() && (k == 0 || _budget_left()); ++k) {
        const std::size_t pick = k == 0 ? pick_by(grid_best) : k % 2 == 1 ? pick_by(shifted) : pick_by(apart);
        // An empty pick uses up its round without ending the loop, since the other rule may still
        // find a pair.
        if (pick == pairs.size()) continue;
        flown[pick] = true;
        const BallisticSolver::Pair& p = pairs[pick];
        flown_angles.push_back(p.aim_angle);
        // The shift changes only with a new best, so it describes the best burst and not the
        // latest one.
        if (consider(p.aim_angle, p.charge)) shift = best->verdict.burst - p.impact;
    }

    // Compass steps around the best burst: take the first neighbour that scores better, halve
    // the steps when none does.
    double da = BallisticSolver::ANGLE_REFINE_STEP, dc = BallisticSolver::CHARGE_REFINE_STEP;
    // The angle step alone ends the halving: a starting step of 0.8 would be tried at 0.8, 0.4 and
    // 0.2, and the loop would stop at 0.1.
    for (int n = 0; n < REFINE_FLIGHTS && !good_enough() && _budget_left() && da >= SMALLEST_ANGLE_STEP;) {
        const std::array<std::pair<double, double>, 4> moves{{{-da, 0.0}, {da, 0.0}, {0.0, -dc}, {0.0, dc}}};
        bool moved = false;
        for (const auto& [ma, mc] : moves) {
            if (n >= REFINE_FLIGHTS || !_budget_left()) break;
            const double a = std::clamp(best->aim_angle + ma, ZorpActor::AIM_MIN, ZorpActor::AIM_MAX);
            const double c = std::clamp(best->charge + mc, BallisticSolver::REFINED_CHARGE_MIN, BallisticSolver::CHARGE_MAX);
            // At a limit the clamp can give back the current best. Skipping it before n is raised
            // saves the flight for a real neighbour, and if all four moves are skipped the steps
            // still halve, so the loop ends.
            if (a == best->aim_angle && c == best->charge) continue;
            ++n;
            if (consider(a, c)) {
                moved = true;
                break;
            }
        }
        if (!moved) {
            da *= 0.5;
            dc *= 0.5;
        }
    }
    return BallisticSolver::Solution{best->aim_angle, best->charge, best->verdict.score, f.facing};
}

}  // namespace zorps
