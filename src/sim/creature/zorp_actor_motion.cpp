#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "engine/scene/scene_tree.hpp"
#include "sim/creature/damage_system.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/fx/vfx.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/zorp_match_hooks.hpp"

namespace zorps {

namespace {

double move_toward(double from, double to, double delta) {
    if (std::abs(to - from) <= delta) return to;
    return from + (to > from ? delta : -delta);
}

constexpr double STOP_DECEL = 2200.0;
constexpr double IDLE_DECEL = 900.0;
constexpr double LAND_DAMAGE_SPEED = DamageSystem::FALL_DAMAGE_START_SPEED;
constexpr double LAND_DUST_SPEED = 220.0;
constexpr double STICK_MAX_SPEED = 220.0;

constexpr int STEP_HEIGHTS[] = {3, 6, 9, 12, 16};
// How far the slide may raise a walking creature on the corner of a collision block it cannot
// climb before the floor stick takes it back down.
constexpr double SLIDE_RISE_MAX = 6.0;
// How far ahead a step-up looks for the ledge's top: a collision block counts as solid from
// two solid corner samples, so it may begin up to its size less 2 (at most 14 px) before the
// ledge's pixels, and the body's round foot stops 7 px before the block.
constexpr int STEP_REACH = 22;
constexpr int EMBED_DX[] = {0, -4, 4, -8, 8, -12, 12, -16, 16, -24, 24, -32, 32};
constexpr int EMBED_FALLBACK_DX[] = {-20, 20, -40, 40, -60, 60};
constexpr int EMBED_MAX_DY = 70;

const Vec2 GROUND_PROBES[] = {{0, 14}, {0, 18}, {-5, 16}, {5, 16}};
const Vec2 TORSO_PROBES[] = {{0, -6}, {0, -14}, {-5, -8}, {5, -8}};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Terrain and probes

PixelTerrain* ZorpActor::find_terrain() const {
    if (const auto* hooks = dynamic_cast<const ZorpMatchHooks*>(parent()))
        if (PixelTerrain* t = hooks->match_terrain()) return t;
    SceneTree* t = tree();
    if (!t) return nullptr;
    return dynamic_cast<PixelTerrain*>(t->first_node_in_group("terrain"));
}

bool ZorpActor::_solid_at_local(const PixelTerrain* terrain, Vec2 offset) const {
    return terrain && terrain->is_solid(global_position() + offset);
}

bool ZorpActor::torso_embedded(const PixelTerrain* terrain) const {
    if (!terrain) return false;
    // The position once for all probes: each asks the whole chain of parents.
    const Vec2 at = global_position();
    for (const Vec2& p : TORSO_PROBES)
        if (terrain->is_solid(at + p)) return true;
    return false;
}

bool ZorpActor::_ground_probe_hit(const PixelTerrain* terrain) const {
    if (!terrain) return false;
    const Vec2 at = global_position();
    for (const Vec2& p : GROUND_PROBES)
        if (terrain->is_solid(at + p)) return true;
    return false;
}

bool ZorpActor::_pixel_grounded_on(const PixelTerrain* terrain) const {
    if (!terrain || torso_embedded(terrain)) return false;
    return _ground_probe_hit(terrain);
}

bool ZorpActor::pixel_grounded() const { return _pixel_grounded_on(find_terrain()); }

// ---------------------------------------------------------------------------------------------
// Controls

double ZorpActor::read_move_axis() {
    if (!_input_enabled) {
        _move_input_blocked = true;
        return 0.0;
    }
    if (_move_input_blocked && _intent.move_held) return 0.0;
    _move_input_blocked = false;
    return std::isfinite(_intent.move_axis) ? std::clamp(_intent.move_axis, -1.0, 1.0) : 0.0;
}

bool ZorpActor::move_pad_ready() {
    if (!_input_enabled) {
        _move_input_blocked = true;
        return false;
    }
    if (_move_input_blocked && _intent.move_held) return false;
    _move_input_blocked = false;
    return true;
}

// The step's presses are spent: a later read in the same step (a tool after the creature) sees
// the held controls but no new jump.
void ZorpActor::_drop_step_intent() {
    _intent.jump = false;
    _intent.backflip = false;
    if (!_input_enabled) _intent.move_axis = 0.0;
}

void ZorpActor::block_move_input() {
    _move_input_blocked = true;
    _intent.jump = false;
    _intent.backflip = false;
    _intent.move_axis = 0.0;
}

void ZorpActor::_stop_walking_unless_moving() {
    if (_knock_air_left > 0.0 || _mode == Mode::KAMIKAZE || _mode == Mode::JET || _mode == Mode::PARACHUTE ||
        std::abs(velocity.y) >= 48.0)
        return;
    velocity.x = 0.0;
}

void ZorpActor::strip_walk_control() {
    reset_controls(false);
    block_move_input();
    _stop_walking_unless_moving();
}

void ZorpActor::_handle_movement(double dt, bool grounded) {
    if (!_input_enabled) {
        _drop_step_intent();
        _move_input_blocked = true;
        _stop_walking_unless_moving();
        return;
    }
    if (_mode == Mode::ROPE) {
        _drop_step_intent();
        return;
    }
    if (_move_input_blocked) {
        if (_intent.move_held) {
            velocity.x = 0.0;
            return;
        }
        _move_input_blocked = false;
    }

    const double direction = read_move_axis();
    steer_aim(_intent, dt);

    if (direction != 0.0) {
        _aim.facing = direction > 0.0 ? 1 : -1;
        velocity.x = direction * WALK_SPEED;
    } else {
        velocity.x = move_toward(velocity.x, 0.0, STOP_DECEL * dt);
    }

    const bool want_jump = _intent.jump;
    const bool want_backflip = _intent.backflip;
    _drop_step_intent();

    if (want_backflip && grounded) {
        velocity.y = -1.08 * JUMP_SPEED;
        velocity.x = -static_cast<double>(_aim.facing) * BACKFLIP_SPEED;
        _play_sfx("backflip");
        _play_sfx("jump", 0.9);
    } else if (want_jump && grounded) {
        velocity.y = -JUMP_SPEED;
        _play_sfx("jump");
    }
}

void ZorpActor::steer_aim(const PlayerIntent& in, double dt) {
    face(in.face);
    const double rate = _aim.free ? 120.0 : 100.0;
    if (in.aim_up) aim_at(_aim.angle - rate * dt);
    if (in.aim_down) aim_at(_aim.angle + rate * dt);
}

// ---------------------------------------------------------------------------------------------
// The tick

void ZorpActor::physics_process(double dt) {
    if (_state == State::DEAD) return;
    switch (_mode) {
        case Mode::WARP:
        case Mode::KAMIKAZE:
            _tick_held_mode();
            return;
        case Mode::TUNNEL:
            _tick_tunneling();
            return;
        case Mode::PARACHUTE:
            _tick_parachuting(dt);
            return;
        case Mode::JET:
            _tick_jetting(dt);
            return;
        case Mode::WALK:
        case Mode::ROPE:
            break;
    }
    _tick_normal(dt);
}

void ZorpActor::_tick_held_mode() {
    velocity = {};
    _knock_air_left = 0.0;
    _landed = false;
}

void ZorpActor::_tick_tunneling() {
    _knock_air_left = 0.0;
    _landed = false;
    _fall_speed = 0.0;
    _check_drowning();
}

void ZorpActor::_tick_parachuting(double dt) {
    _knock_air_left = 0.0;
    velocity.y = std::min(velocity.y + 0.35 * GRAVITY * dt, 96.0);
    _fall_speed = std::max(0.0, velocity.y);
    const double steer = read_move_axis();
    if (std::abs(steer) > 0.05) {
        _aim.facing = steer > 0.0 ? 1 : -1;
        velocity.x = move_toward(velocity.x, 150.0 * steer, 520.0 * dt);
    } else {
        velocity.x = move_toward(velocity.x, 0.0, 80.0 * dt);
    }
    move_and_slide(dt);
    _landed = is_on_floor() || pixel_grounded();
    _check_drowning();
}

void ZorpActor::_tick_jetting(double dt) {
    _knock_air_left = 0.0;
    _fall_speed = 0.0;
    velocity.y = std::clamp(velocity.y + 0.55 * GRAVITY * dt, -520.0, 420.0);
    move_and_slide(dt);
    _resolve_embed(find_terrain());
    _landed = false;
    _check_drowning();
}

void ZorpActor::_tick_normal(double dt) {
    const PixelTerrain* terrain = find_terrain();

    _knock_air_left = std::max(0.0, _knock_air_left - dt);
    const bool knocked = _knock_air_left > 0.0;

    if (!knocked) _resolve_embed(terrain);

    const bool grounded = !knocked && (is_on_floor() || _pixel_grounded_on(terrain));
    if (!grounded) {
        velocity.y += GRAVITY * dt;
        _fall_speed = std::max(_fall_speed, velocity.y);
    } else {
        if (_state == State::ACTIVE) velocity.y = std::min(velocity.y, 0.0);
        _fall_speed = 0.0;
    }

    switch (_state) {
        case State::ACTIVE:
            if (!knocked) _handle_movement(dt, grounded);
            else _move_input_blocked = true;
            break;
        case State::IDLE:
            if (!knocked) {
                velocity.x = move_toward(velocity.x, 0.0, IDLE_DECEL * dt);
                _move_input_blocked = true;
            }
            break;
        case State::FROZEN:
            velocity = {};
            _move_input_blocked = true;
            break;
        case State::DEAD:
            break;
    }

    // A wall met by the slide takes the walk out of the velocity; the step-up goes by the walk.
    const double walk_vx = velocity.x;
    const bool free_before_slide = !torso_embedded(terrain);
    const Vec2 before_slide = global_position();
    const double y_before_slide = before_slide.y;
    _slide(terrain, dt);
    // A contact too steep for a floor that lets the body move nowhere leaves the fall speed
    // unspent, and a creature its pixels hold up would keep it, and stay busy, for ever.
    if (grounded && is_on_wall() && !is_on_floor() && get_position_delta().length() < 1e-9)
        velocity.y = std::min(velocity.y, 0.0);

    const bool stepped = _state == State::ACTIVE && !knocked &&
                         _try_step_up(terrain, walk_vx, global_position().x - before_slide.x, dt);
    // Falling past a pixel bump too thin for the collision boxes catches a side torso point, and
    // lifting the creature out would hold it there for ever, so the fall goes on beside it.
    const bool fell_into_flank = !knocked && !stepped && free_before_slide &&
                                 global_position().y > y_before_slide && !is_on_floor() &&
                                 !_ground_probe_hit(terrain) && _slip_past_flank(terrain);
    if (!knocked && !fell_into_flank) _resolve_embed(terrain);

    // The 5 px a step-up moves may not yet reach over the ledge's edge; sticking to the floor of
    // that column would take the lift straight back, so a step stands until the next tick.
    if (!knocked && !stepped && _mode != Mode::ROPE && velocity.y >= -8.0 && velocity.length() < STICK_MAX_SPEED &&
        _safe_to_stick(terrain)) {
        _stick_to_local_floor(terrain);
        velocity.y = 0.0;
    }

    const bool landed_now =
        !knocked && _mode != Mode::ROPE && (is_on_floor() || _pixel_grounded_on(terrain) || _safe_to_stick(terrain));
    _land(landed_now);
    _landed = landed_now;
    if (!knocked && landed_now && velocity.length() <= 40.0) _fire_hop = false;
    _check_drowning();
}

void ZorpActor::_slide(const PixelTerrain* terrain, double dt) {
    const Vec2 before = global_position();
    const double asked_down = std::max(0.0, velocity.y * dt);
    move_and_slide(dt);
    if (!terrain || !is_on_floor()) return;
    // The body floats 10 px over a flat floor, so the floor snap pulls it onto the collision boxes,
    // below where its pixels stand it; the probes that follow must see it at its standing height.
    const Vec2 pos = global_position();
    const double sunk = pos.y - before.y - asked_down;
    if (sunk <= 0.01) return;
    // Only a floor up to 12 px over the feet counts; the band asked for is a pixel wider.
    const std::optional<double> floor =
        terrain->floor_y_near_within(pos.x, pos.y + 16.0, pos.y + FLOOR_OFFSET - 13.0, pos.y + FLOOR_OFFSET + 1.0);
    if (!floor) return;
    const double stand = *floor - FLOOR_OFFSET;
    if (pos.y > stand && pos.y - stand <= 12.0) set_global_position({pos.x, std::max(stand, pos.y - sunk)});
}

void ZorpActor::_land(bool landed_now) {
    if (!landed_now || _landed) return;
    if (_fall_speed > LAND_DAMAGE_SPEED) {
        DamageSystem::apply_fall_damage(*this, _fall_speed);
    } else if (_fall_speed > LAND_DUST_SPEED) {
        if (Node* p = parent()) VFX::landing_dust(p, position() + Vec2{0.0, 12.0});
    }
    landed.emit(_fall_speed);
}

void ZorpActor::_check_drowning() {
    if (_can_drown && global_position().y > _water_line_y + DROWN_DEPTH) drown();
}

// ---------------------------------------------------------------------------------------------
// Step-up, floor stick, embed escape

bool ZorpActor::_try_step_up(const PixelTerrain* terrain, double walk_vx, double moved_x, double dt) {
    if (!terrain || std::abs(walk_vx) < 16.0) return false;
    const double dir = walk_vx > 0.0 ? 1.0 : -1.0;
    // A ledge lower than the probes can still stop the walk: the collision block that holds its
    // top may reach up to a block higher, and the rounded foot meets its corner as a slope it
    // cannot climb, neither a wall nor progress.
    const bool held_back = moved_x * dir < 0.5 * std::abs(walk_vx) * dt;
    const bool blocked = is_on_wall() || held_back || _solid_at_local(terrain, {9.0 * dir, 10.0}) ||
                         _solid_at_local(terrain, {9.0 * dir, 4.0});
    if (!blocked) return false;
    // Lifts count from the floor the creature stands on: the slide may have raised it a little on
    // the corner of that block, and lifts from there would reach over the ledge's top.
    Vec2 base{};
    {
        const Vec2 pos = global_position();
        const double stand = terrain->floor_y_near(pos.x, pos.y + 16.0) - FLOOR_OFFSET;
        if (stand > pos.y && stand - pos.y <= SLIDE_RISE_MAX) base.y = stand - pos.y;
    }
    const auto solid = [&](Vec2 offset) { return _solid_at_local(terrain, base + offset); };
    // The floor stick finishes a lift that leaves the feet a little inside the ledge, so a lift
    // of 16 would seat the creature on a ledge of up to 21 px; the highest step is a ceiling on
    // the ledge itself, measured from the floor the creature stands on.
    const double highest_ledge_row = FLOOR_OFFSET - STEP_HEIGHTS[std::size(STEP_HEIGHTS) - 1] - 1.0;
    // The block that stops the walk may begin up to a block before the ledge's pixels, so the
    // footing is looked for from 10 px ahead up to STEP_REACH, never past a higher wall.
    int reach = 10;
    if (solid({10.0 * dir, highest_ledge_row})) return false;
    while (reach < STEP_REACH && !solid({(reach + 1) * dir, highest_ledge_row})) ++reach;
    for (const int s : STEP_HEIGHTS) {
        for (int ahead = 10; ahead <= reach; ++ahead) {
            const Vec2 b{ahead * dir, -static_cast<double>(s)};
            const bool free = !solid(b + Vec2{0, -8}) && !solid(b + Vec2{0, -16}) && !solid(b + Vec2{-5, -8}) &&
                              !solid(b + Vec2{5, -8});
            if (!free) continue;
            const bool footed = solid(b + Vec2{0, 14}) || solid(b + Vec2{0, 18});
            if (!footed) continue;
            // Footing must be the ledge's top, not the inside of it: with ground already 12 px
            // under the lifted origin the creature would still be in the ledge, and every low
            // lift would pass, climbing nothing.
            if (solid(b + Vec2{0, 12})) break;
            // 5 px may still leave the origin short of the ledge's edge, and the next floor stick
            // would pull it back onto the floor below: go on to the first column with footing, at
            // most as far as the probe that found it.
            Vec2 lift{5.0 * dir, -static_cast<double>(s)};
            while (std::abs(lift.x) < ahead && !solid(lift + Vec2{0, 14}) && !solid(lift + Vec2{0, 18})) lift.x += dir;
            set_global_position(global_position() + base + lift);
            // Seated on the ledge's top at once: feet left inside it would meet its collision
            // block, which pushes the creature back off the edge.
            const Vec2 p = global_position();
            const double seat = terrain->floor_y_near(p.x, p.y + 16.0) - FLOOR_OFFSET;
            if (seat < p.y && p.y - seat <= 6.0) set_global_position({p.x, seat});
            velocity.y = std::min(velocity.y, 0.0);
            return true;
        }
    }
    return false;
}

bool ZorpActor::_safe_to_stick(const PixelTerrain* terrain) const {
    if (!terrain || torso_embedded(terrain)) return false;
    const Vec2 pos = global_position();
    // Only a floor within 12 px of standing height counts; the band asked for is a pixel wider.
    const std::optional<double> floor =
        terrain->floor_y_near_within(pos.x, pos.y + 16.0, pos.y + FLOOR_OFFSET - 13.0, pos.y + FLOOR_OFFSET + 13.0);
    if (!floor) return false;
    const double target = *floor - FLOOR_OFFSET;
    if (!(std::abs(pos.y - target) <= 12.0)) return false;
    if (terrain->is_solid({pos.x, target - 6.0})) return false;
    return terrain->has_headroom({pos.x, target}, 24);
}

void ZorpActor::_stick_to_local_floor(const PixelTerrain* terrain) {
    if (!terrain) return;
    const Vec2 pos = global_position();
    const double floor = terrain->floor_y_near(pos.x, pos.y + 16.0);
    set_global_position({pos.x, floor - FLOOR_OFFSET});
    velocity.y = std::min(velocity.y, 0.0);
}

void ZorpActor::_resolve_embed(const PixelTerrain* terrain) {
    if (!terrain || !torso_embedded(terrain)) return;
    const Vec2 pos = global_position();
    auto torso_free_at = [terrain](Vec2 c) {
        for (const Vec2& p : TORSO_PROBES)
            if (terrain->is_solid(c + p)) return false;
        return true;
    };

    bool found = false;
    double best_score = 0.0;
    Vec2 best;
    for (int dy = 0; dy <= EMBED_MAX_DY; dy += 2) {
        for (const int dx : EMBED_DX) {
            const Vec2 c = pos + Vec2{static_cast<double>(dx), -static_cast<double>(dy)};
            if (!torso_free_at(c) || !terrain->has_headroom(c, 22)) continue;
            const double score = std::abs(dx) * 1.4 + dy;
            if (!found || score < best_score) {
                found = true;
                best_score = score;
                best = c;
            }
        }
        if (found && dy >= 8) break;
    }
    if (found) {
        set_global_position(best);
        velocity = {0.35 * velocity.x, std::min(velocity.y, 0.0)};
        _fall_speed = 0.0;
        return;
    }

    // Nothing free nearby: drop onto the column's floor, then its spawn height, then a neighbour's.
    Vec2 at{pos.x, terrain->floor_y_near(pos.x, pos.y) - FLOOR_OFFSET};
    set_global_position(at);
    if (torso_embedded(terrain)) {
        at = {pos.x, terrain->spawn_y_at(pos.x) - FLOOR_OFFSET};
        set_global_position(at);
        if (torso_embedded(terrain)) {
            for (const int dx2 : EMBED_FALLBACK_DX) {
                const double x = pos.x + dx2;
                const Vec2 a{x, terrain->spawn_y_at(x) - FLOOR_OFFSET};
                if (!terrain->is_solid(a + Vec2{0, -6}) && terrain->has_headroom(a, 22)) {
                    set_global_position(a);
                    break;
                }
            }
        }
    }
    velocity = {};
    _fall_speed = 0.0;
}

bool ZorpActor::_slip_past_flank(const PixelTerrain* terrain) {
    if (!terrain || !torso_embedded(terrain)) return false;
    const Vec2 pos = global_position();
    // Only a flank: terrain at the centre points is a ceiling or a burial, for the escape.
    if (terrain->is_solid(pos + TORSO_PROBES[0]) || terrain->is_solid(pos + TORSO_PROBES[1])) return false;
    for (const int dx : EMBED_DX) {
        if (dx == 0) continue;
        const Vec2 c = pos + Vec2{static_cast<double>(dx), 0.0};
        bool free = terrain->has_headroom(c, 22);
        for (const Vec2& p : TORSO_PROBES) free = free && !terrain->is_solid(c + p);
        if (!free) continue;
        set_global_position(c);
        return true;
    }
    return false;
}

void ZorpActor::_unstick_with(const PixelTerrain* terrain) {
    _resolve_embed(terrain);
    if (_safe_to_stick(terrain)) _stick_to_local_floor(terrain);
}

void ZorpActor::unstick_from_terrain() { _unstick_with(find_terrain()); }

void ZorpActor::play_action(const std::string& anim_name, double lock_seconds) {
    if (is_alive()) acted.emit(anim_name, lock_seconds);
}

}  // namespace zorps
