/*
 * Checks the look and the helpers that ZorpsTheme gives to screens. Controls placed under `root`
 * inherit the theme set on it, while controls placed directly under `layer` sit outside it and
 * serve as the untouched counterpart. The tests read styles back through the controls' own theme
 * lookups, so inheritance is covered along with the values. The helper tests build small trees in
 * a chosen order, because both helpers walk the branch they are given.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/v_box_container.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {
namespace {

class ZorpsThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tree owns both nodes; the fixture keeps plain pointers that stay good as long as
        // `tree` does.
        layer = tree.root().emplace_child<CanvasLayer>("Layer", 1);
        root = layer->emplace_child<VBoxContainer>("Root");
        root->set_theme(ZorpsTheme::make_theme());
    }
    // Looks the style up as the control itself would. A missing box, or one of another kind, fails
    // the test by name and yields a blank box, so the remaining expectations still run instead of
    // following a null pointer.
    static const StyleBoxFlat& flat(const Control& c, const char* name) {
        auto box = std::dynamic_pointer_cast<const StyleBoxFlat>(c.get_theme_stylebox(name));
        EXPECT_TRUE(box) << name;
        static StyleBoxFlat none;
        return box ? *box : none;
    }
    SceneTree tree;
    CanvasLayer* layer = nullptr;
    VBoxContainer* root = nullptr;
};

TEST_F(ZorpsThemeTest, ControlsBelowTheRootTakeTheGreenLook) {
    auto* button = root->emplace_child<Button>("Play");
    auto* option = root->emplace_child<OptionButton>();
    auto* check = root->emplace_child<CheckButton>("Sound");
    auto* label = root->emplace_child<Label>("Title");

    const StyleBoxFlat& normal = flat(*button, "normal");
    EXPECT_EQ(normal.bg_color, (Color{0.08, 0.22, 0.12, 0.92}));
    EXPECT_EQ(normal.border_color, (Color{0.45, 0.9, 0.35, 0.85}));
    EXPECT_EQ(normal.border_width[0], 2.0);
    EXPECT_EQ(normal.corner_radius[2], 10.0);
    EXPECT_EQ(normal.content_margin(0), 16.0);
    EXPECT_EQ(normal.content_margin(1), 10.0);
    const StyleBoxFlat& focus = flat(*button, "focus");
    EXPECT_EQ(focus.border_color, (Color{1.0, 0.95, 0.35, 1.0}));
    EXPECT_EQ(focus.corner_radius[0], 12.0);
    EXPECT_EQ(button->get_theme_font_size("font_size"), 22);
    EXPECT_EQ(button->get_theme_color("font_pressed_color"), (Color{1.0, 1.0, 0.7}));

    // Drop-downs and toggles have their own resting look and the push button's others.
    EXPECT_EQ(flat(*option, "normal").bg_color, (Color{0.06, 0.16, 0.1, 0.95}));
    EXPECT_EQ(flat(*option, "hover").bg_color, (Color{0.12, 0.32, 0.16, 0.95}));
    EXPECT_EQ(option->get_theme_font_size("font_size"), 18);
    EXPECT_EQ(flat(*check, "normal").bg_color, (Color{0.06, 0.16, 0.1, 0.9}));
    EXPECT_EQ(flat(*check, "focus").corner_radius[0], 12.0);

    EXPECT_EQ(label->get_theme_font_size("font_size"), 18);
    EXPECT_EQ(label->get_theme_color("font_shadow_color"), (Color{0.0, 0.0, 0.0, 0.75}));
    EXPECT_EQ(label->get_theme_constant("shadow_offset_x"), 2.0);
}

TEST_F(ZorpsThemeTest, EachCallBuildsAFreshTheme) {
    EXPECT_NE(ZorpsTheme::make_theme(), ZorpsTheme::make_theme());
}

TEST_F(ZorpsThemeTest, LargeButtonsReachEveryButtonBelowButNeverTheRoot) {
    auto* top = layer->emplace_child<Button>("Top");
    // The button handed to the helper gets a height below 44 and an unusual focus mode, so that
    // any change to it would show.
    top->set_custom_minimum_size({120.0, 10.0});
    top->set_focus_mode(FocusMode::CLICK);
    auto* row = top->emplace_child<HBoxContainer>();
    // One button sits below a plain container and the next inside another button, so the walk has
    // to descend through both kinds of node.
    auto* inner = row->emplace_child<OptionButton>();
    inner->set_focus_mode(FocusMode::NONE);
    auto* nested = inner->emplace_child<CheckButton>("Deep");
    nested->set_custom_minimum_size({80.0, 0.0});
    auto* label = row->emplace_child<Label>("Text");

    ZorpsTheme::apply_large_buttons(*top, 44.0);
    EXPECT_EQ(top->custom_minimum_size(), (Vec2{120.0, 10.0}));
    EXPECT_EQ(top->focus_mode(), FocusMode::CLICK);
    EXPECT_EQ(inner->custom_minimum_size().y, 44.0);
    EXPECT_EQ(inner->focus_mode(), FocusMode::ALL);
    // Only the height is raised; the width of 80 asked for beforehand stays.
    EXPECT_EQ(nested->custom_minimum_size(), (Vec2{80.0, 44.0}));
    EXPECT_EQ(label->custom_minimum_size(), (Vec2{}));
}

TEST_F(ZorpsThemeTest, FocusGoesToTheFirstEnabledShownButtonInPreOrder) {
    // The walk meets Hidden, then the group with Off and Play, and Later last. Play is wanted
    // although Later sits higher in the tree, so going level by level would choose wrongly.
    auto* hidden = root->emplace_child<Button>("Hidden");
    hidden->hide();
    auto* group = root->emplace_child<VBoxContainer>();
    auto* disabled = group->emplace_child<Button>("Off");
    disabled->set_disabled(true);
    auto* wanted = group->emplace_child<Button>("Play");
    auto* later = root->emplace_child<Button>("Later");

    ZorpsTheme::focus_first_button(*root);
    EXPECT_TRUE(wanted->has_focus());

    // With no usable button the focus stays where it was.
    wanted->set_disabled(true);
    // Both have to be disabled, or the search would simply move on from Play to Later.
    later->set_disabled(true);
    auto* other = layer->emplace_child<Button>("Elsewhere");
    other->grab_focus();
    ZorpsTheme::focus_first_button(*root);
    EXPECT_TRUE(other->has_focus());
}

// Sliders on a themed screen are drawn in its palette, not in the engine's grey and blue.
TEST_F(ZorpsThemeTest, SlidersTakeThePalette) {
    auto* slider = root->emplace_child<HSlider>("Volume");
    // Outside the themed branch, this slider shows the engine's own look for comparison.
    auto* plain = layer->emplace_child<HSlider>("Plain");
    for (const char* name : {"slider", "grabber_area", "focus"}) {
        const StyleBoxFlat& themed = flat(*slider, name);
        const StyleBoxFlat& engine = flat(*plain, name);
        // One differing colour is enough for a style to count as themed; it fails only when
        // background and border both match the engine's.
        EXPECT_FALSE(themed.bg_color == engine.bg_color && themed.border_color == engine.border_color) << name;
    }
    // The fill is the palette's green and the focus frame the theme's focus colour.
    const Color fill = flat(*slider, "grabber_area").bg_color;
    EXPECT_GT(fill.g, fill.r);
    EXPECT_GT(fill.g, fill.b);
    EXPECT_EQ(flat(*slider, "focus").border_color, ZorpsTheme::FOCUS_BORDER);
    EXPECT_NE(slider->get_theme_color("grabber_color"), plain->get_theme_color("grabber_color"));
}

// A page being replaced stays in the tree until the frame ends, its buttons' own flags still
// set: the focus goes to the new page, not to a button about to be freed.
TEST_F(ZorpsThemeTest, FocusPassesOverABranchQueuedForFreeing) {
    auto* old_page = root->emplace_child<VBoxContainer>("Old");
    auto* row = old_page->emplace_child<HBoxContainer>("Row");
    // The button itself is neither hidden nor queued, only the page two levels above it is.
    // Checking the button's own flags alone would pick it, as it comes before the new one.
    row->emplace_child<Button>("Old button")->set_focus_mode(FocusMode::ALL);
    old_page->hide();
    old_page->queue_free();
    auto* fresh = root->emplace_child<Button>("New button");
    fresh->set_focus_mode(FocusMode::ALL);
    // No frame is stepped after queue_free(), since that would free the old page and leave nothing
    // to pass over.
    ZorpsTheme::focus_first_button(*root);
    EXPECT_TRUE(fresh->has_focus());
}

}  // namespace
}  // namespace zorps
