/*
 * Wraps its visible children in one style box. The box's margins are added to the largest child
 * minimum and taken off again in the layout, so both must use the same box; without one the
 * children get the whole rectangle.
 */
#include "engine/ui/panel_container.hpp"

#include "engine/ui/style_box.hpp"

namespace zorps {

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) { set_mouse_filter(MouseFilter::STOP); }

Vec2 PanelContainer::get_minimum_size() const {
    const auto box = get_theme_stylebox("panel");
    return largest_child_minimum() + (box ? box->minimum_size() : Vec2{});
}

void PanelContainer::layout_children() {
    const auto box = get_theme_stylebox("panel");
    const Rect2 r{{}, size()};
    const Rect2 inner = box ? box->content_rect(r) : r;
    for (Control* c : visible_control_children()) fit_child_in_rect(*c, inner);
}

void PanelContainer::draw(Canvas& canvas) {
    if (const auto box = get_theme_stylebox("panel")) box->draw(canvas, Rect2{{}, size()});
}

}  // namespace zorps
