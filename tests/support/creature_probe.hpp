#pragma once

#include "sim/creature/zorp_actor.hpp"

namespace zorps::testing {

// The tests' way to the creature's private state: a state no rule of the match would give it (a
// frozen creature, a dead one at full health) and the knock-back's flight clock. Match code never
// uses it.
struct CreatureProbe {
    static void set_state(ZorpActor& z, ZorpActor::State s) { z._state = s; }
    static double& knock_air_left(ZorpActor& z) { return z._knock_air_left; }
};

}  // namespace zorps::testing
