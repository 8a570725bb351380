#pragma once

#include <string>
#include <vector>

#include "engine/scene/signal.hpp"
#include "engine/ui/scroll_container.hpp"

namespace zorps {

class Button;
class VBoxContainer;

// A scrolling column of rows of which at most one is selected. Rows are focusable buttons, so
// the list is driven by pointer, touch, keys and pad alike; a disabled row cannot be selected.
// Rows wrap their text to the list's width.
class ItemList : public ScrollContainer {
public:
    explicit ItemList(std::string name = {});

    // Adds a row; its index is the number of rows before it.
    int add_item(std::string text, bool disabled = false);
    // Drops every row (freed at the end of the frame, so a row may clear its own list).
    void clear();
    int item_count() const { return static_cast<int>(_rows.size()); }
    const std::string& item_text(int index) const;
    bool is_item_disabled(int index) const;
    void set_item_disabled(int index, bool disabled);
    // The row as a button (tests, focus), null outside the range.
    Button* item_button(int index) const;

    // -1 when nothing is selected.
    int selected() const { return _selected; }
    // Selects a row (an index outside the range selects nothing; a disabled row leaves the
    // selection as it is); raises item_selected when the selection changes.
    void select(int index);

    Signal<int> item_selected;

private:
    void _sync_rows();

    VBoxContainer* _column = nullptr;
    std::vector<Button*> _rows;
    int _selected = -1;
};

}  // namespace zorps
