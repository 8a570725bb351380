#include "ui/zorps_theme.hpp"

#include "engine/ui/button.hpp"
#include "engine/ui/style_box_flat.hpp"
#include "engine/ui/theme.hpp"

namespace zorps {

namespace {

constexpr double BORDER = 2.0;
constexpr double MARGIN_H = 16.0;
constexpr double MARGIN_V = 10.0;

std::shared_ptr<StyleBoxFlat> box(Color bg, Color border, double radius) {
    return StyleBoxFlat::make(bg, border, BORDER, radius, MARGIN_H, MARGIN_V);
}

void walk_descendants(Node& node, double min_h) {
    for (const auto& child : node.children()) {
        if (auto* b = dynamic_cast<Button*>(child.get())) {
            b->set_custom_minimum_size({b->custom_minimum_size().x, min_h});
            b->set_focus_mode(FocusMode::ALL);
        }
        walk_descendants(*child, min_h);
    }
}

Button* first_usable_button(Node& node) {
    // A page being replaced is queued for freeing at the frame's end; its buttons are gone.
    if (node.is_queued_for_deletion()) return nullptr;
    if (auto* b = dynamic_cast<Button*>(&node); b && !b->disabled() && b->visible()) return b;
    for (const auto& child : node.children())
        if (Button* found = first_usable_button(*child)) return found;
    return nullptr;
}

}  // namespace

std::shared_ptr<Theme> ZorpsTheme::make_theme() {
    auto t = std::make_shared<Theme>();

    const auto normal = box({0.08, 0.22, 0.12, 0.92}, {0.45, 0.9, 0.35, 0.85}, 10.0);
    const auto hover = box({0.12, 0.32, 0.16, 0.95}, {0.7, 1.0, 0.45, 1.0}, 10.0);
    const auto pressed = box({0.05, 0.16, 0.08, 0.98}, {0.95, 1.0, 0.4, 1.0}, 10.0);
    // The focus frame is the brightest and roundest, so keyboard and pad users see where they are.
    const auto focus = box({0.14, 0.36, 0.18, 0.98}, FOCUS_BORDER, 12.0);
    t->set_stylebox("normal", "Button", normal);
    t->set_stylebox("hover", "Button", hover);
    t->set_stylebox("pressed", "Button", pressed);
    t->set_stylebox("focus", "Button", focus);
    // Disabled (locked ranks, spent choices): the palette dimmed, not the engine's grey.
    t->set_stylebox("disabled", "Button", box({0.04, 0.1, 0.06, 0.8}, {0.3, 0.5, 0.32, 0.5}, 10.0));
    t->set_color("font_disabled_color", "Button", {0.55, 0.68, 0.55, 0.85});
    t->set_font_size("font_size", "Button", 22);
    t->set_color("font_color", "Button", {0.92, 1.0, 0.85});
    t->set_color("font_hover_color", "Button", {1.0, 1.0, 0.92});
    t->set_color("font_pressed_color", "Button", {1.0, 1.0, 0.7});
    t->set_color("font_focus_color", "Button", {1.0, 1.0, 0.75});
    t->set_constant("outline_size", "Button", 0.0);

    const auto panel = box({0.03, 0.1, 0.06, 0.88}, {0.35, 0.75, 0.4, 0.55}, 14.0);
    t->set_stylebox("panel", "Panel", panel);
    t->set_stylebox("panel", "PanelContainer", panel);

    t->set_font_size("font_size", "Label", 18);
    t->set_color("font_color", "Label", {0.9, 1.0, 0.88});
    t->set_color("font_shadow_color", "Label", {0.0, 0.0, 0.0, 0.75});
    t->set_constant("shadow_offset_x", "Label", 2.0);
    t->set_constant("shadow_offset_y", "Label", 2.0);

    t->set_stylebox("normal", "LineEdit", box({0.05, 0.14, 0.08, 0.95}, {0.4, 0.8, 0.45, 0.7}, 8.0));
    t->set_stylebox("focus", "LineEdit", focus);
    t->set_font_size("font_size", "LineEdit", 20);

    // Drop-down and toggle buttons share the push button's hover, pressed and focus looks through
    // their fallback on the button type.
    t->set_stylebox("normal", "OptionButton", box({0.06, 0.16, 0.1, 0.95}, {0.4, 0.8, 0.45, 0.7}, 8.0));
    t->set_font_size("font_size", "OptionButton", 18);
    t->set_stylebox("normal", "CheckButton", box({0.06, 0.16, 0.1, 0.9}, {0.45, 0.85, 0.4, 0.8}, 8.0));
    // Toggles keep the engine's ordinary text size rather than the push buttons' large one.
    t->set_font_size("font_size", "CheckButton", 16);

    // Sliders in the palette: a dark green track filled in light green up to a pale grabber,
    // and the focus frame around the whole slider.
    t->set_stylebox("slider", "HSlider", StyleBoxFlat::make({0.05, 0.14, 0.08, 0.95}, {0.4, 0.8, 0.45, 0.7}, 1.0, 3.0, 0.0, 3.0));
    t->set_stylebox("grabber_area", "HSlider", StyleBoxFlat::make({0.45, 0.9, 0.35, 0.95}, {0, 0, 0, 0}, 0.0, 3.0, 0.0, 3.0));
    t->set_color("grabber_color", "HSlider", {0.92, 1.0, 0.85});
    const auto slider_focus = StyleBoxFlat::make({0, 0, 0, 0}, FOCUS_BORDER, BORDER, 8.0);
    slider_focus->draw_center = false;
    t->set_stylebox("focus", "HSlider", slider_focus);
    return t;
}

void ZorpsTheme::apply_large_buttons(Node& root, double min_h) { walk_descendants(root, min_h); }

void ZorpsTheme::focus_first_button(Node& root) {
    if (Button* b = first_usable_button(root)) b->grab_focus();
}

}  // namespace zorps
