#include "sim/terrain/terrain_display.hpp"

#include <gtest/gtest.h>

#include "engine/render/sprite_2d.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {
namespace {

// A terrain with a flat slab of land, in a tree, with its display attached.
struct DisplayFixture : ::testing::Test {
    SceneTree tree;
    PixelTerrain* terrain = nullptr;
    Sprite2D* display = nullptr;
    void SetUp() override {
        auto t = std::make_unique<PixelTerrain>();
        t->auto_generate = false;
        t->defer_ready_build = true;
        Image img(400, 200);
        img.fill_rect(Rect2i{0, 100, 400, 100}, Rgba8{120, 80, 40, 255});
        t->set_image(img);
        terrain = tree.root().add_child(std::move(t));
        display = TerrainDisplay::attach(*terrain);
        tree.step(1);
    }
    const Texture* tex() const { return display->texture().get(); }
};

TEST_F(DisplayFixture, ShowsTheImageFromTheOrigin) {
    ASSERT_NE(tex(), nullptr);
    EXPECT_FALSE(display->centered());
    EXPECT_EQ(display->filter(), TextureFilter::Nearest);
    EXPECT_EQ(display->position(), Vec2());
    EXPECT_EQ(tex()->width(), 400);
    EXPECT_EQ(tex()->pixels()[(150 * 400 + 10) * 4 + 3], 255);
    EXPECT_EQ(TerrainDisplay::attach(*terrain), display);  // once only
}

TEST_F(DisplayFixture, NothingIsCopiedUntilTheTextureIsDrawn) {
    ASSERT_NE(tex(), nullptr);
    EXPECT_FALSE(tex()->has_pixels());
    terrain->carve_circle({100, 110}, 6);
    tree.step(1);
    EXPECT_FALSE(tex()->has_pixels());
    EXPECT_EQ(tex()->pixels_updated(), 0u);
    // The first drawing takes the image as it is now, the hole included.
    EXPECT_EQ(tex()->pixels()[(110 * 400 + 100) * 4 + 3], 0);
    EXPECT_EQ(tex()->pixels()[(150 * 400 + 10) * 4 + 3], 255);
}

TEST_F(DisplayFixture, CarvesCopyOnlyTheirRectangleOncePerFrame) {
    const Texture* before = tex();
    before->pixels();  // drawn once
    const std::uint64_t copied = before->pixels_updated();
    terrain->carve_circle({100, 110}, 6);
    terrain->carve_circle({110, 110}, 6);
    EXPECT_EQ(before->pixels_updated(), copied);  // nothing until the frame's flush
    tree.step(1);
    EXPECT_EQ(tex(), before);  // same texture, updated in place
    const std::uint64_t delta = before->pixels_updated() - copied;
    EXPECT_GT(delta, 0u);
    EXPECT_LT(delta, 400u * 200u / 4u);
    EXPECT_EQ(before->pixels()[(110 * 400 + 100) * 4 + 3], 0);  // the hole shows
    tree.step(1);
    EXPECT_EQ(before->pixels_updated() - copied, delta);  // no edit, no copy
}

TEST_F(DisplayFixture, NewSizeMakesANewTexture) {
    const Texture* before = tex();
    // A new generation at another size, as the map editor makes.
    terrain->set_image(Image(300, 100, Rgba8{1, 2, 3, 255}));
    terrain->_refresh_display();
    tree.step(1);
    ASSERT_NE(tex(), before);
    EXPECT_EQ(tex()->width(), 300);
    EXPECT_EQ(tex()->pixels()[0], 1);
}

}  // namespace
}  // namespace zorps
