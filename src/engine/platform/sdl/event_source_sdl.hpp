#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <SDL.h>

#include "engine/input/finger_slots.hpp"
#include "engine/scene/input_event.hpp"

namespace zorps {

class SceneTree;

// Turns SDL events into InputEvents: keys (with SDL's keycodes), typed text (a Key event with
// keycode 0 and `unicode` set, one per character), mouse buttons, motion and wheel, touch
// (positions in canvas pixels), and game-controller buttons and axes (standard layout, axes in
// -1..1). Controllers are opened as they are plugged in.
class SdlEventSource {
public:
    SdlEventSource();
    ~SdlEventSource();
    SdlEventSource(const SdlEventSource&) = delete;
    SdlEventSource& operator=(const SdlEventSource&) = delete;

    // Drains SDL's queue into the tree (quit requests included).
    void pump(SceneTree& tree);

    // True once after the window's picture was lost or its size changed: the next frame must be
    // drawn whole even if nothing in it moved.
    bool take_window_changed() {
        const bool changed = _window_changed;
        _window_changed = false;
        return changed;
    }

    // The events one SDL event stands for, `canvas` being the canvas size for touch positions.
    // Returns how many were written to `out` (at most `max`).
    int translate(const SDL_Event& e, Vec2 canvas, Vec2 pointer, InputEvent* out, int max);

private:
    void open_controller(int joystick_index);
    void close_controller(SDL_JoystickID instance);

    std::map<SDL_JoystickID, SDL_GameController*> _controllers;
    FingerSlots _fingers;
    bool _subsystem = false;
    bool _window_changed = false;
};

}  // namespace zorps
