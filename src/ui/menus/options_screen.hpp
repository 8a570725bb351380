#pragma once

#include "ui/menus/back_only_screen.hpp"

namespace zorps {

// Options: for now the title and the way back to the main menu.
class OptionsScreen : public BackOnlyScreen {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/options";

    OptionsScreen();
    static void register_screen();
};

}  // namespace zorps
