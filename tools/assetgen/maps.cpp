// The built-in pre-baked maps: each made by the map pool's own bake from its layout, with a
// generator seeded by the map's id.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/maps/map_layouts.hpp"
#include "sim/maps/map_pool.hpp"
#include "tools/assetgen/common.hpp"
#include "tools/assetgen/jobs.hpp"
#include "tools/assetgen/png.hpp"

namespace zorps::assetgen {

namespace {

// Baked at build time, not at a moment worth recording: a fixed stamp keeps builds identical.
constexpr const char* BAKED_AT = "2000-01-01T00:00:00";

bool bake(const Context& ctx, const std::string& id) {
    const std::string layout_id = MapPool::layout_of_map_id(id);
    if (MapLayouts::get_layout(layout_id).id != layout_id) {
        std::fprintf(stderr, "assetgen: no layout '%s' for %s\n", layout_id.c_str(), id.c_str());
        return false;
    }
    MapPool::BakedMap map = MapPool::bake_map(layout_id, Rng::hash(id), MapPool::BAKE_W, MapPool::BAKE_H);
    if (map.image.empty()) {
        std::fprintf(stderr, "assetgen: the generator made no terrain for %s\n", id.c_str());
        return false;
    }
    const std::filesystem::path dir = ctx.path("assets/maps/prebaked");
    const int width = map.image.width();
    const int height = map.image.height();
    std::vector<std::uint8_t> bytes = map.image.bytes();
    if (!save_png(dir / (id + ".png"), width, height, std::move(bytes))) return false;

    // The side file as the pool writes it (keys in order, one a line, a tab deep), but with a
    // fixed bake time.
    nlohmann::json side = nlohmann::json::object();
    side["baked_at"] = BAKED_AT;
    side["height"] = height;
    side["id"] = id;
    side["layout_id"] = layout_id;
    side["water_line_y"] = map.water_line_y;
    side["width"] = width;
    const std::string text = side.dump(1, '\t') + "\n";
    return write_file_atomic(dir / (id + ".json"), std::vector<std::uint8_t>(text.begin(), text.end()));
}

}  // namespace

void add_map_jobs(std::vector<Job>& jobs) {
    for (const std::string_view id : MapPool::BUILTIN_MANIFEST) {
        const std::string name(id);
        jobs.push_back({"map " + name, [name](const Context& ctx) { return bake(ctx, name); }});
    }
}

}  // namespace zorps::assetgen
