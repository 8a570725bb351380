/*
 * Builds a menu screen's backdrop, centred panel and headed column, and sizes the panel from its
 * minimum size and the room left inside the margins. The expand flag set while building is what
 * the layout later reads to choose between content height and preferred height.
 */
#include "ui/menus/centred_panel.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/v_box_container.hpp"
#include "ui/menu_backdrop.hpp"

namespace zorps {

FittedCenter::FittedCenter(Vec2 preferred, std::string name) : Container(std::move(name)), _preferred(preferred) {}

void FittedCenter::set_preferred(Vec2 p) {
    if (p == _preferred) return;
    _preferred = p;
    queue_layout();
}

void FittedCenter::layout_children() {
    const Vec2 room{std::max(0.0, size().x - 2.0 * MARGIN), std::max(0.0, size().y - 2.0 * MARGIN)};
    for (Control* c : visible_control_children()) {
        const Vec2 m = c->combined_minimum_size();
        // The child's minimum wins over both limits. In a width of 500 the room is 468, so a
        // preferred 640 gives 468, while a minimum of 520 gives 520 and starts at -10.
        const double w = std::max(m.x, std::min(_preferred.x, room.x));
        const bool tall = (c->size_flags_vertical() & size_flags::EXPAND) != 0;
        const double h = tall ? std::max(m.y, std::min(_preferred.y, room.y)) : m.y;
        const Vec2 at{std::floor((size().x - w) * 0.5), std::floor((size().y - h) * 0.5)};
        fit_child_in_rect(*c, Rect2{at, {w, h}}, true, true);
    }
}

CentredPanel CentredPanel::build(Control& screen, const std::string& heading, bool scrolls, Vec2 preferred,
                                 bool fills) {
    CentredPanel frame;
    MenuBackdrop::add_to(screen);
    frame.center = screen.add_child(std::make_unique<FittedCenter>(preferred, "Center"));
    frame.center->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    frame.panel = frame.center->add_child(std::make_unique<PanelContainer>("Panel"));
    if (fills) frame.panel->set_size_flags_vertical(size_flags::EXPAND_FILL);
    Control* holder = frame.panel;
    if (scrolls) {
        frame.scroll = holder->add_child(std::make_unique<ScrollContainer>("Scroll"));
        frame.scroll->set_horizontal_enabled(false);
        holder = frame.scroll;
    }
    // The holder is the scroll container when one was asked for, otherwise the panel itself.
    frame.column = holder->add_child(std::make_unique<VBoxContainer>("Column"));
    frame.column->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    if (fills) frame.column->set_size_flags_vertical(size_flags::EXPAND_FILL);
    auto* title = frame.column->add_child(std::make_unique<Label>(heading, "Heading"));
    title->set_horizontal_alignment(HAlign::CENTER);
    title->add_theme_font_size_override("font_size", 34);
    // The pointers only borrow: the nodes were moved into the screen, which owns them.
    return frame;
}

}  // namespace zorps
