// The generator's land density on the coarse grid: blobs, the island window and the organic
// noise field they shape. Only + - * / sqrt floor and terrain_math feed a threshold.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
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
// Density field

std::vector<TerrainGenerator::LandBlob> TerrainGenerator::_make_land_blobs(int w, int h, RandomNumberGenerator& rng) const {
    const GenParams params = _gen_params();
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
            LandBlob b;
            b.x = rng.randf_range(lobe.x0, lobe.x1) * wd;
            b.y = rng.randf_range(0.24, 0.66) * hd;
            b.rx = rng.randf_range(0.1, 0.2) * wd * fat;
            b.ry = rng.randf_range(0.14, 0.28) * hd * fat;
            if (rng.randf() < 0.32) {
                b.ry = b.ry * rng.randf_range(1.2, 1.65);
                b.y = b.y - rng.randf_range(0.02, 0.1) * hd;
            }
            if (rng.randf() < 0.28) b.rx = b.rx * rng.randf_range(1.15, 1.5);
            b.w = rng.randf_range(0.9, 1.2);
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

double TerrainGenerator::_island_x_window(double nx) const {
    const IslandMode mode = mode_of(layout_profile);
    const double bay_center = _layout_f("bay_center", 0.5);
    const double bay_half = _layout_f("bay_half", 0.16);
    const double open_water_t = _layout_f("open_water_t", 0.72);
    const double shelf = clampd(_layout_f("shelf_drop", 120.0) / 160.0, 0.55, 1.2);

    struct Gap {
        double c;
        double hw;
    };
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
        const double t = clampd(nx / std::max(0.08, left_end), 0.0, 1.0);
        win = det_sin(PI * t) * shelf;
    } else if (nx > right_start) {
        const double t = clampd((1.0 - nx) / std::max(0.08, 1.0 - right_start), 0.0, 1.0);
        win = det_sin(PI * t) * shelf * right_scale;
    } else {
        double penalty = 0.0;
        for (const Gap& g : gaps) {
            const double d = std::fabs(nx - g.c) / std::max(0.04, g.hw);
            if (d < 2.5) penalty = std::max(penalty, det_pow(1.0 - d / 2.5, 1.5));
        }
        const double boost = open_water_t > 0.74 ? 1.2 : 0.9;
        win = clampd(0.55 - penalty * boost, 0.0, 1.0);
        if (floor >= 0.0) win = std::max(win, floor);
    }
    if (nx < 0.04) win = win * nx / 0.04;
    else if (nx > 0.96) win = win * (1.0 - nx) / 0.04;
    return clampd(win, 0.0, 1.0);
}

