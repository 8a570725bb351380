/*
 * Turns the editable weapon form into a JSON object.
 */
#include "services/weapon_def.hpp"

namespace zorps {

// ordered_json keeps insertion order, so moving an assignment moves its key. Record keys without a
// field here, such as era or homing, are absent; a WeaponRecord read from the result keeps its
// defaults for them.
nlohmann::ordered_json WeaponDef::to_dict() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = id;
    j["display_name"] = display_name;
    j["quorls_name"] = quorls_name;
    j["panel"] = panel;
    j["panel_slot"] = panel_slot;
    j["behavior_type"] = behavior_type;
    j["default_ammo"] = default_ammo;
    j["delay_turns"] = delay_turns;
    j["damage"] = damage;
    j["blast_radius"] = blast_radius;
    j["wind_affected"] = wind_affected;
    j["retreat_ends_turn"] = retreat_ends_turn;
    j["crate_rarity"] = crate_rarity;
    j["ai_weight"] = ai_weight;
    j["fuse_seconds"] = fuse_seconds;
    j["projectile_speed"] = projectile_speed;
    j["gravity_scale"] = gravity_scale;
    j["cluster_count"] = cluster_count;
    j["shots"] = shots;
    j["notes"] = notes;
    return j;
}

}  // namespace zorps
