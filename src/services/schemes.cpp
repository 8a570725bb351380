/*
 * Keeps the match schemes as a list of id and record pairs, filled with the built-in ones at
 * construction and open to additions and replacements through set_scheme. Lookups scan the list in
 * order and compare ids exactly. Readers get copies, so a changed scheme takes effect only once it
 * is passed back to set_scheme.
 */
#include "services/schemes.hpp"

#include "services/weapons.hpp"

#include <algorithm>

namespace zorps {

namespace {

struct BuiltInScheme {
    std::string_view id;
    std::string_view display_name;
    int turn_time;
    int retreat_time;
    int round_time_minutes;
    bool sudden_death;
    std::string_view ammo_profile;
    int mines_min;
    int mines_max;
};

// Row order is the order in which list_ids returns the built-ins. The training turn of 999 lies
// above SchemeRanges::TURN_MAX, and the constructor does not clamp: running clamp_scheme_ranges on
// that record would cut it to 300.
constexpr BuiltInScheme BUILT_IN_SCHEMES[] = {
    {"beginner", "Beginner", 60, 8, 12, false, "starter_generous", 2, 4},
    {"intermediate", "Intermediate", 45, 5, 10, true, "starter", 3, 6},
    {"pro", "Pro", 30, 3, 8, true, "pro", 4, 8},
    {"full_zorpage", "Full Zorpage", 45, 5, 10, true, "classic_full", 5, 9},
    {"training", "Training", 999, 10, 0, false, "classic_full", 1, 2},
};

}  // namespace

Schemes::Schemes(const Weapons& weapons) : Node(NAME) {
    for (const auto& b : BUILT_IN_SCHEMES) {
        SchemeRecord s;  // the record's defaults are the values every built-in shares
        s.id = std::string(b.id);
        s.display_name = std::string(b.display_name);
        s.turn_time = b.turn_time;
        s.retreat_time = b.retreat_time;
        s.round_time_minutes = b.round_time_minutes;
        s.sudden_death = b.sudden_death;
        s.sudden_death_water = true;
        s.sudden_death_nuke = false;
        s.fall_damage = true;
        s.quorl_select = true;
        s.stockpiling = true;
        s.donor_cards = false;
        s.health = 100;
        // The ammo table is built here and stored in the record, so weapons must be able to
        // resolve the profiles by the time Schemes is constructed.
        s.ammo = weapons.build_scheme_ammo(b.ammo_profile);
        s.crate_chance = 0.35;
        s.crate_weapon_weight = 0.5;
        s.crate_health_weight = 0.3;
        s.crate_utility_weight = 0.2;
        s.wind_max = 1.0;
        s.mines_min = b.mines_min;
        s.mines_max = b.mines_max;
        set_scheme(b.id, std::move(s));
    }
}

const SchemeRecord* Schemes::_find(std::string_view id) const {
    const auto it = std::find_if(_schemes.begin(), _schemes.end(), [id](const auto& e) { return e.first == id; });
    return it == _schemes.end() ? nullptr : &it->second;
}

SchemeRecord Schemes::get_scheme(std::string_view id) const {
    // An unknown id yields the scheme stored under FALLBACK_ID, or failing that a default record
    // bearing that id. The result's id can therefore differ from the one asked for; has_scheme
    // tells the cases apart.
    if (const SchemeRecord* s = _find(id)) return *s;
    if (const SchemeRecord* s = _find(FALLBACK_ID)) return *s;
    SchemeRecord fallback;
    fallback.id = std::string(FALLBACK_ID);
    return fallback;
}

std::vector<std::string> Schemes::list_ids() const {
    std::vector<std::string> ids;
    ids.reserve(_schemes.size());
    for (const auto& [id, scheme] : _schemes) ids.push_back(id);
    return ids;
}

bool Schemes::has_scheme(std::string_view id) const { return _find(id) != nullptr; }

void Schemes::set_scheme(std::string_view id, SchemeRecord scheme) {
    const auto it = std::find_if(_schemes.begin(), _schemes.end(), [id](const auto& e) { return e.first == id; });
    if (it != _schemes.end()) {
        // Replacing in place keeps the scheme's position in list_ids, while a new id goes to the
        // end. The lookup key is the id argument; scheme.id is not compared with it.
        it->second = std::move(scheme);
    } else {
        _schemes.emplace_back(std::string(id), std::move(scheme));
    }
}

}  // namespace zorps
