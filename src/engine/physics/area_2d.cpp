/*
 * Answers an area's overlap queries from the physics world it belongs to, keeping no list of its
 * own. Without a world the list is empty, so the yes-or-no queries built on it answer false.
 */
#include "engine/physics/area_2d.hpp"

#include <algorithm>

#include "engine/physics/physics_world.hpp"

namespace zorps {

Area2D::Area2D(std::string name) : CollisionObject2D(Kind::AREA, std::move(name)) {
    set_collision_layer(0);
}

std::vector<CollisionObject2D*> Area2D::get_overlapping_bodies() const {
    if (!physics_world()) return {};
    return physics_world()->overlaps_of(this);
}

bool Area2D::overlaps_body(const CollisionObject2D* body) const {
    const auto v = get_overlapping_bodies();
    return std::find(v.begin(), v.end(), body) != v.end();
}

bool Area2D::has_overlapping_bodies() const { return !get_overlapping_bodies().empty(); }

}  // namespace zorps
