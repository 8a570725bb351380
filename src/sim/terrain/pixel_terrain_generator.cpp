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
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/terrain/terrain_math.hpp"

namespace zorps {

using namespace terrain_math;

namespace {

// Picks the broad shape of the map. Both lobes_of, which places the land blobs, and
// _island_x_window, which thins the land along x, switch on it, so a new value needs a case in
// both as well as a name in mode_of.
enum class IslandMode { TWIN, TRIPLE, ARCHIPELAGO, CONTINENT, ASYMMETRIC, HIGHLANDS };

// Compares the layout's text exactly, case included. A missing or unknown name falls through to
// TWIN, so a bad layout still gives a map.
IslandMode mode_of(const LayoutRecord& r) {
    const std::string m = layout_text(r, "island_mode").value_or("twin");
    if (m == "triple") return IslandMode::TRIPLE;
    if (m == "archipelago") return IslandMode::ARCHIPELAGO;
    if (m == "continent") return IslandMode::CONTINENT;
    if (m == "asymmetric") return IslandMode::ASYMMETRIC;
    if (m == "highlands") return IslandMode::HIGHLANDS;
    return IslandMode::TWIN;
}

// A span of the map that receives blobs: x0 and x1 are fractions of the mask width between which
// blob centres are drawn, and base is the blob count before the layout's bias scales it.
struct Lobe {
    double x0;
    double x1;
    int base;
};

// The order and number of the lobes matter: _gen_params pushes one blob count per lobe and
// _make_land_blobs reads the counts back by the same index. Spans may overlap, as in HIGHLANDS,
// where 0.34 to 0.42 belongs to the first two lobes and so collects blobs from both.
std::vector<Lobe> lobes_of(IslandMode mode) {
    switch (mode) {
        case IslandMode::TRIPLE: return {{0.04, 0.32, 6}, {0.36, 0.64, 5}, {0.68, 0.96, 6}};
        case IslandMode::ARCHIPELAGO:
            return {{0.04, 0.28, 5}, {0.3, 0.48, 4}, {0.52, 0.7, 4}, {0.72, 0.96, 5}};
        case IslandMode::CONTINENT: return {{0.06, 0.94, 14}};
        case IslandMode::ASYMMETRIC: return {{0.04, 0.5, 10}, {0.6, 0.96, 6}};
        case IslandMode::HIGHLANDS: return {{0.06, 0.42, 7}, {0.34, 0.66, 5}, {0.58, 0.94, 7}};
        case IslandMode::TWIN: break;
    }
    return {{0.05, 0.42, 9}, {0.58, 0.95, 9}};
}

// Masks must hold exactly 0 or 1 in a byte. The word-wide passes add cells as small numbers and
// combine them with bit operations, so another non-zero value for land would break both the counts
// and the comparisons.
constexpr std::uint8_t LAND = 1;
constexpr std::uint8_t AIR = 0;

// Rounds toward minus infinity, where a plain cast would round toward zero: -0.5 gives -1, not 0.
// The result must fit an int.
inline int floor_i(double v) { return static_cast<int>(std::floor(v)); }

// Copies eight neighbouring cells into one word; memcpy makes the read legal at an unaligned
// address. It reads eight bytes whatever the row length, so callers loop while x + 8 stays within
// their bound and finish the rest cell by cell. The mask passes treat the bytes as independent
// lanes, so byte order matters only in solidity_of.
inline std::uint64_t load_word(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_word(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

inline Rgba8 bytes_of(const Color& c) { return Rgba8::from_color(c); }

// Writes the alpha along with the colour, so this call also decides solidity: {0, 0, 0, 0} turns a
// pixel into air. A caller that keeps a solidity map beside the image has to update that map too.
inline void put_px(std::uint8_t* p, Rgba8 c) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

inline Color color_of(const std::uint8_t* p) { return Color::from_rgba8(p[0], p[1], p[2], p[3]); }

// Palette before the tints.
constexpr Color DIRT = Color::from_rgba8(0x9a, 0x60, 0x34);
constexpr Color DEEP_DIRT = Color::from_rgba8(0x5a, 0x34, 0x28);
constexpr Color GRASS_TIP = Color::from_rgba8(0x7d, 0xce, 0x45);
constexpr Color GRASS_MID = Color::from_rgba8(0x4f, 0x9a, 0x2c);
// Not used as it stands: the grass pass mixes a quarter of GRASS_MID into it and then applies the
// dirt tint, so the lowest grass pixel leads over into the soil.
constexpr Color GRASS_ROOT_BASE = Color::from_rgba8(0x8a, 0x5a, 0x30);

constexpr std::uint64_t BYTE_ONES = 0x0101010101010101ull;

// A one-byte solidity map of the image, the working copy of the fix-up passes.
std::vector<std::uint8_t> solidity_of(const Image& img, int w, int h) {
    // The map is packed with a stride of w while the image rows keep their own stride of iw, so w
    // and h may be smaller than the image but not larger.
    std::vector<std::uint8_t> sol(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const std::uint8_t* data = img.data();
    const int iw = img.width();
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) * 4;
        std::uint8_t* out = sol.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        if constexpr (std::endian::native == std::endian::little) {
            // Alpha is the top byte of a pixel read as one word (two pixels a 64-bit word): its
            // top bit is "alpha >= 128".
            int x = 0;
            for (; x + 2 <= w; x += 2) {
                const std::uint64_t pair = load_word(row + static_cast<std::size_t>(x) * 4);
                // The first pixel's alpha is byte 3 of the word, so its top bit is bit 31; the
                // second pixel's is bit 63. Alpha 128 (0x80) gives 1 and alpha 127 (0x7f) gives 0,
                // the same split as SOLID_ALPHA.
                out[x] = static_cast<std::uint8_t>((pair >> 31) & 1);
                out[x + 1] = static_cast<std::uint8_t>(pair >> 63);
            }
            for (; x < w; ++x) {
                std::uint32_t px;
                std::memcpy(&px, row + static_cast<std::size_t>(x) * 4, sizeof px);
                out[x] = static_cast<std::uint8_t>(px >> 31);
            }
        } else {
            for (int x = 0; x < w; ++x) out[x] = row[x * 4 + 3] >= PixelTerrain::SOLID_ALPHA ? 1 : 0;
        }
    }
    return sol;
}

// First and last solid row of every column (-1 when the column holds none).
void column_extents(const std::vector<std::uint8_t>& sol, int w, int h, std::vector<int>& top,
                    std::vector<int>& bottom) {
    // The -1 set here is the answer for an empty column, since the scans write only where they
    // meet land. Callers test for a negative value before using a row.
    top.assign(static_cast<std::size_t>(w), -1);
    bottom.assign(static_cast<std::size_t>(w), -1);
    // Tops from the first row down, bottoms from the last row up; each scan looks only at the
    // columns still unresolved, eight at a time, and stops once every column is resolved.
    std::vector<std::uint8_t> open(static_cast<std::size_t>(w));
    // Walks the rows from y_first in direction dir and records the first solid row met in a
    // column. Run downward it yields tops, run upward from h - 1 it yields bottoms. The open flags
    // are refilled at the start, so the two scans do not disturb each other.
    auto scan = [&](std::vector<int>& out, int y_first, int dir) {
        std::fill(open.begin(), open.end(), std::uint8_t{1});
        int left = w;
        for (int y = y_first; y >= 0 && y < h && left > 0; y += dir) {
            const std::uint8_t* row = sol.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            auto note = [&](int x) {
                if (!row[x] || !open[static_cast<std::size_t>(x)]) return;
                open[static_cast<std::size_t>(x)] = 0;
                out[static_cast<std::size_t>(x)] = y;
                --left;
            };
            int x = 0;
            for (; x + 8 <= w; x += 8) {
                // Both words hold 0 or 1 in a byte, so the AND is non-zero only if at least one of
                // the eight columns is solid in this row and still waiting for its answer.
                if (!(load_word(row + x) & load_word(open.data() + x))) continue;
                for (int k = x; k < x + 8; ++k) note(k);
            }
            for (; x < w; ++x) note(x);
        }
    };
    scan(top, 0, 1);
    scan(bottom, h - 1, -1);
}

// Calls fn(x) for every column x in [x0, x1) whose pixel in row y is land with air (or the top
// of the image) above it, left to right.
template <typename Fn>
void for_each_run_top(const std::vector<std::uint8_t>& sol, int w, int y, int x0, int x1, Fn&& fn) {
    const std::uint8_t* cur = sol.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    // Row 0 has no row above it. The null pointer stands for air there, so land touching the top
    // of the image counts as a run top.
    const std::uint8_t* above = y > 0 ? cur - w : nullptr;
    auto is_top = [&](int x) { return cur[x] && (!above || !above[x]); };
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        std::uint64_t tops = load_word(cur + x);
        // With cells of 0 or 1, the complement of a land byte is 0xFE and clears the lane, while
        // the complement of an air byte is 0xFF and keeps it. What remains is a 1 in the lanes
        // where land lies under air.
        if (above) tops &= ~load_word(above + x);
        if (!tops) continue;
        for (int k = x; k < x + 8; ++k) {
            if (is_top(k)) fn(k);
        }
    }
    for (; x < x1; ++x) {
        if (is_top(x)) fn(x);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry

int PixelTerrain::_workers() const {
    // A zero or negative setting falls back to the machine's count. The count changes how the work
    // is split, not the result, because the parallel passes write separate rows or columns and
    // draw no random numbers.
    return generation_workers > 0 ? generation_workers : machine_workers();
}

// Returns a reference to a live generator, so the draws of a build advance the state of the "Game"
// service's generator. Two builds in a row therefore differ unless that state is set again between
// them.
RandomNumberGenerator& PixelTerrain::_rng() {
    if (SceneTree* t = tree()) {
        if (auto* game = t->root().get_node<Game>(Game::NAME)) return game->rng;
    }
    // Without the "Game" service there is nothing to reproduce: a fresh generator each call.
    static RandomNumberGenerator fresh;
    // The fallback is one static object that is reseeded on each call. A reference kept from an
    // earlier call names the same generator and restarts with it.
    fresh.randomize();
    return fresh;
}

void PixelTerrain::generate_hills(int width, int height) { generate_hills(width, height, _rng()); }

// Shapes land on a half-size mask, enlarges it, smooths it again, paints it, then repairs and
// decorates the image. The draws come in a fixed order: density field, caves, pocket links, spawn
// land, and the water fit if it finds no land. Moving one of these, or adding a draw to an early
// one, changes the whole map that a given seed produces.
void PixelTerrain::generate_hills(int width, int height, RandomNumberGenerator& rng) {
    if (width < 1 || height < 1) return;
    // The product is taken in size_t because two large ints could overflow. The refusal comes
    // before the image is replaced, so an existing terrain survives a request that is too large.
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > Image::DEFAULT_MAX_PIXELS) {
        engine_log(LogLevel::Error, "map",
                   "terrain of " + std::to_string(width) + " x " + std::to_string(height) + " refused: too large");
        return;
    }
    // From here the old terrain is gone. If the new image comes out empty, the terrain is left
    // without one and the function returns before any refresh, rebuild or signal.
    image = Image(width, height);
    if (image->empty()) {
        image.reset();
        return;
    }

    const int workers = _workers();
    // The coarse mask has half the image's size but at least 120 x 80 cells. A 3600 x 900 map
    // works on 1800 x 450; a 200 x 100 map would give 100 x 50 and so is raised to 120 x 80.
    const int mw = std::max(120, width / 2);
    const int mh = std::max(80, height / 2);
    Mask m = _sample_organic_density(mw, mh, rng);
    // Growing with a count of 3 turns an air cell into land when its 3 x 3 block holds three or
    // more land cells, which closes pinholes and notches. The later shrink with a count of 5 drops
    // land that has fewer than five in its block, itself included.
    m = _morph_mask(mw, mh, m, true, 3, workers);
    m = _morph_mask(mw, mh, m, true, 3, workers);
    m = _morph_mask(mw, mh, m, true, 3, workers);
    m = _morph_mask(mw, mh, m, false, 5, workers);
    m = _morph_mask(mw, mh, m, true, 3, workers);
    // Caves and links are cut before the voids are examined, because _open_sealed_voids fills the
    // air pockets it cannot connect to the outside. Cut later, a closed cave would simply stay
    // sealed.
    _punch_round_caves(m, mw, mh, rng);
    _link_nearby_pockets(m, mw, mh, rng);
    _open_sealed_voids(m, mw, mh);
    m = _morph_mask(mw, mh, m, true, 3, workers);
    m = _morph_mask(mw, mh, m, false, 5, workers);
    // A second look is needed because the growth step just above can close a narrow passage and
    // seal a void that the first call had left open.
    _open_sealed_voids(m, mw, mh);
    // The strips run before the cull, since removing a thin stem can detach a piece of land. The
    // cull then measures the pieces as they really are.
    _strip_vertical_streaks(m, mw, mh, 2, 10);
    _strip_thin_mask_runs(m, mw, mh, 5, workers);
    m = _cull_mask_islands(mw, mh, m, _gen_params().island_min);

    Mask full = _upscale_mask(m, mw, mh, width, height, workers);
    m.clear();
    // Enlarging by nearest cell leaves square steps, about 2 x 2 pixels at the usual half scale.
    // The grow, shrink, grow sequence rounds them off at full resolution.
    full = _morph_mask(width, height, full, true, 3, workers);
    full = _morph_mask(width, height, full, false, 5, workers);
    full = _morph_mask(width, height, full, true, 3, workers);
    _strip_vertical_streaks(full, width, height, 2, 12);
    _strip_thin_mask_runs(full, width, height, 6, workers);

    _paint_mask_to_image(width, height, full);
    {
        // The painted image is land exactly where the mask is: the mask goes on as its solidity.
        struct Keep {
            // _gen_solidity points at the local mask, so it must be null again before that mask
            // dies. The destructor does this on an exception as well as at the end of the block.
            std::vector<std::uint8_t>*& slot;
            ~Keep() { slot = nullptr; }
        } keep{_gen_solidity};
        // While this pointer is set, the passes below read the mask in place of the image's alpha.
        // A pass that turns a pixel solid or clear must write both, or the passes after it work on
        // land that is not there.
        _gen_solidity = &full;
        _scrub_loose_pixels(0, 0, width - 1, height - 1, 2);
        _scrub_vertical_image_streaks(width, height);
        _pad_spawn_floors(width, height);
        _ensure_spawn_land_organic(width, height, rng);
        // The spawn check just above still judges dryness by the preset water line; only this call
        // replaces it with one fitted to the land. Colour comes after the last change of shape,
        // and the outline after the grass because it darkens whatever colour it finds.
        _fit_water_to_land(width, height, rng);
        _paint_exposed_grass_fast(width, height);
        _paint_surface_outline(width, height);
    }
    full.clear();

    _refresh_display();
    rebuild_collision();
    // The signal goes out last, so a listener already finds the new image, the fitted water line
    // and the refreshed collision in place.
    terrain_changed.emit();
}

// ---------------------------------------------------------------------------------------------
// Layout reads

int PixelTerrain::_layout_i(const char* key, int fallback) const {
    const auto v = layout_number(layout_profile, key);
    // The limits keep the cast defined, since converting a double that does not fit an int is
    // undefined. The test is written so that NaN fails it too. An accepted value is cut toward
    // zero: 7.9 gives 7.
    if (!v || !(*v > -2.0e9 && *v < 2.0e9)) return fallback;
    return static_cast<int>(*v);
}

double PixelTerrain::_layout_f(const char* key, double fallback) const {
    const auto v = layout_number(layout_profile, key);
    return v && std::isfinite(*v) ? *v : fallback;
}

// A present number counts as true unless it is exactly zero; the fallback applies only when the
// key gives no number.
bool PixelTerrain::_layout_b(const char* key, bool fallback) const {
    const auto v = layout_number(layout_profile, key);
    return v ? *v != 0.0 : fallback;
}

// Turns the free-form layout numbers into bounded settings. It draws nothing and depends only on
// layout_profile, so the passes that call it again get the same values. The clamps keep an extreme
// layout from emptying or flooding the map.
PixelTerrain::GenParams PixelTerrain::_gen_params() const {
    GenParams p;
    p.safe_surface = _layout_b("safe_surface", false);
    const int clusters = _layout_i("cave_clusters", 10);
    const int foxholes = _layout_i("foxholes", 10);
    // With the default counts the amounts are 10 / 12 = 0.83 for caves, 9 / 9 = 1 for overhangs
    // and (16 + 5) / 40 = 0.525 for waves.
    p.cave_amt = clampd(clusters / 12.0, 0.35, 1.25);
    p.overhang_amt = clampd(_layout_i("overhangs", 9) / 9.0, 0.5, 1.55);
    p.wave_amt = clampd((_layout_f("wave1", 16.0) + 0.5 * _layout_f("wave2", 10.0)) / 40.0, 0.35, 1.4);
    // The reductions come after the clamps, so a calm map can go below the usual minimum: a cave
    // amount of 0.35 becomes about 0.16.
    if (p.safe_surface) {
        p.cave_amt = p.cave_amt * 0.45;
        p.overhang_amt = p.overhang_amt * 0.55;
        p.wave_amt = p.wave_amt * 0.75;
    }
    // A cell is land when its density lies above this value, so 0.44 asks for more blob or less
    // cave than 0.39 does.
    p.threshold = p.safe_surface ? 0.44 : 0.39;

    // Ten blobs mean a bias of 1 and leave the lobe counts as listed. Twenty are capped at 1.7, so
    // a base of 9 gives 15.3, rounded to 15, and CONTINENT's 14 gives 23.8, which the clamp brings
    // down to 22.
    const double bias = clampd(_layout_i("blobs", 10) / 10.0, 0.65, 1.7);
    for (const Lobe& lobe : lobes_of(mode_of(layout_profile))) {
        p.lobe_blobs.push_back(clampi(nearest(lobe.base * bias), 3, 22));
    }
    // The first three floaters add nothing: 4 gives one floating blob, and 9 or more give six.
    p.floating_blobs = clampi(_layout_i("floaters", 4) - 3, 0, 6);

    // Twelve clusters give 7.8, rounded to 8, and ten foxholes add 4, for twelve attempts, or six
    // on a calm map. These are attempts, not caves: _punch_round_caves drops those that find no
    // land.
    p.cave_attempts = clampi(nearest(0.65 * clusters), 4, 12) + clampi(nearest(0.4 * foxholes), 0, 8);
    if (p.safe_surface) p.cave_attempts = std::max(2, p.cave_attempts / 2);
    // A higher value makes side mouths rarer, because a cave gets one only when its roll exceeds
    // this. The default 10 / 28 is about 0.36, so roughly 64 in 100 finished caves get a mouth.
    p.mouth_threshold = clampd(foxholes / 28.0, 0.15, 0.55);
    p.pocket_links = clampi(nearest(0.35 * clusters), 2, 7);
    if (p.safe_surface) p.pocket_links = std::max(1, p.pocket_links / 2);

    p.island_min = p.safe_surface ? 110 : 70;
    // Floating blobs make small islands, so the size limit is lowered to let them through the
    // cull: 70 becomes 38 and 110 becomes 60. A layout without the key keeps the full limit.
    if (_layout_i("floaters", 3) > 3) p.island_min = floor_i(p.island_min * 0.55);
    return p;
}

// ---------------------------------------------------------------------------------------------
// Density field

std::vector<PixelTerrain::LandBlob> PixelTerrain::_make_land_blobs(int w, int h, RandomNumberGenerator& rng) const {
    const GenParams params = _gen_params();
    // Scales both radii of a blob, so a larger shelf_drop gives thicker land. The default 120 /
    // 140 is about 0.86.
    const double fat = clampd(_layout_f("shelf_drop", 120.0) / 140.0, 0.7, 1.35);
    const int floating = params.floating_blobs;
    const double wd = static_cast<double>(w);
    const double hd = static_cast<double>(h);

    std::vector<LandBlob> blobs;
    const std::vector<Lobe> lobes = lobes_of(mode_of(layout_profile));
    for (std::size_t l = 0; l < lobes.size(); ++l) {
        const Lobe& lobe = lobes[l];
        const int count = params.lobe_blobs[l];
        for (int i = 0; i < count; ++i) {
            // The draws below are part of what a seed means. Their order is fixed but their number
            // is not: the stretch factors are drawn only when their roll succeeds, so changing a
            // chance shifts the blobs that follow as well.
            LandBlob b;
            b.x = rng.randf_range(lobe.x0, lobe.x1) * wd;
            b.y = rng.randf_range(0.24, 0.66) * hd;
            b.rx = rng.randf_range(0.1, 0.2) * wd * fat;
            b.ry = rng.randf_range(0.14, 0.28) * hd * fat;
            // About a third of the blobs become taller and move up, since a smaller y is higher.
            // Peaks come from these.
            if (rng.randf() < 0.32) {
                b.ry = b.ry * rng.randf_range(1.2, 1.65);
                b.y = b.y - rng.randf_range(0.02, 0.1) * hd;
            }
            if (rng.randf() < 0.28) b.rx = b.rx * rng.randf_range(1.15, 1.5);
            // The weight scales the blob's bell curve. It must stay above zero because the sampler
            // takes its logarithm to rank blobs.
            b.w = rng.randf_range(0.9, 1.2);
            // A lower limit for the radii keeps narrow masks from getting slivers: at a width of
            // 120 cells, 0.1 x 120 x 0.86 is about 10 and is raised to 28. Floating blobs skip the
            // limit and stay small.
            b.rx = std::max(28.0, b.rx);
            b.ry = std::max(24.0, b.ry);
            blobs.push_back(b);
        }
    }
    for (int i = 0; i < floating; ++i) {
        LandBlob b;
        b.x = rng.randf_range(0.18, 0.82) * wd;
        b.y = rng.randf_range(0.2, 0.48) * hd;
        b.rx = rng.randf_range(0.04, 0.09) * wd * fat;
        b.ry = rng.randf_range(0.05, 0.11) * hd * fat;
        b.w = rng.randf_range(0.75, 1.05);
        blobs.push_back(b);
    }
    return blobs;
}

// Says how much land a column may carry, from 0 to 1, for nx running from 0 at the left edge to 1
// at the right. The outer parts are sine humps and the middle is a plateau lowered by gaps. The
// sampler leaves a column empty below 0.04, and _punch_round_caves avoids centres where the value
// is under 0.25.
double PixelTerrain::_island_x_window(double nx) const {
    const IslandMode mode = mode_of(layout_profile);
    const double bay_center = _layout_f("bay_center", 0.5);
    const double bay_half = _layout_f("bay_half", 0.16);
    const double open_water_t = _layout_f("open_water_t", 0.72);
    const double shelf = clampd(_layout_f("shelf_drop", 120.0) / 160.0, 0.55, 1.2);

    struct Gap {
        double c;
        double hw;
    };
    // These starting values are the TWIN shape; its case adds only the bay, so changing them
    // changes that mode as well.
    double left_end = 0.42;
    double right_start = 0.58;
    double right_scale = 1.0;
    std::vector<Gap> gaps;
    double floor = -1.0;  // no floor
    switch (mode) {
        case IslandMode::TRIPLE:
            left_end = 0.32;
            right_start = 0.68;
            gaps = {{0.33, 0.9 * bay_half}, {0.67, 0.9 * bay_half}};
            if (nx > 0.42 && nx < 0.58) floor = 0.65;
            break;
        case IslandMode::ARCHIPELAGO:
            left_end = 0.28;
            right_start = 0.72;
            gaps = {{0.3, 0.09}, {0.5, bay_half}, {0.7, 0.09}};
            if ((nx > 0.36 && nx < 0.44) || (nx > 0.56 && nx < 0.64)) floor = 0.55;
            break;
        case IslandMode::CONTINENT:
            left_end = 0.18;
            right_start = 0.82;
            gaps = {{bay_center, 0.4 * bay_half}};
            floor = 0.7;
            break;
        case IslandMode::ASYMMETRIC:
            left_end = 0.46;
            right_start = 0.66;
            gaps = {{0.55, bay_half}};
            right_scale = 0.85;
            break;
        case IslandMode::HIGHLANDS:
            left_end = 0.38;
            right_start = 0.62;
            gaps = {{bay_center, 0.65 * bay_half}};
            floor = 0.45;
            break;
        case IslandMode::TWIN:
            gaps = {{bay_center, bay_half}};
            break;
    }

    double win = 0.0;
    if (nx < left_end) {
        // The sine is zero at both ends of the hump and highest halfway. For a default TWIN map,
        // nx = 0.21 gives t = 0.5 and a window of 0.75, the default shelf. The lower limit on the
        // divisor guards against a hump of almost no width.
        const double t = clampd(nx / std::max(0.08, left_end), 0.0, 1.0);
        win = det_sin(PI * t) * shelf;
    } else if (nx > right_start) {
        const double t = clampd((1.0 - nx) / std::max(0.08, 1.0 - right_start), 0.0, 1.0);
        win = det_sin(PI * t) * shelf * right_scale;
    } else {
        double penalty = 0.0;
        for (const Gap& g : gaps) {
            const double d = std::fabs(nx - g.c) / std::max(0.04, g.hw);
            // The strongest gap decides; overlapping gaps do not add up. The test also keeps the
            // base of the power positive. With default TWIN values at nx = 0.42, d is 0.5, the
            // penalty is 0.8 to the power 1.5, about 0.72, and 0.55 - 0.9 x 0.72 is below zero, so
            // the column is open water.
            if (d < 2.5) penalty = std::max(penalty, det_pow(1.0 - d / 2.5, 1.5));
        }
        const double boost = open_water_t > 0.74 ? 1.2 : 0.9;
        win = clampd(0.55 - penalty * boost, 0.0, 1.0);
        // The floor is applied after the gaps, so it limits how deep a bay may cut into the middle
        // of a mode that wants land there.
        if (floor >= 0.0) win = std::max(win, floor);
    }
    // Fades the outermost 4 percent linearly to zero, so land does not run into the side edges. At
    // nx = 0.02 the window is halved.
    if (nx < 0.04) win = win * nx / 0.04;
    else if (nx > 0.96) win = win * (1.0 - nx) / 0.04;
    return clampd(win, 0.0, 1.0);
}

// Computes density = (0.9 blob + 0.14 land noise) x shade, subtracts the cave cuts and marks land
// where the result exceeds the threshold. Most of the length is bounds that settle a cell without
// evaluating noise. The random draws, three seeds and then the blobs, are finished before the
// parallel part, so thread timing cannot alter them.
PixelTerrain::Mask PixelTerrain::_sample_organic_density(int w, int h, RandomNumberGenerator& rng) const {
    // Ties the noise to the width of the mask, so features keep their share of the map. At 1600
    // cells the factor is 1, at 1800 it is 0.89.
    const double freq_scale = 1600.0 / static_cast<double>(std::max(w, 1));
    const std::uint32_t land_seed = rng.randi();
    const std::uint32_t cave_seed = rng.randi();
    const std::uint32_t warp_seed = rng.randi();
    const FractalNoise land(land_seed, 0.006 * freq_scale, 3);
    const FractalNoise cave(cave_seed, 0.0085 * freq_scale, 3);
    const FractalNoise warp(warp_seed, 0.0075 * freq_scale, 2);

    const GenParams params = _gen_params();
    const double cave_amt = params.cave_amt;
    const double overhang_amt = params.overhang_amt;
    const double wave_amt = params.wave_amt;
    const double threshold = params.threshold;
    const bool arches = _layout_b("arches", true);

    const std::vector<LandBlob> blobs = _make_land_blobs(w, h, rng);

    // The noise stays within -1 and 1, so these are the largest shifts of a sample point in cells.
    // The default settings give 26 x 1 x 0.525 = 13.65 across and 20 down. The tile bounds below
    // rely on that.
    const double wx_scale = 26.0 * overhang_amt * wave_amt;
    const double wy_scale = 20.0 * overhang_amt;
    // The most the cave terms can take away (c = 1), in the order they are taken.
    const double cut1 = (1.0 - 0.64) * 0.7 * cave_amt;
    const double cut2 = (1.0 - 0.72) * 0.55 * overhang_amt;
    const double cut3 = (1.0 - 0.8) * 0.5 * cave_amt;
    // Lowers a density d by a cave share c. With both amounts at 1 and arches on, c = 0.9 takes
    // 0.182 + 0.099 + 0.05 = 0.331. The result never rises as c grows, and the early verdicts
    // depend on this: the largest share gives the lowest density.
    auto cave_cut = [&](double d, double c) {
        if (c > 0.64) {
            d = d - (c - 0.64) * 0.7 * cave_amt;
            if (c > 0.72) d = d - (c - 0.72) * 0.55 * overhang_amt;
            if (arches && c > 0.8) d = d - (c - 0.8) * 0.5 * cave_amt;
        }
        return d;
    };

    // The cave share c = (cave + 1) / 2 cuts nothing up to 0.64. The octaves are summed as
    // FractalNoise sums them (amplitudes 1, 0.5, 0.25 over a total of 1.75), and each noise lies
    // in [-1, 1]: after each octave the sum is known to within the amplitudes still to come.
    // When that range already decides the cell (land even under the largest share it allows,
    // air even under the smallest, or no cut at all) the remaining octaves are skipped.
    constexpr double NO_CUT_LIMIT = 0.28 * 1.75 - 1e-9;  // c > 0.64 needs the sum above 0.28 * 1.75
    // Margin for the comparisons in judge. A case closer to the threshold than this stays open and
    // is worked out further, so rounding cannot produce a wrong early verdict.
    constexpr double SURE = 1e-9;
    constexpr int CAVE_LAND = 1;
    constexpr int CAVE_AIR = 0;
    constexpr int CAVE_NO_CUT = 2;
    constexpr int CAVE_OPEN = -1;
    auto share_of = [](double sum) { return clampd((sum / 1.75 + 1.0) / 2.0, 0.0, 1.0); };
    // Here sum is the cave noise so far and rest is the weight of the octaves still to come. With
    // sum = -0.5 after the first octave, rest = 0.75 allows at most 0.25, below the limit of 0.49,
    // so no cut is possible. The arguments low and high bound the density before caves.
    auto judge = [&](double sum, double rest, double low, double high) {
        if (sum + rest < NO_CUT_LIMIT) return CAVE_NO_CUT;
        if (cave_cut(low, share_of(sum + rest) + SURE) > threshold + SURE) return CAVE_LAND;
        if (cave_cut(high, share_of(sum - rest) - SURE) <= threshold - SURE) return CAVE_AIR;
        return CAVE_OPEN;
    };
    const double cave_freq = cave.frequency;
    // The cell's verdict from the cave noise, or CAVE_OPEN with its share in `c`.
    auto cave_verdict = [&](double px, double py, double low, double high, double& c) {
        c = 0.0;
        double freq = cave_freq;
        double sum = 1.0 * FractalNoise::smooth_simplex_2d(cave.seed, px * freq, py * freq);
        int v = judge(sum, 0.75, low, high);
        // A cell without a cut is reported as open with c = 0, since the caves are settled but the
        // land noise is not. The caller then finishes the cell with a cut of zero.
        if (v != CAVE_OPEN) return v == CAVE_NO_CUT ? CAVE_OPEN : v;
        freq *= 2.0;
        sum += 0.5 * FractalNoise::smooth_simplex_2d(cave.seed + 1, px * freq, py * freq);
        v = judge(sum, 0.25, low, high);
        if (v != CAVE_OPEN) return v == CAVE_NO_CUT ? CAVE_OPEN : v;
        freq *= 2.0;
        sum += 0.25 * FractalNoise::smooth_simplex_2d(cave.seed + 2, px * freq, py * freq);
        c = share_of(sum);
        return CAVE_OPEN;
    };

    // The window depends only on the column, so it is computed once per column. Dividing by w - 1
    // puts the last column exactly at 1, and the lower limit of 1 avoids a division by zero.
    std::vector<double> window(static_cast<std::size_t>(w));
    const double nx_den = static_cast<double>(std::max(w - 1, 1));
    for (int x = 0; x < w; ++x) window[static_cast<std::size_t>(x)] = _island_x_window(x / nx_den);
    const double ny_den = static_cast<double>(std::max(h - 1, 1));

    // The work goes tile by tile. Every noise lies in [-1, 1], so a cell's warped point stays
    // within the scales of the cell; blobs that cannot come near a tile are left out of its
    // list, and a tile that no blob can lift above the threshold is air without any noise.
    // Every shortcut is a bound that holds bit for bit (rounding is monotonic) or with a
    // margin far above rounding, so the mask is the one the plain per-cell formula gives.
    constexpr int TILE = 16;
    constexpr double MARGIN = 1e-9;
    Mask mask(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), AIR);
    // The second warp sample of a cell is the first of the cell (40, 20) further on: each
    // sample is taken once and kept. A band of tiles reads rows from its own top to 36 below,
    // so the samples are kept in a ring of WARP_RING rows, each slot tagged with its row.
    constexpr int WARP_RING = 64;
    // The second sample of a cell lies 40 columns to the right, so a cached row must reach x = w +
    // 39. A band reads rows ty to ty + 35, and 36 neighbouring rows fall into 36 different slots
    // of the 64, so they do not evict each other.
    const int cache_w = w + 40;
    std::vector<double> log_w(blobs.size());
    for (std::size_t i = 0; i < blobs.size(); ++i) log_w[i] = det_log(blobs[i].w);
    // Each worker keeps its own samples and blob lists; a band of tiles writes only its rows.
    struct Scratch {
        std::vector<double> warp_cache;
        std::vector<int> warp_row;
        std::vector<const LandBlob*> near;
        std::vector<double> near_log_w, near_x, near_y, near_rx, near_ry, near_inv_rx, near_inv_ry, near_d2;
    };
    const int workers = _workers();
    // One entry per worker index, so the workers share no mutable state except the mask, where
    // their rows do not overlap.
    std::vector<Scratch> scratch(static_cast<std::size_t>(workers));
    auto band = [&](int band_index, int worker) {
        Scratch& sc = scratch[static_cast<std::size_t>(worker)];
        // A worker sets up its storage at its first band. Later bands reuse it, including warp
        // rows that are still in the ring.
        if (sc.warp_row.empty()) {
            sc.warp_cache.assign(static_cast<std::size_t>(cache_w) * WARP_RING, HUGE_VAL);
            sc.warp_row.assign(WARP_RING, -1);
            sc.near_d2.resize(blobs.size());
        }
        // Returns the warp noise at a cell, sampling it on first use. A slot tagged with another
        // row is wiped before reuse. HUGE_VAL marks a missing sample and cannot be mistaken for
        // one, because the noise stays within -1 and 1.
        auto warp_at = [&](int x, int y) {
            const int slot = y % WARP_RING;
            double* row = sc.warp_cache.data() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(cache_w);
            if (sc.warp_row[static_cast<std::size_t>(slot)] != y) {
                sc.warp_row[static_cast<std::size_t>(slot)] = y;
                std::fill(row, row + cache_w, HUGE_VAL);
            }
            double& v = row[x];
            if (v == HUGE_VAL) v = warp.get_noise_2d(static_cast<double>(x), static_cast<double>(y));
            return v;
        };
        std::vector<const LandBlob*>& near = sc.near;
        std::vector<double>& near_log_w = sc.near_log_w;
        std::vector<double>& near_x = sc.near_x;
        std::vector<double>& near_y = sc.near_y;
        std::vector<double>& near_rx = sc.near_rx;
        std::vector<double>& near_ry = sc.near_ry;
        std::vector<double>& near_inv_rx = sc.near_inv_rx;
        std::vector<double>& near_inv_ry = sc.near_inv_ry;
        std::vector<double>& near_d2 = sc.near_d2;
        const int ty = band_index * TILE;
        const int ty1 = std::min(h, ty + TILE);
        for (int tx = 0; tx < w; tx += TILE) {
            const int tx1 = std::min(w, tx + TILE);
            // The best shade among the tile's columns. It stays at -1 if no column reaches a
            // window of 0.04, and the tile is then skipped and keeps the air it was filled with.
            double shade_max = -1.0;
            for (int x = tx; x < tx1; ++x) {
                const double win = window[static_cast<std::size_t>(x)];
                if (win >= 0.04) shade_max = std::max(shade_max, 0.45 + 0.55 * win);
            }
            if (shade_max < 0.0) continue;
            // The box holds the points this tile can sample after warping: the tile widened by the
            // largest shift and one more cell for rounding.
            const double bx0 = tx - wx_scale - 1.0;
            const double bx1 = (tx1 - 1) + wx_scale + 1.0;
            const double by0 = ty - wy_scale - 1.0;
            const double by1 = (ty1 - 1) + wy_scale + 1.0;
            near.clear();
            near_log_w.clear();
            near_x.clear();
            near_y.clear();
            near_rx.clear();
            near_ry.clear();
            near_inv_rx.clear();
            near_inv_ry.clear();
            double blob_bound = 0.0;
            for (const LandBlob& b : blobs) {
                // Distance from the box to the blob's centre, in radii, and zero when the centre
                // lies within the box along this axis. It is the shortest distance a cell of the
                // tile can have, so the bounds made from it err on the side of keeping a blob.
                const double ox = std::max({0.0, bx0 - b.x, b.x - bx1}) / b.rx;
                const double oy = std::max({0.0, by0 - b.y, b.y - by1}) / b.ry;
                const double d2 = (ox * ox + oy * oy) * (1.0 - MARGIN);
                if (!(d2 < 5.5 + MARGIN)) continue;
                near.push_back(&b);
                // The blob is a reference into the vector, so the pointer difference is its index,
                // which is also its place in log_w.
                near_log_w.push_back(log_w[static_cast<std::size_t>(&b - blobs.data())]);
                near_x.push_back(b.x);
                near_y.push_back(b.y);
                near_rx.push_back(b.rx);
                near_ry.push_back(b.ry);
                near_inv_rx.push_back(1.0 / b.rx);
                near_inv_ry.push_back(1.0 / b.ry);
                blob_bound = std::max(blob_bound, det_exp(-0.7 * d2) * b.w * (1.0 + MARGIN));
            }
            // The tile is air if the strongest blob, full land noise and best shade together still
            // fail. A bound of 0.2 at shade 1 gives 0.18 + 0.14 = 0.32, under 0.39. The factors
            // 0.9 and 0.14 must match the density formula further down.
            if ((0.9 * blob_bound + 0.14) * shade_max * (1.0 + MARGIN) <= threshold - MARGIN) continue;

            for (int y = ty; y < ty1; ++y) {
                const double ny = y / ny_den;
                // The top 5 percent and the bottom 8 percent of the rows stay air. On 450 rows
                // that clears rows 0 to 22 and 414 to 449.
                if (ny < 0.05 || ny > 0.92) continue;
                const double yd = static_cast<double>(y);
                std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
                for (int x = tx; x < tx1; ++x) {
                    const double win = window[static_cast<std::size_t>(x)];
                    if (win < 0.04) continue;
                    const double xd = static_cast<double>(x);
                    // The sideways and downward shifts come from two different places in the warp
                    // noise. One shared sample would push cells along a single diagonal.
                    const double wx = xd + warp_at(x, y) * wx_scale;
                    const double wy = yd + warp_at(x + 40, y + 20) * wy_scale;

                    // The largest w e^(-0.7 d2) is the blob with the largest ln w - 0.7 d2; only
                    // blobs within a hair of that score can round to the largest value. The
                    // scores are first found with reciprocal radii, good to a few units in the
                    // last place; the blobs that come near the best, or near the reach of 5.5,
                    // are then measured exactly as the formula reads.
                    constexpr double D2_SLACK = 1e-9;
                    const std::size_t count = near.size();
                    const double* nxs = near_x.data();
                    const double* nys = near_y.data();
                    const double* nirx = near_inv_rx.data();
                    const double* niry = near_inv_ry.data();
                    const double* nlw = near_log_w.data();
                    double* d2s = near_d2.data();
                    // Only blobs clearly within the reach of 5.5 raise this score. If none does,
                    // it stays at minus infinity and every blob near the reach is measured exactly
                    // below.
                    double sure_best = -HUGE_VAL;
                    for (std::size_t i = 0; i < count; ++i) {
                        const double dx = (wx - nxs[i]) * nirx[i];
                        const double dy = (wy - nys[i]) * niry[i];
                        const double d2 = dx * dx + dy * dy;
                        d2s[i] = d2;
                        if (d2 < 5.5 - D2_SLACK) sure_best = std::max(sure_best, nlw[i] - 0.7 * d2);
                    }
                    const double least_score = sure_best - 1e-6 - D2_SLACK;
                    double blob = 0.0;
                    for (std::size_t i = 0; i < count; ++i) {
                        if (!(d2s[i] < 5.5 + D2_SLACK) || nlw[i] - 0.7 * d2s[i] < least_score) continue;
                        // Divides by the radius, unlike the scan above, which multiplies by the
                        // reciprocal. The two can differ in the last bits, and only this form may
                        // decide the value that enters the density.
                        const double dx = (wx - nxs[i]) / near_rx[i];
                        const double dy = (wy - nys[i]) / near_ry[i];
                        const double d2 = dx * dx + dy * dy;
                        if (!(d2 < 5.5)) continue;
                        const double v = det_exp(-0.7 * d2) * near[i]->w;
                        if (v > blob) blob = v;
                    }

                    // The land noise term lies in [0, 0.14]: bound the density both ways.
                    const double shade = 0.45 + 0.55 * win;
                    // The density with land noise at its maximum. Caves only lower it, so a cell
                    // that fails here is air without further work.
                    const double high = (0.9 * blob + 0.14 * 1.0) * shade;
                    if (high <= threshold) continue;
                    const double low = (0.9 * blob + 0.14 * 0.0) * shade;
                    // The density with no land noise and the deepest cave, subtracted in the same
                    // order as cave_cut so that rounding agrees. If this still passes, the cell is
                    // land whatever the noise says.
                    double low_cut = (low - cut1) - cut2;
                    if (arches) low_cut = low_cut - cut3;
                    if (low_cut > threshold) {
                        row[x] = LAND;
                        continue;
                    }
                    double c = 0.0;
                    const int verdict = cave_verdict(0.85 * wx, 0.85 * wy, low, high, c);
                    if (verdict == CAVE_AIR) continue;
                    if (verdict == CAVE_LAND) {
                        row[x] = LAND;
                        continue;
                    }
                    // The cave share is exact by now, so the two ends of the land noise are tried
                    // again. The last noise is sampled only if one end gives air and the other
                    // land.
                    if (cave_cut(high, c) <= threshold) continue;
                    if (cave_cut(low, c) > threshold) {
                        row[x] = LAND;
                        continue;
                    }
                    // The noise is moved from -1 to 1 into 0 to 1, which keeps this term within
                    // the 0 to 0.14 assumed by the bounds above.
                    const double density = (0.9 * blob + 0.14 * (land.get_noise_2d(wx, wy) * 0.5 + 0.5)) * shade;
                    if (cave_cut(density, c) > threshold) row[x] = LAND;
                }
            }
        }
    };
    // Rounds the band count up so that a partial last band is included: 450 rows need 29 bands of
    // 16.
    parallel_for((h + TILE - 1) / TILE, workers, band);
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Mask shaping

PixelTerrain::Mask PixelTerrain::_morph_mask(int w, int h, const Mask& mask, bool dilate, int min_n, int workers) {
    // Starts from a copy, so the outermost rows and columns keep their input values; the loops
    // handle only cells with a full 3 x 3 block. The block counts its own centre. Growing leaves
    // existing land alone and shrinking adds none, so the two directions cannot undo each other
    // within one call.
    Mask out = mask;
    if (w < 3 || h < 3) return out;
    // Cells are 0 or 1: a block counts at most 9.
    if (min_n > 9) {
        if (!dilate) {
            for (int y = 1; y < h - 1; ++y) {
                std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
                std::fill(o + 1, o + w - 1, AIR);
            }
        }
        return out;
    }
    // Eight cells at a time in one 64-bit word: a byte never exceeds 9 and the comparison
    // below adds at most 128, so no byte carries into the next.
    const int need = std::max(min_n, 0);
    const std::uint64_t ones = 0x0101010101010101ull;
    // Adding 128 - need sets the top bit of a lane exactly when its count reaches need. For need =
    // 3 the addend is 125: a count of 2 gives 127, a count of 3 gives 128.
    const std::uint64_t bias = ones * static_cast<std::uint64_t>(128 - need);
    const std::size_t sw = static_cast<std::size_t>(w);
    // Each output row reads only the input: bands of rows go to the workers.
    constexpr int BAND = 32;
    std::vector<std::vector<std::uint8_t>> cols(static_cast<std::size_t>(std::max(workers, 1)));
    parallel_for((h - 2 + BAND - 1) / BAND, workers, [&](int band, int worker) {
        std::vector<std::uint8_t>& col = cols[static_cast<std::size_t>(worker)];
        col.resize(sw);
        std::uint8_t* c = col.data();
        const int y_end = std::min(h - 1, 1 + (band + 1) * BAND);
        for (int y = 1 + band * BAND; y < y_end; ++y) {
            const std::uint8_t* up = mask.data() + static_cast<std::size_t>(y - 1) * sw;
            const std::uint8_t* mid = up + sw;
            const std::uint8_t* down = mid + sw;
            std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * sw;
            int x = 0;
            // Adds three rows column by column across the full width. The next loop adds three
            // neighbouring columns, so it also needs the sums of the two border columns.
            for (; x + 8 <= w; x += 8) store_word(c + x, load_word(up + x) + load_word(mid + x) + load_word(down + x));
            for (; x < w; ++x) c[x] = static_cast<std::uint8_t>(up[x] + mid[x] + down[x]);
            x = 1;
            for (; x + 8 <= w - 1; x += 8) {
                // Three loads shifted by one cell line up left, middle and right column sums in
                // the same lane, which yields the 3 x 3 count for eight cells at once. The scalar
                // loop below applies the same rule to the rest of the row and has to stay in step
                // with it.
                const std::uint64_t n = load_word(c + x - 1) + load_word(c + x) + load_word(c + x + 1);
                const std::uint64_t enough = ((n + bias) >> 7) & ones;
                const std::uint64_t here = load_word(mid + x);
                store_word(o + x, dilate ? (here | enough) : (here & enough));
            }
            for (; x < w - 1; ++x) {
                const int n = c[x - 1] + c[x] + c[x + 1];
                const std::uint8_t enough = n >= need ? 1 : 0;
                o[x] = static_cast<std::uint8_t>(dilate ? (mid[x] | enough) : (mid[x] & enough));
            }
        }
    });
    return out;
}

// Each attempt picks a centre, cuts a rounded hole and may add a side tunnel. Attempts can end
// early and skip their remaining draws, so the sequence of random numbers depends on the land
// found so far, and any change to the earlier shaping moves the later caves.
void PixelTerrain::_punch_round_caves(Mask& mask, int w, int h, RandomNumberGenerator& rng) const {
    const GenParams params = _gen_params();
    const int attempts = params.cave_attempts;
    const double mouth_threshold = params.mouth_threshold;
    const std::size_t sw = static_cast<std::size_t>(w);
    auto at = [&](int x, int y) -> std::uint8_t& { return mask[static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(x)]; };

    std::vector<double> px;
    std::vector<double> py;
    for (int a = 0; a < attempts; ++a) {
        int cx = rng.randi_range(floor_i(0.08 * w), floor_i(0.92 * w));
        if (_island_x_window(cx / static_cast<double>(std::max(w - 1, 1))) < 0.25) continue;
        int cy = rng.randi_range(floor_i(0.2 * h), floor_i(0.62 * h));
        // A centre in air would cut little, so up to 14 nearby points are tried. They are measured
        // from the original centre, not from the last try, and the attempt is dropped if none is
        // land. The clamps keep a new centre 8 cells from the edges.
        if (!at(cx, cy)) {
            bool found = false;
            for (int t = 0; t < 14; ++t) {
                const int tx = clampi(cx + rng.randi_range(-34, 34), 8, w - 9);
                const int ty = clampi(cy + rng.randi_range(-18, 22), 8, h - 9);
                if (at(tx, ty)) {
                    cx = tx;
                    cy = ty;
                    found = true;
                    break;
                }
            }
            if (!found) continue;
        }
        const int rx = rng.randi_range(floor_i(0.028 * w), floor_i(0.065 * w));
        const int ry = rng.randi_range(floor_i(0.04 * h), floor_i(0.09 * h));

        const double rxd = static_cast<double>(std::max(1, rx));
        const double ryd = static_cast<double>(std::max(1, ry));
        // Clips the hole to the inside of the mask, so the outermost cells are not cut.
        const int x0 = std::max(1, cx - rx);
        const int x1 = std::min(w - 2, cx + rx);
        const int y0 = std::max(1, cy - ry);
        const int y1 = std::min(h - 2, cy + ry);
        if (x0 <= x1 && y0 <= y1) {
            px.resize(static_cast<std::size_t>(x1 - x0 + 1));
            py.resize(static_cast<std::size_t>(y1 - y0 + 1));
            // The powers are computed once per column and row rather than per cell. An exponent of
            // 2.3 instead of 2 makes the hole slightly squarer than an ellipse.
            for (int x = x0; x <= x1; ++x) px[static_cast<std::size_t>(x - x0)] = det_pow(std::fabs((x - cx) / rxd), 2.3);
            for (int y = y0; y <= y1; ++y) py[static_cast<std::size_t>(y - y0)] = det_pow(std::fabs((y - cy) / ryd), 2.3);
            for (int y = y0; y <= y1; ++y) {
                const double vy = py[static_cast<std::size_t>(y - y0)];
                for (int x = x0; x <= x1; ++x) {
                    if (px[static_cast<std::size_t>(x - x0)] + vy <= 1.0) at(x, y) = AIR;
                }
            }
        }

        if (!(rng.randf() > mouth_threshold)) continue;
        const int half = std::max(3, ry / 2);
        // The tunnel starts at the cave's centre, so a length between rx and rx + 18 ends between
        // the cave's side and 18 cells past it. It opens the cave only if the land ends within
        // that distance.
        const int length = rng.randi_range(rx, rx + 18);
        // The first choice points toward the middle of the map, and half of the time it is
        // reversed.
        int dir = cx > w / 2 ? -1 : 1;
        if (rng.randf() < 0.5) dir = -dir;
        for (int s = 0; s < length; ++s) {
            const double t = s / static_cast<double>(std::max(1, length));
            // The tunnel narrows toward its end but keeps a half-height of at least 2. Starting at
            // 10, it is 8 halfway along (8.25 rounded) and approaches 6.5.
            const int k = std::max(2, nearest(half * (1.0 - 0.35 * t)));
            const int c = clampi(cx + s * dir, 1, w - 2);
            for (int row = cy - k; row <= cy + k; ++row) at(c, clampi(row, 1, h - 2)) = AIR;
            // Cuts the next column too, one cell less high above and below. Later steps widen that
            // column; after the last step it remains as a rounded end.
            const int c2 = c + dir;
            if (c2 >= 1 && c2 <= w - 2) {
                for (int off = -(k - 1); off <= k - 1; ++off) at(c2, clampi(cy + off, 1, h - 2)) = AIR;
            }
        }
    }
}

// Tries to join pockets by cutting short bent tubes. A link must start in air, otherwise it is
// given up before its other draws; its end may lie anywhere within 48 columns and 28 rows, so a
// tube can also end in solid land.
void PixelTerrain::_link_nearby_pockets(Mask& mask, int w, int h, RandomNumberGenerator& rng) const {
    const int links = _gen_params().pocket_links;
    const std::size_t sw = static_cast<std::size_t>(w);
    for (int l = 0; l < links; ++l) {
        const int ax = rng.randi_range(floor_i(0.1 * w), floor_i(0.9 * w));
        const int ay = rng.randi_range(floor_i(0.22 * h), floor_i(0.58 * h));
        if (mask[static_cast<std::size_t>(ay) * sw + static_cast<std::size_t>(ax)]) continue;
        const int bx = clampi(ax + rng.randi_range(-48, 48), 6, w - 7);
        const int by = clampi(ay + rng.randi_range(-28, 28), 6, h - 7);
        const int r = rng.randi_range(2, 4);
        const double ddx = static_cast<double>(bx - ax);
        const double ddy = static_cast<double>(by - ay);
        // About one disc per 3 cells of distance, and at least 6 steps. The longest link is about
        // 56 cells and takes 18 steps, so discs 5 or more cells wide overlap into one passage.
        const int steps = std::max(6, floor_i(std::sqrt(ddx * ddx + ddy * ddy) / 3.0));
        for (int s = 0; s <= steps; ++s) {
            const double t = s / static_cast<double>(steps);
            const int x = floor_i(ax + ddx * t);
            const int y = floor_i(ay + ddy * t + 1.5 * det_sin(2.0 * PI * t));
            for (int oy = -r; oy <= r; ++oy) {
                for (int ox = -r; ox <= r; ++ox) {
                    // The extra 1 fills out the small discs: at r = 2 the cell (2, 1) with 5 is
                    // cut, while the corner (2, 2) with 8 is not.
                    if (ox * ox + oy * oy > r * r + 1) continue;
                    const int cx = clampi(x + ox, 1, w - 2);
                    const int cy = clampi(y + oy, 1, h - 2);
                    mask[static_cast<std::size_t>(cy) * sw + static_cast<std::size_t>(cx)] = AIR;
                }
            }
        }
    }
}

// Finds air that cannot be reached from the border, then tries to dig each such region a way out
// and fills it with land if that fails. Reach is by the four direct neighbours, so air that
// touches only at a corner counts as separate.
void PixelTerrain::_open_sealed_voids(Mask& mask, int w, int h) {
    if (w < 1 || h < 1) return;
    // 0: not yet seen, 1: exterior air as found at the start, 2: handled.
    constexpr std::uint8_t UNSEEN = 0;
    constexpr std::uint8_t EXTERIOR = 1;
    constexpr std::uint8_t HANDLED = 2;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::uint8_t> state(n, UNSEEN);
    // Every cell is pushed at most once per flood, so a stack of n entries never overflows.
    std::vector<std::int32_t> stack_cells(n);
    std::size_t stack_size = 0;
    auto push = [&](std::int32_t i) { stack_cells[stack_size++] = i; };
    auto pop = [&]() { return stack_cells[--stack_size]; };

    // Marks a cell when it is pushed, not when it is popped. This is what limits a cell to one
    // push and keeps the fixed stack large enough; it also makes it harmless to offer the corner
    // cells twice.
    auto seed_exterior = [&](std::size_t i) {
        if (!mask[i] && state[i] == UNSEEN) {
            state[i] = EXTERIOR;
            push(static_cast<std::int32_t>(i));
        }
    };
    const std::size_t sw = static_cast<std::size_t>(w);
    for (int x = 0; x < w; ++x) {
        seed_exterior(static_cast<std::size_t>(x));
        seed_exterior(static_cast<std::size_t>(h - 1) * sw + static_cast<std::size_t>(x));
    }
    for (int y = 0; y < h; ++y) {
        seed_exterior(static_cast<std::size_t>(y) * sw);
        seed_exterior(static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(w - 1));
    }
    while (stack_size > 0) {
        const std::int32_t c = pop();
        const int x = c % w;
        const int y = c / w;
        const std::size_t i = static_cast<std::size_t>(c);
        if (x + 1 < w) seed_exterior(i + 1);
        if (x > 0) seed_exterior(i - 1);
        if (y + 1 < h) seed_exterior(i + sw);
        if (y > 0) seed_exterior(i - sw);
    }

    std::vector<std::int32_t> region;
    for (std::size_t start = 0; start < n; ++start) {
        if (mask[start] || state[start] != UNSEEN) continue;
        region.clear();
        state[start] = HANDLED;
        push(static_cast<std::int32_t>(start));
        while (stack_size > 0) {
            const std::int32_t c = pop();
            region.push_back(c);
            const int x = c % w;
            const int y = c / w;
            auto visit = [&](std::int32_t i) {
                if (!mask[static_cast<std::size_t>(i)] && state[static_cast<std::size_t>(i)] == UNSEEN) {
                    state[static_cast<std::size_t>(i)] = HANDLED;
                    push(i);
                }
            };
            if (x + 1 < w) visit(c + 1);
            if (x > 0) visit(c - 1);
            if (y + 1 < h) visit(c + w);
            if (y > 0) visit(c - w);
        }

        bool opened = false;
        if (region.size() >= 10) {
            // The middle entry of the visiting order: a cell that surely belongs to the region,
            // though not its geometric centre. The tunnel starts at its row.
            const std::int32_t pivot = region[region.size() / 2];
            const int px = pivot % w;
            const int py = pivot / w;
            for (int dir : {-1, 1}) {
                for (int s = 1; s <= 33 && !opened; ++s) {
                    const int c = px + s * dir;
                    // A tunnel stops before the outer two columns; that direction is then given up
                    // and the other one is tried.
                    if (c <= 1 || c >= w - 2) break;
                    // The first seven columns are cut 7 cells high and the rest 5.
                    const int k = s < 8 ? 3 : 2;
                    for (int row = py - k; row <= py + k; ++row) {
                        const int r = clampi(row, 1, h - 2);
                        const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c);
                        mask[i] = AIR;
                        // Land that was just cut has not been seen yet. Without this mark the
                        // outer scan would later take it for a sealed void of its own and could
                        // fill it again.
                        if (state[i] == UNSEEN) state[i] = HANDLED;
                    }
                    // Only air that was open at the start counts as a way out. The state is
                    // compared and not the mask, because the cell has just been cut and would look
                    // like air in either case.
                    if (state[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c)] == EXTERIOR) {
                        opened = true;
                    }
                }
                if (opened) break;
            }
        }
        if (!opened) {
            for (std::int32_t c : region) mask[static_cast<std::size_t>(c)] = LAND;
        }
    }
}

// Works in two steps on the mask in place: upright land one cell wide becomes air, then narrow
// upright shafts become land. A run counts only from min_run rows on, and max_width limits how
// wide a shaft may be. Masks under 5 cells a side are left alone.
void PixelTerrain::_strip_vertical_streaks(Mask& mask, int w, int h, int max_width, int min_run) {
    if (w < 5 || h < 5) return;
    const std::size_t sw = static_cast<std::size_t>(w);
    auto m = [&](int x, int y) -> std::uint8_t& { return mask[static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(x)]; };

    // Which columns can hold what a pass looks for, found row by row eight cells a word: the
    // passes below then walk only those columns, and those next to a change they made.
    std::vector<std::uint8_t> may_spike(sw, 0);
    for (int y = 1; y <= h - 2; ++y) {
        const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * sw;
        int x = 1;
        for (; x + 8 <= w - 1; x += 8) {
            // A lane is 1 where land has air on both sides. The loads reach one cell to either
            // side, which is why the loop starts at 1 and stops while x + 8 is at most w - 1.
            const std::uint64_t lone = load_word(row + x) & ~load_word(row + x - 1) & ~load_word(row + x + 1);
            if (lone) store_word(may_spike.data() + x, load_word(may_spike.data() + x) | lone);
        }
        for (; x <= w - 2; ++x) may_spike[static_cast<std::size_t>(x)] |= row[x] && !row[x - 1] && !row[x + 1];
    }

    // Spikes: lone columns of land. A column without lone cells gains some only where the
    // column left of it lost land.
    bool cleared_left = false;
    for (int x = 1; x <= w - 2; ++x) {
        const bool look = may_spike[static_cast<std::size_t>(x)] || cleared_left;
        cleared_left = false;
        if (!look) continue;
        int y = 1;
        while (y <= h - 2) {
            auto isolated = [&](int yy) { return m(x, yy) && !m(x - 1, yy) && !m(x + 1, yy); };
            if (!isolated(y)) {
                ++y;
                continue;
            }
            const int start = y;
            while (y <= h - 2 && isolated(y)) ++y;
            if (y - start >= min_run) {
                for (int r = start; r < y; ++r) m(x, r) = AIR;
                cleared_left = true;
            }
        }
    }

    // Slits: narrow shafts of air between walls. A slit needs at least floor(0.55 min_run)
    // walled rows; a column with fewer gains more only where a fill changed it or its left
    // neighbour.
    const int least_walled = floor_i(0.55 * min_run);
    std::vector<int> walled_in_column(sw, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * sw;
        auto count = [&](int x) { walled_in_column[static_cast<std::size_t>(x)] += !row[x] && row[x - 1] && row[x + 1]; };
        int x = 1;
        for (; x + 8 <= w - 1; x += 8) {
            const std::uint64_t walled = ~load_word(row + x) & load_word(row + x - 1) & load_word(row + x + 1);
            if (!walled) continue;
            for (int k = x; k < x + 8; ++k) count(k);
        }
        for (; x <= w - 2; ++x) count(x);
    }
    std::vector<std::uint8_t> filled(sw, 0);
    for (int x = 1; x <= w - 2; ++x) {
        // Looking at the left neighbour matters because filling a column makes new walls for the
        // next one. For min_run = 10 a column needs 5 walled rows to be worth a walk.
        if (walled_in_column[static_cast<std::size_t>(x)] < least_walled && !filled[static_cast<std::size_t>(x - 1)] &&
            !filled[static_cast<std::size_t>(x)]) {
            continue;
        }
        int y = 0;
        while (y < h) {
            if (m(x, y)) {
                ++y;
                continue;
            }
            const int start = y;
            while (y < h && !m(x, y)) ++y;
            const int end = y;
            const int len = end - start;
            if (len < min_run) continue;
            int walled = 0;
            for (int r = start; r < end; ++r) walled += (m(x - 1, r) && m(x + 1, r)) ? 1 : 0;
            // About half of the shaft's rows must have land on both sides. A shaft of 30 rows
            // needs 16 (16.5 rounded down), so an open side with a few ledges is not taken for a
            // slit.
            if (walled < floor_i(0.55 * len)) continue;

            const int mid = (start + end) / 2;
            int xr = x;
            int width = 1;
            // Widens the slit to the right, judging by its middle row. With max_width = 2, two air
            // columns with land beyond give a width of 2, while three air columns leave it at 1.
            while (width < max_width && xr < w - 2 && !m(xr + 1, mid)) {
                if (!m(xr + 2, mid) && width + 1 >= max_width) break;
                const int step = std::max(1, len / 4);
                bool land_beyond = false;
                // Samples the column beyond at steps of about a quarter of the length. The slit
                // grows only if some sample finds land there.
                for (int r = start; r < end && !land_beyond; r += step) land_beyond = m(xr + 2, r) != 0;
                if (!land_beyond) break;
                ++xr;
                ++width;
            }
            for (int c = x; c <= xr; ++c) {
                for (int r = start; r < end; ++r) {
                    if (m(c, r)) continue;
                    // Fills a cell when it has land to its left or right. The columns go left to
                    // right and change the mask as they go, so a filled first column is the land
                    // that lets the second one fill.
                    if (m(std::max(0, c - 1), r) || m(std::min(w - 1, c + 1), r)) {
                        m(c, r) = LAND;
                        filled[static_cast<std::size_t>(c)] = 1;
                    }
                }
            }
        }
    }
}

// Removes upright runs of land with fewer than min_thick rows, in place. With a limit of 5, land
// in rows 10 to 13 goes and land in rows 10 to 14 stays. A run cut off by the top or bottom edge
// is measured by the rows it has inside the mask.
void PixelTerrain::_strip_thin_mask_runs(Mask& mask, int w, int h, int min_thick, int workers) {
    // Row by row, with the open run of every column, so the walk follows memory. Columns never
    // touch each other: bands of them go to the workers.
    const std::size_t sw = static_cast<std::size_t>(w);
    constexpr int BAND = 256;
    parallel_for((w + BAND - 1) / BAND, workers, [&](int band, int) {
        const int x0 = band * BAND;
        const int x1 = std::min(w, x0 + BAND);
        const std::size_t bw = static_cast<std::size_t>(x1 - x0);
        // The row where a column's current run began, or -1 when no run is open. Closing a run
        // resets it to -1, whether or not the run was cleared.
        std::vector<int> run_start(bw, -1);
        auto close_run = [&](int x, int end) {
            const int start = run_start[static_cast<std::size_t>(x - x0)];
            if (start >= 0 && end - start < min_thick) {
                for (int r = start; r < end; ++r) mask[static_cast<std::size_t>(r) * sw + static_cast<std::size_t>(x)] = AIR;
            }
            run_start[static_cast<std::size_t>(x - x0)] = -1;
        };
        auto step = [&](int x, int y, std::uint8_t cell) {
            int& open = run_start[static_cast<std::size_t>(x - x0)];
            if (cell) {
                if (open < 0) open = y;
            } else if (open >= 0) {
                close_run(x, y);
            }
        };
        // A run opens or closes only where a cell differs from the one above it as it was read
        // (closing clears rows above, never the row at hand): eight equal cells are skipped at once.
        std::vector<std::uint8_t> above(bw, AIR);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * sw;
            int x = x0;
            for (; x + 8 <= x1; x += 8) {
                if (load_word(row + x) == load_word(above.data() + (x - x0))) continue;
                for (int k = x; k < x + 8; ++k) step(k, y, row[k]);
            }
            for (; x < x1; ++x) step(x, y, row[x]);
            // A copy rather than a pointer to the previous row, because closing a run erases that
            // row in the mask. Comparing with the erased cells would hide where runs begin and
            // end.
            std::memcpy(above.data(), row + x0, bw);
        }
        // Runs that reach the last row have no air below to close them, so they are closed here
        // with h as their end.
        for (int x = x0; x < x1; ++x) {
            if (run_start[static_cast<std::size_t>(x - x0)] >= 0) close_run(x, h);
        }
    });
}

