/*
 * Turns the page's keyboard, mouse, wheel and touch callbacks into InputEvents and queues them
 * until pump() hands them to the scene tree. Gamepads send no such callbacks here: pump() samples
 * them and queues only what changed since the last sample. Canvas positions all pass through
 * to_canvas(), which scales from the window's size to the canvas. The callbacks hold a raw pointer
 * to the event source, so they are attached in its constructor and detached in its destructor.
 */
#include "engine/platform/web/event_source_web.hpp"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/input/keys.hpp"
#include "engine/platform/web/window_web.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {

constexpr const char* CANVAS = "#canvas";

// SDL keycodes by DOM code. Letters, digits and the punctuation keys are their characters.
struct CodeKey {
    std::string_view code;
    std::int32_t key;
};
// Letters, digits, F1 to F12 and Numpad1 to Numpad9 are absent because keycode_for_dom_code
// computes them. Numpad0 needs a row, as its scancode 98 comes after that of Numpad9 (97), not
// before that of Numpad1 (89).
constexpr CodeKey NAMED[] = {
    {"Space", key::SPACE}, {"Enter", key::RETURN}, {"NumpadEnter", key::KP_ENTER}, {"Escape", key::ESCAPE},
    {"Backspace", key::BACKSPACE}, {"Tab", key::TAB}, {"Delete", key::DELETE},
    {"Minus", '-'}, {"Equal", '='}, {"BracketLeft", '['}, {"BracketRight", ']'}, {"Backslash", '\\'},
    {"Semicolon", ';'}, {"Quote", '\''}, {"Backquote", '`'}, {"Comma", ','}, {"Period", '.'}, {"Slash", '/'},
    {"CapsLock", key::scancode_key(57)}, {"Insert", key::scancode_key(73)}, {"Home", key::HOME},
    {"PageUp", key::PAGE_UP}, {"End", key::END}, {"PageDown", key::PAGE_DOWN}, {"ArrowRight", key::RIGHT},
    {"ArrowLeft", key::LEFT}, {"ArrowDown", key::DOWN}, {"ArrowUp", key::UP},
    {"NumpadDivide", key::scancode_key(84)}, {"NumpadMultiply", key::scancode_key(85)},
    {"NumpadSubtract", key::scancode_key(86)}, {"NumpadAdd", key::scancode_key(87)},
    {"NumpadDecimal", key::scancode_key(99)}, {"Numpad0", key::scancode_key(98)},
    {"ControlLeft", key::LCTRL}, {"ShiftLeft", key::LSHIFT}, {"AltLeft", key::LALT},
    {"MetaLeft", key::scancode_key(227)}, {"ControlRight", key::RCTRL}, {"ShiftRight", key::RSHIFT},
    {"AltRight", key::scancode_key(230)}, {"MetaRight", key::scancode_key(231)},
};

