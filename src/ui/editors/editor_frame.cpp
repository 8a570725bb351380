/*
 * Builds the widget tree that editor screens have in common and returns pointers to the places the
 * caller still has to fill. Every widget is handed to its parent as a unique_ptr, so the tree owns
 * them and the returned struct only borrows; its pointers are good for as long as the screen keeps
 * those children.
 */
#include "ui/editors/editor_frame.hpp"

#include <memory>

#include "engine/ui/h_box_container.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/v_box_container.hpp"
#include "ui/menu_backdrop.hpp"

namespace zorps {

EditorFrame EditorFrame::build(Control& screen, const std::string& heading, const std::string& list_name,
                               double list_width, const std::string& scroll_name, const std::string& column_name) {
    EditorFrame frame;
    MenuBackdrop::add_to(screen);
    auto* margin = screen.add_child(std::make_unique<MarginContainer>("Margin"));
    margin->set_anchors_and_offsets_preset(LayoutPreset::FULL_RECT);
    for (const char* side : {"margin_left", "margin_right", "margin_top", "margin_bottom"})
        margin->add_theme_constant_override(side, 24.0);
    frame.outer = margin->add_child(std::make_unique<VBoxContainer>("Outer"));
    auto* title = frame.outer->add_child(std::make_unique<Label>(heading, "Heading"));
    title->set_horizontal_alignment(HAlign::CENTER);
    title->add_theme_font_size_override("font_size", 30);

    auto* body = frame.outer->add_child(std::make_unique<HBoxContainer>("Body"));
    // The body takes the height the heading leaves, so whatever the caller appends to the outer
    // box lands below it.
    body->set_size_flags_vertical(size_flags::EXPAND_FILL);
    auto* list_panel = body->add_child(std::make_unique<PanelContainer>("ListPanel"));
    // Only a least width is set here, with 0 leaving the height free; the detail panel carries the
    // expand flag and so gets the spare width.
    list_panel->set_custom_minimum_size({list_width, 0.0});
    frame.list = list_panel->add_child(std::make_unique<ItemList>(list_name));

    // On a panel of its own, as the list is, so its texts stand on the theme's dark green.
    auto* detail_panel = body->add_child(std::make_unique<PanelContainer>("DetailPanel"));
    detail_panel->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    auto* scroll = detail_panel->add_child(std::make_unique<ScrollContainer>(scroll_name));
    // The column scrolls up and down only, and its expand flag below lets it use the panel's
    // width.
    scroll->set_horizontal_enabled(false);
    scroll->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    frame.column = scroll->add_child(std::make_unique<VBoxContainer>(column_name));
    frame.column->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    return frame;
}

}  // namespace zorps
