/*
 * Fills a new Theme in code, with entries keyed by a name and a control type, and hands ownership
 * to the caller. Readers look entries up by the same strings, so renaming a key here means
 * renaming it where it is read, as with the separations GridContainer asks for.
 * GuiSystem::default_theme() calls this on first use and keeps the result.
 */
#include "engine/ui/default_theme.hpp"

#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/theme.hpp"

namespace zorps {

std::unique_ptr<Theme> make_default_theme() {
    auto t = std::make_unique<Theme>();
    const Color text{0.88, 0.88, 0.88};
    // Fixes the last four numbers, so the four button states differ in colours alone.
    auto button = [](Color bg, Color border) { return StyleBoxFlat::make(bg, border, 1.0, 4.0, 10.0, 6.0); };
    t->set_stylebox("normal", "Button", button({0.2, 0.21, 0.24, 0.95}, {0.35, 0.36, 0.4}));
    t->set_stylebox("hover", "Button", button({0.26, 0.27, 0.31, 0.95}, {0.5, 0.52, 0.58}));
    t->set_stylebox("pressed", "Button", button({0.14, 0.15, 0.17, 0.95}, {0.6, 0.62, 0.7}));
    t->set_stylebox("disabled", "Button", button({0.16, 0.16, 0.18, 0.7}, {0.25, 0.25, 0.28}));
    // One box shared by Button, LineEdit and HSlider, so a change here shows in all three. Its
    // fill has zero alpha and its centre is not drawn, which leaves just the frame.
    auto focus = StyleBoxFlat::make({0, 0, 0, 0}, {0.95, 0.85, 0.4}, 2.0, 5.0);
    focus->draw_center = false;
    t->set_stylebox("focus", "Button", focus);
    t->set_color("font_color", "Button", text);
    t->set_color("font_hover_color", "Button", {1, 1, 1});
    t->set_color("font_pressed_color", "Button", {1, 1, 1});
    t->set_color("font_focus_color", "Button", {1, 1, 1});
    t->set_color("font_disabled_color", "Button", {0.5, 0.5, 0.5});
    t->set_font_size("font_size", "Button", 16);
    t->set_constant("check_size", "CheckButton", 18.0);
    t->set_constant("h_separation", "CheckButton", 8.0);

    t->set_color("font_color", "Label", text);
    // Zero alpha: the key has a value, but the shadow colour is fully transparent.
    t->set_color("font_shadow_color", "Label", {0, 0, 0, 0});
    t->set_font_size("font_size", "Label", 16);

    t->set_stylebox("normal", "LineEdit", StyleBoxFlat::make({0.1, 0.1, 0.12, 0.95}, {0.35, 0.36, 0.4}, 1.0, 3.0, 8.0, 5.0));
    t->set_stylebox("focus", "LineEdit", focus);
    t->set_color("font_color", "LineEdit", text);
    t->set_color("font_placeholder_color", "LineEdit", {0.55, 0.55, 0.55});
    t->set_color("selection_color", "LineEdit", {0.3, 0.45, 0.75, 0.6});
    t->set_color("caret_color", "LineEdit", {1, 1, 1});
    t->set_font_size("font_size", "LineEdit", 16);

    t->set_stylebox("panel", "Panel", StyleBoxFlat::make({0.12, 0.13, 0.15, 0.92}, {0.3, 0.31, 0.35}, 1.0, 4.0));
    // Same colours as Panel, with two further numbers; change both lines together if the two are
    // to keep matching.
    t->set_stylebox("panel", "PanelContainer", StyleBoxFlat::make({0.12, 0.13, 0.15, 0.92}, {0.3, 0.31, 0.35}, 1.0, 4.0, 8.0, 8.0));
    t->set_stylebox("panel", "TooltipPopup", StyleBoxFlat::make({0.05, 0.06, 0.07, 0.95}, {0.5, 0.52, 0.58}, 1.0, 4.0, 8.0, 5.0));
    t->set_color("font_color", "TooltipPopup", text);
    t->set_font_size("font_size", "TooltipPopup", 14);

    t->set_stylebox("background", "ProgressBar", StyleBoxFlat::make({0.1, 0.1, 0.12, 0.9}, {0.3, 0.3, 0.34}, 1.0, 3.0));
    t->set_stylebox("fill", "ProgressBar", StyleBoxFlat::make({0.35, 0.6, 0.9}, {0, 0, 0, 0}, 0.0, 3.0));
    t->set_color("font_color", "ProgressBar", text);
    t->set_font_size("font_size", "ProgressBar", 14);

    t->set_stylebox("slider", "HSlider", StyleBoxFlat::make({0.1, 0.1, 0.12, 0.95}, {0.35, 0.36, 0.4}, 1.0, 3.0, 0.0, 3.0));
    // The last three numbers repeat those of the slider box above, so both parts are built to the
    // same measures.
    t->set_stylebox("grabber_area", "HSlider", StyleBoxFlat::make({0.35, 0.6, 0.9}, {0, 0, 0, 0}, 0.0, 3.0, 0.0, 3.0));
    t->set_color("grabber_color", "HSlider", {0.92, 0.92, 0.95});
    t->set_stylebox("focus", "HSlider", focus);

    t->set_stylebox("panel", "PopupList", StyleBoxFlat::make({0.1, 0.11, 0.13, 0.98}, {0.5, 0.52, 0.58}, 1.0, 4.0, 4.0, 4.0));
    t->set_color("arrow_color", "OptionButton", text);

    t->set_color("scroll_bar_color", "ScrollContainer", {0.7, 0.72, 0.78, 0.55});
    t->set_constant("separation", "BoxContainer", 4.0);
    // With these gaps a grid of three columns adds 2 * 4 = 8 units to its minimum width.
    t->set_constant("h_separation", "GridContainer", 4.0);
    t->set_constant("v_separation", "GridContainer", 4.0);
    return t;
}

}  // namespace zorps
