/*
 * Counts down two clocks on the physics step, one for the patch's life and one for the next burn.
 * configure() supplies the place, duration, reach and random stream, and _burn() applies one
 * interval's damage to each creature in reach. Drawing only reads this state and the tree's clock.
 */
#include "sim/world/fire_patch.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps {

FirePatch::FirePatch(std::string name) : Node2D(std::move(name)) {}

void FirePatch::configure(Vec2 world_pos, RandomSource& rng, double burn_seconds, double patch_radius) {
    _rng = &rng;
    set_global_position(world_pos);
    lifetime = burn_seconds;
    radius = patch_radius;
    set_z_index(DRAW_LAYER);
    add_to_group("fire_patches");
    queue_redraw();
}

void FirePatch::physics_process(double dt) {
    lifetime -= dt;
    // Starts at zero, so the first physics tick already burns unless the patch has expired.
    _tick -= dt;
    queue_redraw();
    if (lifetime <= 0.0) {
        queue_free();
        return;
    }
    if (_tick > 0.0) return;
    _tick = BURN_INTERVAL;
    _burn();
}

void FirePatch::_burn() {
    SceneTree* st = tree();
    if (st == nullptr) return;
    const Vec2 centre = global_position();
    for (ZorpActor* z : st->nodes_in_group_as<ZorpActor>("zorps")) {
        if (!z->is_alive() || z->is_queued_for_deletion()) continue;
        const Vec2 torso = z->global_position() + Vec2{0.0, -ZorpActor::TORSO_HEIGHT};
        if (torso.distance_to(centre) > radius + REACH_MARGIN) continue;
        // Read before the damage, so a velocity change made there cannot affect the choice.
        // Negative y is upward: a creature already rising at 40 px/s or more is burned but gets no
        // new hop.
        const bool rising_fast = z->velocity.y <= -40.0;
        // With the default dps one burn deals 14 × 0.35 = 4.9.
        z->take_damage(dps * BURN_INTERVAL, nullptr);
        // Only a creature that hops takes a draw, so changing these conditions shifts the shared
        // stream.
        if (!rising_fast && z->is_alive() && _rng != nullptr) z->fire_hop({_rng->randf_range(-40.0, 40.0), -60.0});
    }
}

void FirePatch::draw(Canvas& canvas) {
    const double t = std::clamp(lifetime / 18.0, 0.15, 1.0);
    const double ms = tree() ? static_cast<double>(tree()->now_msec()) : 0.0;
    const double flicker = 0.85 + 0.15 * det_math::det_sin(0.02 * ms + global_position().x);
    canvas.draw_circle({}, radius * (0.55 + 0.2 * flicker), Color{1.0, 0.35, 0.05, 0.35 * t});
    canvas.draw_circle({0.0, -4.0}, radius * 0.35 * flicker, Color{1.0, 0.75, 0.15, 0.55 * t});
    const double spark_x = std::fmod(ms * 0.37 + global_position().x, 6.0) - 3.0;
    canvas.draw_circle({spark_x, -8.0}, 3.0 + flicker, Color{1.0, 0.9, 0.4, 0.7 * t});
}

}  // namespace zorps
