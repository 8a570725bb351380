/*
 * Turns player input into shots, zoom and camera moves. Raw events arrive in unhandled_input and
 * go to placement, then zoom, then drag, stopping at the first that uses them. Shots take another
 * path: _handle_weapon_input gets a PlayerIntent and a time step, opens a hold on a press, grows
 * it while fire is held and fires on release through _fire_selected. _charge_turn ties a hold to
 * the turn it began in.
 */
#include "sim/match/match_input.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_controller_util.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/world/explosive_walker.hpp"
#include "sim/match/match_view.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps {

namespace {

// Zoom steps of a key: +1 / -1 / 0.
int zoom_key_steps(const InputEvent& e) {
    // The key code is tried first, the scancode only when that code is 0, and the typed character
    // last. The last test catches layouts where plus or minus sits on a key with another code.
    constexpr std::int32_t KP_PLUS = key::scancode_key(87);
    constexpr std::int32_t KP_MINUS = key::scancode_key(86);
    const std::int32_t code = e.keycode;
    if (code == '=' || code == '+' || code == KP_PLUS || code == ']') return 1;
    if (code == '-' || code == KP_MINUS || code == '[') return -1;
    if (code == 0) {
        // The physical key where the layout gives no key code.
        if (e.scancode == 46 || e.scancode == 87 || e.scancode == 48) return 1;
        if (e.scancode == 45 || e.scancode == 86 || e.scancode == 47) return -1;
    }
    if (e.unicode == U'=' || e.unicode == U'+') return 1;
    if (e.unicode == U'-' || e.unicode == U'_') return -1;
    return 0;
}

}  // namespace

void MatchInput::unhandled_input(const InputEvent& event) {
    SceneTree* st = _mc.tree();
    if (st == nullptr) return;
    const auto taken = [st] { st->set_input_as_handled(); };
    // An event that placement does not use falls through, so zoom and drag still get their turn at
    // it while placing.
    if (_mc._spawning.placing() && _mc._handle_placement_input(event)) {
        taken();
        return;
    }
    if (_handle_camera_zoom_input(event) || _handle_camera_drag_input(event)) taken();
}

// --- the hold-to-charge --------------------------------------------------------------------------

void MatchInput::_drop_charge() {
    // Ends a hold without a shot. The tick count is left, since the next press that opens a hold
    // resets it.
    _charging = false;
    _charge_time = 0.0;
    _hold_time = 0.0;
    _charge_turn = -1;
    if (ZorpActor* z = _mc.active_creature()) z->set_charging(false);
    if (MatchView* hud = _mc.view()) hud->set_charge(0.0, false);
}

void MatchInput::_handle_weapon_input(const PlayerIntent& in, double dt) {
    ZorpActor* z = _mc.active_creature();
    // While any of these applies, a hold already open neither grows nor fires.
    if (z == nullptr || !z->is_alive() || _mc._world.active_tool() != nullptr || _mc._aiming.in_mark_mode()) return;
    MatchAiming& aim = _mc._aiming;
    MatchView* hud = _mc.view();
    // -1 stands for no turn machine and is also the value of _charge_turn when no hold is open.
    const int turn = _mc._turn_machine ? _mc._turn_machine->turn_count : -1;
    // A hold the turn clock cut off ends with its turn: only a fresh press charges again.
    if (_charging && _charge_turn != turn) _drop_charge();

    if (in.fire_pressed && !_charging) {
        if (aim.is_strike_weapon()) {
            aim.begin_strike_targeting();
            return;
        }
        // Without a mark, the press opens the marking. Once a mark is armed the same weapon passes
        // this test and fires like others below.
        if (aim.is_homing_weapon() && !aim.homing_armed()) {
            aim.begin_homing_marking();
            _mc._flash("CLICK TARGET FIRST", 1.0);
            return;
        }
        if (aim.is_teleport_weapon()) {
            aim.begin_teleport_targeting();
            return;
        }
        // A weapon without charge fires on the press itself, at full charge, and returns before a
        // hold can open.
        if (!aim.weapon_uses_charge()) {
            _drop_charge();
            _mc._frame_loop.lock_camera_follow(true);
            _mc._play_sfx("bark_fire");
            _last_fired_charge = 1.0;
            _mc._fire_selected(z, 1.0);
            return;
        }
        // There is no return after this block, so the same step goes on below. If fire is still
        // held, its dt already counts; if press and release fall into one step, the shot goes off
        // at once with a hold of 0.
        _mc._frame_loop.lock_camera_follow(true);
        _charging = true;
        _charge_turn = turn;
        _charge_time = 0.0;
        _hold_time = 0.0;
        _ticks_played = 0;
        z->set_charging(true);
        z->show_charge(Weapons::fire_charge_from_hold(0.0, MAX_HOLD));
        z->queue_redraw();
        _mc._play_sfx("charge_tick", 0.9);
    }

    if (_charging && in.fire_held) {
        // The weapon can change during a hold. If the new one takes no charge, the hold is dropped
        // without a shot.
        if (!aim.weapon_uses_charge()) {
            _drop_charge();
            return;
        }
        // Charge time stops at MAX_HOLD, while hold time keeps growing so that the ticks go on
        // after the charge is full.
        _charge_time = std::min(_charge_time + dt, MAX_HOLD);
        _hold_time += dt;
        const double fraction = _charge_time / MAX_HOLD;
        if (hud != nullptr) hud->set_charge(fraction, true);
        // The preview shows the shot this hold would fire, not the bare fraction of the hold.
        z->show_charge(Weapons::fire_charge_from_hold(_charge_time, MAX_HOLD));
        z->set_charging(true);
        z->queue_redraw();
        // One tick per quarter second held, also once the hold is full.
        const int due = static_cast<int>(std::floor(_hold_time / TICK_EVERY + 1e-9));
        // The tiny 1e-9 above keeps rounding in the summed steps from delaying a tick. A long step
        // that takes the count from 1 to 3 plays one sound, not two.
        if (due > _ticks_played) {
            _ticks_played = due;
            _mc._play_sfx("charge_tick", 0.85 + 0.3 * _charge_time);
        }
    }

    if (_charging && !in.fire_held) {
        // The charge must be read before the timers are cleared. They are cleared before
        // _fire_selected, so the shot runs with no hold open and the next step cannot fire it
        // again.
        const double charge = Weapons::fire_charge_from_hold(_charge_time, MAX_HOLD);
        _charging = false;
        _charge_turn = -1;
        _charge_time = 0.0;
        _hold_time = 0.0;
        z->set_charging(false);
        z->show_charge(ZorpActor::RESTING_CHARGE);
        if (hud != nullptr) hud->set_charge(0.0, false);
        _mc._frame_loop.lock_camera_follow(true);
        _mc._play_sfx("bark_fire");
        _last_fired_charge = charge;
        _mc._fire_selected(z, charge);
    }
}

