// settings.cfg, read by the Settings service as it starts.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "services/settings.hpp"

// Writes the input to a settings file and adds a Settings node for it to a new tree. A
// neighbouring .bad file is removed afterwards, so none stays for the next input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    const std::filesystem::path file = fuzz::scratch_dir() / "settings.cfg";
    fuzz::write_bytes(file, data, size);
    SceneTree tree;
    tree.root().add_child(std::make_unique<Settings>(file));
    std::error_code ec;
    std::filesystem::remove(file.string() + ".bad", ec);
    return 0;
}
