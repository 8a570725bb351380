/*
 * Sizes, places and paints a tooltip's wrapped text inside the theme's "panel" box. The minimum
 * size and the drawing wrap the same text with the same font size and width, so the lines painted
 * are the lines measured.
 */
#include "engine/ui/tooltip_popup.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/text_layout.hpp"

namespace zorps {

namespace {
constexpr double WRAP_WIDTH = 420.0;
}

TooltipPopup::TooltipPopup(std::string text) : Control("Tooltip"), _text(std::move(text)) {
    set_mouse_filter(MouseFilter::IGNORE);
}

Vec2 TooltipPopup::get_minimum_size() const {
    const int fs = get_theme_font_size("font_size");
    double w = 0.0;
    const auto lines = TextLayout::wrap(_text, fs, WRAP_WIDTH);
    for (const auto& l : lines) w = std::max(w, TextLayout::measure(l, fs).x);
    const auto box = get_theme_stylebox("panel");
    const Vec2 m = box ? box->minimum_size() : Vec2{};
    // The width is rounded up to a whole unit, then the box's own minimum size is added.
    return {std::ceil(w) + m.x, TextLayout::line_height(fs) * static_cast<double>(lines.size()) + m.y};
}

void TooltipPopup::place_near(Vec2 at, Rect2 area) {
    const Vec2 s = combined_minimum_size();
    Vec2 p = at + Vec2{14.0, 20.0};
    // With an area from 0 to 800 and a width of 200, an x of 714 moves back to 600. The inner max
    // keeps the upper bound from falling below the lower one, which std::clamp requires; a popup
    // larger than the area starts at its left or top edge.
    p.x = std::clamp(p.x, area.position.x, std::max(area.position.x, area.end().x - s.x));
    p.y = std::clamp(p.y, area.position.y, std::max(area.position.y, area.end().y - s.y));
    set_offsets(p.x, p.y, p.x + s.x, p.y + s.y);
}

void TooltipPopup::draw(Canvas& canvas) {
    const Rect2 r{{}, size()};
    const auto box = get_theme_stylebox("panel");
    if (box) box->draw(canvas, r);
    const Rect2 inner = box ? box->content_rect(r) : r;
    const int fs = get_theme_font_size("font_size");
    TextStyle style;
    style.size = fs;
    style.color = get_theme_color("font_color");
    double y = inner.position.y;
    for (const auto& l : TextLayout::wrap(_text, fs, WRAP_WIDTH)) {
        canvas.draw_text({inner.position.x, y}, l, style);
        y += TextLayout::line_height(fs);
    }
}

}  // namespace zorps
