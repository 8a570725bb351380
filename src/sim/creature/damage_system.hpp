#pragma once

#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/vec2.hpp"
#include "sim/creature/hit_record.hpp"

namespace zorps {

class Node;
class PixelTerrain;
class SceneTree;
class ZorpActor;
struct MatchTermsRecord;

// Explosion damage and knock-back on the creatures around a blast, the hole it leaves, and the
// damage of a hard landing. Static operations, no state.
class DamageSystem {
public:
    static constexpr double FALL_DAMAGE_START_SPEED = 480.0;
    static constexpr double FALL_DAMAGE_PER_SPEED = 0.075;

    static constexpr double RADIUS_FACTOR = 1.35;
    static constexpr double DAMAGE_FACTOR = 1.28;
    static constexpr double HURT_RADIUS = 1.58;
    static constexpr double PUSH_RADIUS = 2.35;
    static constexpr double CARVE_RADIUS = 0.82;
    // Without a "blast_scale" in the match terms blasts reach a little wider.
    static constexpr double DEFAULT_BLAST_SCALE = 1.15;

    struct MatchScales {
        double damage_scale = 1.0;
        double blast_scale = 1.0;
        bool operator==(const MatchScales&) const = default;
    };

    // The scales of the match terms in force: those of the "Game" service at the root of `tree`,
    // 1 and 1 when there is no tree or no such service.
    static MatchScales match_scales(const SceneTree* tree);
    // Each scale clamped to [0.5, 2.0]; a missing (or unreadable) key gives 1.0 and 1.15.
    static MatchScales scales_from_terms(const nlohmann::json& terms);
    static MatchScales scales_from_terms(const nlohmann::ordered_json& terms);
    static MatchScales scales_from_terms(const MatchTermsRecord& terms);
    static MatchScales scales_from_terms(const std::optional<MatchTermsRecord>& terms);

    // Damages and knocks back every living creature within reach of `origin` and carves the
    // terrain (when given), scaled by the match terms of the tree the terrain or the creatures
    // live in. Records come in the order of the list. The list is copied first, so a creature
    // freed or a list changed by a `died` listener during the loop cannot break it.
    static std::vector<HitRecord> apply_explosion(Vec2 origin, double radius, double damage, double knockback_scale,
                                                  const std::vector<ZorpActor*>& zorps_array, PixelTerrain* terrain);
    // The same over group members (non-creatures are passed over).
    static std::vector<HitRecord> apply_explosion(Vec2 origin, double radius, double damage, double knockback_scale,
                                                  const std::vector<Node*>& zorps_array, PixelTerrain* terrain);
    // With the scales given instead of looked up.
    static std::vector<HitRecord> apply_explosion_scaled(Vec2 origin, double radius, double damage,
                                                         double knockback_scale,
                                                         const std::vector<ZorpActor*>& zorps_array,
                                                         PixelTerrain* terrain, MatchScales scales);

    // The damage `apply_explosion_scaled` deals a creature whose torso is `distance` from the blast.
    static double blast_damage(double distance, double radius, double damage, MatchScales scales);

    static double fall_damage_from_speed(double impact_downward_speed);
    // The damage of the landing; a living creature takes it (no source) when above 0.
    static double apply_fall_damage(ZorpActor& zorp, double impact_downward_speed);
};

}  // namespace zorps
