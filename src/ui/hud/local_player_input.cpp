/*
 * Turns the local player's input into a PlayerIntent for each step that asks for one. input() sees
 * keys and pad buttons before the interface does; unhandled_input() stores later presses in _mark,
 * _unmark, _cancel and _weapon. next_intent() joins those with the held state read from the input
 * map and clears them, and physics_process() clears them once more at the end of the step. Leaving
 * the match and toggling the weapon panel act at once instead of travelling in the intent.
 */
#include "ui/hud/local_player_input.hpp"

#include <algorithm>

#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_creature.hpp"
#include "sim/match/turn_machine.hpp"
#include "ui/hud/match_hud.hpp"

namespace zorps {

namespace {

// Indexed by key code minus key::NUM_1, so 1 gives spore_bazooka and 5 gives pilus_rope.
// _weapon_for_key() repeats the length as a literal 5, which has to change along with this array.
constexpr const char* NUMBER_KEYS[5] = {"spore_bazooka", "culture_grenade", "serum_shotgun", "dynamite", "pilus_rope"};
constexpr int MOUSE_LEFT = 1;
constexpr int MOUSE_RIGHT = 3;

}  // namespace

// Ticking any earlier would let physics_process() clear the stored presses before a later tick of
// the same step had asked for them.
LocalPlayerInput::LocalPlayerInput() : Node(NAME) {
    // After the creatures and tools of the step (which run at 0 and 10).
    set_physics_priority(1000);
}

LocalPlayerInput::~LocalPlayerInput() = default;

void LocalPlayerInput::setup(MatchController* match) {
    _match = match;
    if (match != nullptr) match->set_intent_source(Steering::LOCAL, this, this);
}

void LocalPlayerInput::exit_tree() {
    // Withdrawn before the base class leaves the tree, so the match does not keep asking a node
    // that is gone; the test covers a match that was never set.
    if (MatchController* mc = _match.get()) mc->forget_intent_source(this);
    Node::exit_tree();
}

// An Action event is compared by name and needs no input map. Other events are looked up in the
// map found through the tree, so outside a tree they match nothing.
bool LocalPlayerInput::_action_event(const InputEvent& event, const char* action) const {
    if (event.type == InputEvent::Type::Action) return event.pressed && event.action == action;
    const SceneTree* st = tree();
    const InputMap* map = st != nullptr ? st->find_extension<InputMap>() : nullptr;
    return map != nullptr && map->event_is_action_pressed(event, action);
}

bool LocalPlayerInput::_pointer_over_interface() const {
    const MatchController* mc = _match.get();
    const MatchHUD* hud = mc != nullptr ? MatchHUD::of(*mc) : nullptr;
    SceneTree* st = tree();
    return hud != nullptr && st != nullptr && hud->is_pointer_over_blocking_ui(Viewport::of(*st).pointer_position());
}

Vec2 LocalPlayerInput::_world_at(Vec2 window_point) const {
    SceneTree* st = tree();
    return st != nullptr ? Viewport::of(*st).screen_to_world(window_point) : window_point;
}

bool LocalPlayerInput::_weapon_keys_open() const {
    const MatchController* mc = _match.get();
    const TurnMachine* tm = mc != nullptr ? mc->turn_machine() : nullptr;
    if (tm != nullptr && tm->state == TurnMachine::State::RETREAT) return true;
    return _own_turn_running();
}

bool LocalPlayerInput::_own_turn_running() const {
    const MatchController* mc = _match.get();
    const TurnMachine* tm = mc != nullptr ? mc->turn_machine() : nullptr;
    if (tm == nullptr || tm->state != TurnMachine::State::ACTIVE) return false;
    const auto* creature = dynamic_cast<const TurnCreature*>(tm->active_zorp.get());
    return creature != nullptr && mc->steering_of(creature->turn_team_id()) == Steering::LOCAL;
}

// The own-turn test keeps a mark opened in another team's turn from turning this player's pause
// key into a cancel.
bool LocalPlayerInput::_cancellable_step_open() const {
    const MatchController* mc = _match.get();
    if (mc == nullptr || !_own_turn_running()) return false;
    const MatchHUD* hud = MatchHUD::of(*mc);
    return mc->in_mark_mode() || mc->homing_armed() || (hud != nullptr && hud->strike_targeting());
}

// Returns an empty string for no weapon. Echoes are refused so that a held F-key does not run
// through its panel. F2 looks up "F2" in by_panel(): with three weapons there and the second
// selected it gives the third, with the third selected (2 + 1) % 3 = 0 wraps to the first, and
// with none selected it gives the first.
std::string LocalPlayerInput::_weapon_for_key(const InputEvent& event) const {
    if (event.type != InputEvent::Type::Key || !event.pressed || event.echo) return {};
    const std::int32_t code = event.keycode;
    if (code >= key::NUM_1 && code < key::NUM_1 + 5) return NUMBER_KEYS[code - key::NUM_1];
    if (code < key::F1 || code > key::F1 + 11) return {};
    const MatchController* mc = _match.get();
    const Weapons* weapons = mc != nullptr ? services::weapons(*mc) : nullptr;
    if (weapons == nullptr) return {};
    const auto it = weapons->by_panel().find("F" + std::to_string(code - key::F1 + 1));
    if (it == weapons->by_panel().end() || it->second.empty()) return {};
    const auto& list = it->second;
    std::string next = list.front()->id;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->id == mc->selected_weapon_id()) next = list[(i + 1) % list.size()]->id;
    return next;
}

