#include "sim/creature/zorp_actor.hpp"

#include <cmath>
#include <numbers>

#include "engine/physics/shape_2d.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/audio_bus.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/creature/zorp_actor_parts.hpp"

namespace zorps {

namespace {
constexpr double deg(double d) { return d * std::numbers::pi / 180.0; }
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

void ZorpActor::ready() {
    add_to_group("zorps");
    if (!body_only) _build_visuals();
    _refresh_label();
    queue_redraw();
    _arm_spawn_grace();
}

void ZorpActor::_arm_spawn_grace() {
    SceneTree* t = tree();
    if (!t) return;
    t->create_timer(*this, _spawn_grace, [this] {
        for (const char* tag : {"menu_parade", "intro_drop", "defer_drown"})
            if (get_meta<bool>(tag, false)) return;
        can_drown = true;
    }, true);
}

void ZorpActor::_play_sfx(const std::string& key, double pitch) const {
    SceneTree* t = tree();
    if (!t) return;
    if (AudioBus* bus = t->root().get_node<AudioBus>(AudioBus::NAME)) bus->play_sfx(key, pitch);
}

// ---------------------------------------------------------------------------------------------
// Turn interface

void ZorpActor::set_active(bool value) {
    if (state == State::DEAD) return;
    state = value ? State::ACTIVE : State::IDLE;
    _move_input_blocked = true;
    // Whatever was asked of the last turn is not this one's.
    _intent = PlayerIntent{};
    if (!value) {
        if (!(_knock_air_left > 0.0) && !kamikaze_diving && !(std::abs(velocity.y) >= 48.0)) velocity.x = 0.0;
        charging = false;
        input_enabled = false;
    }
    _redraw_all();
}

bool ZorpActor::is_physically_busy() const {
    if (!is_alive()) return false;
    if (warping || tunneling || parachuting || jetting) return true;
    if (_knock_air_left > 0.05) return true;
    if (velocity.length() > 40.0) return true;
    const bool grounded = is_on_floor() || _pixel_grounded();
    if (!grounded && (std::abs(velocity.y) > 18.0 || std::abs(velocity.x) > 18.0 || _fall_speed > 40.0)) return true;
    if (can_drown && global_position().y > water_line_y - 10.0 && !grounded) return true;
    return false;
}

void ZorpActor::finish_warp_at(Vec2 world_pos) {
    warping = false;
    show();
    set_global_position(world_pos);
    velocity = {0.0, 90.0};
    _fall_speed = 90.0;
    _landed = false;
    _knock_air_left = 0.12;
    can_drown = true;
    if (_marker) _marker->set_visible(state == State::ACTIVE);
    play_action("jump", 0.45);
    if (const PixelTerrain* t = _find_terrain()) {
        if (t->is_solid(world_pos) || t->is_solid(world_pos + Vec2{0.0, -8.0})) _unstick_with(t);
    }
}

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
