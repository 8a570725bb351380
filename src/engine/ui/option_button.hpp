#pragma once

#include <string>
#include <vector>

#include "engine/ui/button.hpp"

namespace zorps {

class PopupList;

// A button showing one choice of a list; pressing it drops the list down. Theme (type
// "OptionButton", falling back on "Button"): arrow_color.
class OptionButton : public Button {
public:
    explicit OptionButton(std::string name = {});

    void add_item(std::string text, int id = -1);
    void clear();
    int item_count() const { return static_cast<int>(_items.size()); }
    std::string item_text(int index) const;
    int item_id(int index) const;
    void set_item_disabled(int index, bool on);
    int selected() const { return _selected; }
    int selected_id() const { return item_id(_selected); }
    // Selects without raising item_selected; -1 selects nothing.
    void select(int index);
    bool is_open() const;
    PopupList* popup() const { return _popup; }

    // The player chose an item (also when it was already selected).
    Signal<int> item_selected;

    Vec2 get_minimum_size() const override;
    void draw(Canvas& canvas) override;
    std::vector<std::string_view> theme_types() const override { return {"OptionButton", "Button"}; }

protected:
    void on_pressed() override;

private:
    struct Item {
        std::string text;
        int id;
        bool disabled;
    };
    std::vector<Item> _items;
    int _selected = -1;
    PopupList* _popup = nullptr;
};

}  // namespace zorps
