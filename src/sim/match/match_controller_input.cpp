/*
 * Runs the controller's per-frame work and turns input events into camera, placement, skip and
 * leave actions. The frame step counts down grace and camera timers, keeps the active creature's
 * input in line with the turn machine's state, and refreshes the HUD about ten times a second. An
 * input event passes through an ordered chain and stops at the first handler that claims it.
 * Dragging and recentring share the follow lock and the drag flag, while both zoom paths end by
 * copying the camera's zoom to the HUD.
 */
#include <algorithm>
#include <cmath>

#include "ai/zorp_ai.hpp"
#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "net/online_match_bridge.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "ui/hud/match_hud.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps {

namespace {

// Null when the node is outside a tree or the tree has no input map; action_pressed then matches
// no key.
const InputMap* input_map_of(const Node& n) {
    SceneTree* st = n.tree();
    return st ? st->find_extension<InputMap>() : nullptr;
}

bool action_pressed(const Node& n, const InputEvent& e, const char* action) {
    // An event that already names its action is compared directly and needs no input map; other
    // events need the map to translate them.
    if (e.type == InputEvent::Type::Action) return e.pressed && e.action == action;
    const InputMap* map = input_map_of(n);
    return map != nullptr && map->event_is_action_pressed(e, action);
}

// Zoom steps of a key: +1 / -1 / 0.
int zoom_key_steps(const InputEvent& e) {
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
    // Typed text is the last resort, for a layout whose key code matches none of the codes above
    // but whose key still types a plus or minus sign.
    if (e.unicode == U'=' || e.unicode == U'+') return 1;
    if (e.unicode == U'-' || e.unicode == U'_') return -1;
    return 0;
}

}  // namespace

// --- the frame step ----------------------------------------------------------------------------

void MatchController::process(double dt) {
    // Placement replaces the whole frame step: while it lasts, the grace and camera timers stand
    // still and the HUD is not refreshed from here.
    if (_placing) {
        _update_placement(dt);
        return;
    }
    TurnMachine* tm = turn_machine.get();
    if (tm == nullptr) return;
    _strike_input_grace = std::max(0.0, _strike_input_grace - dt);
    _homing_input_grace = std::max(0.0, _homing_input_grace - dt);
    _teleport_input_grace = std::max(0.0, _teleport_input_grace - dt);

    if (ZorpActor* z = _active_zorp()) {
        // Applied again on each frame of the retreat, so a change made elsewhere does not last. In
        // the ACTIVE state nothing is touched here and the input set by _on_turn_started stands.
        if (tm->state == TurnMachine::State::RETREAT) {
            if (_firer_locked) {
                z->strip_walk_control();
                z->input_enabled = false;
                z->charging = false;
                z->velocity.x = 0.0;
            } else if (_is_online()) {
                // Both conditions must hold online: this side simulates the match and the bridge
                // gives it the creature's team. Without a bridge the creature gets no input.
                const bool mine = _simulates() && online_bridge && online_bridge->local_controls_team(z->team_id);
                z->input_enabled = mine;
                z->prefer_net_input = mine;
            } else {
                z->input_enabled = !_team_is_ai(z->team_id);
            }
        } else if (tm->state == TurnMachine::State::SETTLE) {
            z->strip_walk_control();
        }
    }

    _death_cam_left = std::max(0.0, _death_cam_left - dt);
    _action_cam_left = std::max(0.0, _action_cam_left - dt);

    _hud_acc += dt;
    if (_hud_acc >= 0.1) {
        // Reset to zero rather than reduced by 0.1, so the overshoot is dropped: with frames of
        // 0.03 s the sum reaches 0.12 on the fourth frame, and the HUD updates every 0.12 s.
        _hud_acc = 0.0;
        _update_hud();
    }
}

void MatchController::_update_hud() {
    MatchHUD* hud = _hud.get();
    TurnMachine* tm = turn_machine.get();
    if (hud == nullptr || tm == nullptr || tm->state == TurnMachine::State::MATCH_OVER) return;
    const ZorpActor* z = _active_zorp();
    std::string weapon_text = selected_weapon_id;
    if (const Weapons* weapons = services::weapons(*this)) {
        const WeaponRecord rec = weapons->get_weapon(selected_weapon_id);
        if (!rec.display_name.empty()) weapon_text = rec.display_name;
    }
    if (z != nullptr && !selected_weapon_id.empty()) {
        const int stock = weapon_runtime.get_ammo(z->team_id, selected_weapon_id);
        // A stock of zero is still shown as a count; a negative stock adds no number.
        if (stock >= 0) weapon_text += " \u00d7" + std::to_string(stock);
    }
    // The time is rounded up, so 4.2 seconds left reads as 5 and 0 appears only once the time has
    // run out.
    hud->update_match(z ? z->zorp_name : std::string(), static_cast<int>(std::ceil(tm->_time_remaining)),
                      wind ? wind->wind_force() : 0.0, weapon_text, std::string(),
                      tm->state == TurnMachine::State::RETREAT, z ? z->team_color : colors::WHITE);
}

// --- input -------------------------------------------------------------------------------------

void MatchController::unhandled_input(const InputEvent& event) {
    SceneTree* st = tree();
    if (st == nullptr) return;
    // Checked first, so leaving also works during placement and without a turn machine.
    if (action_pressed(*this, event, "pause_game")) {
        st->set_input_as_handled();
        _leave_match();
        return;
    }
    // An event that placement does not claim goes on to the zoom and drag handlers.
    if (_placing && _handle_placement_input(event)) {
        st->set_input_as_handled();
        return;
    }
    if (_handle_camera_zoom_input(event) || _handle_camera_drag_input(event)) {
        st->set_input_as_handled();
        return;
    }
    TurnMachine* tm = turn_machine.get();
    if (tm == nullptr) return;
    // Skipping needs a running turn of a creature steered by a human here; otherwise the press is
    // left unhandled.
    if (tm->state == TurnMachine::State::ACTIVE && _human_controls_active_zorp() &&
        action_pressed(*this, event, "skip_go")) {
        st->set_input_as_handled();
        tm->skip_turn();
    }
}

