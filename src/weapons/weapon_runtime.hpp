#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "services/ammo_table.hpp"
#include "services/scheme_record.hpp"
#include "services/team_record.hpp"
#include "services/weapon_record.hpp"
#include "weapons/weapon_behavior.hpp"

namespace zorps {

class Weapons;

// The weapons of one match: every team holds its own copy of the scheme's ammo table, and a
// weapon id turns into a fresh behaviour object for each shot. A plain object owned by the
// match controller. It decides nothing about turns.
class WeaponRuntime {
public:
    using BehaviorFactory = std::unique_ptr<WeaponBehavior> (*)(const WeaponRecord& weapon);
    struct BehaviorRow {
        std::string_view behavior_type;
        BehaviorFactory make;
    };
    // The catalogue's "behavior_type" -> the class that performs it. A type missing here gives
    // no behaviour.
    static const std::vector<BehaviorRow> BEHAVIORS;

    std::map<int, AmmoTable> ammo_by_team;
    // The catalogue: behaviours and the "default_ammo" of a missing entry. Without one every
    // lookup gives no behaviour and a count of 0.
    const Weapons* weapons = nullptr;

    // Every team of the list, by its id, gets a deep copy of the scheme's ammo table.
    void configure(const SchemeRecord& scheme, const std::vector<TeamRecord>& teams);
    // A new behaviour made with a copy of the weapon's record; none for an unknown weapon or a
    // behaviour type without a class.
    std::unique_ptr<WeaponBehavior> get_behavior(std::string_view weapon_id) const;
    // The team's count for the weapon, else the weapon's default_ammo (0 for an unknown one).
    int get_ammo(int team_id, std::string_view weapon_id) const;
    bool can_use(int team_id, std::string_view weapon_id) const { return get_ammo(team_id, weapon_id) != 0; }
    // One use: false at 0; an unlimited (any negative) count stays; a team without a table
    // gets an empty one holding just this weapon.
    bool consume(int team_id, std::string_view weapon_id);
    // One more of the weapon (a crate's find): the count becomes get_ammo + 1, an unlimited
    // count stays unlimited. A team without a table first gets its copy of the scheme's table,
    // so its other weapons keep the counts the match gave it.
    void grant(int team_id, std::string_view weapon_id);

private:
    int _default_ammo(std::string_view weapon_id) const;

    AmmoTable _scheme_ammo;
};

}  // namespace zorps
