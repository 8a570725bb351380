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

namespace zorps {
namespace {

class MainMenuFrame : public test::MenuFixture {
protected:
    struct Frame {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        int bright_in(Rect2 r) const {
            int n = 0;
            const int x0 = std::max(0, static_cast<int>(r.position.x)), x1 = std::min(w, static_cast<int>(r.end().x));
            const int y0 = std::max(0, static_cast<int>(r.position.y)), y1 = std::min(h, static_cast<int>(r.end().y));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
                    if (std::max({px[i], px[i + 1], px[i + 2]}) > 180) ++n;
                }
            return n;
        }
    };
    Frame render(Vec2 size, const std::string& png_name) {
        auto backend = SdlRenderBackend::create_offscreen(static_cast<int>(size.x), static_cast<int>(size.y));
        EXPECT_TRUE(backend);
        Frame f;
        if (!backend) return f;
        Renderer renderer(*backend);
        renderer.render_frame(tree);
        EXPECT_TRUE(backend->read_pixels(f.px, f.w, f.h));
        // Kept beside the build for a person to look at.
        write_file_atomic(std::filesystem::path(ZORPS_BUILD_DIR) / png_name,
                          encode_png_rgba(f.px, f.w, f.h, static_cast<std::size_t>(f.w) * 4));
        return f;
    }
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
        const Frame f = render(window, "main_menu_" + std::to_string(static_cast<int>(window.x)) + ".png");
        ASSERT_EQ(menu->button_texts(), (std::vector<std::string>{"Quick Game", "Play", "Online", "More"}));
        for (const std::string& text : menu->button_texts()) {
            const Button* b = menu->find_button(text);
            ASSERT_NE(b, nullptr);
            const Rect2 r = b->canvas_rect();
            EXPECT_GE(r.position.x, 0.0) << text;
            EXPECT_GE(r.position.y, 0.0) << text;
            EXPECT_LE(r.end().x, f.w) << text;
            EXPECT_LE(r.end().y, f.h) << text;
            if (TextRenderer::shared().available()) {
                EXPECT_GT(f.bright_in(r), 5) << text;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(WideAndTall, MainMenuFrameAt, ::testing::Values(Vec2{1280, 720}, Vec2{720, 1280}));

}  // namespace
}  // namespace zorps
