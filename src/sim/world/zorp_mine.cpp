/*
 * Takes a mine through falling, settling, arming and exploding. `configure` must run before the
 * node enters the tree, because `ready` reads `_armed` to choose the group and the way the trigger
 * is switched on. Settling and arming are separate states: a mine can arm in mid-air, and it
 * leaves "fuses" only when both hold. A push or lost ground sends it back to falling, armed or
 * not. Every explosion goes through `detonate`, and `_exploded` turns later calls into no-ops.
 */
#include "sim/world/zorp_mine.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.hpp"
#include "engine/physics/area_2d.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/world/below_world.hpp"
#include "sim/world/world_host.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

namespace {

constexpr Color ARMED_BODY{0.16, 0.32, 0.16};
constexpr Color ARMING_BODY{0.45, 0.38, 0.25};
constexpr Color SPIKE{0.2, 0.2, 0.18};
constexpr Color AMBER{1.0, 0.7, 0.15};
constexpr Color RED_LIGHT{1.0, 0.15, 0.1};
// The lamp is lit for the first 0.12 s of each 0.9 s cycle.
constexpr double BLINK_PERIOD = 0.9;
constexpr double BLINK_LIT = 0.12;

}  // namespace

ZorpMine::ZorpMine(std::string name) : CharacterBody2D(std::move(name)) {
    motion_mode = MotionMode::FLOATING;
    set_collision_layer(COLLISION_LAYER);
    set_collision_mask(COLLISION_MASK);
}

// A blast of 50 gives 20; one of 30 would give 12 and is raised to 16, and from 70 upward the
// result stays at 28.
double ZorpMine::chain_radius(double blast_radius) {
    return std::clamp(CHAIN_RADIUS_FACTOR * blast_radius, CHAIN_RADIUS_MIN, CHAIN_RADIUS_MAX);
}

void ZorpMine::configure(const WeaponRecord& definition, ZorpActor* placer, WorldHost* match_controller,
                         PixelTerrain* pixel_terrain, Vec2 initial_velocity, bool prearmed) {
    weapon = definition;
    source = placer;
    // The team is copied, so the grace for it still works once the placer is gone. Without a
    // placer it is -1.
    owner_team_id = placer != nullptr ? placer->team_id() : -1;
    _host = match_controller;
    _host_node = match_controller != nullptr ? &match_controller->world_host_node() : nullptr;
    terrain = pixel_terrain;
    velocity = initial_velocity;
    // A prearmed mine drops any initial velocity. It counts as settled, but the regular support
    // check still lets it fall if there is no ground under it.
    if (prearmed) {
        _settled = true;
        _armed = true;
        _arm_left = 0.0;
        _owner_grace_left = 0.0;
        velocity = {};
    }
}

void ZorpMine::ready() {
    clear_shapes();
    add_shape(Shape2D::circle(BODY_RADIUS));
    set_z_index(DRAW_LAYER);
    auto trigger = std::make_unique<Area2D>("Trigger");
    trigger->add_shape(Shape2D::circle(TRIGGER_RADIUS));
    // On no layer itself, the trigger only looks for bodies in its mask, and monitoring stays off
    // until the mine is armed.
    trigger->set_collision_layer(0);
    trigger->set_collision_mask(TRIGGER_MASK);
    trigger->set_monitoring(false);
    _trigger = add_child(std::move(trigger));
    _trigger->body_entered.connect(handle(), [this](CollisionObject2D* body) { _on_body_entered(body); });
    add_to_group("mines");
    if (!_armed) {
        _join_fuses();
    } else if (SceneTree* st = tree()) {
        // A mine that starts armed never passes through `_arm`, so its trigger is switched on
        // here.
        st->call_deferred(*this, [this] {
            if (_trigger != nullptr) _trigger->set_monitoring(true);
        });
    }
}

bool ZorpMine::is_live() const { return !_exploded && is_inside_tree() && !is_queued_for_deletion(); }

// Unlike membership in "fuses", this ignores the arming delay: a mine resting while it arms is not
// busy.
bool ZorpMine::is_physically_busy() const { return is_live() && (!_settled || velocity.length() > 24.0); }

