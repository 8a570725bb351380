/*
 * Steps a walker by testing single terrain pixels around its centre. A tick first runs down the
 * timers and arming, then sets the velocity, moves through walk() and checks the ways to end at
 * the new position. walk() settles the sideways move before the vertical one, and _try_step_up()
 * moves the node itself, so position and velocity are shared state between the two. Every ending
 * goes through _detonate(), which _exploded limits to one blast.
 */
#include "sim/world/explosive_walker.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/det_math.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world/world_host.hpp"

namespace zorps {

namespace {
// Tried in rising order, so the lowest step that fits is taken; a ledge that needs more than 26 px
// counts as a wall.
constexpr double STEP_HEIGHTS[] = {4.0, 8.0, 12.0, 16.0, 20.0, 26.0};
constexpr Color WOOL{0.95, 0.94, 0.9, 1.0};
constexpr Color DARK{0.18, 0.16, 0.16, 1.0};
constexpr Color LAMP{1.0, 0.3, 0.25, 1.0};
}  // namespace

ExplosiveWalker::ExplosiveWalker(std::string name) : Node2D(std::move(name)) { set_z_index(DRAW_LAYER); }

void ExplosiveWalker::setup(const WeaponRecord& weapon, ZorpActor* owner, WorldHost* match_controller,
                            double direction_x) {
    definition = weapon;
    owner_zorp = owner;
    _host = match_controller;
    _host_node = match_controller ? &match_controller->world_host_node() : nullptr;
    direction = direction_x >= 0.0 ? 1 : -1;
}

void ExplosiveWalker::enter_tree() {
    Node2D::enter_tree();
    add_to_group("walkers");
    // Reads direction, so setup() belongs before the walker enters the tree. The first hop is 65%
    // of a full one: -299 px/s.
    velocity = {SPEED * direction, HOP_VELOCITY * 0.65};
}

bool ExplosiveWalker::_fire_held() const {
    const WorldHost* host = controller();
    return host != nullptr && host->world_fire_held();
}

bool ExplosiveWalker::try_remote_detonate() {
    if (_exploded || !_armed) return false;
    _detonate();
    return true;
}

void ExplosiveWalker::physics_process(double dt) {
    if (_exploded) return;
    _clock += dt;
    lifetime -= dt;
    _arming_grace = std::max(0.0, _arming_grace - dt);
    _hop_cd = std::max(0.0, _hop_cd - dt);
    _wall_cd = std::max(0.0, _wall_cd - dt);
    if (!_armed) {
        _arming_wait += dt;
        // Arming needs the grace to run out and then either a released button or the full wait, so
        // the press that launched the walker cannot also set it off. Let go at 0.1 s, it arms at
        // about 0.2 s; held throughout, at about 1.25 s.
        if (_arming_grace <= 0.0 && (!_fire_held() || _arming_wait >= ARMING_HOLD_MAX)) _armed = true;
    }

    WorldHost* host = controller();
    const PixelTerrain* terrain = host ? host->world_terrain() : nullptr;
    velocity.x = SPEED * direction;
    velocity.y = std::min(velocity.y + GRAVITY * dt, MAX_FALL);
    // Without terrain it falls freely and the water and side checks are skipped, so only its
    // lifetime or a remote call ends it.
    if (terrain == nullptr) set_position(position() + velocity * dt);
    else walk(*terrain, dt);

    if (lifetime <= 0.0) {
        _detonate();
        return;
    }
    if (terrain != nullptr) {
        const Vec2 p = global_position();
        // The map's own width: a walker on a wide map walks on past any fixed edge.
        const double width = terrain->width() > 0 ? terrain->width() : world_width;
        // With the water line at 600 and a width of 2000, it goes off from y = 596 down, or with x
        // below -80 or above 2080.
        if (p.y >= terrain->water_line_y - WATER_TRIGGER || p.x < -SIDE_MARGIN || p.x > width + SIDE_MARGIN) {
            _detonate();
            return;
        }
    }
    queue_redraw();
}

void ExplosiveWalker::walk(const PixelTerrain& terrain, double dt) {
    const double d = direction;
    const Vec2 step = velocity * dt;
    Vec2 p = global_position();

    // Looks 8 px beyond this tick's step, at the centre and 6 and 12 px above it, so low bumps
    // under the centre do not count as walls.
    const Vec2 ahead{p.x + step.x + 8.0 * d, p.y};
    const bool blocked = terrain.is_solid(ahead) || terrain.is_solid(ahead + Vec2{0.0, -6.0}) ||
                         terrain.is_solid(ahead + Vec2{0.0, -12.0});
    if (blocked) {
        // The cooldown keeps a walker in a narrow gap from turning round on every tick. While it
        // runs, a blocked walker makes no sideways move.
        if (!_try_step_up(terrain) && _wall_cd <= 0.0) {
            direction = -direction;
            velocity.x = SPEED * direction;
            velocity.y = std::min(velocity.y, HOP_VELOCITY * 1.05);
            _wall_cd = WALL_COOLDOWN;
            _hop_cd = 0.08;
        }
        // Read again because a successful step up has moved the node; the old p would undo the
        // climb.
        p = global_position();
    } else {
        p.x += step.x;
    }

    const Vec2 q{p.x, p.y + step.y};
    auto solid = [&](double dx, double dy) { return terrain.is_solid(q + Vec2{dx, dy}); };
    // Feet are tested only when not rising, otherwise the ground just left would cancel the hop at
    // once.
    if (velocity.y >= 0.0 && (solid(0.0, 10.0) || solid(0.0, 14.0) || solid(-4.0, 12.0) || solid(4.0, 12.0))) {
        p = {q.x, terrain.floor_y_near(q.x, q.y + 24.0) - FEET_OFFSET};
        if (_hop_cd <= 0.0) {
            velocity.y = HOP_VELOCITY;
            _hop_cd = 0.14;
        } else {
            velocity.y = std::min(velocity.y, 0.0);
        }
    } else if (velocity.y < 0.0 && (solid(0.0, -10.0) || solid(-4.0, -8.0) || solid(4.0, -8.0))) {
        // A ceiling keeps the old height and turns a quarter of the speed downward: -400 becomes
        // 100.
        velocity.y = std::abs(velocity.y) * 0.25;
    } else {
        p = q;
    }

    // Last resort for a centre still inside solid ground: it is set back above the floor and given
    // at least half a hop upward.
    if (terrain.is_solid(p) || terrain.is_solid(p + Vec2{0.0, -4.0})) {
        p.y = terrain.floor_y_near(p.x, p.y + 40.0) - FEET_OFFSET;
        velocity.y = std::min(velocity.y, HOP_VELOCITY * 0.5);
    }
    set_global_position(p);
}

bool ExplosiveWalker::_try_step_up(const PixelTerrain& terrain) {
    const Vec2 p = global_position();
    for (const double h : STEP_HEIGHTS) {
        // With p.y = 100 and h = 8 the probe is at y = 92: 84 and 78 must be free for the body,
        // and 102 or 106 solid under the feet.
        const Vec2 probe = p + Vec2{7.0 * direction, -h};
        if (terrain.is_solid(probe + Vec2{0.0, -8.0}) || terrain.is_solid(probe + Vec2{0.0, -14.0})) continue;
        if (!terrain.is_solid(probe + Vec2{0.0, 10.0}) && !terrain.is_solid(probe + Vec2{0.0, 14.0})) continue;
        set_global_position(probe);
        velocity.y = std::min(velocity.y, HOP_VELOCITY * 0.9);
        _hop_cd = 0.1;
        return true;
    }
    return false;
}

void ExplosiveWalker::_detonate() {
    if (_exploded) return;
    // Set before the blast, so a detonation triggered from inside explode_at() returns at once.
    _exploded = true;
    remove_from_group("walkers");
    if (WorldHost* host = controller()) host->explode_at(global_position(), definition, owner_zorp.get());
    queue_free();
}

void ExplosiveWalker::draw(Canvas& canvas) {
    const double d = direction;
    canvas.draw_circle({0.0, 0.0}, 9.0, WOOL, 18, true);
    canvas.draw_circle({8.0 * d, -3.0}, 4.5, DARK, 12, true);
    canvas.draw_circle({9.5 * d, -4.0}, 1.2, WOOL, 6, true);
    canvas.draw_circle({-2.0 * d, -9.0}, 3.0, WOOL, 8, true);
    canvas.draw_circle({-4.0, 9.0}, 2.0, DARK, 6, true);
    canvas.draw_circle({4.0, 9.0}, 2.0, DARK, 6, true);
    if (_armed) {
        const double glow = 0.55 + 0.45 * det_math::det_sin(_clock * 2.0 * 3.14159265358979 * 3.0);
        canvas.draw_circle({0.0, -11.0}, 2.5, Color{LAMP.r, LAMP.g, LAMP.b, glow}, 10, true);
    }
}

}  // namespace zorps
