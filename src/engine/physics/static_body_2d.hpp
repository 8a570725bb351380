#pragma once

#include <vector>

#include "engine/core/rect2.hpp"
#include "engine/physics/box_grid.hpp"
#include "engine/physics/collision_object_2d.hpp"

namespace zorps {

// An immovable body made of many axis-aligned boxes, given in the body's local frame (its global
// position is added, its rotation and scale are not). The boxes are indexed by a uniform grid, so
// replacing them all (the terrain does, every few frames while something digs) costs two linear
// passes. A static body detects nothing: its mask is 0 by default.
class StaticBody2D : public CollisionObject2D {
public:
    explicit StaticBody2D(std::string name = "StaticBody2D");

    void set_boxes(std::vector<Rect2> boxes);
    void add_box(const Rect2& box);
    void clear_boxes();
    std::size_t box_count() const { return grid().size(); }
    const std::vector<Rect2>& boxes() const { return grid().boxes(); }

    // The index over the boxes; built on first use after a change.
    const physics::BoxGrid& grid() const;

private:
    mutable physics::BoxGrid _grid;
    mutable std::vector<Rect2> _pending;
    mutable bool _dirty = false;
};

}  // namespace zorps
