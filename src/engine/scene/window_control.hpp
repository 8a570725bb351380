#pragma once

#include <string>

#include "engine/core/vec2.hpp"

namespace zorps {

// What the game may ask of the window it runs in. Absent (null) when headless.
class WindowControl {
public:
    virtual ~WindowControl() = default;
    virtual void set_fullscreen(bool on) = 0;
    virtual bool is_fullscreen() const = 0;
    virtual Vec2 size() const = 0;
    virtual void set_title(const char* title) = 0;
    // The system clipboard's text, and on-screen keyboards and input methods for text fields.
    virtual std::string clipboard_text() const { return {}; }
    virtual void set_clipboard_text(const std::string& text) { (void)text; }
    virtual void set_text_input(bool on) { (void)on; }
    // Whether a touchscreen is attached (touch layouts and on-screen controls).
    virtual bool has_touchscreen() const { return false; }
};

}  // namespace zorps
