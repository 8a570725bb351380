#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/dirty_rects.hpp"
#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"
#include "engine/io/image.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/signal.hpp"
#include "sim/maps/layout_record.hpp"
#include "sim/terrain/spawn_spot.hpp"
#include "sim/terrain/terrain_collision.hpp"
#include "sim/terrain/terrain_edit.hpp"
#include "sim/terrain/terrain_edits.hpp"
#include "sim/terrain/terrain_generator.hpp"
#include "sim/terrain/terrain_image.hpp"

namespace zorps {

class RandomNumberGenerator;
class RandomSource;
class StaticBody2D;

// The destructible ground of a match: one RGBA8 image whose node sits at the world origin, so a
// pixel is one world unit and y grows downward. A pixel is solid when its alpha is 128 or more;
// points outside the image are air for the point tests, while the column queries clamp into it.
//
// The node ties its parts together: the pixels (TerrainImage), what edits do to them
// (TerrainEdits), the collision body (TerrainCollision), the generator (TerrainGenerator) and the
// spawn pickers (SpawnPicker). After the build every change goes through apply_edit, which
// announces it. Pixel tests read the image; physics bodies collide with the block-wise body,
// which follows edits after a coalesced delay.
class PixelTerrain : public Node2D {
public:
    struct IntSize {
        int x = 0;
        int y = 0;
        constexpr bool operator==(const IntSize&) const = default;
    };

    static constexpr std::uint8_t SOLID_ALPHA = TerrainImage::SOLID_ALPHA;
    static constexpr double REBUILD_DELAY = TerrainCollision::REBUILD_DELAY;
    static constexpr double MAX_EDIT_RADIUS = TerrainEdits::MAX_EDIT_RADIUS;
    static constexpr std::uint32_t COLLISION_LAYER = TerrainCollision::COLLISION_LAYER;

    // Called once per frame with the image and the parts of it that changed since the last call;
    // `remake` asks for a new texture (first upload, or the image's size changed).
    using DisplayUploader = std::function<void(const Image& image, const std::vector<Rect2i>& dirty, bool remake)>;

    explicit PixelTerrain(std::string name = "Terrain");
    ~PixelTerrain() override;

    // --- settings and state ---
    double water_line_y = 620.0;
    int collision_block_size = 12;
    LayoutRecord layout_profile;
    Color dirt_tint = colors::WHITE;
    Color grass_tint = colors::WHITE;
    IntSize gen_size{3600, 900};
    bool auto_generate = true;
    // Threads that generation may use; 0 follows the machine. Any count makes the same bytes.
    int generation_workers = 0;
    bool defer_ready_build = false;

    Signal<> terrain_changed;
    Signal<Vec2, double> carved_circle;
    // Every edit that changed the terrain, as applied, raised inside apply_edit just before
    // terrain_changed: the one road a mirror or a checkpoint follows.
    Signal<const TerrainEdit&> edited;

    // --- lifecycle ---
    void enter_tree() override;
    void process(double dt) override;

    // --- the pixels (hot paths read the raw bytes) ---
    const std::optional<Image>& image() const { return _pixels.image(); }
    bool has_image() const { return _pixels.has_image(); }
    int width() const { return _pixels.width(); }
    int height() const { return _pixels.height(); }
    std::uint8_t alpha_at(int x, int y) const { return _pixels.alpha_at(x, y); }
    bool solid_px(int x, int y) const { return _pixels.solid_px(x, y); }
    bool solid_px_or_air(int x, int y) const { return _pixels.solid_px_or_air(x, y); }
    // The starting pixels, set by the owner before it builds the terrain (or by a test): not an
    // edit, so nothing is shown, rebuilt or announced.
    void set_image(Image img) { _pixels.set(std::move(img)); }
    // Hands the pixels over (a baked map), leaving the terrain without an image.
    std::optional<Image> take_image() { return _pixels.take(); }

