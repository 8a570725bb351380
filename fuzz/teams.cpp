// teams.json, read by the Teams service as it starts (loaded or seeded, padded, repaired).
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "services/teams.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    const std::filesystem::path file = fuzz::scratch_dir() / "teams.json";
    fuzz::write_bytes(file, data, size);
    SceneTree tree;
    Teams* teams = tree.root().add_child(std::make_unique<Teams>(file));
    teams->ensure_min_teams(2);
    std::error_code ec;
    std::filesystem::remove(file.string() + ".bad", ec);
    return 0;
}
