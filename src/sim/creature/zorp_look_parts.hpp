#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"

namespace zorps {

class Canvas;

namespace zorp_parts {

// One drawn piece of a creature (ring, badge, label, bar, marker, overlay): a child node that
// records a filled polygon, a filled rectangle, a centred text line or whatever its painter
// draws. Setters ask for a redraw only when something changed.
class Part : public Node2D {
public:
    enum class Kind : unsigned char { POLYGON, RECT, TEXT, PAINTER };

    Part(std::string name, Kind kind);

    Kind kind() const { return _kind; }

    const std::vector<Vec2>& points() const { return _points; }
    void set_points(std::vector<Vec2> points);
    Rect2 rect() const { return _rect; }
    void set_rect(Rect2 rect);
    Color color() const { return _color; }
    void set_color(Color color);
    const std::string& text() const { return _text; }
    void set_text(std::string text);
    int font_size() const { return _font_size; }
    void set_font_size(int size);
    // A shadow in black at this opacity, this far off; opacity 0 draws none.
    void set_shadow(double opacity, Vec2 offset);
    double shadow_opacity() const { return _shadow_opacity; }
    void set_painter(std::function<void(Canvas&)> painter);

    void draw(Canvas& canvas) override;

private:
    Kind _kind;
    std::vector<Vec2> _points;
    Rect2 _rect;
    Color _color = colors::WHITE;
    std::string _text;
    int _font_size = 12;
    double _shadow_opacity = 0.0;
    Vec2 _shadow_offset{1.0, 1.0};
    std::function<void(Canvas&)> _painter;
};

}  // namespace zorp_parts
}  // namespace zorps
