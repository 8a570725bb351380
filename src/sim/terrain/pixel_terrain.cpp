/*
 * Holds the destructible ground: it applies edits to the pixels, keeps display and collision in
 * step with them, and answers where solid ground lies. An edit marks its dirty rectangles,
 * rebuilds the collision or queues that, and then signals; the display catches up when process()
 * hands the gathered rectangles to the uploader. The queries read the pixels themselves, so they
 * see an edit at once, even while a queued collision rebuild is pending. Without an image the
 * height queries answer from the water line.
 */
#include "sim/terrain/pixel_terrain.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/static_body_2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "sim/terrain/pixel_terrain_math.hpp"
#include "sim/terrain/spawn_picker.hpp"
#include "sim/terrain/terrain_display.hpp"

namespace zorps {

using terrain_px::ceil_i;
using terrain_px::clamp_range;
using terrain_px::floor_i;
using terrain_px::trunc_i;

namespace {

// The solidity of one column of the terrain's pixels, row by row.
struct ColumnSolid {
    const std::uint8_t* alpha;
    std::size_t stride;
    // There is no bounds test, so y must lie in 0 to height - 1, and the image must outlive this
    // view of its pixels.
    bool operator()(int y) const { return alpha[static_cast<std::size_t>(y) * stride] >= TerrainImage::SOLID_ALPHA; }
};

ColumnSolid column_solid(const Image& image, double world_x) {
    // A column off the map reads the nearest edge column: x = -12 gives column 0. The offset of 3
    // picks the alpha byte of a four-byte pixel.
    const int x = std::clamp(floor_i(world_x), 0, image.width() - 1);
    return {image.data() + static_cast<std::size_t>(x) * 4 + 3, image.stride()};
}

// What a walk from a preferred row toward the nearest floor pixel met.
struct FloorWalk {
    int floor = -1;        // the nearest floor pixel (solid under air; the upper on a tie), -1 for none
    int solid_below = -1;  // the first solid pixel at or below the row, among the rows walked
    int solid_above = -1;  // the nearest solid pixel at or above it, among the rows walked
};

// Walks up to `reach` rows both ways from `pref` and reads each row once: a column walk crosses
// a memory page a row.
FloorWalk walk_to_floor(const ColumnSolid& solid, int h, int pref, int reach) {
    FloorWalk walk;
    const bool at_pref = solid(pref);
    // These two carry the last pixel read in each direction, so a step needs one new read per
    // side. With rows 10 to 20 solid and pref 15, the upward side reaches row 10 at d = 5, finds
    // row 9 empty and returns 10.
    bool upper = at_pref;       // the upper candidate's own pixel
    bool over_lower = at_pref;  // the pixel over the lower candidate
    if (at_pref) walk.solid_below = walk.solid_above = pref;
    for (int d = 0; d <= reach; ++d) {
        // Row 0 is never a floor, as there is no pixel above it to read. This side goes first at
        // each distance, which is what gives the upper floor the tie.
        if (const int y = pref - d; y >= 1) {
            const bool over = solid(y - 1);
            if (upper && !over) {
                walk.floor = y;
                return walk;
            }
            if (over && walk.solid_above < 0) walk.solid_above = y - 1;
            upper = over;
        }
        if (const int y = pref + d; d > 0 && y < h) {
            const bool here = solid(y);
            if (here && !over_lower) {
                walk.floor = y;
                return walk;
            }
            if (here && walk.solid_below < 0) walk.solid_below = y;
            over_lower = here;
        }
    }
    return walk;
}

}  // namespace

PixelTerrain::PixelTerrain(std::string name) : Node2D(std::move(name)) {}

PixelTerrain::~PixelTerrain() = default;

// ---------------------------------------------------------------------------------------------
// Lifecycle

void PixelTerrain::enter_tree() {
    add_to_group("terrain");
    // Must be set before the image is shown or generated below, because _refresh_display() does
    // nothing until it is.
    _display_ready = true;
    // Shown from the start, whoever owns the terrain (the match, the preview, the map editor).
    TerrainDisplay::attach(*this);
    // A terrain that enters the tree again keeps the collision child it already has.
    if (!_collision) _collision = emplace_child<TerrainCollision>();
    // In this mode an existing image is only marked for display: nothing is generated and no
    // collision is built here, so that is left to the owner.
    if (defer_ready_build) {
        if (has_image()) _refresh_display();
        return;
    }
    if (!has_image() && auto_generate) generate_hills(gen_size.x, gen_size.y);
}

void PixelTerrain::process(double /*dt*/) { _flush_display(); }

// ---------------------------------------------------------------------------------------------
// Display

void PixelTerrain::_refresh_display() {
    if (!has_image() || !_display_ready) return;
    _pixels.mark_all_dirty();
}

void PixelTerrain::_flush_display() {
    // Without an uploader the dirty rectangles are not taken, so they are still there for a later
    // flush.
    if (!has_image() || !_display_uploader) return;
    const IntSize size{width(), height()};
    if (size != _display_size) {
        _display_remake = true;
        _display_size = size;
    }
    if (_display_remake) {
        // A remake sends the whole image, so the smaller rectangles gathered so far are dropped
        // first.
        _pixels.clear_dirty();
        _pixels.mark_all_dirty();
    }
    if (_pixels.dirty().empty()) return;
    const bool remake = _display_remake;
    // Cleared before the upload, so a remake asked for during the call is kept for the next flush.
    _display_remake = false;
    _display_uploader(*image(), take_display_dirty(), remake);
}

// ---------------------------------------------------------------------------------------------
// Edits and collision

bool PixelTerrain::apply_edit(const TerrainEdit& edit) {
    // The signals below send this copy, after it has been through TerrainEdits::apply(), rather
    // than the caller's edit.
    TerrainEdit applied = edit;
    TerrainEdits::Outcome out = TerrainEdits::apply(_pixels, applied);
    // An edit that changes no pixel ends here, with no rebuild and no signal.
    if (!out.changed) return false;
    if (_display_ready)
        for (const Rect2i& r : out.dirty) _pixels.mark_dirty(r);
    // Its listeners see the carved image but the old collision body.
    if (applied.kind == TerrainEdit::Kind::CARVE_CIRCLE) carved_circle.emit(applied.at, applied.radius);
    if (out.rebuild_now) {
        // A girder makes a pending coalesced rebuild pointless; a new image leaves it running.
        if (applied.kind == TerrainEdit::Kind::GIRDER && _collision) _collision->cancel_queued();
        rebuild_collision();
    } else {
        _queue_rebuild_collision();
    }
    // Sent after the collision step: listeners find the new body after an immediate rebuild, but
    // may still find the old one when the rebuild was only queued.
    edited.emit(applied);
    terrain_changed.emit();
    return true;
}

void PixelTerrain::carve_circle(Vec2 world_pos, double radius) {
    apply_edit(TerrainEdit::carve_circle(world_pos, radius));
}

void PixelTerrain::add_circle(Vec2 world_pos, double radius, Color color) {
    apply_edit(TerrainEdit::add_circle(world_pos, radius, color));
}

bool PixelTerrain::fill_girder(Vec2 c, double length, double thickness, double angle_rad) {
    return apply_edit(TerrainEdit::girder(c, length, thickness, angle_rad));
}

void PixelTerrain::carve_rect(const Rect2& world_rect) { apply_edit(TerrainEdit::carve_rect(world_rect)); }

bool PixelTerrain::load_from_image(const Image& img, std::optional<IntSize> expected_size) {
    // An empty image skips the size test and is left to apply_edit() to judge; without an expected
    // size, any dimensions go through.
    if (expected_size && !img.empty() && (img.width() != expected_size->x || img.height() != expected_size->y)) {
        engine_log(LogLevel::Warning, "map",
                   "terrain image refused: " + std::to_string(img.width()) + "x" + std::to_string(img.height()) +
                       " instead of " + std::to_string(expected_size->x) + "x" + std::to_string(expected_size->y));
        return false;
    }
    return apply_edit(TerrainEdit::whole_image(img));
}

std::optional<Image> PixelTerrain::decode_terrain_png(std::span<const std::uint8_t> bytes, IntSize expected_size) {
    if (expected_size.x < 1 || expected_size.y < 1) return std::nullopt;
    // Multiplied as size_t, so large sides do not overflow int. The limit bounds the pixel count
    // and not the shape: a 200x50 image fits the 10,000 pixels of a 100x100 map, which is why both
    // sides are compared after decoding.
    const std::size_t limit = static_cast<std::size_t>(expected_size.x) * static_cast<std::size_t>(expected_size.y);
    std::optional<Image> img = Image::decode_png(bytes, limit);
    if (!img) {
        engine_log(LogLevel::Warning, "map", "terrain image refused: not a PNG within the map's size");
        return std::nullopt;
    }
    if (img->width() != expected_size.x || img->height() != expected_size.y) {
        engine_log(LogLevel::Warning, "map", "terrain image refused: wrong size");
        return std::nullopt;
    }
    return img;
}

void PixelTerrain::rebuild_collision() {
    if (!has_image() || !_collision) return;
    _collision->rebuild(*image(), collision_block_size);
}

void PixelTerrain::_queue_rebuild_collision() {
    // The callback reads the image when it runs, not when it is queued, so one rebuild covers the
    // edits made in between.
    if (_collision) _collision->queue_rebuild([this] { rebuild_collision(); });
}

// ---------------------------------------------------------------------------------------------
// Generation

TerrainGenerator PixelTerrain::generator() {
    // Built afresh on each call, so a profile, tint or water line changed between calls takes
    // effect.
    return TerrainGenerator(_pixels, water_line_y, {layout_profile, dirt_tint, grass_tint, generation_workers});
}

RandomNumberGenerator& PixelTerrain::_rng() {
    if (SceneTree* t = tree()) {
        if (auto* game = t->root().get_node<Game>(Game::NAME)) return game->rng;
    }
    // Without the "Game" service there is nothing to reproduce: a fresh generator each call.
    static RandomNumberGenerator fresh;
    // The fallback is one shared object: a reference kept from an earlier call is reseeded by the
    // next one.
    fresh.randomize();
    return fresh;
}

void PixelTerrain::generate_hills(int width, int height) { generate_hills(width, height, _rng()); }

void PixelTerrain::generate_hills(int width, int height, RandomNumberGenerator& rng) {
    // When generation reports failure, the display, the collision and the signal are all skipped.
    // Success raises terrain_changed but not edited, since no TerrainEdit describes it.
    if (!generator().generate(width, height, rng)) return;
    _refresh_display();
    rebuild_collision();
    terrain_changed.emit();
}

void PixelTerrain::finish_theme_bitmap(int width, int height) {
    if (!has_image()) return;
    // No collision rebuild or signal follows here; a caller that needs them has to ask for them
    // afterwards.
    generator().finish_bitmap(width, height, _rng());
}

void PixelTerrain::fit_water_to_land(int width, int height) {
    if (!has_image()) return;
    generator()._fit_water_to_land(width, height, _rng());
}

// ---------------------------------------------------------------------------------------------
// Spawn spots

std::vector<SpawnSpot> PixelTerrain::pick_mixed_spawn_spots(int count, RandomSource& rng, bool allow_caves,
                                                            double cave_frac, double drama_bias) const {
    return SpawnPicker(*this).pick_mixed_spawn_spots(count, rng, allow_caves, cave_frac, drama_bias);
}

std::vector<float> PixelTerrain::pick_exciting_spawn_xs(int count, bool on_right, RandomSource& rng,
                                                        double min_spacing) const {
    return SpawnPicker(*this).pick_exciting_spawn_xs(count, on_right, rng, min_spacing);
}

std::optional<SpawnSpot> PixelTerrain::find_placeable_floor_at(double world_x, double prefer_y) const {
    return SpawnPicker(*this).find_placeable_floor_at(world_x, prefer_y);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool PixelTerrain::is_solid(Vec2 p) const {
    if (!has_image()) return false;
    const double w = width(), h = height();
    // Also false for NaN.
    if (!(p.x >= 0.0 && p.y >= 0.0 && p.x < w && p.y < h)) return false;
    // The range test comes before the casts because converting an out-of-range double to int is
    // undefined. For values of 0 or more, truncation is the same as rounding down.
    return solid_px(static_cast<int>(p.x), static_cast<int>(p.y));
}

bool PixelTerrain::is_strike_solid(Vec2 p) const {
    if (!is_solid(p)) return false;
    const int cx = static_cast<int>(p.x), cy = static_cast<int>(p.y);
    const int w = width(), h = height();
    // Counts solid pixels in the 5x5 square around the point, its own included, and needs three. A
    // lone pixel or a pair left over from a carve therefore does not stop a strike.
    int count = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        const int y = cy + dy;
        if (y < 0 || y >= h) continue;
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = cx + dx;
            if (x < 0 || x >= w) continue;
            if (solid_px(x, y) && ++count >= 3) return true;
        }
    }
    return false;
}

