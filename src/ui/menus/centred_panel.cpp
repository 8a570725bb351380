#include "ui/menus/centred_panel.hpp"

#include <memory>

#include "engine/ui/center_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/v_box_container.hpp"

namespace zorps {

CentredPanel CentredPanel::build(Control& screen, const std::string& heading, bool scrolls) {
    CentredPanel frame;
    screen.set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    auto* center = screen.add_child(std::make_unique<CenterContainer>("Center"));
    center->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    Control* holder = center->add_child(std::make_unique<PanelContainer>("Panel"));
    if (scrolls) {
        frame.scroll = holder->add_child(std::make_unique<ScrollContainer>("Scroll"));
        frame.scroll->set_horizontal_enabled(false);
        holder = frame.scroll;
    }
    frame.column = holder->add_child(std::make_unique<VBoxContainer>("Column"));
    frame.column->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    auto* title = frame.column->add_child(std::make_unique<Label>(heading, "Heading"));
    title->set_horizontal_alignment(HAlign::CENTER);
    title->add_theme_font_size_override("font_size", 34);
    return frame;
}

}  // namespace zorps