// Collects connected land by its four direct neighbours and drops the small pieces. A piece that
// touches the border needs only half the size: a limit of 70 becomes 35 there. Reading from mask
// and writing to out keeps the flood independent of what has been dropped.
PixelTerrain::Mask PixelTerrain::_cull_mask_islands(int w, int h, const Mask& mask, int min_pixels) {
    Mask out = mask;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::uint8_t> seen(n, 0);
    std::vector<std::int32_t> stack;
    std::vector<std::int32_t> comp;
    const int border_min = floor_i(0.5 * min_pixels);
    for (std::size_t start = 0; start < n; ++start) {
        if (!mask[start] || seen[start]) continue;
        comp.clear();
        bool border = false;
        seen[start] = 1;
        stack.push_back(static_cast<std::int32_t>(start));
        while (!stack.empty()) {
            const std::int32_t c = stack.back();
            stack.pop_back();
            comp.push_back(c);
            const int x = c % w;
            const int y = c / w;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) border = true;
            auto visit = [&](std::int32_t i) {
                if (mask[static_cast<std::size_t>(i)] && !seen[static_cast<std::size_t>(i)]) {
                    seen[static_cast<std::size_t>(i)] = 1;
                    stack.push_back(i);
                }
            };
            if (x + 1 < w) visit(c + 1);
            if (x > 0) visit(c - 1);
            if (y + 1 < h) visit(c + w);
            if (y > 0) visit(c - w);
        }
        const int size = static_cast<int>(comp.size());
        const bool keep = size >= min_pixels || (border && size >= border_min);
        if (!keep) {
            for (std::int32_t c : comp) out[static_cast<std::size_t>(c)] = AIR;
        }
    }
    return out;
}

