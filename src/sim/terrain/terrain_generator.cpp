// The terrain generator: a land mask built on a coarse grid from noise, blobs and an island
// window, shaped by morphology, caves and clean-up passes, then painted and made playable.
// Only + - * / sqrt floor and the functions of terrain_math feed any threshold, so equal
// generator state gives equal bytes on every build.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/noise.hpp"
#include "engine/core/parallel.hpp"
#include "engine/core/random.hpp"
#include "sim/terrain/terrain_generator.hpp"
#include "sim/terrain/terrain_image.hpp"
#include "sim/terrain/terrain_math.hpp"
#include "sim/terrain/terrain_gen_detail.hpp"

namespace zorps {

using namespace terrain_math;
using namespace terrain_gen;

// ---------------------------------------------------------------------------------------------
// Entry

TerrainGenerator::TerrainGenerator(TerrainImage& pixels, double& water_line, Settings settings)
    : _pixels(pixels), water_line_y(water_line), _settings(std::move(settings)) {}

bool TerrainGenerator::has_image() const { return _pixels.has_image(); }
int TerrainGenerator::width() const { return _pixels.width(); }
int TerrainGenerator::height() const { return _pixels.height(); }
Image& TerrainGenerator::_px() { return _pixels.pixels(); }
// Dereferences the image pointer, so callers must know that has_image() holds.
const Image& TerrainGenerator::_px() const { return *_pixels.image(); }

// A setting of zero or below means the machine's own worker count.
int TerrainGenerator::_workers() const {
    return _settings.workers > 0 ? _settings.workers : machine_workers();
}

// Returns false for a size below 1, a size over the pixel limit or an image that could not be set.
// The two size checks leave the present image alone, and none of the failures draws from rng. On
// success, the passes that take rng must keep their order, since each one's draws depend on those
// before it.
bool TerrainGenerator::generate(int width, int height, RandomNumberGenerator& rng) {
    if (width < 1 || height < 1) return false;
    // Widened before multiplying, so two large ints cannot overflow on the way to the limit check.
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > Image::DEFAULT_MAX_PIXELS) {
        engine_log(LogLevel::Error, "map",
                   "terrain of " + std::to_string(width) + " x " + std::to_string(height) + " refused: too large");
        return false;
    }
    _pixels.set(Image(width, height));
    if (!_pixels.has_image()) {
        _pixels.reset();
        return false;
    }

    const int workers = _workers();
    // The coarse grid is half size with a floor: 2000 x 1000 gives 1000 x 500, but 200 x 100 gives
    // 120 x 80. The scale to full size is therefore not always 2, nor equal on both axes.
    const int mw = std::max(120, width / 2);
    const int mh = std::max(80, height / 2);
    Mask m = _sample_organic_density(mw, mh, rng);
    // Each morphology pass writes into the spare buffer, which then swaps in.
    Mask spare;
    auto morph = [&](Mask& mask, int w, int h, bool dilate, int min_n) {
        _morph_mask_into(w, h, mask, spare, dilate, min_n, workers);
        mask.swap(spare);
    };
    morph(m, mw, mh, true, 3);
    morph(m, mw, mh, true, 3);
    morph(m, mw, mh, true, 3);
    morph(m, mw, mh, false, 5);
    morph(m, mw, mh, true, 3);
    _punch_round_caves(m, mw, mh, rng);
    _link_nearby_pockets(m, mw, mh, rng);
    _open_sealed_voids(m, mw, mh);
    morph(m, mw, mh, true, 3);
    morph(m, mw, mh, false, 5);
    _open_sealed_voids(m, mw, mh);
    _strip_vertical_streaks(m, mw, mh, 2, 10, workers);
    _strip_thin_mask_runs(m, mw, mh, 5, workers);
    // island_min counts cells of the coarse grid, not image pixels.
    m = _cull_mask_islands(mw, mh, m, _gen_params().island_min);

    Mask full = _upscale_mask(m, mw, mh, width, height, workers);
    // The coarse buffers are let go before the full-size passes need their own; morph refills
    // spare.
    m = Mask();
    spare = Mask();
    morph(full, width, height, true, 3);
    morph(full, width, height, false, 5);
    morph(full, width, height, true, 3);
    spare = Mask();
    _strip_vertical_streaks(full, width, height, 2, 12, workers);
    _strip_thin_mask_runs(full, width, height, 6, workers);

