#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace zorps {

// One row of the weapon catalogue. Fields in the catalogue's key order; the JSON form keeps it.
// A default-made record is the "empty" record handed out for an unknown id (`id` empty). Every
// member has an initialiser, so a catalogue row may name only the keys that differ.
struct WeaponRecord {
    std::string id{};
    std::string display_name{};
    std::string quorls_name{};
    std::string panel{};
    int panel_slot = 0;
    std::string behavior_type{};
    int default_ammo = 0;
    int delay_turns = 0;
    double damage = 0.0;
    double blast_radius = 0.0;
    bool wind_affected = false;
    bool retreat_ends_turn = true;
    bool drop_and_run = false;
    std::string crate_rarity{};
    double ai_weight = 0.0;
    std::string era = "classic";
    double fuse_seconds = 0.0;
    double projectile_speed = 420.0;
    double gravity_scale = 1.0;
    int cluster_count = 0;
    int shots = 1;
    double spray_interval = 0.0;
    double spray_spread = 3.0;
    double spray_recoil = 0.0;
    bool channel = false;
    bool homing = false;
    double homing_turn = 180.0;
    double homing_fuel = 4.5;
    double homing_delay = 0.72;
    double homing_ramp = 0.85;
    bool leaves_fire = false;
    std::string notes{};

    bool empty() const { return id.empty(); }
    bool operator==(const WeaponRecord&) const = default;
};

void to_json(nlohmann::ordered_json& j, const WeaponRecord& w);
void to_json(nlohmann::json& j, const WeaponRecord& w);
// Missing keys keep their defaults; a value of the wrong type is logged and its default kept.
void from_json(const nlohmann::json& j, WeaponRecord& w);
void from_json(const nlohmann::ordered_json& j, WeaponRecord& w);

}  // namespace zorps
