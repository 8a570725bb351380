/*
 * Sets a creature up as a physics body and carries its health changes, aim direction, turn
 * hand-over and placement. The constructor configures the body; ready() then adds the look child
 * and starts the timer that later permits drowning. Turn methods share _state: set_active() and
 * show_turn() refuse a DEAD creature, and restore_life() is the way back. The placement methods
 * write position and velocity first and then resolve any overlap with the terrain.
 */
#include "sim/creature/zorp_actor.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.hpp"
#include "engine/physics/shape_2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "services/look_record.hpp"
#include "sim/creature/zorp_look.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

namespace {
constexpr double deg(double d) { return d * std::numbers::pi / 180.0; }
// A fire's hop leaves at about 90 px/s; faster than this, the creature is falling, not hopping.
constexpr double FIRE_HOP_SPEED_MAX = 200.0;
}  // namespace

ZorpActor::ZorpActor(std::string name) : CharacterBody2D(std::move(name)) {
    // Body settings live here rather than in ready(): a menu figure switched off before it enters
    // a scene must stay switched off.
    set_collision_layer(COLLISION_LAYER);
    set_collision_mask(COLLISION_MASK);
    floor_stop_on_slope = true;
    floor_constant_speed = true;
    floor_max_angle = deg(62.0);
    floor_snap_length = 10.0;
    safe_margin = 0.08;
    wall_min_slide_angle = deg(8.0);
    set_z_index(DRAW_LAYER);
    add_shape(Shape2D::capsule(7.0, 20.0, {0.0, -2.0}));
}

ZorpActor::~ZorpActor() = default;

// The flag is set after construction but still in time: ready() is what reads it when deciding
// whether to add a look.
std::unique_ptr<ZorpActor> ZorpActor::make_body_only(std::string name) {
    auto body = std::make_unique<ZorpActor>(std::move(name));
    body->_body_only = true;
    return body;
}

void ZorpActor::ready() {
    add_to_group("zorps");
    if (!_body_only && !ZorpLook::of(*this)) emplace_child<ZorpLook>(*this);
    _arm_spawn_grace();
}

// ---------------------------------------------------------------------------------------------
// The look's choices

void ZorpActor::apply_look(const LookRecord& look) {
    nlohmann::json j = nlohmann::json::object();
    j["body_id"] = look.body_id;
    apply_look(j);
}

// Input that is no object, or has no numeric "body_id", changes nothing and skips the refresh.
// Fractions are cut before bounding: 2.9 gives 2, 7 gives 3 and -4 gives 1.
void ZorpActor::apply_look(const nlohmann::json& look) {
    if (!look.is_object()) return;
    const auto it = look.find("body_id");
    if (it == look.end() || !it->is_number()) return;
    const double v = it->get<double>();
    // Whole number, bounded to the three bodies (a NaN keeps the current one).
    if (std::isfinite(v)) _body_id = static_cast<int>(std::clamp(std::trunc(v), 1.0, 3.0));
    if (ZorpLook* shown = ZorpLook::of(*this)) shown->refresh();
}

// The tag outlasts this call: the spawn-grace timer reads it and leaves drowning off.
void ZorpActor::configure_menu_mascot() {
    set_meta("menu_parade", true);
    _can_drown = false;
    set_collision_layer(0);
    set_collision_mask(0);
    set_physics_process(false);
    set_active(false);
    show();
    set_modulate(colors::WHITE);
    set_z_index(MASCOT_DRAW_LAYER);
    if (ZorpLook* shown = ZorpLook::of(*this)) shown->refresh();
}

// Stores the number unbounded and leaves _state alone, so a value of 0 makes is_alive() false
// without raising `died`.
void ZorpActor::set_health(double value) {
    if (value == _health) return;
    _health = value;
    health_changed.emit(_health, _max_health);
}

void ZorpActor::set_max_health(double value) {
    if (value == _max_health) return;
    _max_health = value;
    health_changed.emit(_health, _max_health);
}

// With a maximum of 100, healing 25 at 90 gives 100 and returns 10. At 130 the outer max keeps 130
// and returns 0, and a negative amount likewise takes nothing away.
double ZorpActor::heal(double amount) {
    const double before = _health;
    _health = std::max(_health, std::min(_max_health, _health + amount));
    // Announced even when full: whoever shows health shows the crate was taken.
    health_changed.emit(_health, _max_health);
    return _health - before;
}

bool ZorpActor::is_menu_figure() const { return get_meta<bool>("menu_parade", false); }

double ZorpActor::health_ratio() const {
    const double r = _health / std::max(1.0, _max_health);
    return std::isfinite(r) ? std::clamp(r, 0.0, 1.0) : 0.0;
}

// Facing mirrors x only, and y grows downward: -90 points straight up on either side, while angles
// beyond it, down to -170, point behind the creature.
Vec2 ZorpActor::get_aim_dir() const {
    const double a = _aim.angle * std::numbers::pi / 180.0;
    const double c = det_math::det_cos(a), s = det_math::det_sin(a);
    return _aim.facing > 0 ? Vec2{c, s} : Vec2{-c, s};
}

