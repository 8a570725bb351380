#pragma once

#include <string>
#include <vector>

#include "engine/core/color.hpp"

namespace zorps {

// The look of a match: the painted terrain of the bitmap layout, the sky, the parallax layers,
// the water tint, the tints laid over generated dirt and grass, and a weather bias.
struct ThemeRecord {
    std::string display_name;
    std::string map;
    std::string backdrop;
    std::string ai_sky;
    std::string hills_far;
    std::string hills_mid;
    std::string fg_a;
    std::string fg_b;
    std::vector<std::string> weather_bias;
    Color water_tint{0.12, 0.42, 0.72, 0.58};
    Color dirt_tint = colors::WHITE;
    Color grass_tint = colors::WHITE;

    bool operator==(const ThemeRecord&) const = default;
};

}  // namespace zorps
