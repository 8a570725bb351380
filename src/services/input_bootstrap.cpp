/*
 * Fills the InputMap with the game's default controls from fixed tables. Keyboard and mouse
 * bindings come from install_default_key_bindings, gamepad ones from InputBootstrap::apply, which
 * runs when the node becomes ready. Both register an action before binding to it, and both add to
 * what the map holds without removing anything. The gamepad path first looks for an equivalent
 * binding, so applying it twice adds nothing new; the keyboard path makes no such check itself.
 */
#include "services/input_bootstrap.hpp"

#include <algorithm>
#include <array>

#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {

using Button = InputBootstrap::ButtonRow;
using Axis = InputBootstrap::AxisRow;

// Buttons 1 to 11, then the first four axes, then buttons 12 to 17.
constexpr std::array<Button, 11> kMatchButtons{{
    {"move_left", joy::DPAD_LEFT},
    {"move_right", joy::DPAD_RIGHT},
    {"jump", joy::DPAD_UP},
    {"jump", joy::A},
    {"backflip", joy::DPAD_DOWN},
    {"backflip", joy::B},
    {"fire", joy::X},
    {"fire", joy::RIGHT_SHOULDER},
    {"weapon_panel", joy::Y},
    {"skip_go", joy::BACK},
    {"pause_game", joy::START},
}};
// Each stick direction is a row of its own, and the sign of the value tells the two halves of an
// axis apart.
constexpr std::array<Axis, 4> kMoveAimAxes{{
    {"move_left", joy::AXIS_LEFT_X, -0.5},
    {"move_right", joy::AXIS_LEFT_X, 0.5},
    {"aim_up", joy::AXIS_RIGHT_Y, -0.45},
    {"aim_down", joy::AXIS_RIGHT_Y, 0.45},
}};
constexpr std::array<Button, 6> kUiButtons{{
    {"ui_accept", joy::A},
    {"ui_cancel", joy::B},
    {"ui_left", joy::DPAD_LEFT},
    {"ui_right", joy::DPAD_RIGHT},
    {"ui_up", joy::DPAD_UP},
    {"ui_down", joy::DPAD_DOWN},
}};
// Registered by apply without a gamepad binding; their keys, Q and E, are in key_table.
constexpr std::array<std::string_view, 2> kKeyboardOnly{"face_left", "face_right"};
// These share the right stick's vertical axis with aim_up and aim_down. The actions differ, so one
// movement feeds both pairs.
constexpr std::array<Axis, 4> kReticleAxes{{
    {"aim_reticle_left", joy::AXIS_RIGHT_X, -0.35},
    {"aim_reticle_right", joy::AXIS_RIGHT_X, 0.35},
    {"aim_reticle_up", joy::AXIS_RIGHT_Y, -0.35},
    {"aim_reticle_down", joy::AXIS_RIGHT_Y, 0.35},
}};

// An action without mouse buttons leaves that list empty, and the install loop then adds none.
struct KeyRow {
    std::string_view action;
    std::vector<std::int32_t> keys;
    std::vector<int> mouse_buttons;
};

// Built on the first call and kept for the whole run, since rows holding vectors cannot be
// constexpr like the tables above. A key may serve several actions: RETURN is both "jump" and
// "ui_accept".
const std::vector<KeyRow>& key_table() {
    static const std::vector<KeyRow> table = {
        {"move_left", {key::A, key::LEFT}, {}},
        {"move_right", {key::D, key::RIGHT}, {}},
        {"jump", {key::RETURN, key::KP_ENTER}, {}},
        {"backflip", {key::BACKSPACE}, {}},
        {"fire", {key::SPACE}, {}},
        {"weapon_panel", {key::TAB}, {mouse::RIGHT}},
        {"skip_go", {key::END}, {}},
        {"pause_game", {key::ESCAPE, key::P}, {}},
        {"aim_up", {key::W, key::UP}, {}},
        {"aim_down", {key::S, key::DOWN}, {}},
        {"aim_reticle_left", {key::J}, {}},
        {"aim_reticle_right", {key::L}, {}},
        {"aim_reticle_up", {key::I}, {}},
        {"aim_reticle_down", {key::K}, {}},
        {"face_left", {key::Q}, {}},
        {"face_right", {key::E}, {}},
        {"ui_accept", {key::RETURN, key::KP_ENTER, key::SPACE}, {}},
        {"ui_cancel", {key::ESCAPE}, {}},
        {"ui_left", {key::LEFT}, {}},
        {"ui_right", {key::RIGHT}, {}},
        {"ui_up", {key::UP}, {}},
        {"ui_down", {key::DOWN}, {}},
    };
    return table;
}

}  // namespace

void install_default_key_bindings(InputMap& map) {
    for (const KeyRow& row : key_table()) {
        map.add_action(row.action);
        for (std::int32_t k : row.keys) map.action_add_binding(row.action, InputBinding::key(k));
        for (int b : row.mouse_buttons) map.action_add_binding(row.action, InputBinding::mouse_button(b));
    }
}

InputBootstrap::InputBootstrap() : Node(NAME) {}

void InputBootstrap::ready() { apply(tree()->extension<InputMap>()); }

void InputBootstrap::add_button(InputMap& map, std::string_view action, int button) {
    map.add_action(action);
    // Taken by reference, so it is read in full before a binding is added to the same action.
    const auto& list = map.action_bindings(action);
    const bool present = std::any_of(list.begin(), list.end(), [&](const InputBinding& b) {
        return b.kind == InputBinding::Kind::JoyButton && b.code == button;
    });
    if (!present) map.action_add_binding(action, InputBinding::joy_button(button));
}

void InputBootstrap::add_axis(InputMap& map, std::string_view action, int axis, double value) {
    map.add_action(action);
    const auto& list = map.action_bindings(action);
    // Matches on axis and direction, not on the exact value. If "move_left" already has -0.7 on
    // the left stick, the default -0.5 counts as present and the -0.7 stays. A stored value of 0.0
    // has no direction and never counts; without that test it would pass for a positive one.
    const bool present = std::any_of(list.begin(), list.end(), [&](const InputBinding& b) {
        return b.kind == InputBinding::Kind::JoyAxis && b.code == axis && (b.axis_value < 0.0) == (value < 0.0) &&
               b.axis_value != 0.0;
    });
    if (!present) map.action_add_binding(action, InputBinding::joy_axis(axis, value));
}

void InputBootstrap::apply(InputMap& map) {
    for (const Button& b : kMatchButtons) add_button(map, b.action, b.button);
    for (const Axis& a : kMoveAimAxes) add_axis(map, a.action, a.axis, a.value);
    for (const Button& b : kUiButtons) add_button(map, b.action, b.button);
    for (std::string_view action : kKeyboardOnly) map.add_action(action);
    // All four reticle actions exist before the first of them gets its axis. add_axis registers
    // each again, so this relies on add_action accepting a name it already knows.
    for (const Axis& a : kReticleAxes) map.add_action(a.action);
    for (const Axis& a : kReticleAxes) add_axis(map, a.action, a.axis, a.value);
}

}  // namespace zorps
