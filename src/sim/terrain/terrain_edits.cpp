// The edits of the terrain's pixels.
#include "sim/terrain/terrain_edits.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/det_math.hpp"
#include "engine/core/log.hpp"
#include "sim/terrain/pixel_terrain_math.hpp"
#include "sim/terrain/terrain_image.hpp"

namespace zorps {

using terrain_px::ceil_i;
using terrain_px::floor_i;
using terrain_px::trunc_i;

namespace {

// RegionBits reads solidity from the top bit of alpha (128 and up) instead of this constant, so a
// change here has to be carried over there.
constexpr std::uint8_t SOLID_ALPHA = TerrainImage::SOLID_ALPHA;
// Below this radius a carve gets one scrub pass and no island cull.
constexpr int LIGHT_CARVE_RADIUS = 16;
constexpr int ISLAND_MIN_PIXELS = 220;

// Inclusive pixel rectangle.
struct PxBox {
    int x0, y0, x1, y1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    // Both ends are inclusive, hence the + 1: x 2..5 is 4 wide. An empty box becomes the default
    // rectangle instead of one with a negative size.
    Rect2i rect() const { return empty() ? Rect2i{} : Rect2i{x0, y0, x1 - x0 + 1, y1 - y0 + 1}; }
};

// Each corner clamped into the image on its own, so a box wholly outside collapses onto the
// nearest edge column or row.
PxBox clamp_corners(PxBox b, int w, int h) {
    // Needs w and h of at least 1, because std::clamp is undefined when its bounds cross. A box
    // with ordered corners never comes out empty: at width 100, x 120..130 becomes 99..99.
    return {std::clamp(b.x0, 0, w - 1), std::clamp(b.y0, 0, h - 1), std::clamp(b.x1, 0, w - 1),
            std::clamp(b.y1, 0, h - 1)};
}

PxBox grown(PxBox b, int by) { return {b.x0 - by, b.y0 - by, b.x1 + by, b.y1 + by}; }

// The scan box of a disc: pixels whose centres can lie within r of c.
PxBox disc_box(Vec2 c, double r, int w, int h) {
    // Unlike clamp_corners this clips, so a disc off the image yields an empty box. Rounding
    // outward may add a spare column or row: centre 10 and radius 3 give 7..13, though the last
    // pixel centre in reach is 12.5.
    return {std::max(0, floor_i(c.x - r)), std::max(0, floor_i(c.y - r)), std::min(w - 1, ceil_i(c.x + r)),
            std::min(h - 1, ceil_i(c.y + r))};
}

// Measures from the pixel's centre and takes the radius squared; a centre exactly on the circle
// counts as inside.
inline bool in_disc(int x, int y, Vec2 c, double r2) {
    const double dx = x + 0.5 - c.x;
    const double dy = y + 0.5 - c.y;
    return dx * dx + dy * dy <= r2;
}

// Calls fn(y, xs, xe) with the inclusive run of disc pixels of each row of the box.
template <typename Fn>
void for_disc_rows(Vec2 c, double r, const PxBox& box, Fn&& fn) {
    if (box.empty()) return;
    const double r2 = r * r;
    for (int y = box.y0; y <= box.y1; ++y) {
        const double dy = y + 0.5 - c.y;
        const double rem = r2 - dy * dy;
        if (rem < 0.0) continue;
        const double half = std::sqrt(rem);
        // The estimate is widened by one pixel at each end, then trimmed by in_disc. For centre
        // (10, 10), radius 3 and row 10, half is about 2.96, the clipped guess is 7..13, and 13
        // fails the test, leaving 7..12.
        int xs = std::max(box.x0, ceil_i(c.x - 0.5 - half) - 1);
        int xe = std::min(box.x1, floor_i(c.x - 0.5 + half) + 1);
        // The square root only guides; the definition decides the ends.
        while (xs <= xe && !in_disc(xs, y, c, r2)) ++xs;
        while (xe >= xs && !in_disc(xe, y, c, r2)) --xe;
        if (xs <= xe) fn(y, xs, xe);
    }
}

// Solidity of a pixel rectangle and a one-pixel frame around it, one bit a pixel, for the
// clean-up after a carve. Frame pixels inside the image count as they are, outside as air; only
// the rectangle itself is ever changed.
class RegionBits {
public:
    // The box must be non-empty and inside the image, since write_back indexes its rows unchecked.
    // The grid is two wider and higher than the box: x 10..12 gives _gw 5, where column 0 is image
    // x 9 and columns 1..3 are the box.
    RegionBits(const Image& img, const PxBox& box) : _box(box) {
        _gw = box.x1 - box.x0 + 3;
        _gh = box.y1 - box.y0 + 3;
        _words = (_gw + 63) / 64;
        _bits.assign(static_cast<std::size_t>(_words) * _gh, 0);
        _interior.assign(static_cast<std::size_t>(_words), 0);
        // One mask serves all rows; it hides the left and right frame columns, while the row loops
        // leave out the frame rows.
        for (int bx = 1; bx <= _gw - 2; ++bx) _interior[bx >> 6] |= std::uint64_t{1} << (bx & 63);
        const int iw = img.width(), ih = img.height();
        for (int r = 0; r < _gh; ++r) {
            const int y = box.y0 - 1 + r;
            if (y < 0 || y >= ih) continue;
            const int xa = std::max(0, box.x0 - 1), xb = std::min(iw - 1, box.x1 + 1);
            const std::uint8_t* a = img.row(y) + static_cast<std::size_t>(xa) * 4 + 3;
            std::uint64_t* row = row_ptr(r);
            for (int x = xa; x <= xb; ++x, a += 4) {
                const int bx = x - (box.x0 - 1);
                row[bx >> 6] |= static_cast<std::uint64_t>(*a >> 7) << (bx & 63);
            }
        }
        // Snapshot that write_back compares against, so pixels that survive keep their colour
        // bytes untouched.
        _orig = _bits;
    }

