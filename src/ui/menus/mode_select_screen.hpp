#pragma once

#include <string>

#include "engine/core/vec2.hpp"
#include "engine/ui/control.hpp"

namespace zorps {

class Button;
class ItemList;

// What the three single-player select screens share: a heading, one list, Start and Back. Each
// screen fills the list and says what Start does with the selected row.
class ModeSelectScreen : public Control {
public:
    static constexpr double BUTTON_HEIGHT = 52.0;
    // The panel the three screens share, as large as the window allows; its list scrolls.
    static constexpr Vec2 PANEL_SIZE{900.0, 1000.0};
    static constexpr double LIST_MIN_HEIGHT = 160.0;

    ModeSelectScreen(std::string name, std::string heading);

    ItemList* list() const { return _list; }
    Button* start_button() const { return _start; }
    Button* back_button() const { return _back; }

    void enter_tree() override;
    void process(double dt) override;

protected:
    // Rows for the list, in order; the screen remembers what each row stands for.
    virtual void fill_list(ItemList& list) = 0;
    // Starts the match of the selected row; false when that row may not be started.
    virtual bool start_row(int row) = 0;

private:
    void _build();
    void _on_start();
    void _on_back();
    void _click() const;

    std::string _heading_text;
    ItemList* _list = nullptr;
    Button* _start = nullptr;
    Button* _back = nullptr;
    bool _focus_pending = false;
};

}  // namespace zorps
