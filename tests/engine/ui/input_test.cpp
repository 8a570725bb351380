#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/check_button.hpp"
#include "engine/ui/grid_container.hpp"
#include "engine/ui/h_slider.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/popup_list.hpp"
#include "engine/ui/tooltip_popup.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/v_box_container.hpp"
#include "gui_fixture.hpp"

namespace zorps::test {

using GuiInput = GuiFixture;

namespace {

Button* button_at(Node* parent, Rect2 r, const char* text = "B") {
    auto* b = parent->emplace_child<Button>(text);
    b->set_offsets(r.position.x, r.position.y, r.end().x, r.end().y);
    return b;
}

}  // namespace

TEST_F(GuiInput, APressTakenByAControlNeverReachesTheGame) {
    Button* b = button_at(layer, {100, 100, 120, 40});
    int presses = 0;
    b->pressed.connect([&] { ++presses; });
    layout();
    click({150, 120});
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(probe->seen.empty());
    click({600, 500});  // nothing there
    EXPECT_EQ(probe->seen.size(), 2u);
    // The same through touch.
    touch(0, true, {150, 120});
    touch(0, false, {150, 120});
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(probe->seen.size(), 2u);
}

TEST_F(GuiInput, MouseFiltersDecideWhoTakesThePointer) {
    auto* panel = layer->emplace_child<Panel>();
    panel->set_offsets(0, 0, 300, 300);
    auto* label = layer->emplace_child<Label>("over the panel");
    label->set_offsets(0, 0, 300, 300);  // ignores the pointer: the panel below takes it
    layout();
    click({50, 50});
    EXPECT_TRUE(probe->seen.empty());
    panel->set_mouse_filter(MouseFilter::PASS);
    click({50, 50});
    EXPECT_EQ(probe->seen.size(), 2u);  // PASS with no taker lets it through
    EXPECT_EQ(gui().control_at({50, 50}), panel);
    EXPECT_FALSE(gui().is_point_over_gui({50, 50}));
}

TEST_F(GuiInput, APressDraggedOffTheButtonDoesNotPressIt) {
    Button* b = button_at(layer, {100, 100, 120, 40});
    int presses = 0;
    b->pressed.connect([&] { ++presses; });
    layout();
    tree.dispatch_input(InputEvent::mouse_button(1, true, {150, 120}));
    tree.dispatch_input(InputEvent::mouse_motion({400, 400}, {250, 280}, 1));
    EXPECT_FALSE(b->is_held_down());
    tree.dispatch_input(InputEvent::mouse_button(1, false, {400, 400}));
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(probe->seen.empty());  // the release belongs to the press the button took
}

TEST_F(GuiInput, TopmostControlTakesThePressAndLaterLayersWin) {
    Button* under = button_at(layer, {0, 0, 200, 200}, "under");
    Button* over = button_at(layer, {50, 50, 100, 100}, "over");
    auto* top_layer = tree.root().emplace_child<CanvasLayer>("Top", 50);
    Button* top = button_at(top_layer, {140, 140, 50, 50}, "top");
    layout();
    EXPECT_EQ(gui().control_at({60, 60}), over);
    EXPECT_EQ(gui().control_at({10, 10}), under);
    EXPECT_EQ(gui().control_at({145, 145}), top);
    over->hide();
    EXPECT_EQ(gui().control_at({60, 60}), under);
}

TEST_F(GuiInput, AcceptPressesTheFocusedButtonOnceAndOnlyForAFreshPress) {
    Button* b = button_at(layer, {0, 0, 100, 40});
    int presses = 0;
    b->pressed.connect([&] { ++presses; });
    layout();
    // Held before the button took the focus: its release presses nothing.
    key(key::RETURN, true);
    probe->seen.clear();
    b->grab_focus();
    key(key::RETURN, true, true);  // repeat
    key(key::RETURN, false);
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(probe->seen.empty());  // the focused button kept all three from the game
    tap_key(key::RETURN);
    EXPECT_EQ(presses, 1);
    // A pad's confirm button works the same.
    InputEvent down;
    down.type = InputEvent::Type::JoyButton;
    down.button = joy::A;
    down.pressed = true;
    tree.dispatch_input(down);
    down.pressed = false;
    tree.dispatch_input(down);
    EXPECT_EQ(presses, 2);
}

TEST_F(GuiInput, UiActionsMoveFocusToTheNearestControlThatWay) {
    auto* grid = layer->emplace_child<GridContainer>(2);
    grid->add_theme_constant_override("h_separation", 20.0);
    grid->add_theme_constant_override("v_separation", 20.0);
    std::vector<Button*> b;
    for (int i = 0; i < 4; ++i) {
        b.push_back(grid->emplace_child<Button>("cell"));
        b.back()->set_custom_minimum_size({100, 40});
    }
    layout();
    b[0]->grab_focus();
    tap_key(key::RIGHT);
    EXPECT_TRUE(b[1]->has_focus());
    tap_key(key::DOWN);
    EXPECT_TRUE(b[3]->has_focus());
    tap_key(key::LEFT);
    EXPECT_TRUE(b[2]->has_focus());
    probe->seen.clear();
    key(key::LEFT, true);  // nothing further left: focus stays, the key goes on to the game
    EXPECT_TRUE(b[2]->has_focus());
    EXPECT_EQ(probe->seen.size(), 1u);
    key(key::LEFT, false);
    // Disabled controls are passed over (the next one that way is up and to the right).
    b[3]->set_disabled(true);
    tap_key(key::RIGHT);
    EXPECT_TRUE(b[1]->has_focus());
    // A set neighbour wins over the nearest.
    b[1]->set_focus_neighbor(Side::BOTTOM, b[0]);
    InputEvent pad;
    pad.type = InputEvent::Type::JoyButton;
    pad.button = joy::DPAD_DOWN;
    pad.pressed = true;
    tree.dispatch_input(pad);
    EXPECT_TRUE(b[0]->has_focus());
    pad.pressed = false;
    tree.dispatch_input(pad);
    // The pad's d-pad moves focus as the keys do.
    b[3]->set_disabled(false);
    b[0]->set_focus_neighbor(Side::BOTTOM, nullptr);
    pad.pressed = true;
    tree.dispatch_input(pad);
    EXPECT_TRUE(b[2]->has_focus());
}

TEST_F(GuiInput, HidingTheFocusedControlDropsTheFocusAndAClickOnTheWorldToo) {
    Button* b = button_at(layer, {0, 0, 100, 40});
    layout();
    click({50, 20});
    EXPECT_TRUE(b->has_focus());
    click({600, 600});
    EXPECT_EQ(gui().focus_owner(), nullptr);
    b->grab_focus();
    b->hide();
    EXPECT_EQ(gui().focus_owner(), nullptr);
}

TEST_F(GuiInput, ToggleAndCheckButtonsFlipOnEachPress) {
    auto* check = layer->emplace_child<CheckButton>("Sound");
    std::vector<bool> seen;
    check->toggled.connect([&](bool on) { seen.push_back(on); });
    layout();
    const Vec2 mid = check->canvas_rect().center();
    click(mid);
    click(mid);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(check->is_pressed());
}

TEST_F(GuiInput, WheelAndTouchDragScrollAndFocusBringsAControlIntoView) {
    auto* scroll = layer->emplace_child<ScrollContainer>();
    scroll->set_offsets(0, 0, 200, 200);
    auto* column = scroll->emplace_child<VBoxContainer>();
    column->add_theme_constant_override("separation", 0.0);
    std::vector<Button*> rows;
    for (int i = 0; i < 10; ++i) {
        rows.push_back(column->emplace_child<Button>("row"));
        rows.back()->set_custom_minimum_size({150, 100});
    }
    int presses = 0;
    for (Button* r : rows) r->pressed.connect([&] { ++presses; });
    layout();
    EXPECT_EQ(scroll->max_scroll(), (Vec2{0, 800}));
    tree.dispatch_input(InputEvent::mouse_wheel({100, 100}, {0, -1}));
    EXPECT_DOUBLE_EQ(scroll->scroll().y, ScrollContainer::WHEEL_STEP);
    for (int i = 0; i < 40; ++i) tree.dispatch_input(InputEvent::mouse_wheel({100, 100}, {0, -1}));
    EXPECT_DOUBLE_EQ(scroll->scroll().y, 800.0);
    EXPECT_TRUE(probe->seen.empty());

    // A finger that lands on a row and drags scrolls instead of pressing the row.
    scroll->set_scroll({0, 400});
    touch(0, true, {100, 100});
    drag(0, {100, 95}, {0, -5});
    drag(0, {100, 60}, {0, -35});
    drag(0, {100, 40}, {0, -20});
    touch(0, false, {100, 40});
    EXPECT_EQ(presses, 0);
    EXPECT_NEAR(scroll->scroll().y, 455.0, 1e-9);  // from the move that went past the start distance

    // Outside the window rows cannot be pointed at: the clip hides them.
    scroll->set_scroll({0, 0});
    EXPECT_EQ(gui().control_at({100, 250}), nullptr);
    rows[6]->grab_focus();
    EXPECT_DOUBLE_EQ(scroll->scroll().y, 500.0);  // row 6 spans 600..700, now at the bottom
    rows[1]->grab_focus();
    EXPECT_DOUBLE_EQ(scroll->scroll().y, 100.0);
}

// The distance a finger moves before it scrolls is measured in the scroll area's own units,
// which are window pixels on a screen laid out in them, whatever the canvas's scale.
TEST_F(GuiInput, ATouchScrollStartsAfterTheDistanceInTheAreasOwnUnits) {
    Viewport::of(tree).set_size({800.0, 600.0});  // the 1280 x 720 canvas at 0.625
    auto* screen = tree.root().emplace_child<Control>("Screen");
    screen->set_window_pixels(true);
    screen->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    auto* scroll = screen->emplace_child<ScrollContainer>();
    scroll->set_offsets(0, 0, 300, 300);
    auto* column = scroll->emplace_child<VBoxContainer>();
    auto* row = column->emplace_child<Button>("row");
    row->set_custom_minimum_size({300, 200});
    column->emplace_child<Button>("more")->set_custom_minimum_size({300, 400});
    int presses = 0;
    row->pressed.connect([&] { ++presses; });
    tree.step(1);
    layout();
    ASSERT_GT(scroll->max_scroll().y, 0.0);
    const double short_move = ScrollContainer::TOUCH_DRAG_START * 0.8;
    touch(0, true, {100, 100});
    drag(0, {100, 100 - short_move}, {0, -short_move});
    touch(0, false, {100, 100 - short_move});
    EXPECT_EQ(presses, 1) << "a short move still presses";
    EXPECT_DOUBLE_EQ(scroll->scroll().y, 0.0);
}

// A tooltip of a screen in window pixels stands next to the pointer in those pixels, at the
// size its text needs, not shrunk with the 1280 x 720 canvas.
TEST_F(GuiInput, ATooltipTakesTheUnitsOfItsScreen) {
    Viewport::of(tree).set_size({800.0, 600.0});
    auto* screen = tree.root().emplace_child<Control>("Screen");
    screen->set_window_pixels(true);
    screen->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    auto* button = screen->emplace_child<Button>("Save");
    button->set_offsets(100, 100, 260, 148);
    button->set_tooltip_text("Writes the settings file");
    tree.step(1);
    layout();
    const Vec2 pointer{150, 120};
    tree.dispatch_input(InputEvent::mouse_motion(pointer, {1, 1}));
    tree.step_seconds(GuiSystem::TOOLTIP_DELAY + 0.2);
    ASSERT_TRUE(gui().tooltip_visible());
    const auto* popup = tree.root().get_node<TooltipPopup>("GuiTooltip/Tooltip");
    ASSERT_NE(popup, nullptr);
    layout();
    const Rect2 r = popup->canvas_rect();
    EXPECT_NEAR(r.position.x, pointer.x + 14.0, 0.5);
    EXPECT_NEAR(r.position.y, pointer.y + 20.0, 0.5);
    EXPECT_NEAR(r.size.y, popup->combined_minimum_size().y, 0.5);
}

TEST_F(GuiInput, SliderFollowsThePointerAndStepsWithTheKeys) {
    auto* slider = layer->emplace_child<HSlider>();
    slider->set_min(0.38);
    slider->set_max(1.9);
    slider->set_step(0.02);
    slider->set_value(1.06);
    slider->set_offsets(0, 0, 220, 36);
    std::vector<double> seen;
    slider->value_changed.connect([&](double v) { seen.push_back(v); });
    layout();
    click({219, 18});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen.back(), 1.9, 1e-9);
    slider->grab_focus();
    tap_key(key::LEFT);
    EXPECT_NEAR(slider->value(), 1.88, 1e-9);
    slider->set_value_no_signal(0.5);
    EXPECT_EQ(seen.size(), 2u);
    slider->set_value(7.0);
    EXPECT_NEAR(slider->value(), 1.9, 1e-9);
}

