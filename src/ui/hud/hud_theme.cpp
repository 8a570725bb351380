/*
 * Makes the look of the in-match display as a Theme: style boxes, font sizes and colours stored
 * under a property name and a control type. make() fills a new Theme and hands it over, using
 * plate() for the panels, so a change to plate() also alters these.
 */
#include "ui/hud/hud_theme.hpp"

#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/theme.hpp"

namespace zorps {

// Takes the rim before the fill, while StyleBoxFlat::make wants the fill first. Both are Colors,
// so a mix-up would still compile.
std::shared_ptr<StyleBoxFlat> HudTheme::plate(Color rim, double radius, Color fill) {
    return StyleBoxFlat::make(fill, rim, 2.0, radius, 12.0, 8.0);
}

std::shared_ptr<Theme> HudTheme::make() {
    auto t = std::make_shared<Theme>();
    // The four button states share these measures and differ only in colour, so a button keeps its
    // shape when its state changes.
    auto button = [](Color bg, Color rim) { return StyleBoxFlat::make(bg, rim, 2.0, 10.0, 10.0, 6.0); };
    t->set_stylebox("normal", "Button", button({0.06, 0.16, 0.09, 0.88}, {0.4, 0.85, 0.4, 0.8}));
    t->set_stylebox("hover", "Button", button({0.1, 0.26, 0.13, 0.92}, {0.7, 1.0, 0.45, 1.0}));
    t->set_stylebox("pressed", "Button", button({0.16, 0.34, 0.16, 0.95}, {0.95, 1.0, 0.4, 1.0}));
    t->set_stylebox("disabled", "Button", button({0.08, 0.1, 0.09, 0.7}, {0.3, 0.35, 0.32, 0.6}));
    auto focus = StyleBoxFlat::make({0, 0, 0, 0}, {1.0, 0.95, 0.35, 1.0}, 3.0, 12.0);
    // Only the rim is drawn, so the focus mark leaves the button's face visible. Its radius of 12
    // goes around the buttons' 10.
    focus->draw_center = false;
    t->set_stylebox("focus", "Button", focus);
    t->set_font_size("font_size", "Button", 18);
    t->set_color("font_color", "Button", {0.9, 1.0, 0.85});
    t->set_color("font_hover_color", "Button", {1.0, 1.0, 0.9});
    t->set_color("font_pressed_color", "Button", {1.0, 1.0, 0.7});
    t->set_color("font_focus_color", "Button", {1.0, 1.0, 0.75});
    t->set_color("font_disabled_color", "Button", {0.6, 0.62, 0.6});

    t->set_stylebox("panel", "Panel", plate(RIM));
    t->set_stylebox("panel", "PanelContainer", plate(RIM));

    t->set_font_size("font_size", "Label", 16);
    t->set_color("font_color", "Label", {0.92, 1.0, 0.9});
    t->set_color("font_shadow_color", "Label", {0.0, 0.0, 0.0, 0.7});
    t->set_constant("shadow_offset_x", "Label", 2.0);
    t->set_constant("shadow_offset_y", "Label", 2.0);

    t->set_stylebox("background", "ProgressBar", StyleBoxFlat::make({0.02, 0.05, 0.03, 0.9}, {0.3, 0.5, 0.35, 0.8}, 1.0, 4.0));
    t->set_stylebox("fill", "ProgressBar", StyleBoxFlat::make(AMBER, {0, 0, 0, 0}, 0.0, 4.0));

    t->set_stylebox("slider", "HSlider", StyleBoxFlat::make({0.02, 0.05, 0.03, 0.9}, {0.4, 0.85, 0.45, 0.7}, 1.0, 6.0, 0.0, 5.0));
    // Uses the same radius and last two values as the "slider" box, so that the two line up.
    t->set_stylebox("grabber_area", "HSlider", StyleBoxFlat::make({0.35, 0.8, 0.4, 0.9}, {0, 0, 0, 0}, 0.0, 6.0, 0.0, 5.0));
    t->set_color("grabber_color", "HSlider", {0.95, 1.0, 0.85});

    t->set_color("scroll_bar_color", "ScrollContainer", {0.55, 0.9, 0.55, 0.6});
    return t;
}

}  // namespace zorps
