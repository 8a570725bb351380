#include "ui/editors/map_editor.hpp"

#include <memory>

#include "services/screens.hpp"

namespace zorps {

MapEditor::MapEditor() : BackOnlyScreen("MapEditor", "Map Editor", "Maps are painted and saved here.") {}

void MapEditor::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<MapEditor>(); });
}

}  // namespace zorps