PixelTerrain::Mask PixelTerrain::_upscale_mask(const Mask& coarse, int mw, int mh, int width, int height,
                                               int workers) {
    Mask full(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), AIR);
    if (mw < 1 || mh < 1 || width < 1 || height < 1) return full;
    std::vector<int> xs(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        // The product is taken in 64 bits because x times mw can exceed an int on wide maps. Going
        // from 1800 to 3600 columns, x = 3599 reads column 1799, and the upper limit keeps the
        // index within the coarse row.
        xs[static_cast<std::size_t>(x)] = static_cast<int>(std::min<std::int64_t>(
            mw - 1, static_cast<std::int64_t>(x) * mw / width));
    }
    constexpr int BAND = 64;
    parallel_for((height + BAND - 1) / BAND, workers, [&](int band, int) {
        for (int y = band * BAND; y < std::min(height, (band + 1) * BAND); ++y) {
            const int cy = static_cast<int>(std::min<std::int64_t>(mh - 1, static_cast<std::int64_t>(y) * mh / height));
            const std::uint8_t* src = coarse.data() + static_cast<std::size_t>(cy) * static_cast<std::size_t>(mw);
            std::uint8_t* dst = full.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            for (int x = 0; x < width; ++x) dst[x] = src[xs[static_cast<std::size_t>(x)]];
        }
    });
    return full;
}

