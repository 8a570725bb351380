#pragma once

#include "ui/menus/back_only_screen.hpp"

namespace zorps {

// Multiplayer: for now the title and the way back to the main menu.
class LobbyScreen : public BackOnlyScreen {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/lobby";

    LobbyScreen();
    static void register_screen();
};

}  // namespace zorps
