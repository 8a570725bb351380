#include "weapons/behaviors/meta_weapon.hpp"

#include <algorithm>

#include "engine/scene/scene_tree.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "weapons/weapon_host.hpp"

namespace zorps {

namespace {
std::vector<ZorpActor*> creatures(WeaponHost& host) {
    const SceneTree* t = host.world_host_node().tree();
    return t ? t->nodes_in_group_as<ZorpActor>("zorps") : std::vector<ZorpActor*>{};
}
}  // namespace

bool MetaWeapon::fire(ZorpActor& zorp, double /*power*/, Vec2 /*aim_dir*/, WeaponHost& match_controller) {
    if (weapon.id == "skip_go") {
        if (TurnMachine* tm = match_controller.world_turn_machine()) tm->skip_turn();
    } else if (weapon.id == "surrender") {
        _surrender(zorp, match_controller);
    } else if (weapon.id == "nuclear_test") {
        _nuclear_test(match_controller);
    }
    return true;
}

void MetaWeapon::_surrender(ZorpActor& zorp, WeaponHost& host) {
    const int team = zorp.team_id();
    // The group is a snapshot, so creatures dying (and freeing) on the way are safe to pass. A
    // creature healed past its full health still goes: the whole team is out.
    for (ZorpActor* z : creatures(host))
        if (z->team_id() == team) z->take_damage(std::max(z->max_health(), z->health()), nullptr);
    if (TurnMachine* tm = host.world_turn_machine()) tm->begin_settle();
}

void MetaWeapon::_nuclear_test(WeaponHost& host) {
    if (PixelTerrain* t = host.world_terrain()) host.hand_on_water_line(t->water_line_y - NUCLEAR_WATER_RISE);
    for (ZorpActor* z : creatures(host)) z->take_damage(NUCLEAR_DAMAGE, nullptr);
}

}  // namespace zorps
