/*
 * Builds the weapon catalogue and answers lookups, charge curves, crate eligibility and ammo
 * tables from it. Built-in rows pass through _w, which adjusts their numbers, and then _file,
 * which stores them and indexes them by id and panel; rows given to the constructor go straight to
 * _file. The queries look rows up with find, and each decides for itself what an unknown id means.
 * Ammo tables are built by walking the rows in catalogue order.
 */
#include "services/weapons.hpp"

#include <algorithm>
#include <cmath>

namespace zorps {

namespace {

constexpr int BOOST_MIN_RADIUS = 16;
constexpr double BOOST_DAMAGE = 1.18;
constexpr double BOOST_RADIUS = 1.22;

// Hitscan, melee, utility and meta rows are left out, so their damage and radius stay as
// registered.
bool boosted_behavior(std::string_view type) {
    return type == "projectile" || type == "lobbed" || type == "placed" || type == "strike" || type == "walker" ||
           type == "fire";
}

// NaN counts as no charge.
double clamp_charge(double charge) {
    // Every comparison with NaN is false, so the negated test catches it; a plain charge < 0.0
    // would let NaN through to the result.
    if (!(charge >= 0.0)) return 0.0;
    return std::min(charge, 1.0);
}

double blend(double a, double b, double c) { return a + (b - a) * c; }

struct StarterAmount {
    std::string_view id;
    int generous;
    int plain;
};

// These counts replace the row's own ammo and may exceed it: dynamite has 2 but starts with 3 in
// the generous profile.
constexpr StarterAmount STARTER_AMOUNTS[] = {
    {"homing_antibody", 1, 1}, {"spore_cluster", 2, 1},  {"culture_sheep", 2, 1},  {"serum_shotgun", 10, 5},
    {"pipette_pistol", 10, 5}, {"auto_injector", 2, 1},  {"dynamite", 3, 2},       {"mine", 2, 2},
    {"slap_stick", 2, 2},      {"air_strike", 2, 1},     {"cytokine_jet", 2, 1},   {"mitosis_warp", 2, 1},
    {"pilus_rope", -1, 5},     {"enzyme_torch", 3, 3},   {"scaffold", 3, 3},       {"culture_mortar", 2, 1},
    {"ribosome_drill", 2, 1},  {"elastic_pilus", 2, 1},
};

struct ProAmount {
    std::string_view id;
    int count;
};

constexpr ProAmount PRO_AMOUNTS[] = {
    {"serum_shotgun", 3}, {"pipette_pistol", 3}, {"auto_injector", 1},  {"spore_cluster", 1},
    {"dynamite", 1},      {"mine", 1},           {"cytokine_jet", 1},   {"mitosis_warp", 1},
    {"culture_mortar", 1}, {"pilus_rope", 5},    {"enzyme_torch", 2},   {"ribosome_drill", 2},
    {"scaffold", 2},      {"air_strike", 1},     {"slap_stick", 1},     {"elastic_pilus", 1},
    {"homing_antibody", 1},
};

// A negative or zero base is settled before the table is read, so the table cannot give ammo to a
// row that has none. Ids not in the table keep their base up to a cap of 3 (generous) or 2
// (plain).
int starter_amount(std::string_view id, int base, bool generous) {
    if (base < 0) return -1;
    if (base == 0) return 0;
    for (const auto& a : STARTER_AMOUNTS) {
        if (a.id == id) return generous ? a.generous : a.plain;
    }
    return std::min(base, generous ? 3 : 2);
}

// Same order of tests as starter_amount, with a cap of 1 for unlisted ids: culture_sheep, base 1,
// gets 1.
int pro_amount(std::string_view id, int base) {
    if (base < 0) return -1;
    if (base == 0) return 0;
    for (const auto& a : PRO_AMOUNTS) {
        if (a.id == id) return a.count;
    }
    return std::min(base, 1);
}

}  // namespace

// The optional flag separates a known rarity from the 0.0 given for "never" or an unrecognised
// name.
double Weapons::rarity_weight(std::string_view rarity, bool* has_weight) {
    double w = 0.0;
    bool found = true;
    if (rarity == "common") {
        w = 4.0;
    } else if (rarity == "uncommon") {
        w = 2.0;
    } else if (rarity == "rare") {
        w = 1.0;
    } else if (rarity == "super") {
        w = 0.35;
    } else {
        found = false;
    }
    if (has_weight) *has_weight = found;
    return w;
}

Weapons::Weapons() : Node(NAME) { _register_all(); }

// These rows skip _w, so they are neither boosted nor stripped of ammo and rarity for a later era.
// If an id repeats, the last row given is the one stored.
Weapons::Weapons(std::vector<WeaponRecord> rows) : Node(NAME) {
    for (WeaponRecord& w : rows) _file(std::move(w));
}

// Returns a copy, so the caller's record does not change with the catalogue.
WeaponRecord Weapons::get_weapon(std::string_view id) const {
    const WeaponRecord* row = find(id);
    return row ? *row : WeaponRecord{};
}

// The index holds positions in _rows, and the result points at the stored row itself; null means
// an unknown id.
const WeaponRecord* Weapons::find(std::string_view id) const {
    const auto it = _index.find(std::string(id));
    return it == _index.end() ? nullptr : &_rows[it->second];
}

const Weapons::PanelList& Weapons::panel_weapons(std::string_view panel) const {
    // A static empty list gives the returned reference something that outlives the call.
    static const PanelList none;
    const auto it = _by_panel.find(panel);
    return it == _by_panel.end() ? none : it->second;
}

void Weapons::_w(std::string id, std::string display_name, std::string quorls_name, std::string panel,
                 int panel_slot, std::string behavior_type, int default_ammo, double damage, double blast_radius,
                 bool wind_affected, std::string crate_rarity, double ai_weight, std::string notes,
                 WeaponRecord rest) {
    // Tests the values as registered, and a radius of exactly 16 qualifies. This runs before the
    // era rule, so later-era rows are boosted too.
    if (blast_radius >= BOOST_MIN_RADIUS && damage > 0.0 && boosted_behavior(behavior_type)) {
        damage = std::round(damage * BOOST_DAMAGE);
        blast_radius = std::round(blast_radius * BOOST_RADIUS);
    }
    // Later-era weapons stay listed but no profile or crate hands them out.
    if (rest.era == "later") {
        default_ammo = 0;
        crate_rarity = "never";
    }

    // Starts from the braced members, then lays the positional values over them.
    WeaponRecord w = std::move(rest);
    w.id = std::move(id);
    w.display_name = std::move(display_name);
    w.quorls_name = std::move(quorls_name);
    w.panel = std::move(panel);
    w.panel_slot = panel_slot;
    w.behavior_type = std::move(behavior_type);
    w.default_ammo = default_ammo;
    w.damage = damage;
    w.blast_radius = blast_radius;
    w.wind_affected = wind_affected;
    w.crate_rarity = std::move(crate_rarity);
    w.ai_weight = ai_weight;
    w.notes = std::move(notes);
    _file(std::move(w));
}

void Weapons::_file(WeaponRecord w) {
    const WeaponRecord* row = nullptr;
    if (const auto it = _index.find(w.id); it != _index.end()) {
        // A repeated id takes over the existing slot, so the catalogue order stays that of first
        // registration.
        _rows[it->second] = std::move(w);
        row = &_rows[it->second];
    } else {
        // The id is copied into the index before w is moved from, and size() is the position the
        // row is about to take.
        _index.emplace(w.id, _rows.size());
        _rows.push_back(std::move(w));
        row = &_rows.back();
    }
    _by_panel[row->panel].push_back(row);
}

bool Weapons::_is_homing(std::string_view weapon_id) const {
    if (weapon_id == "homing_antibody") return true;
    const WeaponRecord* row = find(weapon_id);
    return row && row->homing;
}

// The result runs from 0.1 to 1.0: holding 0.6 of a 1.2 second maximum gives a ratio of 0.5 and a
// charge of 0.55. With a maximum of zero or less, any positive hold is a full charge, which also
// avoids the division.
double Weapons::fire_charge_from_hold(double hold_seconds, double max_hold) {
    double ratio = 0.0;
    if (max_hold > 0.0) {
        ratio = hold_seconds / max_hold;
    } else if (hold_seconds > 0.0) {
        ratio = 1.0;
    }
    return 0.1 + 0.9 * clamp_charge(ratio);
}

// A charge of 0.5 gives s = 0.1 + 0.3 = 0.4 and a multiplier of 0.76. The ends are 0.32 at no
// charge and 1.42 at full.
double Weapons::charge_speed_mul(double charge) {
    const double c = clamp_charge(charge);
    const double s = 0.4 * c * c + 0.6 * c;
    return 0.32 + 1.10 * s;
}

double Weapons::charge_projectile_loft(double charge, bool lobbed, std::string_view weapon_id) const {
    const double c = clamp_charge(charge);
    // The two ids must be tested before lobbed, because their rows are lobbed and would otherwise
    // get the flat -180.
    if (weapon_id == "spore_cluster") return -220.0;
    if (weapon_id == "culture_mortar") return blend(-200.0, -300.0, c);
    if (lobbed) return -180.0;
    if (_is_homing(weapon_id)) return blend(-48.0, -110.0, c);
    return blend(-16.0, -72.0, c);
}

// The multiplier falls as charge rises, except for lobbed weapons other than the mortar, which
// stay at 1.0. A homing weapon at half charge gets 1.0, midway between 1.08 and 0.92.
double Weapons::charge_gravity_mul(double charge, bool lobbed, std::string_view weapon_id) const {
    const double c = clamp_charge(charge);
    if (weapon_id == "culture_mortar") return blend(1.05, 0.88, c);
    if (lobbed) return 1.0;
    if (_is_homing(weapon_id)) return blend(1.08, 0.92, c);
    return blend(1.22, 0.94, c);
}

bool Weapons::is_classic(std::string_view weapon_id) const {
    const WeaponRecord* row = find(weapon_id);
    // An unknown id counts as classic here, while is_crate_eligible refuses it.
    return !row || row->era != "later";
}

bool Weapons::is_crate_eligible(std::string_view weapon_id) const {
    const WeaponRecord* row = find(weapon_id);
    if (!row || row->era == "later" || row->crate_rarity == "never") return false;
    bool has_weight = false;
    // Only the flag matters here; a rarity name without a weight makes the row ineligible.
    rarity_weight(row->crate_rarity, &has_weight);
    return has_weight;
}

AmmoTable Weapons::build_scheme_ammo(std::string_view profile) const {
    AmmoTable table;
    for (const WeaponRecord& w : _rows) {
        // A profile name matched by none of the branches leaves the row's default ammo in place.
        int count = w.default_ammo;
        // Tested before the profiles because rows given to the constructor may be later-era and
        // still carry ammo.
        if (w.era == "later") {
            count = 0;
        } else if (profile == "starter_generous") {
            count = starter_amount(w.id, w.default_ammo, true);
        } else if (profile == "starter") {
            count = starter_amount(w.id, w.default_ammo, false);
        } else if (profile == "pro") {
            count = pro_amount(w.id, w.default_ammo);
        }
        table.set(w.id, count);
    }
    // Set after the loop so that they override the profile's counts and are present even when the
    // catalogue has no such rows.
    table.set("skip_go", -1);
    table.set("surrender", -1);
    return table;
}

}  // namespace zorps
