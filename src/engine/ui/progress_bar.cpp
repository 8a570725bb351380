/*
 * Draws a background, a fill whose width follows ratio(), and optionally the percentage centred on
 * top. The value and its limits come from Range; a missing style box just leaves its part undrawn.
 */
#include "engine/ui/progress_bar.hpp"

#include <cmath>
#include <string>

#include "engine/render/canvas.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/text_layout.hpp"

namespace zorps {

ProgressBar::ProgressBar(std::string name) : Range(std::move(name)) {
    set_mouse_filter(MouseFilter::IGNORE);
    // With step 0 Range does no rounding, so the bar can show fractions such as 33.3 instead of
    // moving in whole steps.
    set_step(0.0);
}

void ProgressBar::set_show_percentage(bool on) {
    _percent = on;
    queue_layout();
    queue_redraw();
}

Vec2 ProgressBar::get_minimum_size() const {
    const auto bg = get_theme_stylebox("background");
    Vec2 m = bg ? bg->minimum_size() : Vec2{};
    if (_percent) m.y += TextLayout::line_height(get_theme_font_size("font_size"));
    return m;
}

void ProgressBar::draw(Canvas& canvas) {
    const Rect2 r{{}, size()};
    if (const auto bg = get_theme_stylebox("background")) bg->draw(canvas, r);
    // Rounded so the fill ends on a whole unit: width 200 at ratio 0.333 gives 66.6, drawn as 67.
    // A result of 0 skips the fill.
    const double w = std::round(size().x * ratio());
    if (w > 0.0)
        if (const auto fill = get_theme_stylebox("fill")) fill->draw(canvas, Rect2{0.0, 0.0, w, size().y});
    if (!_percent) return;
    const int fs = get_theme_font_size("font_size");
    // Rounds to the nearest percent, so 100% already appears at a ratio of 0.996.
    const std::string text = std::to_string(static_cast<int>(std::round(ratio() * 100.0))) + "%";
    const Vec2 t = TextLayout::measure(text, fs);
    TextStyle style;
    style.size = fs;
    style.color = get_theme_color("font_color");
    canvas.draw_text({std::floor((size().x - t.x) * 0.5), std::floor((size().y - t.y) * 0.5)}, text, style);
}

}  // namespace zorps