// ---------------------------------------------------------------------------------------------
// Painting and playability

Color PixelTerrain::_tint_color(const Color& c, bool is_grass) const {
    const Color& t = is_grass ? grass_tint : dirt_tint;
    // A white tint returns the colour untouched. Otherwise the channels are multiplied and
    // clamped, and the alpha passes through, so a tint cannot change what is solid.
    if (t.r == 1.0 && t.g == 1.0 && t.b == 1.0) return c;
    return {clampd(c.r * t.r, 0.0, 1.0), clampd(c.g * t.g, 0.0, 1.0), clampd(c.b * t.b, 0.0, 1.0), c.a};
}

// During generation this returns the shared mask, and a caller's writes then reach the later
// passes. At other times it scans the image into own and returns that, so own must outlive the
// reference. The size check matters because the shared mask has the full image width as its
// stride. The image must exist.
std::vector<std::uint8_t>& PixelTerrain::_solidity(int w, int h, std::vector<std::uint8_t>& own) const {
    if (_gen_solidity && w == width() && h == height() &&
        _gen_solidity->size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        return *_gen_solidity;
    }
    own = solidity_of(*image, w, h);
    return own;
}

// Paints the land cells and leaves the others as they were in the image. The mask is read with the
// given width as its stride even when the image is smaller, and a mask with too few cells is
// refused.
void PixelTerrain::_paint_mask_to_image(int width, int height, const Mask& mask) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    if (w < 1 || h < 1 || mask.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
    const Color dirt = _tint_color(DIRT, false);
    const Color deep = _tint_color(DEEP_DIRT, false);
    const Rgba8 shallow_px = bytes_of(dirt);
    const Rgba8 middle_px = bytes_of(dirt.lerp(deep, 0.5));
    const Rgba8 deep_px = bytes_of(deep);

    std::uint8_t* data = image->data();
    const std::size_t iw = static_cast<std::size_t>(image->width());
    std::vector<int> depth(static_cast<std::size_t>(w), 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < w; ++x) {
            int& d = depth[static_cast<std::size_t>(x)];
            // Counts the land rows down to this one and restarts under air, so soil below a cave
            // is shallow again. The cap of 36 lies past the last colour step at 24.
            d = row[x] ? std::min(d + 1, 36) : 0;
        }
        std::uint8_t* out = data + static_cast<std::size_t>(y) * iw * 4;
        int x = 0;
        while (x < w) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < w && row[x]) ++x;
            // One depth, taken at the middle of a horizontal run, colours the entire run: 1 to 11
            // is shallow, 12 to 23 mixed, 24 and more deep. The layers are therefore level streaks
            // and do not follow the outline of each column.
            const int d = depth[static_cast<std::size_t>((x0 + x - 1) / 2)];
            const Rgba8 c = d < 12 ? shallow_px : (d < 24 ? middle_px : deep_px);
            for (int i = x0; i < x; ++i) put_px(out + static_cast<std::size_t>(i) * 4, c);
        }
    }
}

