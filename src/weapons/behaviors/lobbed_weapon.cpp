/*
 * Asks the host for a lobbed shell, reports failure when none comes back, and otherwise sets its
 * remaining bounces to zero.
 */
#include "weapons/behaviors/lobbed_weapon.hpp"

#include "weapons/weapon_host.hpp"
#include "sim/world/projectile.hpp"

namespace zorps {

bool LobbedWeapon::fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller) {
    Projectile* shell = match_controller.spawn_weapon_projectile(zorp, weapon, power, aim_dir, true);
    if (shell == nullptr) return false;
    shell->bounces_remaining = 0;
    return true;
}

}  // namespace zorps
