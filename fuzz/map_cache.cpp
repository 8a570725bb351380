// A map of the map cache: its PNG picture and its JSON side file, read as the map pool draws a
// map for a match, then laid into a terrain as the match does. The input is the side file, a
// line "--png--", then the picture.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/scene/scene_tree.hpp"
#include "fuzz/fuzz_support.hpp"
#include "sim/maps/map_pool.hpp"
#include "sim/terrain/pixel_terrain.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorps;
    const std::filesystem::path dir = fuzz::scratch_dir() / MapPool::CACHE_DIR;
    std::filesystem::create_directories(dir);
    const fuzz::Halves parts = fuzz::split_at(data, size, "\n--png--\n");
    fuzz::write_bytes(dir / "baked_fuzz.json", parts.first);
    fuzz::write_bytes(dir / "baked_fuzz.png", parts.second);
    SceneTree tree;
    MapPool* pool = tree.root().add_child(std::make_unique<MapPool>());
    const auto entry = pool->_load_entry(dir, "baked_fuzz", "cache");
    if (entry && entry->image) {
        auto terrain = std::make_unique<PixelTerrain>();
        terrain->auto_generate = false;  // the match lays the picture in instead
        tree.root().add_child(std::move(terrain))->load_from_image(*entry->image);
    }
    return 0;
}
