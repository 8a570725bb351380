#pragma once

#include "engine/scene/node.hpp"
#include "services/ammo_table.hpp"
#include "services/weapon_record.hpp"

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorps {

class RandomSource;

// The catalogue of the 36 weapons and tools, with the charge curves, crate picks and ammo
// profiles that every shot, crate and scheme is computed through. Built once, never changed.
class Weapons : public Node {
public:
    static constexpr const char* NAME = "Weapons";
    using PanelList = std::vector<const WeaponRecord*>;

    // Crate weight by `crate_rarity`; "never" has none.
    static double rarity_weight(std::string_view rarity, bool* has_weight = nullptr);

    // Builds the whole catalogue; the service node is named "Weapons".
    Weapons();
    // A catalogue of exactly these records, filed as given (no row rules): tools and tests that
    // need other rows, or none.
    explicit Weapons(std::vector<WeaponRecord> rows);

    // A deep copy; the empty record for an id not in the catalogue.
    WeaponRecord get_weapon(std::string_view id) const;

    // Every record in registration order (the catalogue's own rows).
    const std::deque<WeaponRecord>& by_id() const { return _rows; }
    // The catalogue's own row, or null.
    const WeaponRecord* find(std::string_view id) const;
    // Panel id -> its records in slot order (the same rows as `by_id`).
    const std::map<std::string, PanelList, std::less<>>& by_panel() const { return _by_panel; }
    // One panel's rows; an empty list for an unknown panel.
    const PanelList& panel_weapons(std::string_view panel) const;

    // Charge curves. `charge` is clamped to [0, 1] first.
    static double fire_charge_from_hold(double hold_seconds, double max_hold = 1.25);
    static double charge_speed_mul(double charge);
    double charge_projectile_loft(double charge, bool lobbed, std::string_view weapon_id = "") const;
    double charge_gravity_mul(double charge, bool lobbed = false, std::string_view weapon_id = "") const;

    bool is_classic(std::string_view weapon_id) const;
    bool is_crate_eligible(std::string_view weapon_id) const;
    std::string pick_crate_weapon(RandomSource& rng) const;
    std::string pick_crate_utility(RandomSource& rng) const;

    AmmoTable build_scheme_ammo(std::string_view profile) const;

private:
    void _register_all();
    // One row: the positional keys given here, every other key from `rest` (a record written
    // with only the keys that differ from the defaults); the positional keys of `rest` are
    // ignored. Then the row rules (boosts, era gating) and filing.
    void _w(std::string id, std::string display_name, std::string quorls_name, std::string panel, int panel_slot,
            std::string behavior_type, int default_ammo, double damage, double blast_radius, bool wind_affected,
            std::string crate_rarity, double ai_weight, std::string notes = "", WeaponRecord rest = {});
    void _file(WeaponRecord w);
    bool _is_homing(std::string_view weapon_id) const;

    std::deque<WeaponRecord> _rows;  // deque: rows keep their address as the catalogue grows
    std::unordered_map<std::string, std::size_t> _index;
    std::map<std::string, PanelList, std::less<>> _by_panel;
};

}  // namespace zorps
