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

// What a stored scheme may hold: times within what the scheme editor offers, counts and scales
// within what a match can play (the built-ins sit inside every range but the training turn).
struct SchemeRanges {
    static constexpr int TURN_MIN = 5, TURN_MAX = 300;
    static constexpr int RETREAT_MIN = 0, RETREAT_MAX = 30;
    static constexpr int ROUND_MINUTES_MAX = 60;
    static constexpr int HEALTH_MIN = 50, HEALTH_MAX = 200;
    static constexpr int MINES_MAX = 20;
    static constexpr int AMMO_MAX = 99;
    static constexpr double SCALE_MIN = 0.5, SCALE_MAX = 2.0;
};

// Brings every field of a scheme read from or written to a user file into SchemeRanges: a value
// out of range is clamped (a real that is not a number takes the record's default), each with
// one warning naming the scheme and the field. True when anything changed.
bool clamp_scheme_ranges(SchemeRecord& s);

void to_json(nlohmann::ordered_json& j, const SchemeRecord& s);
void to_json(nlohmann::json& j, const SchemeRecord& s);
// Missing keys keep their defaults; a value of the wrong type is logged and its default kept.
void from_json(const nlohmann::json& j, SchemeRecord& s);
void from_json(const nlohmann::ordered_json& j, SchemeRecord& s);

}  // namespace zorps
