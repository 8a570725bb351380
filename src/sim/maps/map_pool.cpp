/*
 * Keeps a pool of ready-drawn maps, each a PNG with an optional JSON side file under the same id,
 * in a built-in folder and a user cache folder. pick_random weighs the known ids against the
 * wanted layout, then loads and checks drawn candidates until one passes. With no built-in maps
 * and a cache below its target, request_idle_refill starts a delayed task that bakes one more into
 * the cache. _bg_busy limits that to one pending bake, and _recent_ids makes maps picked lately
 * less likely.
 */
#include "sim/maps/map_pool.hpp"

#include "engine/core/json_util.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/awaitables.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/scene/task.hpp"
#include "sim/maps/map_layouts.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PNG_SUFFIX = ".png";

void log_warning(const std::string& text) { engine_log(LogLevel::Warning, "map", text); }

// Every layout bakes a wide map (BAKE_W x BAKE_H) that a match stretches to its world: a picture
// taller than wide, far wider than that, or larger than a few bakes is no map of ours.
bool plausible_map_size(int width, int height) {
    return width >= height && width <= 16 * height && width <= 4 * MapPool::BAKE_W && height <= 4 * MapPool::BAKE_H;
}

// The land fit puts the water line at 88 % of the height or lower, never at the very bottom; a
// line above the middle would drown the land.
bool plausible_water_line(double y, double height) {
    // The finite test comes first to turn away NaN and infinity. For a height of 1000, lines from
    // 500 to 1000 pass.
    return std::isfinite(y) && y >= 0.5 * height && y <= height;
}

// A name the pool writes is a plain file name: letters, digits, '_', '-' and '.', not starting
// with '.'.
bool is_plain_file_id(std::string_view id) {
    if (id.empty() || id.front() == '.' || id.size() > 200) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

// Any map found in a folder listing is a map, whatever its name holds, as long as the name stays
// one name inside that folder: no separator, no "." or "..", no NUL.
bool is_listed_file_id(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    return id.find('/') == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

std::string utc_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The format yields 19 characters for a four-digit year; strftime returns the length without
    // the terminating NUL.
    char buf[32];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return std::string(buf, n);
}

// The clamp keeps the line between 110 and 46 rows above the bottom edge. Rows count downward, so
// a negative offset raises the water: narrow_channel with -12 gives height - 82.
double bake_water_preset(const LayoutRecord& layout, int height) {
    const double offset = std::clamp(layout.water_line_offset.value_or(0.0), -40.0, 24.0);
    return height - 70.0 + offset;
}

// Nothing comes back for a file that is missing, unreadable, malformed or not an object, so
// callers need a single fallback. Parsing runs with exceptions off and reports bad text as a
// discarded value.
std::optional<nlohmann::json> read_side_file(const fs::path& path) {
    if (!is_regular_file(path)) return std::nullopt;
    const auto text = read_text_file(path, std::size_t{1} << 20);
    if (!text) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log_warning("map side file " + path.filename().string() + " is not a JSON object; defaults used");
        return std::nullopt;
    }
    return j;
}

}  // namespace

// Background bakes draw from this generator, so they do not disturb the one a caller passes to
// pick_random.
MapPool::MapPool() : Node(NAME) { _bake_rng.randomize(); }

fs::path MapPool::builtin_dir() const {
    // The constant ends in a separator because builtin_ids appends names straight to it; that last
    // character is cut here. A folder that cannot be resolved becomes an empty path, which
    // _ids_in_dir answers with no ids.
    const std::string rel(BUILTIN_DIR.substr(0, BUILTIN_DIR.size() - 1));
    return resolve_resource(rel).value_or(fs::path());
}

fs::path MapPool::cache_dir() const { return user_data_dir() / std::string(CACHE_DIR.substr(0, CACHE_DIR.size() - 1)); }

std::vector<std::string> MapPool::_ids_in_dir(const fs::path& dir) {
    std::vector<std::string> ids;
    if (dir.empty()) return ids;
    for (const std::string& name : list_files(dir, PNG_SUFFIX)) {
        std::string id = name.substr(0, name.size() - PNG_SUFFIX.size());
        if (is_listed_file_id(id)) ids.push_back(std::move(id));
    }
    // Sorted so that the same folder contents give the same order, and a seeded draw the same map,
    // however the listing was ordered.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::string> MapPool::builtin_ids() {
    // A non-empty result is kept for good, while an empty one is looked up again on each call.
    if (!_builtin_cache.empty()) return _builtin_cache;
    std::vector<std::string> ids = _ids_in_dir(builtin_dir());
    if (ids.empty()) {
        // When the listing finds nothing, the known names are tested one by one as resources.
        for (std::string_view id : BUILTIN_MANIFEST) {
            if (resource_exists(std::string(BUILTIN_DIR) + std::string(id) + std::string(PNG_SUFFIX))) {
                ids.emplace_back(id);
            }
        }
    }
    _builtin_cache = ids;
    return ids;
}