// Removes pixels with little land around them, within a rectangle whose corners are included and
// clamped to the image. A pass first collects what it will clear and then clears it, so the
// outcome does not depend on the order of the walk.
void PixelTerrain::_scrub_loose_pixels(int x0, int y0, int x1, int y1, int passes) {
    if (!has_image() || passes < 1) return;
    const int iw = width();
    const int ih = height();
    x0 = clampi(x0, 0, iw - 1);
    x1 = clampi(x1, 0, iw - 1);
    y0 = clampi(y0, 0, ih - 1);
    y1 = clampi(y1, 0, ih - 1);
    if (x1 < x0 || y1 < y0) return;

    // Solidity of the rectangle with a one-pixel frame: the image where it exists, air beyond.
    std::vector<std::uint8_t>* known =
        _gen_solidity && _gen_solidity->size() == static_cast<std::size_t>(iw) * static_cast<std::size_t>(ih)
            ? _gen_solidity
            : nullptr;
    // The two corners are inclusive, which accounts for one, and the frame adds one on each side:
    // 3 in all. Thanks to the frame, the 3 x 3 sums need no bounds checks.
    const int bw = x1 - x0 + 3;
    const int bh = y1 - y0 + 3;
    std::vector<std::uint8_t> sol(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh), 0);
    for (int by = 0; by < bh; ++by) {
        const int y = y0 - 1 + by;
        if (y < 0 || y >= ih) continue;
        const int xa = std::max(0, x0 - 1);
        const int xb = std::min(iw - 1, x1 + 1);
        std::uint8_t* out = sol.data() + static_cast<std::size_t>(by) * static_cast<std::size_t>(bw) +
                            static_cast<std::size_t>(xa - (x0 - 1));
        if (known) {
            std::memcpy(out, known->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) + static_cast<std::size_t>(xa),
                        static_cast<std::size_t>(xb - xa + 1));
            continue;
        }
        const std::uint8_t* alpha = image->data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) +
                                                     static_cast<std::size_t>(xa)) * 4 + 3;
        for (int x = xa; x <= xb; ++x, alpha += 4) *out++ = *alpha >= SOLID_ALPHA ? 1 : 0;
    }
    std::uint8_t* data = image->data();
    // Counts the eight neighbours without the pixel itself. The index must lie inside the frame,
    // or the offsets would leave the buffer.
    auto neighbours = [&](std::int32_t i) {
        const std::uint8_t* c = sol.data() + i;
        return c[-bw - 1] + c[-bw] + c[-bw + 1] + c[-1] + c[1] + c[bw - 1] + c[bw] + c[bw + 1];
    };
    std::vector<std::int32_t> loose;
    // The first pass looks at every pixel, with column sums of three rows, eight pixels a word:
    // a land pixel is loose when its 3 x 3 block, itself included, holds fewer than 5 land.
    std::vector<std::uint8_t> col(static_cast<std::size_t>(bw));
    std::uint8_t* c = col.data();
    const std::uint64_t at_least_five = BYTE_ONES * (128 - 5);
    for (int by = 1; by < bh - 1; ++by) {
        const std::uint8_t* up = sol.data() + static_cast<std::size_t>(by - 1) * static_cast<std::size_t>(bw);
        const std::uint8_t* mid = up + bw;
        const std::uint8_t* down = mid + bw;
        int bx = 0;
        for (; bx + 8 <= bw; bx += 8) store_word(c + bx, load_word(up + bx) + load_word(mid + bx) + load_word(down + bx));
        for (; bx < bw; ++bx) c[bx] = static_cast<std::uint8_t>(up[bx] + mid[bx] + down[bx]);
        auto judge = [&](int x) {
            if (mid[x] && c[x - 1] + c[x] + c[x + 1] < 5) loose.push_back(by * bw + x);
        };
        bx = 1;
        for (; bx + 8 <= bw - 1; bx += 8) {
            const std::uint64_t n = load_word(c + bx - 1) + load_word(c + bx) + load_word(c + bx + 1);
            // The sum sets a lane's top bit when the count is 5 or more (4 gives 127, 5 gives
            // 128), and the XOR turns that into a 1 for fewer than 5.
            const std::uint64_t few = (((n + at_least_five) >> 7) & BYTE_ONES) ^ BYTE_ONES;
            if (!(few & load_word(mid + bx))) continue;
            for (int k = bx; k < bx + 8; ++k) judge(k);
        }
        for (; bx < bw - 1; ++bx) judge(bx);
    }
    // Later passes: only a pixel next to one just cleared can have lost neighbours.
    std::vector<std::uint8_t> queued(sol.size(), 0);
    std::vector<std::int32_t> candidates;
    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0) {
            candidates.clear();
            for (std::int32_t i : loose) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const std::int32_t j = i + dy * bw + dx;
                        const int jx = j % bw;
                        const int jy = j / bw;
                        // Frame pixels take part in the counts but are not candidates, so nothing
                        // outside the rectangle is cleared.
                        if (jx < 1 || jx > bw - 2 || jy < 1 || jy > bh - 2) continue;
                        if (!sol[static_cast<std::size_t>(j)] || queued[static_cast<std::size_t>(j)]) continue;
                        queued[static_cast<std::size_t>(j)] = 1;
                        candidates.push_back(j);
                    }
                }
            }
            loose.clear();
            for (std::int32_t j : candidates) {
                queued[static_cast<std::size_t>(j)] = 0;
                // Fewer than 4 without the pixel itself is the same rule as fewer than 5 with it
                // in the first pass.
                if (neighbours(j) < 4) loose.push_back(j);
            }
            // Clearing order does not matter, but keep the walk in memory order.
            std::sort(loose.begin(), loose.end());
        }
        if (loose.empty()) break;
        for (std::int32_t i : loose) {
            sol[static_cast<std::size_t>(i)] = 0;
            // Converts from the framed buffer back to the image: column 1 of the buffer is x0.
            const int x = x0 - 1 + i % bw;
            const int y = y0 - 1 + i / bw;
            put_px(data + (static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) + static_cast<std::size_t>(x)) * 4,
                   {0, 0, 0, 0});
            // Keeps the shared mask equal to the image, so that the passes after this one do not
            // still see the cleared pixels as land.
            if (known) (*known)[static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) + static_cast<std::size_t>(x)] = 0;
        }
    }
}