// Decodes `s` when it is exactly one code point; 0 otherwise.
char32_t single_code_point(const char* s) {
    const std::size_t len = std::strlen(s);
    if (len == 0) return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    // The lead byte tells how long the sequence must be. A named key such as "Enter" starts with a
    // one-byte character but is five bytes long, so it gives 0 and is never taken for typed text.
    const std::size_t need = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (need == 0 || need != len) return 0;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For "é" (C3 A9), C3 leaves 3, and 3 * 64 + 0x29 is 233, U+00E9.
    char32_t cp = need == 1 ? c : c & (0x3F >> (need - 1));
    for (std::size_t i = 1; i < need; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    return cp;
}

// The DOM flags do not tell left from right, so each one sets the bit SDL uses for the left key.
std::uint16_t modifiers(const EmscriptenKeyboardEvent& e) {
    std::uint16_t m = 0;
    if (e.shiftKey) m |= 0x0001;
    if (e.ctrlKey) m |= 0x0040;
    if (e.altKey) m |= 0x0100;
    if (e.metaKey) m |= 0x0400;
    return m;
}

// SDL's scancode for the keys that have an obvious one.
std::int32_t scancode_for(std::int32_t code) {
    // SDL marks keycodes that have no character with bit 30 and keeps the scancode in the rest, so
    // clearing the bit is enough.
    if (code & (1 << 30)) return code & ~(1 << 30);
    if (code >= 'a' && code <= 'z') return 4 + (code - 'a');
    if (code >= '1' && code <= '9') return 30 + (code - '1');
    // Zero follows 9 in SDL's scancodes, as on the keyboard's digit row: '1' is 30, '9' is 38 and
    // '0' is 39.
    if (code == '0') return 39;
    switch (code) {
        case key::RETURN: return 40;
        case key::ESCAPE: return 41;
        case key::BACKSPACE: return 42;
        case key::TAB: return 43;
        case key::SPACE: return 44;
        case key::DELETE: return 76;
        // Punctuation keys end here, so their events carry scancode 0 and are told apart by
        // keycode alone.
        default: return 0;
    }
}

// One press can queue two events: the key by its place on the keyboard, then the character the
// user's layout gives. The returned value decides whether the browser still acts on the key, since
// EM_TRUE prevents its default action.
EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* user) {
    auto* self = static_cast<BrowserEventSource*>(user);
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    const std::int32_t code = keycode_for_dom_code(e->code);
    const bool shortcut = e->ctrlKey || e->metaKey;
    if (code != 0) {
        InputEvent ev = InputEvent::key(code, down, down && e->repeat);
        ev.scancode = scancode_for(code);
        ev.key_modifiers = modifiers(*e);
        self->push(ev);
    }
    // Typed text, as SDL's text input gives it: after the key, one event per character.
    const char32_t cp = single_code_point(e->key);
    // Auto-repeat also comes as keydown, so a held key types repeatedly. The key event above goes
    // out whether or not text input is on.
    if (down && !shortcut && cp >= 0x20 && cp != 0x7F && self->text_input()) self->push(InputEvent::key(0, true, false, cp));
    // The browser keeps reload, developer tools, full screen and its shortcuts; every other key
    // the game knows is the game's alone (no scrolling on arrows, no focus walk on Tab).
    const std::string_view c(e->code);
    if (shortcut || c == "F5" || c == "F11" || c == "F12") return EM_FALSE;
    return code != 0 ? EM_TRUE : EM_FALSE;
}

// The DOM's held-button bits are 1 left, 2 right, 4 middle, an order unlike that of its button
// numbers. Bits of further buttons are dropped.
int mouse_mask(unsigned short buttons) {
    int mask = 0;
    if (buttons & 1) mask |= 1;
    if (buttons & 2) mask |= 2;
    if (buttons & 4) mask |= 4;
    return mask;
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* self = static_cast<BrowserEventSource*>(user);
    const Vec2 at = self->to_canvas(static_cast<double>(e->targetX), static_cast<double>(e->targetY));
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        // to_canvas() scales without an offset, so mapping (1, 1) yields the scale itself. With a
        // 1280x720 canvas shown at 640x360 that is (2, 2), and a movement of 5 becomes 10.
        const Vec2 scale = self->to_canvas(1.0, 1.0);
        self->push(InputEvent::mouse_motion(
            at, {static_cast<double>(e->movementX) * scale.x, static_cast<double>(e->movementY) * scale.y},
            mouse_mask(e->buttons)));
        return EM_FALSE;
    }
    // DOM buttons 0 left, 1 middle, 2 right; SDL's 1, 2, 3.
    const int button = e->button == 0 ? 1 : e->button == 1 ? 2 : e->button == 2 ? 3 : 4 + e->button;
    self->push(InputEvent::mouse_button(button, type == EMSCRIPTEN_EVENT_MOUSEDOWN, at));
    return EM_TRUE;
}

