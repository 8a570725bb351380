#include "engine/render/pixel_blit.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/parallel.hpp"

namespace zorps {

namespace {

// x / 255 rounded, for x up to 255 * 255 * 2.
inline std::uint32_t div255(std::uint32_t x) { return (x + 128u + ((x + 128u) >> 8)) >> 8; }

// The first pixel whose centre is at v or after it.
inline int first_centre_at_or_after(double v) { return static_cast<int>(std::ceil(std::clamp(v, -1e9, 1e9) - 0.5)); }

// The pixels whose centres lie in [min(a, b), max(a, b)), cut to [lo, hi).
bool covered(double a, double b, int lo, int hi, int& first, int& end) {
    first = std::max(lo, first_centre_at_or_after(std::min(a, b)));
    end = std::min(hi, first_centre_at_or_after(std::max(a, b)));
    return first < end;
}

// Texel coordinate (in texels) under the centre of pixel p along one axis.
struct AxisMap {
    double start, step;
    AxisMap(double x0, double x1, double u0, double u1, int texels) {
        const double per_pixel = (u1 - u0) / (x1 - x0) * texels;
        step = per_pixel;
        start = (u0 + (0.5 - x0) / (x1 - x0) * (u1 - u0)) * texels;
    }
    double at(int p) const { return start + p * step; }
};

// How the texels are multiplied: not at all, in alpha only (a faded picture) or in colour too.
enum class TintKind { Plain, Fade, Colour };

// Whether every pixel centre along the axis falls on a texel centre, one texel a pixel.
bool on_texel_centres(double x0, double x1, double u0, double u1, int texels) {
    const AxisMap m(x0, x1, u0, u1, texels);
    const double offset = m.start - 0.5;
    return std::abs(std::abs(m.step) - 1.0) < 1e-6 && std::abs(offset - std::round(offset)) < 1e-4;
}

struct Tint {
    std::uint32_t r, g, b, a;
};

// Pixels are RGBA8 in memory, so a little-endian word holds R in its low byte and A in its
// top byte; red and blue then blend together in one multiply, green in another. The target is
// opaque from the frame's first clear on, and stays so: over it, alpha-over keeps alpha at 255.
inline std::uint32_t load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

inline std::uint32_t over(std::uint32_t s, std::uint32_t a, std::uint32_t d) {
    const std::uint32_t keep = 255u - a;
    std::uint32_t rb = (s & 0xff00ffu) * a + (d & 0xff00ffu) * keep + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    std::uint32_t g = (s & 0xff00u) * a + (d & 0xff00u) * keep + 0x8000u;
    g = ((g + ((g >> 8) & 0xff00u)) >> 8) & 0xff00u;
    return rb | g | 0xff000000u;
}

template <TintKind K>
inline void put(std::uint8_t* d, std::uint32_t s, const Tint& t) {
    std::uint32_t a = s >> 24;
    if constexpr (K != TintKind::Plain) a = div255(a * t.a);
    if (a == 0) return;
    if constexpr (K == TintKind::Colour) {
        s = div255((s & 0xffu) * t.r) | div255(((s >> 8) & 0xffu) * t.g) << 8 | div255(((s >> 16) & 0xffu) * t.b) << 16;
    }
    store(d, a == 255 ? (s | 0xff000000u) : over(s, a, load(d)));
}

template <TintKind K>
void nearest_rows(PixelTarget& target, const PixelSource& src, const AxisMap& my, const std::vector<int>& columns,
                  const Tint& tint, int x_first, int y_first, int y_end) {
    const std::size_t src_pitch = static_cast<std::size_t>(src.width) * 4u;
    for (int y = y_first; y < y_end; ++y) {
        const int ty = std::clamp(static_cast<int>(std::floor(my.at(y))), 0, src.height - 1);
        const std::uint8_t* row = src.pixels + static_cast<std::size_t>(ty) * src_pitch;
        std::uint8_t* d = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + x_first * 4;
        for (const int cx : columns) {
            put<K>(d, load(row + cx), tint);
            d += 4;
        }
    }
}

struct Column {
    int left, right;   // byte offsets of the two texels, clamped to the picture
    std::uint32_t w;   // weight of the right one, 0..256
};

// Two texels mixed by weight w of the second, all four channels at once.
inline std::uint32_t mix(std::uint32_t l, std::uint32_t r, std::uint32_t w) {
    const std::uint32_t k = 256u - w;
    const std::uint32_t rb = (((l & 0xff00ffu) * k + (r & 0xff00ffu) * w + 0x800080u) >> 8) & 0xff00ffu;
    const std::uint32_t ag = ((((l >> 8) & 0xff00ffu) * k + ((r >> 8) & 0xff00ffu) * w + 0x800080u)) & 0xff00ff00u;
    return rb | ag;
}

template <TintKind K>
void smooth_rows(PixelTarget& target, const PixelSource& src, const AxisMap& my, const std::vector<Column>& columns,
                 int lo, int hi, const Tint& tint, int x_first, int y_first, int y_end) {
    // Each row first mixes its two texel rows over the columns it needs, so a pixel then mixes
    // two neighbours instead of four: a picture stretched wide reuses each mix.
    static thread_local std::vector<std::uint8_t> mixed;
    mixed.resize(static_cast<std::size_t>(src.width) * 4u);
    const std::size_t src_pitch = static_cast<std::size_t>(src.width) * 4u;
    for (int y = y_first; y < y_end; ++y) {
        const double t = my.at(y) - 0.5;
        const double base = std::floor(t);
        const int i = static_cast<int>(std::clamp(base, -1.0, static_cast<double>(src.height)));
        const std::uint32_t wy = static_cast<std::uint32_t>((t - base) * 256.0);
        const std::uint8_t* top = src.pixels + static_cast<std::size_t>(std::clamp(i, 0, src.height - 1)) * src_pitch;
        const std::uint8_t* bottom =
            src.pixels + static_cast<std::size_t>(std::clamp(i + 1, 0, src.height - 1)) * src_pitch;
        for (int k = lo; k <= hi; k += 4) store(&mixed[static_cast<std::size_t>(k)], mix(load(top + k), load(bottom + k), wy));
        std::uint8_t* d = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + x_first * 4;
        const std::uint8_t* m = mixed.data();
        for (const Column& c : columns) {
            put<K>(d, mix(load(m + c.left), load(m + c.right), c.w), tint);
            d += 4;
        }
    }
}

// Splits the rows [first, end) into bands drawn side by side when the picture is big enough to
// repay waking the workers; every band writes only its own rows.
void in_bands(const PixelTarget& target, int first, int end, std::size_t pixels,
              const std::function<void(int, int)>& rows) {
    constexpr std::size_t SPLIT_FROM = 32 * 1024;
    const int n = end - first;
    const int workers =
        pixels < SPLIT_FROM ? 1 : std::min({machine_workers(), target.workers, n / 8});
    if (workers <= 1) {
        rows(first, end);
        return;
    }
    const int bands = workers * 2;
    parallel_for(bands, workers, [&](int b, int) { rows(first + n * b / bands, first + n * (b + 1) / bands); });
}

// Draws `rows(from, to)` for the tint's kind over the rows [first, end), `width` pixels each.
template <typename Rows>
void draw_rows(const PixelTarget& target, const Tint& t, int first, int end, std::size_t width, Rows rows) {
    const auto kind = [&]<TintKind K>() {
        in_bands(target, first, end, width * static_cast<std::size_t>(end - first),
                 [&](int from, int to) { rows.template operator()<K>(from, to); });
    };
    if (t.r == 255 && t.g == 255 && t.b == 255) {
        if (t.a == 255) kind.template operator()<TintKind::Plain>();
        else kind.template operator()<TintKind::Fade>();
    } else {
        kind.template operator()<TintKind::Colour>();
    }
}

void blit_nearest(PixelTarget& target, const PixelSource& src, const TexturedRect& q, const Tint& tint, int x_first,
                  int x_end, int y_first, int y_end) {
    const AxisMap mx(q.x0, q.x1, q.u0, q.u1, src.width), my(q.y0, q.y1, q.v0, q.v1, src.height);
    // The workers read the caller's table: a thread_local named inside a lambda would be theirs.
    static thread_local std::vector<int> table;
    std::vector<int>& columns = table;
    columns.resize(static_cast<std::size_t>(x_end - x_first));
    for (int x = x_first; x < x_end; ++x) {
        const int tx = static_cast<int>(std::floor(mx.at(x)));
        columns[static_cast<std::size_t>(x - x_first)] = std::clamp(tx, 0, src.width - 1) * 4;
    }
    draw_rows(target, tint, y_first, y_end, columns.size(), [&]<TintKind K>(int from, int to) {
        nearest_rows<K>(target, src, my, columns, tint, x_first, from, to);
    });
}

void blit_smooth(PixelTarget& target, const PixelSource& src, const TexturedRect& q, const Tint& tint, int x_first,
                 int x_end, int y_first, int y_end) {
    const AxisMap mx(q.x0, q.x1, q.u0, q.u1, src.width), my(q.y0, q.y1, q.v0, q.v1, src.height);
    static thread_local std::vector<Column> table;
    std::vector<Column>& columns = table;
    columns.resize(static_cast<std::size_t>(x_end - x_first));
    int lo = src.width * 4, hi = 0;
    for (int x = x_first; x < x_end; ++x) {
        const double t = mx.at(x) - 0.5;
        const double base = std::floor(t);
        const int i = static_cast<int>(std::clamp(base, -1.0, static_cast<double>(src.width)));
        const Column c{std::clamp(i, 0, src.width - 1) * 4, std::clamp(i + 1, 0, src.width - 1) * 4,
                       static_cast<std::uint32_t>((t - base) * 256.0)};
        lo = std::min(lo, c.left);
        hi = std::max(hi, c.right);
        columns[static_cast<std::size_t>(x - x_first)] = c;
    }
    draw_rows(target, tint, y_first, y_end, columns.size(), [&]<TintKind K>(int from, int to) {
        smooth_rows<K>(target, src, my, columns, lo, hi, tint, x_first, from, to);
    });
}

}  // namespace

void blit_textured_rect(PixelTarget& target, const PixelSource& source, const TexturedRect& rect, bool smooth) {
    if (!target.pixels || !source.pixels || source.width <= 0 || source.height <= 0) return;
    if (rect.x0 == rect.x1 || rect.y0 == rect.y1 || rect.a == 0) return;
    const Rect2i clip = target.clip.intersection(Rect2i{0, 0, target.width, target.height});
    int x_first, x_end, y_first, y_end;
    if (!covered(rect.x0, rect.x1, clip.x, clip.end_x(), x_first, x_end)) return;
    if (!covered(rect.y0, rect.y1, clip.y, clip.end_y(), y_first, y_end)) return;
    const Tint tint{rect.r, rect.g, rect.b, rect.a};
    // A picture drawn texel for pixel (text, mostly) smooths into itself: the cheaper nearest
    // pass gives the same pixels.
    if (smooth && on_texel_centres(rect.x0, rect.x1, rect.u0, rect.u1, source.width) &&
        on_texel_centres(rect.y0, rect.y1, rect.v0, rect.v1, source.height))
        smooth = false;
    if (smooth) blit_smooth(target, source, rect, tint, x_first, x_end, y_first, y_end);
    else blit_nearest(target, source, rect, tint, x_first, x_end, y_first, y_end);
}

namespace {

// Where an edge crosses the height y, with the colour there. The edge's ends are put in one
// order first, so both triangles on an edge get the very same crossing.
struct Crossing {
    double x;
    float c[4];
};

Crossing crossing(const PaintVertex* p, const PaintVertex* q, double y) {
    if (q->y < p->y || (q->y == p->y && q->x < p->x)) std::swap(p, q);
    const double t = (y - p->y) / (q->y - p->y);
    Crossing out{p->x + (q->x - p->x) * t, {}};
    const std::uint8_t pc[4] = {p->r, p->g, p->b, p->a}, qc[4] = {q->r, q->g, q->b, q->a};
    for (int k = 0; k < 4; ++k) out.c[k] = static_cast<float>(pc[k] + (qc[k] - pc[k]) * t);
    return out;
}

void fill_span(std::uint8_t* row, int x_first, int x_end, const Crossing& l, const Crossing& r, bool flat) {
    std::uint8_t* d = row + static_cast<std::ptrdiff_t>(x_first) * 4;
    if (flat) {
        const std::uint32_t a = static_cast<std::uint32_t>(l.c[3] + 0.5f);
        const std::uint32_t s = static_cast<std::uint32_t>(l.c[0] + 0.5f) |
                                static_cast<std::uint32_t>(l.c[1] + 0.5f) << 8 |
                                static_cast<std::uint32_t>(l.c[2] + 0.5f) << 16;
        if (a == 255) {
            for (int x = x_first; x < x_end; ++x, d += 4) store(d, s | 0xff000000u);
        } else if (a != 0) {
            for (int x = x_first; x < x_end; ++x, d += 4) store(d, over(s, a, load(d)));
        }
        return;
    }
    // The colour steps along the span in 16.16 fixed point, from its value at the first centre.
    const double span = r.x - l.x;
    const double t0 = span > 0.0 ? (x_first + 0.5 - l.x) / span : 0.0;
    std::int32_t ch[4], step[4];
    for (int k = 0; k < 4; ++k) {
        const double per_px = span > 0.0 ? (r.c[k] - l.c[k]) / span : 0.0;
        ch[k] = static_cast<std::int32_t>(std::clamp(l.c[k] + (r.c[k] - l.c[k]) * t0, 0.0, 255.0) * 65536.0 + 32768.0);
        step[k] = static_cast<std::int32_t>(per_px * 65536.0);
    }
    for (int x = x_first; x < x_end; ++x, d += 4) {
        const auto channel = [&](int k) { return static_cast<std::uint32_t>(std::clamp(ch[k] >> 16, 0, 255)); };
        const std::uint32_t a = channel(3);
        if (a != 0) {
            const std::uint32_t s = channel(0) | channel(1) << 8 | channel(2) << 16;
            store(d, a == 255 ? (s | 0xff000000u) : over(s, a, load(d)));
        }
        for (int k = 0; k < 4; ++k) ch[k] += step[k];
    }
}

}  // namespace

void fill_triangle(PixelTarget& target, const PaintVertex& a, const PaintVertex& b, const PaintVertex& c) {
    if (!target.pixels) return;
    const PaintVertex* v[3] = {&a, &b, &c};
    std::sort(v, v + 3, [](const PaintVertex* p, const PaintVertex* q) { return p->y < q->y; });
    const PaintVertex &top = *v[0], &mid = *v[1], &bottom = *v[2];
    const Rect2i clip = target.clip.intersection(Rect2i{0, 0, target.width, target.height});
    const int y_first = std::max(clip.y, first_centre_at_or_after(top.y));
    const int y_end = std::min(clip.end_y(), first_centre_at_or_after(bottom.y));
    const auto same = [](const PaintVertex& p, const PaintVertex& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    };
    if (y_first >= y_end) return;
    const bool flat = same(a, b) && same(b, c);
    const double left = std::min({a.x, b.x, c.x}), right = std::max({a.x, b.x, c.x});
    const int x_lo = std::max(clip.x, first_centre_at_or_after(left));
    const int x_hi = std::min(clip.end_x(), first_centre_at_or_after(right));
    if (x_lo >= x_hi) return;
    // Rows are shared out by the triangle's box, which is twice its area at most.
    const std::size_t box = static_cast<std::size_t>(x_hi - x_lo) * static_cast<std::size_t>(y_end - y_first);
    in_bands(target, y_first, y_end, box, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const double yc = y + 0.5;
            const Crossing along = crossing(&top, &bottom, yc);
            const Crossing side = yc < mid.y ? crossing(&top, &mid, yc) : crossing(&mid, &bottom, yc);
            const Crossing& l = along.x <= side.x ? along : side;
            const Crossing& r = along.x <= side.x ? side : along;
            const int x_first = std::max(x_lo, first_centre_at_or_after(l.x));
            const int x_end = std::min(x_hi, first_centre_at_or_after(r.x));
            if (x_first < x_end)
                fill_span(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch, x_first, x_end, l, r, flat);
        }
    });
}

