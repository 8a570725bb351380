#pragma once

#include <memory>

#include "engine/core/color.hpp"

namespace zorps {

class Node;
class Theme;

// The look every menu and editor screen sets on its root, and the two habits that make those
// screens work by keyboard and gamepad: large buttons that take the focus, and the focus placed
// on the first usable button.
class ZorpsTheme {
public:
    static constexpr double LARGE_BUTTON_HEIGHT = 52.0;
    // The border of the focus frame: where keyboard and pad users are.
    static constexpr Color FOCUS_BORDER{1.0, 0.95, 0.35, 1.0};

    // A fresh theme on each call.
    static std::shared_ptr<Theme> make_theme();
    // Every button below root (root itself excluded) gets min_h as its minimum height and takes
    // the focus from pointer, keyboard and pad; widths are left alone.
    static void apply_large_buttons(Node& root, double min_h = LARGE_BUTTON_HEIGHT);
    // The first enabled button whose own visibility flag is set, in pre-order from root itself,
    // takes the focus; nothing happens when there is none. Branches queued for freeing are
    // passed over.
    static void focus_first_button(Node& root);
};

}  // namespace zorps
