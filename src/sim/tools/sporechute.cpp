/*
 * Waits with a packed parachute until the creature falls, opens it, and ends the tool on landing.
 * _open splits physics_process in two: before it is set, a fall opens the canopy and skip gives
 * up; afterwards, wind pushes the creature sideways until it touches ground. open puts the
 * creature in the PARACHUTE mode, and both landing and _restore_creature take it out.
 */
#include "sim/tools/sporechute.hpp"

#include <algorithm>

#include "engine/render/canvas.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/tools/tool_host.hpp"

namespace zorps {

namespace {
constexpr Color CANOPY_COLOR{0.92, 0.45, 0.55, 0.92};
constexpr Color CORD_COLOR{0.95, 0.92, 0.85, 0.8};
// The creature's top, above its origin.
constexpr double HEAD_Y = -30.0;
}  // namespace

Sporechute::Sporechute() : ZorpTool("Sporechute") { set_physics_priority(PHYSICS_ORDER); }

void Sporechute::_setup() {
    if (ToolHost* host = controller()) wind = host->tool_wind();
    if (ZorpActor* z = zorp.get()) {
        z->reset_controls(true);
        z->leave_mode(ZorpActor::Mode::PARACHUTE);
        z->allow_drowning(true);
    }
    _make_busy_marker("ParachuteBusy");
    _banner("PARACHUTE — JUMP / FALL TO OPEN", 1.4);
    _follow_zorp(1.05, true);
    if (is_falling()) open();
}

void Sporechute::_restore_creature(ZorpActor& creature) {
    creature.leave_mode(ZorpActor::Mode::PARACHUTE);
    creature.set_charging(false);
}

// Leaving the ground isn't enough: the downward speed must also pass OPEN_FALL_SPEED.
bool Sporechute::is_falling() const {
    const ZorpActor* z = zorp.get();
    return z != nullptr && !z->is_on_floor() && !z->pixel_grounded() && z->velocity.y > OPEN_FALL_SPEED;
}

void Sporechute::open() {
    ZorpActor* z = zorp.get();
    if (_open || z == nullptr) return;
    _open = true;
    z->enter_mode(ZorpActor::Mode::PARACHUTE);
    // This only limits a downward speed above the cap; a slower fall is left as it is.
    z->velocity.y = std::min(z->velocity.y, OPEN_SPEED_CAP);
    _sfx("ui_whoosh", 0.9);
    _banner("PARACHUTE OPEN — STEER WITH MOVE", 1.2);
    queue_redraw();
}

void Sporechute::physics_process(double dt) {
    if (is_finished()) return;
    ZorpActor* z = _live_zorp();
    if (z == nullptr) {
        _end_released(false);
        return;
    }
    _grace = std::max(0.0, _grace - dt);
    _sfx_cd = std::max(0.0, _sfx_cd - dt);
    queue_redraw();

    if (!_open) {
        // The grace holds back skip only; a fall can open the canopy during it. The return leaves
        // wind and the landing check to the next tick.
        if (is_falling()) open();
        else if (_grace <= 0.0 && _intent().skip) _end_released(false);
        return;
    }

    z->enter_mode(ZorpActor::Mode::PARACHUTE);
    // Wind acts as an acceleration scaled by dt; without a wind service the creature just isn't
    // pushed.
    if (const WindService* w = wind.get()) z->velocity.x += w->wind_force() * WIND_DRIFT * dt;
    if (_sfx_cd <= 0.0) {
        _sfx_cd = 1.05;
        _sfx("wind_howl", _sfx_pitch(0.85, 1.1));
    }
    _follow_zorp(1.02);

    if (z->is_on_floor() || z->pixel_grounded()) {
        z->leave_mode(ZorpActor::Mode::PARACHUTE);
        // Landing stops the fall outright and keeps the LANDING_KEEP_VX share of the sideways
        // speed.
        z->velocity = {LANDING_KEEP_VX * z->velocity.x, 0.0};
        _sfx("crate_land", _sfx_pitch(0.9, 1.05));
        _banner("LANDED", 0.7);
        _end_released(false);
    }
}

void Sporechute::draw(Canvas& canvas) {
    const ZorpActor* z = zorp.get();
    if (z == nullptr || !z->is_alive()) return;
    const Vec2 head = z->global_position() - global_position() + Vec2{0.0, HEAD_Y};
    if (!_open) {
        canvas.draw_circle(head + Vec2{0.0, -4.0}, 4.0, CANOPY_COLOR, 12, true);
        return;
    }
    const Vec2 top = head + Vec2{0.0, -24.0};
    const Vec2 left = top + Vec2{-22.0, 6.0};
    const Vec2 right = top + Vec2{22.0, 6.0};
    // The canopy is 44 wide, with its rim 18 and its peak 33 above the head.
    canvas.draw_polygon({left, top + Vec2{-13.0, -6.0}, top + Vec2{0.0, -9.0}, top + Vec2{13.0, -6.0}, right},
                        CANOPY_COLOR);
    for (const Vec2& from : {left, top + Vec2{0.0, 2.0}, right}) canvas.draw_line(from, head, CORD_COLOR, 1.0, true);
}

}  // namespace zorps
