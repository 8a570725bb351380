#include "ui/menus/mode_select_screen.hpp"

#include <memory>

#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "ui/menus/centred_panel.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {

ModeSelectScreen::ModeSelectScreen(std::string name, std::string heading)
    : Control(std::move(name)), _heading_text(std::move(heading)) {
    _build();
}

void ModeSelectScreen::_build() {
    VBoxContainer* column = CentredPanel::build(*this, _heading_text, false, PANEL_SIZE, true).column;

    auto list = std::make_unique<ItemList>("List");
    list->set_custom_minimum_size({0.0, LIST_MIN_HEIGHT});
    list->set_size_flags_vertical(size_flags::EXPAND_FILL);
    _list = column->add_child(std::move(list));

    auto buttons = std::make_unique<HBoxContainer>("Buttons");
    buttons->set_alignment(BoxContainer::Alignment::CENTER);
    auto back = std::make_unique<Button>("Back", "Back");
    back->set_custom_minimum_size({200.0, 0.0});
    _back = buttons->add_child(std::move(back));
    auto start = std::make_unique<Button>("Start", "Start");
    start->set_custom_minimum_size({200.0, 0.0});
    _start = buttons->add_child(std::move(start));
    column->add_child(std::move(buttons));

    _start->pressed.connect(handle(), [this] { _on_start(); });
    _back->pressed.connect(handle(), [this] { _on_back(); });
}

void ModeSelectScreen::enter_tree() {
    Control::enter_tree();
    set_theme(ZorpsTheme::make_theme());
    fill_list(*_list);
    if (_list->item_count() > 0) _list->select(0);
    ZorpsTheme::apply_large_buttons(*this, BUTTON_HEIGHT);
    // The rows and buttons are laid out by then, so the focus lands where the player sees it.
    _focus_pending = true;
}

void ModeSelectScreen::process(double) {
    if (!_focus_pending) return;
    _focus_pending = false;
    ZorpsTheme::focus_first_button(*this);
}

void ModeSelectScreen::_click() const {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx("ui_click");
}

void ModeSelectScreen::_on_start() {
    const int row = _list->selected();
    if (row < 0) return;
    _click();
    start_row(row);
}

void ModeSelectScreen::_on_back() {
    _click();
    if (Game* game = services::game(*this)) game->open_main_menu();
}

}  // namespace zorps
