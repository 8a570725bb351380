/*
 * Feeds hand-made SDL events to the translator and checks the engine events that come out. One SDL
 * event can yield none, one or several, so the returned count is checked before the results are
 * relied on. The source keeps state between calls, which the finger test depends on, and each test
 * starts with a fresh one.
 */
#include "engine/platform/sdl/event_source_sdl.hpp"

#include <gtest/gtest.h>

namespace zorps {
namespace {

class EventSourceTest : public ::testing::Test {
protected:
    // Fixes a canvas of 1280 by 720 and a pointer at (10, 20), which the position checks refer to.
    // The limit of 32 is the size of out.
    int translate(const SDL_Event& e) { return source.translate(e, {1280, 720}, {10, 20}, out, 32); }
    SdlEventSource source;
    InputEvent out[32];
};

TEST_F(EventSourceTest, KeysKeepSdlCodesAndRepeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LEFT;
    e.key.repeat = 1;
    ASSERT_EQ(translate(e), 1);
    EXPECT_EQ(out[0].type, InputEvent::Type::Key);
    EXPECT_EQ(out[0].keycode, SDLK_LEFT);
    EXPECT_TRUE(out[0].pressed);
    EXPECT_TRUE(out[0].echo);
}

TEST_F(EventSourceTest, TypedTextBecomesOneKeyEventPerCharacter) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The characters take 1, 2 and 3 bytes in UTF-8, so six bytes have to give three events.
    SDL_strlcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC", sizeof e.text.text);  // a, e-acute, euro
    ASSERT_EQ(translate(e), 3);
    EXPECT_EQ(out[0].unicode, U'a');
    EXPECT_EQ(out[1].unicode, U'\u00E9');
    EXPECT_EQ(out[2].unicode, U'\u20AC');
    // Typed text carries no key code, which tells it apart from a key press.
    EXPECT_EQ(out[0].keycode, 0);
    EXPECT_TRUE(out[2].pressed);
}

TEST_F(EventSourceTest, ControllerButtonsAndAxes) {
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    b.cbutton.which = 3;
    ASSERT_EQ(translate(b), 1);
    EXPECT_EQ(out[0].type, InputEvent::Type::JoyButton);
    EXPECT_EQ(out[0].button, 0);
    EXPECT_EQ(out[0].device, 3);
    EXPECT_TRUE(out[0].pressed);

    SDL_Event a{};
    a.type = SDL_CONTROLLERAXISMOTION;
    a.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTY;
    // The lowest 16-bit value has to give exactly -1.0, not slightly beyond it.
    a.caxis.value = -32768;
    ASSERT_EQ(translate(a), 1);
    EXPECT_EQ(out[0].type, InputEvent::Type::JoyAxis);
    EXPECT_EQ(out[0].axis, 3);
    EXPECT_DOUBLE_EQ(out[0].axis_value, -1.0);
}

TEST_F(EventSourceTest, TouchInCanvasPixelsWithStableFingerIndices) {
    SDL_Event d{};
    d.type = SDL_FINGERDOWN;
    d.tfinger.fingerId = 77;
    d.tfinger.x = 0.5f;
    // SDL gives touches as fractions of the window: 0.5 * 1280 = 640 and 0.25 * 720 = 180.
    d.tfinger.y = 0.25f;
    ASSERT_EQ(translate(d), 1);
    EXPECT_EQ(out[0].type, InputEvent::Type::Touch);
    EXPECT_EQ(out[0].touch_index, 0);
    EXPECT_DOUBLE_EQ(out[0].position.x, 640.0);
    EXPECT_DOUBLE_EQ(out[0].position.y, 180.0);
    d.tfinger.fingerId = 90;
    translate(d);
    EXPECT_EQ(out[0].touch_index, 1);
    SDL_Event u = d;
    u.type = SDL_FINGERUP;
    // The first finger lifts while the second stays down, so index 0 becomes free and 1 remains
    // taken.
    u.tfinger.fingerId = 77;
    translate(u);
    EXPECT_FALSE(out[0].pressed);
    EXPECT_EQ(out[0].touch_index, 0);
    d.tfinger.fingerId = 5;  // takes the freed index
    translate(d);
    EXPECT_EQ(out[0].touch_index, 0);
}

TEST_F(EventSourceTest, WheelUsesThePointerAndOtherEventsGiveNothing) {
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = 1;
    ASSERT_EQ(translate(w), 1);
    // The wheel event is given no position here, so the result takes the pointer's.
    EXPECT_EQ(out[0].position.x, 10.0);
    EXPECT_EQ(out[0].wheel.y, 1.0);
    SDL_Event other{};
    other.type = SDL_WINDOWEVENT;
    EXPECT_EQ(translate(other), 0);
}

}  // namespace
}  // namespace zorps
