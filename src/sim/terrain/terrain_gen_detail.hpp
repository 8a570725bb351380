#pragma once

// Shared by the terrain generator's files only: the island modes and their lobes, the packed
// pixel and solidity helpers and the palette. Not part of the terrain's interface.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/parallel.hpp"
#include "sim/maps/layout_record.hpp"
#include "sim/terrain/terrain_image.hpp"

namespace zorps::terrain_gen {

enum class IslandMode { TWIN, TRIPLE, ARCHIPELAGO, CONTINENT, ASYMMETRIC, HIGHLANDS };

inline IslandMode mode_of(const LayoutRecord& r) {
    const std::string m = layout_text(r, "island_mode").value_or("twin");
    if (m == "triple") return IslandMode::TRIPLE;
    if (m == "archipelago") return IslandMode::ARCHIPELAGO;
    if (m == "continent") return IslandMode::CONTINENT;
    if (m == "asymmetric") return IslandMode::ASYMMETRIC;
    if (m == "highlands") return IslandMode::HIGHLANDS;
    return IslandMode::TWIN;
}

struct Lobe {
    double x0;
    double x1;
    int base;
};

inline std::vector<Lobe> lobes_of(IslandMode mode) {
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

constexpr std::uint8_t LAND = 1;
constexpr std::uint8_t AIR = 0;

inline int floor_i(double v) { return static_cast<int>(std::floor(v)); }

inline std::uint64_t load_word(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store_word(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

inline Rgba8 bytes_of(const Color& c) { return Rgba8::from_color(c); }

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
constexpr Color GRASS_ROOT_BASE = Color::from_rgba8(0x8a, 0x5a, 0x30);

constexpr std::uint64_t BYTE_ONES = 0x0101010101010101ull;

// A one-byte solidity map of the image, the working copy of the fix-up passes.
inline std::vector<std::uint8_t> solidity_of(const Image& img, int w, int h) {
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
                out[x] = static_cast<std::uint8_t>((pair >> 31) & 1);
                out[x + 1] = static_cast<std::uint8_t>(pair >> 63);
            }
            for (; x < w; ++x) {
                std::uint32_t px;
                std::memcpy(&px, row + static_cast<std::size_t>(x) * 4, sizeof px);
                out[x] = static_cast<std::uint8_t>(px >> 31);
            }
        } else {
            for (int x = 0; x < w; ++x) out[x] = row[x * 4 + 3] >= TerrainImage::SOLID_ALPHA ? 1 : 0;
        }
    }
    return sol;
}

// First and last solid row of every column (-1 when the column holds none). Columns never
// meet: bands of them go to the workers.
inline void column_extents(const std::vector<std::uint8_t>& sol, int w, int h, std::vector<int>& top,
                           std::vector<int>& bottom, int workers = 1) {
    top.assign(static_cast<std::size_t>(w), -1);
    bottom.assign(static_cast<std::size_t>(w), -1);
    constexpr int BAND = 256;
    parallel_for((w + BAND - 1) / BAND, workers, [&](int band, int) {
        const int x0 = band * BAND;
        const int x1 = std::min(w, x0 + BAND);
        // Tops from the first row down, bottoms from the last row up; each scan looks only at
        // the columns still unresolved, eight at a time, and stops once every column is resolved.
        std::uint8_t open[BAND];
        auto scan = [&](std::vector<int>& out, int y_first, int dir) {
            std::fill(open, open + (x1 - x0), std::uint8_t{1});
            int left = x1 - x0;
            for (int y = y_first; y >= 0 && y < h && left > 0; y += dir) {
                const std::uint8_t* row = sol.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
                auto note = [&](int x) {
                    if (!row[x] || !open[x - x0]) return;
                    open[x - x0] = 0;
                    out[static_cast<std::size_t>(x)] = y;
                    --left;
                };
                int x = x0;
                for (; x + 8 <= x1; x += 8) {
                    if (!(load_word(row + x) & load_word(open + (x - x0)))) continue;
                    for (int k = x; k < x + 8; ++k) note(k);
                }
                for (; x < x1; ++x) note(x);
            }
        };
        scan(top, 0, 1);
        scan(bottom, h - 1, -1);
    });
}

// Calls fn(x) for every column x in [x0, x1) whose pixel in row y is land with air (or the top
// of the image) above it, left to right.
template <typename Fn>
inline void for_each_run_top(const std::vector<std::uint8_t>& sol, int w, int y, int x0, int x1, Fn&& fn) {
    const std::uint8_t* cur = sol.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    const std::uint8_t* above = y > 0 ? cur - w : nullptr;
    auto is_top = [&](int x) { return cur[x] && (!above || !above[x]); };
    int x = x0;
    for (; x + 8 <= x1; x += 8) {
        std::uint64_t tops = load_word(cur + x);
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

// The runs of land (any nonzero byte) or of air (zero) in a w x h grid, row by row left to right,
// each tagged with its 4-connected component. Components are numbered from 0 in the order of
// their first run.
struct RunComponents {
    struct Run {
        int y;
        int x0;  // first cell
        int x1;  // one past the last
    };
    std::vector<Run> runs;
    std::vector<int> component;  // of each run
    int count = 0;
};

inline void find_run_components(const std::uint8_t* grid, int w, int h, bool land, RunComponents& out) {
    out.runs.clear();
    out.component.clear();
    out.count = 0;
    // Words of eight equal cells are passed at once; any other word goes cell by cell.
    const std::uint64_t same = land ? BYTE_ONES : 0;
    const std::uint64_t other = land ? 0 : BYTE_ONES;
    auto in_run = [land](std::uint8_t c) { return (c != 0) == land; };
    std::vector<int>& parent = out.component;
    auto root = [&](int r) {
        while (parent[static_cast<std::size_t>(r)] != r) {
            parent[static_cast<std::size_t>(r)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(r)])];
            r = parent[static_cast<std::size_t>(r)];
        }
        return r;
    };
    auto join = [&](int a, int b) {
        a = root(a);
        b = root(b);
        if (a == b) return;
        // The older run stays the root, so a component's root is its first run.
        if (a < b) parent[static_cast<std::size_t>(b)] = a;
        else parent[static_cast<std::size_t>(a)] = b;
    };
    std::size_t above_begin = 0;
    std::size_t above_end = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = grid + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        const std::size_t row_begin = out.runs.size();
        std::size_t a = above_begin;
        int x = 0;
        while (x < w) {
            while (x + 8 <= w && load_word(row + x) == other) x += 8;
            while (x < w && !in_run(row[x])) ++x;
            if (x >= w) break;
            const int x0 = x;
            while (x + 8 <= w && load_word(row + x) == same) x += 8;
            while (x < w && in_run(row[x])) ++x;
            const int r = static_cast<int>(out.runs.size());
            out.runs.push_back({y, x0, x});
            parent.push_back(r);
            // Runs of the row above that overlap [x0, x): those ending at or before x0 are
            // behind every later run of this row too.
            while (a < above_end && out.runs[a].x1 <= x0) ++a;
            for (std::size_t b = a; b < above_end && out.runs[b].x0 < x; ++b) join(static_cast<int>(b), r);
        }
        above_begin = row_begin;
        above_end = out.runs.size();
    }
    // Roots become component numbers, in the order of each component's first run.
    std::vector<int> number(out.runs.size(), -1);
    for (std::size_t r = 0; r < out.runs.size(); ++r) {
        const std::size_t top = static_cast<std::size_t>(root(static_cast<int>(r)));
        if (number[top] < 0) number[top] = out.count++;
        number[r] = number[top];
    }
    out.component.swap(number);
}

