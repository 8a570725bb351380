#pragma once

#include "engine/core/color.hpp"
#include "engine/ui/texture_rect.hpp"

namespace zorps {

// The picture behind every screen outside a match: the menu's splash, kept in proportion and
// covering the window whatever its shape. Entering the tree it also sets the window's clear
// colour to the menus' dark green, so that nothing a match left (its theme's sky colour) shows
// behind a screen, with or without the picture. Without the picture it stays hidden.
class MenuBackdrop : public TextureRect {
public:
    static constexpr const char* PICTURE_PATH = "assets/generated/splash/menu_backdrop.png";
    static constexpr Color CLEAR_COLOR{0.03, 0.09, 0.05, 1.0};

    MenuBackdrop();

    // Makes `screen` a screen of its own window: laid out in window pixels over the whole
    // window, with a backdrop as its first child, which is returned.
    static MenuBackdrop* add_to(Control& screen);

    void enter_tree() override;
};

}  // namespace zorps
