/*
 * Turns a weapon id into a new behaviour through the `BEHAVIORS` table and keeps each team's ammo
 * counts. `configure` fills the tables at the start; `consume` and `grant` both read the current
 * count through `get_ammo`, so a weapon missing from a team's table starts from its catalogue
 * default and gains its own entry on the first change.
 */
#include "weapons/weapon_runtime.hpp"

#include <algorithm>

#include "services/weapons.hpp"
#include "weapons/behaviors/hitscan_weapon.hpp"
#include "weapons/behaviors/lobbed_weapon.hpp"
#include "weapons/behaviors/melee_weapon.hpp"
#include "weapons/behaviors/meta_weapon.hpp"
#include "weapons/behaviors/placed_weapon.hpp"
#include "weapons/behaviors/projectile_weapon.hpp"
#include "weapons/behaviors/strike_weapon.hpp"
#include "weapons/behaviors/utility_weapon.hpp"
#include "weapons/behaviors/walker_weapon.hpp"

namespace zorps {

namespace {

// One instance per class gives every table row the same plain function pointer type.
template <typename T>
std::unique_ptr<WeaponBehavior> make_behavior(const WeaponRecord& weapon) {
    return std::make_unique<T>(weapon);
}

}  // namespace

const std::vector<WeaponRuntime::BehaviorRow> WeaponRuntime::BEHAVIORS = {
    {"projectile", &make_behavior<ProjectileWeapon>},
    {"lobbed", &make_behavior<LobbedWeapon>},
    {"hitscan", &make_behavior<HitscanWeapon>},
    {"melee", &make_behavior<MeleeWeapon>},
    {"placed", &make_behavior<PlacedWeapon>},
    {"walker", &make_behavior<WalkerWeapon>},
    {"strike", &make_behavior<StrikeWeapon>},
    {"utility", &make_behavior<UtilityWeapon>},
    {"meta", &make_behavior<MetaWeapon>},
    {"fire", &make_behavior<ProjectileWeapon>},
};

void WeaponRuntime::configure(const SchemeRecord& scheme, const std::vector<TeamRecord>& teams) {
    // Clearing first drops teams of an earlier setup. The scheme's table is also kept, for a team
    // that `grant` meets later.
    ammo_by_team.clear();
    _scheme_ammo = scheme.ammo;
    for (const TeamRecord& team : teams) ammo_by_team[team.id] = scheme.ammo;
}

std::unique_ptr<WeaponBehavior> WeaponRuntime::get_behavior(std::string_view weapon_id) const {
    if (weapons == nullptr) return nullptr;
    const WeaponRecord* row = weapons->find(weapon_id);
    if (row == nullptr) return nullptr;
    const auto it = std::find_if(BEHAVIORS.begin(), BEHAVIORS.end(),
                                 [&](const BehaviorRow& r) { return r.behavior_type == row->behavior_type; });
    return it == BEHAVIORS.end() ? nullptr : it->make(*row);
}

int WeaponRuntime::_default_ammo(std::string_view weapon_id) const {
    if (weapons == nullptr) return 0;
    const WeaponRecord* row = weapons->find(weapon_id);
    return row != nullptr ? row->default_ammo : 0;
}

int WeaponRuntime::get_ammo(int team_id, std::string_view weapon_id) const {
    const auto it = ammo_by_team.find(team_id);
    // A stored 0 counts as an entry and must win over the default, or a weapon used up would
    // refill itself.
    if (it != ammo_by_team.end() && it->second.contains(weapon_id)) return it->second.get(weapon_id, 0);
    return _default_ammo(weapon_id);
}

bool WeaponRuntime::consume(int team_id, std::string_view weapon_id) {
    const int count = get_ammo(team_id, weapon_id);
    if (count == 0) return false;
    if (AmmoTable::is_unlimited(count)) return true;
    // With no entry and a default of 3, this stores 2, and later reads find that entry instead of
    // the default.
    ammo_by_team[team_id].set(weapon_id, count - 1);
    return true;
}

void WeaponRuntime::grant(int team_id, std::string_view weapon_id) {
    auto [it, made] = ammo_by_team.try_emplace(team_id);
    // The scheme's table must be in place before the count is read: a scheme count of 2 then
    // becomes 3, where an empty table would have given the catalogue default plus one.
    if (made) it->second = _scheme_ammo;
    const int count = get_ammo(team_id, weapon_id);
    if (AmmoTable::is_unlimited(count)) return;
    it->second.set(weapon_id, count + 1);
}

}  // namespace zorps
