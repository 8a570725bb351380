/*
 * Sends a turn-ending weapon of several shots to the host as one spray, and turns any other shot
 * into a single ray.
 */
#include "weapons/behaviors/hitscan_weapon.hpp"

#include <algorithm>
#include <numbers>

#include "engine/core/random.hpp"
#include "weapons/weapon_host.hpp"

namespace zorps {

bool HitscanWeapon::fire(ZorpActor& zorp, double /*power*/, Vec2 aim_dir, WeaponHost& match_controller) {
    const bool burst = weapon.retreat_ends_turn;
    const int shots = burst ? std::max(1, weapon.shots) : 1;
    if (burst && shots > 1) {
        match_controller.begin_hitscan_spray(zorp, weapon, aim_dir);
        return true;
    }
    // The draw is in degrees, up to 1.2 either way, and becomes radians for the rotation.
    const double spread = match_controller.world_random().randf_range(-1.2, 1.2) * std::numbers::pi / 180.0;
    match_controller.fire_hitscan(&zorp, aim_dir.rotated(spread), weapon, false);
    return true;
}

}  // namespace zorps
