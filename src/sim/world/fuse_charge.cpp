/*
 * Counts a fuse down on the physics step and hands the blast to the host at the charge's own
 * position. configure() starts the wait by joining "fuses" but sets no position, so the caller
 * must place the node. With no controller left, the charge goes away without a blast.
 */
#include "sim/world/fuse_charge.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/world/world_host.hpp"

namespace zorps {

FuseCharge::FuseCharge(std::string name) : Node2D(std::move(name)) { set_z_index(DRAW_LAYER); }

void FuseCharge::configure(const WeaponRecord& definition, ZorpActor* placer, WorldHost* match_controller,
                           double fuse_seconds) {
    weapon = definition;
    source = placer;
    _host = match_controller;
    _host_node = match_controller != nullptr ? &match_controller->world_host_node() : nullptr;
    fuse = fuse_seconds;
    // The floor of 0.5 keeps draw() from dividing by zero on a fuse of no length.
    _total = std::max(0.5, fuse_seconds);
    add_to_group("fuses");
    queue_redraw();
}

void FuseCharge::physics_process(double dt) {
    if (_done) return;
    fuse -= dt;
    queue_redraw();
    if (fuse > 0.0) return;
    // Latched and out of the group before the blast, so code run by explode_at() no longer finds
    // this charge among the fuses.
    _done = true;
    remove_from_group("fuses");
    if (WorldHost* mc = controller()) mc->explode_at(global_position(), weapon, source.get());
    queue_free();
}

void FuseCharge::draw(Canvas& canvas) {
    const Rect2 stick{{-5.0, -14.0}, {10.0, 16.0}};
    canvas.draw_rect(stick, Color{0.75, 0.2, 0.15});
    canvas.draw_rect(stick, Color{0.2, 0.05, 0.05}, false, 1.5);
    const double s = -16.0 - (1.0 - std::clamp(fuse / _total, 0.0, 1.0)) * 6.0;
    canvas.draw_line({0.0, -14.0}, {0.0, s}, Color{0.9, 0.75, 0.3}, 1.5);
    const double ms = tree() ? static_cast<double>(tree()->now_msec()) : 0.0;
    canvas.draw_circle({0.0, s}, 2.2 + det_math::det_sin(0.03 * ms), Color{1.0, 0.55, 0.1});
}

}  // namespace zorps
