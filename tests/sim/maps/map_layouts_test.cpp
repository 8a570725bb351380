/*
 * Pins the layout catalogue and the ways a layout or a weather is drawn from it. The picks share
 * one path: a filter, an avoided id and a safe preference narrow the rows, each remaining row is
 * repeated by its number of copies, and a single integer draw indexes the resulting list. The draw
 * tests copy the generator before the call, replay the expected draws on the copy and compare both
 * states, so an extra or missing draw fails even when the result matches. Row order, copy counts
 * and pool sizes are therefore fixed numbers here, and a changed row can move several of them at
 * once.
 */
#include "sim/maps/map_layouts.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/core/random.hpp"

namespace zorps {
namespace {

TEST(MapLayouts, CatalogueShape) {
    const auto& rows = MapLayouts::all();
    // Asserted rather than expected, since front() and back() on an empty catalogue would be
    // undefined.
    ASSERT_EQ(rows.size(), 22u);
    EXPECT_EQ(rows.front().id, "twin_shores");
    EXPECT_EQ(rows.back().id, "honeycomb_cliffs");
    // One fewer than the catalogue: painted_isles, the bitmap row, is left out of the procedural
    // pool.
    ASSERT_EQ(MapLayouts::procedural().size(), 21u);
    // A set drops duplicates, so its size equals the row count at the end only if no two rows
    // share an id.
    std::set<std::string> ids;
    int bitmap = 0;
    int safe = 0;
    int with_family = 0;
    for (const auto& r : rows) {
        ids.insert(r.id);
        // The id check here and the count of 1 after the loop work together: the first rules out
        // another row, the second rules out no row at all.
        if (r.use_bitmap.value_or(false)) {
            ++bitmap;
            EXPECT_EQ(r.id, "painted_isles");
        }
        if (r.safe_surface.value_or(false)) {
            ++safe;
            EXPECT_EQ(r.id, "crater_bowl");
        }
        if (r.family) ++with_family;
        // Every row carries every key but family.
        EXPECT_TRUE(r.bay_center && r.bay_half && r.bay_depth && r.open_water_t && r.wave1 && r.wave2 &&
                    r.wave3 && r.shelf_drop && r.cave_clusters && r.overhangs && r.foxholes && r.blobs &&
                    r.floaters && r.arches && r.water_line_offset && r.island_mode && r.safe_surface &&
                    r.use_bitmap)
            << r.id;
    }
    EXPECT_EQ(ids.size(), 22u);
    EXPECT_EQ(bitmap, 1);
    EXPECT_EQ(safe, 1);
    EXPECT_EQ(with_family, 9);
}

TEST(MapLayouts, PaintedIslesCarriesTwinShoresNumbers) {
    // Taken as copies, because b is edited below until it should equal a. The id, the name and the
    // bitmap flag are the differences allowed; a number changed in one row but not in the other
    // fails the comparison.
    LayoutRecord a = MapLayouts::get_layout("twin_shores");
    LayoutRecord b = MapLayouts::get_layout("painted_isles");
    EXPECT_TRUE(b.use_bitmap.value_or(false));
    b.id = a.id;
    b.display_name = a.display_name;
    b.use_bitmap = a.use_bitmap;
    EXPECT_EQ(a, b);
}

// An unknown id is not an error: it yields the first row, twin_shores. That includes "prebaked",
// the layout id that a map pool entry carries when its side file names no layout.
TEST(MapLayouts, GetLayoutFallsBackToFirstRow) {
    EXPECT_EQ(MapLayouts::get_layout("").id, "twin_shores");
    EXPECT_EQ(MapLayouts::get_layout("prebaked").id, "twin_shores");
    EXPECT_EQ(MapLayouts::get_layout("no_such_layout").id, "twin_shores");
    EXPECT_EQ(MapLayouts::get_layout("rift_valley").display_name, "Rift Valley");
    EXPECT_EQ(*MapLayouts::get_layout("rift_valley").shelf_drop, 180.0);
}

// The expected drama score and copy count of the whole catalogue. Copies do not follow from drama
// alone: fortress_cliffs and cave_network both score 40 but get 3 and 5, and crater_bowl has the
// lowest score, 25, yet gets 5.
TEST(MapLayouts, DramaAndCopiesPerRow) {
    struct Row {
        const char* id;
        int drama;
        int copies;
    };
    const Row rows[] = {
        {"twin_shores", 36, 3},        {"narrow_channel", 29, 3},   {"deep_bay", 35, 3},
        {"fortress_cliffs", 40, 3},    {"jagged_peaks", 29, 3},     {"cave_network", 40, 5},
        {"overhang_haven", 39, 5},     {"bridge_gap", 28, 3},       {"triple_isles", 29, 7},
        {"archipelago", 28, 7},        {"mesa_flats", 28, 3},       {"great_continent", 31, 5},
        {"skewed_shores", 34, 5},      {"highland_ridge", 34, 7},   {"rift_valley", 38, 3},
        {"crater_bowl", 25, 5},        {"staggered_peninsula", 35, 5}, {"painted_isles", 36, 3},
        {"mushroom_stack", 48, 7},     {"spire_gauntlet", 39, 7},   {"broken_necklace", 31, 7},
        {"honeycomb_cliffs", 49, 5},
    };
    for (const Row& r : rows) {
        const LayoutRecord& l = MapLayouts::get_layout(r.id);
        // Stops at a misspelt id, which get_layout would otherwise answer with twin_shores and so
        // compare the wrong row.
        ASSERT_EQ(l.id, r.id);
        EXPECT_EQ(MapLayouts::_drama(l), r.drama) << r.id;
        EXPECT_EQ(MapLayouts::_pick_copies(l), r.copies) << r.id;
    }
}

// List sizes are sums of copies, not row counts. All 22 rows give 104 and painted_isles takes away
// 3, hence 101. The six island rows give 7+7+5+5+7+7 = 38, and caves loses the 5 of crater_bowl,
// hence 96. An empty or unknown filter acts like "any".
TEST(MapLayouts, DrawListSizesPerFilter) {
    struct Case {
        const char* filter;
        std::size_t size;
    };
    const Case cases[] = {{"any", 101}, {"", 101}, {"twin", 39}, {"islands", 38},
                          {"caves", 96}, {"wild", 101}, {"bogus", 101}};
    for (const Case& c : cases) {
        EXPECT_EQ(MapLayouts::_pick_list(true, false, "", c.filter).size(), c.size) << c.filter;
    }
    const auto any = MapLayouts::_pick_list(true, false, "", "any");
    int twin_shores = 0;
    for (const auto* r : any) twin_shores += r->id == "twin_shores";
    EXPECT_EQ(twin_shores, 3);
    // Entries of one row sit together, in catalogue order.
    EXPECT_EQ(any[0]->id, "twin_shores");
    EXPECT_EQ(any[2]->id, "twin_shores");
    EXPECT_EQ(any[3]->id, "narrow_channel");
    EXPECT_EQ(any.back()->id, "honeycomb_cliffs");
}

TEST(MapLayouts, CavesFilterLeavesOutOnlyCraterBowl) {
    for (const auto* r : MapLayouts::procedural()) {
        EXPECT_EQ(MapLayouts::matches_arena_filter(*r, "caves"), r->id != "crater_bowl") << r->id;
        EXPECT_TRUE(MapLayouts::matches_arena_filter(*r, "wild")) << r->id;
    }
}

// Absent optionals must not be dereferenced by the filters: a missing island mode reads as twin
// and missing numbers as zero. Such a record matches neither caves nor wild, and gets a single
// copy.
TEST(MapLayouts, EmptyRecordCountsAbsentKeysAsZeroAndTwin) {
    const LayoutRecord empty;
    EXPECT_TRUE(MapLayouts::matches_arena_filter(empty, "twin"));
    EXPECT_FALSE(MapLayouts::matches_arena_filter(empty, "caves"));
    EXPECT_FALSE(MapLayouts::matches_arena_filter(empty, "wild"));
    EXPECT_FALSE(MapLayouts::matches_arena_filter(empty, "islands"));
    EXPECT_EQ(MapLayouts::_pick_copies(empty), 1);
}

TEST(MapLayouts, FilteredPicksStayInTheirFilter) {
    RandomNumberGenerator rng(1234);
    const std::set<std::string> islands = {"triple_isles",        "archipelago",    "skewed_shores",
                                           "staggered_peninsula", "mushroom_stack", "broken_necklace"};
    std::set<std::string> seen;
    // With 38 entries and at least 5 for each island row, 2000 draws make missing one of the six
    // practically impossible, so the final comparison also proves that each can be reached.
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(*MapLayouts::pick(rng, true, false, "", "twin").island_mode, "twin");
        const auto& r = MapLayouts::pick(rng, true, false, "", "islands");
        EXPECT_TRUE(islands.count(r.id)) << r.id;
        seen.insert(r.id);
    }
    EXPECT_EQ(seen, islands);
}

TEST(MapLayouts, PickTakesExactlyOneIntegerDraw) {
    RandomNumberGenerator rng(99);
    // Copied before the pick, so both generators start from the same state.
    RandomNumberGenerator copy(rng);
    const auto list = MapLayouts::_pick_list(true, false, "deep_bay", "caves");
    const LayoutRecord& r = MapLayouts::pick(rng, true, false, "deep_bay", "caves");
    // randi_range includes both ends, hence size - 1. Filter and avoided id both shorten the list:
    // 96 entries for caves less 3 for deep_bay leave 93, so the index runs from 0 to 92.
    EXPECT_EQ(r.id, list[static_cast<std::size_t>(copy.randi_range(0, static_cast<int>(list.size()) - 1))]->id);
    EXPECT_EQ(rng.state(), copy.state());
    EXPECT_NE(r.id, "deep_bay");
}

TEST(MapLayouts, SafePicks) {
    RandomNumberGenerator rng(5);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(MapLayouts::pick(rng, true, true).id, "crater_bowl");
    const auto safe_list = MapLayouts::_pick_list(true, true, "", "any");
    // The five entries are the copies of crater_bowl, the one safe row.
    EXPECT_EQ(safe_list.size(), 5u);
    // Avoiding the one safe row leaves nothing; the fallback is the whole procedural pool once each.
    const auto fallback = MapLayouts::_pick_list(true, true, "crater_bowl", "any");
    ASSERT_EQ(fallback.size(), 21u);
    // Compares pointers, not contents: the fallback hands out the same catalogue rows, in the same
    // order and without repeating them by copies.
    for (std::size_t i = 0; i < fallback.size(); ++i) EXPECT_EQ(fallback[i], MapLayouts::procedural()[i]);
    // The arena filter is dropped before the safe preference is.
    const auto twin_safe = MapLayouts::_pick_list(true, true, "", "twin");
    ASSERT_EQ(twin_safe.size(), 1u);
    EXPECT_EQ(twin_safe[0]->id, "crater_bowl");
}

TEST(MapLayouts, FullPoolAddsThePaintedRow) {
    // The first argument limits the list to procedural rows; with false, painted_isles joins with
    // its 3 copies, 101 + 3.
    const auto all = MapLayouts::_pick_list(false, false, "", "any");
    EXPECT_EQ(all.size(), 104u);
}

// The seed wraps over the 21 procedural rows, with no weighting by copies. Negative seeds wrap
// from the end: -1 and -22 both land on index 20, where a plain C++ remainder would give -1. Seed
// 17 gives mushroom_stack, not painted_isles, since the bitmap row is absent from this pool.
TEST(MapLayouts, PickFromSeed) {
    EXPECT_EQ(MapLayouts::pick_from_seed(0).id, "twin_shores");
    EXPECT_EQ(MapLayouts::pick_from_seed(17).id, "mushroom_stack");
    EXPECT_EQ(MapLayouts::pick_from_seed(21).id, "twin_shores");
    EXPECT_EQ(MapLayouts::pick_from_seed(-1).id, "honeycomb_cliffs");
    EXPECT_EQ(MapLayouts::pick_from_seed(-22).id, "honeycomb_cliffs");
    EXPECT_EQ(MapLayouts::pick_from_seed(16).id, "staggered_peninsula");
}

TEST(MapLayouts, WeatherWithoutBiasIsOneDrawOverThePool) {
    RandomNumberGenerator rng(77);
    for (int i = 0; i < 100; ++i) {
        RandomNumberGenerator copy(rng);
        const std::string w = MapLayouts::pick_weather(rng);
        // The pool has ten entries, some repeated, so an even draw over 0 to 9 still gives uneven
        // shares.
        EXPECT_EQ(w, MapLayouts::WEATHER_POOL[static_cast<std::size_t>(copy.randi_range(0, 9))]);
        EXPECT_EQ(rng.state(), copy.state());
    }
}

TEST(MapLayouts, WeatherShares) {
    RandomNumberGenerator rng(2024);
    const int n = 40000;
    std::map<std::string, int> plain;
    std::map<std::string, int> biased;
    for (int i = 0; i < n; ++i) {
        ++plain[MapLayouts::pick_weather(rng)];
        ++biased[MapLayouts::pick_weather(rng, {"storm"})];
    }
    EXPECT_NEAR(plain["clear"] / double(n), 0.30, 0.012);
    EXPECT_NEAR(plain["drizzle"] / double(n), 0.20, 0.012);
    EXPECT_NEAR(plain["storm"] / double(n), 0.10, 0.01);
    // A biased pick uses the bias list with chance 0.55 and the whole pool otherwise. Storm can
    // come from both, 0.55 + 0.45 x 0.1 = 0.595, while clear comes from the pool alone, 0.45 x 0.3
    // = 0.135.
    EXPECT_NEAR(biased["storm"] / double(n), 0.55 + 0.45 * 0.1, 0.012);
    EXPECT_NEAR(biased["clear"] / double(n), 0.45 * 0.3, 0.012);
}

TEST(MapLayouts, BiasedWeatherTakesARealThenAnInteger) {
    RandomNumberGenerator rng(3);
    const std::vector<std::string> bias = {"snow", "rain"};
    for (int i = 0; i < 100; ++i) {
        RandomNumberGenerator copy(rng);
        const std::string w = MapLayouts::pick_weather(rng, bias);
        // The real must be drawn first, since it decides the range of the integer: two bias
        // entries below 0.55, ten pool entries otherwise. Both branches take one integer.
        const double chance = copy.randf();
        const int idx = chance < 0.55 ? copy.randi_range(0, 1) : copy.randi_range(0, 9);
        EXPECT_EQ(w, chance < 0.55 ? bias[static_cast<std::size_t>(idx)]
                                   : std::string(MapLayouts::WEATHER_POOL[static_cast<std::size_t>(idx)]));
        EXPECT_EQ(rng.state(), copy.state());
    }
}

TEST(MapLayouts, ArenaFilterTables) {
    // The two tables are matched by index, so they must have equal length and the same order.
    ASSERT_EQ(MapLayouts::ARENA_FILTERS.size(), MapLayouts::ARENA_FILTER_LABELS.size());
    EXPECT_EQ(MapLayouts::ARENA_FILTERS[2], "islands");
    EXPECT_EQ(MapLayouts::ARENA_FILTER_LABELS[2], "Islands");
}

}  // namespace
}  // namespace zorps
