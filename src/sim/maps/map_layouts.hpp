#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/game.hpp"
#include "sim/maps/layout_record.hpp"

namespace zorps {

class RandomNumberGenerator;

// The constant catalogue of terrain layouts, the arena filters that narrow local matches to a
// kind of map, and the weather pool. Rows are shared: callers copy one before changing it.
class MapLayouts {
public:
    static constexpr int LAYOUT_COUNT = 22;
    static constexpr int PROCEDURAL_COUNT = 21;
    static constexpr auto ARENA_FILTERS = Game::ARENA_FILTERS;
    static constexpr auto ARENA_FILTER_LABELS = Game::ARENA_FILTER_LABELS;
    static constexpr std::array<std::string_view, 10> WEATHER_POOL{
        "clear", "clear", "clear", "drizzle", "drizzle", "rain", "rain", "storm", "snow", "snow"};

    // Every row, in catalogue order.
    static const std::vector<LayoutRecord>& all();
    // The rows that are generated (not the painted bitmap), in catalogue order.
    static const std::vector<const LayoutRecord*>& procedural();
    // The row with that id, or the first row for any other id.
    static const LayoutRecord& get_layout(std::string_view layout_id);
    static bool matches_arena_filter(const LayoutRecord& layout, std::string_view arena_filter);

    // One integer draw from rng over the weighted draw list.
    static const LayoutRecord& pick(RandomNumberGenerator& rng, bool prefer_procedural = true,
                                    bool prefer_safe = false, std::string_view avoid_id = "",
                                    std::string_view arena_filter = "any");
    // No draw: every process that knows the seed derives the same layout.
    static const LayoutRecord& pick_from_seed(std::int64_t seed_value);
    static std::string pick_weather(RandomNumberGenerator& rng,
                                    const std::vector<std::string>& theme_bias = {});

    // How many times a row enters the draw list of the weighted pick.
    static int _pick_copies(const LayoutRecord& layout);
    static int _drama(const LayoutRecord& layout);
    // The draw list `pick` draws from, one pointer per entry.
    static std::vector<const LayoutRecord*> _pick_list(bool prefer_procedural, bool prefer_safe,
                                                       std::string_view avoid_id,
                                                       std::string_view arena_filter);
};

}  // namespace zorps
