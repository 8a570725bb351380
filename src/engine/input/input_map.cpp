/*
 * Turns raw input events into the live state of named actions. A device event first updates the
 * held keys and buttons or the axis table; then every action with a matching binding recomputes
 * its strength from that whole state, not from the event alone. Changes between pressed and
 * released are stamped with both the frame and the tick counter, and the just-pressed and
 * just-released queries compare those stamps with the current counters. This needs the counters to
 * advance after the tick or frame whose queries they serve, not before.
 */
#include "engine/input/input_map.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {
// Lives as long as the program, so action_bindings can return a reference even for an unknown
// action.
const std::vector<InputBinding> kNoBindings;

// axis_lean divides by 1 - deadzone, so the top stays at 0.99 to keep that divisor above zero. NaN
// would pass through std::clamp unchanged, so non-finite values take the default instead.
double clamp_deadzone(double dz) {
    if (!std::isfinite(dz)) return InputMap::DEFAULT_DEADZONE;
    return std::clamp(dz, 0.0, 0.99);
}
}  // namespace

bool InputMap::has_action(std::string_view action) const { return find(action) != nullptr; }

void InputMap::add_action(std::string_view action, double deadzone) {
    // action_add_binding and action_press call this with the default dead zone and must not reset
    // one already set.
    if (has_action(action)) return;
    Action a;
    a.deadzone = clamp_deadzone(deadzone);
    _actions.emplace(std::string(action), std::move(a));
}

// The state goes too, manual press included, so an action added again under this name starts
// released.
void InputMap::erase_action(std::string_view action) {
    if (auto it = _actions.find(action); it != _actions.end()) _actions.erase(it);
    if (auto it = _states.find(action); it != _states.end()) _states.erase(it);
}

std::vector<std::string> InputMap::actions() const {
    std::vector<std::string> out;
    out.reserve(_actions.size());
    for (const auto& [name, a] : _actions) out.push_back(name);
    return out;
}

void InputMap::action_add_binding(std::string_view action, const InputBinding& binding) {
    add_action(action);
    auto it = _actions.find(action);
    auto& list = it->second.bindings;
    if (std::find(list.begin(), list.end(), binding) != list.end()) return;
    list.push_back(binding);
}

void InputMap::action_erase_bindings(std::string_view action) {
    auto it = _actions.find(action);
    if (it == _actions.end()) return;
    it->second.bindings.clear();
    // With no bindings left the action is released, unless a manual press still holds it.
    refresh(it->first, it->second);
}

const std::vector<InputBinding>& InputMap::action_bindings(std::string_view action) const {
    const Action* a = find(action);
    return a ? a->bindings : kNoBindings;
}

void InputMap::action_set_deadzone(std::string_view action, double deadzone) {
    auto it = _actions.find(action);
    if (it == _actions.end()) return;
    it->second.deadzone = clamp_deadzone(deadzone);
    // An axis already leaning is measured again: a lean of 0.6 gives strength 0.2 at dead zone
    // 0.5, but releases the action at 0.7.
    refresh(it->first, it->second);
}

double InputMap::action_deadzone(std::string_view action) const {
    const Action* a = find(action);
    return a ? a->deadzone : DEFAULT_DEADZONE;
}

const InputMap::Action* InputMap::find(std::string_view action) const {
    auto it = _actions.find(action);
    return it == _actions.end() ? nullptr : &it->second;
}

// --- feeding ---

void InputMap::feed(const InputEvent& e) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::Key:
            if (e.echo) return;
            if (e.pressed) {
                _keys_down.insert(e.keycode);
            } else {
                _keys_down.erase(e.keycode);
            }
            break;
        case T::MouseButton:
            if (e.pressed) {
                _mouse_down.insert(e.button);
            } else {
                _mouse_down.erase(e.button);
            }
            break;
        case T::JoyButton:
            if (e.pressed) {
                _joy_down.insert({e.device, e.button});
            } else {
                _joy_down.erase({e.device, e.button});
            }
            break;
        case T::JoyAxis:
            // Keyed by pad and axis, so pads do not overwrite one another. A non-finite reading
            // counts as centred.
            _joy_axes[{e.device, e.axis}] = std::isfinite(e.axis_value) ? std::clamp(e.axis_value, -1.0, 1.0) : 0.0;
            break;
        case T::Action:
            if (e.pressed) {
                action_press(e.action, e.strength);
            } else {
                action_release(e.action);
            }
            // action_press and action_release refresh their own action, and no device state
            // changed, so the loop below has nothing to do.
            return;
        default:
            return;
    }
    for (const auto& [name, action] : _actions) {
        const bool bound = std::any_of(action.bindings.begin(), action.bindings.end(),
                                       [&](const InputBinding& b) { return binding_matches_event(b, e); });
        if (bound) refresh(name, action);
    }
}