void MatchInput::_record_skip(ZorpActor& zorp) {
    // Only announces the skip; ending the turn is not done here.
    _mc.events.turn_skipped.emit(&zorp);
}

bool MatchInput::try_detonate_walkers() {
    SceneTree* st = _mc.tree();
    if (st == nullptr) return false;
    bool any = false;
    // Each walker is asked, even after one has gone off, so a single call can detonate several.
    // The result is true if at least one did.
    for (ExplosiveWalker* w : st->nodes_in_group_as<ExplosiveWalker>("walkers"))
        if (w != nullptr && !w->is_queued_for_deletion() && w->try_remote_detonate()) any = true;
    return any;
}

void MatchInput::_leave_match() {
    Game* game = _mc._game();
    if (game == nullptr) return;
    // The companion leaves before the menu replaces the match. Without a game, neither step
    // happens.
    if (MatchCompanion* companion = _mc.companion()) companion->leave();
    game->open_main_menu();
}

bool MatchInput::_handle_camera_zoom_input(const InputEvent& event) {
    if (!_mc._camera || !_mc._turn_machine || _mc._turn_machine->state == TurnMachine::State::MATCH_OVER) return false;
    // This covers the keys as well as the wheel: with the pointer over a panel the event is left
    // for the interface.
    if (_is_pointer_over_blocking_ui()) return false;
    int steps = 0;
    if (event.type == InputEvent::Type::MouseWheel) {
        // Only the wheel's direction counts, so a value of 3.0 is still one step. Key repeats are
        // ignored, so a held key zooms once.
        if (event.wheel.y > 0.0) steps = 1;
        else if (event.wheel.y < 0.0) steps = -1;
    } else if (event.type == InputEvent::Type::Key && event.pressed && !event.echo) {
        steps = zoom_key_steps(event);
    }
    if (steps == 0) return false;
    _apply_user_zoom_steps(steps);
    return true;
}

bool MatchInput::_handle_camera_drag_input(const InputEvent& event) { return _mc._frame_loop.handle_camera_drag(event); }

bool MatchInput::_is_pointer_over_blocking_ui() const {
    // Where no one sees the match there is no pointer to click the map with.
    if (match_util::shown_nowhere(_mc)) return true;
    const MatchView* hud = _mc.view();
    SceneTree* st = _mc.tree();
    // With no view there is nothing to block the pointer, so zooming stays possible.
    if (hud == nullptr || st == nullptr) return false;
    // Buttons of any kind, bars, text fields and the weapon panel keep the pointer from the map.
    return hud->is_pointer_over_blocking_ui(Viewport::of(*st).pointer_position());
}

void MatchInput::_apply_user_zoom_steps(double steps) {
    CameraFX* cam = _mc._camera.get();
    // Tested again because the zoom buttons arrive here without passing the event checks.
    if (cam == nullptr || !_mc._turn_machine || _mc._turn_machine->state == TurnMachine::State::MATCH_OVER) return;
    cam->adjust_user_zoom(steps);
    // The HUD gets the zoom the camera now holds, not the steps asked for, so its controls match
    // the camera after wheel, key or button.
    if (MatchView* hud = _mc.view()) hud->sync_zoom_controls(cam->user_zoom);
}

void MatchInput::_on_zoom_button(double steps) { _apply_user_zoom_steps(steps); }

void MatchInput::_on_zoom_slider(double amount) {
    CameraFX* cam = _mc._camera.get();
    if (cam == nullptr || !_mc._turn_machine || _mc._turn_machine->state == TurnMachine::State::MATCH_OVER) return;
    // The slider sets an absolute zoom, where the other controls move it by steps.
    cam->set_user_zoom(amount);
    if (MatchView* hud = _mc.view()) hud->sync_zoom_controls(cam->user_zoom);
}

}  // namespace zorps
