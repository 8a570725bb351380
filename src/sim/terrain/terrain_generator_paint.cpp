// The generator's painting and fix-ups on the image: the mask painted with its tints, loose
// pixels and streaks scrubbed, spawn floors made playable, the water fitted, grass and outline.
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

namespace {

// Rows a worker takes at a time in the painting passes.
constexpr int PAINT_BAND = 32;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Painting and playability

Color TerrainGenerator::_tint_color(const Color& c, bool is_grass) const {
    // Grass and dirt carry separate tints, multiplied into the colour channel by channel. The
    // product is clamped so a tint above 1.0 can't leave the 0 to 1 range, and alpha is never
    // tinted, so a tint can't change whether a pixel counts as land.
    const Color& t = is_grass ? grass_tint : dirt_tint;
    // A neutral tint hands the colour back as it came, without the clamp below.
    if (t.r == 1.0 && t.g == 1.0 && t.b == 1.0) return c;
    return {clampd(c.r * t.r, 0.0, 1.0), clampd(c.g * t.g, 0.0, 1.0), clampd(c.b * t.b, 0.0, 1.0), c.a};
}

// Picks the land map a pass works on. With a shared map of the right size the caller gets that
// very map, so what it writes there is seen by later passes. Otherwise the map is worked out from
// the pixels into `own`, and writes to it end with the caller. `own` must outlive the returned
// reference, and the row stride is `w` in both cases.
std::vector<std::uint8_t>& TerrainGenerator::_solidity(int w, int h, std::vector<std::uint8_t>& own) const {
    // The size has to match as well as the dimensions: a shared map made for another image size
    // would be read with the wrong stride.
    if (_gen_solidity && w == width() && h == height() &&
        _gen_solidity->size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        return *_gen_solidity;
    }
    own = solidity_of(_px(), w, h);
    return own;
}

// Paints the land cells of the mask in three shades of dirt and leaves the pixels under air cells
// as they are. The mask may be larger than the image: the painted area is the overlap, while the
// mask keeps its own stride.
void TerrainGenerator::_paint_mask_to_image(int width, int height, const Mask& mask) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    // The mask is checked against the full requested size, not the overlap, because its rows are
    // `width` bytes apart whatever the image measures.
    if (w < 1 || h < 1 || mask.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
    const Color dirt = _tint_color(DIRT, false);
    const Color deep = _tint_color(DEEP_DIRT, false);
    const Rgba8 shallow_px = bytes_of(dirt);
    const Rgba8 middle_px = bytes_of(dirt.lerp(deep, 0.5));
    const Rgba8 deep_px = bytes_of(deep);

    std::uint8_t* data = _px().data();
    const std::size_t iw = static_cast<std::size_t>(_px().width());
    const std::size_t mw = static_cast<std::size_t>(width);
    // A pixel's shade follows the land depth at the middle of its run: the depth counts land
    // down each column, capped at DEEPEST, so a band of rows finds it again from the DEEPEST
    // rows above its first and the bands go to the workers.
    constexpr int DEEPEST = 36;
    constexpr int BAND = 32;
    const int workers = _workers();
    // One depth row per worker rather than per band: a worker reuses its row and resets it at the
    // start of each band, so no two threads share one.
    std::vector<std::vector<std::uint8_t>> depths(static_cast<std::size_t>(std::max(workers, 1)));
    // The division rounds up so a short last band is still painted: 100 rows give (100 + 31) / 32
    // = 4 bands, the last holding rows 96 to 99.
    parallel_for((h + BAND - 1) / BAND, workers, [&](int band, int worker) {
        std::vector<std::uint8_t>& depth = depths[static_cast<std::size_t>(worker)];
        depth.assign(static_cast<std::size_t>(w), 0);
        std::uint8_t* d = depth.data();
        auto deepen = [&](const std::uint8_t* row) {
            for (int x = 0; x < w; ++x) {
                // Air resets the count, so depth is measured from the nearest air above in that
                // column. The cap is what lets a band start late: once 36 land rows have passed,
                // what lies further up no longer changes the value.
                d[x] = row[x] ? static_cast<std::uint8_t>(std::min(d[x] + 1, DEEPEST)) : std::uint8_t{0};
            }
        };
        const int y_first = band * BAND;
        // Replays the rows above the band without painting them. The band starting at row 64
        // replays rows 28 to 63, and a column solid through all of them arrives at 36, the same as
        // if it had been counted from row 0.
        for (int y = std::max(0, y_first - DEEPEST); y < y_first; ++y) deepen(mask.data() + static_cast<std::size_t>(y) * mw);
        for (int y = y_first; y < std::min(h, y_first + BAND); ++y) {
            const std::uint8_t* row = mask.data() + static_cast<std::size_t>(y) * mw;
            deepen(row);
            std::uint8_t* out = data + static_cast<std::size_t>(y) * iw * 4;
            int x = 0;
            while (x < w) {
                if (!row[x]) {
                    // After one air cell, whole words of air are skipped eight cells at a time.
                    // The bound keeps the load inside the row, and the outer loop steps through
                    // what is left.
                    ++x;
                    while (x + 8 <= w && !load_word(row + x)) x += 8;
                    continue;
                }
                const int x0 = x;
                while (x < w && row[x]) ++x;
                // A whole horizontal run takes one shade from its middle column, which gives flat
                // strata instead of shading that follows each column. A run over cells 10 to 14
                // has x0 = 10 and x = 15, so column 12 decides.
                const int depth_mid = d[(x0 + x - 1) / 2];
                // Depth 1 to 11 is shallow, 12 to 23 the halfway blend, 24 and more deep. The
                // depth cap must stay at or above 24 or the deep shade would never be chosen.
                const Rgba8 c = depth_mid < 12 ? shallow_px : (depth_mid < 24 ? middle_px : deep_px);
                for (int i = x0; i < x; ++i) put_px(out + static_cast<std::size_t>(i) * 4, c);
            }
        }
    });
}

namespace {

// The loose-pixel scrub over a whole image whose solidity `sol` is known, beyond its edges air:
// the same rule as the framed scrub below, without copying the solidity. The first pass judges
// every pixel from the untouched solidity, so bands of rows go to the workers and their finds
// are joined in band order.
void scrub_loose_whole(std::vector<std::uint8_t>& sol, std::uint8_t* data, int w, int h, int passes, int workers) {
    // Solidity and image are addressed with the same pixel index here, so `w` must be the image's
    // full width. Indices are kept in 32 bits, which bounds the pixel count the scrub can handle.
    const std::size_t sw = static_cast<std::size_t>(w);
    // Stands in for the row above the first and below the last, so edge rows need no separate
    // path.
    const std::vector<std::uint8_t> air_row(sw, 0);
    constexpr int BAND = 32;
    const int bands = (h + BAND - 1) / BAND;
    std::vector<std::vector<std::int32_t>> found(static_cast<std::size_t>(bands));
    std::vector<std::vector<std::uint8_t>> cols(static_cast<std::size_t>(std::max(workers, 1)));
    // A per-byte comparison: 123 is added to each count so that bit 7 is set from 5 upwards. A
    // count of 4 gives 127 and leaves the bit clear, 5 gives 128 and sets it. The largest count is
    // 9, giving 132, so no byte carries into the next.
    const std::uint64_t at_least_five = BYTE_ONES * (128 - 5);
    parallel_for(bands, workers, [&](int band, int worker) {
        // Column sums of three rows with a cell of air each side, eight pixels a word: a land
        // pixel is loose when its 3 x 3 block, itself included, holds fewer than 5 land.
        std::vector<std::uint8_t>& col = cols[static_cast<std::size_t>(worker)];
        col.assign(sw + 2, 0);
        // Shifted by one so that c[-1] and c[w] are valid and stay zero, which is the air at the
        // left and right edges.
        std::uint8_t* c = col.data() + 1;
        std::vector<std::int32_t>& loose = found[static_cast<std::size_t>(band)];
        for (int y = band * BAND; y < std::min(h, (band + 1) * BAND); ++y) {
            const std::uint8_t* mid = sol.data() + static_cast<std::size_t>(y) * sw;
            const std::uint8_t* up = y > 0 ? mid - sw : air_row.data();
            const std::uint8_t* down = y + 1 < h ? mid + sw : air_row.data();
            int x = 0;
            // Adding words adds eight columns at once. It depends on the solidity bytes being 0 or
            // 1: a column sum is then at most 3 and can't spill into the neighbouring byte.
            for (; x + 8 <= w; x += 8) store_word(c + x, load_word(up + x) + load_word(mid + x) + load_word(down + x));
            for (; x < w; ++x) c[x] = static_cast<std::uint8_t>(up[x] + mid[x] + down[x]);
            const std::int32_t row_index = static_cast<std::int32_t>(static_cast<std::size_t>(y) * sw);
            auto judge = [&](int xx) {
                if (mid[xx] && c[xx - 1] + c[xx] + c[xx + 1] < 5) loose.push_back(row_index + xx);
            };
            x = 0;
            for (; x + 8 <= w; x += 8) {
                const std::uint64_t n = load_word(c + x - 1) + load_word(c + x) + load_word(c + x + 1);
                // Holds 1 in each byte whose block has fewer than 5 land. Combined with the middle
                // row, which is 1 on land, a zero result means none of the eight pixels is loose
                // and the word is skipped; otherwise `judge` settles them one by one.
                const std::uint64_t few = (((n + at_least_five) >> 7) & BYTE_ONES) ^ BYTE_ONES;
                if (!(few & load_word(mid + x))) continue;
                for (int k = x; k < x + 8; ++k) judge(k);
            }
            for (; x < w; ++x) judge(x);
        }
    });
    // Bands are joined in order and each was walked row by row, so the list is ascending in
    // memory. Nothing has been cleared yet, so the result doesn't depend on the number of workers.
    std::vector<std::int32_t> loose;
    for (const auto& f : found) loose.insert(loose.end(), f.begin(), f.end());

    auto land = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && sol[static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(x)]; };
    std::vector<std::int32_t> candidates;
    // Each pass first decides on all its pixels and then clears them together, so a pixel's fate
    // doesn't depend on the order within the pass. Erosion therefore moves inwards by at most one
    // pixel a pass.
    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0) {
            // Only a pixel next to one just cleared can have lost neighbours.
            candidates.clear();
            for (std::int32_t i : loose) {
                const int x = i % w;
                const int y = i / w;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        // The bounds test in `land` comes before the index is formed from the
                        // offsets, so a neighbour past the right edge can't wrap to the start of
                        // the next row.
                        if (land(x + dx, y + dy)) candidates.push_back(i + dy * w + dx);
                    }
                }
            }
            std::sort(candidates.begin(), candidates.end());
            // One land pixel may touch several cleared ones and be listed once for each.
            // Duplicates are dropped so it is judged and cleared once.
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            loose.clear();
            for (std::int32_t j : candidates) {
                const int x = j % w;
                const int y = j / w;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) n += (dx != 0 || dy != 0) && land(x + dx, y + dy);
                }
                // The same rule as the first pass, counted without the pixel itself: fewer than 4
                // land neighbours equals fewer than 5 in the block.
                if (n < 4) loose.push_back(j);
            }
        }
        if (loose.empty()) break;
        for (std::int32_t i : loose) {
            sol[static_cast<std::size_t>(i)] = 0;
            put_px(data + static_cast<std::size_t>(i) * 4, {0, 0, 0, 0});
        }
    }
}

}  // namespace

