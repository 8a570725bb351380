#include "ui/menus/options_screen.hpp"

#include <memory>

#include "services/screens.hpp"

namespace zorps {

OptionsScreen::OptionsScreen() : BackOnlyScreen("OptionsScreen", "Options", "Volumes, display and match defaults are set here.") {}

void OptionsScreen::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<OptionsScreen>(); });
}

}  // namespace zorps
