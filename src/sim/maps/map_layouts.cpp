/*
 * Builds a fixed table of terrain layouts on first use and chooses rows from it by id, by seed or
 * by weighted random draw. The weighted draw goes through _pick_list, which filters the rows and
 * repeats each pointer according to _pick_copies, and pick then draws one entry evenly. The
 * pointers and references handed out lead into one static table that is not changed after it is
 * built, so they stay valid while the program runs.
 */
#include "sim/maps/map_layouts.hpp"

#include <optional>

#include "engine/core/random.hpp"

namespace zorps {

namespace {

// The texts and flags of one row, filled by position from the first brace list in build_catalogue.
// Reordering members here changes what the columns mean, and neighbours of the same type would
// swap without a compile error.
struct RowText {
    const char* id;
    const char* display_name;
    const char* island_mode;
    const char* family;  // nullptr: the row has no family key
    bool use_bitmap;
    bool safe_surface;
    bool arches;
};

// The second brace list, also filled by position. The twin_shores row reads as bay_center 0.5,
// bay_half 0.16, bay_depth 420 and so on, down to a water_line_offset of 0.
struct RowNumbers {
    double bay_center, bay_half, bay_depth, open_water_t, wave1, wave2, wave3, shelf_drop;
    int cave_clusters, overhangs, foxholes, blobs, floaters;
    double water_line_offset;
};

// Sets every key but family, so a 0 or false in the table is a present value and not an absent
// one.
LayoutRecord make_row(const RowText& t, const RowNumbers& n) {
    LayoutRecord r;
    r.id = t.id;
    r.display_name = t.display_name;
    r.use_bitmap = t.use_bitmap;
    r.bay_center = n.bay_center;
    r.bay_half = n.bay_half;
    r.bay_depth = n.bay_depth;
    r.open_water_t = n.open_water_t;
    r.wave1 = n.wave1;
    r.wave2 = n.wave2;
    r.wave3 = n.wave3;
    r.shelf_drop = n.shelf_drop;
    r.cave_clusters = n.cave_clusters;
    r.overhangs = n.overhangs;
    r.foxholes = n.foxholes;
    r.blobs = n.blobs;
    r.floaters = n.floaters;
    r.arches = t.arches;
    r.water_line_offset = n.water_line_offset;
    r.island_mode = std::string(t.island_mode);
    r.safe_surface = t.safe_surface;
    // Left unset for a null pointer, from which a std::string must not be constructed.
    if (t.family) r.family = std::string(t.family);
    return r;
}

// Row order carries meaning: the first row is what get_layout falls back on, and pick_from_seed
// turns a seed into a position among the generated rows. Inserting, moving or removing one of
// those changes the layout that a given seed leads to.
std::vector<LayoutRecord> build_catalogue() {
    // clang-format off
    return {
        make_row({"twin_shores", "Twin Shores", "twin", nullptr, false, false, true},
                 {0.5, 0.16, 420.0, 0.72, 20.5, 12.3, 6.0, 120.0, 14, 13, 19, 11, 5, 0.0}),
        make_row({"narrow_channel", "Narrow Channel", "twin", nullptr, false, false, true},
                 {0.5, 0.1, 380.0, 0.78, 15.1, 10.1, 4.8, 90.0, 12, 10, 14, 10, 5, -12.0}),
        make_row({"deep_bay", "Deep Bay", "twin", nullptr, false, false, true},
                 {0.5, 0.22, 240.0, 0.7, 22.7, 14.6, 7.2, 140.0, 14, 13, 16, 13, 6, 8.0}),
        make_row({"fortress_cliffs", "Fortress Cliffs", "twin", nullptr, false, false, true},
                 {0.5, 0.14, 220.0, 0.74, 10.8, 6.7, 3.6, 160.0, 17, 14, 19, 8, 9, -16.0}),
        make_row({"jagged_peaks", "Jagged Peaks", "twin", nullptr, false, false, false},
                 {0.48, 0.15, 410.0, 0.7, 31.3, 19.0, 10.8, 100.0, 12, 10, 14, 14, 5, 8.0}),
        make_row({"cave_network", "Cave Network", "twin", "caves", false, false, true},
                 {0.5, 0.13, 360.0, 0.76, 16.2, 9.0, 5.4, 110.0, 20, 10, 20, 10, 5, 0.0}),
        make_row({"overhang_haven", "Overhang Haven", "twin", "caves", false, false, true},
                 {0.52, 0.15, 400.0, 0.72, 18.4, 11.2, 6.6, 130.0, 14, 18, 14, 15, 9, -8.0}),
        make_row({"bridge_gap", "Bridge Gap", "twin", nullptr, false, false, true},
                 {0.5, 0.08, 300.0, 0.88, 13.0, 7.8, 4.2, 95.0, 12, 10, 12, 8, 6, -16.0}),
        make_row({"triple_isles", "Triple Isles", "triple", "islands", false, false, true},
                 {0.5, 0.12, 440.0, 0.68, 19.4, 11.2, 6.0, 115.0, 12, 10, 14, 10, 5, 10.0}),
        make_row({"archipelago", "Archipelago", "archipelago", "islands", false, false, false},
                 {0.5, 0.14, 240.0, 0.68, 21.6, 13.4, 8.4, 110.0, 12, 10, 12, 16, 9, 6.0}),
        make_row({"mesa_flats", "Mesa Flats", "twin", nullptr, false, false, false},
                 {0.5, 0.17, 390.0, 0.73, 8.1, 5.6, 3.0, 160.0, 12, 10, 12, 8, 4, -6.0}),
        make_row({"great_continent", "Great Continent", "continent", nullptr, false, false, false},
                 {0.5, 0.12, 220.0, 0.92, 14.0, 7.8, 4.2, 70.0, 14, 10, 14, 13, 5, 12.0}),
        make_row({"skewed_shores", "Skewed Shores", "asymmetric", nullptr, false, false, true},
                 {0.55, 0.12, 230.0, 0.72, 23.8, 11.2, 7.2, 140.0, 14, 13, 14, 11, 5, 0.0}),
        make_row({"highland_ridge", "Highland Ridge", "highlands", "wild", false, false, true},
                 {0.5, 0.11, 200.0, 0.8, 9.7, 5.6, 3.0, 150.0, 14, 13, 14, 8, 6, -20.0}),
        make_row({"rift_valley", "Rift Valley", "twin", nullptr, false, false, true},
                 {0.48, 0.07, 520.0, 0.7, 11.2, 7.4, 3.8, 180.0, 17, 11, 20, 9, 4, -8.0}),
        make_row({"crater_bowl", "Crater Bowl", "continent", nullptr, false, true, false},
                 {0.5, 0.22, 280.0, 0.84, 7.5, 4.2, 2.4, 70.0, 10, 9, 12, 12, 8, 8.0}),
        make_row({"staggered_peninsula", "Staggered Peninsula", "asymmetric", nullptr, false, false, true},
                 {0.62, 0.14, 360.0, 0.76, 16.8, 9.1, 5.2, 110.0, 13, 14, 16, 10, 5, -4.0}),
        make_row({"painted_isles", "Painted Isles", "twin", nullptr, true, false, true},
                 {0.5, 0.16, 420.0, 0.72, 20.5, 12.3, 6.0, 120.0, 14, 13, 19, 11, 5, 0.0}),
        make_row({"mushroom_stack", "Mushroom Stack", "archipelago", "caves", false, false, true},
                 {0.5, 0.18, 300.0, 0.66, 18.0, 11.0, 7.5, 95.0, 20, 17, 22, 12, 10, -10.0}),
        make_row({"spire_gauntlet", "Spire Gauntlet", "highlands", "wild", false, false, true},
                 {0.5, 0.09, 480.0, 0.74, 34.0, 20.0, 12.0, 170.0, 16, 15, 17, 15, 6, -14.0}),
        make_row({"broken_necklace", "Broken Necklace", "archipelago", "islands", false, false, false},
                 {0.5, 0.2, 260.0, 0.64, 24.0, 14.0, 9.0, 100.0, 13, 11, 14, 18, 10, 4.0}),
        make_row({"honeycomb_cliffs", "Honeycomb Cliffs", "twin", "caves", false, false, true},
                 {0.5, 0.13, 350.0, 0.7, 12.0, 8.0, 4.5, 155.0, 20, 18, 22, 9, 8, -18.0}),
    };
    // clang-format on
}

// The filter and the pick count an absent number as 0, an absent mode as "twin" and an absent
// family as "".
int num(const std::optional<int>& v) { return v.value_or(0); }
// The view points into the record or at a literal, so it must not be kept longer than r lives.
std::string_view mode_of(const LayoutRecord& r) {
    return r.island_mode ? std::string_view(*r.island_mode) : std::string_view("twin");
}
std::string_view family_of(const LayoutRecord& r) {
    return r.family ? std::string_view(*r.family) : std::string_view();
}

}  // namespace

const std::vector<LayoutRecord>& MapLayouts::all() {
    static const std::vector<LayoutRecord> rows = build_catalogue();
    return rows;
}

const std::vector<const LayoutRecord*>& MapLayouts::procedural() {
    // Points into the vector owned by all(), which works because that vector is never resized. An
    // unset use_bitmap counts as generated; painted_isles is the one row left out.
    static const std::vector<const LayoutRecord*> rows = [] {
        std::vector<const LayoutRecord*> out;
        for (const LayoutRecord& r : all()) {
            if (!r.use_bitmap.value_or(false)) out.push_back(&r);
        }
        return out;
    }();
    return rows;
}

const LayoutRecord& MapLayouts::get_layout(std::string_view layout_id) {
    for (const LayoutRecord& r : all()) {
        if (r.id == layout_id) return r;
    }
    return all().front();
}

// The filters overlap, so a row can satisfy several: overhang_haven is "twin" by mode, "caves" by
// family and "wild" by its 14 + 18 clusters and overhangs.
bool MapLayouts::matches_arena_filter(const LayoutRecord& layout, std::string_view arena_filter) {
    const std::string_view mode = mode_of(layout);
    const std::string_view family = family_of(layout);
    if (arena_filter == "twin") return mode == "twin";
    if (arena_filter == "islands") {
        return mode == "triple" || mode == "archipelago" || mode == "asymmetric" || family == "islands";
    }
    if (arena_filter == "caves") {
        // A row without the family still passes on its cluster count: twin_shores has 14.
        // crater_bowl, with 10, does not.
        return family == "caves" || num(layout.cave_clusters) >= 12 ||
               layout.id.find("cave") != std::string::npos;
    }
    if (arena_filter == "wild") {
        // Any one of these is enough. crater_bowl has 10 + 9 clusters and overhangs, short of 20,
        // but passes with its 8 floaters.
        return family == "wild" || mode == "highlands" || mode == "archipelago" || mode == "asymmetric" ||
               num(layout.cave_clusters) + num(layout.overhangs) >= 20 || num(layout.floaters) >= 7;
    }
    // "any", "" and unknown filters.
    return true;
}

int MapLayouts::_drama(const LayoutRecord& layout) {
    // Foxholes count half, rounded down: twin_shores gives 14 + 13 + 19 / 2 = 36.
    return num(layout.cave_clusters) + num(layout.overhangs) + num(layout.foxholes) / 2;
}

// The result is at least 1, so a row that passes the filters always keeps a place in the draw.
// twin_shores gets 1 + 2 = 3; triple_isles gets 3 for its mode, 2 for a drama of 29 and 2 for its
// family, 7 in all; crater_bowl gets 3 + 1 for its safe surface + 1 for a drama of 25, which makes
// 5.
int MapLayouts::_pick_copies(const LayoutRecord& layout) {
    int copies = mode_of(layout) == "twin" ? 1 : 3;
    if (layout.safe_surface.value_or(false)) copies += 1;
    const int drama = _drama(layout);
    if (drama >= 28) copies += 2;
    else if (drama >= 22) copies += 1;
    const std::string_view family = family_of(layout);
    if (family == "caves" || family == "wild" || family == "islands") copies += 2;
    return copies;
}

// Narrows the pool in stages and gives up wishes when nothing is left: first the arena filter,
// then avoid_id and prefer_safe together. The weights apply to the first stage alone. crater_bowl
// is the one row with a safe surface, so prefer_safe combined with avoiding it ends at the last
// stage, with the whole pool.
std::vector<const LayoutRecord*> MapLayouts::_pick_list(bool prefer_procedural, bool prefer_safe,
                                                        std::string_view avoid_id,
                                                        std::string_view arena_filter) {
    std::vector<const LayoutRecord*> pool;
    if (prefer_procedural) {
        pool = procedural();
    } else {
        for (const LayoutRecord& r : all()) pool.push_back(&r);
    }
    auto avoided = [&](const LayoutRecord& r) { return !avoid_id.empty() && r.id == avoid_id; };
    // An unset safe_surface counts as not safe.
    auto unsafe = [&](const LayoutRecord& r) { return prefer_safe && !r.safe_surface.value_or(false); };

    std::vector<const LayoutRecord*> list;
    for (const LayoutRecord* r : pool) {
        if (avoided(*r) || unsafe(*r) || !matches_arena_filter(*r, arena_filter)) continue;
        list.insert(list.end(), static_cast<std::size_t>(_pick_copies(*r)), r);
    }
    if (list.empty()) {
        for (const LayoutRecord* r : pool) {
            if (!avoided(*r) && !unsafe(*r)) list.push_back(r);
        }
    }
    // The catalogue is never empty, so the list has at least one entry here, which the index range
    // in pick depends on.
    if (list.empty()) list = pool;
    return list;
}

const LayoutRecord& MapLayouts::pick(RandomNumberGenerator& rng, bool prefer_procedural, bool prefer_safe,
                                     std::string_view avoid_id, std::string_view arena_filter) {
    const auto list = _pick_list(prefer_procedural, prefer_safe, avoid_id, arena_filter);
    const int i = rng.randi_range(0, static_cast<int>(list.size()) - 1);
    // The list is local, but its pointers lead to the static rows, so the reference outlives this
    // call.
    return *list[static_cast<std::size_t>(i)];
}

const LayoutRecord& MapLayouts::pick_from_seed(std::int64_t seed_value) {
    const auto& pool = procedural();
    const auto n = static_cast<std::int64_t>(pool.size());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again. With 21 rows, seed -1 gives -1, then 20, the last row; seed 21 gives 0, the first.
    const std::int64_t i = ((seed_value % n) + n) % n;
    return *pool[static_cast<std::size_t>(i)];
}

std::string MapLayouts::pick_weather(RandomNumberGenerator& rng, const std::vector<std::string>& theme_bias) {
    // The coin is tossed only when there is a bias, so the call makes one draw from rng without a
    // bias and two with one. Callers that share a seeded generator must pass the same list to stay
    // in step.
    if (!theme_bias.empty() && rng.randf() < 0.55) {
        const int i = rng.randi_range(0, static_cast<int>(theme_bias.size()) - 1);
        return theme_bias[static_cast<std::size_t>(i)];
    }
    // The repeats in the pool act as weights: "clear" fills 3 of 10 places, "storm" 1. A failed
    // toss above can still land on one of the biased kinds here.
    const int i = rng.randi_range(0, static_cast<int>(WEATHER_POOL.size()) - 1);
    return std::string(WEATHER_POOL[static_cast<std::size_t>(i)]);
}

}  // namespace zorps
