/*
 * Drives the on-screen touch controls with synthetic fingers and checks which input-map actions
 * they hold, which events come past them and where they sit. Finger positions are computed from
 * the live stick and button geometry. The map is read right after a touch call, while the action
 * log is compared after the tree has stepped. A second fixture builds the HUD without a
 * touchscreen and checks that the controls stay empty.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_map.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "hud_fixture.hpp"
#include "ui/hud/touch_controls.hpp"
#include "ui/hud/touch_stick.hpp"

namespace zorps {
namespace {

using test::HudFixture;

// Records the action events that reach the game.
struct ActionLog : Node {
    ActionLog() : Node("ActionLog") {}
    void input(const InputEvent& e) override {
        // The sign keeps presses and releases apart in one ordered list, so a test can compare the
        // whole sequence and catch a doubled or missing event.
        if (e.type == InputEvent::Type::Action) events.push_back((e.pressed ? "+" : "-") + e.action);
    }
    std::vector<std::string> events;
};

class TouchControlsTest : public HudFixture {
protected:
    void SetUp() override {
        make_hud(true);
        tc = hud->touch_controls();
        log = tree.root().emplace_child<ActionLog>();
    }
    InputMap& map() { return tree.extension<InputMap>(); }
    // The window point that deflects the stick by v.
    Vec2 stick_point(Vec2 v) const {
        // v is in stick units, where length 1 is the rim and negative y points up. With a radius
        // of 110, {0.5, 0} lies 55 units right of the centre. The transform is needed because
        // touches are given in window coordinates.
        const TouchStick* s = tc->stick();
        return s->global_transform().xform(s->centre() + v * s->radius());
    }
    void hold_stick(Vec2 v, int finger = 0) { touch(finger, true, stick_point(v)); }
    // Buttons default to finger 3 and the stick to finger 0, so a button can be pressed while the
    // stick stays held.
    void press(Button* b, bool down, int finger = 3) { touch(finger, down, centre_of(*b)); }

    TouchControls* tc = nullptr;
    ActionLog* log = nullptr;
};

TEST_F(TouchControlsTest, LaysItselfOutOnTheVisibleArea) {
    EXPECT_DOUBLE_EQ(TouchControls::stick_radius({1280.0, 720.0}), 110.0);
    EXPECT_DOUBLE_EQ(TouchControls::stick_radius({400.0, 300.0}), 72.0);
    // The mode buttons end 10 above the stick: 383.5 + 52 = 435.5 against 445.5. FIRE ends at 1252
    // and 692, which is 28 in from the right and bottom of a 1280 by 720 area.
    EXPECT_EQ(tc->stick()->rect(), (Rect2{24.0, 445.5, 242.0, 242.0}));
    EXPECT_EQ(tc->move_button()->rect(), (Rect2{28.0, 383.5, 96.0, 52.0}));
    EXPECT_EQ(tc->aim_button()->rect(), (Rect2{132.0, 383.5, 96.0, 52.0}));
    EXPECT_EQ(tc->fire_button()->rect(), (Rect2{1134.0, 574.0, 118.0, 118.0}));
    EXPECT_EQ(tc->jump_button()->rect(), (Rect2{1030.0, 510.0, 100.0, 72.0}));
    EXPECT_EQ(tc->flip_button()->rect(), (Rect2{1130.0, 470.0, 100.0, 64.0}));
    EXPECT_EQ(tc->skip_button()->rect(), (Rect2{1030.0, 600.0, 90.0, 56.0}));
    EXPECT_EQ(tc->fire_button()->focus_mode(), FocusMode::NONE);
}

TEST_F(TouchControlsTest, WalkDeadZoneIsPointTwoEight) {
    hold_stick({-0.3, 0.0});
    EXPECT_TRUE(map().is_action_pressed("move_left"));
    // 0.3 is beyond the 0.28 dead zone and 0.25 is inside it, so sliding back releases the action
    // without the finger lifting.
    drag(0, stick_point({-0.25, 0.0}));
    EXPECT_FALSE(map().is_action_pressed("move_left"));
    drag(0, stick_point({0.5, 0.0}));
    EXPECT_TRUE(map().is_action_pressed("move_right"));
    touch(0, false, stick_point({0.5, 0.0}));
    EXPECT_FALSE(map().is_action_pressed("move_right"));
    tree.step(1);
    EXPECT_EQ(log->events, (std::vector<std::string>{"+move_left", "-move_left", "+move_right", "-move_right"}));
    // Nothing of it reached the game as a touch.
    EXPECT_TRUE(probe->seen.empty() || probe->seen.front().type == InputEvent::Type::Action);
}

TEST_F(TouchControlsTest, AimModeAimsTurnsAndReportsEveryMoveAndFrame) {
    std::vector<Vec2> reported;
    tc->reticle_stick.connect([&](Vec2 v) { reported.push_back(v); });
    press(tc->aim_button(), true);
    press(tc->aim_button(), false);
    EXPECT_EQ(tc->mode(), TouchControls::Mode::AIM);
    EXPECT_EQ(tc->hint()->text(), "Mode: AIM \u2014 drag to aim / face, hold FIRE");
    hold_stick({0.4, -0.3});
    EXPECT_TRUE(map().is_action_pressed("aim_up"));
    EXPECT_TRUE(map().is_action_pressed("face_right"));
    EXPECT_FALSE(map().is_action_pressed("aim_down"));
    // The report is the stick vector times ten: {0.4, -0.3} becomes {4, -3}. The press itself
    // gives one report and each held frame another, so three frames bring the count to 4.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NEAR(reported[0].x, 4.0, 1e-9);
    EXPECT_NEAR(reported[0].y, -3.0, 1e-9);
    tree.step(3);
    EXPECT_EQ(reported.size(), 4u);
    // A sideways 0.3 no longer faces right, though 0.4 did, yet it is still reported as 3.0. The
    // reticle therefore follows deflections too small to turn the zorp.
    drag(0, stick_point({0.3, 0.1}));
    EXPECT_FALSE(map().is_action_pressed("aim_up"));
    EXPECT_FALSE(map().is_action_pressed("face_right"));
    EXPECT_NEAR(reported.back().x, 3.0, 1e-9);
    EXPECT_NEAR(reported.back().y, 1.0, 1e-9);
    touch(0, false, stick_point({0.3, 0.1}));
    // The count is taken after the finger lifts, so this checks the frames that follow and not the
    // release itself.
    const std::size_t n = reported.size();
    tree.step(3);
    EXPECT_EQ(reported.size(), n);
}

TEST_F(TouchControlsTest, AFarDragIsAFullDeflection) {
    hold_stick({0.1, 0.1});
    // The point is about 7 radii from the centre, far off the stick. The finger keeps its hold
    // there and the vector is limited to length 1.
    drag(0, stick_point({5.0, 5.0}));
    EXPECT_NEAR(tc->stick()->vector().length(), 1.0, 1e-9);
}

TEST_F(TouchControlsTest, ChangingModeReleasesTheStickActionsAtOnce) {
    hold_stick({0.6, 0.0});
    EXPECT_TRUE(map().is_action_pressed("move_right"));
    // Finger 0 still holds the stick while finger 2 presses AIM. The mode changes on the press,
    // before the button is let go, and the stick must drop move_right then or it would stay held
    // into the new mode.
    press(tc->aim_button(), true, 2);
    EXPECT_FALSE(map().is_action_pressed("move_right"));
    EXPECT_EQ(tc->stick()->vector(), (Vec2{}));
    EXPECT_EQ(tc->move_button()->modulate(), (Color{0.7, 0.7, 0.7, 1.0}));
}

TEST_F(TouchControlsTest, JumpPulsesOnceForATwelfthOfASecond) {
    press(tc->jump_button(), true);
    press(tc->jump_button(), false);
    EXPECT_TRUE(map().is_action_pressed("jump"));
    tree.step_seconds(0.05);
    // The second press restarts the pulse. The first would end at about 0.083 s, yet jump is still
    // held at 0.10 s; the restarted one ends at about 0.05 + 0.083 = 0.133 s, before the check at
    // 0.14 s. The log still shows a single press and release.
    press(tc->jump_button(), true);
    press(tc->jump_button(), false);
    tree.step_seconds(0.05);
    EXPECT_TRUE(map().is_action_pressed("jump"));
    tree.step_seconds(0.04);
    EXPECT_FALSE(map().is_action_pressed("jump"));
    tree.step_seconds(0.2);
    EXPECT_EQ(log->events, (std::vector<std::string>{"+jump", "-jump"}));
}

TEST_F(TouchControlsTest, FireIsHeldWhileTheButtonIsDown) {
    press(tc->fire_button(), true);
    EXPECT_TRUE(map().is_action_pressed("fire"));
    tree.step_seconds(1.0);
    EXPECT_TRUE(map().is_action_pressed("fire"));
    press(tc->fire_button(), false);
    EXPECT_FALSE(map().is_action_pressed("fire"));
    tree.step(1);
    // One pair in the log shows that holding for a second sends no repeated presses.
    EXPECT_EQ(log->events, (std::vector<std::string>{"+fire", "-fire"}));
}

TEST_F(TouchControlsTest, AStickActionLetGoElsewhereIsHeldAgainAtTheNextMove) {
    hold_stick({-0.6, 0.0});
    // Stands in for another source letting the action go. The stick never left the walking range,
    // so the next drag has to press the action again and not assume it is still held.
    map().action_release("move_left");
    drag(0, stick_point({-0.7, 0.0}));
    EXPECT_TRUE(map().is_action_pressed("move_left"));
}

TEST_F(TouchControlsTest, ASecondFingerTakesTheStickOver) {
    hold_stick({-0.6, 0.0}, 0);
    hold_stick({0.6, 0.0}, 1);
    EXPECT_EQ(tc->stick()->holder(), 1);
    // Finger 0 no longer holds the stick, so its release must not end the walk that finger 1
    // steers.
    touch(0, false, stick_point({-0.6, 0.0}));
    EXPECT_TRUE(map().is_action_pressed("move_right"));
    touch(1, false, stick_point({0.6, 0.0}));
    EXPECT_FALSE(map().is_action_pressed("move_right"));
}

TEST_F(TouchControlsTest, PressesOutsideItsControlsReachTheGame) {
    touch(5, true, {640.0, 300.0});
    touch(5, false, {640.0, 300.0});
    // The assertion stops the test before seen[0] is read from an empty list.
    ASSERT_EQ(probe->seen.size(), 2u);
    EXPECT_EQ(probe->seen[0].type, InputEvent::Type::Touch);
}

class DesktopTouchControls : public HudFixture {
protected:
    void SetUp() override { make_hud(false); }
};

TEST_F(DesktopTouchControls, WithoutATouchscreenNothingIsBuiltOrPressed) {
    // The controls object exists on the desktop too, inactive and without children.
    TouchControls* tc = hud->touch_controls();
    EXPECT_FALSE(tc->active());
    EXPECT_EQ(tc->child_count(), 0u);
    tree.step(5);
    for (const char* a : TouchControls::STICK_ACTIONS) EXPECT_FALSE(tree.extension<InputMap>().is_action_pressed(a));
}

}  // namespace
}  // namespace zorps
