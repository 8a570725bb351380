#pragma once

#include <cstdint>

#include "engine/core/vec2.hpp"
#include "engine/physics/character_body_2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "services/weapon_record.hpp"
#include "sim/match/turn_mine.hpp"

namespace zorps {

class Area2D;
class Canvas;
class CollisionObject2D;
class WorldHost;
class PixelTerrain;
class ZorpActor;

// The proximity mine. It falls and settles on the terrain, arms after a short delay and blows up
// through the controller's explode_at when a living creature steps into its trigger circle, when a
// blast goes off close to it or when it falls out of the world. Blasts further off push it, and
// it falls again when the ground under it is carved away. Always in "mines"; in "fuses" while
// unarmed or moving, so the turn waits for it.
class ZorpMine : public CharacterBody2D, public TurnMine {
public:
    static constexpr double ARM_TIME = 1.15;
    static constexpr double FRIENDLY_SAFE = 2.2;
    static constexpr double TRIGGER_RADIUS = 16.0;
    static constexpr double CHAIN_RADIUS_FACTOR = 0.4;
    static constexpr double CHAIN_RADIUS_MIN = 16.0;
    static constexpr double CHAIN_RADIUS_MAX = 28.0;
    static constexpr double BODY_RADIUS = 7.0;
    static constexpr double GRAVITY = 980.0;
    static constexpr double FALL_OUT_Y = 2000.0;
    static constexpr double SUPPORT_INTERVAL = 0.08;
    static constexpr std::uint32_t COLLISION_LAYER = 4;
    static constexpr std::uint32_t COLLISION_MASK = 1;
    static constexpr std::uint32_t TRIGGER_MASK = 2;
    static constexpr int DRAW_LAYER = 25;

    explicit ZorpMine(std::string name = "ZorpMine");

    WeaponRecord weapon;
    NodeRef<ZorpActor> source;
    int owner_team_id = -1;
    NodeRef<PixelTerrain> terrain;

    // Before the mine enters the match. A prearmed mine rests armed at once, with no owner grace.
    void configure(const WeaponRecord& definition, ZorpActor* placer, WorldHost* match_controller,
                   PixelTerrain* pixel_terrain, Vec2 initial_velocity = {}, bool prearmed = false);

    void ready() override;
    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

    bool is_live() const override;
    bool is_armed() const override { return _armed; }
    bool is_physically_busy() const override;
    // A blast of `blast_radius` at `origin`: close by it sets the mine off (at the end of the
    // frame), further off it throws it, beyond that it only re-checks its footing.
    void apply_blast(Vec2 origin, double blast_radius, double knockback_scale = 12.0);
    // Starts falling when nothing solid lies just below it any more.
    void check_support();
    // Blows up now; `by` is the creature that stepped on it, if any.
    void detonate(ZorpActor* by = nullptr);

    static double chain_radius(double blast_radius);

    // --- read-outs ---
    bool is_settled() const { return _settled; }
    bool has_exploded() const { return _exploded; }
    double arm_time_left() const { return _arm_left; }
    double owner_grace_left() const { return _owner_grace_left; }
    Area2D* trigger() const { return _trigger; }

    // The match it was configured with; null once that match is gone (or without one).
    WorldHost* controller() const { return _host_node ? _host : nullptr; }

private:
    NodeRef<Node> _host_node;
    WorldHost* _host = nullptr;
    void _on_body_entered(CollisionObject2D* body);
    void _fall(double dt);
    void _arm();
    void _join_fuses();
    void _leave_fuses();

    bool _armed = false;
    double _arm_left = ARM_TIME;
    double _owner_grace_left = FRIENDLY_SAFE;
    bool _settled = false;
    bool _exploded = false;
    double _blink = 0.0;
    double _support_cooldown = 0.0;
    int _frame = 0;
    bool _blink_lit = false;
    Area2D* _trigger = nullptr;
};

}  // namespace zorps
