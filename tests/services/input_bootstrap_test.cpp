/*
 * Checks which gamepad bindings InputBootstrap adds to an InputMap and which actions are then
 * pressed by real events. Most tests apply it to a bare map and either compare binding lists or
 * feed events straight in. One test adds it to a SceneTree as a node, where pushed events are
 * followed by a step before the actions are read. Pressed state stays in the map between events,
 * so the tests release each button, key or stick before they try the next.
 */
#include "services/input_bootstrap.hpp"

#include <gtest/gtest.h>

#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
namespace {

using Kind = InputBinding::Kind;

// Leaves out keys and mouse buttons but keeps the map's order, so comparing the result with a list
// also checks the order in which bindings were added.
std::vector<InputBinding> pad_bindings(const InputMap& map, const std::string& action) {
    std::vector<InputBinding> out;
    for (const auto& b : map.action_bindings(action))
        if (b.kind == Kind::JoyButton || b.kind == Kind::JoyAxis) out.push_back(b);
    return out;
}

InputEvent pad_button(int button, bool pressed) {
    InputEvent e;
    e.type = InputEvent::Type::JoyButton;
    e.button = button;
    e.pressed = pressed;
    return e;
}

// The sign of the value is the direction. On the right stick's Y axis negative is up, as the test
// with "aim_up" shows.
InputEvent pad_axis(int axis, double value) {
    InputEvent e;
    e.type = InputEvent::Type::JoyAxis;
    e.axis = axis;
    e.axis_value = value;
    return e;
}

TEST(InputBootstrap, AddsTheFullGamepadLayoutInOrder) {
    InputMap map;
    InputBootstrap::apply(map);
    struct Row {
        const char* action;
        std::vector<InputBinding> bindings;
    };
    // For an axis the number carries both direction and threshold, so -0.5 and 0.5 on the same
    // axis are two different bindings. The last two actions have no pad binding but must still
    // exist.
    const Row rows[] = {
        {"move_left", {InputBinding::joy_button(joy::DPAD_LEFT), InputBinding::joy_axis(joy::AXIS_LEFT_X, -0.5)}},
        {"move_right", {InputBinding::joy_button(joy::DPAD_RIGHT), InputBinding::joy_axis(joy::AXIS_LEFT_X, 0.5)}},
        {"jump", {InputBinding::joy_button(joy::DPAD_UP), InputBinding::joy_button(joy::A)}},
        {"backflip", {InputBinding::joy_button(joy::DPAD_DOWN), InputBinding::joy_button(joy::B)}},
        {"fire", {InputBinding::joy_button(joy::X), InputBinding::joy_button(joy::RIGHT_SHOULDER)}},
        {"weapon_panel", {InputBinding::joy_button(joy::Y)}},
        {"skip_go", {InputBinding::joy_button(joy::BACK)}},
        {"pause_game", {InputBinding::joy_button(joy::START)}},
        {"aim_up", {InputBinding::joy_axis(joy::AXIS_RIGHT_Y, -0.45)}},
        {"aim_down", {InputBinding::joy_axis(joy::AXIS_RIGHT_Y, 0.45)}},
        {"ui_accept", {InputBinding::joy_button(joy::A)}},
        {"ui_cancel", {InputBinding::joy_button(joy::B)}},
        {"ui_left", {InputBinding::joy_button(joy::DPAD_LEFT)}},
        {"ui_right", {InputBinding::joy_button(joy::DPAD_RIGHT)}},
        {"ui_up", {InputBinding::joy_button(joy::DPAD_UP)}},
        {"ui_down", {InputBinding::joy_button(joy::DPAD_DOWN)}},
        {"aim_reticle_left", {InputBinding::joy_axis(joy::AXIS_RIGHT_X, -0.35)}},
        {"aim_reticle_right", {InputBinding::joy_axis(joy::AXIS_RIGHT_X, 0.35)}},
        {"aim_reticle_up", {InputBinding::joy_axis(joy::AXIS_RIGHT_Y, -0.35)}},
        {"aim_reticle_down", {InputBinding::joy_axis(joy::AXIS_RIGHT_Y, 0.35)}},
        {"face_left", {}},
        {"face_right", {}},
    };
    std::size_t total = 0;
    for (const Row& r : rows) {
        EXPECT_TRUE(map.has_action(r.action)) << r.action;
        EXPECT_EQ(pad_bindings(map, r.action), r.bindings) << r.action;
        total += r.bindings.size();
    }
    // 17 buttons and 8 stick directions. A button counts once for each action it serves, so A is
    // counted under both "jump" and "ui_accept".
    EXPECT_EQ(total, 17u + 8u);
    // Together with the check for each row, this rules out an action that is missing from the
    // table.
    EXPECT_EQ(map.actions().size(), std::size(rows));
}

TEST(InputBootstrap, RunningTwiceAddsNothing) {
    InputMap map;
    InputBootstrap::apply(map);
    // A copy and not a reference, so the second run can't change the list it is compared with.
    const auto before = map.action_bindings("jump");
    InputBootstrap::apply(map);
    EXPECT_EQ(map.action_bindings("jump"), before);
}

// What counts as already present is looser than operator==. A button matches whichever pad it is
// bound to, and an axis matches when axis and direction agree, whatever the threshold. A key never
// matches a button, even with the same number.
TEST(InputBootstrap, ExistingEqualBindingsAreSkippedOthersStay) {
    InputMap map;
    map.action_add_binding("jump", InputBinding::key(key::RETURN));
    map.action_add_binding("jump", InputBinding::joy_button(joy::A, 2));  // on one pad only: still "equal"
    map.action_add_binding("move_left", InputBinding::joy_axis(joy::AXIS_LEFT_X, -0.9));
    map.action_add_binding("move_right", InputBinding::joy_axis(joy::AXIS_LEFT_X, -0.2));  // the other way
    map.action_add_binding("fire", InputBinding::key(joy::X));  // a key with the button's number
    InputBootstrap::apply(map);

    const auto jump = map.action_bindings("jump");
    // The binding for any pad is absent because the one for pad 2 already counted as the same
    // button. DPAD_UP had no match and was added.
    EXPECT_EQ(std::count(jump.begin(), jump.end(), InputBinding::joy_button(joy::A)), 0);
    EXPECT_EQ(std::count(jump.begin(), jump.end(), InputBinding::joy_button(joy::DPAD_UP)), 1);
    // New bindings go behind existing ones, so the key that was bound first stays in front.
    EXPECT_EQ(jump.front(), InputBinding::key(key::RETURN));

    const auto left = pad_bindings(map, "move_left");
    // The existing -0.9 points the same way as the default -0.5, so its threshold is kept and only
    // the button is added.
    EXPECT_EQ(left, (std::vector<InputBinding>{InputBinding::joy_axis(joy::AXIS_LEFT_X, -0.9),
                                               InputBinding::joy_button(joy::DPAD_LEFT)}));
    const auto right = pad_bindings(map, "move_right");
    // The existing -0.2 points left, so it doesn't stand in for the default 0.5 to the right,
    // which is added beside it.
    EXPECT_EQ(std::count(right.begin(), right.end(), InputBinding::joy_axis(joy::AXIS_LEFT_X, 0.5)), 1);

    const auto fire = map.action_bindings("fire");
    EXPECT_EQ(std::count(fire.begin(), fire.end(), InputBinding::joy_button(joy::X)), 1);
}

TEST(InputBootstrap, OneButtonPressesItsMatchAndInterfaceActions) {
    SceneTree tree;
    // Adding the node is enough: it fills the tree's own InputMap, which is fetched below.
    tree.root().add_child(std::make_unique<InputBootstrap>());
    InputMap& map = tree.extension<InputMap>();
    struct Row {
        int button;
        std::vector<const char*> pressed;
    };
    const Row rows[] = {
        {joy::A, {"jump", "ui_accept"}},
        {joy::B, {"backflip", "ui_cancel"}},
        {joy::DPAD_LEFT, {"move_left", "ui_left"}},
        {joy::DPAD_RIGHT, {"move_right", "ui_right"}},
        {joy::DPAD_UP, {"jump", "ui_up"}},
        {joy::DPAD_DOWN, {"backflip", "ui_down"}},
        {joy::START, {"pause_game"}},
    };
    for (const Row& r : rows) {
        tree.push_input(pad_button(r.button, true));
        tree.step(1);
        int held = 0;
        for (const auto& a : map.actions()) held += map.is_action_pressed(a) ? 1 : 0;
        // The number held and the names below together prove the exact set. A button that also
        // pressed an unrelated action would fail here.
        EXPECT_EQ(held, static_cast<int>(r.pressed.size())) << r.button;
        for (const char* a : r.pressed) EXPECT_TRUE(map.is_action_pressed(a)) << r.button << " " << a;
        // Released before the next row, because held actions would otherwise be counted again. A
        // and DPAD_UP both press "jump", for example.
        tree.push_input(pad_button(r.button, false));
        tree.step(1);
    }
}

TEST(InputBootstrap, RightStickUpAimsAndMovesTheReticleSidewaysOnlyTheReticle) {
    InputMap map;
    InputBootstrap::apply(map);
    // -0.9 lies beyond both thresholds on this axis, -0.45 for aiming and -0.35 for the reticle,
    // so one push presses both actions.
    map.feed(pad_axis(joy::AXIS_RIGHT_Y, -0.9));
    EXPECT_TRUE(map.is_action_pressed("aim_up"));
    EXPECT_TRUE(map.is_action_pressed("aim_reticle_up"));
    EXPECT_FALSE(map.is_action_pressed("aim_down"));
    // Centring the stick releases the two upward actions. Without it "aim_up" would still be held
    // when the sideways push is checked.
    map.feed(pad_axis(joy::AXIS_RIGHT_Y, 0.0));
    map.feed(pad_axis(joy::AXIS_RIGHT_X, 0.9));
    EXPECT_TRUE(map.is_action_pressed("aim_reticle_right"));
    EXPECT_FALSE(map.is_action_pressed("aim_up"));
    EXPECT_FALSE(map.is_action_pressed("aim_down"));
    // "move_right" listens to the left stick, so the right stick must not make the zorp walk.
    EXPECT_FALSE(map.is_action_pressed("move_right"));
}

TEST(InputBootstrap, DefaultKeyboardBindings) {
    InputMap map;
    // The keyboard defaults go in first and the pad layout is added on top, which must leave the
    // keys working.
    install_default_key_bindings(map);
    InputBootstrap::apply(map);
    struct Row {
        std::int32_t key;
        std::vector<const char*> actions;
    };
    // Each row lists everything its key may press, since the count below is exact. Space and
    // Return share "ui_accept" but differ in play, where one fires and the other jumps.
    const Row rows[] = {
        {key::SPACE, {"fire", "ui_accept"}},    {key::W, {"aim_up"}},          {key::S, {"aim_down"}},
        {key::A, {"move_left"}},                {key::D, {"move_right"}},      {key::LEFT, {"move_left", "ui_left"}},
        {key::RETURN, {"jump", "ui_accept"}},   {key::BACKSPACE, {"backflip"}}, {key::TAB, {"weapon_panel"}},
        {key::ESCAPE, {"pause_game", "ui_cancel"}},
    };
    for (const Row& r : rows) {
        map.feed(InputEvent::key(r.key, true));
        for (const char* a : r.actions) EXPECT_TRUE(map.is_action_pressed(a)) << r.key << " " << a;
        int held = 0;
        for (const auto& a : map.actions()) held += map.is_action_pressed(a) ? 1 : 0;
        EXPECT_EQ(held, static_cast<int>(r.actions.size())) << r.key;
        map.feed(InputEvent::key(r.key, false));
    }
    // Tab also opens the weapon panel, but it was released in the loop, so the press seen here can
    // only come from the mouse button.
    map.feed(InputEvent::mouse_button(mouse::RIGHT, true, {}));
    EXPECT_TRUE(map.is_action_pressed("weapon_panel"));
}

}  // namespace
}  // namespace zorps
