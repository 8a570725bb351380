/*
 * Renders the main menu in a wide and a tall window and checks that each home page button lies
 * inside the frame and, where text can be drawn, has bright pixels in its area. The menu is
 * opened, stepped and laid out before the picture is taken, so the rectangles and the pixels
 * describe the same state.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/files.hpp"
#include "engine/io/png_writer.hpp"
#include "engine/platform/sdl/render_backend_sdl.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/button.hpp"
#include "menu_fixture.hpp"
#include "tests/support/frame_capture.hpp"

namespace zorps {
namespace {

class MainMenuFrame : public test::MenuFixture {
protected:
    testing::Frame render(Vec2 size, const std::string& png_name) { return testing::render_frame(tree, size, png_name); }
};

// The menu as a player first sees it, wide and tall: every button of the page is on screen
// with its caption drawn.
class MainMenuFrameAt : public MainMenuFrame, public ::testing::WithParamInterface<Vec2> {};

TEST_P(MainMenuFrameAt, HomePageButtonsAreOnScreenWithTheirText) {
    {
        const Vec2 window = GetParam();
        start(true, window);
        MainMenu* menu = open_menu();
        tree.step(3);
        GuiSystem::of(tree).layout_now();
        // The width goes into the file name, so the two windows give main_menu_1280.png and
        // main_menu_720.png and neither overwrites the other.
        const testing::Frame f = render(window, "main_menu_" + std::to_string(static_cast<int>(window.x)) + ".png");
        ASSERT_EQ(menu->button_texts(), (std::vector<std::string>{"Quick Game", "Play", "Online", "More"}));
        for (const std::string& text : menu->button_texts()) {
            const Button* b = menu->find_button(text);
            ASSERT_NE(b, nullptr);
            const Rect2 r = b->canvas_rect();
            EXPECT_GE(r.position.x, 0.0) << text;
            EXPECT_GE(r.position.y, 0.0) << text;
            EXPECT_LE(r.end().x, f.w) << text;
            EXPECT_LE(r.end().y, f.h) << text;
            // Without text rendering there are no caption pixels to count, but the bounds checks
            // above still apply.
            if (TextRenderer::shared().available()) {
                EXPECT_GT(f.bright_in(r), 5) << text;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WideAndTall, MainMenuFrameAt, ::testing::Values(Vec2{1280, 720}, Vec2{720, 1280}));

}  // namespace
}  // namespace zorps