    // Up to `passes` passes; each clears at once every rectangle pixel with fewer than 4 solid
    // neighbours of 8. Stops early after a pass that clears nothing.
    void scrub(int passes) {
        // Pixels to clear are gathered here first, so a whole pass judges the same state. Clearing
        // in place would let the result depend on the scan direction.
        std::vector<std::uint64_t> loose(_bits.size(), 0);
        for (int pass = 0; pass < passes; ++pass) {
            std::uint64_t any = 0;
            for (int r = 1; r < _gh - 1; ++r) {
                const std::uint64_t* up = row_ptr(r - 1);
                const std::uint64_t* mid = row_ptr(r);
                const std::uint64_t* dn = row_ptr(r + 1);
                std::uint64_t* out = loose.data() + static_cast<std::size_t>(r) * _words;
                for (int k = 0; k < _words; ++k) {
                    if ((mid[k] & _interior[k]) == 0) {
                        out[k] = 0;
                        continue;
                    }
                    // Bit i of each of the eight words holds one neighbour of pixel i, which tests
                    // 64 pixels together.
                    const std::uint64_t ge4 = at_least_four(left(up, k), up[k], right(up, k), left(mid, k), right(mid, k),
                                                            left(dn, k), dn[k], right(dn, k));
                    // A pixel on a flat edge has 5 solid neighbours and stays; the tip of a
                    // right-angled corner has 3 and goes, as does a strand one pixel wide with 2.
                    out[k] = mid[k] & _interior[k] & ~ge4;
                    any |= out[k];
                }
            }
            if (any == 0) return;
            for (int r = 1; r < _gh - 1; ++r) {
                std::uint64_t* row = row_ptr(r);
                const std::uint64_t* l = loose.data() + static_cast<std::size_t>(r) * _words;
                for (int k = 0; k < _words; ++k) row[k] &= ~l[k];
            }
        }
    }

