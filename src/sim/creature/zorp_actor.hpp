#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"
#include "engine/physics/character_body_2d.hpp"
#include "engine/scene/signal.hpp"
#include "sim/match/player_intent.hpp"
#include "sim/match/turn_creature.hpp"

namespace zorps {

class AnimatedSprite2D;
class Canvas;
class Node2D;
class PixelTerrain;
class SpriteFrames;
class Sprite2D;
class WindService;
struct LookRecord;

namespace zorp_parts {
class Part;
}

// One creature of a team: a kinematic body that walks, jumps, aims, takes damage, drowns and
// dies on the pixel terrain, with its team ring, sprite, badge, labels, health bar, claim marker
// and aim drawing. Identified everywhere by (team_id, zorp_name). Its origin stands 18 px above
// the floor it stands on; damage and blasts measure to its torso, 10 px above the origin.
//
// Split by concern: zorp_actor.cpp (set-up, turn interface, placement), zorp_actor_look.cpp
// (look and drawing), zorp_actor_motion.cpp (the 60 Hz tick and controls),
// zorp_actor_damage.cpp (damage, knock-back, drowning).
class ZorpActor : public CharacterBody2D, public TurnCreature {
public:
    // The numbers travel in snapshots and checkpoints.
    enum class State : int { IDLE = 0, ACTIVE = 1, DEAD = 2, FROZEN = 3 };

    static constexpr double SPRITE_SCALE = 1.35;
    static constexpr const char* FALLBACK_SPRITE = "assets/generated/characters/zorp_hero_idle.png";
    static constexpr Vec2 MUZZLE_LOCAL{0.0, -14.0};
    static constexpr double AIM_MIN = -170.0;
    static constexpr double AIM_MAX = 85.0;

    // Gravity of the world in px/s² (the project's 2D default).
    static constexpr double GRAVITY = 980.0;
    // The origin stands this far above the floor pixel it stands on.
    static constexpr double FLOOR_OFFSET = 18.0;
    // Damage and blast tests measure to this point above the origin.
    static constexpr double TORSO_HEIGHT = 10.0;
    // Shots and the aim preview start this far along the aim from the muzzle.
    static constexpr double SHOT_START_DISTANCE = 22.0;
    static constexpr std::uint32_t COLLISION_LAYER = 2;
    static constexpr std::uint32_t COLLISION_MASK = 1;
    static constexpr int DRAW_LAYER = 20;
    static constexpr int MASCOT_DRAW_LAYER = 40;
    static constexpr double SPAWN_GRACE = 0.85;
    static constexpr double DROWN_DEPTH = 8.0;

    explicit ZorpActor(std::string name = "Zorp");
    ~ZorpActor() override;

    // --- public fields ---
    double max_health = 100.0;
    double health = 100.0;
    int team_id = 0;
    std::string zorp_name = "Zorp";
    Color team_color = colors::WHITE;
    double water_line_y = 620.0;
    double walk_speed = 130.0;
    double jump_speed = 340.0;
    double backflip_speed = 280.0;
    int body_id = 1;
    bool input_enabled = true;
    bool turn_exempt = false;
    bool can_drown = false;
    // A body without looks (no sprite, labels or marker), set before it enters a scene: the
    // stand-ins of a shot rehearsal are only where their creatures stand.
    bool body_only = false;
    bool charging = false;

    // Mode flags, owned by the tools and the controller that set them.
    bool rope_control = false;
    bool kamikaze_diving = false;
    bool warping = false;
    bool tunneling = false;
    bool parachuting = false;
    bool jetting = false;

    int facing = 1;
    double aim_angle = -24.0;
    bool aim_free = false;
    double aim_preview_charge = 0.55;
    State state = State::IDLE;
    std::string held_weapon_id;

    // Match statistics.
    int match_kills = 0;
    double match_damage_dealt = 0.0;
    double match_damage_taken = 0.0;
    int match_death_index = -1;
    bool match_drowned = false;