void ZorpMine::_join_fuses() {
    if (!is_in_group("fuses")) add_to_group("fuses");
}

void ZorpMine::_leave_fuses() {
    if (is_in_group("fuses")) remove_from_group("fuses");
}

void ZorpMine::physics_process(double dt) {
    if (_exploded) return;
    ++_frame;
    _owner_grace_left = std::max(0.0, _owner_grace_left - dt);
    _support_cooldown = std::max(0.0, _support_cooldown - dt);
    // Ground is probed at intervals and not on each tick. If it is gone, `_settled` is cleared and
    // the fall starts in this same tick.
    if (_settled && _support_cooldown <= 0.0) {
        _support_cooldown = SUPPORT_INTERVAL;
        check_support();
    }
    if (!_settled) {
        _fall(dt);
        // The fall can end in a detonation below the world, after which no timer or lamp matters.
        if (_exploded) return;
    }
    if (!_armed) {
        // The delay also runs down while the mine is falling.
        _arm_left -= dt;
        if (_arm_left <= 0.0) {
            _arm();
        } else {
            // Redrawing on every fourth tick is enough to show the growing arming light.
            if (_frame % 4 == 0) queue_redraw();
            return;
        }
    }
    _blink += dt;
    const bool lit = std::fmod(_blink, BLINK_PERIOD) < BLINK_LIT;
    // Once armed, only a change of the lamp asks for a redraw here.
    if (lit != _blink_lit) {
        _blink_lit = lit;
        queue_redraw();
    }
}

void ZorpMine::_fall(double dt) {
    velocity.y += GRAVITY * dt;
    // Sideways speed fades by 55 per second and is held at zero, so the drag cannot reverse it.
    velocity.x = velocity.x > 0.0 ? std::max(0.0, velocity.x - 55.0 * dt) : std::min(0.0, velocity.x + 55.0 * dt);
    // Read before the slide. A ceiling hit cancels the upward speed, and a later test would take
    // that for landing.
    const bool moving_down_or_level = velocity.y >= 0.0;
    const bool touched = move_and_slide(dt);
    // The slide stops the body but leaves its velocity alone: what ran into the ground is lost.
    for (int i = 0; i < get_slide_collision_count(); ++i) {
        const Vec2 n = get_slide_collision(i).normal;
        // Only motion into the surface is removed: (30, 200) against a floor normal of (0, -1)
        // becomes (30, 0), while motion away from it is kept.
        if (velocity.dot(n) < 0.0) velocity = velocity.slide(n);
    }
    const PixelTerrain* t = terrain.get();
    bool grounded = false;
    // The probe lies 1 px beyond the body radius of 7, so ground counts even when the slide
    // reported no contact.
    if (t != nullptr && t->is_solid(global_position() + Vec2{0.0, 8.0})) {
        grounded = true;
        // Lifts a sunken mine pixel by pixel, at most ten per tick, until the point 2 px under its
        // centre is free.
        for (int i = 0; i < 10 && t->is_solid(global_position() + Vec2{0.0, 2.0}); ++i)
            set_global_position(global_position() + Vec2{0.0, -1.0});
    } else if (touched && moving_down_or_level) {
        grounded = true;
    }
    // A faster mine keeps sliding. One that settles before it is armed stays in "fuses" until
    // `_arm` takes it out.
    if (grounded && velocity.length() < 60.0) {
        velocity = {};
        _settled = true;
        if (_armed) _leave_fuses();
    }
    if (global_position().y > fall_out_y(terrain.get(), FALL_OUT_Y)) detonate(nullptr);
}

void ZorpMine::_arm() {
    _armed = true;
    if (_trigger != nullptr) _trigger->set_monitoring(true);
    if (_settled) _leave_fuses();
    queue_redraw();
}

