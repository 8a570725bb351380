#pragma once

#include <cstdint>

namespace zorps {

// One way of pressing an action. A gamepad binding names no particular pad unless `device` is
// set; an axis binding presses its action when the axis leans the way of `axis_value`'s sign.
struct InputBinding {
    enum class Kind : std::uint8_t { Key, MouseButton, JoyButton, JoyAxis };

    static constexpr int ANY_DEVICE = -1;

    Kind kind = Kind::Key;
    std::int32_t code = 0;    // key code, mouse button, gamepad button or gamepad axis
    double axis_value = 0.0;  // JoyAxis: the sign is the direction
    int device = ANY_DEVICE;

    static InputBinding key(std::int32_t keycode) { return {Kind::Key, keycode, 0.0, ANY_DEVICE}; }
    static InputBinding mouse_button(int button) { return {Kind::MouseButton, button, 0.0, ANY_DEVICE}; }
    static InputBinding joy_button(int button, int dev = ANY_DEVICE) { return {Kind::JoyButton, button, 0.0, dev}; }
    static InputBinding joy_axis(int axis, double value, int dev = ANY_DEVICE) {
        return {Kind::JoyAxis, axis, value, dev};
    }

    bool operator==(const InputBinding&) const = default;
};

}  // namespace zorps
