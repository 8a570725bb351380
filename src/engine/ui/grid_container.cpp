/*
 * Measures the visible children into column and row tracks, then places them from those tracks.
 * Minimum size and layout both go through measure(), so they agree on track sizes and on which
 * children count. Tracks are not kept between calls.
 */
#include "engine/ui/grid_container.hpp"

#include <algorithm>
#include <cmath>

namespace zorps {

// At least one column, because measure() divides by the count.
GridContainer::GridContainer(int columns, std::string name) : Container(std::move(name)), _columns(std::max(1, columns)) {}

void GridContainer::set_columns(int n) {
    _columns = std::max(1, n);
    queue_layout();
}

GridContainer::Tracks GridContainer::measure() const {
    const std::vector<Control*> kids = visible_control_children();
    Tracks t;
    const std::size_t cols = static_cast<std::size_t>(_columns);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows, and no children give 0.
    const std::size_t rows = (kids.size() + cols - 1) / cols;
    // Columns that would stay empty get no track, hence no gap: 2 children in a 5-column grid make
    // 2 widths.
    t.widths.assign(std::min(cols, kids.size()), 0.0);
    t.expand_w.assign(t.widths.size(), false);
    t.heights.assign(rows, 0.0);
    t.expand_h.assign(rows, false);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const std::size_t c = i % cols, r = i / cols;
        const Vec2 m = kids[i]->combined_minimum_size();
        t.widths[c] = std::max(t.widths[c], m.x);
        t.heights[r] = std::max(t.heights[r], m.y);
        if (kids[i]->size_flags_horizontal() & size_flags::EXPAND) t.expand_w[c] = true;
        if (kids[i]->size_flags_vertical() & size_flags::EXPAND) t.expand_h[r] = true;
    }
    return t;
}

Vec2 GridContainer::get_minimum_size() const {
    const Tracks t = measure();
    const double hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
    double w = 0.0, h = 0.0;
    for (double x : t.widths) w += x;
    for (double y : t.heights) h += y;
    // The test keeps the unsigned size() - 1 from wrapping on an empty grid. Widths 30, 50 and 20
    // with gaps of 4 make 108.
    if (t.widths.size() > 1) w += hs * static_cast<double>(t.widths.size() - 1);
    if (t.heights.size() > 1) h += vs * static_cast<double>(t.heights.size() - 1);
    return {w, h};
}

void GridContainer::layout_children() {
    const std::vector<Control*> kids = visible_control_children();
    if (kids.empty()) return;
    Tracks t = measure();
    const double hs = get_theme_constant("h_separation"), vs = get_theme_constant("v_separation");
    const Vec2 min = get_minimum_size();
    // Without spare room the tracks keep their minimum, even if they then run past the grid.
    auto spread = [](std::vector<double>& tracks, const std::vector<bool>& expand, double extra) {
        const auto n = std::count(expand.begin(), expand.end(), true);
        if (n == 0 || extra <= 0.0) return;
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (expand[i]) tracks[i] += extra / static_cast<double>(n);
    };
    // min already includes the gaps, so 30 units left over for two expanding columns add 15 to
    // both.
    spread(t.widths, t.expand_w, size().x - min.x);
    spread(t.heights, t.expand_h, size().y - min.y);
    const std::size_t cols = static_cast<std::size_t>(_columns);
    double y = 0.0;
    for (std::size_t r = 0; r < t.heights.size(); ++r) {
        double x = 0.0;
        for (std::size_t c = 0; c < t.widths.size(); ++c) {
            const std::size_t i = r * cols + c;
            if (i >= kids.size()) break;
            // Edges are rounded, not sizes, so a cell never reaches past the next cell or the grid.
            const double x0 = std::round(x), y0 = std::round(y);
            // Two columns 10.5 wide without a gap get edges 0, 11 and 21, so widths of 11 and 10.
            fit_child_in_rect(*kids[i], Rect2{x0, y0, std::round(x + t.widths[c]) - x0, std::round(y + t.heights[r]) - y0});
            x += t.widths[c] + hs;
        }
        y += t.heights[r] + vs;
    }
}

}  // namespace zorps
