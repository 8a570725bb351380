/*
 * Shows a column of buttons built from a list of texts and reports the index of the one pressed.
 * The owner calls set_items() first and open() next, which sizes the list, registers it as the
 * GuiSystem's popup and moves the focus into it. Closing goes through hiding: visibility_changed()
 * then drops the registration and raises closed.
 */
#include "engine/ui/popup_list.hpp"

#include "engine/render/canvas.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/style_box.hpp"
#include "engine/ui/v_box_container.hpp"

namespace zorps {

PopupList::PopupList() : Control("PopupList") {
    // An absolute z index keeps the list's drawing order independent of the control it hangs
    // under.
    set_z_as_relative(false);
    set_z_index(4000);
    _column = emplace_child<VBoxContainer>();
    _column->add_theme_constant_override("separation", 2.0);
    hide();
}

void PopupList::set_items(const std::vector<std::string>& items, const std::vector<bool>& disabled) {
    for (Button* b : _buttons) b->queue_free();
    _buttons.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* b = _column->emplace_child<Button>(items[i]);
        b->set_alignment(HAlign::LEFT);
        // A disabled list shorter than the items leaves the remaining ones enabled.
        b->set_disabled(i < disabled.size() && disabled[i]);
        const int index = static_cast<int>(i);
        b->pressed.connect(handle(), [this, index] {
            // Closing comes first, so closed is raised before item_chosen and a listener of
            // item_chosen finds the list already hidden.
            close();
            item_chosen.emit(index);
        });
        _buttons.push_back(b);
    }
    queue_layout();
}

Button* PopupList::item_button(int index) const {
    return index >= 0 && index < item_count() ? _buttons[static_cast<std::size_t>(index)] : nullptr;
}

void PopupList::open(Vec2 at, double min_width, int focus_index) {
    set_custom_minimum_size({min_width, 0.0});
    set_position(at);
    // The minimum width must be set before this line, since the size is taken from the combined
    // minimum.
    set_size(combined_minimum_size());
    show();
    if (GuiSystem* g = gui()) {
        g->set_popup(this);
        g->layout_now();
    }
    // An index of -1, or a row that cannot take the focus, falls back to the first row; an empty
    // list moves no focus.
    if (Button* b = item_button(focus_index); b && b->can_take_focus()) b->grab_focus();
    else if (Button* first = item_button(0)) first->grab_focus();
}

void PopupList::close() {
    if (!visible()) return;
    hide();
}

void PopupList::visibility_changed() {
    Control::visibility_changed();
    if (visible()) return;
    // Clears the registration only if it is still this list, so another popup registered meanwhile
    // stays in place.
    if (GuiSystem* g = gui(); g && g->popup() == this) g->set_popup(nullptr);
    closed.emit();
}

Vec2 PopupList::get_minimum_size() const {
    const auto box = get_theme_stylebox("panel");
    const Vec2 m = box ? box->minimum_size() : Vec2{};
    return _column->combined_minimum_size() + m;
}

void PopupList::layout_children() {
    const auto box = get_theme_stylebox("panel");
    const Rect2 r{{}, size()};
    fit_child_in_rect(*_column, box ? box->content_rect(r) : r);
}

void PopupList::draw(Canvas& canvas) {
    if (const auto box = get_theme_stylebox("panel")) box->draw(canvas, Rect2{{}, size()});
}

bool PopupList::gui_input(const GuiEvent& event) {
    if (event.kind != GuiEvent::Kind::KEY || event.raw == nullptr) return false;
    GuiSystem* g = gui();
    if (g && g->event_is_action_pressed(*event.raw, "ui_cancel")) {
        close();
        return true;
    }
    return false;
}

}  // namespace zorps
