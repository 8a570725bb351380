#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "engine/io/paths.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/match/match_controller.hpp"
#include "tests/support/match_scene.hpp"
#include "tests/support/temp_dir.hpp"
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

// The first frame of a quick game on `theme`, once its start-up has finished.
Frame render_match(const std::filesystem::path& resources, const std::string& theme) {
    testing::TempDir out("zorps_match_frame");
    const std::string png = (out / "frame.png").string();
    testing::MatchScene scene(resources);
    MatchController* mc = scene.start(theme);
    EXPECT_NE(mc, nullptr) << "start-up did not finish";
    SceneTree& tree = scene.tree;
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

// What a person sees in a match: the top bar, sky below it, land around the creature the camera
// follows in the middle of the picture, and no band of the picture left a single flat colour.
void expect_world_visible(const Frame& f, const Color& sky) {
    ASSERT_EQ(f.w, 1280);
    ASSERT_EQ(f.h, 720);
    auto is_skyish = [&](Color c) {
        return c.b > c.r && (std::abs(c.r - sky.r) + std::abs(c.g - sky.g) + std::abs(c.b - sky.b) < 0.6);
    };
    int sky_top = 0, land_middle = 0, samples = 0;
    for (int x = 20; x < f.w; x += 40) {
        ++samples;
        sky_top += is_skyish(f.at(x, 90));
    }
    // Land: any pixel in the middle band that is neither sky nor water colour (browns, greens).
    for (int y = f.h / 4; y < f.h * 3 / 4; y += 6)
        for (int x = 0; x < f.w; x += 8) {
            const Color c = f.at(x, y);
            land_middle += (c.r > c.b || c.g > c.b + 0.05);
        }
    EXPECT_GT(sky_top, samples / 2) << "sky below the top bar";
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

class MatchFrame : public ::testing::Test {
protected:
    void TearDown() override {
        set_resource_roots({});
        SpriteSheets::clear_cache();
        WorldBackdrop::clear_key_cache();
    }
};

TEST_F(MatchFrame, WithoutPicturesShowsSkyLandAndWater) {
    const Frame f = render_match({}, "classic");
    expect_world_visible(f, {0.42, 0.7, 0.94});
}

TEST_F(MatchFrame, WithGeneratedPicturesShowsSkyLandAndWater) {
    const std::filesystem::path assets = std::filesystem::path(ZORPS_BUILD_DIR) / "bin";
    if (!std::filesystem::exists(assets / "assets/maps/parallax")) GTEST_SKIP() << "resources not made in this build";
    const Frame f = render_match(assets, "classic");
    expect_world_visible(f, {0.42, 0.7, 0.94});
}

}  // namespace
}  // namespace zorps
