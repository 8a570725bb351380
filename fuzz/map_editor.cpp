// A map saved by the map editor, read back by its Load button.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/scene/scene_tree.hpp"
#include "engine/ui/line_edit.hpp"
#include "fuzz/fuzz_support.hpp"
#include "tests/support/match_services.hpp"
#include "ui/editors/map_editor.hpp"

namespace {

// One editor for every input, as a player loading one map after another; made before the first
// input so its start-up is not timed with it.
zorps::SceneTree* editor_tree() {
    using namespace zorps;
    static SceneTree* tree = [] {
        auto* t = new SceneTree();
        fuzz::scratch_dir();
        testing::MatchServices::add_to(*t, fuzz::scratch_dir());
        t->set_current_scene(std::make_unique<MapEditor>());
        t->step(1);
        return t;
    }();
    return tree;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    editor_tree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    SceneTree* tree = editor_tree();
    auto* editor = static_cast<MapEditor*>(tree->current_scene());
    std::filesystem::create_directories(MapEditor::maps_dir());
    fuzz::write_bytes(MapEditor::maps_dir() / "fuzz_map.png", data, size);
    editor->file_field()->set_text("fuzz_map");
    editor->load();
    return 0;
}
