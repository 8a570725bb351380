/*
 * Holds the fixed table of map themes and answers every question about a theme from its row. The
 * file names in a row are built from the id without looking at the disk; the path getters test
 * them when asked and give an empty string or a shorter list for what is missing. The table and
 * the sorted id list are built once, on first use, and then shared by reference.
 */
#include "sim/maps/map_themes.hpp"

#include <algorithm>

#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"

namespace zorps {

namespace {

// The id becomes part of six file names, so it must match the art on disk: "cake" gives
// "assets/maps/parallax/hills_cake_far.png". The terrain bitmap follows no such pattern and is
// passed in whole.
ThemeRecord make_theme(const std::string& id, const char* display_name, const char* map,
                       std::vector<std::string> bias, Color water, Color dirt, Color grass) {
    ThemeRecord t;
    t.display_name = display_name;
    t.map = map;
    t.backdrop = "assets/maps/backdrops/" + id + ".png";
    t.ai_sky = "assets/generated/splash/ai_sky_" + id + ".png";
    t.hills_far = "assets/maps/parallax/hills_" + id + "_far.png";
    t.hills_mid = "assets/maps/parallax/hills_" + id + "_mid.png";
    t.fg_a = "assets/maps/parallax/fg_" + id + ".png";
    t.fg_b = "assets/maps/parallax/fg_" + id + "_b.png";
    t.weather_bias = std::move(bias);
    t.water_tint = water;
    t.dirt_tint = dirt;
    t.grass_tint = grass;
    return t;
}

std::string existing(const std::string& path) { return !path.empty() && resource_exists(path) ? path : std::string(); }

}  // namespace

const std::vector<std::pair<std::string, ThemeRecord>>& MapThemes::THEMES() {
    static const std::vector<std::pair<std::string, ThemeRecord>> table = {
        {"classic", make_theme("classic", "Classic Islands", "assets/maps/classic_islands.png",
                               {"clear", "drizzle", "rain", "storm", "clear", "snow"}, {0.12, 0.42, 0.72, 0.58},
                               {1.0, 1.0, 1.0, 1.0}, {1.0, 1.0, 1.0, 1.0})},
        {"candy", make_theme("candy", "Lollipop Bay", "assets/maps/candy_lollipop.png",
                             {"clear", "clear", "snow", "drizzle", "snow"}, {0.55, 0.35, 0.75, 0.55},
                             {1.15, 0.75, 1.05, 1.0}, {1.2, 0.55, 0.95, 1.0})},
        {"cake", make_theme("cake", "Chocolate Cake", "assets/maps/chocolate_cake.png",
                            {"clear", "drizzle", "clear", "rain", "snow"}, {0.35, 0.22, 0.15, 0.55},
                            {0.85, 0.55, 0.35, 1.0}, {0.95, 0.45, 0.55, 1.0})},
    };
    return table;
}

// Sorting gives cake, candy, classic, which differs from the table's order, so an index into one
// list must not be used on the other.
const std::vector<std::string>& MapThemes::theme_ids() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const auto& [id, row] : THEMES()) out.push_back(id);
        std::sort(out.begin(), out.end());
        return out;
    }();
    return ids;
}

const ThemeRecord& MapThemes::get_theme(std::string_view theme_id) {
    for (const auto& [id, row] : THEMES()) {
        if (id == theme_id) return row;
    }
    // Reached for an unknown or empty id. The first row is returned only if the table has no
    // DEFAULT_THEME row.
    for (const auto& [id, row] : THEMES()) {
        if (id == DEFAULT_THEME) return row;
    }
    return THEMES().front().second;
}

std::string MapThemes::pick_random(RandomSource& rng) {
    const auto& ids = theme_ids();
    // Both bounds are inclusive, hence the minus one: with three ids, a draw of 0 gives "cake" and
    // 2 gives "classic".
    return ids[static_cast<std::size_t>(rng.randi_range(0, static_cast<int>(ids.size()) - 1))];
}

std::optional<Image> MapThemes::load_map_image(std::string_view theme_id) {
    const ThemeRecord& t = get_theme(theme_id);
    if (t.map.empty()) return std::nullopt;
    const auto path = resolve_resource(t.map);
    if (!path) return std::nullopt;
    auto img = Image::load_png(*path);
    if (!img || img->width() <= 0 || img->height() <= 0) return std::nullopt;
    return img;
}

Color MapThemes::sky_fill_color(std::string_view theme_id) {
    // Compares the id directly instead of reading a row, so a theme added to the table gets the
    // classic blue until it has a line here.
    if (theme_id == "candy") return {0.72, 0.55, 0.88, 1.0};
    if (theme_id == "cake") return {0.55, 0.38, 0.28, 1.0};
    return {0.42, 0.7, 0.94, 1.0};
}

std::string MapThemes::sky_path(std::string_view theme_id) {
    const ThemeRecord& t = get_theme(theme_id);
    // The ai_sky picture wins over the backdrop; an empty result means neither exists.
    std::string p = existing(t.ai_sky);
    if (p.empty()) p = existing(t.backdrop);
    return p;
}

std::string MapThemes::hills_far_path(std::string_view theme_id) { return existing(get_theme(theme_id).hills_far); }

std::string MapThemes::hills_mid_path(std::string_view theme_id) { return existing(get_theme(theme_id).hills_mid); }

std::vector<std::string> MapThemes::fg_paths(std::string_view theme_id) {
    const ThemeRecord& t = get_theme(theme_id);
    std::vector<std::string> out;
    // Missing layers are skipped, so the result has zero to two paths and a lone entry may be
    // either layer.
    for (const std::string* p : {&t.fg_a, &t.fg_b}) {
        std::string e = existing(*p);
        if (!e.empty()) out.push_back(std::move(e));
    }
    return out;
}

}  // namespace zorps