double PixelTerrain::floor_y_near(double world_x, double from_y, bool from_top) const {
    if (!has_image()) return water_line_y;
    const int h = height();
    const ColumnSolid solid = column_solid(*image(), world_x);
    // from_y plays no part in this mode: the topmost floor of the column is the answer.
    if (from_top) {
        for (int y = 1; y < h; ++y)
            if (solid(y) && !solid(y - 1)) return y;
        // Gets a hit only when the column is solid from row 0 down, since any other solid run has
        // air above it and was found by the first pass. The answer is then 0.
        for (int y = 0; y < h; ++y)
            if (solid(y)) return y;
        return water_line_y;
    }
    const int pref = std::clamp(floor_i(from_y), 0, h - 1);
    // The larger distance to either end covers the whole column: with h = 600 and pref = 100 the
    // reach is 499.
    const FloorWalk walk = walk_to_floor(solid, h, pref, std::max(pref, h - 1 - pref));
    if (walk.floor >= 0) return walk.floor;
    // No floor anywhere in the column: the first solid pixel at or below the row, else above.
    if (walk.solid_below >= 0) return walk.solid_below;
    // Reached when the ground hangs from row 0 and ends above the row: with rows 0 to 50 solid and
    // from_y 80, the answer is 50.
    if (walk.solid_above >= 0) return walk.solid_above;
    return water_line_y;
}

