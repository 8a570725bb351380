#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/input_binding.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/signal.hpp"
#include "engine/scene/tree_extension.hpp"

namespace zorps {

// Named actions with their bindings, and the live state of every action as fed by input events.
//
// "Just pressed" follows the loop: a press fed before physics tick t is just pressed during tick t
// only, whether or not it was released again before the tick (a tap within one frame still
// counts), and, while held, during the frame step of the frame it arrived in only. As a tree extension
// (`tree.extension<InputMap>()`) it is fed and clocked by the tree; standing alone, the owner
// calls feed(), advance_physics_tick() after each tick and advance_frame() at each frame's end.
class InputMap : public TreeExtension {
public:
    static constexpr double DEFAULT_DEADZONE = 0.5;

    // --- actions and bindings ---
    bool has_action(std::string_view action) const;
    // Creates the action (no bindings) when missing; an existing one keeps its dead zone.
    void add_action(std::string_view action, double deadzone = DEFAULT_DEADZONE);
    void erase_action(std::string_view action);
    std::vector<std::string> actions() const;
    // Adds the action first when missing. Adding an equal binding twice keeps one.
    void action_add_binding(std::string_view action, const InputBinding& binding);
    void action_erase_bindings(std::string_view action);
    // Empty for an unknown action.
    const std::vector<InputBinding>& action_bindings(std::string_view action) const;
    void action_set_deadzone(std::string_view action, double deadzone);
    double action_deadzone(std::string_view action) const;

    // --- feeding ---
    // Updates device state and every action bound to the event's source. Key repeats change
    // nothing. An Action event presses or releases its action directly.
    void feed(const InputEvent& event);
    // Presses an action by hand (touch buttons, network), as if bound to a held source.
    void action_press(std::string_view action, double strength = 1.0);
    void action_release(std::string_view action);
    // Forgets every held key, button and axis and releases every action (focus loss).
    void release_all();

    void advance_physics_tick();
    void advance_frame();
    // Standing alone: whether queries are made from a physics tick. In a tree, the tree says.
    void set_in_physics(bool on) { _in_physics = on; }

    // Every event the tree receives, after the map has taken it and before any node sees it.
    Signal<const InputEvent&> event_seen;

    // --- tree hooks ---
    void on_input(SceneTree& tree, const InputEvent& event) override;
    void frame_begin(SceneTree& tree) override;
    void physics_step(SceneTree& tree, double dt) override;
    void frame_end(SceneTree& tree) override;

    // --- queries ---
    bool is_action_pressed(std::string_view action) const;
    bool is_action_just_pressed(std::string_view action) const;
    bool is_action_just_released(std::string_view action) const;
    // 0 when released; 1 for keys and buttons; for an axis, how far past the dead zone it leans.
    double action_strength(std::string_view action) const;
    // action_strength(positive) - action_strength(negative).
    double axis(std::string_view negative, std::string_view positive) const;

    // Whether the event is a press or release of a source bound to the action. An axis event
    // counts as a press when it leans past the action's dead zone, else as a release.
    bool event_is_action(const InputEvent& event, std::string_view action) const;
    bool event_is_action_pressed(const InputEvent& event, std::string_view action, bool allow_echo = false) const;
    bool event_is_action_released(const InputEvent& event, std::string_view action) const;

    // The strength one binding gives under the current device state.
    double binding_strength(const InputBinding& binding, double deadzone) const;

private:
    struct Action {
        double deadzone = DEFAULT_DEADZONE;
        std::vector<InputBinding> bindings;
    };
    struct State {
        bool pressed = false;
        double strength = 0.0;
        bool manual = false;
        double manual_strength = 0.0;
        std::uint64_t press_frame = UINT64_MAX;
        std::uint64_t press_tick = UINT64_MAX;
        std::uint64_t release_frame = UINT64_MAX;
        std::uint64_t release_tick = UINT64_MAX;
    };

    const Action* find(std::string_view action) const;
    static bool binding_matches_event(const InputBinding& b, const InputEvent& e);
    static double axis_lean(const InputBinding& b, double axis_value, double deadzone);
    void refresh(const std::string& name, const Action& action);
    void set_state(const std::string& name, bool pressed, double strength);
    bool in_physics() const;

    std::map<std::string, Action, std::less<>> _actions;
    std::map<std::string, State, std::less<>> _states;
    std::set<std::int32_t> _keys_down;
    std::set<int> _mouse_down;
    std::set<std::pair<int, int>> _joy_down;          // (device, button)
    std::map<std::pair<int, int>, double> _joy_axes;  // (device, axis) -> value
    std::uint64_t _frame = 0;
    std::uint64_t _tick = 0;
    bool _in_physics = false;
    const SceneTree* _tree = nullptr;
};

}  // namespace zorps