// Clears land pixels with fewer than 4 land neighbours inside a rectangle whose corners are both
// included. Land just outside the rectangle supports the pixels within but is never cleared
// itself. Up to `passes` rounds run, since each clearing can loosen the pixels next to it.
void TerrainGenerator::_scrub_loose_pixels(int x0, int y0, int x1, int y1, int passes) {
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
    // With the full image and a shared map there is nothing to frame, so the scrub runs on the map
    // in place and spreads its first pass over the workers.
    if (known && x0 == 0 && y0 == 0 && x1 == iw - 1 && y1 == ih - 1) {
        scrub_loose_whole(*known, _px().data(), iw, ih, passes, _workers());
        return;
    }
    // Two extra cells make the frame. For columns 10 to 19 bw is 12, and image column x sits at
    // frame column x - 9. Everything below works in frame coordinates until pixels are cleared.
    const int bw = x1 - x0 + 3;
    const int bh = y1 - y0 + 3;
    std::vector<std::uint8_t> sol(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh), 0);
    for (int by = 0; by < bh; ++by) {
        const int y = y0 - 1 + by;
        if (y < 0 || y >= ih) continue;
        const int xa = std::max(0, x0 - 1);
        const int xb = std::min(iw - 1, x1 + 1);
        // The offset is 1 when the rectangle touches the left edge of the image and 0 otherwise.
        // In the first case the frame column has no image column behind it and keeps its zero.
        std::uint8_t* out = sol.data() + static_cast<std::size_t>(by) * static_cast<std::size_t>(bw) +
                            static_cast<std::size_t>(xa - (x0 - 1));
        if (known) {
            std::memcpy(out, known->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) + static_cast<std::size_t>(xa),
                        static_cast<std::size_t>(xb - xa + 1));
            continue;
        }
        const std::uint8_t* alpha = _px().data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) +
                                                     static_cast<std::size_t>(xa)) * 4 + 3;
        for (int x = xa; x <= xb; ++x, alpha += 4) *out++ = *alpha >= TerrainImage::SOLID_ALPHA ? 1 : 0;
    }
    std::uint8_t* data = _px().data();
    // Reads all round `i` without a bounds test, so `i` must never be a cell of the frame itself.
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
        // Judging starts after the left frame column and ends before the right one, while the
        // column sums cover the frame too, because edge pixels of the rectangle count it.
        bx = 1;
        for (; bx + 8 <= bw - 1; bx += 8) {
            const std::uint64_t n = load_word(c + bx - 1) + load_word(c + bx) + load_word(c + bx + 1);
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
                        // Frame cells are left out for two reasons: they lie outside the rectangle
                        // to be cleaned, and looking at their neighbours would read beyond the
                        // buffer.
                        if (jx < 1 || jx > bw - 2 || jy < 1 || jy > bh - 2) continue;
                        // `queued` keeps a pixel bordering several cleared ones from being listed
                        // twice. The flag is taken down again when the pixel is judged, so the
                        // buffer is ready for the next pass without a full reset.
                        if (!sol[static_cast<std::size_t>(j)] || queued[static_cast<std::size_t>(j)]) continue;
                        queued[static_cast<std::size_t>(j)] = 1;
                        candidates.push_back(j);
                    }
                }
            }
            loose.clear();
            for (std::int32_t j : candidates) {
                queued[static_cast<std::size_t>(j)] = 0;
                if (neighbours(j) < 4) loose.push_back(j);
            }
            // Clearing order does not matter, but keep the walk in memory order.
            std::sort(loose.begin(), loose.end());
        }
        if (loose.empty()) break;
        for (std::int32_t i : loose) {
            sol[static_cast<std::size_t>(i)] = 0;
            // Back from frame to image coordinates: frame cell 0 is image column x0 - 1, and rows
            // follow the same shift.
            const int x = x0 - 1 + i % bw;
            const int y = y0 - 1 + i / bw;
            put_px(data + (static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) + static_cast<std::size_t>(x)) * 4,
                   {0, 0, 0, 0});
            // The shared map is kept in step with the image, or later passes would take the
            // cleared pixels for land.
            if (known) (*known)[static_cast<std::size_t>(y) * static_cast<std::size_t>(iw) + static_cast<std::size_t>(x)] = 0;
        }
    }
}

