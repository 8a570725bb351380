/*
 * Adds a check box to a toggle button: content_lead() reserves room that the base class keeps free
 * of text, and draw() paints the box there after the base drawing.
 */
#include "engine/ui/check_button.hpp"

#include <cmath>

#include "engine/render/canvas.hpp"
#include "engine/ui/style_box.hpp"

namespace zorps {

CheckButton::CheckButton(std::string text, std::string name) : Button(std::move(text), std::move(name)) {
    set_toggle_mode(true);
    set_alignment(HAlign::LEFT);
}

double CheckButton::content_lead() const {
    return get_theme_constant("check_size") + get_theme_constant("h_separation");
}

void CheckButton::draw(Canvas& canvas) {
    Button::draw(canvas);
    const Rect2 r{{}, size()};
    const auto box = state_box();
    const Rect2 content = box ? box->content_rect(r) : r;
    const double s = get_theme_constant("check_size");
    const Rect2 check{{content.position.x, std::floor(content.position.y + (content.size.y - s) * 0.5)}, {s, s}};
    const Color c = state_font_color();
    canvas.draw_rect(check, c, false, 2.0);
    // The mark is inset by 4 on each side, so a box of 20 gets a mark of 12.
    if (is_pressed()) canvas.draw_rect(Rect2{check.position + Vec2{4.0, 4.0}, check.size - Vec2{8.0, 8.0}}, c);
}

}  // namespace zorps