// Takes out thin upright streaks of land, including some that are two pixels wide, then closes
// cracks one pixel wide. Columns go left to right and read the already changed map, so removing
// one streak can expose the next.
void PixelTerrain::_scrub_vertical_image_streaks(int width, int height) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    if (w < 3 || h < 1) return;
    std::vector<std::uint8_t> own;
    std::vector<std::uint8_t>& sol = _solidity(w, h, own);
    std::uint8_t* data = image->data();
    const std::size_t iw = static_cast<std::size_t>(image->width());
    const std::size_t sw = static_cast<std::size_t>(w);
    auto s = [&](int x, int y) -> std::uint8_t& { return sol[static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(x)]; };
    auto px = [&](int x, int y) { return data + (static_cast<std::size_t>(y) * iw + static_cast<std::size_t>(x)) * 4; };
    std::vector<std::uint8_t> lost;
    // The three updates belong together: solidity for the tests here, the lost mark so that this
    // column and the next are walked again, and the pixel itself.
    auto clear = [&](int x, int y) {
        s(x, y) = 0;
        lost[static_cast<std::size_t>(x)] = 1;
        put_px(px(x, y), {0, 0, 0, 0});
    };

    // Clearing needs at least two lone rows in a column (floor(0.45 L) >= 2 for L >= 6, and
    // floor(0.7 x (y1 - m)) >= 3 for L >= 10). A column without a lone pixel gains some only
    // where it or its left neighbour lost land, so only those columns are walked.
    std::vector<std::uint8_t> has_lone(sw, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = sol.data() + static_cast<std::size_t>(y) * sw;
        int x = 1;
        for (; x + 8 <= w - 1; x += 8) {
            const std::uint64_t lone = load_word(row + x) & ~load_word(row + x - 1) & ~load_word(row + x + 1);
            if (lone) store_word(has_lone.data() + x, load_word(has_lone.data() + x) | lone);
        }
        for (; x <= w - 2; ++x) has_lone[static_cast<std::size_t>(x)] |= row[x] && !row[x - 1] && !row[x + 1];
    }
    lost.assign(sw, 0);
    for (int x = 1; x <= w - 2; ++x) {
        if (!has_lone[static_cast<std::size_t>(x)] && !lost[static_cast<std::size_t>(x - 1)] &&
            !lost[static_cast<std::size_t>(x)]) {
            continue;
        }
        int y = 0;
        while (y < h) {
            if (!s(x, y)) {
                ++y;
                continue;
            }
            const int y0 = y;
            while (y < h && s(x, y)) ++y;
            const int y1 = y;
            const int len = y1 - y0;
            if (len < 6) continue;
            auto alone = [&](int r) { return !s(x - 1, r) && !s(x + 1, r); };
            int lone = 0;
            for (int r = y0; r < y1; ++r) lone += alone(r) ? 1 : 0;
            // A run mostly flanked by land is not a streak as a whole, but its lower half may hang
            // free. For 10 rows the whole run goes at 4 lone rows or more; below that, the lower 5
            // rows go if at least 3 of them are lone.
            if (lone < floor_i(0.45 * len)) {
                if (len < 10) continue;
                const int m = y0 + len / 2;
                int tail = 0;
                for (int r = m; r < y1; ++r) tail += alone(r) ? 1 : 0;
                if (tail >= floor_i(0.7 * (y1 - m))) {
                    for (int r = m; r < y1; ++r) clear(x, r);
                }
                continue;
            }
            // Asks whether the next column is the other half of a streak two pixels wide: land
            // there and air beyond it over the first 10 rows at most. The bound on x keeps x + 2
            // inside the row.
            bool twin_column = x + 1 < w - 1;
            for (int r = y0; twin_column && r < y0 + std::min(len, 10); ++r) {
                twin_column = s(x + 1, r) && !s(x + 2, r);
            }
            for (int r = y0; r < y1; ++r) clear(x, r);
            if (twin_column) {
                for (int r = y0; r < y1; ++r) clear(x + 1, r);
            }
        }
    }

    // Filling a crack never makes another (its neighbours are land), so the order is free.
    const Rgba8 dirt = bytes_of(_tint_color(DIRT, false));
    for (int y = 1; y <= h - 2; ++y) {
        std::uint8_t* row = sol.data() + static_cast<std::size_t>(y) * sw;
        auto fill = [&](int x) {
            if (row[x] || !row[x - 1] || !row[x + 1]) return;
            row[x] = 1;
            put_px(px(x, y), dirt);
        };
        int x = 1;
        for (; x + 8 <= w - 1; x += 8) {
            if (!(~load_word(row + x) & load_word(row + x - 1) & load_word(row + x + 1))) continue;
            for (int k = x; k < x + 8; ++k) fill(k);
        }
        for (; x <= w - 2; ++x) fill(x);
    }
}