TEST_F(GuiInput, OptionButtonDropsItsListAndReportsTheChoice) {
    auto* opt = layer->emplace_child<OptionButton>();
    opt->add_item("Easy", 10);
    opt->add_item("Normal", 20);
    opt->add_item("Hard", 30);
    opt->set_offsets(100, 100, 300, 140);
    std::vector<int> chosen;
    opt->item_selected.connect([&](int i) { chosen.push_back(i); });
    layout();
    EXPECT_EQ(opt->text(), "Easy");
    click(opt->canvas_rect().center());
    ASSERT_TRUE(opt->is_open());
    layout();
    click(opt->popup()->item_button(2)->canvas_rect().center());
    EXPECT_EQ(chosen, (std::vector<int>{2}));
    EXPECT_EQ(opt->selected_id(), 30);
    EXPECT_EQ(opt->text(), "Hard");
    EXPECT_FALSE(opt->is_open());
    EXPECT_TRUE(opt->has_focus());
    // By keys: open, move down from the selected item (wraps nowhere), confirm.
    tap_key(key::RETURN);
    ASSERT_TRUE(opt->is_open());
    layout();
    tap_key(key::UP);
    tap_key(key::RETURN);
    EXPECT_EQ(chosen.back(), 1);
    // A press outside closes the list without a choice and without reaching the game.
    tap_key(key::RETURN);
    layout();
    probe->seen.clear();
    click({900, 600});
    EXPECT_FALSE(opt->is_open());
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_TRUE(probe->seen.empty());
}

