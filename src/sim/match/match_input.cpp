#include "sim/match/match_input.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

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
#include "sim/match/match_controller_util.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/world/explosive_walker.hpp"
#include "ui/hud/match_hud.hpp"
#include "modes/async_match.hpp"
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

namespace {

bool left_press(const InputEvent& e) { return e.type == InputEvent::Type::MouseButton && e.pressed && e.button == 1; }
bool right_press(const InputEvent& e) { return e.type == InputEvent::Type::MouseButton && e.pressed && e.button == 3; }

}  // namespace

void MatchInput::unhandled_input(const InputEvent& event) {
    SceneTree* st = _mc.tree();
    if (st == nullptr) return;
    const auto taken = [st] { st->set_input_as_handled(); };
    if (action_pressed(_mc, event, "fire")) _fire_press_seen = true;
    if (action_pressed(_mc, event, "pause_game")) {
        taken();
        _leave_match();
        return;
    }
    if (_mc._spawning._placing && _mc._handle_placement_input(event)) {
        taken();
        return;
    }
    if (_handle_camera_zoom_input(event) || _handle_camera_drag_input(event)) {
        taken();
        return;
    }
    TurnMachine* tm = _mc._turn_machine.get();
    if (tm == nullptr) return;
    MatchAiming& aim = _mc._aiming;
    const bool active = tm->state == TurnMachine::State::ACTIVE;
    const bool human = _mc._human_controls_active_zorp();
    // A click on the world: the aim point goes where it landed.
    const auto aim_at_click = [&] {
        aim._aim_mouse_screen = event.position;
        aim.aim_reticle_world = aim._clamp_aim(aim._screen_to_world(event.position));
    };

    if (aim._strike_targeting && active && human) {
        if (left_press(event) && aim._strike_input_grace <= 0.0 && !_is_pointer_over_blocking_ui()) {
            aim_at_click();
            aim.confirm_strike_targeting();
            taken();
            return;
        }
        if (right_press(event) || action_pressed(_mc, event, "ui_cancel")) {
            aim.cancel_strike_targeting();
            taken();
            return;
        }
    }
    if (aim._teleport_targeting && active && human) {
        if (left_press(event) && aim._teleport_input_grace <= 0.0 && !_is_pointer_over_blocking_ui()) {
            aim_at_click();
            aim.confirm_teleport_targeting();
            taken();
            return;
        }
        if (right_press(event) || action_pressed(_mc, event, "ui_cancel")) {
            aim.cancel_teleport_targeting();
            taken();
            return;
        }
    }
    if (active && human && aim.is_homing_weapon() && !_charging) {
        MatchFrameLoop& frame = _mc._frame_loop;
        if (left_press(event) && !_is_pointer_over_blocking_ui()) {
            if (aim._homing_marking && aim._homing_input_grace <= 0.0) {
                aim_at_click();
                aim.confirm_homing_mark();
                taken();
                return;
            }
            if (aim._homing_armed && !aim._homing_marking) {
                aim.begin_homing_marking();
                aim._homing_input_grace = 0.0;
                aim_at_click();
                aim.confirm_homing_mark();
                taken();
                return;
            }
        }
        if (right_press(event) && (aim._homing_marking || aim._homing_armed)) {
            frame.clear_homing_targeting();
            aim.begin_homing_marking();
            taken();
            return;
        }
        if (action_pressed(_mc, event, "ui_cancel") && (aim._homing_marking || aim._homing_armed)) {
            frame.clear_homing_targeting();
            taken();
            return;
        }
    }

    if (!active && tm->state != TurnMachine::State::RETREAT) return;
    if (active && !human) return;
    if (active && action_pressed(_mc, event, "skip_go")) {
        taken();
        _skip_press_handled = true;
        ZorpActor* z = _mc._active_zorp();
        if (_mc._is_async() && z != nullptr && _mc._async_mode) _mc._async_mode->record_skip(z, "skip");
        if (aim._strike_targeting) {
            aim.cancel_strike_targeting();
        } else if (aim._homing_marking || aim._homing_armed) {
            _mc._frame_loop.clear_homing_targeting();
        } else if (aim._teleport_targeting) {
            aim.cancel_teleport_targeting();
        } else {
            tm->skip_turn();
        }
    }
    _handle_weapon_keys(event);
}

