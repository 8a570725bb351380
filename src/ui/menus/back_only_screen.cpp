/*
 * Builds a titled panel with one line of text and a Back button, and leads back to the main menu.
 * The button and the "ui_cancel" action both end in _back_to_menu(), so they sound and act alike.
 * Entering the tree sets a flag that the next process() call uses to focus the first button once.
 */
#include "ui/menus/back_only_screen.hpp"

#include <memory>

#include "engine/input/input_map.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "ui/menus/centred_panel.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {

BackOnlyScreen::BackOnlyScreen(std::string name, std::string title, std::string line)
    : Control(std::move(name)), _title_text(std::move(title)) {
    // Reads the member and not `title`, which the initializer list has already moved from. The
    // wrapped line below gets a minimum width of 520.
    VBoxContainer* column = CentredPanel::build(*this, _title_text).column;
    auto* text = column->add_child(std::make_unique<Label>(std::move(line), "Line"));
    text->set_horizontal_alignment(HAlign::CENTER);
    text->set_custom_minimum_size({520.0, 0.0});
    text->set_autowrap(true);
    _back = column->add_child(std::make_unique<Button>("Back", "Back"));
    _back->pressed.connect(handle(), [this] { _back_to_menu(); });
}

void BackOnlyScreen::enter_tree() {
    Control::enter_tree();
    set_theme(ZorpsTheme::make_theme());
    ZorpsTheme::apply_large_buttons(*this);
    _focus_pending = true;
}

void BackOnlyScreen::process(double) {
    if (!_focus_pending) return;
    _focus_pending = false;
    ZorpsTheme::focus_first_button(*this);
}

void BackOnlyScreen::unhandled_input(const InputEvent& event) {
    // The tree check comes first because the input map is reached through the tree.
    if (tree() == nullptr || !tree()->extension<InputMap>().event_is_action_pressed(event, "ui_cancel")) return;
    tree()->set_input_as_handled();
    _back_to_menu();
}

void BackOnlyScreen::_back_to_menu() {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx("ui_click");
    if (Game* game = services::game(*this)) game->open_main_menu();
}

}  // namespace zorps
