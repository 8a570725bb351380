#pragma once

#include "engine/core/vec2.hpp"
#include "engine/scene/input_event.hpp"

namespace zorps {

// An input event as a control receives it. Mouse and touch arrive alike as pointer events
// (a touch is the left button of pointer `pointer`), with the position in the control's space.
struct GuiEvent {
    enum class Kind : unsigned char { POINTER_DOWN, POINTER_UP, POINTER_MOVE, WHEEL, KEY };

    Kind kind = Kind::KEY;
    const InputEvent* raw = nullptr;
    Vec2 position;         // local units
    Vec2 canvas_position;  // canvas pixels
    Vec2 relative;         // local units, POINTER_MOVE
    Vec2 press_origin;     // canvas pixels where the pointer went down (POINTER_MOVE, POINTER_UP)
    Vec2 wheel;            // WHEEL: +y away from the user
    int button = 1;        // 1 left (and every touch), 2 middle, 3 right
    int button_mask = 0;   // POINTER_MOVE: 1 left, 2 right, 4 middle held
    int pointer = 0;       // touch index; the mouse is 0
    bool touch = false;

    bool is_pointer() const { return kind != Kind::KEY; }
    bool left_down() const { return kind == Kind::POINTER_DOWN && button == 1; }
    bool left_up() const { return kind == Kind::POINTER_UP && button == 1; }
};

}  // namespace zorps