void MatchInput::_handle_weapon_keys(const InputEvent& event) {
    if (event.type != InputEvent::Type::Key || !event.pressed || event.echo) return;
    const std::int32_t code = event.keycode;
    if (code == key::TAB) {
        if (MatchHUD* hud = _mc._hud.get()) hud->toggle_weapon_panel();
        return;
    }
    static constexpr const char* NUMBER_KEYS[5] = {"spore_bazooka", "culture_grenade", "serum_shotgun", "dynamite",
                                                   "pilus_rope"};
    if (code >= key::NUM_1 && code < key::NUM_1 + 5) {
        _mc._on_weapon_selected(NUMBER_KEYS[code - key::NUM_1]);
        return;
    }
    if (code < key::F1 || code > key::F1 + 11) return;
    const Weapons* weapons = services::weapons(_mc);
    if (weapons == nullptr) return;
    const std::string panel = "F" + std::to_string(code - key::F1 + 1);
    const auto it = weapons->by_panel().find(panel);
    if (it == weapons->by_panel().end() || it->second.empty()) return;
    const auto& list = it->second;
    std::string next = list.front()->id;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->id == _mc._aiming.selected_weapon_id) next = list[(i + 1) % list.size()]->id;
    _mc._on_weapon_selected(next);
}

bool MatchInput::_fresh_skip_press() const {
    if (_skip_press_handled) return false;
    const SceneTree* st = _mc.tree();
    const InputMap* map = st != nullptr ? st->find_extension<InputMap>() : nullptr;
    return map != nullptr && map->is_action_just_pressed("skip_go");
}

// --- the hold-to-charge --------------------------------------------------------------------------

void MatchInput::_drop_charge() {
    _charging = false;
    _charge_time = 0.0;
    _hold_time = 0.0;
    if (ZorpActor* z = _mc._active_zorp()) z->charging = false;
    if (MatchHUD* hud = _mc._hud.get()) hud->set_charge(0.0, false);
}

