#pragma once

#include <algorithm>

#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"

namespace zorps {

enum class ShapeKind : unsigned char { BOX, CIRCLE, CAPSULE };

// A collision shape of a body, axis-aligned and placed at `offset` from the body's origin; the
// body's rotation and scale do not turn it. Every kind is a box core swept by a radius (a box has
// no radius, a circle no core, a vertical capsule a core of zero width), which makes every pair
// of shapes an exact rounded rectangle in the Minkowski sense.
struct Shape2D {
    ShapeKind kind = ShapeKind::BOX;
    Vec2 offset;
    Vec2 half_extents;  // BOX
    double radius = 0.0;  // CIRCLE and CAPSULE
    double height = 0.0;  // CAPSULE: total height, caps included

    static Shape2D box(Vec2 size, Vec2 offset = {}) {
        Shape2D s;
        s.kind = ShapeKind::BOX;
        s.half_extents = {std::max(0.0, size.x) * 0.5, std::max(0.0, size.y) * 0.5};
        s.offset = offset;
        return s;
    }
    static Shape2D circle(double radius, Vec2 offset = {}) {
        Shape2D s;
        s.kind = ShapeKind::CIRCLE;
        s.radius = std::max(0.0, radius);
        s.offset = offset;
        return s;
    }
    // A height below twice the radius is taken as a circle.
    static Shape2D capsule(double radius, double height, Vec2 offset = {}) {
        Shape2D s;
        s.kind = ShapeKind::CAPSULE;
        s.radius = std::max(0.0, radius);
        s.height = std::max(height, s.radius * 2.0);
        s.offset = offset;
        return s;
    }

    // Half size of the core box.
    Vec2 core_half() const {
        switch (kind) {
            case ShapeKind::BOX: return half_extents;
            case ShapeKind::CIRCLE: return {};
            case ShapeKind::CAPSULE: return {0.0, height * 0.5 - radius};
        }
        return {};
    }
    double rounding() const { return kind == ShapeKind::BOX ? 0.0 : radius; }
    Vec2 half_size() const { return core_half() + Vec2{rounding(), rounding()}; }
    // World bounds when the body's origin is at `origin`.
    Rect2 bounds_at(Vec2 origin) const {
        const Vec2 h = half_size();
        return {origin + offset - h, h * 2.0};
    }
};

}  // namespace zorps
