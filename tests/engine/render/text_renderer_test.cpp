#include "engine/render/text_renderer.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/texture.hpp"

namespace zorps {
namespace {

TEST(TextRenderer, RendersWhiteGlyphsAndMeasures) {
    TextRenderer text;
    if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
        // Without the font nothing is drawn, but layout still gets a size.
        EXPECT_EQ(text.render("-13", 22), nullptr);
        EXPECT_GT(text.measure("-13", 22).x, 0.0);
        return;
    }
    auto tex = text.render("-13", 22, true);
    ASSERT_NE(tex, nullptr);
    EXPECT_GT(tex->width(), 20);
    int inked = 0;
    for (std::size_t i = 0; i < tex->pixel_data().size(); i += 4)
        if (tex->pixel_data()[i + 3] > 128) {
            ++inked;
            EXPECT_EQ(tex->pixel_data()[i], 255);  // tinted later by the draw colour
        }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(text.render("-13", 22, true), tex);  // cached
    EXPECT_LT(text.measure("Hi", 14).x, text.measure("Hello there", 14).x);
    EXPECT_LT(text.measure("Hi", 14).y, text.measure("Hi", 28).y);
}

}  // namespace
}  // namespace zorps