void LocalPlayerInput::input(const InputEvent& event) {
    // Keys and pad buttons reach the panel before the interface's focus does, so the key that
    // opened it also closes it, and the cancel key closes it wherever the focus is; the right
    // button's click waits for the interface (below).
    const bool pointer = event.type == InputEvent::Type::MouseButton || event.type == InputEvent::Type::Touch;
    if (pointer || event.echo) return;
    MatchController* mc = _match.get();
    MatchHUD* hud = mc != nullptr ? MatchHUD::of(*mc) : nullptr;
    if (hud == nullptr) return;
    // Opening needs an open turn or retreat, but the cancel key may close the panel at any time.
    // Both end in the same toggle, which closes here because close requires an open panel.
    const bool toggle = _action_event(event, "weapon_panel") && _weapon_keys_open();
    const bool close = hud->weapon_panel_open() && _action_event(event, "ui_cancel");
    if (!toggle && !close) return;
    hud->toggle_weapon_panel();
    // Stops the press here; a cancel key that is also pause_game would otherwise go on to
    // unhandled_input() and leave the match.
    if (SceneTree* st = tree()) st->set_input_as_handled();
}

void LocalPlayerInput::unhandled_input(const InputEvent& event) {
    SceneTree* st = tree();
    if (st == nullptr) return;
    MatchController* mc = _match.get();
    if (mc != nullptr && _action_event(event, "pause_game")) {
        st->set_input_as_handled();
        // Cancelling comes first: the step's intent carries it to the mark or the girder.
        if (_action_event(event, "ui_cancel") && _cancellable_step_open()) _cancel = true;
        else static_cast<MatchViewHost*>(mc)->leave_match();
        return;
    }
    const bool press = event.pressed && (event.type == InputEvent::Type::MouseButton || event.type == InputEvent::Type::Touch);
    const bool left = press && (event.type == InputEvent::Type::Touch || event.button == MOUSE_LEFT);
    const bool right = press && event.type == InputEvent::Type::MouseButton && event.button == MOUSE_RIGHT;
    // The world point is taken at the press, so a camera that moves before the next step does not
    // shift the mark.
    if (left && !_pointer_over_interface()) {
        _mark = true;
        _click_world = _world_at(event.position);
    }
    if (right) _unmark = true;
    if (_action_event(event, "ui_cancel")) _cancel = true;
    if (mc == nullptr) return;

    // The right button also drags the camera and cancels a mark: the panel opens on a right
    // click, released where it was pressed, outside a mark.
    const bool right_release = !event.pressed && event.type == InputEvent::Type::MouseButton && event.button == MOUSE_RIGHT;
    // Mark mode is read at the press, since this same press sets _unmark and the mark may be gone
    // when the button comes up. The action is tested here because input() passes pointer events
    // by.
    if (right) {
        _right_click_at = event.position;
        _right_click = !mc->in_mark_mode() && _action_event(event, "weapon_panel");
    }
    if (right_release) {
        // Pressed at (100, 100) and released at (103, 104) the distance is 5, a click; released at
        // (106, 108) it is 10, a drag.
        const bool click = _right_click && event.position.distance_to(_right_click_at) <= CLICK_SLOP;
        _right_click = false;
        if (click && _weapon_keys_open()) {
            if (MatchHUD* hud = MatchHUD::of(*mc)) hud->toggle_weapon_panel();
            return;
        }
    }
    if (const std::string weapon = _weapon_for_key(event); !weapon.empty() && _weapon_keys_open()) {
        const TurnMachine* tm = mc->turn_machine();
        const auto* creature = tm != nullptr ? dynamic_cast<const TurnCreature*>(tm->active_zorp.get()) : nullptr;
        // Another team's retreat still takes this player's weapon keys, as the weapon panel does.
        if (creature != nullptr && mc->steering_of(creature->turn_team_id()) != Steering::LOCAL)
            static_cast<MatchViewHost*>(mc)->select_weapon(weapon);
        else
            _weapon = weapon;
    }
}