void ZorpMine::_on_body_entered(CollisionObject2D* body) {
    if (_exploded || !_armed) return;
    auto* z = dynamic_cast<ZorpActor*>(body);
    if (z == nullptr || !z->is_alive()) return;
    // The grace lasts 2.2 s and arming takes 1.15 s, so the placer's team gets about 1.05 s longer
    // than others.
    if (_owner_grace_left > 0.0 && z->team_id() == owner_team_id) return;
    detonate(z);
}

// Three zones by distance: a blast of 70 sets the mine off within 28 px, throws it up to 143.5 px,
// and beyond that only has the ground checked.
void ZorpMine::apply_blast(Vec2 origin, double blast_radius, double knockback_scale) {
    if (_exploded) return;
    const Vec2 to_mine = global_position() - origin;
    const double d = to_mine.length();
    if (d <= chain_radius(blast_radius)) {
        // Deferring keeps neighbouring mines from exploding inside one another's calls. If several
        // blasts ask for it, the first call wins.
        if (SceneTree* st = tree()) st->call_deferred(*this, [this] { detonate(nullptr); });
        return;
    }
    const double push_radius = 2.05 * blast_radius;
    if (d > push_radius) {
        check_support();
        return;
    }
    const Vec2 dir = d <= 0.01 ? Vec2{0.0, -1.0} : to_mine / d;
    // Halfway out t is 0.5 and s about 0.19; with the default scale the mine gets about 217 away
    // from the blast and 236 upward. The floor of 0.12 keeps a small share at the very edge.
    const double t = std::clamp(1.0 - d / std::max(1.0, push_radius), 0.12, 1.0);
    const double s = t * t * (0.55 + 0.45 * t);
    // This replaces the old velocity and does not add to it.
    velocity = dir * (170.0 + knockback_scale * 20.0 * s) + Vec2{0.0, -1.0} * (210.0 + knockback_scale * 11.0 * s);
    _settled = false;
    _join_fuses();
}

void ZorpMine::check_support() {
    if (!is_live() || !_settled) return;
    const PixelTerrain* t = terrain.get();
    if (t == nullptr) return;
    const Vec2 p = global_position();
    // Either probe is enough to hold the mine. Without terrain the check returns earlier and the
    // mine stays where it is.
    if (t->is_solid(p + Vec2{0.0, 9.0}) || t->is_solid(p + Vec2{0.0, 4.0})) return;
    _settled = false;
    velocity.y = std::max(velocity.y, 40.0);
    _join_fuses();
}

void ZorpMine::detonate(ZorpActor* by) {
    if (_exploded) return;
    // Set first, because the blast can reach this mine again through `apply_blast`.
    _exploded = true;
    _leave_fuses();
    // The blast may free the creature that stepped on the mine, so it is reported only if the
    // reference still holds. Without a host the mine goes without any explosion.
    NodeRef<ZorpActor> trigger_ref(by);
    if (WorldHost* mc = controller()) {
        mc->explode_at(global_position(), weapon, source.get());
        if (ZorpActor* z = trigger_ref.get()) mc->on_mine_triggered(z);
    }
    queue_free();
}

void ZorpMine::draw(Canvas& canvas) {
    const Color body = _armed ? ARMED_BODY : ARMING_BODY;
    for (int i = 0; i < 6; ++i) {
        const double a = i * std::numbers::pi / 3.0;
        const Vec2 dir{det_math::det_cos(a), det_math::det_sin(a)};
        canvas.draw_line(dir * 6.0, dir * 11.0, SPIKE, 2.0);
    }
    // Drawn after the spikes, so the body covers their inner ends.
    canvas.draw_circle({}, 7.5, body);
    canvas.draw_circle({-2.2, -2.2}, 2.0, Color{1.0, 1.0, 1.0, 0.35});
    if (!_armed) {
        // The amber light grows from radius 2 to 3 during arming; with 0.575 s left it is 2.5.
        const double progress = std::clamp(1.0 - _arm_left / ARM_TIME, 0.0, 1.0);
        canvas.draw_circle({0.0, -10.0}, 2.0 + progress, AMBER);
    } else if (_blink_lit) {
        canvas.draw_circle({}, 2.4, RED_LIGHT);
    }
}

}  // namespace zorps
