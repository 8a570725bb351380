/*
 * Hands the shot to the host's shell builder and reports success whatever that returns.
 */
#include "weapons/behaviors/projectile_weapon.hpp"

#include "weapons/weapon_host.hpp"

namespace zorps {

bool ProjectileWeapon::fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) {
    match_controller.spawn_weapon_projectile(zorp, weapon, power, aim_dir, false);
    return true;
}

}  // namespace zorps
