#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"

namespace zorps::physics {

// A fixed set of axis-aligned boxes indexed by a uniform grid, built in one go (counting pass,
// prefix sums, filling pass) so that replacing thousands of boxes costs two linear passes.
// Queries visit each box at most once.
class BoxGrid {
public:
    static constexpr double DEFAULT_CELL = 32.0;

    void build(std::vector<Rect2> boxes, double cell_size = DEFAULT_CELL);
    void clear();

    const std::vector<Rect2>& boxes() const { return _boxes; }
    std::size_t size() const { return _boxes.size(); }
    bool empty() const { return _boxes.empty(); }
    // Union of all boxes (empty rect when there are none).
    const Rect2& bounds() const { return _bounds; }

    // Calls fn(index) for every box whose cells meet `area` (a superset of the boxes that meet it).
    template <typename Fn>
    void query(const Rect2& area, Fn&& fn) const {
        if (_boxes.empty()) return;
        int cx0, cy0, cx1, cy1;
        if (!cell_range(area, cx0, cy0, cx1, cy1)) return;
        const std::uint32_t stamp = next_stamp();
        for (int cy = cy0; cy <= cy1; ++cy) {
            for (int cx = cx0; cx <= cx1; ++cx) {
                const std::size_t c = static_cast<std::size_t>(cy) * _cols + static_cast<std::size_t>(cx);
                for (std::uint32_t k = _cell_start[c]; k < _cell_start[c + 1]; ++k) {
                    const std::uint32_t i = _entries[k];
                    if (_stamp[i] == stamp) continue;
                    _stamp[i] = stamp;
                    fn(i);
                }
            }
        }
    }

    // Walks the cells along the segment from -> to in order: visit(index) for the boxes of each
    // cell (each box once), then done(t_exit) with the segment parameter where the walk leaves that
    // cell; the walk stops when done answers true (a caller's best hit lies before that exit).
    template <typename Visit, typename Done>
    void walk_segment(Vec2 from, Vec2 to, Visit&& visit, Done&& done) const;

private:
    bool cell_range(const Rect2& area, int& cx0, int& cy0, int& cx1, int& cy1) const;
    std::uint32_t next_stamp() const;

    std::vector<Rect2> _boxes;
    std::vector<std::uint32_t> _cell_start;
    std::vector<std::uint32_t> _entries;
    mutable std::vector<std::uint32_t> _stamp;
    mutable std::uint32_t _stamp_counter = 0;
    Rect2 _bounds;
    Vec2 _origin;
    double _cell = DEFAULT_CELL;
    double _inv_cell = 1.0 / DEFAULT_CELL;
    std::size_t _cols = 0;
    std::size_t _rows = 0;
};

template <typename Visit, typename Done>
void BoxGrid::walk_segment(Vec2 from, Vec2 to, Visit&& visit, Done&& done) const {
    if (_boxes.empty()) return;
    // Clip the segment to the grid's bounds first.
    const Vec2 d = to - from;
    double t0 = 0.0, t1 = 1.0;
    const double lo[2] = {_origin.x, _origin.y};
    const double hi[2] = {_origin.x + _cell * static_cast<double>(_cols), _origin.y + _cell * static_cast<double>(_rows)};
    const double p[2] = {from.x, from.y};
    const double v[2] = {d.x, d.y};
    for (int a = 0; a < 2; ++a) {
        if (v[a] == 0.0) {
            if (p[a] < lo[a] || p[a] > hi[a]) return;
            continue;
        }
        double ta = (lo[a] - p[a]) / v[a];
        double tb = (hi[a] - p[a]) / v[a];
        if (ta > tb) std::swap(ta, tb);
        if (ta > t0) t0 = ta;
        if (tb < t1) t1 = tb;
        if (t0 > t1) return;
    }
    const Vec2 start = from + d * t0;
    auto clampi = [](long long v_, std::size_t n) {
        if (v_ < 0) return 0LL;
        if (v_ >= static_cast<long long>(n)) return static_cast<long long>(n) - 1;
        return v_;
    };
    long long cx = clampi(static_cast<long long>(std::floor((start.x - _origin.x) * _inv_cell)), _cols);
    long long cy = clampi(static_cast<long long>(std::floor((start.y - _origin.y) * _inv_cell)), _rows);
    const int step_x = d.x > 0.0 ? 1 : (d.x < 0.0 ? -1 : 0);
    const int step_y = d.y > 0.0 ? 1 : (d.y < 0.0 ? -1 : 0);
    constexpr double BIG = 1e300;
    const double dt_x = step_x != 0 ? _cell / std::abs(d.x) : BIG;
    const double dt_y = step_y != 0 ? _cell / std::abs(d.y) : BIG;
    double next_x = BIG, next_y = BIG;
    if (step_x != 0) {
        const double edge = _origin.x + _cell * static_cast<double>(cx + (step_x > 0 ? 1 : 0));
        next_x = (edge - from.x) / d.x;
    }
    if (step_y != 0) {
        const double edge = _origin.y + _cell * static_cast<double>(cy + (step_y > 0 ? 1 : 0));
        next_y = (edge - from.y) / d.y;
    }
    const std::uint32_t stamp = next_stamp();
    for (;;) {
        const double t_exit = std::min({next_x, next_y, t1});
        const std::size_t c = static_cast<std::size_t>(cy) * _cols + static_cast<std::size_t>(cx);
        for (std::uint32_t k = _cell_start[c]; k < _cell_start[c + 1]; ++k) {
            const std::uint32_t i = _entries[k];
            if (_stamp[i] == stamp) continue;
            _stamp[i] = stamp;
            visit(i);
        }
        if (done(t_exit) || t_exit >= t1) return;
        if (next_x < next_y) {
            cx += step_x;
            next_x += dt_x;
        } else {
            cy += step_y;
            next_y += dt_y;
        }
        if (cx < 0 || cy < 0 || cx >= static_cast<long long>(_cols) || cy >= static_cast<long long>(_rows)) return;
    }
}

}  // namespace zorps::physics