EM_BOOL on_wheel(int /*type*/, const EmscriptenWheelEvent* e, void* user) {
    auto* self = static_cast<BrowserEventSource*>(user);
    // Only the direction counts: a deltaY of 120 and one of 3 both give one step, y = -1. Browsers
    // report different units and sizes, so the amount is left out.
    const auto notch = [](double d) { return d > 0.0 ? 1.0 : d < 0.0 ? -1.0 : 0.0; };
    const Vec2 at = self->to_canvas(static_cast<double>(e->mouse.targetX), static_cast<double>(e->mouse.targetY));
    // DOM deltaY grows toward the user; SDL's y is +1 away from the user.
    self->push(InputEvent::mouse_wheel(at, {notch(e->deltaX), -notch(e->deltaY)}));
    return EM_TRUE;
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* self = static_cast<BrowserEventSource*>(user);
    const bool release = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    const bool move = type == EMSCRIPTEN_EVENT_TOUCHMOVE;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that are merely still down. Without this check, each of them
        // would be reported again whenever another finger moves.
        if (!t.isChanged) continue;
        const Vec2 at = self->to_canvas(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
        const int index = self->finger_index(t.identifier, release);
        InputEvent ev;
        ev.type = move ? InputEvent::Type::TouchDrag : InputEvent::Type::Touch;
        ev.pressed = !release;
        ev.touch_index = index;
        ev.position = at;
        self->push(ev);
        // The first finger also moves a mouse marked as made from touch, as SDL's does.
        if (index != 0) continue;
        // The made-up motion has no relative movement and reports the left button as held; touch
        // and release become a left button press and release.
        InputEvent mouse = move ? InputEvent::mouse_motion(at, {}, 1)
                                : InputEvent::mouse_button(1, !release, at);
        mouse.device = InputEvent::FROM_TOUCH;
        self->push(mouse);
    }
    // Taking the event stops the browser from sending its own mouse events for the touch, which
    // would double the ones made here.
    return EM_TRUE;
}

}  // namespace

std::int32_t keycode_for_dom_code(const char* code) {
    // A null code becomes an empty view, which matches no case and ends as 0.
    const std::string_view c(code ? code : "");
    if (c.size() == 4 && c.substr(0, 3) == "Key" && c[3] >= 'A' && c[3] <= 'Z') return c[3] - 'A' + 'a';
    if (c.size() == 6 && c.substr(0, 5) == "Digit" && c[5] >= '0' && c[5] <= '9') return c[5];
    // Numpad1 to Numpad9 run from scancode 89 to 97; "Numpad5" gives 89 + 4 = 93.
    if (c.size() == 7 && c.substr(0, 6) == "Numpad" && c[6] >= '1' && c[6] <= '9')
        return key::scancode_key(89 + (c[6] - '1'));
    // At most two digits can follow the F. "F5" gives scancode 57 + 5 = 62, while "F0" and "F13"
    // fall outside the range and give 0.
    if (c.size() >= 2 && c.size() <= 3 && c[0] == 'F') {
        int n = 0;
        for (char d : c.substr(1)) {
            if (d < '0' || d > '9') return 0;
            n = n * 10 + (d - '0');
        }
        if (n >= 1 && n <= 12) return key::scancode_key(57 + n);
        return 0;
    }
    for (const CodeKey& k : NAMED)
        if (k.code == c) return k.key;
    return 0;
}

namespace {

// Listens with `self`, or stops listening when it is null.
void listen(BrowserEventSource* self) {
    const char* win = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(win, self, EM_TRUE, self ? on_key : nullptr);
    emscripten_set_keyup_callback(win, self, EM_TRUE, self ? on_key : nullptr);
    // The mouse and touch setters without the _on_thread suffix are macros in html5.h. Looping
    // over them needs the real functions, which take the calling thread as an extra argument.
    const pthread_t here = EM_CALLBACK_THREAD_CONTEXT_CALLING_THREAD;
    for (auto set : {emscripten_set_mousedown_callback_on_thread, emscripten_set_mouseup_callback_on_thread,
                     emscripten_set_mousemove_callback_on_thread})
        set(CANVAS, self, EM_TRUE, self ? on_mouse : nullptr, here);
    emscripten_set_wheel_callback(CANVAS, self, EM_TRUE, self ? on_wheel : nullptr);
    for (auto set : {emscripten_set_touchstart_callback_on_thread, emscripten_set_touchend_callback_on_thread,
                     emscripten_set_touchmove_callback_on_thread, emscripten_set_touchcancel_callback_on_thread})
        set(CANVAS, self, EM_TRUE, self ? on_touch : nullptr, here);
}

}  // namespace

