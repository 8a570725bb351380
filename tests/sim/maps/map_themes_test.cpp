/*
 * Checks the fixed table of visual themes, how ids resolve to records and which asset files a
 * theme can really offer. An unknown id resolves to classic, and the colour, path and image
 * lookups inherit that rule. A record names its assets whether or not they exist, while the path
 * functions look under the resource roots and return just what is there, so the file tests build a
 * temporary root and add files step by step.
 */
#include "sim/maps/map_themes.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

namespace fs = std::filesystem;

TEST(MapThemes, IdsAreSorted) {
    // The ids are sorted while the table keeps its own order with classic first, so an index into
    // one does not fit the other: classic is 2 here and 0 there.
    EXPECT_EQ(MapThemes::theme_ids(), (std::vector<std::string>{"cake", "candy", "classic"}));
    ASSERT_EQ(MapThemes::THEMES().size(), 3u);
    EXPECT_EQ(MapThemes::THEMES()[0].first, "classic");
}

TEST(MapThemes, UnknownIdsReadAsClassic) {
    // Compares addresses: the fallback is the very same record, not an equal copy.
    EXPECT_EQ(&MapThemes::get_theme(""), &MapThemes::get_theme("classic"));
    EXPECT_EQ(&MapThemes::get_theme("neon"), &MapThemes::get_theme("classic"));
    EXPECT_EQ(MapThemes::get_theme("classic").display_name, "Classic Islands");
    EXPECT_EQ(MapThemes::sky_fill_color("neon"), Color(0.42, 0.7, 0.94, 1.0));
    EXPECT_EQ(MapThemes::sky_fill_color("candy"), Color(0.72, 0.55, 0.88, 1.0));
    EXPECT_EQ(MapThemes::sky_fill_color("cake"), Color(0.55, 0.38, 0.28, 1.0));
}

TEST(MapThemes, RowsAndPathRules) {
    const ThemeRecord& candy = MapThemes::get_theme("candy");
    EXPECT_EQ(candy.display_name, "Lollipop Bay");
    EXPECT_EQ(candy.map, "assets/maps/candy_lollipop.png");
    EXPECT_EQ(candy.hills_far, "assets/maps/parallax/hills_candy_far.png");
    EXPECT_EQ(candy.hills_mid, "assets/maps/parallax/hills_candy_mid.png");
    EXPECT_EQ(candy.ai_sky, "assets/generated/splash/ai_sky_candy.png");
    EXPECT_EQ(candy.backdrop, "assets/maps/backdrops/candy.png");
    EXPECT_EQ(candy.dirt_tint, Color(1.15, 0.75, 1.05, 1.0));
    EXPECT_EQ(candy.grass_tint, Color(1.2, 0.55, 0.95, 1.0));
    // The repeats act as weights in an even draw: clear and snow get two chances in five each,
    // drizzle one.
    EXPECT_EQ(candy.weather_bias, (std::vector<std::string>{"clear", "clear", "snow", "drizzle", "snow"}));
    const ThemeRecord& cake = MapThemes::get_theme("cake");
    EXPECT_EQ(cake.fg_a, "assets/maps/parallax/fg_cake.png");
    EXPECT_EQ(cake.fg_b, "assets/maps/parallax/fg_cake_b.png");
    EXPECT_EQ(cake.water_tint, Color(0.35, 0.22, 0.15, 0.55));
    const ThemeRecord& classic = MapThemes::get_theme("classic");
    EXPECT_EQ(classic.dirt_tint, colors::WHITE);
    EXPECT_EQ(classic.weather_bias.size(), 6u);
}

TEST(MapThemes, SeededPickIsOneDrawOverTheSortedIds) {
    RandomNumberGenerator rng(17);
    for (int i = 0; i < 30; ++i) {
        // Copied anew in each round, so all thirty picks are checked for value and for taking
        // exactly one draw. The range 0 to 2 spans the three ids and must grow with the table.
        RandomNumberGenerator copy(rng);
        const std::string id = MapThemes::pick_random(rng);
        EXPECT_EQ(id, MapThemes::theme_ids()[static_cast<std::size_t>(copy.randi_range(0, 2))]);
        EXPECT_EQ(rng.state(), copy.state());
    }
}

// Points the resource roots at an empty temporary folder, so a file exists only if the test has
// put it there.
class MapThemesFiles : public ::testing::Test {
protected:
    void SetUp() override {
        set_resource_roots({_root});
    }
    void TearDown() override {
        set_resource_roots({});
    }
    // Takes a path relative to the root, as the theme records store them, and writes a small valid
    // one-colour PNG there.
    void put(const std::string& rel) {
        fs::create_directories((_root / rel).parent_path());
        Image img(4, 3, Rgba8{10, 20, 30, 255});
        ASSERT_TRUE(img.save_png(_root / rel));
    }
    // Must stay declared before _root: members are initialised in order of declaration, and _root
    // reads its path.
    testing::TempDir _tmp{"zorps_themes"};
    fs::path _root = _tmp.path();
};

// Files are added from the lowest priority up, so each one has to change the answer. It also shows
// that an earlier answer, even an empty one, is not kept.
TEST_F(MapThemesFiles, SkyFallsBackToTheBackdropThenNothing) {
    EXPECT_EQ(MapThemes::sky_path("candy"), "");
    put("assets/maps/backdrops/candy.png");
    EXPECT_EQ(MapThemes::sky_path("candy"), "assets/maps/backdrops/candy.png");
    put("assets/generated/splash/ai_sky_candy.png");
    EXPECT_EQ(MapThemes::sky_path("candy"), "assets/generated/splash/ai_sky_candy.png");
}

TEST_F(MapThemesFiles, LayersThatExist) {
    EXPECT_EQ(MapThemes::hills_far_path("cake"), "");
    put("assets/maps/parallax/hills_cake_far.png");
    put("assets/maps/parallax/fg_cake.png");
    EXPECT_EQ(MapThemes::hills_far_path("cake"), "assets/maps/parallax/hills_cake_far.png");
    EXPECT_EQ(MapThemes::hills_mid_path("cake"), "");
    // A missing layer is left out of the list rather than returned as an empty path, so the result
    // holds zero to two entries.
    EXPECT_EQ(MapThemes::fg_paths("cake"), (std::vector<std::string>{"assets/maps/parallax/fg_cake.png"}));
    put("assets/maps/parallax/fg_cake_b.png");
    EXPECT_EQ(MapThemes::fg_paths("cake").size(), 2u);
    EXPECT_EQ(MapThemes::fg_paths("nope").size(), 0u);  // classic has none here
}

TEST_F(MapThemesFiles, MapImage) {
    EXPECT_FALSE(MapThemes::load_map_image("classic").has_value());
    put("assets/maps/classic_islands.png");
    // The unknown id reaches the classic picture, which was absent a moment ago and is found now.
    const auto img = MapThemes::load_map_image("unknown");
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->width(), 4);
    EXPECT_EQ(img->get_rgba8(1, 1), (Rgba8{10, 20, 30, 255}));
    fs::create_directories(_root / "assets/maps");
    // Written by hand because put() makes valid images. A file that exists but does not decode
    // must give no image, the same answer as a missing one.
    std::FILE* f = std::fopen((_root / "assets/maps/candy_lollipop.png").c_str(), "wb");
    std::fputs("not a png at all", f);
    std::fclose(f);
    EXPECT_FALSE(MapThemes::load_map_image("candy").has_value());
}

}  // namespace
}  // namespace zorps
