// The generator's mask passes: morphology, round caves, linked pockets, opened voids, streak
// and thin-run clean-up and the culling of small islands.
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
// Mask shaping

TerrainGenerator::Mask TerrainGenerator::_morph_mask(int w, int h, const Mask& mask, bool dilate, int min_n, int workers) {
    Mask out;
    _morph_mask_into(w, h, mask, out, dilate, min_n, workers);
    return out;
}

// Counts the land in each 3 x 3 block, the cell itself included. Dilation turns air to land where
// the count reaches min_n; erosion keeps land only where it does. With min_n 5, an air cell with
// five land neighbours fills under dilation, while a land cell with three counts 4 and falls under
// erosion. The outer frame is copied as it is. `out` must be another vector than `mask`, since
// rows are written while their old values are still being read.
void TerrainGenerator::_morph_mask_into(int w, int h, const Mask& mask, Mask& out, bool dilate, int min_n, int workers) {
    // Cells are 0 or 1: a block counts at most 9.
    if (w < 3 || h < 3 || min_n > 9) {
        out = mask;
        // A grid under three cells a side has no inside, so the copy is the result. With min_n
        // above 9 no block can qualify: dilation adds nothing, and erosion clears every cell
        // inside the frame.
        if (w < 3 || h < 3 || dilate) return;
        for (int y = 1; y < h - 1; ++y) {
            std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            std::fill(o + 1, o + w - 1, AIR);
        }
        return;
    }
    const std::size_t sw = static_cast<std::size_t>(w);
    // The bands below write every cell inside the frame: only the frame is copied.
    out.resize(mask.size());
    std::memcpy(out.data(), mask.data(), sw);
    const std::size_t last_row = static_cast<std::size_t>(h - 1) * sw;
    std::memcpy(out.data() + last_row, mask.data() + last_row, mask.size() - last_row);
    for (std::size_t row = sw; row < last_row; row += sw) {
        out[row] = mask[row];
        out[row + sw - 1] = mask[row + sw - 1];
    }
    // Eight cells at a time in one 64-bit word: a byte never exceeds 9 and the comparison
    // below adds at most 128, so no byte carries into the next.
    const int need = std::max(min_n, 0);
    const std::uint64_t ones = 0x0101010101010101ull;
    // The bias lifts a count to 128 exactly when it reaches the need, so bit 7 of each byte is the
    // answer. For a need of 5 the bias is 123: a count of 5 gives 128 and sets the bit, a count of
    // 4 gives 127 and does not.
    const std::uint64_t bias = ones * static_cast<std::uint64_t>(128 - need);
    // Each output row reads only the input: bands of rows go to the workers.
    constexpr int BAND = 32;
    std::vector<std::vector<std::uint8_t>> cols(static_cast<std::size_t>(std::max(workers, 1)));
    // The h - 2 inner rows are split with the band count rounded up. For h = 70 there are 68 inner
    // rows and three bands: rows 1 to 32, 33 to 64 and 65 to 68. The column buffer belongs to the
    // worker, not the band, so its storage is reused without two threads sharing it.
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
            // c holds the sum of three cells down each column, 0 to 3. A block count is then three
            // neighbouring column sums instead of nine cells.
            for (; x + 8 <= w; x += 8) store_word(c + x, load_word(up + x) + load_word(mid + x) + load_word(down + x));
            for (; x < w; ++x) c[x] = static_cast<std::uint8_t>(up[x] + mid[x] + down[x]);
            x = 1;
            // The bound is w - 1, not w: the load at c + x + 1 reaches column x + 8, which must
            // still be in the row, and the last column belongs to the frame.
            for (; x + 8 <= w - 1; x += 8) {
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
}

// Each attempt finds a centre in land, carves a rounded hole there and may cut a side mouth from
// it. How many numbers an attempt draws depends on the window, the mask and the earlier caves, so
// moving a test or a draw changes every later cave, and whatever draws from rng afterwards.
void TerrainGenerator::_punch_round_caves(Mask& mask, int w, int h, RandomNumberGenerator& rng) const {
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
        if (!at(cx, cy)) {
            bool found = false;
            // An air centre gets up to 14 probes for land, all measured from the first centre,
            // since cx and cy move only on a hit. The clamp holds a probe at least 8 cells from
            // the edge. If all miss, the attempt is dropped before any radius is drawn.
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

        // On a small grid a radius can be drawn as 0, for example floor(0.028 * 20), so the
        // divisors are held at 1 or more. The box limits below keep the carving off the outermost
        // rows and columns.
        const double rxd = static_cast<double>(std::max(1, rx));
        const double ryd = static_cast<double>(std::max(1, ry));
        const int x0 = std::max(1, cx - rx);
        const int x1 = std::min(w - 2, cx + rx);
        const int y0 = std::max(1, cy - ry);
        const int y1 = std::min(h - 2, cy + ry);
        if (x0 <= x1 && y0 <= y1) {
            px.resize(static_cast<std::size_t>(x1 - x0 + 1));
            py.resize(static_cast<std::size_t>(y1 - y0 + 1));
            // The two power terms depend on one axis each, so they are taken once per column and
            // once per row, then only added per cell. The exponent 2.3 gives a slightly squarer
            // hole than an ellipse: a cell at 0.72 of both radii sums to about 0.94 and is carved,
            // where squares would give 1.04 and leave it.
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
        const int length = rng.randi_range(rx, rx + 18);
        // The mouth first points toward the middle column, then a draw may turn it round.
        int dir = cx > w / 2 ? -1 : 1;
        if (rng.randf() < 0.5) dir = -dir;
        for (int s = 0; s < length; ++s) {
            const double t = s / static_cast<double>(std::max(1, length));
            // The half height tapers by up to 35 percent along the mouth but never drops below 2.
            // With half = 10 and length = 20, step 10 has t = 0.5 and 10 * 0.825 = 8.25, so k = 8.
            const int k = std::max(2, nearest(half * (1.0 - 0.35 * t)));
            const int c = clampi(cx + s * dir, 1, w - 2);
            for (int row = cy - k; row <= cy + k; ++row) at(c, clampi(row, 1, h - 2)) = AIR;
            // The column ahead is cut one cell shorter at top and bottom, so the mouth ends in a
            // lower step instead of a full-height wall.
            const int c2 = c + dir;
            if (c2 >= 1 && c2 <= w - 2) {
                for (int off = -(k - 1); off <= k - 1; ++off) at(c2, clampi(cy + off, 1, h - 2)) = AIR;
            }
        }
    }
}

// Digs short winding tunnels that start in air. Only the start is tested: the far end, at most 48
// columns and 28 rows away before clamping, may lie in land or in air. A start in land uses up the
// link after two draws; a dug tunnel takes five.
void TerrainGenerator::_link_nearby_pockets(Mask& mask, int w, int h, RandomNumberGenerator& rng) const {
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
        // Roughly one disc every three cells, and never fewer than six steps. The longest offset,
        // 48 by 28, is about 55.6 cells and gives 18 steps. The spacing stays under 3.5 cells, so
        // even discs of radius 2 overlap and the tunnel has no gaps.
        const int steps = std::max(6, floor_i(std::sqrt(ddx * ddx + ddy * ddy) / 3.0));
        for (int s = 0; s <= steps; ++s) {
            const double t = s / static_cast<double>(steps);
            const int x = floor_i(ax + ddx * t);
            // The sine runs one full turn, shifting the path by up to 1.5 rows either way and by
            // nothing at its two ends.
            const int y = floor_i(ay + ddy * t + 1.5 * det_sin(2.0 * PI * t));
            for (int oy = -r; oy <= r; ++oy) {
                for (int ox = -r; ox <= r; ++ox) {
                    // The extra 1 fills out small discs: for r = 2 the limit is 5, which keeps the
                    // cell (2, 1) and drops only the corners of the 5 x 5 square, 21 cells in
                    // place of 13.
                    if (ox * ox + oy * oy > r * r + 1) continue;
                    const int cx = clampi(x + ox, 1, w - 2);
                    const int cy = clampi(y + oy, 1, h - 2);
                    mask[static_cast<std::size_t>(cy) * sw + static_cast<std::size_t>(cx)] = AIR;
                }
            }
        }
    }
}

// Leaves no void found in the walk as it was: each is either joined to the exterior air by a level
// tunnel or filled with land. Voids under 10 cells are always filled, and so are larger ones from
// which no tunnel reaches exterior air.
void TerrainGenerator::_open_sealed_voids(Mask& mask, int w, int h) {
    if (w < 1 || h < 1) return;
    // 0: not yet seen, 1: exterior air as found at the start, 2: handled.
    constexpr std::uint8_t UNSEEN = 0;
    constexpr std::uint8_t EXTERIOR = 1;
    constexpr std::uint8_t HANDLED = 2;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    std::vector<std::uint8_t> state(n, UNSEEN);
    const std::size_t sw = static_cast<std::size_t>(w);

    // Exterior air: the components of air runs that reach the edge of the mask.
    RunComponents air;
    find_run_components(mask.data(), w, h, false, air);
    std::vector<std::uint8_t> exterior(static_cast<std::size_t>(air.count), 0);
    for (std::size_t r = 0; r < air.runs.size(); ++r) {
        const RunComponents::Run& run = air.runs[r];
        // x1 is one past the last cell of the run, so a run touching the right edge has x1 equal
        // to w.
        if (run.y == 0 || run.y == h - 1 || run.x0 == 0 || run.x1 == w) {
            exterior[static_cast<std::size_t>(air.component[r])] = 1;
        }
    }
    for (std::size_t r = 0; r < air.runs.size(); ++r) {
        const RunComponents::Run& run = air.runs[r];
        if (!exterior[static_cast<std::size_t>(air.component[r])]) continue;
        std::memset(state.data() + static_cast<std::size_t>(run.y) * sw + static_cast<std::size_t>(run.x0), EXTERIOR,
                    static_cast<std::size_t>(run.x1 - run.x0));
    }

    // The walk below visits voids in the order of their first cell, depth first: the pivot it
    // opens from depends on that order. Every cell where a void can start lies in an air run
    // that is not exterior (what the walk turns to air is marked handled at once).
    std::vector<std::int32_t> stack_cells;
    auto push = [&](std::int32_t i) { stack_cells.push_back(i); };
    auto pop = [&]() {
        const std::int32_t c = stack_cells.back();
        stack_cells.pop_back();
        return c;
    };
    std::vector<std::int32_t> region;
    for (std::size_t r = 0; r < air.runs.size(); ++r) {
      const RunComponents::Run& run = air.runs[r];
      if (exterior[static_cast<std::size_t>(air.component[r])]) continue;
      const std::size_t row_start = static_cast<std::size_t>(run.y) * sw;
      for (std::size_t start = row_start + static_cast<std::size_t>(run.x0);
           start < row_start + static_cast<std::size_t>(run.x1); ++start) {
        // The run list dates from before the walk. Since then a cell may have been filled as part
        // of a rejected void, taken by a flood from another run, or crossed by a tunnel, so it is
        // checked again here.
        if (mask[start] || state[start] != UNSEEN) continue;
        region.clear();
        state[start] = HANDLED;
        push(static_cast<std::int32_t>(start));
        while (!stack_cells.empty()) {
            const std::int32_t c = pop();
            region.push_back(c);
            const int x = c % w;
            const int y = c / w;
            auto visit = [&](std::int32_t i) {
                if (!mask[static_cast<std::size_t>(i)] && state[static_cast<std::size_t>(i)] == UNSEEN) {
                    // Marked when pushed, not when popped, so a cell reachable from several
                    // neighbours enters the stack and the region only once.
                    state[static_cast<std::size_t>(i)] = HANDLED;
                    push(i);
                }
            };
            // The stack returns the last push first, so the flood goes up before down, left and
            // right. Reordering these lines finds the same cells but in another sequence, which
            // moves the pivot and with it the tunnel.
            if (x + 1 < w) visit(c + 1);
            if (x > 0) visit(c - 1);
            if (y + 1 < h) visit(c + w);
            if (y > 0) visit(c - w);
        }

        bool opened = false;
        if (region.size() >= 10) {
            // The middle entry in visiting order, which is a cell of the void but not necessarily
            // near its centre.
            const std::int32_t pivot = region[region.size() / 2];
            const int px = pivot % w;
            const int py = pivot / w;
            // Left is tried before right, each for at most 33 columns and stopping short of the
            // side edges. The tunnel is 7 rows high for its first 7 columns and 5 rows after that.
            for (int dir : {-1, 1}) {
                for (int s = 1; s <= 33 && !opened; ++s) {
                    const int c = px + s * dir;
                    if (c <= 1 || c >= w - 2) break;
                    const int k = s < 8 ? 3 : 2;
                    for (int row = py - k; row <= py + k; ++row) {
                        const int r = clampi(row, 1, h - 2);
                        const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(w) + static_cast<std::size_t>(c);
                        mask[i] = AIR;
                        // Exterior marks are left in place because the test below looks for them
                        // on the pivot's row. Air made or handled during the walk never counts as
                        // exterior, so running into a void opened earlier does not end the tunnel.
                        if (state[i] == UNSEEN) state[i] = HANDLED;
                    }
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
}

// Removes one-cell-wide upright land first, then fills narrow upright air. Both passes edit the
// mask in place from left to right, so each column is judged against a left neighbour that is
// already cleaned. Grids under five cells a side are left alone.
void TerrainGenerator::_strip_vertical_streaks(Mask& mask, int w, int h, int max_width, int min_run, int workers) {
    if (w < 5 || h < 5) return;
    const std::size_t sw = static_cast<std::size_t>(w);
    auto m = [&](int x, int y) -> std::uint8_t& { return mask[static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(x)]; };

    // Which columns can hold what a pass looks for, found row by row eight cells a word: the
    // passes below then walk only those columns, and those next to a change they made.
    // Both scans read rows only: bands of rows go to the workers, their column tallies summed.
    const std::vector<std::uint8_t> may_spike = any_lone_in_columns(mask, w, 1, h - 1, workers);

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
            // Only long runs go: with min_run 6, a lone column over rows 10 to 15 is cleared and
            // one over rows 10 to 14 stays. Clearing may leave the next column's land without its
            // left neighbour, hence the flag.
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
    constexpr int BAND = 64;
    const int bands = (h + BAND - 1) / BAND;
    std::vector<std::vector<int>> walled_in_band(static_cast<std::size_t>(bands));
    // This tally has to follow the spike pass, which removes land that would otherwise count as a
    // wall. Each band fills its own vector, so no two workers add to the same counter.
    parallel_for(bands, workers, [&](int band, int) {
        std::vector<int>& walled_in_column = walled_in_band[static_cast<std::size_t>(band)];
        walled_in_column.assign(sw, 0);
        for (int y = band * BAND; y < std::min(h, (band + 1) * BAND); ++y) {
            const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * sw;
            auto count = [&](int x) { walled_in_column[static_cast<std::size_t>(x)] += !row[x] && row[x - 1] && row[x + 1]; };
            int x = 1;
            for (; x + 8 <= w - 1; x += 8) {
                // Cells are 0 or 1, so inverting a land cell clears its low bit, and the
                // neighbours let through nothing but low bits. A word of zero therefore means that
                // none of the eight cells is air between two walls.
                const std::uint64_t walled = ~load_word(row + x) & load_word(row + x - 1) & load_word(row + x + 1);
                if (!walled) continue;
                for (int k = x; k < x + 8; ++k) count(k);
            }
            for (; x <= w - 2; ++x) count(x);
        }
    });
    std::vector<int> walled_in_column(sw, 0);
    for (const std::vector<int>& part : walled_in_band) {
        for (std::size_t x = 0; x < sw; ++x) walled_in_column[x] += part[x];
    }
    std::vector<std::uint8_t> filled(sw, 0);
    for (int x = 1; x <= w - 2; ++x) {
        // The tally covers the whole column, so no single run can have more walled rows than it
        // says. With min_run 10 the least is 5; longer runs need at least as many, so a column
        // with fewer cannot pass the test below unless a fill changed it or its left neighbour.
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
            // About 55 percent of the rows must have land directly on both sides: a run of 12
            // needs floor(6.6) = 6. The rest may open sideways, which is what the widening below
            // follows.
            if (walled < floor_i(0.55 * len)) continue;

            const int mid = (start + end) / 2;
            int xr = x;
            int width = 1;
            // Widens to the right while the middle row is still air there. Stopping at w - 2 keeps
            // the reads at xr + 2 inside the grid.
            while (width < max_width && xr < w - 2 && !m(xr + 1, mid)) {
                if (!m(xr + 2, mid) && width + 1 >= max_width) break;
                // The far wall is only sampled, about every quarter of the run: a length of 20
                // checks offsets 0, 5, 10 and 15. One land cell among them is enough to take in
                // another column.
                const int step = std::max(1, len / 4);
                bool land_beyond = false;
                for (int r = start; r < end && !land_beyond; r += step) land_beyond = m(xr + 2, r) != 0;
                if (!land_beyond) break;
                ++xr;
                ++width;
            }
            for (int c = x; c <= xr; ++c) {
                for (int r = start; r < end; ++r) {
                    if (m(c, r)) continue;
                    // A cell fills only if it has land beside it at that moment. As columns go
                    // left to right, a filled cell serves as the wall for the next one, so the
                    // fill can spread across the whole width.
                    if (m(std::max(0, c - 1), r) || m(std::min(w - 1, c + 1), r)) {
                        m(c, r) = LAND;
                        filled[static_cast<std::size_t>(c)] = 1;
                    }
                }
            }
        }
    }
}

// Clears each vertical run of land shorter than min_thick. With min_thick 4, land on rows 7 to 9
// opens at 7 and closes at 10; 10 - 7 = 3, so it becomes air. A run at the top or bottom edge is
// measured only by its rows inside the mask.
void TerrainGenerator::_strip_thin_mask_runs(Mask& mask, int w, int h, int min_thick, int workers) {
    // Row by row, with the open run of every column, so the walk follows memory. Columns never
    // touch each other: bands of them go to the workers.
    const std::size_t sw = static_cast<std::size_t>(w);
    constexpr int BAND = 256;
    parallel_for((w + BAND - 1) / BAND, workers, [&](int band, int) {
        const int x0 = band * BAND;
        const int x1 = std::min(w, x0 + BAND);
        const std::size_t bw = static_cast<std::size_t>(x1 - x0);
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
            // The words stop at x1 because the cells beyond belong to another band, whose worker
            // may be clearing them. Skipping equal cells loses nothing: an open run keeps its
            // start row until a differing cell closes it.
            for (; x + 8 <= x1; x += 8) {
                if (load_word(row + x) == load_word(above.data() + (x - x0))) continue;
                for (int k = x; k < x + 8; ++k) step(k, y, row[k]);
            }
            for (; x < x1; ++x) step(x, y, row[x]);
            std::memcpy(above.data(), row + x0, bw);
        }
        // Land that reaches the last row never meets air below it, so its run is closed here with
        // h as the end.
        for (int x = x0; x < x1; ++x) {
            if (run_start[static_cast<std::size_t>(x - x0)] >= 0) close_run(x, h);
        }
    });
}

// Drops small land components whole. Sizes and edge contact are summed over all runs of a
// component before any run is judged, and the clearing goes to the copy, so the input stays
// unchanged.
TerrainGenerator::Mask TerrainGenerator::_cull_mask_islands(int w, int h, const Mask& mask, int min_pixels) {
    Mask out = mask;
    if (w < 1 || h < 1) return out;
    RunComponents land;
    find_run_components(mask.data(), w, h, true, land);
    const std::size_t count = static_cast<std::size_t>(land.count);
    std::vector<std::int64_t> size(count, 0);
    std::vector<std::uint8_t> border(count, 0);
    for (std::size_t r = 0; r < land.runs.size(); ++r) {
        const RunComponents::Run& run = land.runs[r];
        const std::size_t c = static_cast<std::size_t>(land.component[r]);
        size[c] += run.x1 - run.x0;
        if (run.y == 0 || run.y == h - 1 || run.x0 == 0 || run.x1 == w) border[c] = 1;
    }
    // Components touching the edge are held to half the size. For min_pixels 25 the half is 12: an
    // edge component of 12 cells stays, one of 11 goes, and an inner one needs the full 25.
    const int border_min = floor_i(0.5 * min_pixels);
    for (std::size_t r = 0; r < land.runs.size(); ++r) {
        const RunComponents::Run& run = land.runs[r];
        const std::size_t c = static_cast<std::size_t>(land.component[r]);
        const bool keep = size[c] >= min_pixels || (border[c] && size[c] >= border_min);
        if (keep) continue;
        std::memset(out.data() + static_cast<std::size_t>(run.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(run.x0),
                    AIR, static_cast<std::size_t>(run.x1 - run.x0));
    }
    return out;
}

// Each pixel takes the coarse cell its position falls in, without smoothing, so the result is
// still strictly the coarse values. If any side is zero the mask comes back all air or empty.
TerrainGenerator::Mask TerrainGenerator::_upscale_mask(const Mask& coarse, int mw, int mh, int width, int height,
                                               int workers) {
    Mask full(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), AIR);
    if (mw < 1 || mh < 1 || width < 1 || height < 1) return full;
    std::vector<int> xs(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        // Integer scaling spreads uneven ratios: 4 cells over 10 pixels take 3, 2, 3 and 2 pixels.
        // The product is formed in 64 bits so that large sizes cannot overflow an int. The column
        // table is built once and only read by the bands.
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

}  // namespace zorps
