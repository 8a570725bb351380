#pragma once

#include <string>

#include "engine/ui/control.hpp"

namespace zorps {

class Button;
class Label;

// The smallest screen: a title, one line saying what comes here, and "Back" to the main menu
// (also on "ui_cancel"). Screens whose own work is still to come stand on it.
class BackOnlyScreen : public Control {
public:
    BackOnlyScreen(std::string name, std::string title, std::string line);

    Button* back_button() const { return _back; }
    const std::string& title() const { return _title_text; }

    void enter_tree() override;
    void process(double dt) override;
    void unhandled_input(const InputEvent& event) override;

private:
    void _back_to_menu();

    std::string _title_text;
    Button* _back = nullptr;
    bool _focus_pending = false;
};

}  // namespace zorps
