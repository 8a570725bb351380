/*
 * Chooses weapon, angle and charge for one computer shot at a given target. _plan_shot() walks a
 * list of candidates drawn up by distance, skips those without a record or not usable by the team,
 * has _solve_for_weapon() plan each of the rest by its kind, and keeps the highest adjusted score.
 * Solving also acts on the match as it goes: it can turn the creature, set the aim point and arm
 * the homing target. Noise is drawn from one random source in list order, so changing the list
 * changes the draws of later candidates.
 */
#include "ai/shot_planner.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ai/ai_difficulty.hpp"
#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "services/weapon_record.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

}  // namespace

// An id may be listed more than once; each entry is solved and given noise anew, so a repeated
// weapon has more chances of a high score. A band's upper limit belongs to the next band: a
// distance of 160 uses the list for 160 to 280.
std::vector<std::string_view> ShotPlanner::_weapon_candidates(const ZorpActor& target, double distance,
                                                              int level) const {
    level = AiDifficulty::clamp_level(level);
    const bool edge = _probes._near_edge(target.global_position());
    std::vector<std::string_view> list;
    list.reserve(16);
    auto add = [&list](std::initializer_list<std::string_view> ids) { list.insert(list.end(), ids); };
    if (distance < 70.0) {
        if (edge) add({"prod", "slap_stick", "enzyme_punch"});
        add({"serum_shotgun", "enzyme_punch", "prod", "culture_grenade"});
    } else if (distance < 160.0) {
        add({"serum_shotgun", "culture_grenade", "enzyme_punch", "homing_antibody"});
        if (edge) add({"prod"});
    } else if (distance < 280.0) {
        add({"spore_bazooka", "spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster",
             "homing_antibody"});
        if (level >= 4) add({"homing_antibody", "spore_cluster"});
    } else if (distance < 520.0) {
        add({"spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "homing_antibody",
             "petrol_bomb"});
        if (level >= 3) add({"dynamite"});
        if (edge && level >= 2) add({"seismic_quake"});
        if (level >= 5) add({"homing_antibody", "homing_antibody", "air_strike"});
    } else {
        add({"spore_bazooka", "culture_mortar", "culture_grenade", "spore_cluster", "air_strike",
             "homing_antibody"});
        if (edge) add({"seismic_quake"});
        if (level >= 4) add({"air_strike", "homing_antibody"});
    }
    add({"culture_grenade"});
    if (distance >= 170.0) add({"spore_bazooka"});
    return list;
}

ShotPlan ShotPlanner::_plan_shot(ZorpActor& zorp, const ZorpActor& target, int level, std::string_view last_weapon) {
    level = AiDifficulty::clamp_level(level);
    const Vec2 pos = zorp.global_position();
    const Vec2 target_pos = target.global_position();
    const double distance = pos.distance_to(target_pos);
    const int target_side = target_pos.x >= pos.x ? 1 : -1;
    const double repeat_penalty = AiDifficulty::lerp(70.0, 8.0, level);
    // At level 3 the factor is 54, so a weapon with ai_weight 1.2 gains 64.8 points.
    const double weight_factor = 30.0 + 8.0 * level;
    const double score_noise = AiDifficulty::lerp(14.0, 1.0, level);

    // The score of -INF lets any finite candidate replace this plan, and leads to the direct shot
    // below when no candidate was usable.
    ShotPlan best{"spore_bazooka", -28.0, 0.75, -INF};
    for (const std::string_view id : _weapon_candidates(target, distance, level)) {
        const WeaponRecord* weapon = _weapons.find(id);
        if (weapon == nullptr || !_host.can_use(zorp.team_id(), id)) continue;
        ShotPlan plan = _solve_for_weapon(zorp, target, *weapon, level);
        double score = plan.score;
        if (weapon->behavior_type == "projectile" || weapon->behavior_type == "lobbed") {
            // The 110 px minimum applies up to a blast radius of about 75; a radius of 100 asks
            // for 145 px.
            const double margin = std::max(1.45 * weapon->blast_radius, 110.0);
            if (!_solver._shot_is_safe(pos, target_pos, *weapon, level, plan.aim_angle, plan.charge, target_side,
                                       margin))
                score = -1200.0;
        }
        if (!last_weapon.empty() && id == last_weapon) score -= repeat_penalty;
        score += weapon->ai_weight * weight_factor;
        score += _rng.randf_range(-score_noise, score_noise);
        if (score > best.score) best = {std::string(id), plan.aim_angle, plan.charge, score};
    }
    // The limit lies far above the -1200 of an unsafe lob, leaving room for weight and noise to
    // shift that score without hiding it.
    if (best.score < -500.0) {
        const bool shotgun = _host.can_use(zorp.team_id(), "serum_shotgun");
        // A direct plan carries no weapon id, so only its angle is used here.
        const ShotPlan direct = _solve_direct_angle(zorp, target, level);
        best = {shotgun ? "serum_shotgun" : "enzyme_punch", direct.aim_angle, 1.0, 10.0};
    }
    return best;
}

