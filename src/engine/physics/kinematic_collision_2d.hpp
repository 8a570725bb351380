#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.hpp"
#include "engine/core/vec2.hpp"

namespace zorps {

class CollisionObject2D;

// One contact of a motion test, move_and_collide or a step of move_and_slide.
struct KinematicCollision2D {
    // Where the bodies touch, on the collider's surface.
    Vec2 position;
    // Outward normal of the collider at the contact (pointing back at the mover).
    Vec2 normal;
    CollisionObject2D* collider = nullptr;
    // Box index for a static body, shape index otherwise.
    int collider_shape = -1;
    // How far the mover actually moved, and the part of the motion it did not make.
    Vec2 travel;
    Vec2 remainder;
    // Penetration depth when the contact came from freeing an overlapping body.
    double depth = 0.0;

    // Angle between the normal and `up`, in radians.
    double get_angle(Vec2 up = {0.0, -1.0}) const {
        return det_math::det_acos(std::clamp(normal.dot(up), -1.0, 1.0));
    }
};

}  // namespace zorps
