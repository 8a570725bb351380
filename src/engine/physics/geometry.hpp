#pragma once

#include <optional>

#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"

namespace zorps::physics {

// A box core [lo, hi] (possibly flat or a point) grown by a radius. Two axis-aligned rounded boxes
// sum (Minkowski) to another, so every shape pair reduces to a point against one of these.
struct RoundedRect {
    Vec2 lo;
    Vec2 hi;
    double radius = 0.0;
};

struct SweepHit {
    double t = 0.0;
    Vec2 normal;
};

// Tolerance, in world units, under which a point counts as touching a surface.
inline constexpr double TOUCH_EPSILON = 1e-9;

// Where the centre of a mover (core half size, radius) may not go because of a box obstacle.
RoundedRect minkowski_box(const Rect2& box, Vec2 mover_core_half, double mover_radius);
// The same for another rounded shape centred at `center`.
RoundedRect minkowski_shape(Vec2 center, Vec2 core_half, double radius, Vec2 mover_core_half,
                            double mover_radius);

// Distance from p to the boundary of rr, negative inside; `normal` gets the outward normal at the
// nearest boundary point (for a point inside the core, the nearest face's normal).
double signed_distance(Vec2 p, const RoundedRect& rr, Vec2* normal = nullptr);

// First contact of the moving point p + t*d, t in [0, 1], with rr grown by `grow`. A start on or
// inside the grown shape is a contact at t = 0 when d points inward and no contact otherwise, so a
// body resting at the margin neither sticks when it moves away nor sinks when it pushes in.
std::optional<SweepHit> sweep_point(Vec2 p, Vec2 d, const RoundedRect& rr, double grow = 0.0);

// Segment p + t*d, t in [0, 1], against rr. A start strictly inside gives no hit unless
// hit_from_inside, which answers t = 0 with a zero normal.
std::optional<SweepHit> ray_cast(Vec2 p, Vec2 d, const RoundedRect& rr, bool hit_from_inside = false);

// Whether two rounded shapes overlap (touching does not count).
bool overlaps(const RoundedRect& minkowski_sum, Vec2 mover_center);

}  // namespace zorps::physics