    // Seconds left of the free flight after a knock-back; the controller reads it.
    double _knock_air_left = 0.0;

    // --- signals ---
    Signal<double, double> health_changed;  // current, maximum
    Signal<ZorpActor*> died;                // once, when health reaches 0
    Signal<ZorpActor*, double> damaged;     // each hit: the health it took

    // --- lifecycle ---
    void ready() override;
    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

    // --- look (zorp_actor_look.cpp) ---
    void apply_look(const LookRecord& look);
    // A look as raw JSON: a missing "body_id" keeps the current body.
    void apply_look(const nlohmann::json& look);
    void configure_menu_mascot();
    // A negative ratio means this creature's own health ratio.
    Color health_color(double ratio = -1.0) const;
    void _refresh_label();
    Vec2 get_aim_dir() const;
    Vec2 get_muzzle_local() const { return MUZZLE_LOCAL; }
    Vec2 get_muzzle_position() const;
    double health_ratio() const;

    // --- controls and motion (zorp_actor_motion.cpp) ---
    // What its player does in the coming physics step; the match hands it to the creature whose
    // turn it is before the creature's tick, and the creature and its tool read nothing else.
    void take_intent(const PlayerIntent& intent) { _intent = intent; }
    // The facing and aim angle an intent's face and aim keys give over `dt`: part of every
    // movement step, and all an online client shows of its own turn before the server answers.
    void steer_aim(const PlayerIntent& intent, double dt);
    const PlayerIntent& intent() const { return _intent; }
    double read_move_axis();
    bool move_pad_ready();
    void block_move_input() override;
    void strip_walk_control() override;
    void play_action(const std::string& anim_name, double lock_seconds = 0.35);
    bool _pixel_grounded() const;
    bool _torso_embedded(const PixelTerrain* terrain) const;
    void unstick_from_terrain();
    // The terrain the creature stands on: the parent's match terrain, else the first "terrain".
    PixelTerrain* _find_terrain() const;

    // --- turn interface (zorp_actor.cpp) ---
    void set_active(bool value) override;
    bool is_alive() const override { return state != State::DEAD && health > 0.0; }
    bool is_physically_busy() const override;
    void finish_warp_at(Vec2 world_pos);
    void place_on_surface(PixelTerrain& terrain, double world_x);
    void place_on_floor(PixelTerrain& terrain, double world_x, double floor_y);

    // --- damage (zorp_actor_damage.cpp) ---
    void take_damage(double amount, ZorpActor* source = nullptr);
    void knockback(Vec2 impulse);
    void drown();

    // --- TurnCreature ---
    int turn_team_id() const override { return team_id; }
    std::string turn_zorp_name() const override { return zorp_name; }
    bool is_turn_exempt() const override { return turn_exempt; }
    void release_input() override {
        input_enabled = false;
        charging = false;
    }

    // --- read-outs for the controller, tools, tests and tools that draw the creature ---
    bool is_knocked() const { return _knock_air_left > 0.0; }
    bool move_input_blocked() const { return _move_input_blocked; }
    double fall_speed() const { return _fall_speed; }
    bool landed_last_tick() const { return _landed; }
    const std::string& current_animation() const { return _anim; }
    double hurt_lock() const { return _hurt_lock; }
    double action_lock() const { return _action_lock; }
    double squash() const { return _squash; }
    AnimatedSprite2D* anim_sprite() const { return _anim_sprite; }
    Sprite2D* still_sprite() const { return _still_sprite; }
    Node2D* claim_marker() const;
    bool visuals_built() const { return _visuals_built; }
    // The parts by name: "TeamRing", "NameBadge", "NameLabel", "HealthLabel", "HealthBarBack",
    // "HealthBarFill", "ClaimMarker", "Overlay".
    Node2D* part(const std::string& name) const;
    // The health number as drawn ("13" for 12.2).
    std::string health_text() const;
    // The name plate (badge, name, health number and bar) as first laid out, around the origin.
    static constexpr Rect2 PLATE_BASE{{-52.0, -76.0}, {104.0, 43.0}};
    // The plate lifted by `lift` and scaled by `scale` about its foot, so the plates of
    // creatures standing close can be stacked and stay readable with the camera far out. Looks
    // only: nothing of the match reads it.
    void set_plate_layout(double lift, double scale);
    double plate_lift() const { return _plate_lift; }
    double plate_scale() const { return _plate_scale; }
    // The plate's box in world units as laid out now.
    Rect2 plate_rect() const;