    // Clears the blobs (four-connected inside the rectangle) that have fewer than min_pixels,
    // unless they touch the rectangle's border and have at least int(min_pixels * 0.55).
    void cull(int min_pixels) {
        // A blob at the border may continue outside, where its pixels are not counted, so it gets
        // a lower limit: 220 becomes 121.
        const int min_border = static_cast<int>(min_pixels * 0.55);
        struct Run {
            int r, s, e;
        };
        std::vector<Run> runs;
        // Runs of row r occupy the indices row_first[r] up to, not including, row_first[r + 1].
        // The extra entry closes the last row, and frame rows have an empty range.
        std::vector<int> row_first(static_cast<std::size_t>(_gh) + 1, 0);
        for (int r = 0; r < _gh; ++r) {
            row_first[static_cast<std::size_t>(r)] = static_cast<int>(runs.size());
            if (r == 0 || r == _gh - 1) continue;
            const std::uint64_t* row = row_ptr(r);
            // Stays set across words, so a run may span several. Columns 60..70 open in word 0 at
            // bit 60 and close in word 1, where the first clear bit is 7 and the end is 64 + 7 - 1
            // = 70.
            bool open = false;
            int start = 0;
            for (int k = 0; k < _words; ++k) {
                const std::uint64_t v = row[k] & _interior[k];
                int pos = 0;
                while (pos < 64) {
                    if (!open) {
                        const std::uint64_t rest = v >> pos;
                        if (rest == 0) break;
                        pos += std::countr_zero(rest);
                        start = k * 64 + pos;
                        open = true;
                    } else {
                        const std::uint64_t rest = ~v >> pos;
                        // No clear bit is left above pos, so the run reaches the end of this word
                        // and remains open for the next.
                        if (rest == 0) break;
                        pos += std::countr_zero(rest);
                        runs.push_back({r, start, k * 64 + pos - 1});
                        open = false;
                    }
                }
            }
            if (open) runs.push_back({r, start, _words * 64 - 1});
        }
        row_first[static_cast<std::size_t>(_gh)] = static_cast<int>(runs.size());
        if (runs.empty()) return;

        std::vector<int> parent(runs.size());
        for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
        // Finds the root run of a blob, halving the path on the way so that later lookups are
        // shorter.
        auto find = [&](int i) {
            while (parent[static_cast<std::size_t>(i)] != i) {
                parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
                i = parent[static_cast<std::size_t>(i)];
            }
            return i;
        };
        auto unite = [&](int a, int b) {
            a = find(a);
            b = find(b);
            if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
        };
        // Joins each row's runs with those of the row above. Row 1 is left out because only the
        // frame lies over it.
        for (int r = 2; r < _gh - 1; ++r) {
            int i = row_first[static_cast<std::size_t>(r - 1)], ie = row_first[static_cast<std::size_t>(r)];
            int j = ie, je = row_first[static_cast<std::size_t>(r + 1)];
            while (i < ie && j < je) {
                const Run& a = runs[static_cast<std::size_t>(i)];
                const Run& b = runs[static_cast<std::size_t>(j)];
                // Runs must share a column to join; touching diagonally is not enough, so 3..5
                // above 6..8 remain separate blobs.
                if (a.s <= b.e && b.s <= a.e) unite(i, j);
                // Both rows are sorted from left to right, so the run that ends first cannot meet
                // a later one and is left behind.
                if (a.e < b.e) ++i;
                else ++j;
            }
        }
        std::vector<int> size(runs.size(), 0);
        std::vector<char> border(runs.size(), 0);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const Run& run = runs[i];
            const int root = find(static_cast<int>(i));
            size[static_cast<std::size_t>(root)] += run.e - run.s + 1;
            // Column 1 and column _gw - 2 are the outermost ones of the rectangle itself, not of
            // the frame; the same holds for the rows.
            if (run.r == 1 || run.r == _gh - 2 || run.s == 1 || run.e == _gw - 2) border[static_cast<std::size_t>(root)] = 1;
        }
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::size_t root = static_cast<std::size_t>(find(static_cast<int>(i)));
            // With min_pixels 220, a blob of 150 pixels is removed in the interior but kept at the
            // border, while one of 100 goes in both places.
            const bool keep = size[root] >= min_pixels || (border[root] && size[root] >= min_border);
            if (!keep) clear_run(runs[i].r, runs[i].s, runs[i].e);
        }
    }

