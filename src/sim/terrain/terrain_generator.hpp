#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/color.hpp"
#include "sim/maps/layout_record.hpp"

namespace zorps {

class Image;
class RandomNumberGenerator;
class TerrainImage;

// The terrain generator: a land mask built on a coarse grid from noise, blobs and an island
// window, shaped by morphology, caves and clean-up passes, then upscaled, painted with the
// tints and made playable, with the water line fitted under the land. It works on a terrain's
// pixels and water line, which it borrows for its own short life, and draws only from the
// generator it is given, in a fixed order: equal state gives equal bytes on every build.
class TerrainGenerator {
public:
    struct Settings {
        LayoutRecord layout;  // empty: every fallback
        Color dirt_tint = colors::WHITE;
        Color grass_tint = colors::WHITE;
        int workers = 0;  // threads that may share the passes; 0 follows the machine
    };

    TerrainGenerator(TerrainImage& pixels, double& water_line_y, Settings settings);

    // Replaces the pixels by a terrain of the size and fits the water line (which it reads
    // first as the preset). False, with the pixels as they were, for a size of no pixels or
    // past the image limit.
    bool generate(int width, int height, RandomNumberGenerator& rng);
    // Makes a theme bitmap playable: spawn floors, the water fit, grass and outline.
    void finish_bitmap(int width, int height, RandomNumberGenerator& rng);

    // --- the passes, in the order generate runs them ---
    // One byte per cell, row-major (index y * w + x), 1 = land.
    using Mask = std::vector<std::uint8_t>;
    struct LandBlob {
        double x = 0.0;
        double y = 0.0;
        double rx = 0.0;
        double ry = 0.0;
        double w = 0.0;
    };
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

    void _paint_mask_to_image(int width, int height, const Mask& mask);
    void _scrub_loose_pixels(int x0, int y0, int x1, int y1, int passes);
    void _scrub_vertical_image_streaks(int width, int height);
    void _pad_spawn_floors(int width, int height);
    void _ensure_spawn_land_organic(int width, int height, RandomNumberGenerator& rng);
    void _fill_superellipse(int cx, int cy, int rx, int ry, bool solid, double power = 3.4);
    void _finalize_playable_terrain_fast(int width, int height);
    // A size below 0 means the image's.
    void _fit_water_to_land(int width, int height, RandomNumberGenerator& rng);
    void _paint_exposed_grass_fast(int width, int height);
    void _paint_surface_outline(int width, int height);
    Color _tint_color(const Color& c, bool is_grass) const;

private:
    int _layout_i(const char* key, int fallback) const;
    double _layout_f(const char* key, double fallback) const;
    bool _layout_b(const char* key, bool fallback) const;
    int _workers() const;

    bool has_image() const;
    int width() const;
    int height() const;
    Image& _px();
    const Image& _px() const;

    // While generate paints and fixes up its image: the solidity of every pixel (one byte
    // each, row-major), which the passes that change the image keep in step with it, so none
    // reads the whole image back; null at any other time.
    std::vector<std::uint8_t>* _gen_solidity = nullptr;
    // The solidity of the first w x h pixels: the one generation keeps when it covers them,
    // else `own`, filled from the image.
    std::vector<std::uint8_t>& _solidity(int w, int h, std::vector<std::uint8_t>& own) const;

    TerrainImage& _pixels;
    double& water_line_y;
    const Settings _settings;
    const LayoutRecord& layout_profile = _settings.layout;
    const Color& dirt_tint = _settings.dirt_tint;
    const Color& grass_tint = _settings.grass_tint;
};

}  // namespace zorps
