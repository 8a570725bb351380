/*
 * Moves a body in code-driven steps and turns its contacts into floor, wall and ceiling state.
 * Steps go through _collide, which asks PhysicsWorld::test_motion how far the body gets and then
 * applies that travel. move_and_slide resets the flags and repeats such steps in the grounded or
 * floating loop, bending the motion after a contact while _classify sorts it. The grounded loop
 * depends on the previous tick's floor flag and normal, so both are read before they are cleared.
 */
#include "engine/physics/character_body_2d.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.hpp"
#include "engine/physics/physics_world.hpp"

namespace zorps {

namespace {
// Lets a limit of exactly 45 degrees accept a 45-degree contact despite rounding.
constexpr double FLOOR_ANGLE_THRESHOLD = 0.01;
constexpr double CMP_EPSILON = 1e-5;

bool zero_approx(Vec2 v) { return std::abs(v.x) < CMP_EPSILON && std::abs(v.y) < CMP_EPSILON; }
}  // namespace

CharacterBody2D::CharacterBody2D(std::string name) : CollisionObject2D(Kind::KINEMATIC, std::move(name)) {}

// Runs when the body joins a world. Clearing the floor flag makes the next move_and_slide start as
// airborne, so it does not snap to a floor remembered from another place.
void CharacterBody2D::entered_physics() {
    _on_floor = _on_wall = _on_ceiling = false;
    _slides.clear();
}

double CharacterBody2D::get_floor_angle(Vec2 up) const {
    // With no floor the stored normal is zero, so the dot product is 0 and the answer is 90
    // degrees. The clamp keeps rounding from leaving the domain of acos.
    return det_math::det_acos(std::clamp(_floor_normal.dot(up.normalized()), -1.0, 1.0));
}

std::optional<KinematicCollision2D> CharacterBody2D::get_last_slide_collision() const {
    if (_slides.empty()) return std::nullopt;
    return _slides.back();
}

void CharacterBody2D::_shift(Vec2 by) {
    if (by.x == 0.0 && by.y == 0.0) return;
    set_global_position(global_position() + by);
}

CharacterBody2D::Step CharacterBody2D::_collide(Vec2 motion, bool test_only, double margin, bool recovery_as_collision,
                                                bool cancel_sliding) {
    Step out;
    PhysicsWorld* world = physics_world();
    if (!world) {
        // Outside a world nothing can block the body, so it makes the whole motion and reports no
        // contact.
        out.c.travel = motion;
        if (!test_only) _shift(motion);
        return out;
    }
    MotionParameters mp;
    mp.from = global_position();
    mp.motion = motion;
    mp.margin = margin;
    mp.recovery_as_collision = recovery_as_collision;
    const MotionResult r = world->test_motion(*this, mp);
    out.collided = r.collided;
    out.c = r.collision;

    // Keep the travel along the wanted motion when freeing an overlap pushed it sideways only a
    // little, so that standing bodies do not creep.
    if (cancel_sliding) {
        const double len = motion.length();
        const double precision = 0.001;
        // An overlap deeper than the margin keeps its sideways push, since the body still has to
        // get out. Swept contacts carry depth 0 and so qualify for cancelling.
        bool cancel = !(out.collided && out.c.depth > margin + precision);
        if (cancel) {
            // Without motion there is no direction, so the whole travel counts as sideways. With a
            // margin of 0.08, a push of 0.05 is dropped and one of 0.09 is kept.
            const Vec2 dir = len > CMP_EPSILON ? motion / len : Vec2{};
            const double along = out.c.travel.dot(dir);
            const Vec2 sideways = out.c.travel - dir * along;
            if (sideways.length() < margin + precision) {
                out.c.travel = dir * along;
                // Recomputed so that travel and remainder add up to the wanted motion again.
                out.c.remainder = motion - out.c.travel;
            }
        }
    }
    if (!test_only) _shift(out.c.travel);
    return out;
}

std::optional<KinematicCollision2D> CharacterBody2D::move_and_collide(Vec2 motion, bool test_only, double margin,
                                                                      bool recovery_as_collision) {
    const Step s = _collide(motion, test_only, margin, recovery_as_collision, true);
    if (!s.collided) return std::nullopt;
    return s.c;
}

// Flags add up over the contacts of a tick, so a body can be on floor and wall at once. With up
// (0, -1) and the 45-degree limit, normal (0, -1) is floor, (0, 1) is ceiling and (1, 0) is wall.
// In FLOATING mode each contact is a wall.
void CharacterBody2D::_classify(const KinematicCollision2D& c) {
    if (motion_mode == MotionMode::GROUNDED) {
        if (c.get_angle(up_direction) <= floor_max_angle + FLOOR_ANGLE_THRESHOLD) {
            _on_floor = true;
            _floor_normal = c.normal;
            return;
        }
        if (c.get_angle(-up_direction) <= floor_max_angle + FLOOR_ANGLE_THRESHOLD) {
            _on_ceiling = true;
            return;
        }
    }
    _on_wall = true;
    _wall_normal = c.normal;
}

bool CharacterBody2D::move_and_slide(double dt) {
    // The negated test also catches NaN, which would pass a plain dt <= 0 check. A positive dt is
    // needed for the division that gives _real_velocity.
    if (!(dt > 0.0) || !std::isfinite(dt)) dt = DEFAULT_DT;
    if (!velocity.is_finite()) velocity = {};
    up_direction = up_direction.normalized();
    if (up_direction == Vec2{}) up_direction = {0.0, -1.0};
    const Vec2 start = global_position();
    _slides.clear();
    _last_motion = {};
    // Must be read before the next line clears the flag; snapping and constant speed depend on it.
    const bool was_on_floor = _on_floor;
    _on_floor = _on_wall = _on_ceiling = false;
    if (motion_mode == MotionMode::GROUNDED) _slide_grounded(dt, was_on_floor);
    else _slide_floating(dt);
    // Measured from real positions, so it includes pushes out of overlaps and the floor snap, and
    // can differ from velocity * dt.
    _position_delta = global_position() - start;
    _real_velocity = _position_delta / dt;
    return !_slides.empty();
}

void CharacterBody2D::_slide_grounded(double dt, bool was_on_floor) {
    const Vec2 up = up_direction;
    Vec2 motion = velocity * dt;
    const Vec2 motion_slide_up = motion.slide(up);
    // Kept because the constant-speed branch needs the slope of the last tick after the member is
    // cleared.
    const Vec2 prev_floor_normal = _floor_normal;
    _floor_normal = {};

    // With stop-on-slope the first attempt does not slide, so resting on a slope stays put.
    bool sliding = !floor_stop_on_slope;
    bool can_apply_constant_speed = sliding;
    bool first = true;
    // Moving against gravity means a jump, which must not be snapped back to the floor.
    const bool facing_up = velocity.dot(up) > 0.0;
    Vec2 last_travel;

    for (int it = 0; it < std::max(1, max_slides); ++it) {
        const Vec2 prev_pos = global_position();
        // Recovery counts as a collision here, so a body that only overlaps the floor slightly
        // still registers it.
        Step s = _collide(motion, false, safe_margin, true, !sliding);
        _last_motion = s.c.travel;
        bool collided = s.collided;
        if (collided) {
            const KinematicCollision2D& c = s.c;
            _slides.push_back(c);
            _classify(c);

            // True only for a velocity pointing almost straight down: (0, 100) passes, while (5,
            // 100) is about 0.05 off and does not.
            if (_on_floor && floor_stop_on_slope && (velocity.normalized() + up).length() < 0.01) {
                // Travel within the margin is only settling and is undone; a longer one is a real
                // landing and stays.
                if (c.travel.length() <= safe_margin + CMP_EPSILON) _shift(-c.travel);
                velocity = {};
                _last_motion = {};
                motion = {};
                break;
            }
            if (zero_approx(c.remainder)) {
                motion = {};
                break;
            }
            // Applies only when the sideways motion does not lead away from the surface.
            if (floor_block_on_wall && _on_wall && motion_slide_up.dot(c.normal) <= 0.0) {
                if (was_on_floor && !_on_floor && !facing_up) {
                    // Walking into a wall off the floor's edge: stay, and keep the floor state.
                    if (c.travel.length() <= safe_margin + CMP_EPSILON) _shift(-c.travel);
                    // With wall_as_floor the probe also accepts a wall-like contact below, so the
                    // floor state can survive at the edge.
                    _snap_on_floor(true, false, true);
                    velocity = {};
                    _last_motion = {};
                    motion = {};
                    break;
                }
                if (!_on_floor) {
                    // No climbing up a wall by pushing into it.
                    motion = up * up.dot(c.remainder);
                    motion = motion.slide(c.normal);
                } else {
                    // The remainder stays unslid, so a push meets the wall again instead of
                    // becoming a climb.
                    motion = c.remainder;
                }
            } else if (floor_constant_speed && is_on_floor_only() && can_apply_constant_speed && was_on_floor &&
                       motion.dot(c.normal) < 0.0) {
                can_apply_constant_speed = false;
                const Vec2 dir = c.remainder.slide(c.normal).normalized();
                // Spends along the slope what is left of the sideways length: of 10 units, with 2
                // travelled now and 1 in the pass before, 7 remain.
                motion = dir * (motion_slide_up.length() - c.travel.slide(up).length() - last_travel.slide(up).length());
            } else if ((sliding || !_on_floor) && (!_on_ceiling || slide_on_ceiling || !facing_up)) {
                const Vec2 slid = c.remainder.slide(c.normal);
                // A slide that leads against the velocity is dropped, so a corner cannot send the
                // body backwards.
                motion = slid.dot(velocity) > 0.0 ? slid : Vec2{};
                if (slide_on_ceiling && _on_ceiling) {
                    velocity = facing_up ? velocity.slide(c.normal) : up * up.dot(velocity);
                }
            } else {
                // Reached by the first, unslid floor contact under stop-on-slope, which is retried
                // with sliding on, and by a ceiling that must not be slid along. The latter loses
                // its upward part.
                motion = c.remainder;
                if (_on_ceiling && !slide_on_ceiling && facing_up) {
                    velocity = velocity.slide(up);
                    motion = motion.slide(up);
                }
            }
            last_travel = c.travel;
        } else if (floor_constant_speed && first && _on_floor_if_snapped(was_on_floor, facing_up)) {
            // Walking down a slope leaves the floor for a moment; go the slope's way at full speed.
            can_apply_constant_speed = false;
            sliding = true;
            // Undoes the free step and repeats it along the old slope. With normal (0.6, -0.8), a
            // motion of (5, 0) becomes (4, 3), still 5 long.
            set_global_position(prev_pos);
            const Vec2 dir = motion.slide(prev_floor_normal).normalized();
            motion = dir * motion_slide_up.length();
            // No contact was made, but without this the loop would end before the new motion is
            // used.
            collided = true;
        }
        // Allows constant speed on one pass only: the second under stop-on-slope, whose first pass
        // does not slide, otherwise the first.
        can_apply_constant_speed = !can_apply_constant_speed && !sliding;
        sliding = true;
        first = false;
        if (!collided || zero_approx(motion)) break;
    }

    // Must precede the velocity changes below, because a successful snap sets the floor flag they
    // test.
    _snap_on_floor(was_on_floor, facing_up);

    if (is_on_wall_only() && !_slides.empty() && motion_slide_up.dot(_slides.front().normal) < 0.0) {
        const Vec2 slid = velocity.slide(_slides.front().normal);
        // Only the sideways part is bent by the wall; the vertical speed survives. Velocity (10,
        // 20) against normal (-1, 0) becomes (0, 20).
        if (motion_slide_up.dot(slid) < 0.0) velocity = up * up.dot(velocity);
        else velocity = up * up.dot(velocity) + slid.slide(up);
    }
    // Standing on the floor ends the fall.
    if (_on_floor && !facing_up) velocity = velocity.slide(up);
}

// Treats contacts as walls and leaves velocity unchanged; only the motion of this tick is bent.
void CharacterBody2D::_slide_floating(double dt) {
    Vec2 motion = velocity * dt;
    _floor_normal = {};
    bool first = true;
    for (int it = 0; it < std::max(1, max_slides); ++it) {
        const Step s = _collide(motion, false, safe_margin, true, false);
        _last_motion = s.c.travel;
        if (s.collided) {
            const KinematicCollision2D& c = s.c;
            _slides.push_back(c);
            _classify(c);
            if (zero_approx(c.remainder)) {
                motion = {};
                break;
            }
            if (wall_min_slide_angle != 0.0 &&
                c.get_angle(-velocity.normalized()) < wall_min_slide_angle + FLOOR_ANGLE_THRESHOLD) {
                motion = {};
            } else if (first) {
                const Vec2 dir = c.remainder.slide(c.normal).normalized();
                // The first slide spends the full unused length along the wall: 10 wanted and 4
                // travelled leave 6. Later slides keep only the projected part.
                motion = dir * (motion.length() - c.travel.length());
            } else {
                motion = c.remainder.slide(c.normal);
            }
            if (motion.dot(velocity) <= 0.0) motion = {};
        }
        if (!s.collided || zero_approx(motion)) break;
        first = false;
    }
}

void CharacterBody2D::_floor_snap(bool wall_as_floor) {
    if (_on_floor) return;
    // Even a snap length of 0 probes as far as the margin, the gap a resting body keeps.
    const double length = std::max(floor_snap_length, safe_margin);
    const Step s = _collide(-up_direction * length, true, safe_margin, true, false);
    if (!s.collided) return;
    const bool floor = s.c.get_angle(up_direction) <= floor_max_angle + FLOOR_ANGLE_THRESHOLD;
    // Accepts a contact that is not a ceiling, including one too steep for a floor.
    const bool wall = wall_as_floor && s.c.get_angle(-up_direction) > floor_max_angle + FLOOR_ANGLE_THRESHOLD;
    if (!floor && !wall) return;
    _on_floor = true;
    _floor_normal = s.c.normal;
    // Only along the up axis: freeing an overlap may have strayed the test sideways.
    Vec2 travel = s.c.travel;
    // Within the margin the body already rests, so only the floor state changes and not the
    // position.
    travel = travel.length() > safe_margin ? up_direction * up_direction.dot(travel) : Vec2{};
    _shift(travel);
}

void CharacterBody2D::apply_floor_snap() { _floor_snap(false); }

void CharacterBody2D::_snap_on_floor(bool was_on_floor, bool vel_dir_facing_up, bool wall_as_floor) {
    if (_on_floor || !was_on_floor || vel_dir_facing_up) return;
    _floor_snap(wall_as_floor);
}

bool CharacterBody2D::_on_floor_if_snapped(bool was_on_floor, bool vel_dir_facing_up) {
    if (_on_floor || !was_on_floor || vel_dir_facing_up) return false;
    // Uses the same probe length as _floor_snap, so that the prediction agrees with the snap, but
    // changes neither position nor flags.
    const double length = std::max(floor_snap_length, safe_margin);
    const Step s = _collide(-up_direction * length, true, safe_margin, true, false);
    return s.collided && s.c.get_angle(up_direction) <= floor_max_angle + FLOOR_ANGLE_THRESHOLD;
}

}  // namespace zorps