void MatchController::_leave_match() {
    Game* game = _game();
    if (game == nullptr) return;
    game->clear_online_session();
    game->open_main_menu();
}

bool MatchController::_handle_camera_zoom_input(const InputEvent& event) {
    if (!camera || !turn_machine || turn_machine->state == TurnMachine::State::MATCH_OVER) return false;
    if (_is_pointer_over_blocking_ui()) return false;
    int steps = 0;
    if (event.type == InputEvent::Type::MouseWheel) {
        // Only the sign of the wheel counts, so a turn of 3.0 is still one step.
        if (event.wheel.y > 0.0) steps = 1;
        else if (event.wheel.y < 0.0) steps = -1;
    } else if (event.type == InputEvent::Type::Key && event.pressed && !event.echo) {
        // Key repeats were filtered out above, so holding a key down gives a single step.
        steps = zoom_key_steps(event);
    }
    if (steps == 0) return false;
    _apply_user_zoom_steps(steps);
    return true;
}

bool MatchController::_handle_camera_drag_input(const InputEvent& event) {
    CameraFX* cam = camera.get();
    // edge_scroll_enabled also gates dragging. _on_turn_started turns it off for a remote turn, so
    // the view cannot be dragged away then.
    if (cam == nullptr || !cam->edge_scroll_enabled) return false;
    if (event.type == InputEvent::Type::MouseButton) {
        const bool marks = _strike_targeting || _homing_marking || _teleport_targeting;
        // Button 2 can drag at any time, button 3 only while no target is being marked. During
        // marking a button 3 event is returned unclaimed.
        if (!(event.button == 2 || (event.button == 3 && !marks))) return false;
        if (event.pressed) {
            _cam_drag_active = true;
            _cam_drag_last = event.position;
            // Pressing the button already ends the follow, before the pointer has moved.
            _cam_follow_locked = false;
            cam->release_follow();
        } else {
            _cam_drag_active = false;
        }
        return true;
    }
    if (event.type == InputEvent::Type::MouseMotion && _cam_drag_active) {
        const Vec2 delta = event.position - _cam_drag_last;
        _cam_drag_last = event.position;
        // Negated so the world moves with the pointer, and divided by the zoom to turn screen
        // distance into world distance: 30 to the right at zoom 2 pans by -15. The 0.01 floor
        // keeps the divisor above zero.
        cam->pan_by(delta * (-1.0 / std::max(cam->zoom(), 0.01)));
        _cam_follow_locked = false;
        return true;
    }
    return false;
}

bool MatchController::_is_pointer_over_blocking_ui() const {
    // The HUD of this version has no pointer controls, so nothing under the pointer blocks.
    return false;
}

void MatchController::_apply_user_zoom_steps(double steps) {
    CameraFX* cam = camera.get();
    if (cam == nullptr || !turn_machine || turn_machine->state == TurnMachine::State::MATCH_OVER) return;
    cam->adjust_user_zoom(steps);
    // The HUD gets the zoom the camera holds after the change, not the number of steps asked for.
    if (MatchHUD* hud = _hud.get()) hud->sync_zoom_controls(cam->user_zoom);
}

void MatchController::_on_zoom_button(double steps) { _apply_user_zoom_steps(steps); }

void MatchController::_on_zoom_slider(double amount) {
    CameraFX* cam = camera.get();
    if (cam == nullptr || !turn_machine || turn_machine->state == TurnMachine::State::MATCH_OVER) return;
    cam->set_user_zoom(amount);
    if (MatchHUD* hud = _hud.get()) hud->sync_zoom_controls(cam->user_zoom);
}

void MatchController::_focus_camera_on_active_zorp() { _request_camera_recenter(true); }

void MatchController::_request_camera_recenter(bool snap) {
    // The flags are set even with no active creature or camera; only the follow needs both. A drag
    // in progress ends here, so further pointer motion does not release the view until a new
    // press.
    _cam_follow_locked = true;
    _cam_drag_active = false;
    ZorpActor* z = _active_zorp();
    if (z != nullptr && camera) camera->follow(z, 1.08, CameraFX::FollowMode::FULL, snap);
}

void MatchController::_on_cancel_mark_pressed() {
    // With nothing marked or armed this does nothing, so a stray press neither moves the camera
    // nor changes input.
    if (!(_strike_targeting || _homing_marking || _homing_armed || _teleport_targeting)) return;
    _strike_targeting = _homing_marking = _homing_armed = _teleport_targeting = false;
    if (MatchHUD* hud = _hud.get()) hud->set_strike_targeting(false);
    if (AimReticle* r = _reticle_node.get()) r->hide();
    // Input comes back only in a running turn and only if a human steers here; a cancel in another
    // state leaves control as it is.
    if (ZorpActor* z = _active_zorp();
        z != nullptr && turn_machine && turn_machine->state == TurnMachine::State::ACTIVE)
        z->input_enabled = _human_controls_active_zorp();
    _request_camera_recenter(false);
}

void MatchController::_on_terrain_carved(Vec2 /*at*/, double /*radius*/) {
    // Each living creature is checked wherever the hole is, as position and radius are not used.
    for (ZorpActor* z : _living_zorps()) z->unstick_from_terrain();
}

}  // namespace zorps
