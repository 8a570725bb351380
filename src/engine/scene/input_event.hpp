#pragma once

#include <cstdint>
#include <string>

#include "engine/core/vec2.hpp"

namespace zorps {

// One input event as the tree delivers it. Key codes are SDL keycodes, so the platform layer
// passes them through and tests can name them with the same constants.
struct InputEvent {
    enum class Type : std::uint8_t {
        Key,
        MouseButton,
        MouseMotion,
        MouseWheel,
        JoyButton,
        JoyAxis,
        Touch,
        TouchDrag,
        Action,  // a synthetic action press or release (touch buttons, tests)
    };

    // `device` of a mouse event that the system made up from a touch.
    static constexpr int FROM_TOUCH = -1;

    Type type = Type::Key;
    bool pressed = false;
    bool echo = false;              // key repeat
    std::int32_t keycode = 0;       // Key
    std::int32_t scancode = 0;      // Key
    std::uint16_t key_modifiers = 0;
    char32_t unicode = 0;           // Key: the typed character, 0 when none
    int button = 0;                 // MouseButton (1 left, 2 middle, 3 right) or JoyButton
    int button_mask = 0;            // MouseMotion: buttons held
    Vec2 position;                  // Mouse*, Touch*: window pixels
    Vec2 relative;                  // MouseMotion, TouchDrag
    Vec2 wheel;                     // MouseWheel: +y is away from the user
    int device = 0;                 // JoyButton, JoyAxis: joystick instance; Mouse*: FROM_TOUCH or 0
    int axis = 0;                   // JoyAxis
    double axis_value = 0.0;        // JoyAxis: -1..1
    int touch_index = 0;            // Touch*
    std::string action;             // Action
    double strength = 1.0;          // Action

    static InputEvent key(std::int32_t code, bool is_pressed, bool is_echo = false, char32_t ch = 0) {
        InputEvent e;
        e.type = Type::Key;
        e.keycode = code;
        e.pressed = is_pressed;
        e.echo = is_echo;
        e.unicode = ch;
        return e;
    }
    static InputEvent mouse_button(int b, bool is_pressed, Vec2 at) {
        InputEvent e;
        e.type = Type::MouseButton;
        e.button = b;
        e.pressed = is_pressed;
        e.position = at;
        return e;
    }
    static InputEvent mouse_motion(Vec2 at, Vec2 rel, int mask = 0) {
        InputEvent e;
        e.type = Type::MouseMotion;
        e.position = at;
        e.relative = rel;
        e.button_mask = mask;
        return e;
    }
    static InputEvent mouse_wheel(Vec2 at, Vec2 delta) {
        InputEvent e;
        e.type = Type::MouseWheel;
        e.position = at;
        e.wheel = delta;
        return e;
    }
    static InputEvent action_event(std::string name, bool is_pressed, double s = 1.0) {
        InputEvent e;
        e.type = Type::Action;
        e.action = std::move(name);
        e.pressed = is_pressed;
        e.strength = s;
        return e;
    }
};

}  // namespace zorps
