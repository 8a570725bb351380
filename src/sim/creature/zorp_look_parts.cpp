/*
 * Stores what one node should draw and turns it into canvas calls by the kind fixed at
 * construction. The setters fill the fields and request a redraw; draw() later reads only the
 * fields its kind uses, so text set on a RECT never shows.
 */
#include "sim/creature/zorp_look_parts.hpp"

#include "engine/render/canvas.hpp"
#include "engine/render/text_renderer.hpp"

namespace zorps {
namespace zorp_parts {

Part::Part(std::string name, Kind kind) : Node2D(std::move(name)), _kind(kind) {}

void Part::set_points(std::vector<Vec2> points) {
    _points = std::move(points);
    queue_redraw();
}

void Part::set_rect(Rect2 rect) {
    if (rect == _rect) return;
    _rect = rect;
    queue_redraw();
}

void Part::set_color(Color color) {
    if (color == _color) return;
    _color = color;
    queue_redraw();
}

void Part::set_text(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    queue_redraw();
}

void Part::set_font_size(int size) {
    if (size == _font_size) return;
    _font_size = size;
    queue_redraw();
}

void Part::set_shadow(double opacity, Vec2 offset) {
    _shadow_opacity = opacity;
    _shadow_offset = offset;
    queue_redraw();
}

// What the painter reads is unknown here, so its owner must call queue_redraw() when that data
// changes.
void Part::set_painter(std::function<void(Canvas&)> painter) {
    _painter = std::move(painter);
    queue_redraw();
}

void Part::draw(Canvas& canvas) {
    switch (_kind) {
        case Kind::POLYGON:
            // Fewer than three points enclose no area, so nothing is drawn.
            if (_points.size() >= 3) canvas.draw_polygon(_points, _color);
            break;
        case Kind::RECT:
            canvas.draw_rect(_rect, _color, true);
            break;
        case Kind::TEXT: {
            if (_text.empty()) break;
            // Measured at the font size drawn below, or the centring would be off. A 20 by 12 text
            // in the box {-28, -56, 56, 18} starts at (-10, -53).
            const Vec2 size = TextRenderer::shared().measure(_text, _font_size);
            // Centred in its box, both ways.
            const Vec2 at{_rect.position.x + (_rect.size.x - size.x) * 0.5,
                          _rect.position.y + (_rect.size.y - size.y) * 0.5};
            TextStyle style;
            style.size = _font_size;
            style.color = _color;
            style.shadow = _shadow_opacity > 0.0;
            style.shadow_color = Color{0.0, 0.0, 0.0, _shadow_opacity};
            style.shadow_offset = _shadow_offset;
            canvas.draw_text(at, _text, style);
            break;
        }
        case Kind::PAINTER:
            if (_painter) _painter(canvas);
            break;
    }
}

}  // namespace zorp_parts
}  // namespace zorps
