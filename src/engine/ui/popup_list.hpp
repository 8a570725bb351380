#pragma once

#include <string>
#include <vector>

#include "engine/ui/control.hpp"

namespace zorps {

class Button;
class VBoxContainer;

// A list of choices that drops down from a control: one button per item, in a framed column.
// It closes when a choice is made, on ui_cancel, or on a pointer press outside it.
class PopupList : public Control {
public:
    PopupList();

    void set_items(const std::vector<std::string>& items, const std::vector<bool>& disabled);
    // Shows the list with its top-left corner at `at` (parent space) and focuses `focus_index`.
    void open(Vec2 at, double min_width, int focus_index);
    void close();
    Button* item_button(int index) const;
    int item_count() const { return static_cast<int>(_buttons.size()); }

    Signal<int> item_chosen;
    Signal<> closed;

    Vec2 get_minimum_size() const override;
    void layout_children() override;
    void draw(Canvas& canvas) override;
    bool gui_input(const GuiEvent& event) override;
    std::vector<std::string_view> theme_types() const override { return {"PopupList"}; }

protected:
    void visibility_changed() override;

private:
    VBoxContainer* _column = nullptr;
    std::vector<Button*> _buttons;
};

}  // namespace zorps