// Softens sheer drops in the spawn bands. Where a column's top lies more than 42 rows below a
// neighbour's, dirt is added from 14 rows under that neighbour's top. With tops at 100 and 160,
// rows 114 to 159 are filled wherever the neighbour is solid.
void PixelTerrain::_pad_spawn_floors(int width, int height) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    if (w < 1 || h < 1) return;
    std::vector<std::uint8_t> own;
    std::vector<std::uint8_t>& sol = _solidity(w, h, own);
    std::vector<int> top;
    std::vector<int> bottom;
    column_extents(sol, w, h, top, bottom);
    const Rgba8 dirt = bytes_of(_tint_color(DIRT, false));
    std::uint8_t* data = image->data();
    const std::size_t iw = static_cast<std::size_t>(image->width());

    for (int x = 0; x < w; ++x) {
        if (!_in_spawn_band_x(x, w)) continue;
        const int s = top[static_cast<std::size_t>(x)];
        if (s < 0) continue;
        for (int nb : {x - 1, x + 1}) {
            if (nb < 0 || nb >= w) continue;
            const int n = top[static_cast<std::size_t>(nb)];
            if (n < 0 || !(s > n + 42)) continue;
            // Only beside the neighbour's land: under an overhang tip or a floating crumb the fill
            // would otherwise stand alone as a one-pixel thread.
            int filled_top = top[static_cast<std::size_t>(x)];
            for (int r = n + 14; r < s; ++r) {
                const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
                if (!sol[row + static_cast<std::size_t>(nb)]) continue;
                std::uint8_t* p = data + (static_cast<std::size_t>(r) * iw + static_cast<std::size_t>(x)) * 4;
                if (p[3] >= SOLID_ALPHA) continue;
                put_px(p, dirt);
                sol[row + static_cast<std::size_t>(x)] = 1;
                filled_top = std::min(filled_top, r);
            }
            // Storing the new top lets the step travel to the right. If the next column also
            // starts at 160, it now compares with 114, finds a drop of 46 and is filled from row
            // 128, so a cliff becomes a stair with steps of 14.
            top[static_cast<std::size_t>(x)] = filled_top;
        }
    }
}