// Removes thin vertical threads of land, then closes one-pixel cracks. A land run in a column goes
// entirely when enough of its rows have air on both sides, or loses just its lower half when the
// thread hangs from something wider. The first and last column are never judged, because the test
// needs both neighbours.
void TerrainGenerator::_scrub_vertical_image_streaks(int width, int height) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    if (w < 3 || h < 1) return;
    std::vector<std::uint8_t> own;
    std::vector<std::uint8_t>& sol = _solidity(w, h, own);
    std::uint8_t* data = _px().data();
    const std::size_t iw = static_cast<std::size_t>(_px().width());
    const std::size_t sw = static_cast<std::size_t>(w);
    auto s = [&](int x, int y) -> std::uint8_t& { return sol[static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(x)]; };
    auto px = [&](int x, int y) { return data + (static_cast<std::size_t>(y) * iw + static_cast<std::size_t>(x)) * 4; };
    std::vector<std::uint8_t> lost;
    // Updates map, image and the `lost` mark together. The mark makes the walk visit the column to
    // the right, whose pixels may now stand alone.
    auto clear = [&](int x, int y) {
        s(x, y) = 0;
        lost[static_cast<std::size_t>(x)] = 1;
        put_px(px(x, y), {0, 0, 0, 0});
    };

    // Clearing needs at least two lone rows in a column (floor(0.45 L) >= 2 for L >= 6, and
    // floor(0.7 x (y1 - m)) >= 3 for L >= 10). A column without a lone pixel gains some only
    // where it or its left neighbour lost land, so only those columns are walked.
    const int workers = _workers();
    const std::vector<std::uint8_t> has_lone = any_lone_in_columns(sol, w, 0, h, workers);
    lost.assign(sw, 0);
    // The order from left to right matters: a column sees its left neighbour as already scrubbed
    // and its right one as not yet judged, and it isn't visited again. Splitting this loop among
    // workers would change the result.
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
            // A run of 12 needs floor(5.4) = 5 lone rows to go as a whole. With 4 it falls through
            // to the test of its lower half, which starts at its seventh row and needs floor(0.7 x
            // 6) = 4; if all four lie there, the lower six rows are cleared.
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
            // Looks for a second thread fused to this one: over the top rows of the run, at most
            // 10, the next column must be land with air beyond it. It is then cleared over the
            // same rows, or it would be left as a thread of its own. The first condition keeps x +
            // 2 inside the row.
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

    // Filling a crack never makes another (its neighbours are land) and reads only its own
    // row, so the order is free and bands of rows go to the workers.
    const Rgba8 dirt = bytes_of(_tint_color(DIRT, false));
    // The first and last row are not filled. For images of one or two rows the band count comes to
    // zero and nothing runs.
    parallel_for((h - 2 + PAINT_BAND - 1) / PAINT_BAND, workers, [&](int band, int) {
        for (int y = 1 + band * PAINT_BAND; y < std::min(h - 1, 1 + (band + 1) * PAINT_BAND); ++y) {
            std::uint8_t* row = sol.data() + static_cast<std::size_t>(y) * sw;
            auto fill = [&](int x) {
                if (row[x] || !row[x - 1] || !row[x + 1]) return;
                row[x] = 1;
                put_px(px(x, y), dirt);
            };
            int x = 1;
            for (; x + 8 <= w - 1; x += 8) {
                // Nonzero when one of the eight cells is air with land on both sides. Land is 1,
                // so its complement has bit 0 clear and drops out; most words are passed over this
                // way.
                if (!(~load_word(row + x) & load_word(row + x - 1) & load_word(row + x + 1))) continue;
                for (int k = x; k < x + 8; ++k) fill(k);
            }
            for (; x <= w - 2; ++x) fill(x);
        }
    });
}