// Per column x in [1, w - 1): 1 when some row in [y0, y1) holds a lone land cell there (land
// with air left and right), else 0. Bands of rows go to the workers and their marks are joined.
inline std::vector<std::uint8_t> any_lone_in_columns(const std::vector<std::uint8_t>& sol, int w, int y0, int y1,
                                                     int workers) {
    const std::size_t sw = static_cast<std::size_t>(w);
    std::vector<std::uint8_t> any(sw, 0);
    if (w < 3 || y1 <= y0) return any;
    constexpr int BAND = 64;
    const int bands = (y1 - y0 + BAND - 1) / BAND;
    std::vector<std::vector<std::uint8_t>> parts(static_cast<std::size_t>(bands));
    parallel_for(bands, workers, [&](int band, int) {
        std::vector<std::uint8_t>& part = parts[static_cast<std::size_t>(band)];
        part.assign(sw, 0);
        for (int y = y0 + band * BAND; y < std::min(y1, y0 + (band + 1) * BAND); ++y) {
            const std::uint8_t* row = sol.data() + static_cast<std::size_t>(y) * sw;
            int x = 1;
            for (; x + 8 <= w - 1; x += 8) {
                const std::uint64_t lone = load_word(row + x) & ~load_word(row + x - 1) & ~load_word(row + x + 1);
                if (lone) store_word(part.data() + x, load_word(part.data() + x) | lone);
            }
            for (; x <= w - 2; ++x) part[static_cast<std::size_t>(x)] |= row[x] && !row[x - 1] && !row[x + 1];
        }
    });
    for (const std::vector<std::uint8_t>& part : parts) {
        std::size_t x = 0;
        for (; x + 8 <= sw; x += 8) store_word(any.data() + x, load_word(any.data() + x) | load_word(part.data() + x));
        for (; x < sw; ++x) any[x] |= part[x];
    }
    return any;
}

}  // namespace zorps::terrain_gen
