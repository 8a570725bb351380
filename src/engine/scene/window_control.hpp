#pragma once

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
};

}  // namespace zorps
