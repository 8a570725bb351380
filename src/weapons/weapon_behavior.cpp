/*
 * Gives the fallback for a behaviour whose class does not override `fire`: it warns under the name
 * `behavior_name` gives and answers false, so nothing is spent.
 */
#include "weapons/weapon_behavior.hpp"

#include <string>

#include "services/debug_log.hpp"
#include "services/services.hpp"
#include "weapons/weapon_host.hpp"

namespace zorps {

bool WeaponBehavior::fire(ZorpActor& /*zorp*/, double /*power*/, Vec2 /*aim_dir*/, WeaponHost& match_controller) {
    if (DebugLog* log = services::debug_log(match_controller.world_host_node()))
        log->warn("weapon", std::string(behavior_name()) + " has no fire implementation");
    return false;
}

}  // namespace zorps