void InputMap::action_press(std::string_view action, double strength) {
    add_action(action);
    auto it = _actions.find(action);
    State& st = _states[it->first];
    // The manual hold is kept apart from the device state, so a bound key going up does not end
    // it.
    st.manual = true;
    st.manual_strength = std::isfinite(strength) ? std::clamp(strength, 0.0, 1.0) : 1.0;
    refresh(it->first, it->second);
}

void InputMap::action_release(std::string_view action) {
    auto it = _actions.find(action);
    if (it == _actions.end()) return;
    auto st = _states.find(action);
    if (st == _states.end()) return;
    // Only the manual hold ends; if a bound key is still down, refresh keeps the action pressed.
    st->second.manual = false;
    st->second.manual_strength = 0.0;
    refresh(it->first, it->second);
}

void InputMap::release_all() {
    _keys_down.clear();
    _mouse_down.clear();
    _joy_down.clear();
    _joy_axes.clear();
    // Device state and manual flags must both be cleared before the refresh below, or a held
    // source would keep its action pressed. Actions that were pressed get a release stamp there.
    for (auto& [name, st] : _states) {
        st.manual = false;
        st.manual_strength = 0.0;
    }
    for (const auto& [name, action] : _actions) refresh(name, action);
}

// A press fed while _tick is 7 is stamped 7, so tick 7 sees it as just pressed, and moving on to 8
// ends that.
void InputMap::advance_physics_tick() { ++_tick; }
void InputMap::advance_frame() { ++_frame; }

void InputMap::on_input(SceneTree& tree, const InputEvent& event) {
    _tree = &tree;
    feed(event);
    event_seen.emit(event);
}
void InputMap::frame_begin(SceneTree& tree) { _tree = &tree; }
void InputMap::physics_step(SceneTree& /*tree*/, double /*dt*/) { advance_physics_tick(); }
void InputMap::frame_end(SceneTree& /*tree*/) { advance_frame(); }

bool InputMap::in_physics() const { return _tree ? _tree->in_physics_tick() : _in_physics; }

// Compares the source only, not the direction an axis leans. A stick swung from right to left must
// reach the actions of both directions, so that one is released as the other is pressed.
bool InputMap::binding_matches_event(const InputBinding& b, const InputEvent& e) {
    using K = InputBinding::Kind;
    using T = InputEvent::Type;
    const bool device_ok = b.device == InputBinding::ANY_DEVICE || b.device == e.device;
    switch (b.kind) {
        case K::Key: return e.type == T::Key && e.keycode == b.code;
        case K::MouseButton: return e.type == T::MouseButton && e.button == b.code;
        case K::JoyButton: return e.type == T::JoyButton && e.button == b.code && device_ok;
        case K::JoyAxis: return e.type == T::JoyAxis && e.axis == b.code && device_ok;
    }
    return false;
}

// Rescales the lean towards the binding's direction to run from 0 at the edge of the dead zone to
// 1 at full lean. With direction -1, reading -0.8 and dead zone 0.5, lean is 0.8 and the result
// 0.3 / 0.5 = 0.6; a reading of +0.8 gives lean -0.8 and so 0.
double InputMap::axis_lean(const InputBinding& b, double axis_value, double deadzone) {
    if (b.axis_value == 0.0) return 0.0;
    const double lean = b.axis_value < 0.0 ? -axis_value : axis_value;
    if (lean <= deadzone) return 0.0;
    return std::clamp((lean - deadzone) / (1.0 - deadzone), 0.0, 1.0);
}

