// Spawn spot pickers: dramatic ground first, spots kept apart, plain dry columns as the fallback.
// Every draw from the caller's generator happens in a fixed order, so a terrain and a generator
// state always give the same spots.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/random.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/terrain/spawn_picker.hpp"
#include "sim/terrain/pixel_terrain_math.hpp"

namespace zorps {

using terrain_px::clamp_range;
using terrain_px::floor_i;
using terrain_px::trunc_i;

SpawnPicker::SpawnPicker(const PixelTerrain& terrain) : _t(terrain), water_line_y(terrain.water_line_y) {}

bool SpawnPicker::has_image() const { return _t.has_image(); }
int SpawnPicker::width() const { return _t.width(); }
int SpawnPicker::height() const { return _t.height(); }
bool SpawnPicker::solid_px(int x, int y) const { return _t.solid_px(x, y); }
int SpawnPicker::_column_surface_y(int x, int rows) const { return _t._column_surface_y(x, rows); }
bool SpawnPicker::has_headroom(Vec2 p, int height_px) const { return _t.has_headroom(p, height_px); }
double SpawnPicker::find_dry_spawn_x(double preferred_x, bool search_right) const {
    return _t.find_dry_spawn_x(preferred_x, search_right);
}
double SpawnPicker::spawn_y_at(double world_x) const { return _t.spawn_y_at(world_x); }

// Scores one surface column by comparing its height with the ground 12 and 28 px to each side.
// Rows count downward, so a smaller y is higher ground. A negative neighbour height means no
// ground there and earns no bonus or penalty.
double SpawnPicker::_spawn_drama_score(int x, int sy, int rows) const {
    const int w = width();
    // Neighbours past an edge read the edge column instead. The inner max keeps the clamp bounds
    // in order when the width is zero.
    auto surf = [&](int cx) { return _column_surface_y(std::clamp(cx, 0, std::max(0, w - 1)), rows); };
    const int L = surf(x - 28), R = surf(x + 28), nL = surf(x - 12), nR = surf(x + 12);
    double score = 40.0;
    // With sy = 100, neighbours at 110 make a clear peak (100 < 104) worth 90. Neighbours at 105
    // only pass the weaker test (100 < 102) and give 45.
    if (L >= 0 && R >= 0 && sy < L - 6 && sy < R - 6) score += 90.0;
    else if (L >= 0 && R >= 0 && sy < std::min(L, R) - 3) score += 45.0;
    const int dL = L >= 0 ? L - sy : 0;
    const int dR = R >= 0 ? R - sy : 0;
    const int m = std::max(dL, dR);
    // Pays for the larger drop to either side: 30 px adds 54, and from 62 px on the bonus stays at
    // 110.
    if (m > 18) score += std::clamp(1.8 * m, 20.0, 110.0);
    if (nL >= 0 && std::abs(nL - sy) >= 16) score += 35.0;
    if (nR >= 0 && std::abs(nR - sy) >= 16) score += 35.0;
    // Height above the water counts from 100 px up: with water at 600 and sy at 300 this adds 50,
    // and the cap of 55 is reached at 320 px.
    score += std::clamp((trunc_i(water_line_y) - sy - 100) * 0.25, -20.0, 55.0);
    if (L >= 0 && R >= 0 && sy > L + 20 && sy > R + 20) score -= 50.0;
    return score;
}

// Greedy pass that takes candidates in pool order, so the pool must already be sorted best first.
// It appends to picked and tests against spots from earlier passes too, which lets the caller
// chain passes with different pools and spacings.
void SpawnPicker::_pick_spaced(std::vector<SpawnCandidate>& picked, const std::vector<SpawnCandidate>& pool, int want,
                                double spacing) {
    if (want <= 0) return;
    int added = 0;
    for (const SpawnCandidate& c : pool) {
        bool ok = true;
        for (const SpawnCandidate& p : picked) {
            const double dx = std::abs(c.x - p.x), dy = std::abs(c.y - p.y);
            // Spots with enough vertical separation may sit closer together, but not in nearly the
            // same column. With spacing 200, a pair 150 apart in x passes only if y differs by 90
            // or more, and a pair 80 apart always fails. A positive spacing also rejects a
            // candidate that is already picked, so pools may overlap.
            if ((dx < spacing && dy < 90.0) || dx < 0.45 * spacing) {
                ok = false;
                break;
            }
        }
        if (!ok) continue;
        picked.push_back(c);
        if (++added >= want) return;
    }
}

// Tells how many of n sorted candidates survive the bias: 40 at bias 0.5 leaves 20, while 5 at
// 0.75 gives 2, raised to 3. The negated test also sends a NaN bias to the keep-all branch.
int SpawnPicker::_drama_keep_count(int n, double drama_bias) {
    if (!(drama_bias > 0.05) || n <= 4) return n;
    const double keep = std::max(3.0, std::ceil(n * (1.0 - std::clamp(drama_bias, 0.0, 0.75))));
    return std::min(n, static_cast<int>(keep));
}

// Returns the x of the best-scoring candidate in the range that is at least spacing away from each
// avoided x. Infinity means none qualified, so callers must test the result with isfinite. Equal
// scores go to the smaller x.
double SpawnPicker::_best_spawn_in_range(const std::vector<SpawnCandidate>& candidates, double x0, double x1,
                                          const std::vector<double>& avoid, double spacing) {
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    double best_x = std::numeric_limits<double>::infinity();
    double best_score = -std::numeric_limits<double>::infinity();
    bool found = false;
    for (const SpawnCandidate& c : candidates) {
        if (c.x < lo || c.x > hi) continue;
        bool clear = true;
        for (double a : avoid) {
            if (std::abs(c.x - a) < spacing) {
                clear = false;
                break;
            }
        }
        if (!clear) continue;
        if (!found || c.score > best_score || (c.score == best_score && c.x < best_x)) {
            found = true;
            best_score = c.score;
            best_x = c.x;
        }
    }
    return best_x;
}

std::vector<SpawnSpot> SpawnPicker::pick_mixed_spawn_spots(int count, RandomSource& rng, bool allow_caves,
                                                            double cave_frac, double drama_bias) const {
    std::vector<SpawnSpot> out;
    if (!has_image() || count <= 0) return out;
    const int w = width(), h = height();
    const int cutoff = trunc_i(water_line_y) - 55;

    std::vector<SpawnCandidate> cands;
    for (int x = 90; x < w - 90; x += 4) {
        const int sy = _column_surface_y(x, h);
        if (sy < 0 || sy >= cutoff || !has_headroom(Vec2(x, sy - 18), 28)) continue;
        // The jitter is drawn only for columns that passed the checks, so moving this call above
        // them would shift all later draws.
        double score = _spawn_drama_score(x, sy, h) + rng.randf_range(-10.0, 10.0);
        const int sl = _column_surface_y(std::clamp(x - 16, 0, w - 1), h);
        const int sr = _column_surface_y(std::clamp(x + 16, 0, w - 1), h);
        // Rewards similar heights 16 px to either side. The sides are compared with each other,
        // not with sy, so an even peak earns this too.
        if (sl >= 0 && sr >= 0 && std::abs(sl - sr) < 18) score += 22.0;
        cands.push_back({static_cast<double>(x), static_cast<double>(sy), score, false, sy});
    }
    if (allow_caves) {
        const int y_end = std::min(cutoff, h);
        for (int x = 90; x < w - 90; x += 5) {
            const int surface = _column_surface_y(x, h);
            int found = 0;
            int y = 36;
            while (y < y_end && found < 4) {
                // A floor is a solid pixel with air directly above and headroom. Starting at row
                // 36 keeps y - 1 inside the image.
                if (!solid_px(x, y) || solid_px(x, y - 1) || !has_headroom(Vec2(x, y - 18), 26)) {
                    ++y;
                    continue;
                }
                bool roofed = false;
                // The roof search leaves out the 24 rows just above the floor: for y = 200 it
                // reads rows 100 to 175.
                for (int ry = std::max(2, y - 100); ry <= y - 25 && !roofed; ++ry) roofed = solid_px(x, ry);
                const bool buried = surface >= 0 && y > surface + 20;
                if (!roofed && !buried) {
                    // An open floor is no cave, so the scan jumps ahead, by 8 rows at y = 100 and
                    // by 20 at y = 400.
                    y += std::max(8, y / 20);
                    continue;
                }
                double score = 70.0 + rng.randf_range(-8.0, 22.0);
                if (roofed) score += 55.0;
                if (buried) score += 30.0;
                // Favours the middle of the map: 16 points at the centre, falling to 4.8 at the
                // very edge.
                score += 16.0 * (1.0 - std::abs(static_cast<double>(x) / w - 0.5) * 1.4);
                cands.push_back({static_cast<double>(x), static_cast<double>(y), score, true, surface});
                ++found;
                y += 24;
            }
        }
    }

    if (cands.empty()) {
        // Without candidates the spots start from an even spread: width 1240 and count 3 give 120,
        // 620 and 1120. The max avoids dividing by zero for a single spot.
        for (int i = 0; i < count; ++i) {
            const double x =
                find_dry_spawn_x(120.0 + static_cast<double>(w - 240) * i / std::max(1, count - 1), true);
            out.push_back({x, spawn_y_at(x), false});
        }
        return out;
    }

    // Both the greedy passes and the trimming below rely on this order. Stability keeps equal
    // scores in scan order, so ties do not depend on the sort's implementation.
    std::stable_sort(cands.begin(), cands.end(),
                     [](const SpawnCandidate& a, const SpawnCandidate& b) { return a.score > b.score; });
    const int quota =
        allow_caves ? std::clamp(static_cast<int>(std::round(count * std::clamp(cave_frac, 0.0, 0.85))), 0, count) : 0;
    std::vector<SpawnCandidate> caves, surface;
    for (const SpawnCandidate& c : cands) (c.cave ? caves : surface).push_back(c);
    // Cuts the lowest-scoring surface candidates. They stay in cands, so the last pass can still
    // use them.
    surface.resize(static_cast<std::size_t>(_drama_keep_count(static_cast<int>(surface.size()), drama_bias)));
    // Width 2000 and count 5 give 168. At width 600 the upper bound is 84, below 90, so the range
    // collapses to 87.
    const double spacing = clamp_range(static_cast<double>(w) / std::max(count, 1) * 0.42, 90.0, 0.14 * w);

    std::vector<SpawnCandidate> picked;
    // Caves go first, up to their quota. Whatever they leave unfilled passes to the surface, and
    // then to a pass over both kinds with tighter spacing, where caves may exceed the quota.
    _pick_spaced(picked, caves, std::min(quota, static_cast<int>(caves.size())), spacing);
    _pick_spaced(picked, surface, count - static_cast<int>(picked.size()), spacing);
    if (static_cast<int>(picked.size()) < count)
        _pick_spaced(picked, cands, count - static_cast<int>(picked.size()), 0.55 * spacing);

    // Shuffles the result, which would otherwise list caves first and then the best surface spots.
    for (int i = static_cast<int>(picked.size()) - 1; i >= 1; --i) {
        const int j = rng.randi_range(0, i);
        std::swap(picked[static_cast<std::size_t>(i)], picked[static_cast<std::size_t>(j)]);
    }
    for (const SpawnCandidate& c : picked) out.push_back({c.x, c.y, c.cave});
    while (static_cast<int>(out.size()) < count) {
        // The two draws are separate statements because C++ does not fix the evaluation order of
        // function arguments. Spots added here are not checked for spacing.
        const double want_x = rng.randf_range(120.0, w - 120.0);
        const bool right = rng.randf() < 0.5;
        const double x = find_dry_spawn_x(want_x, right);
        out.push_back({x, spawn_y_at(x), false});
    }
    return out;
}

std::vector<float> SpawnPicker::pick_exciting_spawn_xs(int count, bool on_right, RandomSource& rng,
                                                        double min_spacing) const {
    std::vector<float> out;
    if (!has_image() || count <= 0) return out;
    const int w = width(), h = height();
    // At width 2000 the left band is 100 to 656 and the right one 1344 to 1900. If a band comes
    // out empty, as at width 300, both sides use the whole width between the margins.
    int x0 = on_right ? trunc_i(0.66 * w) + 24 : 100;
    int x1 = on_right ? w - 100 : trunc_i(0.34 * w) - 24;
    if (x1 <= x0) {
        x0 = 100;
        x1 = w - 100;
    }
    const double band = static_cast<double>(x1 - x0);
    const double spacing =
        min_spacing >= 0.0 ? min_spacing : clamp_range(band / std::max(count, 1) * 0.55, 80.0, 0.28 * band);
    // Toward the middle of the map: right from the left band, left from the right band.
    const bool inward_right = !on_right;

    std::vector<SpawnCandidate> cands;
    const int dry_above = trunc_i(water_line_y) - 55;
    for (int x = x0; x <= x1; x += 4) {
        const int sy = _column_surface_y(x, h);
        if (sy < 0 || sy >= dry_above || !has_headroom(Vec2(x, sy - 18), 28)) continue;
        const double score = _spawn_drama_score(x, sy, h) + rng.randf_range(-14.0, 14.0);
        cands.push_back({static_cast<double>(x), static_cast<double>(sy), score, false, sy});
    }
    if (cands.empty()) {
        for (int i = 0; i < count; ++i)
            out.push_back(static_cast<float>(
                find_dry_spawn_x(x0 + band * i / std::max(1, count - 1), inward_right)));
        return out;
    }

    bool clump = false;
    int clump_zone = -1;
    // The clump draws happen only for three or more spots, so the count affects the generator
    // state left behind.
    if (count >= 3) {
        clump = rng.randf() < 0.3;
        if (clump) clump_zone = rng.randi_range(0, std::max(0, count - 2));
    }
    std::vector<double> picks;
    for (int i = 0; i < count; ++i) {
        // Each spot gets its own equal slice of the band: from 100 with band 400 and count 4,
        // slice 1 is 200 to 300.
        const double zs = x0 + band * i / count;
        const double ze = x0 + band * (i + 1) / count;
        if (clump && i == clump_zone + 1 && !picks.empty()) {
            const double prev = picks.back();
            // The clumped spot ignores its slice and lands within 36 px of the previous one, yet
            // at least 22 px from all picks. If nothing fits, the normal slice search below takes
            // over.
            const double bx = _best_spawn_in_range(cands, prev - 36.0, prev + 36.0, picks, 22.0);
            if (std::isfinite(bx)) {
                picks.push_back(bx);
                continue;
            }
        }
        double bx = _best_spawn_in_range(cands, zs, ze, picks, 0.35 * spacing);
        if (!std::isfinite(bx)) bx = find_dry_spawn_x((zs + ze) * 0.5, inward_right);
        picks.push_back(bx);
    }
    // Orders the picks from the outer side of the map inward: ascending for the left, descending
    // for the right.
    std::sort(picks.begin(), picks.end());
    if (on_right) std::reverse(picks.begin(), picks.end());
    for (double x : picks) out.push_back(static_cast<float>(x));
    return out;
}

// Walks down one column and returns the floor closest to prefer_y, or nothing if there is no
// usable floor above the water margin.
std::optional<SpawnSpot> SpawnPicker::find_placeable_floor_at(double world_x, double prefer_y) const {
    if (!has_image()) return std::nullopt;
    const int w = width(), h = height();
    // On maps narrower than 17 px the range is reversed and collapses to its middle, still a valid
    // column. Width 0 gives -1, which the next check rejects.
    const int x = clamp_range(floor_i(world_x), 8, w - 9);
    if (x < 0 || x >= w) return std::nullopt;
    const int cutoff = std::min(trunc_i(water_line_y) - 50, h);
    const int skyline = _column_surface_y(x, h);
    bool have = false;
    int best_y = 0;
    bool best_cave = false;
    double best_d = 0.0;
    int y = 18;
    while (y < cutoff) {
        if (!solid_px(x, y) || solid_px(x, y - 1) || !has_headroom(Vec2(x, y - 18), 26)) {
            ++y;
            continue;
        }
        const bool is_surface = skyline >= 0 && std::abs(y - skyline) <= 3;
        // Any floor deeper than the top band counts; up there only the surface or a cave does.
        bool counts = is_surface || y > 24;
        if (!counts) {
            bool roofed = false;
            // Only rows 18 to 24 get here, so the roof search is very short: at y = 24 it reads
            // rows 2 and 3, and at y = 22 or above it reads none.
            for (int ry = std::max(2, y - 120); ry <= y - 21 && !roofed; ++ry) roofed = solid_px(x, ry);
            counts = roofed || (skyline >= 0 && y > skyline + 14);
        }
        if (counts) {
            const double d = std::abs(y - prefer_y);
            // The strict comparison keeps the upper floor on a tie: with prefer_y 200, floors at
            // 180 and 220 give 180. A NaN prefer_y keeps the first floor found.
            if (!have || d < best_d) {
                have = true;
                best_d = d;
                best_y = y;
                // The flag means only that the floor is not at the skyline; no roof is required
                // for it.
                best_cave = !is_surface;
            }
        }
        y += 6;
    }
    if (!have) return std::nullopt;
    return SpawnSpot{static_cast<double>(x), static_cast<double>(best_y), best_cave};
}

}  // namespace zorps
