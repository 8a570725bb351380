#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/io/image.hpp"
#include "engine/scene/node.hpp"
#include "sim/maps/baked_map_entry.hpp"

namespace zorps {

// The pool of finished terrains a match may take instead of generating one: built-in maps in
// the game resources and maps baked on this machine into the user-data folder's cache, one
// per visit of the main menu while no built-in map exists. Node "MapPool" at the root.
class MapPool : public Node {
public:
    static constexpr const char* NAME = "MapPool";
    static constexpr std::string_view BUILTIN_DIR = "assets/maps/prebaked/";
    static constexpr std::string_view CACHE_DIR = "map_cache/";
    static constexpr std::string_view META_SUFFIX = ".json";
    static constexpr int TARGET_CACHE = 8;
    static constexpr int RECENT_AVOID = 6;
    static constexpr int BAKE_W = 3600;
    static constexpr int BAKE_H = 900;
    static constexpr double BAKE_DELAY = 2.5;
    static constexpr int MAX_PICK_ATTEMPTS = 8;
    static constexpr std::array<std::string_view, 20> BUILTIN_MANIFEST{
        "baked_00_honeycomb_cliffs", "baked_01_mushroom_stack",  "baked_02_cave_network",
        "baked_03_overhang_haven",   "baked_04_fortress_cliffs", "baked_05_rift_valley",
        "baked_06_spire_gauntlet",   "baked_07_highland_ridge",  "baked_08_twin_shores",
        "baked_09_deep_bay",         "baked_10_jagged_peaks",    "baked_11_skewed_shores",
        "baked_12_triple_isles",     "baked_13_archipelago",     "baked_14_broken_necklace",
        "baked_15_staggered_peninsula", "baked_16_narrow_channel", "baked_17_bridge_gap",
        "baked_18_mesa_flats",       "baked_19_great_continent"};

    MapPool();

    std::vector<std::string> builtin_ids();
    std::vector<std::string> cache_ids();
    bool has_any();
    // A weighted pick: the preferred layout weighs most, recent picks less. Nothing when no
    // map exists or none of up to eight drawn maps could be loaded (the empty record).
    BakedMapEntry pick_random(RandomNumberGenerator& rng, std::string_view prefer_layout_id = "",
                                             std::string_view prefer_island_mode = "");
    // Writes file_id.png and its side file into dest_dir, both atomically.
    static bool save_baked(const Image& image, double water_line_y, std::string_view layout_id,
                           const std::filesystem::path& dest_dir, std::string_view file_id);
    // Asks for one background bake. It runs 2.5 s later on a task owned by `requester` (the
    // screen that asks), so it is dropped when that screen goes away; without one the pool
    // owns it.
    void request_idle_refill(Node* requester = nullptr);

    // One map as the bake makes it, from a generator of its own seeded with `seed`; the
    // build-time resource maker bakes the built-in maps with it.
    struct BakedMap {
        Image image;
        double water_line_y = 0.0;
    };
    static BakedMap bake_map(std::string_view layout_id, std::uint64_t seed, int width = BAKE_W,
                             int height = BAKE_H);
    // The layout id of a manifest entry ("baked_08_twin_shores" gives "twin_shores").
    static std::string layout_of_map_id(std::string_view map_id);

    std::filesystem::path builtin_dir() const;
    std::filesystem::path cache_dir() const;
    bool bake_pending() const { return _bg_busy; }
    const std::deque<std::string>& recent_ids() const { return _recent_ids; }

    struct WeightedMap {
        std::string id;
        std::string source;
        std::filesystem::path dir;
        int weight = 1;
    };
    // The pool in pick order (built-in, then cached) with each map's weight, recent picks
    // included.
    std::vector<WeightedMap> _pick_weights(std::string_view prefer_layout_id, std::string_view prefer_island_mode);
    // Weight of one map before the recent-pick penalty, given its layout id.
    int _entry_weight(std::string_view map_id, std::string_view layout_id, std::string_view prefer_layout_id,
                      std::string_view prefer_island_mode) const;
    std::string _peek_layout_id(const std::filesystem::path& dir, const std::string& map_id) const;
    static std::vector<std::string> _ids_in_dir(const std::filesystem::path& dir);
    std::optional<BakedMapEntry> _load_entry(const std::filesystem::path& dir, const std::string& map_id,
                                             const std::string& source);
    // The bake itself; returns the map id written, or nothing when a check ended it early.
    std::optional<std::string> _run_bake();

    bool _bg_busy = false;
    std::deque<std::string> _recent_ids;
    std::vector<std::string> _builtin_cache;
    // The bake's own generator: a bake during a match's set-up must not move Game.rng.
    RandomNumberGenerator _bake_rng;
};

}  // namespace zorps
