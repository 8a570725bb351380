#pragma once

#include "ui/menus/back_only_screen.hpp"

namespace zorps {

// Scheme Editor: for now the title and the way back to the main menu.
class SchemeEditor : public BackOnlyScreen {
public:
    static constexpr const char* SCENE_PATH = "scenes/editors/scheme_editor";

    SchemeEditor();
    static void register_screen();
};

}  // namespace zorps
