// The built-in pre-baked maps: every id of the manifest is a world-sized terrain image with a
// side file the map pool can read.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tests/assets/asset_files.hpp"

namespace zorps::test {
namespace {

const char* const MANIFEST[] = {
    "baked_00_honeycomb_cliffs", "baked_01_mushroom_stack",  "baked_02_cave_network",    "baked_03_overhang_haven",
    "baked_04_fortress_cliffs",  "baked_05_rift_valley",     "baked_06_spire_gauntlet",  "baked_07_highland_ridge",
    "baked_08_twin_shores",      "baked_09_deep_bay",        "baked_10_jagged_peaks",    "baked_11_skewed_shores",
    "baked_12_triple_isles",     "baked_13_archipelago",     "baked_14_broken_necklace", "baked_15_staggered_peninsula",
    "baked_16_narrow_channel",   "baked_17_bridge_gap",      "baked_18_mesa_flats",      "baked_19_great_continent",
};

TEST(PrebakedMaps, EveryManifestMapIsAWorldWithItsSideFile) {
    const auto dir = built_assets() / "assets/maps/prebaked";
    for (const char* id : MANIFEST) {
        SCOPED_TRACE(id);
        const auto pic = load_picture(dir / (std::string(id) + ".png"));
        ASSERT_TRUE(pic.has_value());
        EXPECT_EQ(pic->w, 3600);
        EXPECT_EQ(pic->h, 900);
        long solid = 0;
        for (int y = 0; y < pic->h; ++y)
            for (int x = 0; x < pic->w; ++x) solid += pic->at(x, y)[3] >= 128;
        EXPECT_GT(solid, 3600L * 900 / 20);

        std::ifstream in(dir / (std::string(id) + ".json"));
        ASSERT_TRUE(in.good());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto side = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(side.is_object());
        EXPECT_EQ(side.size(), 6u);
        EXPECT_EQ(side.value("id", ""), id);
        EXPECT_EQ(side.value("layout_id", ""), std::string(id).substr(9));
        EXPECT_EQ(side.value("width", 0), 3600);
        EXPECT_EQ(side.value("height", 0), 900);
        ASSERT_TRUE(side.contains("water_line_y") && side["water_line_y"].is_number());
        const double water = side["water_line_y"].get<double>();
        // The water fit keeps the sea between 88 % of the height and 28 px above the bottom.
        EXPECT_GE(water, 792.0);
        EXPECT_LE(water, 872.0);
        ASSERT_TRUE(side.contains("baked_at") && side["baked_at"].is_string());
        EXPECT_EQ(side["baked_at"].get<std::string>().size(), 19u);
        // The writer's layout: keys in order, one a line, indented by a tab.
        EXPECT_EQ(text.rfind("{\n\t\"baked_at\": ", 0), 0u);
        EXPECT_LT(text.find("\"height\""), text.find("\"id\""));
        EXPECT_LT(text.find("\"layout_id\""), text.find("\"water_line_y\""));
    }
}

// A one-pixel-wide upright thread of land: `min_rows` or more rows in one column, each land with
// air on both sides. Returns the first found as (column, first row), or (-1, -1).
std::pair<int, int> first_thread(const Picture& pic, int min_rows) {
    auto land = [&](int x, int y) { return x >= 0 && x < pic.w && pic.at(x, y)[3] >= 128; };
    for (int x = 0; x < pic.w; ++x) {
        int run = 0;
        for (int y = 0; y < pic.h; ++y) {
            run = land(x, y) && !land(x - 1, y) && !land(x + 1, y) ? run + 1 : 0;
            if (run == min_rows) return {x, y - min_rows + 1};
        }
    }
    return {-1, -1};
}

TEST(PrebakedMaps, NoHairThinThreadsOfLand) {
    const auto dir = built_assets() / "assets/maps/prebaked";
    for (const char* id : MANIFEST) {
        SCOPED_TRACE(id);
        const auto pic = load_picture(dir / (std::string(id) + ".png"));
        ASSERT_TRUE(pic.has_value());
        const auto [x, y] = first_thread(*pic, 6);
        EXPECT_EQ(x, -1) << "a thread in column " << x << " from row " << y;
    }
    // The bridge map once stood one in column 585, rows 282 to 419.
    const auto bridge = load_picture(dir / "baked_17_bridge_gap.png");
    ASSERT_TRUE(bridge.has_value());
    int alone = 0;
    for (int y = 282; y <= 419; ++y) {
        alone += bridge->at(585, y)[3] >= 128 && bridge->at(584, y)[3] < 128 && bridge->at(586, y)[3] < 128;
    }
    EXPECT_EQ(alone, 0);
}

}  // namespace
}  // namespace zorps::test
