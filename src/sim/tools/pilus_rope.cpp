/*
 * Fires a rope, then holds the creature inside a circle around the point it hit. shoot looks for
 * terrain pixels first and collision shapes second, and on a hit sets anchor, rope_length and
 * attached, which physics_process and draw work from. A tick handles the fire press, then reeling,
 * then the rope limit, and adds the swing last, so the limit sees the new length at once. Setup,
 * hit and detach share _grace to space out presses.
 */
#include "sim/tools/pilus_rope.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/physics/physics_world.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

namespace {
constexpr Color ROPE_COLOR{0.86, 0.78, 0.55, 1.0};
constexpr Color ANCHOR_COLOR{0.95, 0.9, 0.7, 1.0};
constexpr Color GUIDE_COLOR{0.9, 0.9, 0.8, 0.28};
constexpr double GUIDE_LENGTH = 80.0;
}  // namespace

PilusRope::PilusRope() : ZorpTool("PilusRope") {}

void PilusRope::_setup() {
    if (ZorpActor* z = zorp.get()) {
        z->reset_controls(true);
    }
    // Set before the shot, because a hit replaces it with the shorter HIT_GRACE, while a miss
    // leaves the 0.25 s standing.
    _grace = SETUP_GRACE;
    _banner("ROPE SHOT", 0.8);
    shoot();
}

void PilusRope::_restore_creature(ZorpActor& creature) { creature.leave_mode(ZorpActor::Mode::ROPE); }

bool PilusRope::shoot() {
    ZorpActor* z = _live_zorp();
    if (z == nullptr) return false;
    const Vec2 dir = z->get_aim_dir();
    const Vec2 start = z->get_muzzle_position() + dir * SHOT_START;

    std::optional<Vec2> hit;
    if (const PixelTerrain* t = terrain.get()) {
        // A reach of 260 in steps of 3 gives 86 samples, the last one 258 from start.
        const int samples = static_cast<int>(std::floor(_shoot_reach / SHOT_STEP));
        for (int i = 1; i <= samples && !hit; ++i) {
            const Vec2 p = start + dir * (SHOT_STEP * i);
            if (t->is_solid(p)) hit = p;
        }
    }
    if (!hit) {
        if (const SceneTree* st = tree())
            if (const PhysicsWorld* world = st->find_extension<PhysicsWorld>()) {
                RayQuery q;
                q.from = start;
                q.to = start + dir * _shoot_reach;
                q.collision_mask = PixelTerrain::COLLISION_LAYER;
                q.exclude = {z};
                if (const std::optional<RayHit> r = world->intersect_ray(q)) hit = r->position;
            }
    }
    if (!hit) {
        _banner("ROPE MISS", 0.7);
        _sfx("ui_click", 0.7);
        queue_redraw();
        return false;
    }

    anchor = *hit;
    attached = true;
    z->enter_mode(ZorpActor::Mode::ROPE);
    // An anchor nearer than 36 still gets a rope of 36, which hangs slack until the creature moves
    // out that far.
    rope_length = std::clamp(z->global_position().distance_to(anchor), ROPE_MIN, ROPE_MAX);
    _grace = HIT_GRACE;
    // From the ground the creature is given an upward hop: a vertical speed of 0 becomes -90,
    // while -150 is kept.
    if (z->is_on_floor() || z->pixel_grounded()) z->velocity.y = std::min(z->velocity.y, HOP_SPEED);
    _banner(SWING_BANNER, 1.35);
    _sfx("shoot", 1.15);
    queue_redraw();
    return true;
}

void PilusRope::detach() {
    attached = false;
    if (ZorpActor* z = zorp.get()) z->leave_mode(ZorpActor::Mode::ROPE);
    _grace = DETACH_GRACE;
    _banner("AIM · TAP FIRE", 0.7);
    queue_redraw();
}

double PilusRope::_reel_axis(const ZorpActor& z) const {
    const PlayerIntent& in = z.intent();
    return (in.aim_up ? 1.0 : 0.0) - (in.aim_down ? 1.0 : 0.0);
}

void PilusRope::physics_process(double dt) {
    // A press during the grace is spent, not kept for later.
    if (!is_finished() && _intent().fire_pressed && _grace <= 0.0) {
        if (attached) detach();
        else shoot();
    }
    _grace = std::max(0.0, _grace - dt);
    queue_redraw();
    ZorpActor* z = _live_zorp();
    if (!attached || z == nullptr) return;
    z->enter_mode(ZorpActor::Mode::ROPE);

    const double reel = _reel_axis(*z);
    if (std::abs(reel) > 0.01) rope_length = std::clamp(rope_length - reel * REEL_SPEED * dt, ROPE_MIN, ROPE_MAX);

    const Vec2 offset = z->global_position() - anchor;
    const double d = offset.length();
    if (d < 0.001) return;
    const Vec2 r = offset / d;

    // Only the outward part of the velocity is removed, which keeps the swing's speed: with r at
    // (0, 1), a velocity of (30, 40) becomes (30, 0).
    auto hold_on_circle = [&]() {
        z->set_global_position(anchor + r * rope_length);
        const double outward = z->velocity.dot(r);
        if (outward > 0.0) z->velocity -= r * outward;
    };
    // Reeling in counts as taut up to 2 units short of the rope's end, and adds 121 units of
    // inward speed per second. Without reeling, a creature inside the circle is on a slack rope
    // and isn't held.
    if (reel > 0.01 && d > rope_length - 2.0) {
        hold_on_circle();
        z->velocity -= r * (REEL_SPEED * REEL_PULL * reel * dt);
    } else if (d > rope_length) {
        hold_on_circle();
    }

    const double axis = std::clamp(z->read_move_axis(), -1.0, 1.0);
    if (std::abs(axis) > 0.01) {
        // A quarter turn clockwise on screen (y down): moving right drives the creature clockwise.
        const Vec2 t{-r.y, r.x};
        z->velocity += t * (axis * SWING_ACCEL * dt);
    }
}

void PilusRope::draw(Canvas& canvas) {
    const ZorpActor* z = zorp.get();
    if (z == nullptr || !z->is_alive()) return;
    const Vec2 origin = global_position();
    const Vec2 muzzle = z->get_muzzle_position() - origin;
    if (attached) {
        canvas.draw_line(muzzle, anchor - origin, ROPE_COLOR, 2.0, true);
        canvas.draw_circle(anchor - origin, 4.0, ANCHOR_COLOR, 16, true);
    } else {
        canvas.draw_line(muzzle, muzzle + z->get_aim_dir() * GUIDE_LENGTH, GUIDE_COLOR, 1.5, true);
    }
}

}  // namespace zorps
