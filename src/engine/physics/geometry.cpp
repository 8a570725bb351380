/*
 * Answers distance, sweep, ray and overlap questions for a point against a rounded box. The
 * Minkowski builders first move the mover's size into the obstacle, which leaves only the mover's
 * centre to test. signed_distance then decides starts that touch or lie inside, and enter_rounded
 * finds the first entry for starts outside, so that order matters.
 */
#include "engine/physics/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorps::physics {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Entering time of p + t*d into the box [lo, hi], t in [0, 1]; p is outside or on the boundary.
bool enter_box(Vec2 p, Vec2 d, Vec2 lo, Vec2 hi, double& t_out, Vec2& n_out) {
    double t_enter = -INF;
    double t_exit = INF;
    int axis = -1;
    const double pa[2] = {p.x, p.y};
    const double da[2] = {d.x, d.y};
    const double la[2] = {lo.x, lo.y};
    const double ha[2] = {hi.x, hi.y};
    for (int a = 0; a < 2; ++a) {
        // Parallel to this axis the point never crosses its faces, so it must already lie between
        // them.
        if (da[a] == 0.0) {
            if (pa[a] < la[a] || pa[a] > ha[a]) return false;
            continue;
        }
        double t1 = (la[a] - pa[a]) / da[a];
        double t2 = (ha[a] - pa[a]) / da[a];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > t_enter) {
            t_enter = t1;
            axis = a;
        }
        t_exit = std::min(t_exit, t2);
        if (t_enter > t_exit) return false;
    }
    // No axis means no movement; a negative time means the box was entered before the start or
    // lies behind it.
    if (axis < 0 || t_enter < 0.0 || t_enter > 1.0) return false;
    t_out = t_enter;
    n_out = axis == 0 ? Vec2{da[0] > 0.0 ? -1.0 : 1.0, 0.0} : Vec2{0.0, da[1] > 0.0 ? -1.0 : 1.0};
    return true;
}

bool enter_circle(Vec2 p, Vec2 d, Vec2 c, double r, double& t_out, Vec2& n_out) {
    const Vec2 f = p - c;
    const double a = d.dot(d);
    if (a == 0.0) return false;
    const double b = f.dot(d);
    const double cc = f.dot(f) - r * r;
    if (b >= 0.0 && cc > 0.0) return false;  // outside and moving away
    const double disc = b * b - a * cc;
    if (disc < 0.0) return false;
    // The smaller root is the entry. From (0, 0) along (10, 0) to a circle at (5, 0) of radius 1,
    // the roots give (50 - 10) / 100 = 0.4, so contact is at x = 4.
    const double t = std::max(0.0, (-b - std::sqrt(disc)) / a);
    if (t > 1.0) return false;
    t_out = t;
    n_out = (p + d * t - c) / r;
    return true;
}

// Entering time into rr grown to radius R, from a start outside it.
bool enter_rounded(Vec2 p, Vec2 d, const RoundedRect& rr, double R, double& t_out, Vec2& n_out) {
    double best = INF;
    Vec2 best_n;
    double t = 0.0;
    Vec2 n;
    // The grown shape is the union of a wide box, a tall box and four corner circles, so the
    // earliest entry into one of them is the entry into the whole. With R = 0 the first box is the
    // whole shape.
    if (enter_box(p, d, {rr.lo.x - R, rr.lo.y}, {rr.hi.x + R, rr.hi.y}, t, n) && t < best) {
        best = t;
        best_n = n;
    }
    if (R > 0.0) {
        if (enter_box(p, d, {rr.lo.x, rr.lo.y - R}, {rr.hi.x, rr.hi.y + R}, t, n) && t < best) {
            best = t;
            best_n = n;
        }
        const Vec2 corners[4] = {rr.lo, {rr.hi.x, rr.lo.y}, {rr.lo.x, rr.hi.y}, rr.hi};
        for (const Vec2& c : corners) {
            if (enter_circle(p, d, c, R, t, n) && t < best) {
                best = t;
                best_n = n;
            }
        }
    }
    if (best == INF) return false;
    t_out = best;
    n_out = best_n;
    return true;
}

}  // namespace

RoundedRect minkowski_box(const Rect2& box, Vec2 mover_core_half, double mover_radius) {
    // A box from (0, 0) to (10, 10) and a mover core half of (2, 3) give a core from (-2, -3) to
    // (12, 13).
    return {box.position - mover_core_half, box.end() + mover_core_half, mover_radius};
}

RoundedRect minkowski_shape(Vec2 center, Vec2 core_half, double radius, Vec2 mover_core_half,
                            double mover_radius) {
    const Vec2 h = core_half + mover_core_half;
    return {center - h, center + h, radius + mover_radius};
}

double signed_distance(Vec2 p, const RoundedRect& rr, Vec2* normal) {
    const Vec2 q{std::clamp(p.x, rr.lo.x, rr.hi.x), std::clamp(p.y, rr.lo.y, rr.hi.y)};
    const Vec2 off = p - q;
    const double len2 = off.length_squared();
    if (len2 > 0.0) {
        const double len = std::sqrt(len2);
        if (normal) *normal = off / len;
        return len - rr.radius;
    }
    // Inside the core: the nearest face decides.
    const double dl = p.x - rr.lo.x, dr = rr.hi.x - p.x, dt = p.y - rr.lo.y, db = rr.hi.y - p.y;
    // On equal distances the earlier face wins, in the order left, right, top, bottom. In a core
    // from (0, 0) to (10, 10) with radius 1, point (3, 5) gives -4 and the left normal.
    double m = dl;
    Vec2 n{-1.0, 0.0};
    if (dr < m) { m = dr; n = {1.0, 0.0}; }
    if (dt < m) { m = dt; n = {0.0, -1.0}; }
    if (db < m) { m = db; n = {0.0, 1.0}; }
    if (normal) *normal = n;
    return -m - rr.radius;
}

std::optional<SweepHit> sweep_point(Vec2 p, Vec2 d, const RoundedRect& rr, double grow) {
    Vec2 n;
    const double sd = signed_distance(p, rr, &n) - grow;
    // Settled before the sweep, because enter_rounded expects a start outside the shape.
    if (sd <= TOUCH_EPSILON) {
        if (d.dot(n) < 0.0) return SweepHit{0.0, n};
        return std::nullopt;
    }
    double t = 0.0;
    if (!enter_rounded(p, d, rr, rr.radius + grow, t, n)) return std::nullopt;
    return SweepHit{t, n};
}

std::optional<SweepHit> ray_cast(Vec2 p, Vec2 d, const RoundedRect& rr, bool hit_from_inside) {
    Vec2 n;
    const double sd = signed_distance(p, rr, &n);
    if (sd < 0.0) {
        if (hit_from_inside) return SweepHit{0.0, {}};
        return std::nullopt;
    }
    double t = 0.0;
    if (!enter_rounded(p, d, rr, rr.radius, t, n)) return std::nullopt;
    return SweepHit{t, n};
}

bool overlaps(const RoundedRect& minkowski_sum, Vec2 mover_center) {
    return signed_distance(mover_center, minkowski_sum) < 0.0;
}

}  // namespace zorps::physics