BrowserEventSource::BrowserEventSource(const BrowserWindow& window, Vec2 canvas_size)
    : _window(window), _canvas(canvas_size) {
    // The page keeps this address as user data, so the object must stay where it is until the
    // destructor stops the listening.
    listen(this);
}

BrowserEventSource::~BrowserEventSource() { listen(nullptr); }

bool BrowserEventSource::text_input() const { return _window.text_input(); }

Vec2 BrowserEventSource::to_canvas(double css_x, double css_y) const {
    const Vec2 css = _window.size();
    // A window without a size would mean dividing by zero, so the point passes through unscaled.
    if (css.x <= 0.0 || css.y <= 0.0) return {css_x, css_y};
    // For a 1280x720 canvas and a window of 640x360, the point (100, 50) becomes (200, 100).
    return {css_x * _canvas.x / css.x, css_y * _canvas.y / css.y};
}

void BrowserEventSource::sample_gamepads() {
    // This takes the snapshot that the status calls below read, so it has to come first.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    // The standard layout's buttons in SDL's controller numbering; 6 and 7 are the triggers.
    static constexpr int BUTTON[17] = {joy::A,          joy::B,          joy::X,          joy::Y,
                                       joy::LEFT_SHOULDER, joy::RIGHT_SHOULDER, -1,         -1,
                                       joy::BACK,       joy::START,      joy::LEFT_STICK, joy::RIGHT_STICK,
                                       joy::DPAD_UP,    joy::DPAD_DOWN,  joy::DPAD_LEFT,  joy::DPAD_RIGHT,
                                       joy::GUIDE};
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent g{};
        if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected) continue;
        // BUTTON and the trigger positions hold only for the standard layout; a pad with another
        // mapping is skipped entirely.
        if (std::strcmp(g.mapping, "standard") != 0) continue;
        // A pad seen for the first time starts with everything released and centred, so a button
        // already held then is reported as a press.
        Pad& pad = _pads[g.index];
        for (int b = 0; b < std::min(17, g.numButtons); ++b) {
            const bool held = g.digitalButton[b] != 0;
            if (held == pad.buttons[b]) continue;
            pad.buttons[b] = held;
            // The triggers' button state is remembered but sends no event, as they are reported as
            // axes below.
            if (BUTTON[b] < 0) continue;
            InputEvent ev;
            ev.type = InputEvent::Type::JoyButton;
            ev.pressed = held;
            ev.button = BUTTON[b];
            ev.device = static_cast<int>(g.index);
            push(ev);
        }
        double axes[6] = {};
        for (int a = 0; a < std::min(4, g.numAxes); ++a) axes[a] = std::clamp(g.axis[a], -1.0, 1.0);
        if (g.numButtons > 7) {
            axes[joy::AXIS_TRIGGER_LEFT] = std::clamp(g.analogButton[6], 0.0, 1.0);
            axes[joy::AXIS_TRIGGER_RIGHT] = std::clamp(g.analogButton[7], 0.0, 1.0);
        }
        for (int a = 0; a < 6; ++a) {
            // The comparison is with the last value sent, not the last one sampled, so slow drift
            // still gets through: from 0, a sample of 0.0006 is skipped and 0.0012 is sent.
            if (std::abs(axes[a] - pad.axes[a]) < 1e-3) continue;
            pad.axes[a] = axes[a];
            InputEvent ev;
            ev.type = InputEvent::Type::JoyAxis;
            ev.axis = a;
            ev.axis_value = axes[a];
            ev.device = static_cast<int>(g.index);
            push(ev);
        }
    }
}

void BrowserEventSource::pump(SceneTree& tree) {
    sample_gamepads();
    std::vector<InputEvent> events;
    // Handling an event may queue another. Swapping the queue out first keeps the loop's vector
    // unchanged, and whatever is queued meanwhile waits for the next pump().
    events.swap(_queue);
    for (const InputEvent& e : events) tree.push_input(e);
}

}  // namespace zorps