void MatchInput::_handle_weapon_input(double dt) {
    ZorpActor* z = _mc._active_zorp();
    if (z == nullptr || !z->is_alive() || _mc._world._active_tool || _mc._aiming.in_mark_mode()) return;
    SceneTree* st = _mc.tree();
    const InputMap* map = st != nullptr ? st->find_extension<InputMap>() : nullptr;
    if (map == nullptr) return;
    MatchAiming& aim = _mc._aiming;
    MatchHUD* hud = _mc._hud.get();

    const bool fresh = map->is_action_just_pressed("fire") || _fire_press_seen;
    _fire_press_seen = false;
    if (fresh && !_charging) {
        if (aim.is_strike_weapon()) {
            aim.begin_strike_targeting();
            return;
        }
        if (aim.is_homing_weapon() && !aim._homing_armed) {
            aim.begin_homing_marking();
            _mc._flash("CLICK TARGET FIRST", 1.0);
            return;
        }
        if (aim.is_teleport_weapon()) {
            aim.begin_teleport_targeting();
            return;
        }
        if (!aim.weapon_uses_charge()) {
            _drop_charge();
            _mc._frame_loop._cam_follow_locked = true;
            _mc._play_sfx("bark_fire");
            last_fired_charge = 1.0;
            _mc._fire_selected(z, 1.0);
            return;
        }
        _mc._frame_loop._cam_follow_locked = true;
        _charging = true;
        _charge_time = 0.0;
        _hold_time = 0.0;
        _ticks_played = 0;
        z->charging = true;
        z->aim_preview_charge = Weapons::fire_charge_from_hold(0.0, MAX_HOLD);
        z->queue_redraw();
        _mc._play_sfx("charge_tick", 0.9);
    }

    if (_charging && map->is_action_pressed("fire")) {
        if (!aim.weapon_uses_charge()) {
            _drop_charge();
            return;
        }
        _charge_time = std::min(_charge_time + dt, MAX_HOLD);
        _hold_time += dt;
        const double fraction = _charge_time / MAX_HOLD;
        if (hud != nullptr) hud->set_charge(fraction, true);
        // The preview shows the shot this hold would fire, not the bare fraction of the hold.
        z->aim_preview_charge = Weapons::fire_charge_from_hold(_charge_time, MAX_HOLD);
        z->charging = true;
        z->queue_redraw();
        // One tick per quarter second held, also once the hold is full.
        const int due = static_cast<int>(std::floor(_hold_time / TICK_EVERY + 1e-9));
        if (due > _ticks_played) {
            _ticks_played = due;
            _mc._play_sfx("charge_tick", 0.85 + 0.3 * _charge_time);
        }
    }

    if (_charging && !map->is_action_pressed("fire")) {
        const double charge = Weapons::fire_charge_from_hold(_charge_time, MAX_HOLD);
        _charging = false;
        _charge_time = 0.0;
        _hold_time = 0.0;
        z->charging = false;
        z->aim_preview_charge = 0.55;
        if (hud != nullptr) hud->set_charge(0.0, false);
        _mc._frame_loop._cam_follow_locked = true;
        _mc._play_sfx("bark_fire");
        last_fired_charge = charge;
        _mc._fire_selected(z, charge);
    }
}

bool MatchInput::try_detonate_walkers() {
    SceneTree* st = _mc.tree();
    if (st == nullptr) return false;
    bool any = false;
    for (ExplosiveWalker* w : st->nodes_in_group_as<ExplosiveWalker>("walkers"))
        if (w != nullptr && !w->is_queued_for_deletion() && w->try_remote_detonate()) any = true;
    return any;
}

void MatchInput::_leave_match() {
    Game* game = _mc._game();
    if (game == nullptr) return;
    match_util::leave_online_game(_mc, *game);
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
    MatchFrameLoop& frame = _mc._frame_loop;
    // A release ends a running drag wherever it lands: after a mark mode took the right button
    // or the frame step turned edge scrolling off, the drag would otherwise run on for ever.
    if (frame._cam_drag_active && event.type == InputEvent::Type::MouseButton && !event.pressed &&
        (event.button == 2 || event.button == 3)) {
        frame._cam_drag_active = false;
        return true;
    }
    if (cam == nullptr || !cam->edge_scroll_enabled) return false;
    if (event.type == InputEvent::Type::MouseButton) {
        if (!(event.button == 2 || (event.button == 3 && !_mc._aiming.in_mark_mode()))) return false;
        if (event.pressed) {
            frame._cam_drag_active = true;
            frame._cam_drag_last = event.position;
            frame._cam_follow_locked = false;
            cam->release_follow();
        } else {
            frame._cam_drag_active = false;
        }
        return true;
    }
    if (event.type == InputEvent::Type::MouseMotion && frame._cam_drag_active) {
        const Vec2 delta = event.position - frame._cam_drag_last;
        frame._cam_drag_last = event.position;
        cam->pan_by(delta * (-1.0 / std::max(cam->zoom(), 0.01)));
        frame._cam_follow_locked = false;
        return true;
    }
    return false;
}

bool MatchInput::_is_pointer_over_blocking_ui() const {
    const MatchHUD* hud = _mc._hud.get();
    SceneTree* st = _mc.tree();
    if (hud == nullptr || st == nullptr) return false;
    // Buttons of any kind, bars, text fields and the weapon panel keep the pointer from the map.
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
