/*
 * Turns signed distance shapes into antialiased pixels. Shape builders and combinators capture
 * their inputs in closures and derive a bounding box alongside, so a Shape needs nothing else to
 * be drawn. Canvas::fill sends that box through the current transform to find candidate pixels,
 * maps each pixel centre back to local space and turns the distance there into coverage for blend.
 * Transform and clip are canvas state that affects later fills, while get, set and clear ignore
 * both. Pixels stay premultiplied until get or to_rgba8 divides the alpha out.
 */
#include "tools/assetgen/raster.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zorps::assetgen {

namespace {

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Projects both half extents onto the x and y axes: with hw 10, hh 2 and a quarter turn, ex
// becomes 2 and ey becomes 10.
Box rotated_box(Vec2 c, double hw, double hh, double rotation) {
    const double cs = std::fabs(std::cos(rotation));
    const double sn = std::fabs(std::sin(rotation));
    const double ex = hw * cs + hh * sn;
    const double ey = hw * sn + hh * cs;
    return {c.x - ex, c.y - ey, c.x + ex, c.y + ey};
}

Box union_box(const Box& a, const Box& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

// The product applies o first: translate(5, 0) * scale(2, 2) sends x = 3 to 11.
Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine Affine::inverse() const {
    const double det = a * d - b * c;
    // A matrix that flattens the plane has no inverse; identity is returned instead of dividing by
    // a value near zero.
    if (std::fabs(det) < 1e-12) return {};
    const double id = 1.0 / det;
    Affine r;
    r.a = d * id;
    r.b = -b * id;
    r.c = -c * id;
    r.d = a * id;
    // Uses the linear part just inverted, so r.a to r.d must be set before this.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// Square root of the area scale. It is exact for uniform scaling; scale(4, 1) gives 2, a
// compromise between the axes.
double Affine::scale_factor() const { return std::sqrt(std::fabs(a * d - b * c)); }

Affine Affine::rotate(double radians) {
    const double cs = std::cos(radians);
    const double sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0.0, 0.0};
}

Shape circle(Vec2 c, double r) {
    return {[c, r](Vec2 p) { return (p - c).length() - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape ellipse(Vec2 c, double rx, double ry, double rotation) {
    const double cs = std::cos(-rotation);
    const double sn = std::sin(-rotation);
    auto sd = [c, rx, ry, cs, sn](Vec2 p) {
        const Vec2 q0 = p - c;
        const Vec2 q{q0.x * cs - q0.y * sn, q0.x * sn + q0.y * cs};
        const double k0 = std::hypot(q.x / rx, q.y / ry);
        const double k1 = std::hypot(q.x / (rx * rx), q.y / (ry * ry));
        // At the centre k0 and k1 both approach zero, so the quotient below has no usable value.
        if (k1 < 1e-12) return -std::min(rx, ry);
        // An estimate that is zero on the outline and drifts from the true distance elsewhere.
        // With rx 10 and ry 5, the point (12, 0) gives k0 1.2 and k1 0.12, hence 2.
        return k0 * (k0 - 1.0) / k1;
    };
    return {sd, rotated_box(c, rx, ry, rotation)};
}

Shape capsule(Vec2 a, Vec2 b, double r) {
    auto sd = [a, b, r](Vec2 p) {
        const Vec2 pa = p - a;
        const Vec2 ba = b - a;
        const double l2 = ba.length_squared();
        // Position of the nearest point along the segment, held within its ends. Equal endpoints
        // give 0, which makes the capsule a circle around a.
        const double h = l2 > 1e-12 ? clamp01(pa.dot(ba) / l2) : 0.0;
        return (pa - ba * h).length() - r;
    };
    return {sd, {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r}};
}

Shape rounded_rect(Vec2 c, double hw, double hh, double radius, double rotation) {
    const double cs = std::cos(-rotation);
    const double sn = std::sin(-rotation);
    // Keeps hw - radius and hh - radius from going negative because of an oversized radius.
    radius = std::min(radius, std::min(hw, hh));
    auto sd = [c, hw, hh, radius, cs, sn](Vec2 p) {
        const Vec2 q0 = p - c;
        const Vec2 q{std::fabs(q0.x * cs - q0.y * sn), std::fabs(q0.x * sn + q0.y * cs)};
        const double dx = q.x - (hw - radius);
        const double dy = q.y - (hh - radius);
        const double outside = std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
        // Outside the inner rectangle the first term counts; inside it is zero and the second
        // gives the negative distance to the nearest side.
        return outside + std::min(std::max(dx, dy), 0.0) - radius;
    };
    return {sd, rotated_box(c, hw, hh, rotation)};
}

Shape polygon(std::vector<Vec2> pts) {
    Box box{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
            std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const Vec2& p : pts) {
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
    // Fewer than three points enclose no area, so the distance is far outside everywhere. This
    // also guards pts[0] in the closure below.
    if (pts.size() < 3) return {[](Vec2) { return 1e9; }, {0, 0, 0, 0}};
    auto sd = [pts = std::move(pts)](Vec2 p) {
        double d2 = (p - pts[0]).length_squared();
        double sign = 1.0;
        const std::size_t n = pts.size();
        for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            const Vec2 e = pts[j] - pts[i];
            const Vec2 w = p - pts[i];
            const double el = e.length_squared();
            const double h = el > 1e-12 ? clamp01(w.dot(e) / el) : 0.0;
            const Vec2 bq = w - e * h;
            d2 = std::min(d2, bq.length_squared());
            const bool c1 = p.y >= pts[i].y;
            const bool c2 = p.y < pts[j].y;
            const bool c3 = e.x * w.y > e.y * w.x;
            // Each edge crossed by a horizontal ray from p flips the sign, so an odd count means
            // inside and the winding direction does not matter.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
        }
        return sign * std::sqrt(d2);
    };
    return {sd, box};
}

Shape half_plane(Vec2 point, Vec2 normal) {
    const Vec2 n = normal / std::max(1e-12, normal.length());
    return {[point, n](Vec2 p) { return (p - point).dot(n); }, {-1e6, -1e6, 1e6, 1e6}};
}

Shape unite(Shape a, Shape b) {
    const Box box = union_box(a.box, b.box);
    return {[a = std::move(a.sd), b = std::move(b.sd)](Vec2 p) { return std::min(a(p), b(p)); }, box};
}

Shape intersect(Shape a, Shape b) {
    const Box box{std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0), std::min(a.box.x1, b.box.x1),
                  std::min(a.box.y1, b.box.y1)};
    return {[a = std::move(a.sd), b = std::move(b.sd)](Vec2 p) { return std::max(a(p), b(p)); }, box};
}

// Cutting can only remove area, so the box of a still bounds the result.
Shape subtract(Shape a, Shape b) {
    const Box box = a.box;
    return {[a = std::move(a.sd), b = std::move(b.sd)](Vec2 p) { return std::max(a(p), -b(p)); }, box};
}

Shape grow(Shape s, double by) {
    const Box box{s.box.x0 - by, s.box.y0 - by, s.box.x1 + by, s.box.y1 + by};
    return {[sd = std::move(s.sd), by](Vec2 p) { return sd(p) - by; }, box};
}

// A width of 4 keeps points whose distance lies between -2 and 2, so the box grows by only half
// the width.
Shape ring_of(Shape s, double width) {
    const double h = width * 0.5;
    const Box box{s.box.x0 - h, s.box.y0 - h, s.box.x1 + h, s.box.y1 + h};
    return {[sd = std::move(s.sd), h](Vec2 p) { return std::fabs(sd(p)) - h; }, box};
}

Paint solid(Color c) {
    return [c](Vec2) { return c; };
}

Paint linear_gradient(Vec2 from, Vec2 to, Color c0, Color c1) {
    const Vec2 d = to - from;
    // Equal endpoints would divide by zero; with this floor each point gets c0.
    const double l2 = std::max(1e-12, d.length_squared());
    return [from, d, l2, c0, c1](Vec2 p) { return c0.lerp(c1, clamp01((p - from).dot(d) / l2)); };
}

Paint radial_gradient(Vec2 centre, double radius, Color inner, Color outer) {
    return [centre, radius, inner, outer](Vec2 p) {
        return inner.lerp(outer, clamp01((p - centre).length() / std::max(1e-9, radius)));
    };
}

// Sizes below 1 become 1. _px is sized from _w and _h, which must therefore stay declared before
// it.
Canvas::Canvas(int width, int height)
    : _w(std::max(1, width)), _h(std::max(1, height)), _px(static_cast<std::size_t>(_w) * _h * 4, 0.0f) {
    reset_clip();
}

void Canvas::clear(Color c) {
    const float a = static_cast<float>(clamp01(c.a));
    for (std::size_t i = 0; i < _px.size(); i += 4) {
        _px[i] = static_cast<float>(c.r) * a;
        _px[i + 1] = static_cast<float>(c.g) * a;
        _px[i + 2] = static_cast<float>(c.b) * a;
        _px[i + 3] = a;
    }
}

// Upper bounds are clamped against the lower ones, so a reversed rectangle becomes an empty clip.
// The clip never leaves the buffer, which lets blend index after a clip test alone.
void Canvas::set_clip(int x0, int y0, int x1, int y1) {
    _cx0 = std::clamp(x0, 0, _w);
    _cy0 = std::clamp(y0, 0, _h);
    _cx1 = std::clamp(x1, _cx0, _w);
    _cy1 = std::clamp(y1, _cy0, _h);
}

// Half coverage of opaque white on an empty pixel stores 0.5 in all four channels; a second such
// blend brings alpha to 0.75.
void Canvas::blend(int x, int y, Color c, double coverage) {
    if (x < _cx0 || y < _cy0 || x >= _cx1 || y >= _cy1) return;
    const double a = clamp01(c.a) * clamp01(coverage);
    if (a <= 0.0) return;
    float* p = &_px[(static_cast<std::size_t>(y) * _w + x) * 4];
    const float fa = static_cast<float>(a);
    const float keep = 1.0f - fa;
    p[0] = static_cast<float>(c.r) * fa + p[0] * keep;
    p[1] = static_cast<float>(c.g) * fa + p[1] * keep;
    p[2] = static_cast<float>(c.b) * fa + p[2] * keep;
    p[3] = fa + p[3] * keep;
}

void Canvas::set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return;
    float* p = &_px[(static_cast<std::size_t>(y) * _w + x) * 4];
    const float a = static_cast<float>(clamp01(c.a));
    p[0] = static_cast<float>(c.r) * a;
    p[1] = static_cast<float>(c.g) * a;
    p[2] = static_cast<float>(c.b) * a;
    p[3] = a;
}

Color Canvas::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return {0, 0, 0, 0};
    const float* p = &_px[(static_cast<std::size_t>(y) * _w + x) * 4];
    if (p[3] <= 0.0f) return {0, 0, 0, 0};
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void Canvas::fill(const Shape& s, const Paint& paint, double opacity) {
    // Pixel bounds: the transformed local box, widened by the edge ramp.
    const Vec2 corners[4] = {_t.apply({s.box.x0, s.box.y0}), _t.apply({s.box.x1, s.box.y0}),
                             _t.apply({s.box.x0, s.box.y1}), _t.apply({s.box.x1, s.box.y1})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    // The extra pixel on each side leaves room for the edge ramp, which reaches half a pixel past
    // the outline. px1 and py1 are exclusive.
    const int px0 = std::max(_cx0, static_cast<int>(std::floor(x0)) - 1);
    const int py0 = std::max(_cy0, static_cast<int>(std::floor(y0)) - 1);
    const int px1 = std::min(_cx1, static_cast<int>(std::ceil(x1)) + 1);
    const int py1 = std::min(_cy1, static_cast<int>(std::ceil(y1)) + 1);
    if (px0 >= px1 || py0 >= py1) return;
    const Affine inv = _t.inverse();
    const double k = _t.scale_factor();
    for (int y = py0; y < py1; ++y) {
        for (int x = px0; x < px1; ++x) {
            const Vec2 q = inv.apply({x + 0.5, y + 0.5});
            // Multiplying by k turns local distance into pixels: 0 gives half coverage, half a
            // pixel inside gives full. At scale 2, a distance of -0.1 gives 0.7.
            const double cov = clamp01(0.5 - s.sd(q) * k);
            if (cov <= 0.0) continue;
            // Paint is sampled in local coordinates, so gradients and patterns follow the
            // transform.
            Color c = paint(q);
            blend(x, y, c, cov * opacity);
        }
    }
}

void Canvas::fill_outlined(const Shape& s, Color fill_color, Color outline_color, double outline) {
    fill_outlined(s, solid(fill_color), outline_color, outline);
}

// The rim is a complete enlarged shape underneath, so a translucent paint lets the outline colour
// through. The outline is in local units and scales with the transform.
void Canvas::fill_outlined(const Shape& s, const Paint& paint, Color outline_color, double outline) {
    fill(grow(s, outline), outline_color);
    fill(s, paint);
}

void Canvas::stroke(const Shape& s, Color c, double line_width, double opacity) {
    fill(ring_of(s, line_width), c, opacity);
}

// Goes through blend, so the clip applies but the transform does not. get returns straight colour
// because blend multiplies by alpha again.
void Canvas::draw_canvas(const Canvas& src, int dx, int dy, double opacity) {
    for (int y = 0; y < src._h; ++y) {
        for (int x = 0; x < src._w; ++x) {
            const Color c = src.get(x, y);
            if (c.a > 0.0) blend(x + dx, y + dy, c, opacity);
        }
    }
}

// Scaling all four premultiplied channels alike changes alpha and leaves the straight colour as it
// was.
void Canvas::fade(double opacity) {
    const float f = static_cast<float>(clamp01(opacity));
    for (float& v : _px) v *= f;
}

std::vector<std::uint8_t> Canvas::to_rgba8() const {
    std::vector<std::uint8_t> out(_px.size());
    for (std::size_t i = 0; i < _px.size(); i += 4) {
        const float a = _px[i + 3];
        // Empty pixels have no colour to recover; writing zeros avoids dividing by zero.
        if (a <= 0.0f) {
            out[i] = out[i + 1] = out[i + 2] = out[i + 3] = 0;
            continue;
        }
        out[i] = Color::to_byte(_px[i] / a);
        out[i + 1] = Color::to_byte(_px[i + 1] / a);
        out[i + 2] = Color::to_byte(_px[i + 2] / a);
        out[i + 3] = Color::to_byte(a);
    }
    return out;
}

}  // namespace zorps::assetgen
