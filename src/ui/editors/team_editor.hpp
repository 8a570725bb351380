#pragma once

#include "ui/menus/back_only_screen.hpp"

namespace zorps {

// Edit Teams: for now the title and the way back to the main menu.
class TeamEditor : public BackOnlyScreen {
public:
    static constexpr const char* SCENE_PATH = "scenes/editors/team_editor";

    TeamEditor();
    static void register_screen();
};

}  // namespace zorps
