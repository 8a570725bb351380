#pragma once

#include "ui/menus/back_only_screen.hpp"

namespace zorps {

// Account: for now the title and the way back to the main menu.
class AccountScreen : public BackOnlyScreen {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/account";

    AccountScreen();
    static void register_screen();
};

}  // namespace zorps
