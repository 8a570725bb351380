// custom_schemes.json, read by the scheme editor as it opens; its schemes join the catalogue.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "tests/support/match_services.hpp"
#include "services/schemes.hpp"
#include "ui/editors/scheme_editor.hpp"

// Writes the input as the custom scheme file, then opens the scheme editor on a new tree, selects
// the listed schemes in turn and fetches each catalogued one by id. The file has to be in place
// before the services and the editor are made.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    const std::filesystem::path file = fuzz::scratch_dir() / SchemeEditor::FILE_NAME;
    fuzz::write_bytes(file, data, size);
    SceneTree tree;
    const testing::MatchServices services = testing::MatchServices::add_to(tree, fuzz::scratch_dir());
    auto* editor = static_cast<SchemeEditor*>(tree.set_current_scene(std::make_unique<SchemeEditor>()));
    tree.step(1);
    // The list's size is read again on each pass, so the index stays in range if selecting changes
    // it.
    for (int i = 0; i < static_cast<int>(editor->listed_ids().size()); ++i) editor->select_scheme(i);
    for (const std::string& id : services.schemes->list_ids()) (void)services.schemes->get_scheme(id);
    std::error_code ec;
    std::filesystem::remove(file.string() + ".bad", ec);
    return 0;
}
