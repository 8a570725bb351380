#include "sim/match/match_input.hpp"

#include <algorithm>
#include <cmath>

#include "ai/zorp_ai.hpp"
#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "net/online_match_bridge.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"
#include "ui/hud/match_hud.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps {

namespace {

const InputMap* input_map_of(const Node& n) {
    SceneTree* st = n.tree();
    return st ? st->find_extension<InputMap>() : nullptr;
}

bool action_pressed(const Node& n, const InputEvent& e, const char* action) {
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
    if (e.unicode == U'=' || e.unicode == U'+') return 1;
    if (e.unicode == U'-' || e.unicode == U'_') return -1;
    return 0;
}

}  // namespace

void MatchInput::unhandled_input(const InputEvent& event) {
    SceneTree* st = _mc.tree();
    if (st == nullptr) return;
    if (action_pressed(_mc, event, "pause_game")) {
        st->set_input_as_handled();
        _leave_match();
        return;
    }
    if (_mc._spawning._placing && _mc._handle_placement_input(event)) {
        st->set_input_as_handled();
        return;
    }
    if (_handle_camera_zoom_input(event) || _handle_camera_drag_input(event)) {
        st->set_input_as_handled();
        return;
    }
    TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr) return;
    if (tm->state == TurnMachine::State::ACTIVE && _mc._human_controls_active_zorp() &&
        action_pressed(_mc, event, "skip_go")) {
        st->set_input_as_handled();
        tm->skip_turn();
        return;
    }
    const bool human_turn = tm->state == TurnMachine::State::ACTIVE && _mc._human_controls_active_zorp();
    if (!human_turn && tm->state != TurnMachine::State::RETREAT) return;
    if (event.type == InputEvent::Type::Key && event.pressed && !event.echo && event.keycode == key::TAB) {
        st->set_input_as_handled();
        if (MatchHUD* hud = _mc._hud.get()) hud->toggle_weapon_panel();
    }
}

void MatchInput::_leave_match() {
    Game* game = _mc._game();
    if (game == nullptr) return;
    game->clear_online_session();
    game->open_main_menu();
}

bool MatchInput::_handle_camera_zoom_input(const InputEvent& event) {
    if (!_mc._camera || !_mc._turn_machine || _mc._turn_machine->state == TurnMachine::State::MATCH_OVER) return false;
    if (_is_pointer_over_blocking_ui()) return false;
    int steps = 0;
    if (event.type == InputEvent::Type::MouseWheel) {
        if (event.wheel.y > 0.0) steps = 1;
        else if (event.wheel.y < 0.0) steps = -1;
    } else if (event.type == InputEvent::Type::Key && event.pressed && !event.echo) {
        steps = zoom_key_steps(event);
    }
    if (steps == 0) return false;
    _apply_user_zoom_steps(steps);
    return true;
}

bool MatchInput::_handle_camera_drag_input(const InputEvent& event) {
    CameraFX* cam = _mc._camera.get();
    if (cam == nullptr || !cam->edge_scroll_enabled) return false;
    if (event.type == InputEvent::Type::MouseButton) {
        const bool marks = _mc._aiming._strike_targeting || _mc._aiming._homing_marking || _mc._aiming._teleport_targeting;
        if (!(event.button == 2 || (event.button == 3 && !marks))) return false;
        if (event.pressed) {
            _mc._frame_loop._cam_drag_active = true;
            _mc._frame_loop._cam_drag_last = event.position;
            _mc._frame_loop._cam_follow_locked = false;
            cam->release_follow();
        } else {
            _mc._frame_loop._cam_drag_active = false;
        }
        return true;
    }
    if (event.type == InputEvent::Type::MouseMotion && _mc._frame_loop._cam_drag_active) {
        const Vec2 delta = event.position - _mc._frame_loop._cam_drag_last;
        _mc._frame_loop._cam_drag_last = event.position;
        cam->pan_by(delta * (-1.0 / std::max(cam->zoom(), 0.01)));
        _mc._frame_loop._cam_follow_locked = false;
        return true;
    }
    return false;
}

bool MatchInput::_is_pointer_over_blocking_ui() const {
    const MatchHUD* hud = _mc._hud.get();
    SceneTree* st = _mc.tree();
    if (hud == nullptr || st == nullptr) return false;
    return hud->is_pointer_over_blocking_ui(Viewport::of(*st).pointer_position());
}

void MatchInput::_apply_user_zoom_steps(double steps) {
    CameraFX* cam = _mc._camera.get();
    if (cam == nullptr || !_mc._turn_machine || _mc._turn_machine->state == TurnMachine::State::MATCH_OVER) return;
    cam->adjust_user_zoom(steps);
    if (MatchHUD* hud = _mc._hud.get()) hud->sync_zoom_controls(cam->user_zoom);
}

void MatchInput::_on_zoom_button(double steps) { _apply_user_zoom_steps(steps); }

void MatchInput::_on_zoom_slider(double amount) {
    CameraFX* cam = _mc._camera.get();
    if (cam == nullptr || !_mc._turn_machine || _mc._turn_machine->state == TurnMachine::State::MATCH_OVER) return;
    cam->set_user_zoom(amount);
    if (MatchHUD* hud = _mc._hud.get()) hud->sync_zoom_controls(cam->user_zoom);
}

}  // namespace zorps
