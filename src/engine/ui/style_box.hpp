#pragma once

#include <algorithm>

#include "engine/core/rect2.hpp"

namespace zorps {

class Canvas;

// How a control's background is drawn, and the margins its content keeps from the edges.
class StyleBox {
public:
    virtual ~StyleBox() = default;
    virtual void draw(Canvas& canvas, Rect2 rect) const = 0;

    double content_margin(int side) const { return _margin[side]; }
    void set_content_margin(int side, double m) { _margin[side] = m; }
    void set_content_margins(double left, double top, double right, double bottom) {
        _margin[0] = left, _margin[1] = top, _margin[2] = right, _margin[3] = bottom;
    }
    Vec2 minimum_size() const { return {_margin[0] + _margin[2], _margin[1] + _margin[3]}; }
    Rect2 content_rect(Rect2 r) const {
        return {r.position + Vec2{_margin[0], _margin[1]},
                Vec2{std::max(0.0, r.size.x - _margin[0] - _margin[2]), std::max(0.0, r.size.y - _margin[1] - _margin[3])}};
    }

private:
    double _margin[4] = {0.0, 0.0, 0.0, 0.0};  // left, top, right, bottom
};

// Draws nothing; keeps only margins.
class StyleBoxEmpty : public StyleBox {
public:
    void draw(Canvas&, Rect2) const override {}
};

}  // namespace zorps
