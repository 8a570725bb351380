/*
 * Drains SDL's event queue into the scene tree. pump() handles quitting, controller plugging and
 * window changes itself and hands the other events to translate(), which turns one SDL event into
 * zero or more InputEvents in the caller's array; pump() then pushes these in order. Pointer and
 * touch positions leave here in canvas units. Open controllers are kept in a map by joystick
 * instance id, which the constructor and the plug events fill and the destructor closes.
 */
#include "engine/platform/sdl/event_source_sdl.hpp"

#include <algorithm>

#include "engine/input/keys.hpp"
#include "engine/platform/sdl/letterbox.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

// Key codes, mouse buttons and the pad layout pass through unchanged: ours are SDL's numbers.
static_assert(key::SPACE == SDLK_SPACE && key::RETURN == SDLK_RETURN && key::ESCAPE == SDLK_ESCAPE);
static_assert(key::BACKSPACE == SDLK_BACKSPACE && key::TAB == SDLK_TAB && key::DELETE == SDLK_DELETE);
static_assert(key::A == SDLK_a && key::W == SDLK_w && key::S == SDLK_s && key::D == SDLK_d);
static_assert(key::LEFT == SDLK_LEFT && key::RIGHT == SDLK_RIGHT && key::UP == SDLK_UP && key::DOWN == SDLK_DOWN);
static_assert(key::F1 == SDLK_F1 && key::F10 == SDLK_F10 && key::F12 == SDLK_F12);
static_assert(key::HOME == SDLK_HOME && key::END == SDLK_END && key::PAGE_UP == SDLK_PAGEUP &&
              key::PAGE_DOWN == SDLK_PAGEDOWN);
// The shift, ctrl, alt and gui values each cover both the left and the right key, so test them
// with a bitwise and against zero; comparing for equality would miss a single held key.
static_assert(key::MOD_SHIFT == KMOD_SHIFT && key::MOD_CTRL == KMOD_CTRL && key::MOD_ALT == KMOD_ALT &&
              key::MOD_GUI == KMOD_GUI && key::C == SDLK_c && key::V == SDLK_v && key::X == SDLK_x);
