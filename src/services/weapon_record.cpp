#include "services/weapon_record.hpp"

#include "services/record_json.hpp"

namespace zorps {

void to_json(nlohmann::ordered_json& j, const WeaponRecord& w) {
    j = nlohmann::ordered_json::object();
    j["id"] = w.id;
    j["display_name"] = w.display_name;
    j["quorls_name"] = w.quorls_name;
    j["panel"] = w.panel;
    j["panel_slot"] = w.panel_slot;
    j["behavior_type"] = w.behavior_type;
    j["default_ammo"] = w.default_ammo;
    j["delay_turns"] = w.delay_turns;
    j["damage"] = w.damage;
    j["blast_radius"] = w.blast_radius;
    j["wind_affected"] = w.wind_affected;
    j["retreat_ends_turn"] = w.retreat_ends_turn;
    j["drop_and_run"] = w.drop_and_run;
    j["crate_rarity"] = w.crate_rarity;
    j["ai_weight"] = w.ai_weight;
    j["era"] = w.era;
    j["fuse_seconds"] = w.fuse_seconds;
    j["projectile_speed"] = w.projectile_speed;
    j["gravity_scale"] = w.gravity_scale;
    j["cluster_count"] = w.cluster_count;
    j["shots"] = w.shots;
    j["spray_interval"] = w.spray_interval;
    j["spray_spread"] = w.spray_spread;
    j["spray_recoil"] = w.spray_recoil;
    j["channel"] = w.channel;
    j["homing"] = w.homing;
    j["homing_turn"] = w.homing_turn;
    j["homing_fuel"] = w.homing_fuel;
    j["homing_delay"] = w.homing_delay;
    j["homing_ramp"] = w.homing_ramp;
    j["leaves_fire"] = w.leaves_fire;
    j["notes"] = w.notes;
}

namespace {

template <typename Json>
void read_record(const Json& j, WeaponRecord& w) {
    using record_json::read;
    constexpr std::string_view tag = "weapons";
    constexpr std::string_view what = "weapon record";
    w = WeaponRecord{};
    if (!j.is_object()) return;
    read(j, "id", w.id, tag, what);
    read(j, "display_name", w.display_name, tag, what);
    read(j, "quorls_name", w.quorls_name, tag, what);
    read(j, "panel", w.panel, tag, what);
    read(j, "panel_slot", w.panel_slot, tag, what);
    read(j, "behavior_type", w.behavior_type, tag, what);
    read(j, "default_ammo", w.default_ammo, tag, what);
    read(j, "delay_turns", w.delay_turns, tag, what);
    read(j, "damage", w.damage, tag, what);
    read(j, "blast_radius", w.blast_radius, tag, what);
    read(j, "wind_affected", w.wind_affected, tag, what);
    read(j, "retreat_ends_turn", w.retreat_ends_turn, tag, what);
    read(j, "drop_and_run", w.drop_and_run, tag, what);
    read(j, "crate_rarity", w.crate_rarity, tag, what);
    read(j, "ai_weight", w.ai_weight, tag, what);
    read(j, "era", w.era, tag, what);
    read(j, "fuse_seconds", w.fuse_seconds, tag, what);
    read(j, "projectile_speed", w.projectile_speed, tag, what);
    read(j, "gravity_scale", w.gravity_scale, tag, what);
    read(j, "cluster_count", w.cluster_count, tag, what);
    read(j, "shots", w.shots, tag, what);
    read(j, "spray_interval", w.spray_interval, tag, what);
    read(j, "spray_spread", w.spray_spread, tag, what);
    read(j, "spray_recoil", w.spray_recoil, tag, what);
    read(j, "channel", w.channel, tag, what);
    read(j, "homing", w.homing, tag, what);
    read(j, "homing_turn", w.homing_turn, tag, what);
    read(j, "homing_fuel", w.homing_fuel, tag, what);
    read(j, "homing_delay", w.homing_delay, tag, what);
    read(j, "homing_ramp", w.homing_ramp, tag, what);
    read(j, "leaves_fire", w.leaves_fire, tag, what);
    read(j, "notes", w.notes, tag, what);
}

}  // namespace

void to_json(nlohmann::json& j, const WeaponRecord& w) {
    nlohmann::ordered_json o;
    to_json(o, w);
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, WeaponRecord& r) { read_record(j, r); }
void from_json(const nlohmann::ordered_json& j, WeaponRecord& r) { read_record(j, r); }

}  // namespace zorps
