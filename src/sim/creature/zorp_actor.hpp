#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"
#include "engine/physics/character_body_2d.hpp"
#include "engine/scene/signal.hpp"
#include "sim/match/player_intent.hpp"
#include "sim/match/turn_creature.hpp"

namespace zorps {

class PixelTerrain;
struct LookRecord;
namespace testing {
struct CreatureProbe;
}

// One creature of a team: a kinematic body that walks, jumps, aims, takes damage, drowns and
// dies on the pixel terrain. Identified everywhere by (team_id, zorp_name). Its origin stands
// 18 px above the floor it stands on; damage and blasts measure to its torso, 10 px above the
// origin. What it looks like is its child ZorpLook (zorp_look.hpp), which follows its state and
// events; the body reads nothing of it.
//
// Split by concern: zorp_actor.cpp (set-up, turn interface, placement), zorp_actor_motion.cpp
// (the 60 Hz tick and controls), zorp_actor_damage.cpp (damage, knock-back, drowning).
class ZorpActor : public CharacterBody2D, public TurnCreature {
public:
    // The numbers travel in snapshots and checkpoints.
    enum class State : int { IDLE = 0, ACTIVE = 1, DEAD = 2, FROZEN = 3 };

    // What holds the creature in place of its own walking, one at a time: entered by the tool or
    // weapon that holds it (rope, dive, warp, tunnel, parachute, jet pack) and left by the same.
    enum class Mode : int { WALK = 0, ROPE, KAMIKAZE, WARP, TUNNEL, PARACHUTE, JET };

    // Who the creature is, given when it is made, before it enters a scene.
    struct Identity {
        int team_id = 0;
        std::string zorp_name = "Zorp";
        Color team_color = colors::WHITE;
    };

    // What it did in this match, for the closing awards.
    struct Stats {
        int kills = 0;
        double damage_dealt = 0.0;
        double damage_taken = 0.0;
        int death_index = -1;  // its place in the order of deaths; -1 while alive
        bool drowned = false;
        bool operator==(const Stats&) const = default;
    };

    static constexpr Vec2 MUZZLE_LOCAL{0.0, -14.0};
    static constexpr double AIM_MIN = -170.0;
    static constexpr double AIM_MAX = 85.0;
    // The charge the aim preview shows while no shot is charging.
    static constexpr double RESTING_CHARGE = 0.55;

    // How the creature holds its weapon: read whole, changed through the aim methods below, which
    // keep the angle within AIM_MIN..AIM_MAX and the facing at 1 or -1.
    struct Aim {
        double angle = -24.0;  // degrees from the facing, negative upward
        int facing = 1;        // 1 right, -1 left
        bool free = false;     // a tool's free aim: the aim keys turn it faster
        double preview_charge = RESTING_CHARGE;  // the charge the aim preview draws
        bool charging = false;                   // a shot being charged (the look's pose and pip)
        std::string weapon;                      // the weapon in its hands, as the look shows it
    };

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
    // Walking, jumping and backflip speeds in px/s.
    static constexpr double WALK_SPEED = 130.0;
    static constexpr double JUMP_SPEED = 340.0;
    static constexpr double BACKFLIP_SPEED = 280.0;

    explicit ZorpActor(std::string name = "Zorp");
    // A body without a look: the stand-ins of a shot rehearsal are only where their creatures
    // stand, and a match no one sees shows none of its creatures.
    static std::unique_ptr<ZorpActor> make_body_only(std::string name = "Zorp");
    ~ZorpActor() override;

    // --- signals ---
    Signal<double, double> health_changed;  // current, maximum
    Signal<ZorpActor*> died;                // once, when health reaches 0
    Signal<ZorpActor*, double> damaged;     // each hit: the health it took
    Signal<std::string, double> acted;      // an action to show (fire, throw, …), held this long
    Signal<double> landed;                  // met the ground, falling this fast

    // --- identity ---
    void set_identity(Identity identity) { _identity = std::move(identity); }
    int team_id() const { return _identity.team_id; }
    const std::string& zorp_name() const { return _identity.zorp_name; }
    Color team_color() const { return _identity.team_color; }

    // --- health: every change announces itself on health_changed ---
    double health() const { return _health; }
    double max_health() const { return _max_health; }
    // Any number, as a restored checkpoint or a server's snapshot has it.
    void set_health(double value);
    void set_max_health(double value);
    // Up to the maximum, never below what it has; returns the health gained.
    double heal(double amount);

    // --- state: changed by its turn (set_active), its death and these ---
    State state() const { return _state; }
    // As a server's snapshot or a restored turn has it: a living creature becomes the turn's
    // (ACTIVE) or waits (IDLE), with none of a turn's hand-over; the dead stay dead.
    void show_turn(bool active);
    // A restored record's life: dead as it says, without dying again (no signal, no sound), or a
    // dead creature standing again.
    void restore_life(bool alive);

    // --- controls ---
    bool input_enabled() const { return _input_enabled; }
    void enable_input(bool on) { _input_enabled = on; }
    // Fresh controls for a turn's hand-over or a tool's set-up: input as given, no charge held.
    void reset_controls(bool input) {
        _input_enabled = input;
        _aim.charging = false;
    }
    // Out of the turn order for the rest of the match (a training target).
    void exempt_from_turns() { _turn_exempt = true; }

    // --- water ---
    double water_line_y() const { return _water_line_y; }
    void set_water_line(double y) { _water_line_y = y; }
    bool can_drown() const { return _can_drown; }
    void allow_drowning(bool on) { _can_drown = on; }
    // A new creature's set-up: the water line it drowns below, and no drowning, not even once the
    // spawn grace has run, until the match arms it.
    void spawn_over_water(double water_line_y);
    // Drowning on, or off until armed again (the spawn grace leaves it off as well).
    void arm_drowning(bool on);

