#pragma once

#include <cmath>

#include "engine/core/vec2.hpp"

namespace zorps {

// Affine 2D transform: columns x and y are the basis, origin the translation.
// Composition follows the scene tree: parent * child maps child-local points to parent space.
struct Transform2D {
    Vec2 x{1.0, 0.0};
    Vec2 y{0.0, 1.0};
    Vec2 origin{0.0, 0.0};

    constexpr Transform2D() = default;
    constexpr Transform2D(Vec2 x_, Vec2 y_, Vec2 o) : x(x_), y(y_), origin(o) {}

    // Scale first, then rotate, then translate.
    static Transform2D from_parts(Vec2 position, double rotation, Vec2 scale) {
        // Most nodes never turn: no trigonometry for them (cos 0 and sin 0 are exact anyway).
        const double c = rotation == 0.0 ? 1.0 : det_math::det_cos(rotation);
        const double s = rotation == 0.0 ? 0.0 : det_math::det_sin(rotation);
        return {Vec2{c * scale.x, s * scale.x}, Vec2{-s * scale.y, c * scale.y}, position};
    }
    static constexpr Transform2D translation(Vec2 t) { return {{1.0, 0.0}, {0.0, 1.0}, t}; }

    constexpr Vec2 xform(Vec2 p) const { return {x.x * p.x + y.x * p.y + origin.x, x.y * p.x + y.y * p.y + origin.y}; }
    constexpr Vec2 basis_xform(Vec2 v) const { return {x.x * v.x + y.x * v.y, x.y * v.x + y.y * v.y}; }
    constexpr double determinant() const { return x.x * y.y - x.y * y.x; }

    constexpr Transform2D operator*(const Transform2D& o) const {
        return {basis_xform(o.x), basis_xform(o.y), xform(o.origin)};
    }
    constexpr bool operator==(const Transform2D&) const = default;

    // A singular transform inverts to identity rather than to infinities.
    constexpr Transform2D affine_inverse() const {
        const double det = determinant();
        if (det == 0.0) return {};
        const double inv = 1.0 / det;
        const Vec2 ix{y.y * inv, -x.y * inv};
        const Vec2 iy{-y.x * inv, x.x * inv};
        const Vec2 io{-(ix.x * origin.x + iy.x * origin.y), -(ix.y * origin.x + iy.y * origin.y)};
        return {ix, iy, io};
    }
    double rotation() const { return det_math::det_atan2(x.y, x.x); }
    Vec2 scale() const {
        const double sign = determinant() < 0.0 ? -1.0 : 1.0;
        return {x.length(), y.length() * sign};
    }
};

}  // namespace zorps
