#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/texture_rect.hpp"
#include "gui_fixture.hpp"

namespace zorps::test {

using WrapAndCover = GuiFixture;

namespace {
const std::string LONG_TEXT =
    "Swing Rope \u2014 Press F8 (or Tab) to open the rope's panel and choose the Swing Rope, then swing across the gap";
}

// A wrapping button takes no more width than it is given: its text breaks into lines and the
// button grows a line at a time; without wrapping the text sets its width.
TEST_F(WrapAndCover, AWrappingButtonGrowsDownNotAcross) {
    auto* plain = layer->emplace_child<Button>(LONG_TEXT);
    auto* wrapped = layer->emplace_child<Button>(LONG_TEXT);
    wrapped->set_autowrap(true);
    wrapped->set_offsets(0, 0, 300, 0);
    layout();
    EXPECT_GT(plain->combined_minimum_size().x, 600.0);
    EXPECT_LT(wrapped->combined_minimum_size().x, 60.0);
    EXPECT_DOUBLE_EQ(wrapped->size().x, 300.0);
    const double one_line = plain->combined_minimum_size().y;
    EXPECT_GE(wrapped->size().y, one_line * 2.0);
    // Wider room, fewer lines.
    wrapped->set_offsets(0, 0, 900, 0);
    layout();
    EXPECT_LT(wrapped->size().y, one_line * 2.0);
}

// A list is as narrow as its room, however long its rows.
TEST_F(WrapAndCover, ListRowsWrapToTheListsWidth) {
    auto* list = layer->emplace_child<ItemList>();
    list->add_item(LONG_TEXT);
    list->add_item("Short");
    list->set_offsets(0, 0, 320, 400);
    layout();
    EXPECT_LE(list->combined_minimum_size().x, 320.0);
    EXPECT_LE(list->item_button(0)->size().x, 320.0);
    EXPECT_GT(list->item_button(0)->size().y, list->item_button(1)->size().y);
}

// A covering picture keeps its proportions and leaves no part of the control bare, whatever
// the control's shape: wide or tall, it is cut, never squeezed.
TEST_F(WrapAndCover, ACoveringPictureFillsAnyShapeInProportion) {
    auto* rect = layer->emplace_child<TextureRect>();
    rect->set_texture(std::make_shared<Texture>(160, 90));
    rect->set_expand(true);
    rect->set_stretch_mode(TextureRect::Stretch::KEEP_ASPECT_COVERED);
    for (const Vec2 size : {Vec2{1280, 720}, Vec2{720, 1280}, Vec2{800, 600}, Vec2{2000, 400}}) {
        rect->set_offsets(0, 0, size.x, size.y);
        layout();
        const Rect2 p = rect->picture_rect();
        EXPECT_LE(p.position.x, 0.0);
        EXPECT_LE(p.position.y, 0.0);
        EXPECT_GE(p.end().x, size.x - 1e-9);
        EXPECT_GE(p.end().y, size.y - 1e-9);
        EXPECT_NEAR(p.size.x / p.size.y, 160.0 / 90.0, 1e-9);
        // Centred: as much cut off on each side.
        EXPECT_NEAR(p.position.x, size.x - p.end().x, 1e-9);
        EXPECT_NEAR(p.position.y, size.y - p.end().y, 1e-9);
    }
}

}  // namespace zorps::test