    // Clears in the image every pixel that was solid and no longer is.
    void write_back(Image& img) const {
        // Expects the image the bits were read from. Only cleared bits are acted on, and neither
        // scrub nor cull clears a frame bit, so nothing outside the rectangle is written.
        for (int r = 1; r < _gh - 1; ++r) {
            const std::uint64_t* now = _bits.data() + static_cast<std::size_t>(r) * _words;
            const std::uint64_t* was = _orig.data() + static_cast<std::size_t>(r) * _words;
            std::uint8_t* row = img.row(_box.y0 - 1 + r);
            for (int k = 0; k < _words; ++k) {
                std::uint64_t gone = was[k] & ~now[k];
                while (gone) {
                    const int bx = k * 64 + std::countr_zero(gone);
                    // Drops the lowest set bit, so the loop runs once per removed pixel and not
                    // once per column.
                    gone &= gone - 1;
                    std::memset(row + static_cast<std::size_t>(_box.x0 - 1 + bx) * 4, 0, 4);
                }
            }
        }
    }

private:
    std::uint64_t* row_ptr(int r) { return _bits.data() + static_cast<std::size_t>(r) * _words; }
    const std::uint64_t* row_ptr(int r) const { return _bits.data() + static_cast<std::size_t>(r) * _words; }

    // Bit i takes the pixel to the left (i - 1) / right (i + 1) of pixel i.
    std::uint64_t left(const std::uint64_t* v, int k) const { return (v[k] << 1) | (k > 0 ? v[k - 1] >> 63 : 0); }
    // The bit missing at a word's edge is borrowed from the next word: the right neighbour of bit
    // 63 in word 0 is bit 0 of word 1. Past the last word it reads as air.
    std::uint64_t right(const std::uint64_t* v, int k) const {
        return (v[k] >> 1) | (k + 1 < _words ? v[k + 1] << 63 : 0);
    }

    // Per bit: whether at least four of the eight inputs are set (bit-sliced adders).
    static std::uint64_t at_least_four(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d,
                                       std::uint64_t e, std::uint64_t f, std::uint64_t g, std::uint64_t h) {
        // Four sums of two (2 bits each).
        const std::uint64_t p0 = a ^ b, p1 = a & b;
        const std::uint64_t q0 = c ^ d, q1 = c & d;
        const std::uint64_t r0 = e ^ f, r1 = e & f;
        const std::uint64_t s0 = g ^ h, s1 = g & h;
        // Two sums of four (3 bits each).
        const std::uint64_t m0 = p0 ^ q0, mc = p0 & q0;
        // Adds two counts of 0..2 into a count of 0..4. With all four inputs set, p1 and q1 are 1
        // and the carry is 0, so m1 is 0 and m2 is 1, which reads as 4.
        const std::uint64_t m1 = p1 ^ q1 ^ mc, m2 = (p1 & q1) | (mc & (p1 ^ q1));
        const std::uint64_t n0 = r0 ^ s0, nc = r0 & s0;
        const std::uint64_t n1 = r1 ^ s1 ^ nc, n2 = (r1 & s1) | (nc & (r1 ^ s1));
        // The total reaches 4 when its bit 2 or 3 is set.
        const std::uint64_t c0 = m0 & n0;
        // Only the carry out of the two low bits matters here; those sum bits are never needed.
        // For 3 + 1, c0 and t1c are both 1, which sets t2.
        const std::uint64_t t1c = (m1 & n1) | (c0 & (m1 ^ n1));
        const std::uint64_t t2 = m2 ^ n2 ^ t1c;
        // Needed for a full count: 4 + 4 leaves t2 at 0 and sets t3, so without it a pixel with
        // eight solid neighbours would be judged loose.
        const std::uint64_t t3 = (m2 & n2) | (t1c & (m2 ^ n2));
        return t2 | t3;
    }

    // Clears the inclusive columns s..e one word at a time: 60..70 takes bits 60..63 of word 0,
    // then bits 0..6 of word 1.
    void clear_run(int r, int s, int e) {
        std::uint64_t* row = row_ptr(r);
        for (int bx = s; bx <= e;) {
            const int k = bx >> 6, lo = bx & 63;
            const int hi = std::min(63, lo + (e - bx));
            // A run up to bit 63 has its own case because shifting a 64-bit value by 64 is
            // undefined.
            const std::uint64_t mask = (hi == 63 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (hi + 1)) - 1)) &
                                       ~((std::uint64_t{1} << lo) - 1);
            row[k] &= ~mask;
            bx += hi - lo + 1;
        }
    }

    // The rectangle in image coordinates; the grid sizes below include the frame, and _words is
    // the number of words per grid row.
    PxBox _box;
    int _gw = 0, _gh = 0, _words = 0;
    std::vector<std::uint64_t> _bits;
    std::vector<std::uint64_t> _orig;
    std::vector<std::uint64_t> _interior;
};