// Softens sheer drops between adjacent columns in the spawn bands by raising the lower column with
// dirt. It works from the topmost land of each column, so caves further down are not considered.
void TerrainGenerator::_pad_spawn_floors(int width, int height) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    if (w < 1 || h < 1) return;
    std::vector<std::uint8_t> own;
    std::vector<std::uint8_t>& sol = _solidity(w, h, own);
    std::vector<int> top;
    std::vector<int> bottom;
    column_extents(sol, w, h, top, bottom, _workers());
    const Rgba8 dirt = bytes_of(_tint_color(DIRT, false));
    std::uint8_t* data = _px().data();
    const std::size_t iw = static_cast<std::size_t>(_px().width());

    for (int x = 0; x < w; ++x) {
        if (!TerrainImage::_in_spawn_band_x(x, w)) continue;
        const int s = top[static_cast<std::size_t>(x)];
        if (s < 0) continue;
        for (int nb : {x - 1, x + 1}) {
            if (nb < 0 || nb >= w) continue;
            const int n = top[static_cast<std::size_t>(nb)];
            // y grows downwards, so the larger top is the lower ground. With n = 100 and s = 160
            // the drop of 60 exceeds 42, and rows 114 to 159 are filled where the neighbour is
            // land, leaving a step of 14.
            if (n < 0 || !(s > n + 42)) continue;
            // Only beside the neighbour's land: under an overhang tip or a floating crumb the fill
            // would otherwise stand alone as a one-pixel thread.
            int filled_top = top[static_cast<std::size_t>(x)];
            for (int r = n + 14; r < s; ++r) {
                const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(w);
                if (!sol[row + static_cast<std::size_t>(nb)]) continue;
                std::uint8_t* p = data + (static_cast<std::size_t>(r) * iw + static_cast<std::size_t>(x)) * 4;
                if (p[3] >= TerrainImage::SOLID_ALPHA) continue;
                put_px(p, dirt);
                // Written back at once because the next column checks this one for land before it
                // fills beside it.
                sol[row + static_cast<std::size_t>(x)] = 1;
                filled_top = std::min(filled_top, r);
            }
            // The raised top is what the next column compares with, so one cliff can become a
            // staircase running to the right. Columns to the left have been dealt with and aren't
            // raised again.
            top[static_cast<std::size_t>(x)] = filled_top;
        }
    }
}