// The team id is ignored because one set of controls serves every LOCAL team. Without an input map
// the polled fields keep their defaults, while the stored presses still go out.
PlayerIntent LocalPlayerInput::next_intent(int /*team_id*/) {
    PlayerIntent in;
    SceneTree* st = tree();
    const InputMap* map = st != nullptr ? st->find_extension<InputMap>() : nullptr;
    if (map != nullptr) {
        in.move_axis = std::clamp(map->axis("move_left", "move_right"), -1.0, 1.0);
        in.move_held = map->is_action_pressed("move_left") || map->is_action_pressed("move_right") ||
                       map->is_action_pressed("jump") || map->is_action_pressed("backflip");
        if (map->is_action_pressed("face_left")) in.face = -1;
        else if (map->is_action_pressed("face_right")) in.face = 1;
        in.jump = map->is_action_just_pressed("jump");
        in.jump_held = map->is_action_pressed("jump");
        in.backflip = map->is_action_just_pressed("backflip");
        in.aim_up = map->is_action_pressed("aim_up");
        in.aim_down = map->is_action_pressed("aim_down");
        in.aim_up_pressed = map->is_action_just_pressed("aim_up");
        in.aim_down_pressed = map->is_action_just_pressed("aim_down");
        in.aim_stick = {map->axis("aim_reticle_left", "aim_reticle_right"), map->axis("aim_reticle_up", "aim_reticle_down")};
        in.fire_pressed = map->is_action_just_pressed("fire");
        in.fire_held = map->is_action_pressed("fire");
        in.fire_released = map->is_action_just_released("fire");
        in.skip = map->is_action_just_pressed("skip_go");
    }
    in.weapon = _weapon;
    in.mark = _mark;
    in.unmark = _unmark;
    in.cancel = _cancel;
    if (_mark) {
        in.aim_point_set = true;
        in.aim_point = _click_world;
    } else if (st != nullptr) {
        const Vec2 pointer = Viewport::of(*st).pointer_position();
        // The limit is a squared distance: a shift of 0.5 px gives 0.25 and is ignored, 1 px gives
        // 1 and counts. _last_pointer changes only on an accepted move, so slow drift adds up
        // until it counts; a resting pointer sends no aim point.
        const bool moved = !_pointer_seen || pointer.distance_squared_to(_last_pointer) > POINTER_MOVE_SQ;
        if (moved && !_pointer_over_interface()) {
            _pointer_seen = true;
            _last_pointer = pointer;
            in.aim_point_set = true;
            in.aim_point = _world_at(pointer);
        }
    }
    _drop_pending();
    return in;
}

void LocalPlayerInput::physics_process(double /*dt*/) { _drop_pending(); }

// _click_world stays, as it is read only while _mark is set. The right-click and pointer fields
// also stay, because a click or a movement can span several steps.
void LocalPlayerInput::_drop_pending() {
    _mark = _unmark = _cancel = false;
    _weapon.clear();
}

}  // namespace zorps