// Outline blend, per 8-bit channel value.
struct OutlineTable {
    // Keeps 65% of the old value and takes 35% from a dark brown, so red at 1.0 becomes 0.727.
    // Blending a pixel again darkens it further, which makes painting the same edge twice visible.
    std::uint8_t r[256], g[256], b[256];
    OutlineTable() {
        for (int v = 0; v < 256; ++v) {
            const double old = Color::from_byte(static_cast<std::uint8_t>(v));
            r[v] = Color::to_byte(0.65 * old + 0.35 * 0.22);
            g[v] = Color::to_byte(0.65 * old + 0.35 * 0.14);
            b[v] = Color::to_byte(0.65 * old + 0.35 * 0.08);
        }
    }
};

const OutlineTable& outline_table() {
    static const OutlineTable t;
    return t;
}

// The loose-pixel scrub and, for a heavy carve, the island cull of the region around a carve.
void carve_cleanup(Image& img, PxBox box, bool light) {
    // The first scrub eats thin strands, so a fragment hanging on by one is measured alone by the
    // cull. The second smooths what the cull leaves behind. A light carve removes no islands.
    box = clamp_corners(box, img.width(), img.height());
    if (box.empty()) return;
    RegionBits bits(img, box);
    if (light) {
        bits.scrub(1);
    } else {
        bits.scrub(3);
        bits.cull(ISLAND_MIN_PIXELS);
        bits.scrub(2);
    }
    bits.write_back(img);
}

// The cap on the radius is written back into the edit, which makes it hold the value really
// applied. Non-finite input is refused before that, with image and edit unchanged.
bool carve_circle(Image& img, TerrainEdit& e, TerrainEdits::Outcome& out) {
    if (!e.at.is_finite() || !std::isfinite(e.radius)) return false;
    e.radius = std::clamp(e.radius, 0.0, TerrainEdits::MAX_EDIT_RADIUS);
    const Vec2 c = e.at;
    const double r = e.radius;
    const int w = img.width(), h = img.height();

    const PxBox scan = disc_box(c, r, w, h);
    for_disc_rows(c, r, scan, [&](int y, int xs, int xe) {
        std::memset(img.row(y) + static_cast<std::size_t>(xs) * 4, 0, static_cast<std::size_t>(xe - xs + 1) * 4);
    });

    const bool light = r < LIGHT_CARVE_RADIUS;
    // The clean-up reaches beyond the hole: radius 10 grows the scan box by 24 pixels on each
    // side, radius 20 by 56.
    const PxBox region = clamp_corners(grown(scan, ceil_i(r) + (light ? 14 : 36)), w, h);
    carve_cleanup(img, region, light);
    const PxBox outline = grown(scan, 2);
    // Painted last, because the clean-up can still move the surface that the outline has to
    // follow.
    TerrainEdits::_paint_edge_outline_region(img, outline.x0, outline.y0, outline.x1, outline.y1);
    out.dirty = {region.rect(), clamp_corners(outline, w, h).rect()};
    return true;
}

// Overwrites colour and alpha in the disc, over ground and air alike, with no clean-up and no
// outline. A disc off the image still returns true, with an empty dirty rectangle.
bool add_circle(Image& img, TerrainEdit& e, TerrainEdits::Outcome& out) {
    if (!e.at.is_finite() || !std::isfinite(e.radius)) return false;
    e.radius = std::clamp(e.radius, 0.0, TerrainEdits::MAX_EDIT_RADIUS);
    const Rgba8 c = Rgba8::from_color(e.color);
    const PxBox scan = disc_box(e.at, e.radius, img.width(), img.height());
    for_disc_rows(e.at, e.radius, scan, [&](int y, int xs, int xe) {
        std::uint8_t* px = img.row(y) + static_cast<std::size_t>(xs) * 4;
        for (int x = xs; x <= xe; ++x, px += 4) {
            px[0] = c.r;
            px[1] = c.g;
            px[2] = c.b;
            px[3] = c.a;
        }
    });
    out.dirty = {scan.rect()};
    return true;
}

