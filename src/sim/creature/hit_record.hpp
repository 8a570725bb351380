#pragma once

#include "engine/core/vec2.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class ZorpActor;

// One creature reached by an explosion: the damage asked of it (may be 0, never capped at its
// health) and the impulse it was given (also when the blast killed it and it was not pushed).
struct HitRecord {
    NodeRef<ZorpActor> zorp;
    double damage = 0.0;
    Vec2 knockback;
};

}  // namespace zorps