// Stamps a rounded shape of land or air, clipped to the image. A pixel belongs to it when the
// powers of its two distances, measured in radii, add up to at most 1. The exponent is at least 2,
// an ellipse, and larger ones make the shape boxier.
void PixelTerrain::_fill_superellipse(int cx, int cy, int rx, int ry, bool solid, double power) {
    if (!has_image() || rx < 1 || ry < 1) return;
    const double p = std::max(2.0, power);
    const int x0 = std::max(0, cx - rx);
    const int x1 = std::min(width() - 1, cx + rx);
    const int y0 = std::max(0, cy - ry);
    const int y1 = std::min(height() - 1, cy + ry);
    if (x0 > x1 || y0 > y1) return;
    std::vector<double> px(static_cast<std::size_t>(x1 - x0 + 1));
    for (int x = x0; x <= x1; ++x) {
        px[static_cast<std::size_t>(x - x0)] = det_pow(std::fabs((x - cx) / static_cast<double>(rx)), p);
    }
    const Rgba8 c = solid ? bytes_of(_tint_color(DIRT, false)) : Rgba8{0, 0, 0, 0};
    std::uint8_t* data = image->data();
    const std::size_t iw = static_cast<std::size_t>(image->width());
    for (int y = y0; y <= y1; ++y) {
        const double vy = det_pow(std::fabs((y - cy) / static_cast<double>(ry)), p);
        for (int x = x0; x <= x1; ++x) {
            if (px[static_cast<std::size_t>(x - x0)] + vy <= 1.0) {
                put_px(data + (static_cast<std::size_t>(y) * iw + static_cast<std::size_t>(x)) * 4, c);
                if (_gen_solidity) (*_gen_solidity)[static_cast<std::size_t>(y) * iw + static_cast<std::size_t>(x)] = solid ? 1 : 0;
            }
        }
    }
}

// Checks the left and right spawn areas separately and adds land where too few columns stand high
// above the water. A side that passes draws no random numbers, so whether it passes also affects
// the later draws.
void PixelTerrain::_ensure_spawn_land_organic(int width, int height, RandomNumberGenerator& rng) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    // The clamp keeps the cast on the next line defined for an extreme water line.
    const double wl = clampd(water_line_y, -1.0e6, 1.0e6);
    const int water_cut = static_cast<int>(wl) - 90;
    const int sides[2][2] = {{floor_i(0.06 * w), floor_i(0.32 * w)}, {floor_i(0.68 * w), floor_i(0.94 * w)}};
    for (const auto& side : sides) {
        const int start = side[0];
        const int end = side[1];
        int samples = 0;
        int dry = 0;
        for (int x = start; x < end; x += 18) {
            ++samples;
            const int sy = _column_surface_y(x, h);
            // A smaller y is higher, so dry means the surface is more than 90 pixels above the
            // water. With the line at 620 the surface must be above row 530. A negative result is
            // a column without land and is not dry.
            if (sy >= 0 && sy < water_cut) ++dry;
        }
        // Whole-number form of "at least 40 percent dry". Of 52 samples, 21 pass with 210 against
        // 208 and 20 do not. A side with no samples, on a very narrow map, passes as 0 against 0
        // and is left alone.
        if (dry * 10 >= samples * 4) continue;
        const int stamps = rng.randi_range(4, 7);
        for (int i = 0; i < stamps; ++i) {
            const int cx = rng.randi_range(start + 20, end - 20);
            const int cy = rng.randi_range(floor_i(0.36 * h), floor_i(0.58 * h));
            const int rx = rng.randi_range(50, 100);
            const int ry = rng.randi_range(36, 70);
            _fill_superellipse(cx, cy, rx, ry, true, 2.2);
            const int cx2 = cx + rng.randi_range(-20, 20);
            const int cy2 = cy + rng.randi_range(8, 28);
            // A second, smaller stamp a little lower and to the side breaks the regular outline of
            // the first. The smallest radii left after the subtraction are 38 and 28, so it does
            // not vanish.
            _fill_superellipse(cx2, cy2, rx - 12, ry - 8, true, 2.3);
        }
    }
}

void PixelTerrain::fit_water_to_land(int width, int height) {
    if (!has_image()) return;
    _fit_water_to_land(width, height, _rng());
}

// Sets water_line_y from the surface rows in the spawn bands. A negative size stands for that of
// the image. If those bands hold no land, some may be stamped first, so this call can change the
// terrain and draw random numbers.
void PixelTerrain::_fit_water_to_land(int width, int height, RandomNumberGenerator& rng) {
    if (!has_image()) return;
    const int w = width < 0 ? this->width() : std::min(width, this->width());
    const int h = height < 0 ? this->height() : std::min(height, this->height());
    if (w < 1 || h < 1) return;

    std::vector<int> samples;
    // Gathers the top of each spawn-band column that has land and, on request, the lowest solid
    // row. It asks for the solidity again on every call, so the second call sees the land that was
    // added in between.
    auto collect = [&](int* deepest) {
        samples.clear();
        std::vector<std::uint8_t> own;
        const std::vector<std::uint8_t>& sol = _solidity(w, h, own);
        std::vector<int> top;
        std::vector<int> bottom;
        column_extents(sol, w, h, top, bottom);
        for (int x = 0; x < w; ++x) {
            if (!_in_spawn_band_x(x, w) || top[static_cast<std::size_t>(x)] < 0) continue;
            samples.push_back(top[static_cast<std::size_t>(x)]);
            if (deepest) *deepest = std::max(*deepest, bottom[static_cast<std::size_t>(x)]);
        }
    };
    int deepest = 0;
    collect(&deepest);
    if (samples.empty()) {
        _ensure_spawn_land_organic(w, h, rng);
        collect(nullptr);
    }
    if (samples.empty()) {
        water_line_y = h - 48.0;
        return;
    }
    std::sort(samples.begin(), samples.end());
    const int shelf = samples[samples.size() / 2];
    // The line goes below the land where it can: 24 under the deepest solid row, 120 under the
    // median surface or 88 percent of the height, whichever is lowest on screen. With h = 900,
    // deepest 700 and shelf 400 these are 724, 520 and 792, so it lands at 792. It stops 28 rows
    // above the bottom edge.
    const double lowest = std::max({deepest + 24.0, shelf + 120.0, 0.88 * h});
    water_line_y = std::min(lowest, h - 28.0);
}

namespace {

// A ledge: land with air (or the top of the image) above it.
inline bool is_ledge(const std::vector<std::uint8_t>& sol, int w, int x, int y) {
    // A column outside the map is no ledge, so callers may ask for x - 1 and x + 1 at the edges.
    // The row is not checked and must be valid.
    if (x < 0 || x >= w) return false;
    const std::size_t sw = static_cast<std::size_t>(w);
    if (!sol[static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(x)]) return false;
    return y == 0 || !sol[static_cast<std::size_t>(y - 1) * sw + static_cast<std::size_t>(x)];
}

}  // namespace

// Colours exposed surfaces up to 5 pixels deep. It changes colour and not solidity, so it has to
// follow the passes that reshape the land, or grass could end up buried and new edges stay bare.
void PixelTerrain::_paint_exposed_grass_fast(int width, int height) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    if (w < 1 || h < 1) return;
    std::vector<std::uint8_t> own;
    const std::vector<std::uint8_t>& sol = _solidity(w, h, own);
    const Color tip = _tint_color(GRASS_TIP, true);
    const Color middle = _tint_color(GRASS_MID, true);
    const Color root = _tint_color(GRASS_ROOT_BASE.lerp(GRASS_MID, 0.25), false);
    const Rgba8 shades[5] = {bytes_of(tip), bytes_of(tip), bytes_of(middle), bytes_of(middle), bytes_of(root)};
    const Rgba8 lit[3] = {bytes_of(tip.lightened(0.12)), bytes_of(tip.lightened(0.12)), bytes_of(middle.lightened(0.12))};
    std::uint8_t* data = image->data();
    const std::size_t iw = static_cast<std::size_t>(image->width());
    const std::size_t sw = static_cast<std::size_t>(w);

    for (int y = 0; y < h; ++y) {
        for_each_run_top(sol, w, y, 0, w, [&](int x) {
            // A surface pixel with no ledge beside it in the same row is the tip of something one
            // pixel wide and gets no grass.
            if (!is_ledge(sol, w, x - 1, y) && !is_ledge(sol, w, x + 1, y)) return;
            for (int d = 0; d < 5 && y + d < h; ++d) {
                const int yy = y + d;
                // Stops at the first air below, so a thin shelf does not paint grass onto ground
                // beneath it.
                if (!sol[static_cast<std::size_t>(yy) * sw + static_cast<std::size_t>(x)]) break;
                // A fixed pattern instead of a random draw, so the generator's state is untouched.
                // It hits where x and yy leave the same remainder when divided by 8. The sum is
                // taken in 64 bits, and d < 3 matches the three entries of lit.
                const bool sparkle = d < 3 && (911LL * x + 577LL * yy) % 8 == 0;
                put_px(data + (static_cast<std::size_t>(yy) * iw + static_cast<std::size_t>(x)) * 4,
                       sparkle ? lit[d] : shades[d]);
            }
        });
    }
}

// Darkens the top pixel of exposed surfaces by reading its current colour, so it must come after
// the grass and would darken further if run twice. Alpha is set to full, so the pixel stays solid.
// The first and last columns are left out.
void PixelTerrain::_paint_surface_outline(int width, int height) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    if (w < 3 || h < 1) return;
    std::vector<std::uint8_t> own;
    const std::vector<std::uint8_t>& sol = _solidity(w, h, own);
    std::uint8_t* data = image->data();
    const std::size_t iw = static_cast<std::size_t>(image->width());
    for (int y = 0; y < h; ++y) {
        for_each_run_top(sol, w, y, 1, w - 1, [&](int x) {
            if (!is_ledge(sol, w, x - 1, y) && !is_ledge(sol, w, x + 1, y)) return;
            std::uint8_t* p = data + (static_cast<std::size_t>(y) * iw + static_cast<std::size_t>(x)) * 4;
            put_px(p, bytes_of(color_of(p).darkened(0.18).with_alpha(1.0)));
        });
    }
}

// Despite the broad name this only levels the drops in the spawn bands; the water line, grass and
// outline need their own calls.
void PixelTerrain::_finalize_playable_terrain_fast(int width, int height) { _pad_spawn_floors(width, height); }

}  // namespace zorps
