#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
#include "sim/terrain/terrain_edit.hpp"

namespace zorps {

class RandomNumberGenerator;
class RandomSource;
class SceneTreeTimer;
class StaticBody2D;

// The destructible ground of a match: one RGBA8 image whose node sits at the world origin, so a
// pixel is one world unit and y grows downward. A pixel is solid when its alpha is 128 or more;
// points outside the image are air for the point tests, while the column queries clamp into it.
//
// Pixel tests read the image; physics bodies collide with the block-wise body under the child
// "TerrainCollision", which follows edits after a coalesced delay.
class PixelTerrain : public Node2D {
public:
    struct IntSize {
        int x = 0;
        int y = 0;
        constexpr bool operator==(const IntSize&) const = default;
    };

    static constexpr std::uint8_t SOLID_ALPHA = 128;
    static constexpr double REBUILD_DELAY = 0.06;
    // Edits take untrusted numbers (online carves): a larger radius is treated as this one.
    static constexpr double MAX_EDIT_RADIUS = 400.0;
    // Collision layer of the terrain's static body.
    static constexpr std::uint32_t COLLISION_LAYER = 1;

    // Called once per frame with the image and the parts of it that changed since the last call;
    // `remake` asks for a new texture (first upload, or the image's size changed).
    using DisplayUploader = std::function<void(const Image& image, const std::vector<Rect2i>& dirty, bool remake)>;

    explicit PixelTerrain(std::string name = "Terrain");
    ~PixelTerrain() override;

    // --- data ---
    std::optional<Image> image;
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
    void ready() override;
    void exit_tree() override;
    void process(double dt) override;

