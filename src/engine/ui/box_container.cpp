/*
 * Lays out visible children in a row or column, with one code path serving both directions by
 * swapping the axes. The minimum size and the layout use the same children, separation and child
 * minimums, so they have to change together. The layout first settles each child's length, then
 * the starting offset, and last places the cells.
 */
#include "engine/ui/box_container.hpp"

#include <algorithm>
#include <cmath>

namespace zorps {

std::vector<std::string_view> BoxContainer::theme_types() const {
    if (_vertical) return {"VBoxContainer", "BoxContainer"};
    return {"HBoxContainer", "BoxContainer"};
}

Vec2 BoxContainer::get_minimum_size() const {
    const std::vector<Control*> kids = visible_control_children();
    const double sep = get_theme_constant("separation");
    double along = 0.0, across = 0.0;
    for (Control* c : kids) {
        const Vec2 m = c->combined_minimum_size();
        along += _vertical ? m.y : m.x;
        across = std::max(across, _vertical ? m.x : m.y);
    }
    // Gaps lie only between children: lengths 30 and 50 with a separation of 4 need 84.
    if (kids.size() > 1) along += sep * static_cast<double>(kids.size() - 1);
    return _vertical ? Vec2{across, along} : Vec2{along, across};
}

void BoxContainer::layout_children() {
    const std::vector<Control*> kids = visible_control_children();
    if (kids.empty()) return;
    const double sep = get_theme_constant("separation");
    const double total = _vertical ? size().y : size().x;
    const double cross = _vertical ? size().x : size().y;
    const std::size_t n = kids.size();

    std::vector<double> mins(n), sizes(n);
    std::vector<bool> expands(n), fixed(n, false);
    double fixed_sum = 0.0;
    bool any_expand = false;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 m = kids[i]->combined_minimum_size();
        mins[i] = _vertical ? m.y : m.x;
        const int flags = _vertical ? kids[i]->size_flags_vertical() : kids[i]->size_flags_horizontal();
        // A child with a zero ratio counts as fixed, so an expanding child always adds to the
        // ratio sum.
        expands[i] = (flags & size_flags::EXPAND) != 0 && kids[i]->stretch_ratio() > 0.0;
        any_expand = any_expand || expands[i];
        if (!expands[i]) {
            sizes[i] = mins[i];
            fixed_sum += mins[i];
        }
    }
    const double room = total - sep * static_cast<double>(n - 1);
    if (any_expand) {
        // An expanding child whose share falls under its minimum takes its minimum and leaves
        // the share; the rest divide again.
        double space = room - fixed_sum;
        // With 100 to share, equal ratios and minimums of 10 and 70, the first pass offers 50
        // each. The second child is pinned at 70, and the restart overwrites the first one's 50
        // with 30. Each restart pins one more child, so the loop ends.
        for (bool again = true; again;) {
            again = false;
            double ratio_sum = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                if (expands[i] && !fixed[i]) ratio_sum += kids[i]->stretch_ratio();
            // All expanding children are pinned, so there is no ratio left to divide by.
            if (ratio_sum <= 0.0) break;
            for (std::size_t i = 0; i < n; ++i) {
                if (!expands[i] || fixed[i]) continue;
                const double share = space * kids[i]->stretch_ratio() / ratio_sum;
                if (share < mins[i]) {
                    fixed[i] = true;
                    sizes[i] = mins[i];
                    space -= mins[i];
                    again = true;
                    break;
                }
                sizes[i] = share;
            }
        }
    }
    double used = 0.0;
    for (double s : sizes) used += s;
    double at = 0.0;
    const double slack = room - used;
    // Alignment matters only when no child expands. If the children need more than the room, the
    // row starts at 0 and runs past the far end.
    if (!any_expand && slack > 0.0) {
        if (_align == Alignment::CENTER) at = std::floor(slack * 0.5);
        else if (_align == Alignment::END) at = slack;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Whole units along the row, so neighbours never overlap or leave hairline gaps.
        const double start = std::round(at);
        const double end = std::round(at + sizes[i]);
        const Rect2 cell = _vertical ? Rect2{0.0, start, cross, end - start} : Rect2{start, 0.0, end - start, cross};
        fit_child_in_rect(*kids[i], cell, !_vertical, _vertical);
        // The position stays unrounded so that errors do not add up: three thirds of 100 without
        // separation get edges 0, 33, 67 and 100.
        at += sizes[i] + sep;
    }
}

}  // namespace zorps
