#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "services/ammo_table.hpp"
#include "services/scheme_record.hpp"
#include "services/team_record.hpp"

namespace zorps {

class Weapons;

// The ammo of a match: every team holds its own copy of the scheme's table. A plain object
// owned by the match controller. (Turning a weapon into its behaviour comes with the weapons.)
class WeaponRuntime {
public:
    std::map<int, AmmoTable> ammo_by_team;
    // The catalogue a missing entry falls back to ("default_ammo"); none counts as 0.
    const Weapons* weapons = nullptr;

    // Every team of the list, by its id, gets a deep copy of the scheme's ammo table.
    void configure(const SchemeRecord& scheme, const std::vector<TeamRecord>& teams);
    // The team's count for the weapon, else the weapon's default_ammo (0 for an unknown one).
    int get_ammo(int team_id, std::string_view weapon_id) const;
    bool can_use(int team_id, std::string_view weapon_id) const { return get_ammo(team_id, weapon_id) != 0; }
    // One use: false at 0; an unlimited count stays; a team without a table gets one.
    bool consume(int team_id, std::string_view weapon_id);

private:
    int _default_ammo(std::string_view weapon_id) const;
};

}  // namespace zorps
