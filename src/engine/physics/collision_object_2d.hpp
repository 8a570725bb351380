#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/shape_2d.hpp"
#include "engine/scene/node2d.hpp"

namespace zorps {

class PhysicsWorld;

// Base of every node that takes part in collision: a static body, a kinematic body or an overlap
// area. It joins the physics world of its tree while it is inside one. Layers and masks are bit
// values: a mover collides with (an area detects) objects whose layer meets its mask.
//
// enter_tree and exit_tree are final so that a subclass cannot forget to register; use ready()
// or the entered_physics()/exiting_physics() hooks instead.
class CollisionObject2D : public Node2D {
public:
    enum class Kind : unsigned char { STATIC, KINEMATIC, AREA };

    ~CollisionObject2D() override;

    Kind kind() const { return _kind; }

    std::uint32_t collision_layer() const { return _layer; }
    void set_collision_layer(std::uint32_t bits) { _layer = bits; }
    std::uint32_t collision_mask() const { return _mask; }
    void set_collision_mask(std::uint32_t bits) { _mask = bits; }
    // Layer numbers count from 1 (layer 1 is bit value 1, layer 4 is bit value 8).
    bool collision_layer_value(int layer_number) const;
    void set_collision_layer_value(int layer_number, bool on);
    bool collision_mask_value(int layer_number) const;
    void set_collision_mask_value(int layer_number, bool on);

    // Shapes of kinematic bodies and areas (a static body holds boxes of its own).
    const std::vector<Shape2D>& shapes() const { return _shapes; }
    void add_shape(const Shape2D& s) { _shapes.push_back(s); }
    void set_shapes(std::vector<Shape2D> s) { _shapes = std::move(s); }
    void clear_shapes() { _shapes.clear(); }
    // A disabled object is skipped by every query and test.
    bool collision_disabled() const { return _disabled; }
    void set_collision_disabled(bool d) { _disabled = d; }

    // The world this object is registered with, null outside a tree.
    PhysicsWorld* physics_world() const { return _world; }

    void enter_tree() final;
    void exit_tree() final;

protected:
    CollisionObject2D(Kind kind, std::string name);
    virtual void entered_physics() {}
    virtual void exiting_physics() {}

private:
    friend class PhysicsWorld;

    std::vector<Shape2D> _shapes;
    PhysicsWorld* _world = nullptr;
    std::uint32_t _layer = 1;
    std::uint32_t _mask = 1;
    Kind _kind;
    bool _disabled = false;
};

}  // namespace zorps
