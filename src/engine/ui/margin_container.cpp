/*
 * Insets every visible child by four theme constants. The minimum size adds them to the largest
 * child minimum and the layout takes them off the container's own size, so both must read the same
 * four names.
 */
#include "engine/ui/margin_container.hpp"

#include <algorithm>

namespace zorps {

void MarginContainer::set_margins(double left, double top, double right, double bottom) {
    add_theme_constant_override("margin_left", left);
    add_theme_constant_override("margin_top", top);
    add_theme_constant_override("margin_right", right);
    add_theme_constant_override("margin_bottom", bottom);
}

Vec2 MarginContainer::get_minimum_size() const {
    return largest_child_minimum() + Vec2{get_theme_constant("margin_left") + get_theme_constant("margin_right"),
                                          get_theme_constant("margin_top") + get_theme_constant("margin_bottom")};
}

void MarginContainer::layout_children() {
    const double l = get_theme_constant("margin_left"), t = get_theme_constant("margin_top");
    const double r = get_theme_constant("margin_right"), b = get_theme_constant("margin_bottom");
    // Margins larger than the container leave a size of zero, never a negative one: width 30 with
    // margins 20 and 20 gives 0.
    const Rect2 inner{l, t, std::max(0.0, size().x - l - r), std::max(0.0, size().y - t - b)};
    for (Control* c : visible_control_children()) fit_child_in_rect(*c, inner);
}

}  // namespace zorps