// Lists the folder afresh each time, so a map that was just baked or dropped is taken into
// account. The folder is created if need be.
std::vector<std::string> MapPool::cache_ids() {
    const fs::path dir = cache_dir();
    make_dirs(dir);
    return _ids_in_dir(dir);
}

bool MapPool::has_any() { return !builtin_ids().empty() || !cache_ids().empty(); }

std::string MapPool::layout_of_map_id(std::string_view map_id) {
    // The layout is what follows the second underscore: "baked_7_deep_bay" gives "deep_bay". The
    // search starts after the prefix, and other ids come back whole.
    if (map_id.substr(0, 6) == "baked_") {
        const std::size_t us = map_id.find('_', 6);
        if (us != std::string_view::npos) return std::string(map_id.substr(us + 1));
    }
    return std::string(map_id);
}

// Finds the layout without decoding the picture. A side file that lacks a text layout_id makes the
// whole id stand in; the name is taken apart only when there is no usable side file.
std::string MapPool::_peek_layout_id(const fs::path& dir, const std::string& map_id) const {
    if (const auto side = read_side_file(dir / (map_id + std::string(META_SUFFIX)))) {
        const auto it = side->find("layout_id");
        if (it != side->end() && it->is_string()) return it->get<std::string>();
        return map_id;
    }
    return layout_of_map_id(map_id);
}

// The first rule that fits decides: 12 for the wanted layout, 10 for an id that merely contains
// its name, 5 for a layout of the wanted island mode, otherwise 1. No map gets 0, so the
// preferences shift the odds without excluding anything.
int MapPool::_entry_weight(std::string_view map_id, std::string_view layout_id, std::string_view prefer_layout_id,
                           std::string_view prefer_island_mode) const {
    if (!prefer_layout_id.empty() && layout_id == prefer_layout_id) return 12;
    if (!prefer_layout_id.empty() && map_id.find(prefer_layout_id) != std::string_view::npos) return 10;
    if (!prefer_island_mode.empty()) {
        for (const LayoutRecord& r : MapLayouts::all()) {
            if (r.id != layout_id) continue;
            if (r.island_mode.value_or("twin") == prefer_island_mode) return 5;
            break;
        }
    }
    return 1;
}

// Reads, decodes and checks one map, giving nothing when it cannot be used. The id is tested
// before a path is built from it. A cache map whose content fails the checks is deleted along with
// its side file, while a built-in one is just skipped.
std::optional<BakedMapEntry> MapPool::_load_entry(const fs::path& dir, const std::string& map_id,
                                                  const std::string& source) {
    if (dir.empty() || !is_listed_file_id(map_id)) return std::nullopt;
    const fs::path png = dir / (map_id + std::string(PNG_SUFFIX));
    const fs::path side_path = dir / (map_id + std::string(META_SUFFIX));
    const auto bytes = read_file_bytes(png);
    if (!bytes) {
        // Out of reach (permissions, a folder in its place), not proved corrupt: left alone.
        log_warning("map " + map_id + " (" + source + ") cannot be read; skipped");
        return std::nullopt;
    }
    std::optional<Image> image;
    // Smaller data leaves the image empty, so it is rejected below like a failed decode.
    if (bytes->size() > 64) image = Image::decode_png(*bytes);
    // A broken cache entry would be drawn again and again: it is dropped, and the match
    // generates its terrain instead.
    auto reject = [&](const std::string& why) -> std::optional<BakedMapEntry> {
        log_warning("map " + map_id + " (" + source + ") " + why + "; skipped");
        if (source == "cache") {
            // With an error code, remove does not throw, and a side file that does not exist is no
            // error.
            std::error_code ec;
            fs::remove(png, ec);
            fs::remove(side_path, ec);
        }
        return std::nullopt;
    };
    if (!image || image->width() <= 0 || image->height() <= 0) return reject("cannot be decoded");
    if (!plausible_map_size(image->width(), image->height()))
        return reject("is " + std::to_string(image->width()) + " x " + std::to_string(image->height()) +
                      " px, not the shape of a match map");

    BakedMapEntry entry;
    entry.image = std::move(*image);
    entry.id = map_id;
    entry.source = source;
    // Read through entry.image, because the local image has been moved from.
    const double height = static_cast<double>(entry.image->height());
    // Defaults for a map without a usable side file: a picture 1000 rows high gets its line at
    // 880.
    entry.water_line_y = 0.88 * height;
    entry.layout_id = "prebaked";
    if (const auto side = read_side_file(side_path)) {
        const auto wl = side->find("water_line_y");
        if (wl != side->end() && wl->is_number()) {
            // A number out of range rejects the whole map, whereas a value that is no number keeps
            // the default.
            const double y = wl->get<double>();
            if (!plausible_water_line(y, height))
                return reject("has its water line at row " + json_dump(*wl) + " of " + std::to_string(entry.image->height()));
            entry.water_line_y = y;
        } else if (wl != side->end()) {
            log_warning("map " + map_id + ": water_line_y is not a number; default used");
        }
        const auto lid = side->find("layout_id");
        if (lid != side->end() && lid->is_string()) entry.layout_id = lid->get<std::string>();
    }
    return entry;
}

