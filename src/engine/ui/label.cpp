/*
 * Measures and paints text, either split at its own line breaks or wrapped to the control's width.
 * Layout asks for the minimum size, and drawing computes the lines again from the current text,
 * font size and width, so no cached lines can go stale. Setters that affect measurement queue both
 * layout and redraw, while the alignment setters need only a redraw.
 */
#include "engine/ui/label.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.hpp"

namespace zorps {

Label::Label(std::string text, std::string name) : Control(std::move(name)), _text(std::move(text)) {
    set_mouse_filter(MouseFilter::IGNORE);
}

void Label::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    queue_layout();
    queue_redraw();
}

void Label::set_horizontal_alignment(HAlign a) {
    _h = a;
    queue_redraw();
}

void Label::set_vertical_alignment(VAlign a) {
    _v = a;
    queue_redraw();
}

void Label::set_autowrap(bool on) {
    _wrap = on;
    queue_layout();
    queue_redraw();
}

// The minimum height of wrapped text depends on the width, so a resize needs another layout;
// unwrapped text measures the same at any width.
void Label::size_changed() {
    if (_wrap) queue_layout();
}

std::vector<std::string> Label::lines() const {
    const int fs = font_size();
    return _wrap ? TextLayout::wrap(_text, fs, size().x) : TextLayout::split_lines(_text);
}

Vec2 Label::get_minimum_size() const {
    const int fs = font_size();
    const double lh = TextLayout::line_height(fs);
    const double outline = get_theme_constant("outline_size");
    // Empty text still reserves the height of one line.
    if (_text.empty()) return {0.0, lh};
    if (_wrap) {
        // As narrow as the caller likes; as tall as the text wrapped to the width it has.
        const double w = std::max(size().x, custom_minimum_size().x);
        // Three wrapped lines of height 20 with an outline of 2 ask for 3 * 20 + 2 * 2 = 64 units
        // of height.
        return {1.0, lh * static_cast<double>(TextLayout::wrap(_text, fs, w).size()) + 2.0 * outline};
    }
    double w = 0.0;
    const std::vector<std::string> ls = TextLayout::split_lines(_text);
    for (const std::string& l : ls) w = std::max(w, TextLayout::measure(l, fs).x);
    return {std::ceil(w) + 2.0 * outline, lh * static_cast<double>(ls.size()) + 2.0 * outline};
}

void Label::draw(Canvas& canvas) {
    if (_text.empty()) return;
    const int fs = font_size();
    const double lh = TextLayout::line_height(fs);
    const std::vector<std::string> ls = lines();
    const double block = lh * static_cast<double>(ls.size());
    double y = 0.0;
    // The offset goes negative when the block is taller than the control, so centred text then
    // overflows evenly above and below.
    if (_v == VAlign::CENTER) y = std::floor((size().y - block) * 0.5);
    else if (_v == VAlign::BOTTOM) y = size().y - block;

    TextStyle style;
    style.size = fs;
    style.color = get_theme_color("font_color");
    const Color shadow = get_theme_color("font_shadow_color");
    if (shadow.a > 0.0) {
        style.shadow = true;
        style.shadow_color = shadow;
        style.shadow_offset = {get_theme_constant("shadow_offset_x"), get_theme_constant("shadow_offset_y")};
    }
    const double outline = get_theme_constant("outline_size");
    const Color outline_color = get_theme_color("font_outline_color");
    for (const std::string& line : ls) {
        const double w = TextLayout::measure(line, fs).x;
        double x = 0.0;
        if (_h == HAlign::CENTER) x = std::floor((size().x - w) * 0.5);
        else if (_h == HAlign::RIGHT) x = size().x - w;
        if (outline > 0.0) {
            TextStyle o = style;
            o.shadow = false;
            o.color = outline_color;
            // The outline is eight copies of the line, 45 degrees apart on a circle of the
            // outline's radius. They are drawn before the text proper so that its fill ends up on
            // top.
            for (int k = 0; k < 8; ++k) {
                const double a = k * 0.785398163397448;
                canvas.draw_text({x + std::cos(a) * outline, y + std::sin(a) * outline}, line, o);
            }
        }
        canvas.draw_text({x, y}, line, style);
        y += lh;
    }
}

}  // namespace zorps
