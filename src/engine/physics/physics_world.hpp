#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/vec2.hpp"
#include "engine/physics/kinematic_collision_2d.hpp"
#include "engine/physics/shape_2d.hpp"
#include "engine/scene/tree_extension.hpp"

namespace zorps {

class Area2D;
class CollisionObject2D;
class SceneTree;
class StaticBody2D;

struct RayQuery {
    Vec2 from;
    Vec2 to;
    std::uint32_t collision_mask = 0xFFFFFFFFu;
    std::vector<const CollisionObject2D*> exclude;
    bool collide_with_bodies = true;
    bool collide_with_areas = false;
    // A ray that starts inside a shape hits it at its start (zero normal) instead of passing.
    bool hit_from_inside = false;
};

struct RayHit {
    Vec2 position;
    Vec2 normal;
    CollisionObject2D* collider = nullptr;
    int shape = -1;
};

struct MotionParameters {
    Vec2 from;
    Vec2 motion;
    double margin = 0.08;
    // Also report a contact that only freeing an overlap found (the motion itself was free).
    bool recovery_as_collision = false;
    std::vector<const CollisionObject2D*> exclude;
};

struct MotionResult {
    bool collided = false;
    KinematicCollision2D collision;  // travel and remainder are filled whether or not it collided
};

// The physics of one scene tree (an extension: `tree.extension<PhysicsWorld>()`). Collision
// objects register themselves while inside the tree. Static bodies keep their boxes in grids of
// their own; kinematic bodies and areas are few and tested directly. After every physics tick the
// world updates the areas' overlaps and raises their enter and exit signals.
class PhysicsWorld : public TreeExtension {
public:
    PhysicsWorld() = default;
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void add(CollisionObject2D* object);
    void remove(CollisionObject2D* object);
    std::size_t object_count() const { return _objects.size(); }

    void physics_step(SceneTree& tree, double dt) override;
    // Recomputes every area's overlaps and raises the signals (physics_step does this).
    void update_areas();

    // Nearest hit of the segment from -> to, or nothing.
    std::optional<RayHit> intersect_ray(const RayQuery& query) const;

    // Moves `body`'s shapes from `from` along `motion`: first frees it from overlaps, then sweeps
    // until the first contact, stopping `margin` short of it. Nothing is moved.
    MotionResult test_motion(const CollisionObject2D& body, const MotionParameters& params) const;

    // Bodies (not areas) whose shapes overlap `shape` placed at `origin`.
    std::vector<CollisionObject2D*> intersect_shape(const Shape2D& shape, Vec2 origin, std::uint32_t mask,
                                                    const std::vector<const CollisionObject2D*>& exclude = {}) const;

    // The bodies inside an area as of the last update, in the order they entered.
    std::vector<CollisionObject2D*> overlaps_of(const Area2D* area) const;

private:
    struct AreaState {
        Area2D* area;
        std::vector<CollisionObject2D*> inside;
    };

    bool overlaps_object(const Shape2D& shape, Vec2 center, const CollisionObject2D& other) const;

    std::vector<CollisionObject2D*> _objects;
    std::vector<StaticBody2D*> _statics;
    std::vector<CollisionObject2D*> _movers;
    std::vector<AreaState> _areas;
};

}  // namespace zorps