void fill_triangles(PixelTarget& target, const PaintVertex* corners, int triangles) {
    if (!target.pixels || triangles <= 0) return;
    double top = corners[0].y, bottom = corners[0].y;
    std::size_t area = 0;
    for (int i = 0; i < triangles; ++i) {
        const PaintVertex* t = corners + 3 * i;
        const auto [lo, hi] = std::minmax({t[0].y, t[1].y, t[2].y});
        const auto [left, right] = std::minmax({t[0].x, t[1].x, t[2].x});
        top = std::min(top, lo);
        bottom = std::max(bottom, hi);
        area += static_cast<std::size_t>(std::min(right - left, 4096.0) * std::min(hi - lo, 4096.0));
    }
    const Rect2i clip = target.clip.intersection(Rect2i{0, 0, target.width, target.height});
    const int first = std::max(clip.y, first_centre_at_or_after(top));
    const int end = std::min(clip.end_y(), first_centre_at_or_after(bottom));
    if (first >= end) return;
    // A mesh of many small triangles (the sea) shares out by rows of the screen: each band draws
    // every triangle, in order, inside its own rows.
    in_bands(target, first, end, area / 2, [&](int from, int to) {
        PixelTarget band = target;
        band.clip = clip.intersection(Rect2i{clip.x, from, clip.w, to - from});
        for (int i = 0; i < triangles; ++i) fill_triangle(band, corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]);
    });
}