std::optional<double> PixelTerrain::floor_y_near_within(double world_x, double from_y, double lo, double hi) const {
    const auto within = [lo, hi](double y) { return y >= lo && y <= hi ? std::optional<double>(y) : std::nullopt; };
    // A reversed or NaN range gives none, because no y can pass within().
    if (!has_image() || !(lo <= hi)) return within(floor_y_near(world_x, from_y));
    const int h = height();
    const ColumnSolid solid = column_solid(*image(), world_x);
    const int pref = std::clamp(floor_i(from_y), 0, h - 1);
    // Every row inside [lo, hi] lies this near the preferred row, and the walk meets floors in
    // order of distance: a floor found is the answer, and one farther lies outside.
    const int reach = std::clamp(std::max(pref - ceil_i(lo), floor_i(hi) - pref), 0, std::max(pref, h - 1 - pref));
    // With from_y 100 and a range of 90 to 130 the reach is 30. A floor at 75 is met before one at
    // 128 and gives none, just as floor_y_near() would have answered 75.
    const FloorWalk walk = walk_to_floor(solid, h, pref, reach);
    if (walk.floor >= 0) return within(walk.floor);
    // With no solid pixel met either, every answer but the water line lies outside.
    if (walk.solid_below < 0 && walk.solid_above < 0 && !within(water_line_y)) return std::nullopt;
    // Solid pixels without a floor do not settle it: the short walk cannot tell whether a floor
    // lies farther off, so the whole column is walked.
    return within(floor_y_near(world_x, from_y));
}

