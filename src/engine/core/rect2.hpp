/*
 * Does rectangle arithmetic in two forms, doubles for geometry and ints for pixel regions. Both
 * store a corner and a size and work out the far edges when needed, so merging and clipping take
 * the min and max of edges and turn them back into a size. Far edges are exclusive in point tests.
 */
#pragma once

#include <algorithm>

#include "engine/core/vec2.hpp"

namespace zorps {

// Axis-aligned rectangle: position is the top-left corner, size is non-negative for a proper rect.
struct Rect2 {
    Vec2 position;
    Vec2 size;

    constexpr Rect2() = default;
    constexpr Rect2(Vec2 pos, Vec2 sz) : position(pos), size(sz) {}
    constexpr Rect2(double x, double y, double w, double h) : position(x, y), size(w, h) {}

    constexpr Vec2 end() const { return position + size; }
    constexpr Vec2 center() const { return position + size * 0.5; }
    constexpr double area() const { return size.x * size.y; }
    // Tests each side, since area() alone would mislead: a size of (-2, -3) multiplies to 6.
    constexpr bool has_area() const { return size.x > 0.0 && size.y > 0.0; }
    constexpr bool operator==(const Rect2&) const = default;

    // Half-open: the end edges are outside.
    constexpr bool has_point(Vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    // Strict on every side, so rects that only share an edge do not intersect: 0..10 and 10..20
    // fail at 10 < 10.
    constexpr bool intersects(const Rect2& o) const {
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    constexpr bool encloses(const Rect2& o) const {
        return o.position.x >= position.x && o.position.y >= position.y &&
               o.position.x + o.size.x <= position.x + size.x &&
               o.position.y + o.size.y <= position.y + size.y;
    }
    Rect2 merge(const Rect2& o) const {
        const Vec2 lo{std::min(position.x, o.position.x), std::min(position.y, o.position.y)};
        const Vec2 hi{std::max(end().x, o.end().x), std::max(end().y, o.end().y)};
        return {lo, hi - lo};
    }
    // Empty (zero size at the overlap start) when they do not overlap.
    Rect2 intersection(const Rect2& o) const {
        const Vec2 lo{std::max(position.x, o.position.x), std::max(position.y, o.position.y)};
        const Vec2 hi{std::min(end().x, o.end().x), std::min(end().y, o.end().y)};
        if (hi.x <= lo.x || hi.y <= lo.y) return {lo, {}};
        return {lo, hi - lo};
    }
    // p becomes an edge, not an inside point: (0, 0, 10, 10) expanded to (15, 5) is (0, 0, 15,
    // 10), where has_point(p) is still false.
    Rect2 expand(Vec2 p) const {
        const Vec2 lo{std::min(position.x, p.x), std::min(position.y, p.y)};
        const Vec2 hi{std::max(end().x, p.x), std::max(end().y, p.y)};
        return {lo, hi - lo};
    }
    // A negative value shrinks, and beyond half a side it turns the size negative: 10 grown by -6
    // gives -2.
    constexpr Rect2 grow(double by) const {
        return {position - Vec2{by, by}, size + Vec2{by * 2.0, by * 2.0}};
    }
};

// Integer rectangle for pixel regions (dirty rectangles, image blits).
struct Rect2i {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    constexpr bool empty() const { return w <= 0 || h <= 0; }
    constexpr int end_x() const { return x + w; }
    constexpr int end_y() const { return y + h; }
    constexpr bool operator==(const Rect2i&) const = default;
    constexpr bool has_point(int px, int py) const {
        return px >= x && py >= y && px < x + w && py < y + h;
    }
    // Union; an empty rect contributes nothing.
    Rect2i merge(const Rect2i& o) const {
        // Without these early returns a default rect would drag the union to (0, 0); with them it
        // can be the start value when gathering regions.
        if (empty()) return o;
        if (o.empty()) return *this;
        const int lx = std::min(x, o.x), ly = std::min(y, o.y);
        const int hx = std::max(end_x(), o.end_x()), hy = std::max(end_y(), o.end_y());
        return {lx, ly, hx - lx, hy - ly};
    }
    Rect2i intersection(const Rect2i& o) const {
        const int lx = std::max(x, o.x), ly = std::max(y, o.y);
        const int hx = std::min(end_x(), o.end_x()), hy = std::min(end_y(), o.end_y());
        // A shared edge also counts as no overlap. Unlike Rect2, the overlap start is not kept.
        if (hx <= lx || hy <= ly) return {};
        return {lx, ly, hx - lx, hy - ly};
    }
};

}  // namespace zorps
