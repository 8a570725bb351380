/*
 * Pins down how raw input events become named actions that can be queried. The tests bind keys,
 * buttons or axes to actions, feed events and ask whether an action is pressed, just pressed or
 * just released, and how strongly. Held state follows the events, while the just flags also depend
 * on the current step: advance_frame and advance_physics_tick end their own windows, and
 * set_in_physics picks the window that queries read. The event_is_ queries judge the event they
 * are given, with no need to feed it first.
 */
#include "engine/input/input_map.hpp"

#include <gtest/gtest.h>

#include "engine/input/keys.hpp"

namespace zorps {
namespace {

InputEvent joy_axis(int axis, double value, int device = 0) {
    InputEvent e;
    e.type = InputEvent::Type::JoyAxis;
    e.axis = axis;
    e.axis_value = value;
    e.device = device;
    return e;
}

InputEvent joy_button(int button, bool pressed, int device = 0) {
    InputEvent e;
    e.type = InputEvent::Type::JoyButton;
    e.button = button;
    e.pressed = pressed;
    e.device = device;
    return e;
}

TEST(InputMap, KeyPressAndReleaseWithJustFlagsPerFrame) {
    InputMap map;
    // No add_action is needed first: adding a binding is enough to make the action usable.
    map.action_add_binding("fire", InputBinding::key(key::SPACE));
    map.feed(InputEvent::key(key::SPACE, true));
    EXPECT_TRUE(map.is_action_pressed("fire"));
    EXPECT_TRUE(map.is_action_just_pressed("fire"));
    EXPECT_DOUBLE_EQ(map.action_strength("fire"), 1.0);
    // Ends the just pressed window but not the hold: the key is still down, so only the flag
    // drops.
    map.advance_frame();
    EXPECT_TRUE(map.is_action_pressed("fire"));
    EXPECT_FALSE(map.is_action_just_pressed("fire"));
    map.feed(InputEvent::key(key::SPACE, false));
    EXPECT_FALSE(map.is_action_pressed("fire"));
    EXPECT_TRUE(map.is_action_just_released("fire"));
    map.advance_frame();
    EXPECT_FALSE(map.is_action_just_released("fire"));
}

TEST(InputMap, JustPressedLastsOnePhysicsTickEvenWhenAFrameRunsNone) {
    InputMap map;
    map.action_add_binding("jump", InputBinding::key(key::RETURN));
    map.feed(InputEvent::key(key::RETURN, true));
    map.set_in_physics(true);
    // A frame without a tick: the next frame's first tick still sees the press once.
    map.set_in_physics(false);
    // The frame window closes here, yet the press must survive for physics, since no tick has
    // consumed it. If both steps shared one flag, a fast frame without a tick would lose the jump.
    map.advance_frame();
    map.set_in_physics(true);
    EXPECT_TRUE(map.is_action_just_pressed("jump"));
    // Only a finished tick uses up the press for physics; the held state is untouched.
    map.advance_physics_tick();
    EXPECT_FALSE(map.is_action_just_pressed("jump"));
    EXPECT_TRUE(map.is_action_pressed("jump"));
}

// A tap shorter than a tick (pressed and let go between two ticks) is just pressed on the next
// tick all the same, once; the frame step, which sees the key up, does not count it.
TEST(InputMap, TapWithinOneFrameCountsOnTheNextTick) {
    InputMap map;
    map.action_add_binding("jump", InputBinding::key(key::RETURN));
    map.feed(InputEvent::key(key::RETURN, true));
    map.feed(InputEvent::key(key::RETURN, false));
    EXPECT_FALSE(map.is_action_just_pressed("jump"));  // frame step: the key is up
    // The same state now answers for the tick: just pressed is true although pressed is false, so
    // code in a tick must not assume that the first implies the second.
    map.set_in_physics(true);
    EXPECT_TRUE(map.is_action_just_pressed("jump"));
    EXPECT_FALSE(map.is_action_pressed("jump"));
    map.advance_physics_tick();
    EXPECT_FALSE(map.is_action_just_pressed("jump"));
    // A tap with ticks before it is not pressed on them, only on the one that follows it.
    map.feed(InputEvent::key(key::RETURN, true));
    // The map is still in physics mode, so the query below reads the tick window directly after
    // the feed.
    map.feed(InputEvent::key(key::RETURN, false));
    EXPECT_TRUE(map.is_action_just_pressed("jump"));
    map.advance_physics_tick();
    map.advance_physics_tick();
    EXPECT_FALSE(map.is_action_just_pressed("jump"));
}

TEST(InputMap, KeyRepeatChangesNothing) {
    InputMap map;
    map.action_add_binding("fire", InputBinding::key(key::SPACE));
    map.feed(InputEvent::key(key::SPACE, true));
    map.advance_frame();
    // The third argument marks the event as a key repeat. Feeding it must not open a new just
    // pressed window while the key is held.
    map.feed(InputEvent::key(key::SPACE, true, true));
    EXPECT_FALSE(map.is_action_just_pressed("fire"));
    EXPECT_FALSE(map.event_is_action_pressed(InputEvent::key(key::SPACE, true, true), "fire"));
    // The last argument lets repeats count, which by default they do not.
    EXPECT_TRUE(map.event_is_action_pressed(InputEvent::key(key::SPACE, true, true), "fire", true));
}

TEST(InputMap, TwoSourcesHoldTheActionUntilBothLetGo) {
    InputMap map;
    map.action_add_binding("move_left", InputBinding::key(key::A));
    map.action_add_binding("move_left", InputBinding::key(key::LEFT));
    map.feed(InputEvent::key(key::A, true));
    map.feed(InputEvent::key(key::LEFT, true));
    // One source is released while the other still holds, so the action must be tracked per source
    // and not as a single flag that any release clears.
    map.feed(InputEvent::key(key::A, false));
    EXPECT_TRUE(map.is_action_pressed("move_left"));
    map.feed(InputEvent::key(key::LEFT, false));
    EXPECT_FALSE(map.is_action_pressed("move_left"));
}

TEST(InputMap, AxisDirectionBySignAndDeadzone) {
    InputMap map;
    // The deadzone belongs to the action, here 0.25. In the bindings below the sign of the value
    // picks the direction; its size of 0.5 is not a threshold, as 0.625 gives a strength of 0.5
    // and not less.
    map.add_action("move_left", 0.25);
    map.add_action("move_right", 0.25);
    map.action_add_binding("move_left", InputBinding::joy_axis(joy::AXIS_LEFT_X, -0.5));
    map.action_add_binding("move_right", InputBinding::joy_axis(joy::AXIS_LEFT_X, 0.5));

    struct Row {
        double value;
        bool left;
        bool right;
        double strength;
    };
    // Strength is rescaled from the deadzone's edge to full travel: 0.625 gives (0.625 - 0.25) /
    // (1 - 0.25) = 0.5. A value exactly on the edge, 0.25, still counts as rest.
    const Row rows[] = {
        {0.0, false, false, 0.0},   {0.2, false, false, 0.0}, {0.25, false, false, 0.0},
        {0.625, false, true, 0.5},  {1.0, false, true, 1.0},  {-0.625, true, false, 0.5},
        {-1.0, true, false, 1.0},
    };
    // The rows share one map, so their order matters: going from 1.0 to -0.625 must let go of
    // move_right and press move_left with a single event.
    for (const Row& r : rows) {
        map.feed(joy_axis(joy::AXIS_LEFT_X, r.value));
        EXPECT_EQ(map.is_action_pressed("move_left"), r.left) << r.value;
        EXPECT_EQ(map.is_action_pressed("move_right"), r.right) << r.value;
        const double s = r.left ? map.action_strength("move_left") : map.action_strength("move_right");
        EXPECT_NEAR(s, r.strength, 1e-9) << r.value;
    }
    // The last row left the stick at -1.0, so left has strength 1 and right 0, and the axis is 0 -
    // 1 = -1.
    EXPECT_NEAR(map.axis("move_left", "move_right"), -1.0, 1e-9);
}

TEST(InputMap, AxisEventCountsAsPressOnlyPastTheDeadzone) {
    InputMap map;
    map.add_action("aim_up", 0.5);
    // The value -0.45 is smaller than the deadzone of 0.5 and still binds, again because only its
    // sign counts.
    map.action_add_binding("aim_up", InputBinding::joy_axis(joy::AXIS_RIGHT_Y, -0.45));
    EXPECT_TRUE(map.event_is_action_pressed(joy_axis(joy::AXIS_RIGHT_Y, -0.8), "aim_up"));
    EXPECT_FALSE(map.event_is_action_pressed(joy_axis(joy::AXIS_RIGHT_Y, -0.3), "aim_up"));
    // An axis has no release event of its own, so a value back inside the deadzone counts as the
    // release.
    EXPECT_TRUE(map.event_is_action_released(joy_axis(joy::AXIS_RIGHT_Y, 0.0), "aim_up"));
    // Past the deadzone but on the opposite side, so it is no press of this action.
    EXPECT_FALSE(map.event_is_action_pressed(joy_axis(joy::AXIS_RIGHT_Y, 0.9), "aim_up"));
    EXPECT_FALSE(map.event_is_action(joy_axis(joy::AXIS_RIGHT_X, -0.9), "aim_up"));
}

TEST(InputMap, ButtonBindingsServeAnyPadUnlessOneIsNamed) {
    InputMap map;
    map.action_add_binding("jump", InputBinding::joy_button(joy::A));
    // The second argument ties the binding to pad 1; without it, the jump binding above takes the
    // button from any pad.
    map.action_add_binding("ui_accept", InputBinding::joy_button(joy::A, 1));
    map.feed(joy_button(joy::A, true, 3));
    EXPECT_TRUE(map.is_action_pressed("jump"));
    EXPECT_FALSE(map.is_action_pressed("ui_accept"));
    // The same button on two pads counts as two sources, so jump is now held twice and needs both
    // releases below.
    map.feed(joy_button(joy::A, true, 1));
    EXPECT_TRUE(map.is_action_pressed("ui_accept"));
    map.feed(joy_button(joy::A, false, 3));
    EXPECT_TRUE(map.is_action_pressed("jump"));  // pad 1 still holds A
    map.feed(joy_button(joy::A, false, 1));
    EXPECT_FALSE(map.is_action_pressed("jump"));
}

TEST(InputMap, MouseButtonsAndSyntheticActions) {
    InputMap map;
    map.action_add_binding("weapon_panel", InputBinding::mouse_button(mouse::RIGHT));
    map.feed(InputEvent::mouse_button(mouse::RIGHT, true, {10, 10}));
    EXPECT_TRUE(map.is_action_pressed("weapon_panel"));
    map.feed(InputEvent::mouse_button(mouse::RIGHT, false, {10, 10}));
    EXPECT_FALSE(map.is_action_pressed("weapon_panel"));

    // A synthetic event names the action directly, so fire works without a binding, and the given
    // strength of 0.6 is reported as it is.
    map.feed(InputEvent::action_event("fire", true, 0.6));
    EXPECT_TRUE(map.is_action_pressed("fire"));
    EXPECT_DOUBLE_EQ(map.action_strength("fire"), 0.6);
    map.feed(InputEvent::action_event("fire", false));
    EXPECT_FALSE(map.is_action_pressed("fire"));
}

TEST(InputMap, EqualBindingIsKeptOnceAndUnknownActionsAreEmpty) {
    InputMap map;
    map.action_add_binding("jump", InputBinding::joy_button(joy::A));
    map.action_add_binding("jump", InputBinding::joy_button(joy::A));
    EXPECT_EQ(map.action_bindings("jump").size(), 1u);
    EXPECT_TRUE(map.action_bindings("nope").empty());
    EXPECT_FALSE(map.is_action_pressed("nope"));
    EXPECT_DOUBLE_EQ(map.action_strength("nope"), 0.0);
}

TEST(InputMap, ReleaseAllLetsGoOfEverything) {
    InputMap map;
    map.action_add_binding("fire", InputBinding::key(key::SPACE));
    map.feed(InputEvent::key(key::SPACE, true));
    // Pressed from code, with no event or binding behind it, so release_all has to clear this kind
    // of hold as well as the key's.
    map.action_press("jump");
    map.release_all();
    EXPECT_FALSE(map.is_action_pressed("fire"));
    EXPECT_FALSE(map.is_action_pressed("jump"));
    // The key was forgotten too: its release later does not confuse the state.
    map.feed(InputEvent::key(key::SPACE, false));
    EXPECT_FALSE(map.is_action_pressed("fire"));
}

}  // namespace
}  // namespace zorps
