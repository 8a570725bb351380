#pragma once

#include <map>
#include <vector>

#include "engine/core/vec2.hpp"
#include "engine/input/finger_slots.hpp"
#include "engine/scene/input_event.hpp"

namespace zorps {

class BrowserWindow;
class SceneTree;

// The page's events (Emscripten's html5.h) as the same InputEvents the desktop makes: keys with
// SDL's keycodes (from the key's place, `code`, as SDL reads an unshifted US layout), typed text,
// mouse buttons, motion and wheel on the canvas, touch with the first finger also as a mouse (as
// SDL does), and standard-layout gamepads. Positions are canvas pixels of the logical canvas.
class BrowserEventSource {
public:
    // Listens on the page's canvas (and the window for keys and releases outside the canvas).
    BrowserEventSource(const BrowserWindow& window, Vec2 canvas_size);
    ~BrowserEventSource();
    BrowserEventSource(const BrowserEventSource&) = delete;
    BrowserEventSource& operator=(const BrowserEventSource&) = delete;

    // Hands the events since the last call to the tree, gamepads sampled now.
    void pump(SceneTree& tree);

    // What the page's callbacks report; public for the C callbacks only.
    void push(const InputEvent& e) { _queue.push_back(e); }
    Vec2 to_canvas(double css_x, double css_y) const;
    int finger_index(long id, bool release) { return _fingers.index(id, release); }
    bool text_input() const;

private:
    void sample_gamepads();

    const BrowserWindow& _window;
    Vec2 _canvas;
    std::vector<InputEvent> _queue;
    FingerSlots _fingers;
    struct Pad {
        bool buttons[17] = {};
        double axes[6] = {};
    };
    std::map<long, Pad> _pads;
};

// The SDL keycode of a key by its DOM `code` ("KeyA", "ArrowLeft", ...); 0 for keys the game
// does not know.
std::int32_t keycode_for_dom_code(const char* code);

}  // namespace zorps