ShotPlan ShotPlanner::_solve_for_weapon(ZorpActor& zorp, const ZorpActor& target, const WeaponRecord& weapon,
                                        int level) {
    const std::string& kind = weapon.behavior_type;
    const Vec2 target_pos = target.global_position();
    if (kind == "hitscan" || kind == "melee") return _solve_direct_angle(zorp, target, level);
    if (kind == "strike") {
        _host.set_aim_point(target_pos + Vec2{0.0, -8.0});
        double score = 120.0;
        // A quake scores 130 when the target stands near an edge and 60 otherwise, against the
        // flat 120 of other strikes.
        if (weapon.id == "seismic_quake") score = _probes._near_edge(target_pos) ? 90.0 + 40.0 : 90.0 - 30.0;
        return {weapon.id, zorp.aim().angle, 1.0, score};
    }
    if (weapon.homing) {
        const Vec2 mark = target_pos + Vec2{0.0, -BallisticSolver::TARGET_MARK_HEIGHT};
        _host.set_aim_point(mark);
        _host.arm_homing_target(mark);
        ShotPlan plan = _ballistic(zorp, target, weapon, level);
        plan.score += 35.0;
        // The charge is raised after solving, so a solution at 0.5 leaves here as 0.7. The safety
        // test in _plan_shot() then works with the raised value.
        plan.charge = std::max(plan.charge, 0.7);
        return plan;
    }
    if (kind == "placed" || kind == "walker") {
        const double distance = zorp.global_position().distance_to(target_pos);
        // Nearness is all that counts: 100 px gives 55 points, and beyond about 257 px the score
        // is negative.
        return {weapon.id, -20.0, 0.5, 90.0 - 0.35 * distance};
    }
    return _ballistic(zorp, target, weapon, level);
}

ShotPlan ShotPlanner::_ballistic(ZorpActor& zorp, const ZorpActor& target, const WeaponRecord& weapon, int level) {
    const Vec2 target_pos = target.global_position();
    const BallisticSolver::Solution s = _solver._solve_ballistic(
        zorp.global_position(), target_pos, weapon, level, _probes._near_edge(target_pos), _rng);
    // The angle is relative to facing, so the creature has to be turned to the side the solver
    // chose.
    zorp.face(s.facing);
    return {weapon.id, s.aim_angle, s.charge, s.score};
}

ShotPlan ShotPlanner::_solve_direct_angle(ZorpActor& zorp, const ZorpActor& target, int level) {
    const Vec2 muzzle = zorp.get_muzzle_position();
    const Vec2 v = target.global_position() + Vec2{0.0, -BallisticSolver::TARGET_MARK_HEIGHT} - muzzle;
    const int face = v.x >= 0.0 ? 1 : -1;
    zorp.face(face);
    const double noise = AiDifficulty::aim_noise_deg(level);
    // Taking the absolute x measures the angle from the facing side: an offset of (-100, -100)
    // gives -45 degrees, upward, for a creature turned left.
    double angle = det_math::det_atan2(v.y, std::abs(v.x)) * 180.0 / std::numbers::pi;
    // Clamped before the noise as well as after it. Without the first clamp, an angle far out of
    // reach would stay at the limit whatever the noise; without the second, noise could push the
    // aim past the limit.
    angle = std::clamp(angle, ZorpActor::AIM_MIN, ZorpActor::AIM_MAX);
    angle = std::clamp(angle + _rng.randf_range(-noise, noise), ZorpActor::AIM_MIN, ZorpActor::AIM_MAX);
    const double length = v.length();
    // A length of 150 px scores 202, or 242 from level 4 up.
    double score = 220.0 - 0.12 * length;
    if (AiDifficulty::clamp_level(level) >= 4 && length < 180.0) score += 40.0;
    return {"", angle, 1.0, score};
}

}  // namespace zorps
