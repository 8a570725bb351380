/*
 * Paints the theme's "panel" style box in local coordinates, or nothing where there is none.
 */
#include "engine/ui/panel.hpp"

#include "engine/ui/style_box.hpp"

namespace zorps {

void Panel::draw(Canvas& canvas) {
    if (const auto box = get_theme_stylebox("panel")) box->draw(canvas, Rect2{{}, size()});
}

}  // namespace zorps