TerrainGenerator::Mask TerrainGenerator::_sample_organic_density(int w, int h, RandomNumberGenerator& rng) const {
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

    const double wx_scale = 26.0 * overhang_amt * wave_amt;
    const double wy_scale = 20.0 * overhang_amt;
    // The most the cave terms can take away (c = 1), in the order they are taken.
    const double cut1 = (1.0 - 0.64) * 0.7 * cave_amt;
    const double cut2 = (1.0 - 0.72) * 0.55 * overhang_amt;
    const double cut3 = (1.0 - 0.8) * 0.5 * cave_amt;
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
    constexpr double SURE = 1e-9;
    constexpr int CAVE_LAND = 1;
    constexpr int CAVE_AIR = 0;
    constexpr int CAVE_NO_CUT = 2;
    constexpr int CAVE_OPEN = -1;
    auto share_of = [](double sum) { return clampd((sum / 1.75 + 1.0) / 2.0, 0.0, 1.0); };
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
    std::vector<double> log_w(blobs.size());
    for (std::size_t i = 0; i < blobs.size(); ++i) log_w[i] = det_log(blobs[i].w);
    std::vector<std::uint8_t> row_on(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const double ny = y / ny_den;
        row_on[static_cast<std::size_t>(y)] = !(ny < 0.05 || ny > 0.92);
    }

    // Two rounds over the tiles, each in chunks of a band small enough to balance the workers.
    // The first finds the tiles that need noise, their blobs, and the first warp sample of each
    // of their cells; the second shapes the cells. A cell's second warp sample is the first of
    // the cell (40, 20) further on, so it is read from the first round's samples when that cell
    // was sampled: each sample is then taken once.
    constexpr int CHUNK = 8;
    const int tiles_x = (w + TILE - 1) / TILE;
    const int tiles_y = (h + TILE - 1) / TILE;
    const int chunks_x = (tiles_x + CHUNK - 1) / CHUNK;
    const std::size_t blob_count = blobs.size();
    const std::size_t tile_count = static_cast<std::size_t>(tiles_x) * static_cast<std::size_t>(tiles_y);
    std::vector<std::uint8_t> tile_on(tile_count, 0);
    std::vector<std::uint16_t> tile_near_count(tile_count, 0);
    std::vector<std::uint16_t> tile_near(tile_count * blob_count);
    // Written in the first round only where sampled() holds, read in the second only there: no
    // need to clear the 8 bytes a cell.
    const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const std::unique_ptr<double[]> first_warp_cells(new double[cells]);
    double* const first_warp = first_warp_cells.get();
    auto tile_of = [&](int x, int y) {
        return static_cast<std::size_t>(y / TILE) * static_cast<std::size_t>(tiles_x) + static_cast<std::size_t>(x / TILE);
    };
    auto sampled = [&](int x, int y) {
        return x < w && y < h && tile_on[tile_of(x, y)] && row_on[static_cast<std::size_t>(y)] &&
               window[static_cast<std::size_t>(x)] >= 0.04;
    };

    // The pixels of one work item: a row of CHUNK tiles.
    struct Chunk {
        int ty, ty1, tx_first, tx_end;
    };
    auto chunk_of = [&](int item) {
        const int ty = (item / chunks_x) * TILE;
        const int tx_first = (item % chunks_x) * CHUNK * TILE;
        return Chunk{ty, std::min(h, ty + TILE), tx_first, std::min(w, tx_first + CHUNK * TILE)};
    };

    auto plan = [&](int item, int) {
        const auto [ty, ty1, tx_first, tx_end] = chunk_of(item);
        for (int tx = tx_first; tx < tx_end; tx += TILE) {
            const int tx1 = std::min(w, tx + TILE);
            double shade_max = -1.0;
            for (int x = tx; x < tx1; ++x) {
                const double win = window[static_cast<std::size_t>(x)];
                if (win >= 0.04) shade_max = std::max(shade_max, 0.45 + 0.55 * win);
            }
            if (shade_max < 0.0) continue;
            const double bx0 = tx - wx_scale - 1.0;
            const double bx1 = (tx1 - 1) + wx_scale + 1.0;
            const double by0 = ty - wy_scale - 1.0;
            const double by1 = (ty1 - 1) + wy_scale + 1.0;
            const std::size_t tile = tile_of(tx, ty);
            std::uint16_t* near = tile_near.data() + tile * blob_count;
            std::uint16_t count = 0;
            double blob_bound = 0.0;
            for (std::size_t i = 0; i < blob_count; ++i) {
                const LandBlob& b = blobs[i];
                const double ox = std::max({0.0, bx0 - b.x, b.x - bx1}) / b.rx;
                const double oy = std::max({0.0, by0 - b.y, b.y - by1}) / b.ry;
                const double d2 = (ox * ox + oy * oy) * (1.0 - MARGIN);
                if (!(d2 < 5.5 + MARGIN)) continue;
                near[count++] = static_cast<std::uint16_t>(i);
                blob_bound = std::max(blob_bound, det_exp(-0.7 * d2) * b.w * (1.0 + MARGIN));
            }
            if ((0.9 * blob_bound + 0.14) * shade_max * (1.0 + MARGIN) <= threshold - MARGIN) continue;
            tile_on[tile] = 1;
            tile_near_count[tile] = count;
            for (int y = ty; y < ty1; ++y) {
                if (!row_on[static_cast<std::size_t>(y)]) continue;
                double* out = first_warp + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
                for (int x = tx; x < tx1; ++x) {
                    if (window[static_cast<std::size_t>(x)] < 0.04) continue;
                    out[x] = warp.get_noise_2d(static_cast<double>(x), static_cast<double>(y));
                }
            }
        }
    };

    // Each worker keeps its own blob lists; a chunk writes only its own cells.
    struct Scratch {
        std::vector<double> near_w, near_log_w, near_x, near_y, near_rx, near_ry, near_inv_rx, near_inv_ry, near_d2;
        std::vector<double> exp_arg, exp_w;
        std::vector<int> exp_cell;
    };
    const int workers = _workers();
    std::vector<Scratch> scratch(static_cast<std::size_t>(workers));
    auto shape = [&](int item, int worker) {
        Scratch& sc = scratch[static_cast<std::size_t>(worker)];
        std::vector<double>& near_w = sc.near_w;
        std::vector<double>& near_log_w = sc.near_log_w;
        std::vector<double>& near_x = sc.near_x;
        std::vector<double>& near_y = sc.near_y;
        std::vector<double>& near_rx = sc.near_rx;
        std::vector<double>& near_ry = sc.near_ry;
        std::vector<double>& near_inv_rx = sc.near_inv_rx;
        std::vector<double>& near_inv_ry = sc.near_inv_ry;
        std::vector<double>& near_d2 = sc.near_d2;
        near_d2.resize(blob_count);
        sc.exp_arg.resize(blob_count * TILE);
        sc.exp_w.resize(blob_count * TILE);
        sc.exp_cell.resize(blob_count * TILE);
        double* const exp_arg = sc.exp_arg.data();
        double* const exp_w = sc.exp_w.data();
        int* const exp_cell = sc.exp_cell.data();
        const auto [ty, ty1, tx_first, tx_end] = chunk_of(item);
        for (int tx = tx_first; tx < tx_end; tx += TILE) {
            const int tx1 = std::min(w, tx + TILE);
            const std::size_t tile = tile_of(tx, ty);
            if (!tile_on[tile]) continue;
            near_w.clear();
            near_log_w.clear();
            near_x.clear();
            near_y.clear();
            near_rx.clear();
            near_ry.clear();
            near_inv_rx.clear();
            near_inv_ry.clear();
            const std::uint16_t* near = tile_near.data() + tile * blob_count;
            for (std::size_t k = 0; k < tile_near_count[tile]; ++k) {
                const LandBlob& b = blobs[near[k]];
                near_w.push_back(b.w);
                near_log_w.push_back(log_w[near[k]]);
                near_x.push_back(b.x);
                near_y.push_back(b.y);
                near_rx.push_back(b.rx);
                near_ry.push_back(b.ry);
                near_inv_rx.push_back(1.0 / b.rx);
                near_inv_ry.push_back(1.0 / b.ry);
            }

            for (int y = ty; y < ty1; ++y) {
                if (!row_on[static_cast<std::size_t>(y)]) continue;
                const double yd = static_cast<double>(y);
                std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
                const double* warp_row = first_warp + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
                // A row of the tile goes in three steps: the blob values its cells need are
                // gathered first and their exponentials taken in one run, where the processor
                // can overlap them, then each cell is shaped.
                int cells_x[TILE];
                double cells_wx[TILE];
                double cells_wy[TILE];
                double cells_blob[TILE];
                int cell_count = 0;
                std::size_t pending = 0;
                for (int x = tx; x < tx1; ++x) {
                    if (window[static_cast<std::size_t>(x)] < 0.04) continue;
                    const double xd = static_cast<double>(x);
                    const int x2 = x + 40;
                    const int y2 = y + 20;
                    const double warp2 =
                        sampled(x2, y2)
                            ? first_warp[static_cast<std::size_t>(y2) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x2)]
                            : warp.get_noise_2d(static_cast<double>(x2), static_cast<double>(y2));
                    const double wx = xd + warp_row[x] * wx_scale;
                    const double wy = yd + warp2 * wy_scale;
                    const int cell = cell_count++;
                    cells_x[cell] = x;
                    cells_wx[cell] = wx;
                    cells_wy[cell] = wy;
                    cells_blob[cell] = 0.0;

                    // The largest w e^(-0.7 d2) is the blob with the largest ln w - 0.7 d2; only
                    // blobs within a hair of that score can round to the largest value. The
                    // scores are first found with reciprocal radii, good to a few units in the
                    // last place; the blobs that come near the best, or near the reach of 5.5,
                    // are then measured exactly as the formula reads.
                    constexpr double D2_SLACK = 1e-9;
                    const std::size_t count = near_w.size();
                    const double* nxs = near_x.data();
                    const double* nys = near_y.data();
                    const double* nirx = near_inv_rx.data();
                    const double* niry = near_inv_ry.data();
                    const double* nlw = near_log_w.data();
                    double* d2s = near_d2.data();
                    double sure_best = -HUGE_VAL;
                    for (std::size_t i = 0; i < count; ++i) {
                        const double dx = (wx - nxs[i]) * nirx[i];
                        const double dy = (wy - nys[i]) * niry[i];
                        const double d2 = dx * dx + dy * dy;
                        d2s[i] = d2;
                        if (d2 < 5.5 - D2_SLACK) sure_best = std::max(sure_best, nlw[i] - 0.7 * d2);
                    }
                    const double least_score = sure_best - 1e-6 - D2_SLACK;
                    for (std::size_t i = 0; i < count; ++i) {
                        if (!(d2s[i] < 5.5 + D2_SLACK) || nlw[i] - 0.7 * d2s[i] < least_score) continue;
                        const double dx = (wx - nxs[i]) / near_rx[i];
                        const double dy = (wy - nys[i]) / near_ry[i];
                        const double d2 = dx * dx + dy * dy;
                        if (!(d2 < 5.5)) continue;
                        exp_arg[pending] = -0.7 * d2;
                        exp_w[pending] = near_w[i];
                        exp_cell[pending] = cell;
                        ++pending;
                    }
                }
                for (std::size_t k = 0; k < pending; ++k) {
                    const double v = det_exp(exp_arg[k]) * exp_w[k];
                    double& blob = cells_blob[exp_cell[k]];
                    if (v > blob) blob = v;
                }

                for (int cell = 0; cell < cell_count; ++cell) {
                    const int x = cells_x[cell];
                    const double win = window[static_cast<std::size_t>(x)];
                    const double wx = cells_wx[cell];
                    const double wy = cells_wy[cell];
                    const double blob = cells_blob[cell];

                    // The land noise term lies in [0, 0.14]: bound the density both ways.
                    const double shade = 0.45 + 0.55 * win;
                    const double high = (0.9 * blob + 0.14 * 1.0) * shade;
                    if (high <= threshold) continue;
                    const double low = (0.9 * blob + 0.14 * 0.0) * shade;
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
                    if (cave_cut(high, c) <= threshold) continue;
                    if (cave_cut(low, c) > threshold) {
                        row[x] = LAND;
                        continue;
                    }
                    const double density = (0.9 * blob + 0.14 * (land.get_noise_2d(wx, wy) * 0.5 + 0.5)) * shade;
                    if (cave_cut(density, c) > threshold) row[x] = LAND;
                }
            }
        }
    };
    const int items = tiles_y * chunks_x;
    parallel_for(items, workers, plan);
    parallel_for(items, workers, shape);
    return mask;
}

}  // namespace zorps
