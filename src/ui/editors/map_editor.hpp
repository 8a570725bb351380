#pragma once

#include "ui/menus/back_only_screen.hpp"

namespace zorps {

// Map Editor: for now the title and the way back to the main menu.
class MapEditor : public BackOnlyScreen {
public:
    static constexpr const char* SCENE_PATH = "scenes/editors/map_editor";

    MapEditor();
    static void register_screen();
};

}  // namespace zorps
