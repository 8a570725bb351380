/*
 * Edits collect in a pending list, and the first read through grid() builds the index from it, so
 * several edits in a row cost one rebuild.
 */
#include "engine/physics/static_body_2d.hpp"

namespace zorps {

StaticBody2D::StaticBody2D(std::string name) : CollisionObject2D(Kind::STATIC, std::move(name)) {
    set_collision_layer(1);
    set_collision_mask(0);
}

void StaticBody2D::set_boxes(std::vector<Rect2> boxes) {
    _pending = std::move(boxes);
    _dirty = true;
}

void StaticBody2D::add_box(const Rect2& box) {
    if (!_dirty) {
        // The first edit after a build starts from the boxes already indexed.
        _pending = _grid.boxes();
        _dirty = true;
    }
    _pending.push_back(box);
}

void StaticBody2D::clear_boxes() {
    _pending.clear();
    _dirty = true;
}

const physics::BoxGrid& StaticBody2D::grid() const {
    if (_dirty) {
        _grid.build(std::move(_pending));
        _pending = {};
        _dirty = false;
    }
    return _grid;
}

}  // namespace zorps
