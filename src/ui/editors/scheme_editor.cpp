#include "ui/editors/scheme_editor.hpp"

#include <memory>

#include "services/screens.hpp"

namespace zorps {

SchemeEditor::SchemeEditor() : BackOnlyScreen("SchemeEditor", "Scheme Editor", "Custom schemes are made here.") {}

void SchemeEditor::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<SchemeEditor>(); });
}

}  // namespace zorps
