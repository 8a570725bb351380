/*
 * Lays out each visible child centred at its minimum size; one larger than the container overhangs
 * it on both sides.
 */
#include "engine/ui/center_container.hpp"

#include <cmath>

namespace zorps {

void CenterContainer::layout_children() {
    for (Control* c : visible_control_children()) {
        const Vec2 m = c->combined_minimum_size();
        const Vec2 at{std::floor((size().x - m.x) * 0.5), std::floor((size().y - m.y) * 0.5)};
        fit_child_in_rect(*c, Rect2{at, m}, true, true);
    }
}

}  // namespace zorps
