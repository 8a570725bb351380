#include "ui/editors/team_editor.hpp"

#include <memory>

#include "services/screens.hpp"

namespace zorps {

TeamEditor::TeamEditor() : BackOnlyScreen("TeamEditor", "Edit Teams", "Teams, their creatures and looks are edited here.") {}

void TeamEditor::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<TeamEditor>(); });
}

}  // namespace zorps
