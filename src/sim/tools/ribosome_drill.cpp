/*
 * Cuts a shaft downward and drives the creature into it, one slice a tick. HeldDigTool decides
 * whether to dig; carve_step then lifts the terrain layer from the creature's mask, clears the
 * slice and moves the creature. _restore_creature puts the layer back.
 */
#include "sim/tools/ribosome_drill.hpp"

#include <algorithm>

#include "engine/core/rect2.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

RibosomeDrill::RibosomeDrill() : HeldDigTool("RibosomeDrill", FUEL, SELF_RUN) {}

void RibosomeDrill::_setup() {
    if (ZorpActor* z = zorp.get()) {
        z->reset_controls(true);
    }
    _start_self_run();
}

void RibosomeDrill::_pass_through_boxes(ZorpActor& z) {
    if (_boxes_lifted) return;
    _boxes_lifted = true;
    z.set_collision_mask(z.collision_mask() & ~PixelTerrain::COLLISION_LAYER);
}

void RibosomeDrill::_restore_creature(ZorpActor& creature) {
    if (!_boxes_lifted) return;
    _boxes_lifted = false;
    creature.set_collision_mask(creature.collision_mask() | PixelTerrain::COLLISION_LAYER);
}

void RibosomeDrill::carve_step(double dt) {
    ZorpActor* z = zorp.get();
    PixelTerrain* t = terrain.get();
    if (z == nullptr || t == nullptr) return;
    _pass_through_boxes(*z);
    const Vec2 p = z->global_position();
    // For a creature at (100, 200) this clears x 91 to 109 and y 210 to 238, before it is moved
    // down.
    t->carve_rect(Rect2{p.x - HALF_WIDTH, p.y + CUT_TOP, 2.0 * HALF_WIDTH, CUT_BOTTOM - CUT_TOP});
    z->velocity.y = SINK_VELOCITY;
    z->set_global_position(z->global_position() + Vec2{0.0, SINK_SPEED * dt});
    z->unstick_from_terrain();
    if (_sfx_cd <= 0.0) {
        _sfx_cd = 0.14;
        _sfx("shoot", _sfx_pitch(0.55, 0.7));
    }
    _follow_zorp(1.08);
}

void RibosomeDrill::physics_process(double dt) {
    if (_live_digger(dt) == nullptr || !_dig_this_tick(dt)) return;
    _digging = true;
    carve_step(dt);
    // Fuel is spent after the cut, so the tick that empties it still digs.
    _burn_fuel(dt);
}

}  // namespace zorps
