#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "engine/io/paths.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/world_preview.hpp"
#include "visual/sprite_sheets.hpp"
#include "visual/world_backdrop.hpp"

namespace zorps {
namespace {

struct Frame {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    Color at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4u;
        return Color::from_rgba8(px[i], px[i + 1], px[i + 2]);
    }
};

Frame render_preview(const std::string& png, const std::string& theme) {
    SceneTree tree;
    WorldPreview::Options o;
    o.seed = 4242;
    o.theme_id = theme;
    o.layout_id = "";
    o.weather = "rain";
    tree.root().add_child(std::make_unique<WorldPreview>(o));
    tree.step(6);
    EXPECT_TRUE(save_screenshot(tree, png));
    Frame f;
    int n = 0;
    unsigned char* data = stbi_load(png.c_str(), &f.w, &f.h, &n, 4);
    if (data) {
        f.px.assign(data, data + static_cast<std::size_t>(f.w) * static_cast<std::size_t>(f.h) * 4u);
        stbi_image_free(data);
    }
    return f;
}

// What a person sees: sky across the top, land in the middle of the picture, water along the
// bottom, and no band of the picture left a single flat colour.
void expect_world_visible(const Frame& f, const Color& sky) {
    ASSERT_EQ(f.w, 1280);
    ASSERT_EQ(f.h, 720);
    auto is_skyish = [&](Color c) {
        return c.b > c.r && (std::abs(c.r - sky.r) + std::abs(c.g - sky.g) + std::abs(c.b - sky.b) < 0.6);
    };
    auto is_water = [](Color c) { return c.b > c.r + 0.05 && c.b >= c.g - 0.05; };
    int sky_top = 0, water_bottom = 0, land_middle = 0, samples = 0;
    for (int x = 20; x < f.w; x += 40) {
        ++samples;
        sky_top += is_skyish(f.at(x, 12));
        water_bottom += is_water(f.at(x, f.h - 8));
    }
    // Land: any pixel in the middle band that is neither sky nor water colour (browns, greens).
    for (int y = f.h / 4; y < f.h * 3 / 4; y += 6)
        for (int x = 0; x < f.w; x += 8) {
            const Color c = f.at(x, y);
            land_middle += (c.r > c.b || c.g > c.b + 0.05);
        }
    EXPECT_GT(sky_top, samples * 3 / 4) << "sky at the top";
    EXPECT_GT(water_bottom, samples * 3 / 4) << "water at the bottom";
    EXPECT_GT(land_middle, 400) << "terrain in the middle";
    // Nothing blank: no sixth of the picture is black (an undrawn frame) or of one colour only.
    for (int band = 0; band < 6; ++band) {
        int black = 0, total = 0;
        double lo = 3.0, hi = 0.0;
        for (int y = band * f.h / 6; y < (band + 1) * f.h / 6; y += 3)
            for (int x = 0; x < f.w; x += 3) {
                const Color c = f.at(x, y);
                const double v = c.r + c.g + c.b;
                black += v < 0.02;
                ++total;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        EXPECT_LT(black, total / 2) << "band " << band << " is black";
        // The top sixth may be open sky of one colour when the theme has no sky picture.
        if (band > 0) {
            EXPECT_GT(hi - lo, 0.02) << "band " << band << " is one flat colour";
        }
    }
}

class PreviewFrame : public ::testing::Test {
protected:
    void TearDown() override {
        set_resource_roots({});
        SpriteSheets::clear_cache();
        WorldBackdrop::clear_key_cache();
    }
};

TEST_F(PreviewFrame, WithoutPicturesShowsSkyLandAndWater) {
    const auto empty = std::filesystem::temp_directory_path() / "zorps_no_assets";
    std::filesystem::create_directories(empty);
    set_resource_roots({empty});
    const Frame f = render_preview("/tmp/zorps_preview_plain.png", "classic");
    expect_world_visible(f, {0.42, 0.7, 0.94});
}

TEST_F(PreviewFrame, WithGeneratedPicturesShowsSkyLandAndWater) {
    const std::filesystem::path assets = std::filesystem::path(ZORPS_BUILD_DIR) / "bin";
    if (!std::filesystem::exists(assets / "assets/maps/parallax")) GTEST_SKIP() << "resources not made in this build";
    set_resource_roots({assets});
    const Frame f = render_preview("/tmp/zorps_preview_assets.png", "classic");
    expect_world_visible(f, {0.42, 0.7, 0.94});
}

}  // namespace
}  // namespace zorps