    // Drawing pieces, public so the look can be checked without a renderer.
    void _draw_aim_arc(Canvas& canvas) const;
    void _draw_charge_pip(Canvas& canvas) const;
    void _draw_held_weapon(Canvas& canvas, Vec2 dir, Vec2 muzzle) const;

private:
    // zorp_actor_look.cpp
    void _build_visuals();
    void _apply_team_tint();
    void _apply_body_frames();
    void _redraw_all();
    bool _frames_have(const std::string& anim) const;
    // zorp_actor_motion.cpp
    void _tick_normal(double dt);
    void _tick_held_mode(double dt, bool show_marker);
    void _tick_tunneling(double dt);
    void _tick_parachuting(double dt);
    void _tick_jetting(double dt);
    void _handle_movement(double dt, bool grounded);
    void _drop_step_intent();
    void _stop_walking_unless_moving();
    // `moved_x`: how far this tick's slide took the creature along x.
    bool _try_step_up(const PixelTerrain* terrain, double walk_vx, double moved_x, double dt);
    bool _safe_to_stick(const PixelTerrain* terrain) const;
    void _stick_to_local_floor(const PixelTerrain* terrain);
    void _resolve_embed(const PixelTerrain* terrain);
    bool _slip_past_flank(const PixelTerrain* terrain);
    void _unstick_with(const PixelTerrain* terrain);
    bool _pixel_grounded_on(const PixelTerrain* terrain) const;
    bool _ground_probe_hit(const PixelTerrain* terrain) const;
    void _update_animation(bool grounded);
    void _play_anim(const std::string& name);
    void _update_face_fx(double dt, bool grounded);
    void _update_claim_marker();
    void _mirror_sprite();
    void _check_drowning();
    void _land(bool landed_now);
    void _slide(const PixelTerrain* terrain, double dt);
    bool _solid_at_local(const PixelTerrain* terrain, Vec2 offset) const;
    double _clock_msec() const;
    // zorp_actor_damage.cpp / zorp_actor.cpp
    void _play_sfx(const std::string& key, double pitch = 1.0) const;
    void _arm_spawn_grace();

    bool _landed = false;
    double _fall_speed = 0.0;
    std::string _anim = "idle";
    double _hurt_lock = 0.0;
    double _walk_bob = 0.0;
    double _base_sprite_y = -14.0;
    double _squash = 1.0;
    double _action_lock = 0.0;
    bool _move_input_blocked = true;
    PlayerIntent _intent;
    double _spawn_grace = SPAWN_GRACE;
    bool _visuals_built = false;
    double _plate_lift = 0.0;
    double _plate_scale = 1.0;

    std::shared_ptr<const SpriteFrames> _frames;
    AnimatedSprite2D* _anim_sprite = nullptr;
    Sprite2D* _still_sprite = nullptr;
    zorp_parts::Part* _ring = nullptr;
    zorp_parts::Part* _badge = nullptr;
    zorp_parts::Part* _name_label = nullptr;
    zorp_parts::Part* _health_label = nullptr;
    zorp_parts::Part* _bar_back = nullptr;
    zorp_parts::Part* _bar_fill = nullptr;
    zorp_parts::Part* _marker = nullptr;
    zorp_parts::Part* _overlay = nullptr;
};

}  // namespace zorps