    // --- image access (hot paths read the raw bytes) ---
    bool has_image() const { return image.has_value() && image->width() > 0 && image->height() > 0; }
    int width() const { return image ? image->width() : 0; }
    int height() const { return image ? image->height() : 0; }
    // Alpha byte of an in-image pixel; the caller has checked the bounds.
    std::uint8_t alpha_at(int x, int y) const {
        return image->data()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image->width()) +
                              static_cast<std::size_t>(x)) * 4 + 3];
    }
    bool solid_px(int x, int y) const { return alpha_at(x, y) >= SOLID_ALPHA; }
    // Air outside the image.
    bool solid_px_or_air(int x, int y) const {
        return has_image() && static_cast<unsigned>(x) < static_cast<unsigned>(width()) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(height()) && solid_px(x, y);
    }

    // --- queries ---
    bool is_solid(Vec2 world_pos) const;
    bool is_strike_solid(Vec2 world_pos) const;
    int _column_surface_y(int x, int height) const;
    double floor_y_near(double world_x, double from_y, bool from_top = false) const;
    double surface_y_at(double world_x) const;
    bool has_headroom(Vec2 world_pos, int height_px = 28) const;
    double spawn_y_at(double world_x) const;
    double find_dry_spawn_x(double preferred_x, bool search_right) const;
    static bool _in_spawn_band_x(int x, int width);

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

    void rebuild_collision();
    void _refresh_display();
    void _queue_rebuild_collision();
    void _deferred_rebuild();
    void _cull_tiny_islands(int x0, int y0, int x1, int y1, int min_pixels);
    void _paint_edge_outline_region(int x0, int y0, int x1, int y1);

    // --- spawn spots ---
    std::vector<SpawnSpot> pick_mixed_spawn_spots(int count, RandomSource& rng, bool allow_caves = true,
                                                  double cave_frac = 0.2, double drama_bias = 0.0) const;
    std::vector<float> pick_exciting_spawn_xs(int count, bool on_right, RandomSource& rng,
                                              double min_spacing = -1.0) const;
    std::optional<SpawnSpot> find_placeable_floor_at(double world_x, double prefer_y) const;
    double _spawn_drama_score(int x, int sy, int height) const;

    struct SpawnCandidate {
        double x = 0.0;
        double y = 0.0;
        double score = 0.0;
        bool cave = false;
        int sy = 0;
    };
    static void _pick_spaced(std::vector<SpawnCandidate>& picked, const std::vector<SpawnCandidate>& pool, int want,
                             double min_spacing);
    // How many of n surface candidates the mixed picker keeps for a drama bias.
    static int _drama_keep_count(int n, double drama_bias);
    static double _best_spawn_in_range(const std::vector<SpawnCandidate>& candidates, double x0, double x1,
                                       const std::vector<double>& avoid, double min_spacing);

    // --- display and collision state ---
    // Pixels changed since the display last took them (empty when none).
    const DirtyRects& display_dirty() const { return _display_dirty; }
    // Returns the pending rectangles and clears them; the display calls this once per frame.
    std::vector<Rect2i> take_display_dirty();
    void set_display_uploader(DisplayUploader fn) { _display_uploader = std::move(fn); }
    // Marks a pixel rectangle for the next display upload (clipped to the image).
    void _mark_display_dirty(const Rect2i& r);

    Node2D* collision_holder() const { return _collision_holder; }
    StaticBody2D* collision_body() const;
    bool _rebuild_queued = false;
    bool _rebuild_dirty = false;
    // How many collision rebuilds this terrain has made.
    int rebuild_count() const { return _rebuild_count; }

    // --- generator (pixel_terrain_generator.cpp) ---
    // One byte per cell, row-major (index y * w + x), 1 = land.
    using Mask = std::vector<std::uint8_t>;
    struct LandBlob {
        double x = 0.0;
        double y = 0.0;
        double rx = 0.0;
        double ry = 0.0;
        double w = 0.0;
    };

    // Replaces the image by a terrain built from layout_profile, the tints and the preset water
    // line. Draws only from the process-wide seeded generator (or `rng`), in a fixed order.
    void generate_hills(int width, int height);
    void generate_hills(int width, int height, RandomNumberGenerator& rng);
    // The generation source: the "Game" service's generator, else a fresh randomised one.
    RandomNumberGenerator& _rng();

    void _finalize_playable_terrain_fast(int width, int height);
    void fit_water_to_land(int width = -1, int height = -1);
    void _fit_water_to_land(int width, int height, RandomNumberGenerator& rng);
    void _paint_mask_to_image(int width, int height, const Mask& mask);
    void _scrub_loose_pixels(int x0, int y0, int x1, int y1, int passes);
    void _scrub_vertical_image_streaks(int width, int height);
    void _pad_spawn_floors(int width, int height);
    void _ensure_spawn_land_organic(int width, int height, RandomNumberGenerator& rng);
    void _fill_superellipse(int cx, int cy, int rx, int ry, bool solid, double power = 3.4);
    void _paint_exposed_grass_fast(int width, int height);
    void _paint_surface_outline(int width, int height);
    Color _tint_color(const Color& c, bool is_grass) const;

    // What the layout record makes of the generator's knobs (fallbacks applied).
    struct GenParams {
        bool safe_surface = false;
        double threshold = 0.39;
        double cave_amt = 0.0;
        double overhang_amt = 0.0;
        double wave_amt = 0.0;
        std::vector<int> lobe_blobs;  // blobs per island lobe, in lobe order
        int floating_blobs = 0;
        int cave_attempts = 0;
        double mouth_threshold = 0.0;  // a rounded cave gets a side mouth when a chance draw exceeds this
        int pocket_links = 0;
        int island_min = 0;  // smallest land component the coarse cull keeps
    };
    GenParams _gen_params() const;

    int _layout_i(const char* key, int fallback) const;
    double _layout_f(const char* key, double fallback) const;
    bool _layout_b(const char* key, bool fallback) const;

    Mask _sample_organic_density(int w, int h, RandomNumberGenerator& rng) const;
    std::vector<LandBlob> _make_land_blobs(int w, int h, RandomNumberGenerator& rng) const;
    double _island_x_window(double nx) const;
    static Mask _morph_mask(int w, int h, const Mask& mask, bool dilate, int min_n, int workers = 1);
    // The same into `out` (not `mask`), reusing its storage.
    static void _morph_mask_into(int w, int h, const Mask& mask, Mask& out, bool dilate, int min_n, int workers = 1);
    void _punch_round_caves(Mask& mask, int w, int h, RandomNumberGenerator& rng) const;
    void _link_nearby_pockets(Mask& mask, int w, int h, RandomNumberGenerator& rng) const;
    static void _open_sealed_voids(Mask& mask, int w, int h);
    static void _strip_vertical_streaks(Mask& mask, int w, int h, int max_width, int min_run, int workers = 1);
    static void _strip_thin_mask_runs(Mask& mask, int w, int h, int min_thick, int workers = 1);
    static Mask _cull_mask_islands(int w, int h, const Mask& mask, int min_pixels);
    static Mask _upscale_mask(const Mask& coarse, int mw, int mh, int width, int height, int workers = 1);
    int _workers() const;
    // --- end generator ---

private:
    // While generate_hills paints and fixes up its image: the solidity of every pixel (one byte
    // each, row-major), which the passes that change the image keep in step with it, so none
    // reads the whole image back; null at any other time.
    std::vector<std::uint8_t>* _gen_solidity = nullptr;
    // The solidity of the first w x h pixels: the one generation keeps when it covers them,
    // else `own`, filled from the image.
    std::vector<std::uint8_t>& _solidity(int w, int h, std::vector<std::uint8_t>& own) const;

    void _flush_display();
    bool _carve_circle(TerrainEdit& e);
    bool _add_circle(TerrainEdit& e);
    bool _fill_girder(const TerrainEdit& e);
    bool _carve_rect(const TerrainEdit& e);
    bool _load_image(const TerrainEdit& e);
    void _carve_cleanup(int x0, int y0, int x1, int y1, bool light);

    Node2D* _collision_holder = nullptr;
    std::shared_ptr<SceneTreeTimer> _rebuild_timer;
    DisplayUploader _display_uploader;
    DirtyRects _display_dirty;
    IntSize _display_size;
    bool _display_ready = false;
    bool _display_remake = true;
    int _rebuild_count = 0;
};

}  // namespace zorps
