#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/io/image.hpp"
#include "sim/maps/theme_record.hpp"

namespace zorps {

class RandomSource;

// The fixed catalogue of map themes. Every lookup by id goes through get_theme, so an unknown
// id reads as "classic". Rows are shared: callers read them and never change them.
class MapThemes {
public:
    static constexpr std::string_view DEFAULT_THEME = "classic";

    // The table in its own order: classic, candy, cake.
    static const std::vector<std::pair<std::string, ThemeRecord>>& THEMES();
    // The ids sorted ascending; seeded draws index this list, so its order is a contract.
    static const std::vector<std::string>& theme_ids();
    static const ThemeRecord& get_theme(std::string_view theme_id);
    // With a generator one draw in [0, 2]; without, the process's unseeded source.
    static std::string pick_random(RandomSource& rng);
    // The theme's terrain bitmap as RGBA8; nothing when it is missing or cannot be decoded.
    static std::optional<Image> load_map_image(std::string_view theme_id);
    static Color sky_fill_color(std::string_view theme_id);
    static std::string sky_path(std::string_view theme_id);
    static std::string hills_far_path(std::string_view theme_id);
    static std::string hills_mid_path(std::string_view theme_id);
    static std::vector<std::string> fg_paths(std::string_view theme_id);
};

}  // namespace zorps
