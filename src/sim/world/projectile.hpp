#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"
#include "engine/physics/character_body_2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/signal.hpp"
#include "sim/match/turn_projectile.hpp"

namespace zorps {

class Canvas;
class PixelTerrain;
class WindService;
class ZorpActor;

// Every flying shell of a match: rockets, thrown shells, bomblets and bombs dropped from the sky.
// It flies under gravity and wind, tests its path against terrain pixels and creatures each tick,
// rebounds or rolls by its fuse and bounce settings, may home on a mark, and ends by raising
// `exploded` exactly once and freeing itself. It deals no damage: its creator listens.
// The creator sets the fields, adds it to "projectiles" and to the match, then calls `launch`.
class Projectile : public CharacterBody2D, public TurnProjectile {
public:
    static constexpr double GRAVITY = 980.0;
    static constexpr std::uint32_t COLLISION_LAYER = 4;
    static constexpr std::uint32_t COLLISION_MASK = 1;
    static constexpr double VOID_BOTTOM = 2600.0;
    static constexpr double VOID_TOP = -1800.0;
    static constexpr double VOID_LEFT = -1600.0;
    static constexpr double VOID_RIGHT = 4800.0;
    static constexpr double OWNER_GRACE = 34.0;
    static constexpr double HOMING_PROXIMITY = 16.0;
    static constexpr double PIXEL_STEP = 2.5;
    static constexpr int DRAW_LAYER = 30;

    explicit Projectile(std::string name = "Projectile");

    // --- settings, written by the creator before the shell enters the match ---
    bool wind_affected = true;
    double fuse = 0.0;
    double damage = 50.0;
    double blast_radius = 45.0;
    double gravity_scale = 1.0;
    double wind_acceleration = 220.0;
    int bounces_remaining = 0;
    double bounce_damping = 0.62;
    Color trail_color{1.0, 0.95, 0.6};
    int cluster_count = 0;
    bool is_bomblet = false;
    bool explode_on_impact = false;
    NodeRef<WindService> wind_service;
    NodeRef<PixelTerrain> terrain;
    std::string weapon_id;
    NodeRef<ZorpActor> owner_zorp;
    bool from_sky = false;
    bool homing = false;
    Vec2 homing_target;
    double homing_turn_rate = 180.0;
    double homing_fuel = 4.5;
    double homing_delay = 0.72;
    double homing_ramp = 0.85;

    // (position, damage, radius), once.
    Signal<Vec2, double, double> exploded;

    void ready() override;
    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

    void launch(Vec2 initial_velocity);
    // Puts a sky bomb back on its course when something moved it in its launch frame.
    void reassert_sky_pose(Vec2 drop_point, Vec2 initial_velocity);
    void enable_homing(Vec2 target, double turn_rate = 180.0, double fuel = 4.5, double delay = 0.72,
                       double ramp = 0.85);
    bool is_live() const override;
    void explode();

    // --- read-outs ---
    bool is_launched() const { return _launched; }
    bool has_exploded() const { return _exploded; }
    Vec2 launch_point() const { return _launch_point; }
    double launch_speed() const { return _launch_speed; }
    bool terrain_collision_on() const { return collision_mask() != 0; }
    double muzzle_grace() const { return _muzzle_grace; }

private:
    void _steer_homing(double dt);
    void _sky_step(double dt, Vec2 from);
    bool _sky_floor_test(Vec2 from, Vec2 to);
    bool _terrain_pixel_test(Vec2 from, Vec2 to);
    bool _creature_test(Vec2 from, Vec2 to);
    void _contact_rules();
    void _check_void();
    void _add_trail_point();
    void _cook_off_check(int launch_count, Vec2 launch_point);
    int _trail_max() const { return is_bomblet ? 8 : 14; }
    double _body_radius() const { return is_bomblet ? 3.2 : 4.5; }

    bool _launched = false;
    bool _exploded = false;
    double _fuse_at_entry = 0.0;
    std::deque<Vec2> _trail;
    double _terrain_delay = 0.08;
    double _muzzle_grace = 14.0;
    Vec2 _launch_point;
    double _launch_speed = 0.0;
    double _homing_age = 0.0;
    double _bounce_cooldown = 0.0;
    double _sky_grace = 0.0;
    int _launch_count = 0;
    int _step_count = 0;
};

}  // namespace zorps