TEST_F(GuiInput, LineEditTypesMovesSelectsAndUsesTheClipboard) {
    auto* edit = layer->emplace_child<LineEdit>();
    edit->set_offsets(0, 0, 300, 40);
    std::vector<std::string> changes;
    edit->text_changed.connect([&](const std::string& t) { changes.push_back(t); });
    std::string submitted;
    edit->text_submitted.connect([&](const std::string& t) { submitted = t; });
    layout();
    click({10, 20});
    ASSERT_TRUE(edit->has_focus());
    probe->seen.clear();
    for (char32_t c : std::u32string(U"Zörp")) tree.dispatch_input(InputEvent::key(0, true, false, c));
    EXPECT_EQ(edit->text(), "Zörp");
    tap_key(key::LEFT);
    tap_key(key::LEFT);
    tap_key(key::BACKSPACE);  // the two-byte ö goes whole
    EXPECT_EQ(edit->text(), "Zrp");
    InputEvent shift_right = InputEvent::key(key::RIGHT, true);
    shift_right.key_modifiers = key::MOD_SHIFT;
    tree.dispatch_input(shift_right);
    tree.dispatch_input(shift_right);
    EXPECT_EQ(edit->selected_text(), "rp");
    InputEvent copy = InputEvent::key(key::C, true);
    copy.key_modifiers = key::MOD_CTRL;
    tree.dispatch_input(copy);
    EXPECT_EQ(gui().clipboard_text(), "rp");
    tap_key(key::HOME);
    InputEvent paste = InputEvent::key(key::V, true);
    paste.key_modifiers = key::MOD_CTRL;
    tree.dispatch_input(paste);
    EXPECT_EQ(edit->text(), "rpZrp");
    tap_key(key::RETURN);
    EXPECT_EQ(submitted, "rpZrp");
    // Letter and editing keys are kept from the game while typing.
    tap_key('p');
    EXPECT_TRUE(probe->seen.empty());
    edit->set_max_length(3);
    EXPECT_EQ(edit->text(), "rpZ");
    tree.dispatch_input(InputEvent::key(0, true, false, U'x'));
    EXPECT_EQ(edit->text(), "rpZ");
    EXPECT_EQ(changes.back(), "rpZrp");
}

}  // namespace zorps::test
