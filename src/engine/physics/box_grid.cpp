/*
 * Builds the index that the grid's queries read. Usable boxes are kept, their union is cut into
 * cells, and box indices go into one flat array where cell c owns the entries from _cell_start[c]
 * up to _cell_start[c + 1]. A box spanning several cells is listed in each, and per-query stamps
 * let the queries skip the repeats.
 */
#include "engine/physics/box_grid.hpp"

#include <algorithm>
#include <cmath>

namespace zorps::physics {

namespace {
// Keeps a stray huge box from allocating an enormous grid.
constexpr std::size_t MAX_CELLS = 1u << 20;
// Boxes reaching past this are dropped like non-finite ones: the grid's span must stay a finite
// real that halves into whole cell counts.
constexpr double MAX_COORD = 1.0e15;

bool usable(const Rect2& b) {
    auto within = [](double v) { return std::abs(v) <= MAX_COORD; };  // false for NaN too
    return within(b.position.x) && within(b.position.y) && within(b.size.x) && within(b.size.y) &&
           within(b.end().x) && within(b.end().y) && b.size.x >= 0.0 && b.size.y >= 0.0;
}
}

void BoxGrid::clear() {
    _boxes.clear();
    _cell_start.clear();
    _entries.clear();
    _stamp.clear();
    _bounds = {};
    _cols = _rows = 0;
}

void BoxGrid::build(std::vector<Rect2> boxes, double cell_size) {
    clear();
    // Dropping a box shifts those after it, so the indices given to callbacks refer to boxes(),
    // not to the list passed in.
    std::erase_if(boxes, [](const Rect2& b) { return !usable(b); });
    _boxes = std::move(boxes);
    if (_boxes.empty()) return;
    Vec2 lo = _boxes.front().position, hi = _boxes.front().end();
    for (const Rect2& b : _boxes) {
        lo = {std::min(lo.x, b.position.x), std::min(lo.y, b.position.y)};
        hi = {std::max(hi.x, b.end().x), std::max(hi.y, b.end().y)};
    }
    _bounds = {lo, hi - lo};
    _cell = cell_size > 0.0 ? cell_size : DEFAULT_CELL;
    // Counted in reals first: a huge box would overflow the conversion to a whole number.
    auto cols_rows = [&](double& c, double& r) {
        // The extra cell holds boxes that end exactly on the far edge: a span of 64 with cells of
        // 32 gives 3 columns, and x = 64 falls in column 2.
        c = std::floor((hi.x - lo.x) / _cell) + 1.0;
        r = std::floor((hi.y - lo.y) / _cell) + 1.0;
    };
    double cols = 0.0, rows = 0.0;
    cols_rows(cols, rows);
    while (cols * rows > static_cast<double>(MAX_CELLS)) {
        // A span of 100000 by 100000 with cells of 32 needs 3126 x 3126 cells; two doublings bring
        // it to 782 x 782, under the cap.
        _cell *= 2.0;
        cols_rows(cols, rows);
    }
    _cols = static_cast<std::size_t>(cols);
    _rows = static_cast<std::size_t>(rows);
    _inv_cell = 1.0 / _cell;
    _origin = lo;

    const std::size_t cells = _cols * _rows;
    _cell_start.assign(cells + 1, 0);
    // Counting pass, then prefix sums, then the filling pass.
    auto for_cells = [&](const Rect2& b, auto&& fn) {
        const std::size_t x0 = static_cast<std::size_t>((b.position.x - lo.x) * _inv_cell);
        const std::size_t y0 = static_cast<std::size_t>((b.position.y - lo.y) * _inv_cell);
        const std::size_t x1 = std::min(_cols - 1, static_cast<std::size_t>((b.end().x - lo.x) * _inv_cell));
        const std::size_t y1 = std::min(_rows - 1, static_cast<std::size_t>((b.end().y - lo.y) * _inv_cell));
        for (std::size_t y = y0; y <= y1; ++y)
            for (std::size_t x = x0; x <= x1; ++x) fn(y * _cols + x);
    };
    // Counts go one slot late so that the sums turn them into starts: counts 2, 0, 1 become 0, 2,
    // 2, 3.
    for (const Rect2& b : _boxes) for_cells(b, [&](std::size_t c) { ++_cell_start[c + 1]; });
    for (std::size_t c = 0; c < cells; ++c) _cell_start[c + 1] += _cell_start[c];
    _entries.resize(_cell_start[cells]);
    // A separate write position for each cell, so that filling leaves the starts intact.
    std::vector<std::uint32_t> fill(_cell_start.begin(), _cell_start.end() - 1);
    for (std::uint32_t i = 0; i < _boxes.size(); ++i)
        for_cells(_boxes[i], [&](std::size_t c) { _entries[fill[c]++] = i; });
    _stamp.assign(_boxes.size(), 0);
    _stamp_counter = 0;
}

bool BoxGrid::cell_range(const Rect2& area, int& cx0, int& cy0, int& cx1, int& cy1) const {
    if (!(area.position.x <= _bounds.end().x && area.end().x >= _bounds.position.x &&
          area.position.y <= _bounds.end().y && area.end().y >= _bounds.position.y))
        return false;
    auto cell_of = [&](double v, double o, std::size_t n) {
        const double c = std::floor((v - o) * _inv_cell);
        // Written as a negation so that NaN also lands in cell 0 and never reaches the conversion.
        if (!(c >= 0.0)) return 0;
        if (c >= static_cast<double>(n)) return static_cast<int>(n) - 1;
        return static_cast<int>(c);
    };
    cx0 = cell_of(area.position.x, _origin.x, _cols);
    cy0 = cell_of(area.position.y, _origin.y, _rows);
    cx1 = cell_of(area.end().x, _origin.x, _cols);
    cy1 = cell_of(area.end().y, _origin.y, _rows);
    return true;
}

std::uint32_t BoxGrid::next_stamp() const {
    // On wrapping to 0 the old marks are wiped, or a box stamped long ago could pass for visited.
    // Stamp 0 is never handed out, as it means unvisited.
    if (++_stamp_counter == 0) {
        std::fill(_stamp.begin(), _stamp.end(), 0);
        _stamp_counter = 1;
    }
    return _stamp_counter;
}

}  // namespace zorps::physics