std::vector<MapPool::WeightedMap> MapPool::_pick_weights(std::string_view prefer_layout_id,
                                                        std::string_view prefer_island_mode) {
    std::vector<WeightedMap> pool;
    const fs::path bdir = builtin_dir();
    for (const std::string& id : builtin_ids()) {
        // A manifest map found under another resource root than the listed folder.
        const auto png = resolve_resource(std::string(BUILTIN_DIR) + id + std::string(PNG_SUFFIX));
        pool.push_back({id, "builtin", png ? png->parent_path() : bdir, 1});
    }
    const fs::path cdir = cache_dir();
    for (const std::string& id : cache_ids()) pool.push_back({id, "cache", cdir, 1});
    for (WeightedMap& m : pool) {
        m.weight = _entry_weight(m.id, _peek_layout_id(m.dir, m.id), prefer_layout_id, prefer_island_mode);
        if (std::find(_recent_ids.begin(), _recent_ids.end(), m.id) != _recent_ids.end()) {
            // Maps picked lately drop to a third but never to 0: 12 becomes 4, 5 becomes 1 and 1
            // stays 1. A pool made up of recent maps can therefore still be drawn from.
            m.weight = std::max(1, m.weight / 3);
        }
    }
    return pool;
}

BakedMapEntry MapPool::pick_random(RandomNumberGenerator& rng, std::string_view prefer_layout_id,
                                   std::string_view prefer_island_mode) {
    const std::vector<WeightedMap> pool = _pick_weights(prefer_layout_id, prefer_island_mode);
    if (pool.empty()) return {};
    std::vector<std::size_t> list;
    // Each index is repeated by its weight, so an even draw over the list is a weighted one:
    // weights 12 and 1 make 13 entries, 12 of them the first map.
    for (std::size_t i = 0; i < pool.size(); ++i) list.insert(list.end(), static_cast<std::size_t>(pool[i].weight), i);

    // A map that fails to load stays in the list and may be drawn again.
    const int attempts = std::min(MAX_PICK_ATTEMPTS, static_cast<int>(list.size()));
    // Each attempt takes one draw from rng. When they all fail, the caller gets the empty record
    // and has to do without a baked map.
    for (int a = 0; a < attempts; ++a) {
        const std::size_t pick = list[static_cast<std::size_t>(rng.randi_range(0, static_cast<int>(list.size()) - 1))];
        const WeightedMap& m = pool[pick];
        auto entry = _load_entry(m.dir, m.id, m.source);
        if (!entry) continue;
        // Noted only after a successful load, so a broken map does not push a played one out of
        // the list.
        _recent_ids.push_back(m.id);
        while (_recent_ids.size() > static_cast<std::size_t>(RECENT_AVOID)) _recent_ids.pop_front();
        return std::move(*entry);
    }
    return {};
}

