#pragma once

#include <memory>

namespace zorps {

class Node;
class Theme;

// The look every menu and editor screen sets on its root, and the two habits that make those
// screens work by keyboard and gamepad: large buttons that take the focus, and the focus placed
// on the first usable button.
class ZorpsTheme {
public:
    static constexpr double LARGE_BUTTON_HEIGHT = 52.0;

    // A fresh theme on each call.
    static std::shared_ptr<Theme> make_theme();
    // Every button below root (root itself excluded) gets min_h as its minimum height and takes
    // the focus from pointer, keyboard and pad; widths are left alone.
    static void apply_large_buttons(Node& root, double min_h = LARGE_BUTTON_HEIGHT);
    // The first enabled button whose own visibility flag is set, in pre-order from root itself,
    // takes the focus; nothing happens when there is none.
    static void focus_first_button(Node& root);
};

}  // namespace zorps
