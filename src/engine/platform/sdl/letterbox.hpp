#pragma once

#include <algorithm>

#include "engine/core/vec2.hpp"

namespace zorps {

// Where the canvas sits in a window it is shown in whole, scaled evenly and centred.
struct Letterbox {
    double scale = 1.0;
    Vec2 offset;

    static Letterbox fit(Vec2 canvas, int window_w, int window_h) {
        if (canvas.x <= 0.0 || canvas.y <= 0.0 || window_w <= 0 || window_h <= 0) return {};
        const double s = std::min(window_w / canvas.x, window_h / canvas.y);
        return {s, {(window_w - canvas.x * s) / 2.0, (window_h - canvas.y * s) / 2.0}};
    }
    Vec2 to_canvas(Vec2 window_point) const { return (window_point - offset) / scale; }
};

}  // namespace zorps
