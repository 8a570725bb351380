/*
 * Reads, writes and range-checks the rules of a match. One list of keys, fields(), drives both
 * directions through the record_json walkers, so a member added there is saved and loaded alike.
 * Loading checks types only; clamp_scheme_ranges is a separate step that the caller runs on the
 * filled record, and it logs what it changes through RangeCheck.
 */
#include "services/scheme_record.hpp"

#include "services/record_json.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.hpp"

namespace zorps {
namespace {

constexpr std::string_view TAG = "scheme";
constexpr std::string_view WHAT = "scheme record";

// Every key of a scheme record, in file order; the optional ones are written only when set.
template <typename Record, typename Visit>
void fields(Record& s, Visit&& visit) {
    // Record is deduced as const when writing and mutable when reading, so the same calls serve
    // both. Their order is the key order of the ordered JSON output.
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

// One clamp and its warning: "scheme 'x': turn_time 0 is out of range; 5 used".
class RangeCheck {
public:
    // The name is copied once for the warnings; a scheme without an id is reported by its display
    // name.
    explicit RangeCheck(const SchemeRecord& s) : _name(s.id.empty() ? s.display_name : s.id) {}

    // Needs lo <= hi, as std::clamp does. The warning comes before the assignment so that it can
    // still show the value read: a turn_time of 0 in the range 5 to 300 logs 0 and becomes 5.
    void whole(std::string_view field, int& value, int lo, int hi) {
        const int kept = std::clamp(value, lo, hi);
        if (kept == value) return;
        _warn(field, std::to_string(value), std::to_string(kept));
        value = kept;
    }
    void real(std::string_view field, double& value, double lo, double hi, double fallback) {
        // NaN is caught first because std::clamp would hand it back unchanged, its comparisons all
        // being false. Infinities need no such care and end at the nearer bound.
        const double kept = std::isnan(value) ? fallback : std::clamp(value, lo, hi);
        if (kept == value) return;
        _warn(field, number(value), number(kept));
        value = kept;
    }
    bool changed() const { return _changed; }

private:
    static std::string number(double v) {
        char buf[32];
        // %g prints 0.35 as such, where std::to_string would give 0.350000; its short form fits
        // well within the 32 bytes.
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    void _warn(std::string_view field, const std::string& read, const std::string& used) {
        _changed = true;
        engine_log(LogLevel::Warning, TAG,
                   "scheme '" + _name + "': " + std::string(field) + " " + read + " is out of range; " + used + " used");
    }

    std::string _name;
    bool _changed = false;
};

}  // namespace

bool clamp_scheme_ranges(SchemeRecord& s) {
    using R = SchemeRanges;
    // Supplies the replacements for crate and wind values that are NaN, so they follow the
    // defaults declared in SchemeRecord.
    const SchemeRecord defaults;
    RangeCheck check(s);
    check.whole("turn_time", s.turn_time, R::TURN_MIN, R::TURN_MAX);
    check.whole("retreat_time", s.retreat_time, R::RETREAT_MIN, R::RETREAT_MAX);
    check.whole("round_time_minutes", s.round_time_minutes, 0, R::ROUND_MINUTES_MAX);
    check.whole("health", s.health, R::HEALTH_MIN, R::HEALTH_MAX);
    // Any negative count already means unlimited; only a count past what a turn can use moves.
    for (auto& [weapon, count] : s.ammo.entries) check.whole("ammo " + weapon, count, std::min(count, 0), R::AMMO_MAX);
    check.real("crate_chance", s.crate_chance, 0.0, 1.0, defaults.crate_chance);
    check.real("crate_weapon_weight", s.crate_weapon_weight, 0.0, 1.0, defaults.crate_weapon_weight);
    check.real("crate_health_weight", s.crate_health_weight, 0.0, 1.0, defaults.crate_health_weight);
    check.real("crate_utility_weight", s.crate_utility_weight, 0.0, 1.0, defaults.crate_utility_weight);
    check.real("wind_max", s.wind_max, 0.0, 1.0, defaults.wind_max);
    check.whole("mines_min", s.mines_min, 0, R::MINES_MAX);
    check.whole("mines_max", s.mines_max, 0, R::MINES_MAX);
    // An unset scale is skipped and stays unset, so clamping never adds a key to the written
    // record. The last argument is used only for NaN, as these members have no default value to
    // borrow.
    if (s.damage_scale) check.real("damage_scale", *s.damage_scale, R::SCALE_MIN, R::SCALE_MAX, 1.0);
    if (s.blast_scale) check.real("blast_scale", *s.blast_scale, R::SCALE_MIN, R::SCALE_MAX, 1.15);
    return check.changed();
}

void to_json(nlohmann::ordered_json& j, const SchemeRecord& s) {
    j = record_json::write_fields(s, [](auto& r, auto&& visit) { fields(r, visit); });
}

void to_json(nlohmann::json& j, const SchemeRecord& s) {
    // Goes through the ordered form to share its field list; plain nlohmann::json then sorts the
    // keys by name, so file order survives only in the ordered overload.
    nlohmann::ordered_json o;
    to_json(o, s);
    j = nlohmann::json(o);
}

void from_json(const nlohmann::json& j, SchemeRecord& r) {
    // The record is reset to its defaults before reading, so earlier contents of r are lost even
    // when j is not an object.
    record_json::read_fields(j, r, [](auto& rec, auto&& visit) { fields(rec, visit); }, TAG, WHAT);
}
void from_json(const nlohmann::ordered_json& j, SchemeRecord& r) {
    record_json::read_fields(j, r, [](auto& rec, auto&& visit) { fields(rec, visit); }, TAG, WHAT);
}

}  // namespace zorps
