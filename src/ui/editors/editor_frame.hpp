#pragma once

#include <string>

namespace zorps {

class Control;
class ItemList;
class VBoxContainer;

// The frame the team and scheme editors share: the menus' backdrop, a margin, a heading, a list
// on the left and a scrolling column on the right, each on a panel. The screen fills the list and the column and appends
// what follows the body (its footer) to `outer`.
struct EditorFrame {
    ItemList* list = nullptr;
    VBoxContainer* column = nullptr;
    VBoxContainer* outer = nullptr;

    static EditorFrame build(Control& screen, const std::string& heading, const std::string& list_name,
                             double list_width, const std::string& scroll_name, const std::string& column_name);
};

}  // namespace zorps
