#pragma once

#include "ui/menus/back_only_screen.hpp"

namespace zorps {

// Async Play: the title and the way back to the main menu.
class AsyncSelect : public BackOnlyScreen {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/async_select";

    AsyncSelect();
    static void register_screen();
};

}  // namespace zorps
