/*
 * Works out which creatures a blast reaches, hurts and pushes them, then carves the terrain, and
 * also computes landing damage. The `apply_explosion` overloads find the match scales and end in
 * `apply_explosion_scaled`, which asks `blast_damage` for each creature's share. Both derive their
 * radii from the same constants, so they must stay in step. No state is kept between calls.
 */
#include "sim/creature/damage_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/node_ref.hpp"
#include "engine/scene/scene_tree.hpp"
#include "modes/match_terms_record.hpp"
#include "services/game.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {

namespace {

double clamp_scale(double v, double fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, 0.5, 2.0);
}

// A template so that both JSON types share one rule: a non-object, a missing key or a non-number
// gives the fallback.
template <typename J>
double json_scale(const J& terms, const char* key, double fallback) {
    if (!terms.is_object()) return fallback;
    const auto it = terms.find(key);
    if (it == terms.end() || !it->is_number()) return fallback;
    return clamp_scale(it->template get<double>(), fallback);
}

}  // namespace

DamageSystem::MatchScales DamageSystem::scales_from_terms(const nlohmann::json& terms) {
    return {json_scale(terms, "damage_scale", 1.0), json_scale(terms, "blast_scale", DEFAULT_BLAST_SCALE)};
}

DamageSystem::MatchScales DamageSystem::scales_from_terms(const nlohmann::ordered_json& terms) {
    return {json_scale(terms, "damage_scale", 1.0), json_scale(terms, "blast_scale", DEFAULT_BLAST_SCALE)};
}

DamageSystem::MatchScales DamageSystem::scales_from_terms(const MatchTermsRecord& terms) {
    return {clamp_scale(terms.damage_scale, 1.0), clamp_scale(terms.blast_scale, DEFAULT_BLAST_SCALE)};
}

// Absent terms are read as an empty object, giving 1.0 and 1.15, unlike `match_scales` without a
// tree, which gives 1 and 1.
DamageSystem::MatchScales DamageSystem::scales_from_terms(const std::optional<MatchTermsRecord>& terms) {
    if (!terms) return scales_from_terms(nlohmann::json::object());
    return scales_from_terms(*terms);
}

DamageSystem::MatchScales DamageSystem::match_scales(const SceneTree* tree) {
    if (!tree) return {};
    const Game* game = tree->root().get_node<Game>(Game::NAME);
    if (!game) return {};
    return scales_from_terms(game->match_terms);
}

std::vector<HitRecord> DamageSystem::apply_explosion(Vec2 origin, double radius, double damage, double knockback_scale,
                                                     const std::vector<ZorpActor*>& zorps_array,
                                                     PixelTerrain* terrain) {
    // The terrain's tree is preferred; failing that, the first listed creature that is in a tree
    // supplies it.
    const SceneTree* tree = terrain ? terrain->tree() : nullptr;
    for (std::size_t i = 0; !tree && i < zorps_array.size(); ++i)
        if (zorps_array[i]) tree = zorps_array[i]->tree();
    return apply_explosion_scaled(origin, radius, damage, knockback_scale, zorps_array, terrain, match_scales(tree));
}

std::vector<HitRecord> DamageSystem::apply_explosion(Vec2 origin, double radius, double damage, double knockback_scale,
                                                     const std::vector<Node*>& zorps_array, PixelTerrain* terrain) {
    std::vector<ZorpActor*> zorps;
    zorps.reserve(zorps_array.size());
    // The cast yields null for null entries and other node types, so neither reaches the records.
    for (Node* n : zorps_array)
        if (auto* z = dynamic_cast<ZorpActor*>(n)) zorps.push_back(z);
    return apply_explosion(origin, radius, damage, knockback_scale, zorps, terrain);
}