double PixelTerrain::surface_y_at(double world_x) const { return floor_y_near(world_x, 0.0, true); }

bool PixelTerrain::has_headroom(Vec2 p, int height_px) const {
    if (!has_image()) return false;
    const int x = std::clamp(floor_i(p.x), 0, width() - 1);
    const int row = std::clamp(floor_i(p.y), 0, height() - 1);
    // The point's own row counts as the first of height_px rows, going up. Rows above the map are
    // free, and a height of 0 is always met when there is an image.
    for (int i = 0; i < height_px; ++i) {
        const int y = row - i;
        if (y < 0) return true;
        if (solid_px(x, y)) return false;
    }
    return true;
}

double PixelTerrain::spawn_y_at(double world_x) const {
    if (!has_image()) return water_line_y - 40.0;
    const int w = width(), h = height();
    const int x = std::clamp(floor_i(world_x), 0, w - 1);
    // Ground must lie more than 20 px above the water: a water line at 500.7 gives 480, so row 479
    // is the last one tried.
    const int limit = std::min(h, trunc_i(water_line_y) - 20);
    // Rows above row 0 count as air.
    constexpr int FAR = std::numeric_limits<int>::max() / 2;
    int air_above = FAR;
    for (int y = 0; y < limit; ++y) {
        if (solid_px(x, y)) {
            // Under a solid roof the first ledge with 30 rows of air wins. With rows 0 to 40
            // solid, 20 rows of air, a ledge at 61 to 80 and 40 rows of air, the ledge is passed
            // over and row 121 is returned.
            if (y >= 1 && air_above >= 30) return y;
            air_above = 0;
        } else if (air_above < FAR) {
            ++air_above;
        }
    }
    // No roomy ledge was found, so the topmost floor is taken whatever its headroom; if that is
    // too near the water, the answer is a point in the air 80 px above the water line.
    const double s = surface_y_at(x);
    if (s >= water_line_y - 20.0) return water_line_y - 80.0;
    return s;
}

