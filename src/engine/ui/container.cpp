/*
 * Finds the size that holds any one visible child: 100 by 20 and 40 by 60 give 100 by 60.
 */
#include "engine/ui/container.hpp"

#include <algorithm>

namespace zorps {

Vec2 Container::largest_child_minimum() const {
    Vec2 m;
    for (Control* c : visible_control_children()) {
        const Vec2 cm = c->combined_minimum_size();
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return m;
}

}  // namespace zorps
