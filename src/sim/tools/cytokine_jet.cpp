/*
 * Flies the creature on thrust: setup puts it in jet mode with an upward kick, then each physics
 * tick reads the thrust, changes the velocity, burns fuel, moves the body and checks for the end.
 * _thrusting stays set from the first burn on, while _burning follows the current tick and decides
 * whether draw shows the flame. Fuel falls only on ticks with thrust.
 */
#include "sim/tools/cytokine_jet.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/tools/tool_host.hpp"

namespace zorps {

namespace {
constexpr Color FLAME_COLOR{1.0, 0.62, 0.2, 0.85};
constexpr Color FLAME_CORE{1.0, 0.92, 0.55, 0.95};
}  // namespace

CytokineJet::CytokineJet() : ZorpTool("CytokineJet") { set_physics_priority(PHYSICS_ORDER); }

void CytokineJet::_setup() {
    fuel = FUEL;
    if (ZorpActor* z = zorp.get()) {
        z->reset_controls(true);
        z->allow_drowning(true);
        z->enter_mode(ZorpActor::Mode::JET);
        // Up is negative, so a fall of 50 becomes -220 while a faster climb of -300 is kept.
        z->velocity.y = std::min(z->velocity.y, KICK_SPEED);
        z->unstick_from_terrain();
    }
    _make_busy_marker("JetpackBusy");
    _banner("JET PACK — HOLD JUMP / W TO CLIMB", 1.4);
    _follow_zorp(1.05, true);
}

void CytokineJet::_restore_creature(ZorpActor& creature) {
    creature.set_charging(false);
    creature.leave_mode(ZorpActor::Mode::JET);
}

Vec2 CytokineJet::read_thrust(ZorpActor& z) {
    Vec2 t;
    const PlayerIntent& in = z.intent();
    t.x = z.read_move_axis();
    if (z.move_pad_ready()) {
        if (in.jump || in.jump_held || in.aim_up) t.y = -1.0;
        else if (in.aim_down) t.y = 1.0;
    }
    // A NaN would pass through std::clamp into the velocity, so a non-finite axis counts as zero.
    t.x = std::isfinite(t.x) ? std::clamp(t.x, -1.0, 1.0) : 0.0;
    return t;
}

void CytokineJet::physics_process(double dt) {
    if (is_finished()) return;
    ZorpActor* z = _live_zorp();
    if (z == nullptr) {
        _end_released(false);
        return;
    }
    z->enter_mode(ZorpActor::Mode::JET);
    z->enable_input(true);
    _grace = std::max(0.0, _grace - dt);

    const Vec2 thrust = read_thrust(*z);
    // Compares the squared length: a sideways push of 0.05 alone gives 0.0025 and burns nothing.
    _burning = thrust.length_squared() > 0.01;
    if (_burning) {
        _thrusting = true;
        z->velocity += Vec2{thrust.x * THRUST_ACCEL.x, thrust.y * THRUST_ACCEL.y} * dt;
        z->velocity.x = std::clamp(z->velocity.x, -MAX_VX, MAX_VX);
        z->velocity.y = std::clamp(z->velocity.y, MIN_VY, MAX_VY);
        if (thrust.x != 0.0) z->face(thrust.x > 0.0 ? 1 : -1);
        fuel -= dt;
        // Without a tree the frame stays 0, and both modulo tests below pass on every burning
        // tick.
        const std::uint64_t frame = tree() ? tree()->physics_frame_count() : 0;
        if (frame % 4 == 0) {
            if (Node* p = z->parent()) VFX::landing_dust(p, z->position() + Vec2{0.0, 10.0});
            _sfx("jump", _sfx_pitch(0.85, 1.15));
        }
        if (frame % 12 == 0) {
            char text[32];
            std::snprintf(text, sizeof text, "FUEL %.1f", std::max(0.0, fuel));
            _banner(text, 0.35);
        }
    }
    if (_thrusting) z->move_and_slide(dt);
    queue_redraw();

    // The grace time holds back fire and skip only; empty fuel ends the flight regardless. Fire
    // also needs an earlier thrust, skip does not.
    if (_grace <= 0.0) {
        if (_thrusting && _intent().fire_pressed) {
            _end_released(true);
            return;
        }
        if (_intent().skip) {
            _end_released(true);
            return;
        }
    }
    if (fuel <= 0.0) _end_released(true);
}

void CytokineJet::draw(Canvas& canvas) {
    const ZorpActor* z = zorp.get();
    if (z == nullptr || !z->is_alive() || !_burning) return;
    // Drawn relative to this node; -6 times the facing puts the flame behind the creature.
    const Vec2 at = z->global_position() - global_position() + Vec2{-6.0 * z->aim().facing, 4.0};
    canvas.draw_polygon({at + Vec2{-4.0, 0.0}, at + Vec2{4.0, 0.0}, at + Vec2{0.0, 16.0}}, FLAME_COLOR);
    canvas.draw_circle(at + Vec2{0.0, 3.0}, 2.5, FLAME_CORE, 10, true);
}

}  // namespace zorps