// Stamps a filled shape of dirt, or cuts it out when `solid` is false. A power of 2 gives an
// ellipse and higher powers a squarer outline; lower ones are raised to 2. Radii below 1 draw
// nothing, and parts beyond the image are clipped.
void TerrainGenerator::_fill_superellipse(int cx, int cy, int rx, int ry, bool solid, double power) {
    if (!has_image() || rx < 1 || ry < 1) return;
    const double p = std::max(2.0, power);
    const int x0 = std::max(0, cx - rx);
    const int x1 = std::min(width() - 1, cx + rx);
    const int y0 = std::max(0, cy - ry);
    const int y1 = std::min(height() - 1, cy + ry);
    if (x0 > x1 || y0 > y1) return;
    // The horizontal term depends on the column alone, so it is computed once per column instead
    // of once per pixel.
    std::vector<double> px(static_cast<std::size_t>(x1 - x0 + 1));
    for (int x = x0; x <= x1; ++x) {
        px[static_cast<std::size_t>(x - x0)] = det_pow(std::fabs((x - cx) / static_cast<double>(rx)), p);
    }
    const Rgba8 c = solid ? bytes_of(_tint_color(DIRT, false)) : Rgba8{0, 0, 0, 0};
    std::uint8_t* data = _px().data();
    const std::size_t iw = static_cast<std::size_t>(_px().width());
    for (int y = y0; y <= y1; ++y) {
        const double vy = det_pow(std::fabs((y - cy) / static_cast<double>(ry)), p);
        for (int x = x0; x <= x1; ++x) {
            // With p = 2, rx = 50 and ry = 40, a point 30 across and 30 down gives 0.36 + 0.5625 =
            // 0.9225 and lies inside; at 33 down the sum is about 1.04 and it is left alone.
            if (px[static_cast<std::size_t>(x - x0)] + vy <= 1.0) {
                put_px(data + (static_cast<std::size_t>(y) * iw + static_cast<std::size_t>(x)) * 4, c);
                // Indexed with the image's stride, so a shared map has to have the image's
                // dimensions while shapes are stamped.
                if (_gen_solidity) (*_gen_solidity)[static_cast<std::size_t>(y) * iw + static_cast<std::size_t>(x)] = solid ? 1 : 0;
            }
        }
    }
}

