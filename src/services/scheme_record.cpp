#include "services/scheme_record.hpp"

#include "services/record_json.hpp"

namespace zorps {

void to_json(nlohmann::ordered_json& j, const SchemeRecord& s) {
    j = nlohmann::ordered_json::object();
    j["id"] = s.id;
    j["display_name"] = s.display_name;
    j["turn_time"] = s.turn_time;
    j["retreat_time"] = s.retreat_time;
    j["round_time_minutes"] = s.round_time_minutes;
    j["sudden_death"] = s.sudden_death;
    j["sudden_death_water"] = s.sudden_death_water;
    j["sudden_death_nuke"] = s.sudden_death_nuke;
    j["fall_damage"] = s.fall_damage;
    j["quorl_select"] = s.quorl_select;
    j["stockpiling"] = s.stockpiling;
    j["donor_cards"] = s.donor_cards;
    j["health"] = s.health;
    nlohmann::ordered_json ammo;
    to_json(ammo, s.ammo);
    j["ammo"] = std::move(ammo);
    j["crate_chance"] = s.crate_chance;
    j["crate_weapon_weight"] = s.crate_weapon_weight;
    j["crate_health_weight"] = s.crate_health_weight;
    j["crate_utility_weight"] = s.crate_utility_weight;
    j["wind_max"] = s.wind_max;
    j["mines_min"] = s.mines_min;
    j["mines_max"] = s.mines_max;
    if (s.weather) j["weather"] = *s.weather;
    if (s.damage_scale) j["damage_scale"] = *s.damage_scale;
    if (s.blast_scale) j["blast_scale"] = *s.blast_scale;
}

void to_json(nlohmann::json& j, const SchemeRecord& s) {
    nlohmann::ordered_json o;
    to_json(o, s);
    j = nlohmann::json(o);
}

namespace {

template <typename Json>
void read_record(const Json& j, SchemeRecord& s) {
    using record_json::read;
    constexpr std::string_view tag = "scheme";
    constexpr std::string_view what = "scheme record";
    s = SchemeRecord{};
    if (!j.is_object()) return;
    read(j, "id", s.id, tag, what);
    read(j, "display_name", s.display_name, tag, what);
    read(j, "turn_time", s.turn_time, tag, what);
    read(j, "retreat_time", s.retreat_time, tag, what);
    read(j, "round_time_minutes", s.round_time_minutes, tag, what);
    read(j, "sudden_death", s.sudden_death, tag, what);
    read(j, "sudden_death_water", s.sudden_death_water, tag, what);
    read(j, "sudden_death_nuke", s.sudden_death_nuke, tag, what);
    read(j, "fall_damage", s.fall_damage, tag, what);
    read(j, "quorl_select", s.quorl_select, tag, what);
    read(j, "stockpiling", s.stockpiling, tag, what);
    read(j, "donor_cards", s.donor_cards, tag, what);
    read(j, "health", s.health, tag, what);
    if (const auto it = j.find("ammo"); it != j.end()) from_json(*it, s.ammo);
    read(j, "crate_chance", s.crate_chance, tag, what);
    read(j, "crate_weapon_weight", s.crate_weapon_weight, tag, what);
    read(j, "crate_health_weight", s.crate_health_weight, tag, what);
    read(j, "crate_utility_weight", s.crate_utility_weight, tag, what);
    read(j, "wind_max", s.wind_max, tag, what);
    read(j, "mines_min", s.mines_min, tag, what);
    read(j, "mines_max", s.mines_max, tag, what);
    if (std::string weather; read(j, "weather", weather, tag, what)) s.weather = std::move(weather);
    if (double v = 0.0; read(j, "damage_scale", v, tag, what)) s.damage_scale = v;
    if (double v = 0.0; read(j, "blast_scale", v, tag, what)) s.blast_scale = v;
}

}  // namespace

void from_json(const nlohmann::json& j, SchemeRecord& r) { read_record(j, r); }
void from_json(const nlohmann::ordered_json& j, SchemeRecord& r) { read_record(j, r); }

}  // namespace zorps