static_assert(key::KP_ENTER == SDLK_KP_ENTER && key::LSHIFT == SDLK_LSHIFT && key::RCTRL == SDLK_RCTRL);
static_assert(mouse::LEFT == SDL_BUTTON_LEFT && mouse::RIGHT == SDL_BUTTON_RIGHT && mouse::MIDDLE == SDL_BUTTON_MIDDLE);
// A sample of the layout is checked here, but translate() passes button and axis numbers through
// raw, so a constant added to joy must also keep SDL's number.
static_assert(joy::A == SDL_CONTROLLER_BUTTON_A && joy::Y == SDL_CONTROLLER_BUTTON_Y &&
              joy::BACK == SDL_CONTROLLER_BUTTON_BACK && joy::START == SDL_CONTROLLER_BUTTON_START &&
              joy::RIGHT_SHOULDER == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER &&
              joy::DPAD_UP == SDL_CONTROLLER_BUTTON_DPAD_UP && joy::DPAD_RIGHT == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(joy::AXIS_LEFT_X == SDL_CONTROLLER_AXIS_LEFTX && joy::AXIS_RIGHT_Y == SDL_CONTROLLER_AXIS_RIGHTY &&
              joy::AXIS_TRIGGER_RIGHT == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

namespace {

// Decodes one UTF-8 sequence at s[i], moving i past it; 0xFFFD for a broken one.
char32_t next_utf8(const char* s, std::size_t len, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    // The lead byte tells how many bytes follow; a continuation byte (0x80 to 0xBF) cannot lead
    // and gives -1.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload bits. For E2 82 AC, extra is 2 and the mask 0x0F,
    // leaving 2; the loop then makes 0x82 and finally 0x20AC, the euro sign.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call starts on it and a valid character
        // after a broken sequence survives.
        if (i >= len || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// A window SDL draws on maps the pointer to its logical canvas itself; one we copy frames into
// shows them letterboxed, and its window pixels are mapped back here the same way.
Letterbox pointer_box(Uint32 window_id, Vec2 canvas) {
    SDL_Window* window = SDL_GetWindowFromID(window_id);
    if (window == nullptr || SDL_GetRenderer(window) != nullptr) return {};
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return Letterbox::fit(canvas, w, h);
}

}  // namespace

SdlEventSource::SdlEventSource() {
    // Remembered so that the destructor gives back the subsystem only if this call obtained it.
    _subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!_subsystem) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open_controller(i);
}

SdlEventSource::~SdlEventSource() {
    // Controllers are closed while their subsystem is still running.
    for (auto& [id, c] : _controllers) SDL_GameControllerClose(c);
    _controllers.clear();
    if (_subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlEventSource::open_controller(int joystick_index) {
    if (!SDL_IsGameController(joystick_index)) return;
    SDL_GameController* c = SDL_GameControllerOpen(joystick_index);
    if (!c) return;
    // The joystick index is a position in the current device list and can shift as devices come
    // and go; the instance id stays the same while the device is connected, so it is the key.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL also announces controllers that were present at startup, so one may arrive here twice.
    // SDL counts opens, and closing the extra one keeps a single open per map entry.
    if (_controllers.count(id)) {
        SDL_GameControllerClose(c);
        return;
    }
    _controllers[id] = c;
}

void SdlEventSource::close_controller(SDL_JoystickID instance) {
    auto it = _controllers.find(instance);
    if (it == _controllers.end()) return;
    SDL_GameControllerClose(it->second);
    _controllers.erase(it);
}

int SdlEventSource::translate(const SDL_Event& e, Vec2 canvas, Vec2 pointer, InputEvent* out, int max) {
    // Past this point the cases can write out[0] without checking the room.
    if (max <= 0) return 0;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            InputEvent ev = InputEvent::key(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
            ev.scancode = e.key.keysym.scancode;
            ev.key_modifiers = e.key.keysym.mod;
            out[0] = ev;
            return 1;
        }
        case SDL_TEXTINPUT: {
            int n = 0;
            const std::size_t len = SDL_strlen(e.text.text);
            // There is no increment because next_utf8() moves i, always by at least one byte, so
            // broken text cannot stall the loop.
            for (std::size_t i = 0; i < len && n < max;) {
                const char32_t cp = next_utf8(e.text.text, len, i);
                if (cp < 0x20 || cp == 0x7F) continue;  // control characters come as keys
                // Typed text travels as a key press with code 0 and the character attached, one
                // event per code point and with no matching release.
                out[n++] = InputEvent::key(0, true, false, cp);
            }
            return n;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out[0] = InputEvent::mouse_button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN,
                                              pointer_box(e.button.windowID, canvas).to_canvas(
                                                  {static_cast<double>(e.button.x), static_cast<double>(e.button.y)}));
            // SDL can make mouse events out of touches; the mark lets receivers tell them from a
            // real mouse.
            if (e.button.which == SDL_TOUCH_MOUSEID) out[0].device = InputEvent::FROM_TOUCH;
            return 1;
        case SDL_MOUSEMOTION: {
            // The bits are renumbered, not copied: here right is 2 and middle is 4, while SDL has
            // them the other way round.
            int mask = 0;
            if (e.motion.state & SDL_BUTTON_LMASK) mask |= 1;
            if (e.motion.state & SDL_BUTTON_RMASK) mask |= 2;
            if (e.motion.state & SDL_BUTTON_MMASK) mask |= 4;
            const Letterbox box = pointer_box(e.motion.windowID, canvas);
            // The position goes through the whole mapping, but the movement is a difference, so it
            // is only divided by the scale: 10 window pixels at scale 2 are 5 canvas units.
            out[0] = InputEvent::mouse_motion(
                box.to_canvas({static_cast<double>(e.motion.x), static_cast<double>(e.motion.y)}),
                Vec2{static_cast<double>(e.motion.xrel), static_cast<double>(e.motion.yrel)} / box.scale, mask);
            if (e.motion.which == SDL_TOUCH_MOUSEID) out[0].device = InputEvent::FROM_TOUCH;
            return 1;
        }
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports its values reversed, and the sign turns them back.
            const double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
            out[0] = InputEvent::mouse_wheel(pointer, {sign * e.wheel.x, sign * e.wheel.y});
            return 1;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            InputEvent ev;
            ev.type = e.type == SDL_FINGERMOTION ? InputEvent::Type::TouchDrag : InputEvent::Type::Touch;
            ev.pressed = e.type != SDL_FINGERUP;
            ev.touch_index = _fingers.index(e.tfinger.fingerId, e.type == SDL_FINGERUP);
            // SDL gives finger positions as fractions from 0 to 1, so x 0.25 on a canvas 1280 wide
            // is 320.
            ev.position = {static_cast<double>(e.tfinger.x) * canvas.x, static_cast<double>(e.tfinger.y) * canvas.y};
            ev.relative = {static_cast<double>(e.tfinger.dx) * canvas.x, static_cast<double>(e.tfinger.dy) * canvas.y};
            out[0] = ev;
            return 1;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            InputEvent ev;
            ev.type = InputEvent::Type::JoyButton;
            ev.pressed = e.type == SDL_CONTROLLERBUTTONDOWN;
            ev.button = e.cbutton.button;
            ev.device = e.cbutton.which;
            out[0] = ev;
            return 1;
        }
        case SDL_CONTROLLERAXISMOTION: {
            InputEvent ev;
            ev.type = InputEvent::Type::JoyAxis;
            ev.axis = e.caxis.axis;
            // The raw range is lopsided: 32767 gives exactly 1, but -32768 gives slightly below -1
            // and is clamped.
            ev.axis_value = std::clamp(static_cast<double>(e.caxis.value) / 32767.0, -1.0, 1.0);
            ev.device = e.caxis.which;
            out[0] = ev;
            return 1;
        }
        default:
            return 0;
    }
}

void SdlEventSource::pump(SceneTree& tree) {
    SDL_Event e;
    // Each code point takes at least one byte, so an array as long as SDL's text field holds all
    // the characters of one text event.
    InputEvent events[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                tree.quit(0);
                continue;
            case SDL_CONTROLLERDEVICEADDED:
                // The same field means two things: a device index when a controller is added, an
                // instance id when it is removed.
                open_controller(e.cdevice.which);
                continue;
            case SDL_CONTROLLERDEVICEREMOVED:
                close_controller(e.cdevice.which);
                continue;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                    _window_changed = true;
                break;
            // After a reset the render targets' contents are lost, so this counts as a window
            // change too.
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                _window_changed = true;
                continue;
            default:
                break;
        }
        // Size and pointer are read anew for each event, so a change made while handling an
        // earlier one in the same pump is seen.
        Viewport& vp = Viewport::of(tree);
        const int n = translate(e, vp.size(), vp.pointer_position(), events, SDL_TEXTINPUTEVENT_TEXT_SIZE);
        for (int i = 0; i < n; ++i) tree.push_input(events[i]);
    }
}

}  // namespace zorps
