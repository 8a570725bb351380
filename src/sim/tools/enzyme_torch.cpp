/*
 * Digs a tunnel through the terrain along _dig_dir and carries the creature with it. Until digging
 * starts the direction follows the aim; afterwards it is kept and turned by the aim-up and
 * aim-down inputs. Each digging tick steers first, then carves, moves the creature and burns fuel.
 */
#include "sim/tools/enzyme_torch.hpp"

#include <algorithm>
#include <numbers>

#include "sim/creature/zorp_actor.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

namespace {
struct Bore {
    double along;
    double radius;
};
// Overlapping circles from the torso outwards; the last reaches 32 + 9 = 41 pixels ahead.
constexpr Bore BORES[] = {{8.0, 11.0}, {16.0, 11.0}, {24.0, 9.0}, {32.0, 9.0}};
constexpr Vec2 BODY_BORE{0.0, -8.0};
constexpr double BODY_BORE_RADIUS = 9.0;
constexpr int NUDGES_AHEAD = 10;
constexpr double NUDGE_AHEAD = 2.5;
constexpr int NUDGES_BACK = 8;
constexpr double NUDGE_BACK = 2.0;
}  // namespace

EnzymeTorch::EnzymeTorch() : HeldDigTool("EnzymeTorch", FUEL, SELF_RUN) {}

void EnzymeTorch::_setup() {
    if (ZorpActor* z = zorp.get()) {
        z->reset_controls(true);
        z->set_free_aim(true);
        z->leave_mode(ZorpActor::Mode::TUNNEL);
        _dig_dir = z->get_aim_dir();
    }
    _start_self_run();
    _banner("AIM · HOLD FIRE TO DIG", 1.2);
}

void EnzymeTorch::_restore_creature(ZorpActor& creature) {
    creature.set_free_aim(false);
    creature.leave_mode(ZorpActor::Mode::TUNNEL);
    creature.velocity = {};
}

void EnzymeTorch::_steer(ZorpActor& z, double dt) {
    if (!_digging) {
        _mouse_aim(z, z.get_muzzle_position(), 14.0);
        _dig_dir = z.get_aim_dir();
        return;
    }
    double turn = 0.0;
    if (z.intent().aim_up) turn -= 1.0;
    if (z.intent().aim_down) turn += 1.0;
    // Facing left, a clockwise turn on screen is the one that raises the tunnel.
    turn *= static_cast<double>(z.aim().facing);
    // STEER_RATE is in degrees per second, converted to radians here; both inputs held together
    // cancel out.
    if (turn != 0.0) _dig_dir = _dig_dir.rotated(turn * STEER_RATE * dt * std::numbers::pi / 180.0);
    _aim_along(z, _dig_dir, 0.08);
}

void EnzymeTorch::carve_step(double dt) {
    ZorpActor* z = zorp.get();
    PixelTerrain* t = terrain.get();
    if (z == nullptr || t == nullptr) return;
    const Vec2 d = _dig_dir.normalized();
    const Vec2 torso = z->global_position() + Vec2{0.0, -ZorpActor::TORSO_HEIGHT};
    // Carving comes before the move, so the creature steps into space already opened.
    for (const Bore& b : BORES) t->carve_circle(torso + d * b.along, b.radius);
    t->carve_circle(z->global_position() + BODY_BORE, BODY_BORE_RADIUS);

    z->set_global_position(z->global_position() + d * (DIG_SPEED * dt));
    z->velocity = d * DIG_VELOCITY;
    if (z->torso_embedded(t)) {
        // If land still holds the torso, tries up to 10 * 2.5 = 25 pixels forward, then up to 8 *
        // 2 = 16 back, stopping at the first free spot.
        for (int i = 0; i < NUDGES_AHEAD && z->torso_embedded(t); ++i)
            z->set_global_position(z->global_position() + d * NUDGE_AHEAD);
        for (int i = 0; i < NUDGES_BACK && z->torso_embedded(t); ++i)
            z->set_global_position(z->global_position() - d * NUDGE_BACK);
    }
    if (_sfx_cd <= 0.0) {
        _sfx_cd = 0.12;
        _sfx("shoot", _sfx_pitch(0.7, 0.85));
    }
    _follow_zorp(1.05);
}

void EnzymeTorch::physics_process(double dt) {
    ZorpActor* z = _live_digger(dt);
    if (z == nullptr) return;
    _steer(*z, dt);
    if (!_dig_this_tick(dt)) return;
    // Takes the latest aim as the starting direction; once _digging is set, _steer turns it
    // instead of copying the aim.
    if (!_digging) {
        _dig_dir = z->get_aim_dir();
        _digging = true;
    }
    z->enter_mode(ZorpActor::Mode::TUNNEL);
    carve_step(dt);
    _burn_fuel(dt);
}

}  // namespace zorps