// Returns true only when both files were written. The picture goes first, so a failed PNG never
// leaves a new side file behind.
bool MapPool::save_baked(const Image& image, double water_line_y, std::string_view layout_id, const fs::path& dest_dir,
                         std::string_view file_id) {
    if (image.empty() || file_id.empty()) return false;
    if (!is_plain_file_id(file_id)) {
        log_warning("refusing to save a map under the name \"" + std::string(file_id) + "\"");
        return false;
    }
    if (!make_dirs(dest_dir)) return false;
    const std::string id(file_id);
    if (!image.save_png(dest_dir / (id + std::string(PNG_SUFFIX)))) return false;
    nlohmann::json side = nlohmann::json::object();  // keys come out in alphabetical order
    side["baked_at"] = utc_stamp();
    side["height"] = image.height();
    side["id"] = id;
    side["layout_id"] = std::string(layout_id);
    side["water_line_y"] = water_line_y;
    side["width"] = image.width();
    return write_file_atomic(dest_dir / (id + std::string(META_SUFFIX)), side.dump(1, '\t') + "\n");
}

MapPool::BakedMap MapPool::bake_map(std::string_view layout_id, std::uint64_t seed, int width, int height) {
    PixelTerrain terrain;
    terrain.auto_generate = false;
    // An unknown id bakes the first catalogue row.
    terrain.layout_profile = MapLayouts::get_layout(layout_id);
    terrain.water_line_y = bake_water_preset(terrain.layout_profile, height);
    RandomNumberGenerator rng(seed);
    terrain.generate_hills(width, height, rng);
    BakedMap out;
    if (std::optional<Image> img = terrain.take_image()) out.image = std::move(*img);
    // Read back after generate_hills, so the line that is stored belongs to the finished terrain
    // and not to the preset.
    out.water_line_y = terrain.water_line_y;
    return out;
}

std::optional<std::string> MapPool::_run_bake() {
    // Checked again although request_idle_refill has tested the same, since the cache may have
    // filled during the delay.
    if (!builtin_ids().empty() || static_cast<int>(cache_ids().size()) >= TARGET_CACHE) return std::nullopt;
    const auto& candidates = MapLayouts::procedural();
    const LayoutRecord& layout = *candidates[_bake_rng.randi() % candidates.size()];

    const auto started = std::chrono::steady_clock::now();
    PixelTerrain terrain;
    terrain.auto_generate = false;
    terrain.layout_profile = layout;
    terrain.water_line_y = bake_water_preset(layout, BAKE_H);
    terrain.generate_hills(BAKE_W, BAKE_H, _bake_rng);

    const std::string layout_id = layout.id.empty() ? "map" : layout.id;
    // The clock and the layout form the name, as in "cache_100_deep_bay". Catalogue ids hold just
    // lower-case letters and underscores, so is_plain_file_id accepts it.
    const std::string map_id = "cache_" + std::to_string(static_cast<long long>(std::time(nullptr))) + "_" + layout_id;
    const bool ok = terrain.image() && save_baked(*terrain.image(), terrain.water_line_y, layout_id, cache_dir(), map_id);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::printf("MapPool background bake %s in %dms ok=%s\n", map_id.c_str(), static_cast<int>(ms.count()),
                ok ? "true" : "false");
    std::fflush(stdout);
    // Returned for every bake that was attempted; whether it was saved shows in the printed ok.
    return map_id;
}

namespace {

// Owned by the node that asked: when that node goes, the frame is destroyed and the guard
// clears the pending mark, so the next request can bake again.
Task<void> background_bake(SceneTree& tree, NodeRef<MapPool> pool) {
    // Its destructor runs both when the task finishes and when the frame is destroyed during the
    // wait. It goes through the NodeRef because the pool itself may be gone by then.
    struct PendingGuard {
        NodeRef<MapPool> pool;
        ~PendingGuard() {
            if (MapPool* p = pool.get()) p->_bg_busy = false;
        }
    } guard{pool};
    co_await wait_seconds(tree, MapPool::BAKE_DELAY);
    // Looked up again after the wait for the same reason; without a pool there is nothing to bake
    // for.
    if (MapPool* p = pool.get()) p->_run_bake();
}

}  // namespace

// Does nothing while a bake is pending, when no bake is needed or when the owner is outside the
// tree. Without a requester the pool owns the task itself.
void MapPool::request_idle_refill(Node* requester) {
    if (_bg_busy) return;
    if (!builtin_ids().empty() || static_cast<int>(cache_ids().size()) >= TARGET_CACHE) return;
    SceneTree* t = tree();
    Node* owner = requester ? requester : this;
    if (!t || !owner->is_inside_tree()) return;
    // Set after the last early return, because from here on the task's guard is what clears it; a
    // return after this line would block later refills.
    _bg_busy = true;
    owner->start(background_bake(*t, NodeRef<MapPool>(this)));
}

}  // namespace zorps
