/*
 * Moves a shell from launch to its single explosion. After `ready` and then `launch`, each physics
 * tick updates the velocity first and then takes one of two paths: shells fired from the ground
 * slide through the physics body, sky bombs have their position set directly. Both paths then
 * check the segment just flown against terrain pixels and creatures, and end with the world
 * bounds. Whatever ends the flight goes through `explode`, whose `_exploded` flag stops later
 * ticks, timers and deferred checks. The order of `ready` before `launch` matters, because `ready`
 * sets the bomblet delays that `launch` reads or clears.
 */
#include "sim/world/projectile.hpp"

#include "sim/world/below_world.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/below_world.hpp"

namespace zorps {

namespace {

constexpr Color BOMBLET_TRAIL{1.0, 0.6, 0.2};
constexpr Color HOMING_TRAIL{1.0, 0.5, 0.8};
constexpr Color BODY_YELLOW{1.0, 0.9, 0.3};
constexpr Color BODY_ORANGE{1.0, 0.55, 0.15};
constexpr Color BODY_PINK{1.0, 0.45, 0.75};

// Reflects v about a surface; n must have length 1. With v = (3, 4) and a floor normal (0, -1) the
// dot product is -4, so the result is (3, -4).
Vec2 mirrored(Vec2 v, Vec2 n) { return v - n * (2.0 * v.dot(n)); }

// Projects p onto the line and clamps to the ends: for a = (0, 0), b = (10, 0), p = (14, 3), t is
// 1.4, clamped to 1, giving (10, 0). A zero-length segment returns a, which avoids dividing by
// zero when the shell did not move.
Vec2 nearest_on_segment(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 ab = b - a;
    const double len2 = ab.length_squared();
    if (len2 <= 0.0) return a;
    const double t = std::clamp((p - a).dot(ab) / len2, 0.0, 1.0);
    return a + ab * t;
}

}  // namespace

Projectile::Projectile(std::string name) : CharacterBody2D(std::move(name)) {
    motion_mode = MotionMode::FLOATING;
    set_collision_layer(COLLISION_LAYER);
    set_collision_mask(COLLISION_MASK);
}

void Projectile::ready() {
    clear_shapes();
    add_shape(Shape2D::circle(_body_radius()));
    set_z_index(DRAW_LAYER);
    // The full fuse is kept because `fuse` itself is counted down; `draw` needs the ratio of the
    // two.
    _fuse_at_entry = fuse;
    if (is_bomblet) {
        _terrain_delay = 0.04;
        _muzzle_grace = 8.0;
        trail_color = BOMBLET_TRAIL;
    }
}

// Starts the flight with the collision mask at 0, so the shell does not catch on the ground it is
// fired from. The mask comes back after `_terrain_delay`; until then `terrain_collision_on` is
// false and the contact rules stay off.
void Projectile::launch(Vec2 initial_velocity) {
    velocity = initial_velocity;
    _launch_speed = initial_velocity.length();
    _launch_point = global_position();
    _launched = true;
    ++_launch_count;
    set_collision_mask(0);
    // Sky bombs return before the timer, so their mask stays 0 and contacts play no part in their
    // flight. Their `_sky_grace` opens the time window for `reassert_sky_pose`.
    if (from_sky) {
        _sky_grace = 0.35;
        _muzzle_grace = 0.0;
        return;
    }
    if (SceneTree* st = tree()) {
        st->create_timer(*this, _terrain_delay, [this] {
            if (!_exploded) set_collision_mask(COLLISION_MASK);
        }, true);
        const PixelTerrain* t = terrain.get();
        if (t != nullptr && t->is_solid(_launch_point)) {
            // Copied by value, so the deferred check still knows which launch it belongs to if the
            // shell is launched again before it runs.
            const int count = _launch_count;
            const Vec2 at = _launch_point;
            st->call_deferred(*this, [this, count, at] { _cook_off_check(count, at); });
        }
    }
}

// Sets off a shell that was launched inside solid ground and is still stuck near there. It does
// nothing if the shell was relaunched, has reached open space, or is more than 40 px from the
// launch point.
void Projectile::_cook_off_check(int launch_count, Vec2 launch_point) {
    if (_exploded || launch_count != _launch_count) return;
    const PixelTerrain* t = terrain.get();
    const Vec2 p = global_position();
    if (t != nullptr && t->is_solid(p) && p.distance_to(launch_point) <= 40.0) explode();
}

// Works only while `_sky_grace` is at least 0.15; it starts at 0.35, so that is about the first
// 0.2 s. A correction is made only if the bomb sits within 4 px of the world origin, or is above y
// = -20 and over 100 px from its drop point. The grace is then raised to at least 0.25, which
// leaves room for another correction.
void Projectile::reassert_sky_pose(Vec2 drop_point, Vec2 initial_velocity) {
    if (_exploded || !from_sky || _sky_grace < 0.15) return;
    const Vec2 p = global_position();
    const bool at_origin = p.length() <= 4.0;
    const bool astray = p.y < -20.0 && p.distance_to(drop_point) > 100.0;
    if (!at_origin && !astray) return;
    set_global_position(drop_point);
    _launch_point = drop_point;
    velocity = initial_velocity;
    _sky_grace = std::max(_sky_grace, 0.25);
}

void Projectile::enable_homing(Vec2 target, double turn_rate, double fuel, double delay, double ramp) {
    homing = true;
    homing_target = target;
    homing_turn_rate = turn_rate;
    homing_fuel = fuel;
    homing_delay = std::max(0.0, delay);
    // The ramp is a divisor in `_steer_homing`, so it is kept above zero.
    homing_ramp = std::max(0.05, ramp);
    _homing_age = 0.0;
    trail_color = HOMING_TRAIL;
}

bool Projectile::is_live() const { return _launched && !_exploded && is_inside_tree() && !is_queued_for_deletion(); }

void Projectile::explode() {
    if (_exploded) return;
    // Set before the emit: a listener that calls `explode` again returns at once, and the signal
    // goes out a single time.
    _exploded = true;
    exploded.emit(global_position(), damage, blast_radius);
    queue_free();
}

void Projectile::physics_process(double dt) {
    if (!_launched || _exploded) return;
    _bounce_cooldown = std::max(0.0, _bounce_cooldown - dt);
    _sky_grace = std::max(0.0, _sky_grace - dt);
    velocity.y += GRAVITY * gravity_scale * dt;
    if (wind_affected) {
        if (const WindService* w = wind_service.get()) velocity.x += w->wind_force() * wind_acceleration * dt;
    }
    if (homing) {
        _steer_homing(dt);
        if (_exploded) return;
    }
    const Vec2 from = global_position();
    if (from_sky) {
        _sky_step(dt, from);
        return;
    }
    // The velocity is saved with gravity, wind and steering already in it, so a rebound is worked
    // out from the real approach speed.
    const Vec2 before = velocity;
    move_and_slide(dt);
    // The slide only stops the shell; how it rebounds is the contact rules' business.
    velocity = before;
    const Vec2 to = global_position();
    // Terrain is tested first, so if both a solid pixel and a creature lie on the segment, the
    // shell goes off at the pixel.
    if (_terrain_pixel_test(from, to) || _creature_test(from, to)) return;
    _add_trail_point();
    if (++_step_count % 2 == 0) queue_redraw();
    if (get_slide_collision_count() > 0 && terrain_collision_on() && _bounce_cooldown <= 0.0) {
        _contact_rules();
        if (_exploded) return;
    }
    // A fuse of 0 means there is no timer, so only a positive fuse counts down, and reaching zero
    // is the moment of explosion.
    if (fuse > 0.0) {
        fuse -= dt;
        if (fuse <= 0.0) {
            explode();
            return;
        }
    }
    _check_void();
}

// Steers in stages: nothing until the delay is over, then a turn limit that grows over
// `homing_ramp`. Once the fuel is gone the shell flies on unsteered, but the proximity check above
// the fuel test still sets it off near the mark.
void Projectile::_steer_homing(double dt) {
    _homing_age += dt;
    if (_homing_age < homing_delay) return;
    const Vec2 p = global_position();
    const Vec2 to_target = homing_target - p;
    if (to_target.length() < HOMING_PROXIMITY && _homing_age - homing_delay > 0.2) {
        explode();
        return;
    }
    if (homing_fuel <= 0.0) return;
    homing_fuel -= dt;
    const double ramp = std::clamp((_homing_age - homing_delay) / homing_ramp, 0.0, 1.0);
    // Squaring makes the steering start gently. Halfway through the ramp a is 0.25, so a turn rate
    // of 180 gives 180 * (0.18 + 0.82 * 0.25) = 69.3 degrees per second.
    const double a = ramp * ramp;
    const double speed = velocity.length();
    const bool has_heading = speed > 4.0;
    const bool has_wanted = to_target.length_squared() > 0.0;
    if (!has_heading && !has_wanted) return;
    const Vec2 heading = has_heading ? velocity / speed : to_target.normalized();
    // Sitting exactly on the mark gives no direction to turn to: keep the heading.
    const Vec2 wanted = has_wanted ? to_target.normalized() : heading;
    // Cross and dot together give the signed angle, so the clamp below turns the shell the shorter
    // way round.
    const double angle = det_math::det_atan2(heading.cross(wanted), heading.dot(wanted));
    const double limit = homing_turn_rate * (0.18 + (1.0 - 0.18) * a) * std::numbers::pi / 180.0 * dt;
    const Vec2 turned = heading.rotated(std::clamp(angle, -limit, limit));
    // Steering keeps the shell at 220 px/s or more. Late in the ramp it also regains launch speed:
    // at a = 1 each tick adds 0.036 of the gap, so 300 against a launch speed of 600 becomes
    // 310.8.
    double kept = std::max(speed, 220.0);
    if (a > 0.55 && _launch_speed > kept) kept += (_launch_speed - kept) * (a - 0.55) * 0.08;
    velocity = turned * kept;
}

// Moves the bomb without physics collision. Above y = 0 only the world bounds are checked; below
// that the floor test comes first, then terrain and creatures. The fuse is not counted down on
// this path.
void Projectile::_sky_step(double dt, Vec2 from) {
    const Vec2 to = from + velocity * dt;
    set_global_position(to);
    if (to.y < 0.0) {
        _add_trail_point();
        queue_redraw();
        _check_void();
        return;
    }
    if (_sky_floor_test(from, to) || _terrain_pixel_test(from, to) || _creature_test(from, to)) return;
    _add_trail_point();
    if (++_step_count % 2 == 0) queue_redraw();
    _check_void();
}

// Ends the fall at 2 px above the water line, or at the bottom row of the terrain (y 899 without
// an image). Falling from y 590 to 630 past level 618 gives f = 0.7, so the blast sits on the
// surface instead of below it. A bomb already under the level is lifted back to it.
bool Projectile::_sky_floor_test(Vec2 from, Vec2 to) {
    const PixelTerrain* t = terrain.get();
    auto test = [&](double level) {
        if (from.y < level && to.y >= level) {
            const double f = std::clamp((level - from.y) / (to.y - from.y), 0.0, 1.0);
            set_global_position(from.lerp(to, f));
            explode();
            return true;
        }
        if (to.y >= level) {
            set_global_position({to.x, level});
            explode();
            return true;
        }
        return false;
    };
    if (t != nullptr && test(t->water_line_y - 2.0)) return true;
    const double floor_y = (t != nullptr && t->has_image() ? t->height() : 900) - 1.0;
    return test(floor_y);
}

// Samples the segment at most 2.5 px apart so a fast shell cannot skip thin ground; 20 px of
// travel gives 8 samples. Shells with a running fuse or bounces left are excluded unless they
// explode on impact, since `_contact_rules` handles their touches. Solid pixels within
// `_muzzle_grace` of the launch point are ignored.
bool Projectile::_terrain_pixel_test(Vec2 from, Vec2 to) {
    if (!explode_on_impact && (fuse > 0.0 || bounces_remaining > 0)) return false;
    const PixelTerrain* t = terrain.get();
    if (t == nullptr) return false;
    const Vec2 d = to - from;
    const int steps = std::max(1, static_cast<int>(std::ceil(d.length() / PIXEL_STEP)));
    for (int i = 1; i <= steps; ++i) {
        const Vec2 p = from + d * (static_cast<double>(i) / steps);
        const bool solid = from_sky ? t->is_strike_solid(p) : t->is_solid(p);
        if (!solid || p.distance_to(_launch_point) < _muzzle_grace) continue;
        set_global_position(p);
        explode();
        return true;
    }
    return false;
}

// Shells with a running fuse pass creatures by unless they explode on impact. Remaining bounces do
// not matter here, unlike in the terrain test. The owner is skipped for sky bombs and within 34 px
// of the launch point.
bool Projectile::_creature_test(Vec2 from, Vec2 to) {
    if (!(explode_on_impact || fuse <= 0.0)) return false;
    SceneTree* st = tree();
    if (st == nullptr) return false;
    const double hit_radius = is_bomblet ? 12.0 : 16.0;
    const ZorpActor* owner = owner_zorp.get();
    const bool owner_safe = from_sky || to.distance_to(_launch_point) < OWNER_GRACE;
    bool found = false;
    double best = 0.0;
    Vec2 best_point;
    for (ZorpActor* z : st->nodes_in_group_as<ZorpActor>("zorps")) {
        if (!z->is_alive() || z->is_queued_for_deletion()) continue;
        if (z == owner && owner_safe) continue;
        const Vec2 body = z->global_position() + Vec2{0.0, -8.0};
        const Vec2 near = nearest_on_segment(from, to, body);
        const double d = near.distance_to(body);
        // Picks the creature whose centre lies closest to the path, not the first one along it.
        if (d > hit_radius || (found && d >= best)) continue;
        found = true;
        best = d;
        best_point = near;
    }
    if (!found) return false;
    set_global_position(best_point);
    explode();
    return true;
}

// The order decides: impact shells explode, then bounces are spent, then a shell without a fuse
// explodes, and what remains rolls until its fuse runs out.
void Projectile::_contact_rules() {
    const KinematicCollision2D& c = get_slide_collision(0);
    const Vec2 n = c.normal;
    if (explode_on_impact) {
        set_global_position(c.position);
        explode();
        return;
    }
    if (bounces_remaining > 0) {
        --bounces_remaining;
        velocity = mirrored(velocity, n) * bounce_damping;
        set_global_position(global_position() + n * 4.0);
        // Gives weak rebounds a push off the surface. Landing at (100, 50) on a flat floor with
        // damping 0.62 gives (62, -31); 31 is under 60, so the result is (62, -121).
        if (velocity.dot(n) < 60.0) velocity += n * 90.0;
        _bounce_cooldown = 0.08;
        return;
    }
    if (fuse <= 0.0) {
        set_global_position(c.position);
        explode();
        return;
    }
    velocity = mirrored(velocity, n) * 0.55;
    set_global_position(global_position() + n * 2.0);
    _bounce_cooldown = 0.05;
    // Stops endless small hops. During the 0.05 s cooldown normal gravity adds about 49 px/s,
    // which rebounds as 27 and is cut to zero.
    if (velocity.length() < 40.0) velocity = {};
}

void Projectile::_check_void() {
    const double bottom = fall_out_y(terrain.get(), VOID_BOTTOM);
    const Vec2 p = global_position();
    // Leaving the world also counts as an explosion, so listeners of `exploded` still hear that
    // the shell has ended.
    if (p.y > bottom || p.y < VOID_TOP || p.x < VOID_LEFT || p.x > VOID_RIGHT) explode();
}

void Projectile::_add_trail_point() {
    _trail.push_back(global_position());
    while (static_cast<int>(_trail.size()) > _trail_max()) _trail.pop_front();
}

void Projectile::draw(Canvas& canvas) {
    const Vec2 origin = global_position();
    const double n = static_cast<double>(_trail.size());
    // Trail points are world positions, so the shell's own position is subtracted. The oldest is
    // faintest: with 14 points its alpha is 0.55 / 14, about 0.04. An empty trail skips the loop
    // and with it the division by n.
    for (std::size_t i = 0; i < _trail.size(); ++i) {
        const double t = (static_cast<double>(i) + 1.0) / n;
        Color c = trail_color;
        c.a = 0.55 * t;
        canvas.draw_circle(_trail[i] - origin, 2.0 + 2.0 * t, c);
    }
    const double r = is_bomblet ? 3.4 : 5.5;
    const Color body = homing ? BODY_PINK : (is_bomblet ? BODY_ORANGE : BODY_YELLOW);
    canvas.draw_circle({}, r, body);
    canvas.draw_circle({-r * 0.3, -r * 0.3}, r * 0.35, Color{1.0, 1.0, 1.0, 0.7});
    if (homing && velocity.length_squared() > 0.0) {
        const Vec2 tip = velocity.normalized() * (r + 5.0);
        canvas.draw_line({}, tip, body, 1.5);
        canvas.draw_circle(tip, 1.5, body);
    }
    if (fuse > 0.0 && _fuse_at_entry > 0.0) {
        const double left = std::clamp(fuse / _fuse_at_entry, 0.0, 1.0);
        const double flicker = (_step_count % 4 < 2) ? 1.0 : 0.7;
        canvas.draw_circle({0.0, -r - 3.0}, 1.8 * flicker, Color{1.0, 0.8, 0.3, left});
    }
}

}  // namespace zorps
