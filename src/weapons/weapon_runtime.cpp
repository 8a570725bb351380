#include "weapons/weapon_runtime.hpp"

#include "services/weapons.hpp"

namespace zorps {

void WeaponRuntime::configure(const SchemeRecord& scheme, const std::vector<TeamRecord>& teams) {
    ammo_by_team.clear();
    for (const TeamRecord& team : teams) ammo_by_team[team.id] = scheme.ammo;
}

int WeaponRuntime::_default_ammo(std::string_view weapon_id) const {
    if (weapons == nullptr) return 0;
    const WeaponRecord* row = weapons->find(weapon_id);
    return row != nullptr ? row->default_ammo : 0;
}

int WeaponRuntime::get_ammo(int team_id, std::string_view weapon_id) const {
    const auto it = ammo_by_team.find(team_id);
    if (it != ammo_by_team.end() && it->second.contains(weapon_id)) return it->second.get(weapon_id, 0);
    return _default_ammo(weapon_id);
}

bool WeaponRuntime::consume(int team_id, std::string_view weapon_id) {
    const int count = get_ammo(team_id, weapon_id);
    if (count == 0) return false;
    if (AmmoTable::is_unlimited(count)) return true;
    ammo_by_team[team_id].set(weapon_id, count - 1);
    return true;
}

}  // namespace zorps