    // --- mode ---
    Mode mode() const { return _mode; }
    bool in_mode(Mode m) const { return _mode == m; }
    void enter_mode(Mode m) { _mode = m; }
    // Back to walking, if the creature is still in `m` (another holder may have taken it since).
    void leave_mode(Mode m) {
        if (_mode == m) _mode = Mode::WALK;
    }

    // --- statistics ---
    const Stats& stats() const { return _stats; }
    void count_kill() { ++_stats.kills; }
    void credit_damage_dealt(double amount) { _stats.damage_dealt += amount; }
    void note_death(int index) { _stats.death_index = index; }
    // A staged or restored record as a whole.
    void set_stats(const Stats& stats) { _stats = stats; }

    // --- lifecycle ---
    void ready() override;
    void physics_process(double dt) override;

    // --- the look's choices the body keeps (zorp_actor.cpp) ---
    // The body of a team's look record, 1 to 3; the look shows it.
    void apply_look(const LookRecord& look);
    // A look as raw JSON: a missing "body_id" keeps the current body.
    void apply_look(const nlohmann::json& look);
    int body_id() const { return _body_id; }
    // A figure standing in a menu: no collisions, no physics, no labels, never drowns.
    void configure_menu_mascot();
    bool is_menu_figure() const;

    // --- aim ---
    const Aim& aim() const { return _aim; }
    // Degrees from the facing, kept within AIM_MIN..AIM_MAX.
    void aim_at(double degrees) { _aim.angle = std::clamp(degrees, AIM_MIN, AIM_MAX); }
    // Toward the side's sign; a side of 0 keeps the facing.
    void face(int side) {
        if (side != 0) _aim.facing = side < 0 ? -1 : 1;
    }
    void set_free_aim(bool on) { _aim.free = on; }
    void set_charging(bool on) { _aim.charging = on; }
    void show_charge(double preview) { _aim.preview_charge = preview; }
    void hold_weapon(std::string id) { _aim.weapon = std::move(id); }
    Vec2 get_aim_dir() const;
    Vec2 get_muzzle_local() const { return MUZZLE_LOCAL; }
    Vec2 get_muzzle_position() const;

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
    // Announces an action for the look to show (nothing when dead).
    void play_action(const std::string& anim_name, double lock_seconds = 0.35);
    // Standing on the terrain's pixels (the collision boxes may not see a thin floor).
    bool pixel_grounded() const;
    // Terrain inside the creature's torso.
    bool torso_embedded(const PixelTerrain* terrain) const;
    void unstick_from_terrain();
    // The terrain the creature stands on: the parent's match terrain, else the first "terrain".
    PixelTerrain* find_terrain() const;

    // --- turn interface (zorp_actor.cpp) ---
    void set_active(bool value) override;
    bool is_alive() const override { return _state != State::DEAD && _health > 0.0; }
    bool is_physically_busy() const override;
    void finish_warp_at(Vec2 world_pos);
    void place_on_surface(PixelTerrain& terrain, double world_x);
    void place_on_floor(PixelTerrain& terrain, double world_x, double floor_y);

    // --- damage (zorp_actor_damage.cpp) ---
    void take_damage(double amount, ZorpActor* source = nullptr);
    void knockback(Vec2 impulse);
    // Burning ground's hop: a knock-back whose motion, while it is all the creature does, is no
    // business of the turn's (the fire burns on its own clock).
    void fire_hop(Vec2 impulse);
    void drown();

    // --- TurnCreature ---
    int turn_team_id() const override { return _identity.team_id; }
    std::string turn_zorp_name() const override { return _identity.zorp_name; }
    bool is_turn_exempt() const override { return _turn_exempt; }
    void release_input() override { reset_controls(false); }

    // --- read-outs for the controller, tools, the look and tests ---
    bool is_knocked() const { return _knock_air_left > 0.0; }
    bool move_input_blocked() const { return _move_input_blocked; }
    double fall_speed() const { return _fall_speed; }
    bool landed_last_tick() const { return _landed; }
    // Health over maximum (at least 1), within 0 and 1.
    double health_ratio() const;

private:
    // zorp_actor_motion.cpp
    void _tick_normal(double dt);
    void _tick_held_mode();
    void _tick_tunneling();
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
    void _check_drowning();
    void _land(bool landed_now);
    void _slide(const PixelTerrain* terrain, double dt);
    bool _solid_at_local(const PixelTerrain* terrain, Vec2 offset) const;
    // zorp_actor_damage.cpp / zorp_actor.cpp
    void _play_sfx(const std::string& key, double pitch = 1.0) const;
    void _arm_spawn_grace();

    friend struct testing::CreatureProbe;

    Identity _identity;
    State _state = State::IDLE;
    Aim _aim;
    bool _input_enabled = true;
    bool _turn_exempt = false;
    double _water_line_y = 620.0;
    bool _can_drown = false;
    // Seconds left of the free flight after a knock-back.
    double _knock_air_left = 0.0;
    // The last knock was a fire's hop and the creature has not come to rest since.
    bool _fire_hop = false;
    int _body_id = 1;
    bool _body_only = false;
    double _max_health = 100.0;
    double _health = 100.0;
    Mode _mode = Mode::WALK;
    Stats _stats;
    bool _landed = false;
    double _fall_speed = 0.0;
    bool _move_input_blocked = true;
    PlayerIntent _intent;
    double _spawn_grace = SPAWN_GRACE;
};

}  // namespace zorps
