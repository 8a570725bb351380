/*
 * Sets a mine or a timed charge down just ahead of the firer, the weapon id deciding which. Charge
 * and aim are ignored.
 */
#include "weapons/behaviors/placed_weapon.hpp"

#include <memory>

#include "engine/scene/node.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "weapons/weapon_host.hpp"
#include "sim/world/fuse_charge.hpp"

namespace zorps {

namespace {

// The size test wants something before the suffix, so "_mine" alone does not count.
bool drops_a_mine(const std::string& id) {
    constexpr std::string_view suffix = "_mine";
    return id == "mine" || (id.size() > suffix.size() && id.ends_with(suffix));
}

}  // namespace

bool PlacedWeapon::fire(ZorpActor& zorp, double /*power*/, Vec2 /*aim_dir*/, WeaponHost& match_controller) {
    const double f = zorp.aim().facing;
    const Vec2 origin = zorp.global_position();
    if (drops_a_mine(weapon.id)) {
        match_controller.spawn_mine(origin + Vec2{14.0 * f, -4.0}, weapon, &zorp, Vec2{40.0 * f, -20.0}, false);
        return true;
    }
    auto charge = std::make_unique<FuseCharge>();
    charge->set_position(origin + Vec2{10.0 * f, -2.0});
    // Ownership passes to the host node here, so the setup goes on through the returned pointer.
    FuseCharge* placed = match_controller.world_host_node().add_child(std::move(charge));
    placed->configure(weapon, &zorp, &match_controller, weapon.fuse_seconds);
    return true;
}

}  // namespace zorps
