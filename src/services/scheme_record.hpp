#pragma once

#include "services/ammo_table.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zorps {

// The rules of a match. Fields in the record's key order; the optional tail is written only
// when present: "weather" (a forced weather id) and the two scales a resolved match scheme carries.
struct SchemeRecord {
    std::string id;
    std::string display_name;
    int turn_time = 45;
    int retreat_time = 5;
    int round_time_minutes = 10;
    bool sudden_death = true;
    bool sudden_death_water = true;
    bool sudden_death_nuke = false;
    bool fall_damage = true;
    bool quorl_select = true;
    bool stockpiling = true;
    bool donor_cards = false;
    int health = 100;
    AmmoTable ammo;
    double crate_chance = 0.35;
    double crate_weapon_weight = 0.5;
    double crate_health_weight = 0.3;
    double crate_utility_weight = 0.2;
    double wind_max = 1.0;
    int mines_min = 0;
    int mines_max = 0;

    std::optional<std::string> weather;
    std::optional<double> damage_scale;
    std::optional<double> blast_scale;

    bool operator==(const SchemeRecord&) const = default;
};

void to_json(nlohmann::ordered_json& j, const SchemeRecord& s);
void to_json(nlohmann::json& j, const SchemeRecord& s);
// Missing keys keep their defaults; a value of the wrong type is logged and its default kept.
void from_json(const nlohmann::json& j, SchemeRecord& s);
void from_json(const nlohmann::ordered_json& j, SchemeRecord& s);

}  // namespace zorps