bool fill_girder(Image& img, const TerrainEdit& e, TerrainEdits::Outcome& out) {
    const Vec2 c = e.at;
    const double length = e.length, thickness = e.thickness, angle_rad = e.angle_rad;
    if (!c.is_finite() || !std::isfinite(length) || !std::isfinite(thickness) || !std::isfinite(angle_rad)) return false;
    if (length < 8.0 || thickness < 4.0) return false;
    const int w = img.width(), h = img.height();
    const double half_l = length / 2.0, half_t = thickness / 2.0;
    // Half length plus half thickness is never less than half the diagonal, so the box holds the
    // bar at any angle. For 80 by 12 the pad is 48, while the half diagonal is about 40.4.
    const double pad = std::ceil(half_l + half_t) + 2.0;
    const PxBox box{std::max(0, floor_i(c.x - pad)), std::max(0, floor_i(c.y - pad)), std::min(w - 1, ceil_i(c.x + pad)),
                    std::min(h - 1, ceil_i(c.y + pad))};
    if (box.empty()) return false;
    const double ca = det_math::det_cos(angle_rad), sa = det_math::det_sin(angle_rad);

    // 0: outside the bar, 1: inside, 2: in its edge band.
    auto classify = [&](int x, int y) {
        const double dx = x + 0.5 - c.x, dy = y + 0.5 - c.y;
        // Turns the offset into the bar's own axes, so the tests below are those of an upright
        // rectangle.
        const double along = dx * ca + dy * sa;
        const double across = -dx * sa + dy * ca;
        if (std::abs(along) > half_l || std::abs(across) > half_t) return 0;
        // At thickness 12 the highlight starts 3.5 pixels from the middle line. At thickness 4
        // that limit is negative and the whole bar is highlight.
        return (std::abs(along) > half_l - 2.5 || std::abs(across) > half_t - 2.5) ? 2 : 1;
    };
    // Counted before painting, so a bar with fewer than 8 pixels on the image is refused without
    // leaving a trace. Counting stops at 8.
    int count = 0;
    for (int y = box.y0; y <= box.y1 && count < 8; ++y)
        for (int x = box.x0; x <= box.x1 && count < 8; ++x)
            if (classify(x, y) != 0) ++count;
    if (count < 8) return false;

    const Rgba8 highlight = Rgba8::from_color({0.78, 0.84, 0.94, 1.0});
    const Rgba8 steel = Rgba8::from_color({0.52, 0.58, 0.68, 1.0});
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            const int k = classify(x, y);
            if (k == 0) continue;
            const Rgba8 col = k == 2 ? highlight : steel;
            std::uint8_t* px = img.row(y) + static_cast<std::size_t>(x) * 4;
            px[0] = col.r;
            px[1] = col.g;
            px[2] = col.b;
            px[3] = col.a;
        }
    }
    const PxBox outline = grown(box, 1);
    // Covers the whole box around the bar, so edges of nearby ground are blended as well as the
    // bar's own.
    TerrainEdits::_paint_edge_outline_region(img, outline.x0, outline.y0, outline.x1, outline.y1);
    out.dirty = {clamp_corners(outline, w, h).rect()};
    out.rebuild_now = true;
    return true;
}

bool carve_rect(Image& img, const TerrainEdit& e, TerrainEdits::Outcome& out) {
    const Rect2& world_rect = e.rect;
    if (!world_rect.position.is_finite() || !world_rect.size.is_finite()) return false;
    // Position and size are truncated separately: x 10.7 with width 5.9 cuts columns 10..14, and a
    // size below 1 is refused.
    const Rect2i r{trunc_i(world_rect.position.x), trunc_i(world_rect.position.y), trunc_i(world_rect.size.x),
                   trunc_i(world_rect.size.y)};
    if (r.empty()) return false;
    const Rect2i cut = r.intersection(Rect2i{0, 0, img.width(), img.height()});
    // A cut that misses the image reports no change, unlike a circle. Neither clean-up nor outline
    // follows, so the sides stay straight.
    if (cut.empty()) return false;
    for (int y = cut.y; y < cut.end_y(); ++y)
        std::memset(img.row(y) + static_cast<std::size_t>(cut.x) * 4, 0, static_cast<std::size_t>(cut.w) * 4);
    out.dirty = {cut};
    return true;
}