    // --- queries ---
    bool is_solid(Vec2 world_pos) const;
    bool is_strike_solid(Vec2 world_pos) const;
    int _column_surface_y(int x, int height) const { return _pixels._column_surface_y(x, height); }
    double floor_y_near(double world_x, double from_y, bool from_top = false) const;
    // floor_y_near's answer when it lies in [lo, hi], else none; walks only the rows near them.
    std::optional<double> floor_y_near_within(double world_x, double from_y, double lo, double hi) const;
    double surface_y_at(double world_x) const;
    bool has_headroom(Vec2 world_pos, int height_px = 28) const;
    double spawn_y_at(double world_x) const;
    double find_dry_spawn_x(double preferred_x, bool search_right) const;
    static bool _in_spawn_band_x(int x, int width) { return TerrainImage::_in_spawn_band_x(x, width); }

    // --- edits ---
    // The one road of every change after the build: applies the edit and, when it changed the
    // terrain, announces it (`edited`, then `terrain_changed`). False when nothing changed (no
    // image, untrusted numbers, a refused girder or image, an empty rectangle).
    bool apply_edit(const TerrainEdit& edit);
    // The edits by name, each through apply_edit.
    void carve_circle(Vec2 world_pos, double radius);
    void add_circle(Vec2 world_pos, double radius, Color color = Color::from_rgba8(138, 84, 45));
    bool fill_girder(Vec2 world_center, double length, double thickness, double angle_rad);
    void carve_rect(const Rect2& world_rect);
    // Refuses (false, nothing changed) an image whose size is not `expected_size` when one is
    // given: a terrain from another player must match the match's world.
    // Without `expected_size`, a terrain that has an image takes only one of the same size.
    bool load_from_image(const Image& img, std::optional<IntSize> expected_size = std::nullopt);
    // Decodes a terrain sent by another player: nothing for data that is not a PNG of exactly
    // `expected_size` (the pixel limit is checked before anything is allocated).
    static std::optional<Image> decode_terrain_png(std::span<const std::uint8_t> bytes, IntSize expected_size);

    // --- collision ---
    // Rebuilds the body from the whole image at once (nothing off the scene or without an image).
    void rebuild_collision();
    // Null until the terrain has entered a scene.
    TerrainCollision* collision() const { return _collision; }
    StaticBody2D* collision_body() const { return _collision ? _collision->body() : nullptr; }
    int rebuild_count() const { return _collision ? _collision->rebuild_count() : 0; }

    // --- display ---
    // Shows the whole current image at the next frame.
    void _refresh_display();
    // Pixels changed since the display last took them (empty when none).
    const DirtyRects& display_dirty() const { return _pixels.dirty(); }
    // Returns the pending rectangles and clears them; the display calls this once per frame.
    std::vector<Rect2i> take_display_dirty() { return _pixels.take_dirty(); }
    void set_display_uploader(DisplayUploader fn) { _display_uploader = std::move(fn); }

    // --- generation ---
    // Replaces the image by a terrain built from layout_profile, the tints and the preset water
    // line, then shows it, rebuilds the collision and signals the change. Draws only from the
    // process-wide seeded generator (or `rng`), in a fixed order.
    void generate_hills(int width, int height);
    void generate_hills(int width, int height, RandomNumberGenerator& rng);
    // The build road of a theme bitmap: playability fixes, the water fit, grass and outline.
    void finish_theme_bitmap(int width, int height);
    // Fits the water line under the land (a size below 0 means the image's).
    void fit_water_to_land(int width = -1, int height = -1);
    // The generator bound to this terrain's pixels, water line and settings.
    TerrainGenerator generator();
    // The generation source: the "Game" service's generator, else a fresh randomised one.
    RandomNumberGenerator& _rng();

    // --- spawn spots (SpawnPicker) ---
    std::vector<SpawnSpot> pick_mixed_spawn_spots(int count, RandomSource& rng, bool allow_caves = true,
                                                  double cave_frac = 0.2, double drama_bias = 0.0) const;
    std::vector<float> pick_exciting_spawn_xs(int count, bool on_right, RandomSource& rng,
                                              double min_spacing = -1.0) const;
    std::optional<SpawnSpot> find_placeable_floor_at(double world_x, double prefer_y) const;

private:
    void _flush_display();
    void _queue_rebuild_collision();

    TerrainImage _pixels;
    TerrainCollision* _collision = nullptr;
    DisplayUploader _display_uploader;
    IntSize _display_size;
    bool _display_ready = false;
    bool _display_remake = true;
};

}  // namespace zorps
