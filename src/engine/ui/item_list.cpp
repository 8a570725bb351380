/*
 * Builds a single-selection list out of toggle buttons stacked in a column inside a scroll
 * container. A press on a row calls select(), which updates the chosen index, rewrites the pressed
 * state of the rows to match and then raises the signal. The row vector and the index are updated
 * before the signal goes out, so a handler sees the new state.
 */
#include "engine/ui/item_list.hpp"

#include <memory>

#include "engine/ui/button.hpp"
#include "engine/ui/v_box_container.hpp"

namespace zorps {

ItemList::ItemList(std::string name) : ScrollContainer(std::move(name)) {
    set_horizontal_enabled(false);
    auto column = std::make_unique<VBoxContainer>("Rows");
    column->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    _column = add_child(std::move(column));
}

int ItemList::add_item(std::string text, bool disabled) {
    const int index = item_count();
    auto row = std::make_unique<Button>(std::move(text), "Row" + std::to_string(index));
    row->set_toggle_mode(true);
    row->set_alignment(HAlign::LEFT);
    // A long row takes more lines, never more width than the list has.
    row->set_autowrap(true);
    row->set_focus_mode(FocusMode::ALL);
    row->set_disabled(disabled);
    // The column owns the row from here on; the list keeps a plain pointer for lookup.
    Button* b = _column->add_child(std::move(row));
    // The list alone decides which row shows pressed; a row's own toggle is put back.
    b->pressed.connect(handle(), [this, index] { select(index); });
    _rows.push_back(b);
    _sync_rows();
    return index;
}

void ItemList::clear() {
    // Rows are hidden at once because they stay in the tree until the deferred free.
    for (Button* b : _rows) {
        b->hide();
        b->queue_free();
    }
    _rows.clear();
    const bool had = _selected != -1;
    _selected = -1;
    if (had) item_selected.emit(-1);
}

const std::string& ItemList::item_text(int index) const {
    static const std::string none;
    const Button* b = item_button(index);
    return b ? b->text() : none;
}

bool ItemList::is_item_disabled(int index) const {
    const Button* b = item_button(index);
    return b == nullptr || b->disabled();
}

void ItemList::set_item_disabled(int index, bool disabled) {
    if (Button* b = item_button(index)) b->set_disabled(disabled);
    // Dropping the selection passes -1, which skips the disabled check in select().
    if (disabled && index == _selected) select(-1);
}

Button* ItemList::item_button(int index) const {
    return index >= 0 && index < item_count() ? _rows[static_cast<std::size_t>(index)] : nullptr;
}

void ItemList::select(int index) {
    if (index >= 0 && index < item_count() && is_item_disabled(index)) {
        _sync_rows();  // a disabled row cannot be chosen: the selection stays
        return;
    }
    if (index < -1 || index >= item_count()) index = -1;
    const bool changed = index != _selected;
    _selected = index;
    // Runs even when the index is unchanged: pressing the selected row again toggles it off, and
    // this turns it back on.
    _sync_rows();
    if (changed) item_selected.emit(_selected);
}

void ItemList::_sync_rows() {
    for (int i = 0; i < item_count(); ++i) _rows[static_cast<std::size_t>(i)]->set_pressed(i == _selected, false);
}

}  // namespace zorps
