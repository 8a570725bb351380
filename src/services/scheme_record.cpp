#include "services/scheme_record.hpp"

#include "services/record_json.hpp"

namespace zorps {
namespace {

constexpr std::string_view TAG = "scheme";
constexpr std::string_view WHAT = "scheme record";

// Every key of a scheme record, in file order; the optional ones are written only when set.
template <typename Record, typename Visit>
void fields(Record& s, Visit&& visit) {
    visit("id", s.id);
    visit("display_name", s.display_name);
    visit("turn_time", s.turn_time);
    visit("retreat_time", s.retreat_time);
    visit("round_time_minutes", s.round_time_minutes);
    visit("sudden_death", s.sudden_death);
    visit("sudden_death_water", s.sudden_death_water);
    visit("sudden_death_nuke", s.sudden_death_nuke);
    visit("fall_damage", s.fall_damage);
    visit("quorl_select", s.quorl_select);
    visit("stockpiling", s.stockpiling);
    visit("donor_cards", s.donor_cards);
    visit("health", s.health);
    visit("ammo", s.ammo);
    visit("crate_chance", s.crate_chance);
    visit("crate_weapon_weight", s.crate_weapon_weight);
    visit("crate_health_weight", s.crate_health_weight);
    visit("crate_utility_weight", s.crate_utility_weight);
    visit("wind_max", s.wind_max);
    visit("mines_min", s.mines_min);
    visit("mines_max", s.mines_max);
    visit("weather", s.weather);
    visit("damage_scale", s.damage_scale);
    visit("blast_scale", s.blast_scale);
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const SchemeRecord& s) {
    j = record_json::write_fields(s, [](auto& r, auto&& visit) { fields(r, visit); });
}

void to_json(nlohmann::json& j, const SchemeRecord& s) {
    nlohmann::ordered_json o;
    to_json(o, s);
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, SchemeRecord& r) {
    record_json::read_fields(j, r, [](auto& rec, auto&& visit) { fields(rec, visit); }, TAG, WHAT);
}
void from_json(const nlohmann::ordered_json& j, SchemeRecord& r) {
    record_json::read_fields(j, r, [](auto& rec, auto&& visit) { fields(rec, visit); }, TAG, WHAT);
}

}  // namespace zorps