std::vector<HitRecord> DamageSystem::apply_explosion_scaled(Vec2 origin, double radius, double damage,
                                                            double knockback_scale,
                                                            const std::vector<ZorpActor*>& zorps_array,
                                                            PixelTerrain* terrain, MatchScales scales) {
    std::vector<HitRecord> records;
    // With any non-finite input nothing is hurt, pushed or carved.
    if (!origin.is_finite() || !std::isfinite(radius) || !std::isfinite(damage) || !std::isfinite(knockback_scale))
        return records;

    // With radius 40 and blast scale 1, R is 54, so the push reaches 126.9 and the hole has radius
    // 44.28.
    const double R = radius * RADIUS_FACTOR * scales.blast_scale;
    const double P = PUSH_RADIUS * R;

    // Weak handles taken up front: a listener of `died` may free creatures or change the list
    // it was given while this loop runs.
    const NodeRef<PixelTerrain> terrain_ref(terrain);
    std::vector<NodeRef<ZorpActor>> snapshot;
    snapshot.reserve(zorps_array.size());
    for (ZorpActor* z : zorps_array) snapshot.emplace_back(z);

    for (const NodeRef<ZorpActor>& ref : snapshot) {
        ZorpActor* zorp = ref.get();
        if (!zorp || zorp->is_queued_for_deletion() || !zorp->is_alive()) continue;

        const Vec2 torso = zorp->global_position() + Vec2{0.0, -ZorpActor::TORSO_HEIGHT};
        const Vec2 offset = torso - origin;
        const double d = offset.length();
        if (!(d <= P)) continue;
        // A blast practically on the torso has no usable direction and would divide by about zero,
        // so it pushes along negative y.
        const Vec2 direction = d > 0.01 ? offset / d : Vec2{0.0, -1.0};

        const double dealt = blast_damage(d, radius, damage, scales);

        // The floor of 0.12 keeps some push at the rim: there s is about 0.0087, while at the
        // centre it is 1. With a knockback scale of 10 the centre gives 460 along the direction
        // plus 360 along negative y.
        const double p = std::clamp(1.0 - d / std::max(1.0, P), 0.12, 1.0);
        const double s = p * p * (0.55 + 0.45 * p);
        const Vec2 impulse =
            direction * (200.0 + knockback_scale * 26.0 * s) + Vec2{0.0, -1.0} * (220.0 + knockback_scale * 14.0 * s);

        if (dealt > 0.0) zorp->take_damage(dealt);
        // The hit may have been the creature's end, and a listener may have freed it.
        if (ZorpActor* still = ref.get()) still->knockback(impulse);

        // Each creature in reach is recorded, even with 0 damage or when the hit freed it, so
        // users of a record must check its reference.
        records.push_back(HitRecord{ref, dealt, impulse});
    }

    if (PixelTerrain* t = terrain_ref.get()) t->carve_circle(origin, CARVE_RADIUS * R);
    return records;
}

// Two zones: a curve up to H, then a weak ring out to P. With radius 40, damage 50 and scales of
// 1, D is 64, H is 85.32 and P is 126.9.
double DamageSystem::blast_damage(double d, double radius, double damage, MatchScales scales) {
    const double R = radius * RADIUS_FACTOR * scales.blast_scale;
    const double D = damage * DAMAGE_FACTOR * scales.damage_scale;
    const double H = HURT_RADIUS * R;
    const double P = PUSH_RADIUS * R;
    if (!(d <= P)) return 0.0;
    if (d <= H) {
        const double t = std::clamp(1.0 - d / std::max(1.0, H), 0.0, 1.0);
        const double dealt = D * (0.4 * t + 0.6 * t * t);
        // Results below 0.75 are dropped and the rest raised to at least 2. In the example, d =
        // 42.66 gives t = 0.5 and 64 * 0.35 = 22.4.
        return dealt >= 0.75 ? std::max(2.0, dealt) : 0.0;
    }
    const double u = std::clamp(1.0 - (d - H) / std::max(1.0, P - H), 0.0, 1.0);
    // The ring needs D of at least 8, a damage of 6.25 at scale 1. Halfway through it, D = 64
    // gives 3.2, and the minimum is 1.
    return D >= 8.0 ? std::max(1.0, 0.1 * D * u) : 0.0;
}

// Speeds up to 480 cost nothing; 680 gives 200 * 0.075 = 15.
double DamageSystem::fall_damage_from_speed(double impact_downward_speed) {
    if (!std::isfinite(impact_downward_speed)) return 0.0;
    return std::max(0.0, impact_downward_speed - FALL_DAMAGE_START_SPEED) * FALL_DAMAGE_PER_SPEED;
}

// The amount is returned even when the creature is no longer alive and takes nothing.
double DamageSystem::apply_fall_damage(ZorpActor& zorp, double impact_downward_speed) {
    const double amount = fall_damage_from_speed(impact_downward_speed);
    if (amount > 0.0 && zorp.is_alive()) zorp.take_damage(amount);
    return amount;
}

}  // namespace zorps