double InputMap::binding_strength(const InputBinding& b, double deadzone) const {
    using K = InputBinding::Kind;
    switch (b.kind) {
        case K::Key: return _keys_down.count(b.code) ? 1.0 : 0.0;
        case K::MouseButton: return _mouse_down.count(b.code) ? 1.0 : 0.0;
        case K::JoyButton:
            for (const auto& [dev, button] : _joy_down) {
                if (button == b.code && (b.device == InputBinding::ANY_DEVICE || b.device == dev)) return 1.0;
            }
            return 0.0;
        case K::JoyAxis: {
            // The strongest pad wins: readings of 0.6 and 0.9 at dead zone 0.5 give 0.2 and 0.8,
            // so the result is 0.8.
            double best = 0.0;
            for (const auto& [key, value] : _joy_axes) {
                if (key.second != b.code) continue;
                if (b.device != InputBinding::ANY_DEVICE && b.device != key.first) continue;
                best = std::max(best, axis_lean(b, value, deadzone));
            }
            return best;
        }
    }
    return 0.0;
}

void InputMap::refresh(const std::string& name, const Action& action) {
    double strength = 0.0;
    // The strongest binding decides, so letting go of one of two held keys does not release the
    // action.
    for (const auto& b : action.bindings) strength = std::max(strength, binding_strength(b, action.deadzone));
    auto st = _states.find(name);
    if (st != _states.end() && st->second.manual) {
        // A manual press counts even at strength 0 (a touch button held lightly).
        set_state(name, true, std::max(strength, st->second.manual_strength));
        return;
    }
    set_state(name, strength > 0.0, strength);
}

// Stamps change only when pressed does; a second source joining a held action can raise its
// strength without a new just-pressed. Both clocks are stamped because the same press may be asked
// about from a tick and from a frame step.
void InputMap::set_state(const std::string& name, bool pressed, double strength) {
    State& st = _states[name];
    if (pressed && !st.pressed) {
        st.press_frame = _frame;
        st.press_tick = _tick;
    } else if (!pressed && st.pressed) {
        st.release_frame = _frame;
        st.release_tick = _tick;
    }
    st.pressed = pressed;
    st.strength = pressed ? strength : 0.0;
}

// --- queries ---

bool InputMap::is_action_pressed(std::string_view action) const {
    auto it = _states.find(action);
    return it != _states.end() && it->second.pressed;
}

bool InputMap::is_action_just_pressed(std::string_view action) const {
    auto it = _states.find(action);
    if (it == _states.end()) return false;
    // A tick counts every press since the previous one, even one already let go again: a tap
    // shorter than a tick is still a press.
    if (in_physics()) return it->second.press_tick == _tick;
    return it->second.pressed && it->second.press_frame == _frame;
}

bool InputMap::is_action_just_released(std::string_view action) const {
    auto it = _states.find(action);
    // An action pressed again since its release is not reported.
    if (it == _states.end() || it->second.pressed) return false;
    return in_physics() ? it->second.release_tick == _tick : it->second.release_frame == _frame;
}

double InputMap::action_strength(std::string_view action) const {
    auto it = _states.find(action);
    return it == _states.end() ? 0.0 : it->second.strength;
}

double InputMap::axis(std::string_view negative, std::string_view positive) const {
    return action_strength(positive) - action_strength(negative);
}

bool InputMap::event_is_action(const InputEvent& e, std::string_view action) const {
    // Matched by name alone, even when the map holds no such action.
    if (e.type == InputEvent::Type::Action) return e.action == action;
    const Action* a = find(action);
    if (!a) return false;
    return std::any_of(a->bindings.begin(), a->bindings.end(),
                       [&](const InputBinding& b) { return binding_matches_event(b, e); });
}

bool InputMap::event_is_action_pressed(const InputEvent& e, std::string_view action, bool allow_echo) const {
    if (!event_is_action(e, action)) return false;
    if (e.type == InputEvent::Type::JoyAxis) {
        const Action* a = find(action);
        // The pointer cannot be null here: for an axis event, event_is_action is true only after
        // finding the action. The event's own reading is used, so another pad leaning further does
        // not affect the answer.
        for (const auto& b : a->bindings) {
            if (binding_matches_event(b, e) && axis_lean(b, e.axis_value, a->deadzone) > 0.0) return true;
        }
        return false;
    }
    // A refused echo is not a release either, since event_is_action_released looks at the pressed
    // flag.
    if (e.echo && !allow_echo) return false;
    return e.pressed;
}

bool InputMap::event_is_action_released(const InputEvent& e, std::string_view action) const {
    if (!event_is_action(e, action)) return false;
    if (e.type == InputEvent::Type::JoyAxis) return !event_is_action_pressed(e, action);
    return !e.pressed;
}

}  // namespace zorps
