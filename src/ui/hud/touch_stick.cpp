/*
 * Turns pointer events into a deflection vector and draws the stick. gui_input tracks which
 * pointer holds it; follow and release update the state first and then call the owner, so a
 * callback reads the new vector and holder.
 */
#include "ui/hud/touch_stick.hpp"

#include <algorithm>

#include "engine/render/canvas.hpp"
#include "engine/ui/text_layout.hpp"

namespace zorps {

TouchStick::TouchStick() : Control("Stick") {
    set_mouse_filter(MouseFilter::STOP);
    set_focus_mode(FocusMode::NONE);
}

void TouchStick::set_aim_look(bool aim) {
    if (aim == _aim) return;
    _aim = aim;
    queue_redraw();
}

// Limits the offset to the radius, then scales it to length 0 to 1. With r = 100, an offset of
// (30, 40) gives (0.3, 0.4) and (150, 0) gives (1, 0). The minimum radius of 1 avoids dividing by
// zero before the stick has a size.
void TouchStick::follow(Vec2 local) {
    const double r = std::max(1.0, radius());
    Vec2 d = local - centre();
    const double len = d.length();
    if (len > r) d = d * (r / len);
    _vector = d * (1.0 / r);
    queue_redraw();
    if (on_moved) on_moved();
}

void TouchStick::release() {
    _holder = -1;
    _vector = {};
    queue_redraw();
    if (on_released) on_released();
}

bool TouchStick::gui_input(const GuiEvent& event) {
    const int pointer = event.touch ? event.pointer : 0;
    switch (event.kind) {
        case GuiEvent::Kind::POINTER_DOWN:
            if (event.button != 1) return false;
            _holder = pointer;
            follow(event.position);
            return true;
        case GuiEvent::Kind::POINTER_MOVE:
            // Moves of another pointer are consumed without effect, as are mouse moves without the
            // left button.
            if (pointer != _holder) return true;
            if (!event.touch && (event.button_mask & 1) == 0) return true;
            follow(event.position);
            return true;
        case GuiEvent::Kind::POINTER_UP:
            if (event.button != 1) return false;
            if (pointer == _holder) release();
            return true;
        default:
            return false;
    }
}

void TouchStick::draw(Canvas& canvas) {
    const double r = radius();
    const Vec2 c = centre();
    canvas.draw_circle(c, r, _aim ? AIM_COLOR : MOVE_COLOR, 48);
    canvas.draw_ring(c, r, Color{1.0, 1.0, 1.0, 0.55}, 48, 3.0);
    // The knob travels 0.62 r and is 0.28 r wide from its centre, so it stays inside the disc.
    canvas.draw_circle(c + _vector * (0.62 * r), 0.28 * r, Color{1.0, 1.0, 1.0, 0.75}, 32);
    const char* caption = _aim ? "AIM" : "WALK";
    TextStyle style;
    style.size = 14;
    style.color = {0.95, 1.0, 0.9, 0.9};
    style.shadow = true;
    const Vec2 t = TextLayout::measure(caption, 14);
    canvas.draw_text({c.x - t.x * 0.5, c.y + r + 2.0}, caption, style);
}

}  // namespace zorps
