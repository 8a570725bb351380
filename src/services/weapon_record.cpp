/*
 * Converts weapon records to and from JSON through one shared list of keys. The writer and both
 * readers hand that list to the record_json helpers as a visitor, so a key has the same name and
 * member in both directions. A new member of the record needs one more line in the list to be
 * saved and loaded.
 */
#include "services/weapon_record.hpp"

#include "services/record_json.hpp"

namespace zorps {
namespace {

constexpr std::string_view TAG = "weapons";
constexpr std::string_view WHAT = "weapon record";

// Every key of a weapon record, in file order.
template <typename Record, typename Visit>
void fields(Record& w, Visit&& visit) {
    // Record is a template parameter so that the list can bind to a const record as well as to one
    // being filled in.
    visit("id", w.id);
    visit("display_name", w.display_name);
    visit("quorls_name", w.quorls_name);
    visit("panel", w.panel);
    visit("panel_slot", w.panel_slot);
    visit("behavior_type", w.behavior_type);
    visit("default_ammo", w.default_ammo);
    visit("delay_turns", w.delay_turns);
    visit("damage", w.damage);
    visit("blast_radius", w.blast_radius);
    visit("wind_affected", w.wind_affected);
    visit("retreat_ends_turn", w.retreat_ends_turn);
    visit("drop_and_run", w.drop_and_run);
    visit("crate_rarity", w.crate_rarity);
    visit("ai_weight", w.ai_weight);
    visit("era", w.era);
    visit("fuse_seconds", w.fuse_seconds);
    visit("projectile_speed", w.projectile_speed);
    visit("gravity_scale", w.gravity_scale);
    visit("cluster_count", w.cluster_count);
    visit("shots", w.shots);
    visit("spray_interval", w.spray_interval);
    visit("spray_spread", w.spray_spread);
    visit("spray_recoil", w.spray_recoil);
    visit("channel", w.channel);
    visit("homing", w.homing);
    visit("homing_turn", w.homing_turn);
    visit("homing_fuel", w.homing_fuel);
    visit("homing_delay", w.homing_delay);
    visit("homing_ramp", w.homing_ramp);
    visit("leaves_fire", w.leaves_fire);
    visit("notes", w.notes);
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const WeaponRecord& w) {
    j = record_json::write_fields(w, [](auto& r, auto&& visit) { fields(r, visit); });
}

// Reuses the ordered writer, then converts. Plain nlohmann::json sorts object keys by name, so the
// record's key order is lost in this form.
void to_json(nlohmann::json& j, const WeaponRecord& w) {
    nlohmann::ordered_json o;
    to_json(o, w);
    j = nlohmann::json(o);
}

// Both readers have the same body; they differ only in the JSON type they accept.
void from_json(const nlohmann::json& j, WeaponRecord& r) {
    record_json::read_fields(j, r, [](auto& rec, auto&& visit) { fields(rec, visit); }, TAG, WHAT);
}
void from_json(const nlohmann::ordered_json& j, WeaponRecord& r) {
    record_json::read_fields(j, r, [](auto& rec, auto&& visit) { fields(rec, visit); }, TAG, WHAT);
}

}  // namespace zorps