Vec2 ZorpActor::get_muzzle_position() const { return global_position() + MUZZLE_LOCAL; }

// The tags are read when the timer fires, not when it is armed, so one set during the grace still
// counts.
void ZorpActor::_arm_spawn_grace() {
    SceneTree* t = tree();
    if (!t) return;
    t->create_timer(*this, _spawn_grace, [this] {
        for (const char* tag : {"menu_parade", "intro_drop", "defer_drown"})
            if (get_meta<bool>(tag, false)) return;
        _can_drown = true;
    }, true);
}

void ZorpActor::spawn_over_water(double water_line_y) {
    _water_line_y = water_line_y;
    arm_drowning(false);
}

// The tag records the choice for a grace timer still running; without it, the timer would turn
// drowning back on.
void ZorpActor::arm_drowning(bool on) {
    set_meta("defer_drown", !on);
    _can_drown = on;
}

void ZorpActor::_play_sfx(const std::string& key, double pitch) const {
    SceneTree* t = tree();
    if (!t) return;
    if (AudioBus* bus = t->root().get_node<AudioBus>(AudioBus::NAME)) bus->play_sfx(key, pitch);
}

// ---------------------------------------------------------------------------------------------
// Turn interface

void ZorpActor::set_active(bool value) {
    if (_state == State::DEAD) return;
    _state = value ? State::ACTIVE : State::IDLE;
    _move_input_blocked = true;
    // Whatever was asked of the last turn is not this one's.
    _intent = PlayerIntent{};
    if (!value) {
        // A creature in knock-back, in a kamikaze dive or moving vertically at 48 px/s or more
        // keeps its sideways speed when its turn ends. The negated tests make a NaN count as slow,
        // so it is stopped.
        if (!(_knock_air_left > 0.0) && _mode != Mode::KAMIKAZE && !(std::abs(velocity.y) >= 48.0)) velocity.x = 0.0;
        reset_controls(false);
    }
}

void ZorpActor::show_turn(bool active) {
    if (_state == State::DEAD) return;
    _state = active ? State::ACTIVE : State::IDLE;
}

// Health is not touched: a creature stood up again counts as alive only if its health is above 0
// too.
void ZorpActor::restore_life(bool alive) {
    if (!alive) _state = State::DEAD;
    else if (_state == State::DEAD) _state = State::IDLE;
}

// The order matters. fire_hop() goes through knockback(), which leaves at least 0.35 s of air
// time, so the hop must be judged before the air-time test or each hop would hold up the turn.
bool ZorpActor::is_physically_busy() const {
    if (!is_alive()) return false;
    if (_mode == Mode::WARP || _mode == Mode::TUNNEL || _mode == Mode::PARACHUTE || _mode == Mode::JET) return true;
    const bool grounded = is_on_floor() || pixel_grounded();
    if (_can_drown && global_position().y > _water_line_y - 10.0 && !grounded) return true;
    // Burning ground hops whoever stands in it every burn for as long as it burns; the turn never
    // waits for a fire, so a hop is business only once it has turned into a fall.
    if (_fire_hop) return velocity.length() > FIRE_HOP_SPEED_MAX;
    if (_knock_air_left > 0.05) return true;
    if (velocity.length() > 40.0) return true;
    if (!grounded && (std::abs(velocity.y) > 18.0 || std::abs(velocity.x) > 18.0 || _fall_speed > 40.0)) return true;
    return false;
}

void ZorpActor::finish_warp_at(Vec2 world_pos) {
    leave_mode(Mode::WARP);
    show();
    set_global_position(world_pos);
    velocity = {0.0, 90.0};
    _fall_speed = 90.0;
    _landed = false;
    _knock_air_left = 0.12;
    // Left on, this flag would have is_physically_busy() measure the 90 px/s drop against
    // FIRE_HOP_SPEED_MAX and not count it as movement.
    _fire_hop = false;
    _can_drown = true;
    play_action("jump", 0.45);
    if (const PixelTerrain* t = find_terrain()) {
        if (t->is_solid(world_pos) || t->is_solid(world_pos + Vec2{0.0, -8.0})) _unstick_with(t);
    }
}

// The origin goes FLOOR_OFFSET above the surface: a spawn height of 400 puts it at y = 382.
void ZorpActor::place_on_surface(PixelTerrain& terrain, double world_x) {
    set_global_position({world_x, terrain.spawn_y_at(world_x) - FLOOR_OFFSET});
    velocity = {};
    _unstick_with(&terrain);
}

void ZorpActor::place_on_floor(PixelTerrain& terrain, double world_x, double floor_y) {
    set_global_position({world_x, floor_y - FLOOR_OFFSET});
    velocity = {};
    _unstick_with(&terrain);
}

}  // namespace zorps