    _paint_mask_to_image(width, height, full);
    {
        // The painted image is land exactly where the mask is: the mask goes on as its solidity.
        struct Keep {
            // A reference to the member pointer itself, so the destructor nulls _gen_solidity on
            // every way out, exceptions included. Without it the pointer would outlive the local
            // mask.
            std::vector<std::uint8_t>*& slot;
            ~Keep() { slot = nullptr; }
        } keep{_gen_solidity};
        _gen_solidity = &full;
        _scrub_loose_pixels(0, 0, width - 1, height - 1, 2);
        _scrub_vertical_image_streaks(width, height);
        _pad_spawn_floors(width, height);
        _ensure_spawn_land_organic(width, height, rng);
        _fit_water_to_land(width, height, rng);
        _paint_exposed_grass_fast(width, height);
        _paint_surface_outline(width, height);
    }
    return true;
}

// Works on an image that is already there. Ends with the same three steps as generate, but lends
// no mask through _gen_solidity.
void TerrainGenerator::finish_bitmap(int width, int height, RandomNumberGenerator& rng) {
    _finalize_playable_terrain_fast(width, height);
    _fit_water_to_land(width, height, rng);
    _paint_exposed_grass_fast(width, height);
    _paint_surface_outline(width, height);
}

// ---------------------------------------------------------------------------------------------
// Layout reads

int TerrainGenerator::_layout_i(const char* key, int fallback) const {
    const auto v = layout_number(layout_profile, key);
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined. NaN fails both comparisons and takes the fallback too. Fractions are cut toward
    // zero.
    if (!v || !(*v > -2.0e9 && *v < 2.0e9)) return fallback;
    return static_cast<int>(*v);
}

double TerrainGenerator::_layout_f(const char* key, double fallback) const {
    const auto v = layout_number(layout_profile, key);
    return v && std::isfinite(*v) ? *v : fallback;
}

bool TerrainGenerator::_layout_b(const char* key, bool fallback) const {
    const auto v = layout_number(layout_profile, key);
    return v ? *v != 0.0 : fallback;
}

TerrainGenerator::GenParams TerrainGenerator::_gen_params() const {
    GenParams p;
    p.safe_surface = _layout_b("safe_surface", false);
    const int clusters = _layout_i("cave_clusters", 10);
    const int foxholes = _layout_i("foxholes", 10);
    p.cave_amt = clampd(clusters / 12.0, 0.35, 1.25);
    p.overhang_amt = clampd(_layout_i("overhangs", 9) / 9.0, 0.5, 1.55);
    p.wave_amt = clampd((_layout_f("wave1", 16.0) + 0.5 * _layout_f("wave2", 10.0)) / 40.0, 0.35, 1.4);
    // Scaled after the clamps, so safe layouts can go below the lower bounds above: a cave_amt of
    // 0.35 becomes 0.1575.
    if (p.safe_surface) {
        p.cave_amt = p.cave_amt * 0.45;
        p.overhang_amt = p.overhang_amt * 0.55;
        p.wave_amt = p.wave_amt * 0.75;
    }
    p.threshold = p.safe_surface ? 0.44 : 0.39;

    // Ten blobs leave the lobe counts unscaled. Twenty give 2.0, held at 1.7, and a continent's
    // base of 14 then passes 22 and is capped there.
    const double bias = clampd(_layout_i("blobs", 10) / 10.0, 0.65, 1.7);
    for (const Lobe& lobe : lobes_of(mode_of(layout_profile))) {
        p.lobe_blobs.push_back(clampi(nearest(lobe.base * bias), 3, 22));
    }
    // Three floaters or fewer give none, four give one, nine or more give six.
    p.floating_blobs = clampi(_layout_i("floaters", 4) - 3, 0, 6);

    // The two clamped parts add up to 4 to 20 attempts, or 2 to 10 once halved for a safe surface.
    p.cave_attempts = clampi(nearest(0.65 * clusters), 4, 12) + clampi(nearest(0.4 * foxholes), 0, 8);
    if (p.safe_surface) p.cave_attempts = std::max(2, p.cave_attempts / 2);
    p.mouth_threshold = clampd(foxholes / 28.0, 0.15, 0.55);
    p.pocket_links = clampi(nearest(0.35 * clusters), 2, 7);
    if (p.safe_surface) p.pocket_links = std::max(1, p.pocket_links / 2);

    p.island_min = p.safe_surface ? 110 : 70;
    // Many floaters lower the cull limit so that smaller islands survive: 70 becomes 38, and 110
    // becomes 60.
    if (_layout_i("floaters", 3) > 3) p.island_min = floor_i(p.island_min * 0.55);
    return p;
}

}  // namespace zorps
