/*
 * Provides the 2D vector arithmetic that the rectangles and transforms build on. Operations return
 * new values, apart from the compound assignments, and the longer ones are composed from dot,
 * length and the scalar operators. Trigonometry goes through det_math. With y pointing down,
 * positive angles turn clockwise on screen.
 */
#pragma once

#include <cmath>

#include "engine/core/det_math.hpp"

namespace zorps {

// 2D vector of doubles. World space: one unit is one terrain pixel, y grows downward.
struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2() = default;
    constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(double s) { x *= s; y *= s; return *this; }
    constexpr Vec2& operator/=(double s) { x /= s; y /= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    constexpr double dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when o lies clockwise of this vector on screen: (1, 0) cross (0, 1) is 1.
    constexpr double cross(Vec2 o) const { return x * o.y - y * o.x; }
    constexpr double length_squared() const { return x * x + y * y; }
    double length() const { return std::sqrt(length_squared()); }
    double distance_to(Vec2 o) const { return (o - *this).length(); }
    constexpr double distance_squared_to(Vec2 o) const { return (o - *this).length_squared(); }
    double angle() const { return det_math::det_atan2(y, x); }
    double angle_to_point(Vec2 to) const { return (to - *this).angle(); }

    // Zero stays zero instead of becoming NaN.
    Vec2 normalized() const {
        const double l = length();
        return l > 0.0 ? Vec2{x / l, y / l} : Vec2{};
    }
    Vec2 rotated(double radians) const {
        const double c = det_math::det_cos(radians);
        const double s = det_math::det_sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    // A quarter turn against the positive direction of rotated(): (1, 0) becomes (0, -1), which is
    // up on screen.
    constexpr Vec2 orthogonal() const { return {y, -x}; }
    // t is not clamped, so values outside 0..1 extrapolate.
    constexpr Vec2 lerp(Vec2 to, double t) const { return {x + (to.x - x) * t, y + (to.y - y) * t}; }
    Vec2 limit_length(double max_len) const {
        const double l = length();
        return (l > max_len && l > 0.0) ? *this * (max_len / l) : *this;
    }
    Vec2 move_toward(Vec2 to, double delta) const {
        const Vec2 d = to - *this;
        const double l = d.length();
        // Returns the target itself once it is within reach, so repeated steps land on it exactly
        // instead of overshooting. From (0, 0) to (6, 8) by 5: length 10, result (3, 4).
        return (l <= delta || l == 0.0) ? to : *this + d / l * delta;
    }
    // Component of this vector perpendicular to the unit normal n.
    constexpr Vec2 slide(Vec2 n) const { return *this - n * dot(n); }
    constexpr Vec2 bounce(Vec2 n) const { return -reflect(n); }
    // Mirrors about the line along the unit normal n, and bounce() is its negation: (3, 4) with n
    // = (0, -1) has dot -4, reflects to (-3, 4) and bounces to (3, -4).
    constexpr Vec2 reflect(Vec2 n) const { return n * (2.0 * dot(n)) - *this; }
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }

    static Vec2 from_angle(double radians) { return {det_math::det_cos(radians), det_math::det_sin(radians)}; }
};

constexpr Vec2 operator*(double s, Vec2 v) { return v * s; }

}  // namespace zorps
