/*
 * Checks the rectangles, minimum sizes and theme values that the interface layout yields for small
 * trees of controls. A test builds containers with fixed sizes, runs layout() or steps the tree,
 * and compares the results with sums done by hand. Separations are overridden where a sum depends
 * on them, so the default theme cannot shift the numbers. The later tests cover when a layout is
 * queued or a resize announced, which depends on clearing the queue with layout() before the
 * change being watched.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/ui/center_container.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/theme.hpp"
#include "engine/ui/v_box_container.hpp"
#include "gui_fixture.hpp"

namespace zorps::test {

namespace {

// Makes a plain control whose only content is its minimum size, so a container's arithmetic can be
// read straight off the result. The flags are for the horizontal axis; a test that needs vertical
// ones sets them on the returned control. The ratio matters only together with an expand flag.
Control* sized(Node* parent, Vec2 min, int hflags = size_flags::FILL, double ratio = 1.0) {
    auto* c = parent->emplace_child<Control>();
    c->set_custom_minimum_size(min);
    c->set_size_flags_horizontal(hflags);
    c->set_stretch_ratio(ratio);
    return c;
}

}  // namespace

using Layout = GuiFixture;

TEST_F(Layout, RowSharesLeftoverRoomByStretchRatio) {
    auto* row = layer->emplace_child<HBoxContainer>();
    row->add_theme_constant_override("separation", 0.0);
    row->set_offsets(0, 0, 300, 20);
    // Its minimum of 50 lies under its share of about 86.7 and so has no effect. The ratio divides
    // the whole 260, not just what is left above the minimums, which would give 50 + 210 / 3 =
    // 120.
    Control* a = sized(row, {50, 10}, size_flags::EXPAND_FILL, 1.0);
    Control* b = sized(row, {0, 10}, size_flags::EXPAND_FILL, 2.0);
    Control* c = sized(row, {40, 10});
    layout();
    // 300 - 40 fixed leaves 260, split 1 : 2.
    EXPECT_NEAR(a->size().x, 260.0 / 3.0, 1.0);
    // One unit of tolerance leaves room for rounding each share, but c must start at exactly 260,
    // so the two shares still have to add up to the full leftover.
    EXPECT_NEAR(b->size().x, 520.0 / 3.0, 1.0);
    EXPECT_DOUBLE_EQ(c->size().x, 40.0);
    EXPECT_NEAR(b->position().x, a->size().x, 1.0);
    EXPECT_DOUBLE_EQ(c->position().x, 260.0);
}

TEST_F(Layout, AnExpanderNeverShrinksBelowItsMinimum) {
    auto* row = layer->emplace_child<HBoxContainer>();
    row->add_theme_constant_override("separation", 10.0);
    row->set_offsets(0, 0, 310, 20);
    Control* a = sized(row, {200, 10}, size_flags::EXPAND_FILL, 1.0);
    Control* b = sized(row, {0, 10}, size_flags::EXPAND_FILL, 3.0);
    layout();
    // A's share (75) is under its 200, so it keeps 200 and B takes the rest.
    EXPECT_DOUBLE_EQ(a->size().x, 200.0);
    // 310 less the separation of 10 leaves 300, and a holds 200 of it.
    EXPECT_DOUBLE_EQ(b->size().x, 100.0);
    EXPECT_DOUBLE_EQ(b->position().x, 210.0);
}

TEST_F(Layout, ColumnMinimumAddsChildrenAndSeparationsAndAlignsWithoutExpanders) {
    auto* col = layer->emplace_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 6.0);
    col->set_alignment(BoxContainer::Alignment::END);
    sized(col, {30, 40});
    Control* last = sized(col, {70, 20});
    layout();
    // Along the column the heights and the gap add up, 40 + 6 + 20 = 66; across it the widest
    // child counts, 70.
    EXPECT_EQ(col->combined_minimum_size(), (Vec2{70, 66}));
    col->set_offsets(0, 0, 100, 200);
    layout();
    // With no expander the children keep their heights and END pushes them to the bottom, so the
    // last starts at 200 - 20.
    EXPECT_DOUBLE_EQ(last->position().y, 180.0);
    EXPECT_DOUBLE_EQ(last->size().x, 100.0);  // fills across
}

TEST_F(Layout, CrossAxisFlagsShrinkAndCentre) {
    auto* row = layer->emplace_child<HBoxContainer>();
    row->set_offsets(0, 0, 200, 100);
    Control* c = sized(row, {20, 30});
    c->set_size_flags_vertical(size_flags::SHRINK_CENTER);
    layout();
    EXPECT_DOUBLE_EQ(c->size().y, 30.0);
    // Centred in the row's height: (100 - 30) / 2 = 35.
    EXPECT_DOUBLE_EQ(c->position().y, 35.0);
}

TEST_F(Layout, AnchorsFollowTheParentWhenItResizes) {
    auto* parent = layer->emplace_child<Control>();
    parent->set_offsets(0, 0, 400, 300);
    auto* corner = parent->emplace_child<Control>();
    corner->set_anchors(1, 1, 1, 1);
    // With all anchors at 1 the offsets count back from the parent's bottom right corner. In a 400
    // x 300 parent the left edge is 400 - 110 = 290 and the top 300 - 60 = 240, and the size is
    // the difference of the offsets, 100 x 50, whatever the parent's size.
    corner->set_offsets(-110, -60, -10, -10);
    auto* fill = parent->emplace_child<Control>();
    fill->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT, 8);
    layout();
    EXPECT_EQ(corner->rect(), (Rect2{290, 240, 100, 50}));
    // The inset of 8 applies on each side, so 400 x 300 becomes 384 x 284.
    EXPECT_EQ(fill->rect(), (Rect2{8, 8, 384, 284}));
    parent->set_offsets(0, 0, 800, 500);
    layout();
    EXPECT_EQ(corner->rect(), (Rect2{690, 440, 100, 50}));
    EXPECT_EQ(fill->rect(), (Rect2{8, 8, 784, 484}));
}

TEST_F(Layout, MinimumSizeWinsOverAnchorsAndSetPositionSticks) {
    auto* c = layer->emplace_child<Control>();
    c->set_custom_minimum_size({120, 40});
    // These offsets ask for only 10 x 10, less than the minimum in both directions.
    c->set_offsets(10, 10, 20, 20);
    layout();
    EXPECT_EQ(c->size(), (Vec2{120, 40}));
    // A second layout follows on purpose: the new position has to be part of what the layout
    // reads, or the pass would put the control back at 10, 10.
    c->set_position({300, 200});
    layout();
    EXPECT_EQ(c->position(), (Vec2{300, 200}));
}

TEST_F(Layout, TopLevelControlsFillTheInterfaceCanvasScaledToTheViewport) {
    auto* c = layer->emplace_child<Control>();
    c->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    Viewport::of(tree).set_size({720, 1280});
    layout();
    // The smaller of 720 / 1280 = 0.5625 and 1280 / 720 = 1.78, so the whole canvas fits.
    EXPECT_DOUBLE_EQ(gui().canvas_scale(), 0.5625);
    EXPECT_EQ(c->size(), (Vec2{1280, 720}));
    const Rect2 r = c->canvas_rect();
    EXPECT_NEAR(r.position.x, 0.0, 1e-9);
    // The canvas is 720 * 0.5625 = 405 pixels tall here, and the rest of the 1280 is split evenly
    // above and below it.
    EXPECT_NEAR(r.position.y, (1280 - 405) / 2.0, 1e-9);
    EXPECT_NEAR(r.size.x, 720.0, 1e-9);
    EXPECT_NEAR(r.size.y, 405.0, 1e-9);
    // The visible area reaches above and below the canvas on a tall window.
    const Rect2 v = gui().visible_rect();
    EXPECT_NEAR(v.size.x, 1280.0, 1e-9);
    EXPECT_NEAR(v.size.y, 1280.0 / 0.5625, 1e-9);
    // In canvas units the window is about 2275.6 tall, so the visible area starts about 777.8
    // above the canvas, at a negative y.
    EXPECT_NEAR(v.position.y, -(v.size.y - 720.0) / 2.0, 1e-9);
}

TEST_F(Layout, GridFillsRowByRowWithColumnsAsWideAsTheirWidest) {
    auto* grid = layer->emplace_child<GridContainer>(3);
    grid->add_theme_constant_override("h_separation", 12.0);
    grid->add_theme_constant_override("v_separation", 10.0);
    std::vector<Control*> cells;
    for (int i = 0; i < 7; ++i) cells.push_back(sized(grid, {40.0 + 10.0 * i, 20.0 + i}));
    layout();
    // Columns: {0,3,6} 100 wide, {1,4} 80, {2,5} 90; rows 22, 25, 26 tall.
    EXPECT_EQ(grid->combined_minimum_size(), (Vec2{100 + 80 + 90 + 24, 22 + 25 + 26 + 20}));
    // Second column, second row: x is 100 + 12 and y is 22 + 10.
    EXPECT_EQ(cells[4]->position(), (Vec2{112, 32}));
    // Third row: 22 + 10 + 25 + 10 = 67.
    EXPECT_EQ(cells[6]->position(), (Vec2{0, 67}));
    // Its own minimum is 70; it is widened to the column's 100, which cell 6 sets.
    EXPECT_DOUBLE_EQ(cells[3]->size().x, 100.0);
}

TEST_F(Layout, MarginCenterAndPanelContainersWrapTheirChild) {
    auto* margin = layer->emplace_child<MarginContainer>();
    margin->set_margins(5, 6, 7, 8);
    auto* panel = margin->emplace_child<PanelContainer>();
    panel->add_theme_stylebox_override("panel", StyleBoxFlat::make({0, 0, 0}, {1, 1, 1}, 2, 4, 10, 4));
    auto* center = panel->emplace_child<CenterContainer>();
    Control* inner = sized(center, {50, 30});
    margin->set_offsets(0, 0, 300, 200);
    layout();
    // 20 and 8 are the panel style's padding, 10 a side across and 4 a side down; 12 and 14 are
    // the margins, 5 + 7 and 6 + 8.
    EXPECT_EQ(margin->combined_minimum_size(), (Vec2{50 + 20 + 12, 30 + 8 + 14}));
    EXPECT_EQ(panel->rect(), (Rect2{5, 6, 288, 186}));
    EXPECT_EQ(center->rect(), (Rect2{10, 4, 268, 178}));
    // Rects are relative to the parent, so this is the centring inside the 268 x 178 of the centre
    // container: (268 - 50) / 2 = 109 and (178 - 30) / 2 = 74.
    EXPECT_EQ(inner->rect(), (Rect2{109, 74, 50, 30}));
}

TEST_F(Layout, WrappedLabelGrowsDownToFitItsWidth) {
    auto* col = layer->emplace_child<VBoxContainer>();
    // The height of 10 is too small for the text on purpose; the width of 120 is what the label
    // has to wrap to.
    col->set_offsets(0, 0, 120, 10);
    auto* label = col->emplace_child<Label>("one two three four five six seven eight nine ten");
    label->set_autowrap(true);
    layout();
    EXPECT_GT(label->lines().size(), 2u);
    EXPECT_GE(label->size().y, static_cast<double>(label->lines().size()) * TextLayout::line_height(label->font_size()) - 1e-9);
    // Lines of a single word are left out, since breaking at spaces could not make them narrower.
    for (const auto& line : label->lines())
        if (line.find(' ') != std::string::npos) {
            EXPECT_LE(TextLayout::measure(line, label->font_size()).x, 120.0);
        }
}

TEST_F(Layout, ThemeTypeVariationFallsBackOnItsBaseAndOverridesWin) {
    auto theme = std::make_shared<Theme>();
    theme->set_color("font_color", "Label", {1, 0, 0});
    theme->set_font_size("font_size", "Label", 30);
    theme->set_type_variation("Title", "Label");
    theme->set_font_size("font_size", "Title", 44);
    auto* root = layer->emplace_child<Control>();
    root->set_theme(theme);
    auto* box = root->emplace_child<VBoxContainer>();
    auto* plain = box->emplace_child<Label>("a");
    auto* title = box->emplace_child<Label>("b");
    title->set_theme_type_variation("Title");
    // No layout has run yet, so theme values must be right as soon as the theme is set on an
    // ancestor.
    EXPECT_EQ(plain->font_size(), 30);
    EXPECT_EQ(title->font_size(), 44);
    EXPECT_EQ(title->get_theme_color("font_color"), (Color{1, 0, 0}));  // from the base type
    title->add_theme_color_override("font_color", {0, 0, 1});
    EXPECT_EQ(title->get_theme_color("font_color"), (Color{0, 0, 1}));
    // Outside the themed branch the default theme answers.
    auto* lone = layer->emplace_child<Label>("c");
    EXPECT_EQ(lone->font_size(), 16);
}

// A window resized between frames is announced once, though the frame reads the new size
// before it lays out.
TEST_F(Layout, AResizedWindowIsAnnouncedOnce) {
    layer->emplace_child<Label>("c");
    int announced = 0;
    gui().visible_area_changed.connect(probe->handle(), [&announced] { ++announced; });
    // The count is read only at the end, so it covers this step at the starting size and the idle
    // one after the resize as well; neither may add to it.
    tree.step(1);
    Viewport::of(tree).set_size({720.0, 1280.0});
    tree.step(1);
    tree.step(1);
    EXPECT_EQ(announced, 1);
    EXPECT_GT(gui().visible_rect().size.y, GuiSystem::DESIGN_SIZE.y);
}

// Cells of an expanding grid split a width that does not divide evenly without reaching past
// the grid or into each other.
TEST_F(Layout, GridCellsStayInsideAnUnevenWidth) {
    auto* grid = layer->emplace_child<GridContainer>(2);
    grid->add_theme_constant_override("h_separation", 8.0);
    // 683 - 8 leaves 675, or 337.5 a cell. Rounding both cells up would reach past 683, so the
    // widths may differ by up to one unit.
    grid->set_offsets(0, 0, 683, 40);
    Control* a = sized(grid, {100, 20}, size_flags::EXPAND_FILL);
    Control* b = sized(grid, {100, 20}, size_flags::EXPAND_FILL);
    layout();
    EXPECT_LE(b->position().x + b->size().x, 683.0);
    EXPECT_LE(a->position().x + a->size().x + 8.0, b->position().x + 0.5);
    EXPECT_NEAR(a->size().x, b->size().x, 1.0);
}

// A resize that keeps the window's shape leaves the canvas units as they were, yet it is
// announced, so screens laid out in window pixels follow it.
TEST_F(Layout, AResizeThatKeepsTheShapeIsAnnounced) {
    layer->emplace_child<Label>("c");
    int announced = 0;
    gui().visible_area_changed.connect(probe->handle(), [&announced] { ++announced; });
    // The scale is 500 / 720, which makes 1440 x 720 units visible. Doubling both sides doubles
    // the scale and gives the same units, so comparing units alone would miss the second resize.
    Viewport::of(tree).set_size({1000.0, 500.0});
    tree.step(1);
    const Vec2 units = gui().visible_rect().size;
    Viewport::of(tree).set_size({2000.0, 1000.0});
    tree.step(1);
    EXPECT_EQ(gui().visible_rect().size, units);
    EXPECT_EQ(announced, 2);
}

// A control in window pixels spans the whole viewport one unit a pixel, while one on the canvas
// is scaled to fit it.
TEST_F(Layout, AWindowPixelControlSpansTheViewportUnscaled) {
    auto* screen = tree.root().emplace_child<Control>("Screen");
    screen->set_window_pixels(true);
    screen->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    auto* button = screen->emplace_child<Control>("Button");
    button->set_anchors_and_offsets_preset(LayoutPreset::BOTTOM_RIGHT);
    // Set after the preset, these offsets make a box of 100 x 48 that ends in the parent's bottom
    // right corner.
    button->set_offsets(-100.0, -48.0, 0.0, 0.0);
    auto* canvas = tree.root().emplace_child<Control>("Canvas");
    canvas->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    // The scales are 0.625, 1.25 and 0.5625. Width is the limit in each case, so the canvas comes
    // out as wide as the window, while the button keeps its 48 pixels.
    for (const Vec2 window : {Vec2{800.0, 600.0}, Vec2{1600.0, 1200.0}, Vec2{720.0, 1280.0}}) {
        Viewport::of(tree).set_size(window);
        tree.step(1);
        layout();
        EXPECT_EQ(screen->canvas_rect().size, window);
        const Rect2 r = button->canvas_rect();
        EXPECT_DOUBLE_EQ(r.end().x, window.x);
        EXPECT_DOUBLE_EQ(r.end().y, window.y);
        EXPECT_DOUBLE_EQ(r.size.y, 48.0);
        const double scale = std::min(window.x / 1280.0, window.y / 720.0);
        EXPECT_NEAR(canvas->canvas_rect().size.x, 1280.0 * scale, 1e-6);
    }
}

TEST_F(Layout, AChangeInAHiddenBranchWaitsUntilTheBranchIsShown) {
    auto* column = layer->emplace_child<VBoxContainer>();
    column->set_offsets(0, 0, 400, 300);
    auto* panel = column->emplace_child<VBoxContainer>();
    auto* label = panel->emplace_child<Label>("A");
    label->add_theme_font_size_override("font_size", 16);
    layout();
    const double one_line = label->size().y;

    panel->set_visible(false);
    EXPECT_TRUE(gui().layout_queued());
    // Hiding the panel queues a layout for the column around it. That one is run here, so the
    // check below sees only what the label's changes queue.
    layout();
    label->set_text("A\nB\nC");
    label->add_theme_font_size_override("font_size", 20);
    EXPECT_FALSE(gui().layout_queued());

    panel->set_visible(true);
    EXPECT_TRUE(gui().layout_queued());
    layout();
    // Three lines at size 20 against one at 16: more than three times the height shows that both
    // changes made while hidden were kept.
    EXPECT_GT(label->size().y, 3.0 * one_line);
    EXPECT_DOUBLE_EQ(panel->size().y, label->size().y);
}

TEST_F(Layout, TheSameThemeSizeAgainQueuesNoLayout) {
    auto* label = layer->emplace_child<Label>("A");
    label->add_theme_font_size_override("font_size", 16);
    label->add_theme_constant_override("line_spacing", 2.0);
    // Empties the queue, so the next check is about the repeated values alone.
    layout();
    label->add_theme_font_size_override("font_size", 16);
    label->add_theme_constant_override("line_spacing", 2.0);
    EXPECT_FALSE(gui().layout_queued());
    label->add_theme_font_size_override("font_size", 24);
    EXPECT_TRUE(gui().layout_queued());
    // Run again so that the spacing change has to queue a layout by itself.
    layout();
    label->add_theme_constant_override("line_spacing", 3.0);
    EXPECT_TRUE(gui().layout_queued());
}

}  // namespace zorps::test
