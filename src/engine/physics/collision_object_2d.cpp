/*
 * Ties collision nodes to the PhysicsWorld of their tree and edits single layer and mask bits.
 * Entering registers the object before the subclass hook runs, and leaving runs the hook before
 * unregistering.
 */
#include "engine/physics/collision_object_2d.hpp"

#include "engine/physics/physics_world.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {
std::uint32_t layer_bit(int layer_number) {
    // A number outside 1 to 32 gives no bit, so getters answer false and setters change nothing.
    if (layer_number < 1 || layer_number > 32) return 0;
    return 1u << (layer_number - 1);
}
}  // namespace

CollisionObject2D::CollisionObject2D(Kind kind, std::string name) : Node2D(std::move(name)), _kind(kind) {}

CollisionObject2D::~CollisionObject2D() {
    // The world keeps raw pointers, so they must go before the object does.
    if (_world) _world->remove(this);
}

bool CollisionObject2D::collision_layer_value(int n) const { return (_layer & layer_bit(n)) != 0; }
void CollisionObject2D::set_collision_layer_value(int n, bool on) {
    _layer = on ? (_layer | layer_bit(n)) : (_layer & ~layer_bit(n));
}
bool CollisionObject2D::collision_mask_value(int n) const { return (_mask & layer_bit(n)) != 0; }
void CollisionObject2D::set_collision_mask_value(int n, bool on) {
    _mask = on ? (_mask | layer_bit(n)) : (_mask & ~layer_bit(n));
}

void CollisionObject2D::enter_tree() {
    tree()->extension<PhysicsWorld>().add(this);
    entered_physics();
}

void CollisionObject2D::exit_tree() {
    exiting_physics();
    if (_world) _world->remove(this);
}

}  // namespace zorps
