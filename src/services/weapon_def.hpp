#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace zorps {

// The editable data-asset form of a weapon. The catalogue does not load these; its rows are
// its own registrations.
struct WeaponDef {
    std::string id;
    std::string display_name;
    std::string quorls_name;
    std::string panel = "F1";
    int panel_slot = 0;
    std::string behavior_type = "projectile";
    int default_ammo = 0;
    int delay_turns = 0;
    double damage = 50.0;
    double blast_radius = 40.0;
    bool wind_affected = false;
    bool retreat_ends_turn = true;
    std::string crate_rarity = "common";
    double ai_weight = 1.0;
    double fuse_seconds = 0.0;
    double projectile_speed = 420.0;
    double gravity_scale = 1.0;
    int cluster_count = 0;
    int shots = 1;
    std::string notes;
    std::string icon_path;

    // The first twenty fields as weapon-record keys, in record order (no icon).
    nlohmann::ordered_json to_dict() const;
};

}  // namespace zorps
