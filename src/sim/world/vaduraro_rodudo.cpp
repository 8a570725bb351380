/*
 * Moves a falling body by hand on each physics tick and ends its fall in one explosion.
 * `configure` has to come first, since it supplies the host, the source, the damage and the
 * groups; each `physics_process` then moves, carves, crushes and looks for the bottom, in that
 * order. Creatures are found through the "zorps" group and compared by position, not by collision.
 * Damage and blasts run code elsewhere that may free nodes, so `_done` and the node references are
 * tested again after such calls.
 */
#include "sim/world/vaduraro_rodudo.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.hpp"
#include "engine/core/color.hpp"
#include "engine/core/random.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/weapon_record.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/world_host.hpp"

namespace zorps {

namespace {

constexpr Color STONE{0.55, 0.55, 0.58};
constexpr Color DARK_STONE{0.28, 0.28, 0.32};

// Copies the living members into a new list, so a death that changes the group does not disturb
// the caller's loop. The list owns nothing. Outside a tree it is empty.
std::vector<ZorpActor*> living_zorps(const SceneTree* tree) {
    std::vector<ZorpActor*> out;
    if (tree == nullptr) return out;
    for (ZorpActor* z : tree->nodes_in_group_as<ZorpActor>("zorps"))
        if (z->is_alive()) out.push_back(z);
    return out;
}

}  // namespace

VaduraroRodudo::VaduraroRodudo(std::string name) : Node2D(std::move(name)) {}

void VaduraroRodudo::configure(WorldHost* match_controller, ZorpActor* placer, const WeaponRecord& definition) {
    _host = match_controller;
    // WorldHost is not a node itself, so its node is tracked beside the raw pointer; `controller`
    // tests the node before it hands the pointer out.
    _host_node = match_controller != nullptr ? &match_controller->world_host_node() : nullptr;
    source = placer;
    // Zero or a negative value counts as missing: a record with 0 gives 95, one with 40 keeps 40.
    damage = definition.damage > 0.0 ? definition.damage : 95.0;
    blast_radius = definition.blast_radius > 0.0 ? definition.blast_radius : 70.0;
    velocity_y = START_SPEED;
    set_z_index(DRAW_LAYER);
    add_to_group("fuses");
    add_to_group("projectiles");
    queue_redraw();
}

void VaduraroRodudo::physics_process(double dt) {
    if (_done) return;
    // The speed rises before the move. From 120 it gains 1400 per second and reaches the cap of
    // 900 after about 0.56 s.
    velocity_y = std::min(TOP_SPEED, velocity_y + ACCELERATION * dt);
    const Vec2 from = global_position();
    const Vec2 to = from + Vec2{0.0, velocity_y * dt};
    set_global_position(to);
    _spin += 2.5 * dt;
    queue_redraw();

    WorldHost* host = controller();
    PixelTerrain* terrain = host != nullptr ? host->world_terrain() : nullptr;
    if (terrain != nullptr) {
        terrain->carve_circle(to, CARVE_RADIUS);
        // The second circle fills the shaft between two positions. At 900 px/s a tick of 0.05 s
        // covers 45 px, more than the two end radii of 22 together, and the middle circle closes
        // that gap.
        terrain->carve_circle((from + to) * 0.5, CARVE_MID_RADIUS);
    }
    // The position has already moved, so the old height is passed along to let the crush cover the
    // whole step.
    if (host != nullptr) _crush(from.y);

    // The carve and the crush may have ended the match under it.
    if (_done || is_queued_for_deletion()) return;
    // With no terrain the line is 900, so the blast comes at y 892. The floor at 2000 catches a
    // water line that lies deeper than 2008.
    const double water_y = terrain != nullptr ? terrain->water_line_y : NO_WATER_Y;
    const double y = global_position().y;
    if (y >= water_y - WATER_TRIGGER || y > SAFETY_FLOOR_Y) _detonate();
}

// Tests a point at each creature's torso against a box 28 px to either side and from 8 px above
// the old height to 20 px below the new one. A step from 300 to 315 reaches torsos between 292 and
// 335. No list of victims is kept, so a survivor still inside the box is hit again on the next
// tick.
void VaduraroRodudo::_crush(double from_y) {
    const Vec2 at = global_position();
    ZorpActor* dropper = source.get();
    const double crush = CRUSH_SHARE * damage;
    for (ZorpActor* z : living_zorps(tree())) {
        if (z == dropper) continue;
        const Vec2 torso = z->global_position() + Vec2{0.0, -ZorpActor::TORSO_HEIGHT};
        if (std::abs(torso.x - at.x) > CRUSH_HALF_WIDTH) continue;
        if (torso.y < from_y - CRUSH_ABOVE || torso.y > at.y + CRUSH_BELOW) continue;
        // A creature killed by an earlier one's death handling is passed over.
        NodeRef<ZorpActor> victim = z;
        if (!victim || !victim->is_alive()) continue;
        // Credit is noted before the damage, so it is already in place if this hit kills.
        if (WorldHost* host = controller(); host != nullptr && dropper != nullptr)
            host->note_attacker(z, dropper->team_id(), dropper);
        if (!victim) continue;
        z->take_damage(crush, source.get());
        if (!victim) continue;
        WorldHost* host = controller();
        if (host == nullptr) continue;
        // Positive y points down, so the hit presses the creature downward with a random sideways
        // part. The draw comes from the match's seeded stream: adding, dropping or reordering
        // draws changes later results.
        z->knockback({host->world_random().randf_range(-220.0, 220.0), 380.0});
        VFX::damage_number(&host->world_host_node(), z->global_position(), crush);
    }
}

void VaduraroRodudo::_detonate() {
    if (_done) return;
    // Set before the blast, so a call that comes back here during it returns at once.
    _done = true;
    const Vec2 at = global_position();
    if (WorldHost* host = controller()) {
        const double reach = PUSH_REACH * blast_radius;
        for (ZorpActor* z : living_zorps(tree())) {
            const Vec2 offset = z->global_position() - at;
            const double d = offset.length();
            // Very near the centre the direction means little and the division could be by zero,
            // so no push is given there.
            if (d <= 4.0 || d >= reach) continue;
            const Vec2 dir = offset / d;
            // The push fades linearly from 420 at the centre to 80 at the edge, plus 200 upward.
            // With a radius of 70 the reach is 154, and at 77 px the push is 250. The dropper is
            // pushed too, unlike in the crush.
            z->knockback(dir * (420.0 + (80.0 - 420.0) * d / reach) + Vec2{0.0, -200.0});
        }
        WeaponRecord blast;
        blast.id = "concrete_culture_idol";
        blast.damage = damage;
        blast.blast_radius = blast_radius;
        blast.cluster_count = 0;
        // The blast may free this node, so nothing of it is touched afterwards until the reference
        // has been tested. The host is looked up again for the same reason.
        NodeRef<VaduraroRodudo> self = this;
        host->explode_at(at, blast, source.get());
        if (!self) return;
        if (WorldHost* still = controller())
            if (CameraFX* cam = still->world_camera()) cam->shake(BLAST_SHAKE);
    }
    // The groups are left at once, without waiting for the queued removal.
    remove_from_group("fuses");
    remove_from_group("projectiles");
    queue_free();
}

// The spin grows by 2.5 per second and is scaled by 0.05, which turns the shape about 7 degrees
// per second.
void VaduraroRodudo::draw(Canvas& canvas) {
    // Turned about the idol's own origin by its spin.
    const double a = _spin * 0.05;
    const double c = det_math::det_cos(a), s = det_math::det_sin(a);
    auto turn = [&](Vec2 p) { return Vec2{p.x * c - p.y * s, p.x * s + p.y * c}; };
    auto quad = [&](Vec2 a0, Vec2 a1, Vec2 a2, Vec2 a3, Color col) {
        canvas.draw_polygon({turn(a0), turn(a1), turn(a2), turn(a3)}, col);
    };
    auto rect = [&](Vec2 corner, Vec2 size, Color col) {
        quad(corner, corner + Vec2{size.x, 0.0}, corner + size, corner + Vec2{0.0, size.y}, col);
    };
    quad({-28.0, -8.0}, {28.0, -8.0}, {22.0, 6.0}, {-22.0, 6.0}, STONE);
    rect({-14.0, 6.0}, {28.0, 26.0}, STONE);
    rect({-22.0, 28.0}, {44.0, 10.0}, DARK_STONE);
    rect({-10.0, -22.0}, {20.0, 16.0}, DARK_STONE);
    // Turning the centre is enough for a circle.
    canvas.draw_circle(turn({0.0, -28.0}), 8.0, STONE);
}

}  // namespace zorps
