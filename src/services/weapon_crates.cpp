/*
 * Draws crate contents from the weapon catalogue: a weapon weighted by rarity, or a utility picked
 * evenly from a fixed list of ids.
 */
#include "services/weapons.hpp"

#include "engine/core/random.hpp"

#include <array>

namespace zorps {

std::string Weapons::pick_crate_weapon(RandomSource& rng) const {
    struct Entry {
        const WeaponRecord* row;
        double weight;
    };
    std::vector<Entry> pool;
    double total = 0.0;
    for (const WeaponRecord& w : _rows) {
        if (!is_crate_eligible(w.id)) continue;
        const double weight = rarity_weight(w.crate_rarity);
        pool.push_back({&w, weight});
        total += weight;
    }
    // The fixed id is returned without a catalogue lookup, and the random source is not advanced.
    if (pool.empty() || total <= 0.0) return "dynamite";

    // Weights of 4, 2 and 1 total 7; a roll of 4.5 passes the first row (running 4) and stops at
    // the second (running 6).
    const double roll = rng.randf() * total;
    double running = 0.0;
    for (const Entry& e : pool) {
        running += e.weight;
        if (running >= roll) return e.row->id;
    }
    return pool.back().row->id;
}

std::string Weapons::pick_crate_utility(RandomSource& rng) const {
    static constexpr std::array<std::string_view, 5> CANDIDATES = {"pilus_rope", "mitosis_warp", "enzyme_torch",
                                                                    "scaffold", "cytokine_jet"};
    std::vector<std::string_view> usable;
    for (std::string_view id : CANDIDATES) {
        const WeaponRecord* row = find(id);
        // An id the catalogue lacks counts as classic with no ammo of its own, so it never qualifies.
        if (is_classic(id) && row && row->default_ammo != 0) usable.push_back(id);
    }
    // Handled first because an empty list would make the range below 0 to -1.
    if (usable.empty()) return "pilus_rope";
    const int pick = rng.randi_range(0, static_cast<int>(usable.size()) - 1);
    return std::string(usable[static_cast<std::size_t>(pick)]);
}

}  // namespace zorps