// Adds blobs of land to the left or right spawn side when too little of it stands well above the
// water. The random draws are taken just for a side that needs land, so the state of `rng`
// afterwards depends on the terrain found.
void TerrainGenerator::_ensure_spawn_land_organic(int width, int height, RandomNumberGenerator& rng) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    // Clamped before the cast, since converting a double beyond the range of int is undefined.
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
            const int sy = _pixels._column_surface_y(x, h);
            if (sy >= 0 && sy < water_cut) ++dry;
        }
        // At least 40 percent of the samples must be dry. On a width of 1000 the left side spans
        // columns 60 to 319 and gives 15 samples, so 6 dry ones are enough. An image so narrow
        // that a side has no samples passes too, which avoids empty random ranges.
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
            // A second, smaller blob a little lower and to one side breaks up the regular outline.
            // The smallest radii drawn are 50 and 36, so the reduced ones stay positive.
            _fill_superellipse(cx2, cy2, rx - 12, ry - 8, true, 2.3);
        }
    }
}

// Sets the water line from the land in the spawn bands; a negative width or height means the whole
// image. If the bands hold no land at all, some is stamped and the columns are measured again.
void TerrainGenerator::_fit_water_to_land(int width, int height, RandomNumberGenerator& rng) {
    if (!has_image()) return;
    const int w = width < 0 ? this->width() : std::min(width, this->width());
    const int h = height < 0 ? this->height() : std::min(height, this->height());
    if (w < 1 || h < 1) return;

    std::vector<int> samples;
    auto collect = [&](int* deepest) {
        samples.clear();
        std::vector<std::uint8_t> own;
        // Asked for anew on each call: without a shared map, a fresh reading of the pixels is what
        // makes newly stamped land visible.
        const std::vector<std::uint8_t>& sol = _solidity(w, h, own);
        std::vector<int> top;
        std::vector<int> bottom;
        column_extents(sol, w, h, top, bottom, _workers());
        for (int x = 0; x < w; ++x) {
            if (!TerrainImage::_in_spawn_band_x(x, w) || top[static_cast<std::size_t>(x)] < 0) continue;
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
        // Still no land to go by, so the line is put at a fixed height above the bottom edge.
        water_line_y = h - 48.0;
        return;
    }
    std::sort(samples.begin(), samples.end());
    const int shelf = samples[samples.size() / 2];
    // The largest y wins, which is the lowest water. With h = 1000, deepest = 820 and shelf = 500
    // the choices are 844, 620 and 880, so 880 is taken. The cap below keeps at least 28 rows
    // under the line: deepest = 960 would ask for 984 and gets 972.
    const double lowest = std::max({deepest + 24.0, shelf + 120.0, 0.88 * h});
    water_line_y = std::min(lowest, h - 28.0);
}

namespace {

// A ledge: land with air (or the top of the image) above it.
inline bool is_ledge(const std::vector<std::uint8_t>& sol, int w, int x, int y) {
    // Columns beyond the image are no ledge, so the edge never counts as a ledge neighbour. The
    // row isn't checked and must be valid.
    if (x < 0 || x >= w) return false;
    const std::size_t sw = static_cast<std::size_t>(w);
    if (!sol[static_cast<std::size_t>(y) * sw + static_cast<std::size_t>(x)]) return false;
    return y == 0 || !sol[static_cast<std::size_t>(y - 1) * sw + static_cast<std::size_t>(x)];
}

}  // namespace

// Lays grass up to five pixels deep on ledges that have another ledge beside them in the same row.
// Single-pixel tops and steps of a steep slope stay bare. Land is read from the solidity and never
// changed here.
void TerrainGenerator::_paint_exposed_grass_fast(int width, int height) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    if (w < 1 || h < 1) return;
    std::vector<std::uint8_t> own;
    const std::vector<std::uint8_t>& sol = _solidity(w, h, own);
    const Color tip = _tint_color(GRASS_TIP, true);
    const Color middle = _tint_color(GRASS_MID, true);
    const Color root = _tint_color(GRASS_ROOT_BASE.lerp(GRASS_MID, 0.25), false);
    // Indexed by the depth below the ledge: two rows of tip, two of middle, one of root. The root
    // takes the dirt tint so the grass blends into the ground below it.
    const Rgba8 shades[5] = {bytes_of(tip), bytes_of(tip), bytes_of(middle), bytes_of(middle), bytes_of(root)};
    const Rgba8 lit[3] = {bytes_of(tip.lightened(0.12)), bytes_of(tip.lightened(0.12)), bytes_of(middle.lightened(0.12))};
    std::uint8_t* data = _px().data();
    const std::size_t iw = static_cast<std::size_t>(_px().width());
    const std::size_t sw = static_cast<std::size_t>(w);

    // A pixel's grass comes from the top of the land run it lies in, so no two ledges paint
    // one pixel: bands of ledge rows go to the workers.
    parallel_for((h + PAINT_BAND - 1) / PAINT_BAND, _workers(), [&](int band, int) {
        for (int y = band * PAINT_BAND; y < std::min(h, (band + 1) * PAINT_BAND); ++y) {
            for_each_run_top(sol, w, y, 0, w, [&](int x) {
                if (!is_ledge(sol, w, x - 1, y) && !is_ledge(sol, w, x + 1, y)) return;
                for (int d = 0; d < 5 && y + d < h; ++d) {
                    const int yy = y + d;
                    if (!sol[static_cast<std::size_t>(yy) * sw + static_cast<std::size_t>(x)]) break;
                    // A fixed pattern from the position, so repainting gives the same picture
                    // without random draws. Column 3, row 11 gives 2733 + 6347 = 9080, a multiple
                    // of 8, and is lit. The depth limit matches the size of `lit`, and the 64-bit
                    // factors keep the products from overflowing.
                    const bool sparkle = d < 3 && (911LL * x + 577LL * yy) % 8 == 0;
                    put_px(data + (static_cast<std::size_t>(yy) * iw + static_cast<std::size_t>(x)) * 4,
                           sparkle ? lit[d] : shades[d]);
                }
            });
        }
    });
}

