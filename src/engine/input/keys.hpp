#pragma once

#include <cstdint>

namespace zorps {

// Key codes carried by InputEvent::keycode. The values are SDL's keycodes, so the SDL event
// source passes them through unchanged (it checks this at compile time) and tests can name keys
// without SDL.
namespace key {
constexpr std::int32_t scancode_key(std::int32_t scancode) { return scancode | (1 << 30); }

constexpr std::int32_t BACKSPACE = 8;
constexpr std::int32_t TAB = 9;
constexpr std::int32_t RETURN = 13;
constexpr std::int32_t ESCAPE = 27;
constexpr std::int32_t SPACE = 32;
constexpr std::int32_t NUM_0 = 48;
constexpr std::int32_t NUM_1 = 49;
constexpr std::int32_t A = 'a';
constexpr std::int32_t D = 'd';
constexpr std::int32_t E = 'e';
constexpr std::int32_t F = 'f';
constexpr std::int32_t I = 'i';
constexpr std::int32_t J = 'j';
constexpr std::int32_t K = 'k';
constexpr std::int32_t L = 'l';
constexpr std::int32_t P = 'p';
constexpr std::int32_t Q = 'q';
constexpr std::int32_t S = 's';
constexpr std::int32_t W = 'w';
constexpr std::int32_t DELETE = 127;
constexpr std::int32_t F1 = scancode_key(58);
constexpr std::int32_t F2 = scancode_key(59);
constexpr std::int32_t F3 = scancode_key(60);
constexpr std::int32_t F4 = scancode_key(61);
constexpr std::int32_t F5 = scancode_key(62);
constexpr std::int32_t F6 = scancode_key(63);
constexpr std::int32_t F7 = scancode_key(64);
constexpr std::int32_t F8 = scancode_key(65);
constexpr std::int32_t F9 = scancode_key(66);
constexpr std::int32_t F10 = scancode_key(67);
constexpr std::int32_t F11 = scancode_key(68);
constexpr std::int32_t F12 = scancode_key(69);
constexpr std::int32_t HOME = scancode_key(74);
constexpr std::int32_t PAGE_UP = scancode_key(75);
constexpr std::int32_t END = scancode_key(77);
constexpr std::int32_t PAGE_DOWN = scancode_key(78);
constexpr std::int32_t RIGHT = scancode_key(79);
constexpr std::int32_t LEFT = scancode_key(80);
constexpr std::int32_t DOWN = scancode_key(81);
constexpr std::int32_t UP = scancode_key(82);
constexpr std::int32_t KP_ENTER = scancode_key(88);
constexpr std::int32_t LCTRL = scancode_key(224);
constexpr std::int32_t LSHIFT = scancode_key(225);
constexpr std::int32_t LALT = scancode_key(226);
constexpr std::int32_t RCTRL = scancode_key(228);
constexpr std::int32_t RSHIFT = scancode_key(229);
// Modifier bits of InputEvent::key_modifiers (either side's key).
constexpr std::uint16_t MOD_SHIFT = 0x0003;
constexpr std::uint16_t MOD_CTRL = 0x00C0;
constexpr std::uint16_t MOD_ALT = 0x0300;
constexpr std::uint16_t MOD_GUI = 0x0C00;
constexpr std::int32_t C = 'c';
constexpr std::int32_t V = 'v';
constexpr std::int32_t X = 'x';
}  // namespace key

// Mouse button numbers of InputEvent::button.
namespace mouse {
constexpr int LEFT = 1;
constexpr int MIDDLE = 2;
constexpr int RIGHT = 3;
}  // namespace mouse

// Standard gamepad layout (SDL's game-controller numbering) for JoyButton and JoyAxis events.
namespace joy {
constexpr int A = 0;
constexpr int B = 1;
constexpr int X = 2;
constexpr int Y = 3;
constexpr int BACK = 4;
constexpr int GUIDE = 5;
constexpr int START = 6;
constexpr int LEFT_STICK = 7;
constexpr int RIGHT_STICK = 8;
constexpr int LEFT_SHOULDER = 9;
constexpr int RIGHT_SHOULDER = 10;
constexpr int DPAD_UP = 11;
constexpr int DPAD_DOWN = 12;
constexpr int DPAD_LEFT = 13;
constexpr int DPAD_RIGHT = 14;

constexpr int AXIS_LEFT_X = 0;
constexpr int AXIS_LEFT_Y = 1;
constexpr int AXIS_RIGHT_X = 2;
constexpr int AXIS_RIGHT_Y = 3;
constexpr int AXIS_TRIGGER_LEFT = 4;
constexpr int AXIS_TRIGGER_RIGHT = 5;
}  // namespace joy

}  // namespace zorps