namespace {

// Texel (tx, ty) of the picture, clamped into it.
inline std::uint32_t texel(const PixelSource& src, int tx, int ty) {
    tx = std::clamp(tx, 0, src.width - 1);
    ty = std::clamp(ty, 0, src.height - 1);
    return load(src.pixels + (static_cast<std::size_t>(ty) * static_cast<std::size_t>(src.width) +
                              static_cast<std::size_t>(tx)) * 4u);
}

// Whether an edge owns the pixel centres that lie exactly on it: the left and top edges do.
inline bool owns_centres(double ex, double ey) { return ey > 0.0 || (ey == 0.0 && ex < 0.0); }

}  // namespace

void fill_textured_triangle(PixelTarget& target, const PixelSource& source, const TexVertex& a, const TexVertex& b,
                            const TexVertex& c, bool smooth) {
    if (!target.pixels || !source.pixels || source.width <= 0 || source.height <= 0) return;
    // Edge functions, with the corners turned to one winding.
    const TexVertex* v0 = &a;
    const TexVertex* v1 = &b;
    const TexVertex* v2 = &c;
    double area = (v1->x - v0->x) * (v2->y - v0->y) - (v1->y - v0->y) * (v2->x - v0->x);
    if (area == 0.0 || !std::isfinite(area)) return;
    if (area < 0.0) {
        std::swap(v1, v2);
        area = -area;
    }
    const Rect2i clip = target.clip.intersection(Rect2i{0, 0, target.width, target.height});
    const int x_first = std::max(clip.x, first_centre_at_or_after(std::min({v0->x, v1->x, v2->x})));
    const int x_end = std::min(clip.end_x(), first_centre_at_or_after(std::max({v0->x, v1->x, v2->x})) + 1);
    const int y_first = std::max(clip.y, first_centre_at_or_after(std::min({v0->y, v1->y, v2->y})));
    const int y_end = std::min(clip.end_y(), first_centre_at_or_after(std::max({v0->y, v1->y, v2->y})) + 1);
    if (x_first >= x_end || y_first >= y_end) return;

    struct Edge {
        double ox, oy, ex, ey;
        bool owns;
        double at(double x, double y) const { return ex * (y - oy) - ey * (x - ox); }
    };
    const Edge e0{v1->x, v1->y, v2->x - v1->x, v2->y - v1->y, false};  // weight of v0
    const Edge e1{v2->x, v2->y, v0->x - v2->x, v0->y - v2->y, false};  // weight of v1
    const Edge e2{v0->x, v0->y, v1->x - v0->x, v1->y - v0->y, false};  // weight of v2
    const Edge edges[3] = {
        Edge{e0.ox, e0.oy, e0.ex, e0.ey, owns_centres(-e0.ex, -e0.ey)},
        Edge{e1.ox, e1.oy, e1.ex, e1.ey, owns_centres(-e1.ex, -e1.ey)},
        Edge{e2.ox, e2.oy, e2.ex, e2.ey, owns_centres(-e2.ex, -e2.ey)},
    };
    const double inv = 1.0 / area;
    const double tw = source.width, th = source.height;
    for (int y = y_first; y < y_end; ++y) {
        const double yc = y + 0.5;
        std::uint8_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
        for (int x = x_first; x < x_end; ++x) {
            const double xc = x + 0.5;
            double w[3];
            bool inside = true;
            for (int k = 0; k < 3 && inside; ++k) {
                // Positive inside for this winding (area > 0).
                w[k] = edges[k].at(xc, yc);
                inside = w[k] > 0.0 || (w[k] == 0.0 && edges[k].owns);
            }
            if (!inside) continue;
            const double b0 = w[0] * inv, b1 = w[1] * inv, b2 = w[2] * inv;
            const double u = (b0 * v0->u + b1 * v1->u + b2 * v2->u) * tw;
            const double vv = (b0 * v0->v + b1 * v1->v + b2 * v2->v) * th;
            std::uint32_t s;
            if (smooth) {
                const double fx = u - 0.5, fy = vv - 0.5;
                const double bx = std::floor(fx), by = std::floor(fy);
                const int ix = static_cast<int>(std::clamp(bx, -1.0, tw)), iy = static_cast<int>(std::clamp(by, -1.0, th));
                const auto wx = static_cast<std::uint32_t>((fx - bx) * 256.0);
                const auto wy = static_cast<std::uint32_t>((fy - by) * 256.0);
                const std::uint32_t top = mix(texel(source, ix, iy), texel(source, ix + 1, iy), wx);
                const std::uint32_t low = mix(texel(source, ix, iy + 1), texel(source, ix + 1, iy + 1), wx);
                s = mix(top, low, wy);
            } else {
                s = texel(source, static_cast<int>(std::floor(std::clamp(u, -1.0, tw))),
                          static_cast<int>(std::floor(std::clamp(vv, -1.0, th))));
            }
            const auto channel = [&](std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) {
                return static_cast<std::uint32_t>(std::clamp(b0 * c0 + b1 * c1 + b2 * c2 + 0.5, 0.0, 255.0));
            };
            const Tint tint{channel(v0->r, v1->r, v2->r), channel(v0->g, v1->g, v2->g), channel(v0->b, v1->b, v2->b),
                            channel(v0->a, v1->a, v2->a)};
            put<TintKind::Colour>(row + static_cast<std::ptrdiff_t>(x) * 4, s, tint);
        }
    }
}

}  // namespace zorps