// Darkens the top pixel of each ledge that has a ledge beside it, starting from the colour already
// there. It therefore belongs after the grass, which would paint over it, and a second run would
// darken the same pixels again.
void TerrainGenerator::_paint_surface_outline(int width, int height) {
    if (!has_image()) return;
    const int w = std::min(width, this->width());
    const int h = std::min(height, this->height());
    if (w < 3 || h < 1) return;
    std::vector<std::uint8_t> own;
    const std::vector<std::uint8_t>& sol = _solidity(w, h, own);
    std::uint8_t* data = _px().data();
    const std::size_t iw = static_cast<std::size_t>(_px().width());
    // Each ledge darkens only itself.
    parallel_for((h + PAINT_BAND - 1) / PAINT_BAND, _workers(), [&](int band, int) {
        for (int y = band * PAINT_BAND; y < std::min(h, (band + 1) * PAINT_BAND); ++y) {
            for_each_run_top(sol, w, y, 1, w - 1, [&](int x) {
                if (!is_ledge(sol, w, x - 1, y) && !is_ledge(sol, w, x + 1, y)) return;
                std::uint8_t* p = data + (static_cast<std::size_t>(y) * iw + static_cast<std::size_t>(x)) * 4;
                // Alpha is set to full, so a ledge pixel that was partly transparent but counted
                // as land becomes opaque.
                put_px(p, bytes_of(color_of(p).darkened(0.18).with_alpha(1.0)));
            });
        }
    });
}

// The closing step consists of the floor padding alone; clipping to the image happens there.
void TerrainGenerator::_finalize_playable_terrain_fast(int width, int height) { _pad_spawn_floors(width, height); }

}  // namespace zorps