double PixelTerrain::find_dry_spawn_x(double preferred_x, bool search_right) const {
    if (!has_image()) return preferred_x;
    const int w = width(), h = height();
    const int lo = 40, hi = w - 40;
    const int x0 = clamp_range(floor_i(preferred_x), lo, hi);
    const int dir = search_right ? 1 : -1;
    // Dry means more than 50 px above the water: with the line at 500, a surface at 449 passes and
    // one at 450 does not.
    const int dry_below = trunc_i(water_line_y) - 50;
    // Tries 70 columns, 6 px apart, up to 414 px away; past the 40 px margin the clamp repeats the
    // edge column. Headroom is read from 18 px above the surface over 28 rows, so a surface at 200
    // checks rows 182 up to 155.
    for (int step = 0; step <= 414; step += 6) {
        const int x = clamp_range(x0 + step * dir, lo, hi);
        const int s = _column_surface_y(x, h);
        if (s >= 0 && s < dry_below && has_headroom(Vec2(x, s - 18), 28)) return x;
    }
    // The second pass goes the other way and drops the headroom test, so a dry column under a low
    // roof is accepted here.
    for (int step = 0; step <= 414; step += 6) {
        const int x = clamp_range(x0 - step * dir, lo, hi);
        const int s = _column_surface_y(x, h);
        if (s >= 0 && s < dry_below) return x;
    }
    // With no dry column in reach the caller gets its own x back, not clamped to the margins, so
    // the result is not proof of dry ground.
    return preferred_x;
}

}  // namespace zorps