bool load_image(TerrainImage& pixels, const TerrainEdit& e, TerrainEdits::Outcome& out) {
    if (!e.image || e.image->empty()) {
        engine_log(LogLevel::Warning, "map", "terrain image refused: empty");
        return false;
    }
    const Image& img = *e.image;
    // A terrain that has an image takes only one of the same size.
    if (pixels.has_image() && (img.width() != pixels.width() || img.height() != pixels.height())) {
        engine_log(LogLevel::Warning, "map",
                   "terrain image refused: " + std::to_string(img.width()) + "x" + std::to_string(img.height()) +
                       " instead of " + std::to_string(pixels.width()) + "x" + std::to_string(pixels.height()));
        return false;
    }
    // The first image may have any size and fixes it for those that follow.
    pixels.set(img);
    out.dirty = {Rect2i{0, 0, img.width(), img.height()}};
    out.rebuild_now = true;
    return true;
}

}  // namespace

TerrainEdits::Outcome TerrainEdits::apply(TerrainImage& pixels, TerrainEdit& edit) {
    Outcome out;
    // Handled ahead of the has_image check because this kind can supply the first image; the
    // others need pixels to work on. The edit is passed by reference so that circles can store
    // their capped radius.
    if (edit.kind == TerrainEdit::Kind::IMAGE) {
        out.changed = load_image(pixels, edit, out);
        return out;
    }
    if (!pixels.has_image()) return out;
    Image& img = pixels.pixels();
    switch (edit.kind) {
        case TerrainEdit::Kind::CARVE_CIRCLE: out.changed = carve_circle(img, edit, out); break;
        case TerrainEdit::Kind::ADD_CIRCLE: out.changed = add_circle(img, edit, out); break;
        case TerrainEdit::Kind::CARVE_RECT: out.changed = carve_rect(img, edit, out); break;
        case TerrainEdit::Kind::GIRDER: out.changed = fill_girder(img, edit, out); break;
        case TerrainEdit::Kind::IMAGE: break;
    }
    return out;
}

void TerrainEdits::_cull_tiny_islands(Image& img, int x0, int y0, int x1, int y1, int min_pixels) {
    if (img.empty()) return;
    // Blob sizes count only pixels inside this box. Corners given in reverse order stay reversed
    // after clamping and end the call.
    const PxBox box = clamp_corners({x0, y0, x1, y1}, img.width(), img.height());
    if (box.empty()) return;
    RegionBits bits(img, box);
    bits.cull(min_pixels);
    bits.write_back(img);
}

void TerrainEdits::_paint_edge_outline_region(Image& img, int x0, int y0, int x1, int y1) {
    if (img.empty()) return;
    const int w = img.width(), h = img.height();
    const PxBox box = clamp_corners({x0, y0, x1, y1}, w, h);
    if (box.empty()) return;
    const OutlineTable& lut = outline_table();
    for (int y = box.y0; y <= box.y1; ++y) {
        std::uint8_t* row = img.row(y);
        const std::uint8_t* up = y > 0 ? img.row(y - 1) : nullptr;
        const std::uint8_t* dn = y + 1 < h ? img.row(y + 1) : nullptr;
        for (int x = box.x0; x <= box.x1; ++x) {
            std::uint8_t* px = row + static_cast<std::size_t>(x) * 4;
            if (px[3] < SOLID_ALPHA) continue;
            // Pixels on the image border are edges by definition. This also keeps the loop below
            // from reading a null row or a column outside the image.
            bool edge = x == 0 || x == w - 1 || !up || !dn;
            for (int dx = -1; dx <= 1 && !edge; ++dx) {
                const std::size_t o = static_cast<std::size_t>(x + dx) * 4 + 3;
                edge = up[o] < SOLID_ALPHA || dn[o] < SOLID_ALPHA || (dx != 0 && row[o] < SOLID_ALPHA);
            }
            if (!edge) continue;
            // Only colour changes and alpha goes to 255 on pixels that were already solid, so
            // painting in place cannot affect the edge test of the pixels that follow.
            px[0] = lut.r[px[0]];
            px[1] = lut.g[px[1]];
            px[2] = lut.b[px[2]];
            px[3] = 255;
        }
    }
}

}  // namespace zorps
