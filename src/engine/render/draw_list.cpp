/*
 * Replays a canvas's recorded commands as indexed triangles in canvas pixels. Shapes append to one
 * shared vertex and index buffer, and a change of texture or filter sends what has gathered to the
 * back end before the next shape starts. Since that empties the buffers, a shape must call use()
 * before it pushes vertices or reads the vertex count; an index from before would point into the
 * old batch. The pixel bounds are kept apart from the batch, so they live through a flush until
 * they are taken.
 */
#include "engine/render/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/text_renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/triangulate.hpp"

namespace zorps {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

// One factor for line widths and segment counts under an uneven transform: a scale of 4 by 1 has
// determinant 4 and gives 2. A collapsed transform gives 1 instead of 0.
double transform_scale(const Transform2D& t) {
    const double s = std::sqrt(std::abs(t.determinant()));
    return s > 0.0 ? s : 1.0;
}

Color clamp01(const Color& c) {
    return {std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0),
            std::clamp(c.a, 0.0, 1.0)};
}

}  // namespace

// Radius 8 gives 6 + 10 = 16 segments; radius 2 gives 11, raised to 12; from a radius of about 115
// on the count stays at 96.
int DrawList::auto_segments(double radius) {
    return std::clamp(static_cast<int>(radius * 0.75) + 10, 12, 96);
}

void DrawList::use(const Texture* texture, TextureFilter filter) {
    // Without a texture the filter makes no difference, so plain shapes join one batch whatever
    // filter was set last.
    if (texture == _texture && (texture == nullptr || filter == _filter)) return;
    flush();
    _texture = texture;
    _filter = filter;
}

// The returned index counts from the start of the current batch and holds only until the next
// flush.
int DrawList::push(Vec2 p, const Color& c, float u, float v) {
    RenderVertex vx;
    vx.x = static_cast<float>(p.x);
    vx.y = static_cast<float>(p.y);
    vx.r = Color::to_byte(c.r);
    vx.g = Color::to_byte(c.g);
    vx.b = Color::to_byte(c.b);
    vx.a = Color::to_byte(c.a);
    vx.u = u;
    vx.v = v;
    _vertices.push_back(vx);
    // The first vertex after take_bounds() sets both ends of the range, so the old extremes never
    // mix in.
    if (!_bounded) {
        _lo_x = _hi_x = vx.x;
        _lo_y = _hi_y = vx.y;
        _bounded = true;
    } else {
        _lo_x = std::min(_lo_x, vx.x), _hi_x = std::max(_hi_x, vx.x);
        _lo_y = std::min(_lo_y, vx.y), _hi_y = std::max(_hi_y, vx.y);
    }
    return static_cast<int>(_vertices.size()) - 1;
}

Rect2i DrawList::take_bounds() {
    if (!_bounded) return {};
    _bounded = false;
    // Far-off shapes are cut to a range whose integers cannot overflow.
    const auto lo = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -1e8f, 1e8f))) - 1; };
    // Vertices from x 10.2 to 20.5 give the edges 9 and 22, so a width of 13.
    const auto hi = [](float v) { return static_cast<int>(std::ceil(std::clamp(v, -1e8f, 1e8f))) + 1; };
    const int x0 = lo(_lo_x), y0 = lo(_lo_y);
    return Rect2i{x0, y0, hi(_hi_x) - x0, hi(_hi_y) - y0};
}

// Both buffers are emptied even when there is no back end or no triangle to draw. The texture and
// filter stay set, so the next shape can go on with them.
void DrawList::flush() {
    if (_backend && !_indices.empty())
        _backend->draw_geometry(_texture, _filter, _vertices.data(), static_cast<int>(_vertices.size()),
                                _indices.data(), static_cast<int>(_indices.size()));
    _vertices.clear();
    _indices.clear();
}

void DrawList::add_canvas(const Canvas& canvas, const Transform2D& xform, const Color& modulate) {
    Transform2D current = xform;
    for (const CanvasCommand& cmd : canvas.commands()) {
        if (const auto* t = std::get_if<CanvasSetTransform>(&cmd)) {
            // Built on the node's own transform, not on the previous command's, so each one
            // replaces the last: offsets of 10 and then 5 put later shapes at 5, not 15.
            current = xform * Transform2D::from_parts(t->offset, t->rotation, t->scale);
            continue;
        }
        add_command(cmd, current, modulate);
    }
}

// A CanvasSetTransform matches no branch here and does nothing; add_canvas() has to apply it, as
// the current transform lives there.
void DrawList::add_command(const CanvasCommand& command, const Transform2D& xform, const Color& modulate) {
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, CanvasLine>) {
                // stroke() copies its points into a list of its own, so the shared buffer can be
                // lent to it.
                _scratch.assign({c.from, c.to});
                stroke(xform, _scratch, false, c.color * modulate, c.width, c.antialiased);
            } else if constexpr (std::is_same_v<T, CanvasPolyline>) {
                stroke(xform, c.points, c.closed, c.color * modulate, c.width, c.antialiased);
            } else if constexpr (std::is_same_v<T, CanvasCircle>) {
                fill_circle(xform, c.center, c.radius, c.color * modulate, c.segments, c.antialiased);
            } else if constexpr (std::is_same_v<T, CanvasArc>) {
                const double span = c.end_angle - c.start_angle;
                // The small slack lets a full turn that lost a little to rounding still close as a
                // ring.
                const bool full = std::abs(span) >= TAU - 1e-9;
                // An open count shares out a full circle's segments: a quarter turn of 40 pixels
                // radius gets 40 * 0.25 = 10, and no arc gets fewer than 4.
                int segs = c.segments > 0 ? c.segments
                                          : std::max(4, static_cast<int>(auto_segments(c.radius * transform_scale(xform)) *
                                                                         std::min(1.0, std::abs(span) / TAU)));
                std::vector<Vec2> pts;
                // A ring of 12 segments needs 12 points because the last joins the first; an open
                // arc of 12 needs a 13th to reach its end angle.
                const int count = full ? segs : segs + 1;
                pts.reserve(static_cast<std::size_t>(count));
                for (int k = 0; k < count; ++k) {
                    const double a = c.start_angle + span * static_cast<double>(k) / static_cast<double>(segs);
                    pts.push_back(c.center + Vec2{std::cos(a), std::sin(a)} * c.radius);
                }
                stroke(xform, pts, full, c.color * modulate, c.width, c.antialiased);
            } else if constexpr (std::is_same_v<T, CanvasPolygon>) {
                // The triangles are indices found from the local points, so they stay valid when
                // the node moves, turns or scales.
                if (!c.triangulated) {
                    c.triangles = triangulate_polygon(c.points);
                    c.triangulated = true;
                }
                fill_polygon(xform, c.points, c.colors, modulate, &c.triangles);
            } else if constexpr (std::is_same_v<T, CanvasMesh>) {
                fill_polygon(xform, c.points, c.colors, modulate, &c.indices);
            } else if constexpr (std::is_same_v<T, CanvasRect>) {
                const Vec2 a = c.rect.position, b = c.rect.end();
                std::vector<Vec2> pts{a, {b.x, a.y}, b, {a.x, b.y}};
                if (c.filled) {
                    use(nullptr, TextureFilter::Nearest);
                    const Color col = clamp01(c.color * modulate);
                    const int i0 = push(xform.xform(pts[0]), col);
                    const int i1 = push(xform.xform(pts[1]), col);
                    const int i2 = push(xform.xform(pts[2]), col);
                    const int i3 = push(xform.xform(pts[3]), col);
                    tri(i0, i1, i2);
                    tri(i0, i2, i3);
                } else {
                    stroke(xform, pts, true, c.color * modulate, c.width, false);
                }
            } else if constexpr (std::is_same_v<T, CanvasTexture>) {
                textured_quad(c.texture.get(), c.filter, xform, c.dest, c.src, c.modulate * modulate, c.flip_h,
                              c.flip_v);
            } else if constexpr (std::is_same_v<T, CanvasText>) {
                if (!_text) return;
                const auto tex = _text->render(c.text, c.style.size, c.style.bold);
                if (!tex) return;
                const Rect2 box{c.position, Vec2{static_cast<double>(tex->width()), static_cast<double>(tex->height())}};
                // The shadow goes first so that the text covers it. Both quads use the same
                // texture and filter and so stay in one batch.
                if (c.style.shadow)
                    textured_quad(tex.get(), TextureFilter::Linear, xform,
                                  Rect2{box.position + c.style.shadow_offset, box.size}, {},
                                  c.style.shadow_color * modulate, false, false);
                textured_quad(tex.get(), TextureFilter::Linear, xform, box, {}, c.style.color * modulate, false,
                              false);
            }
        },
        command);
}

void DrawList::fill_polygon(const Transform2D& xform, const std::vector<Vec2>& points,
                            const std::vector<Color>& colors, const Color& modulate,
                            const std::vector<int>* cached_triangles) {
    if (points.size() < 3 || colors.empty()) return;
    std::vector<int> local;
    const std::vector<int>* tris = cached_triangles;
    if (!tris) {
        local = triangulate_polygon(points);
        tris = &local;
    }
    // All points are transformed before any is pushed, so a culled polygon leaves the batch
    // untouched. The caller's points must not be this buffer, which is cleared here.
    _scratch.clear();
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Vec2& p : points) {
        const Vec2 s = xform.xform(p);
        _scratch.push_back(s);
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    if (culled(x0, y0, x1, y1)) return;
    use(nullptr, TextureFilter::Nearest);
    // The triangle indices count from the polygon's first point; with 8 vertices already waiting,
    // index 2 becomes 10.
    const int base = static_cast<int>(_vertices.size());
    // Any other number of colours paints the whole polygon in the first one.
    const bool per_vertex = colors.size() == points.size();
    for (std::size_t i = 0; i < points.size(); ++i)
        push(_scratch[i], clamp01((per_vertex ? colors[i] : colors[0]) * modulate));
    for (int idx : *tris) _indices.push_back(base + idx);
}

void DrawList::stroke(const Transform2D& xform, const std::vector<Vec2>& points, bool closed, Color color,
                      double width, bool antialiased) {
    // Centre line in canvas pixels, without repeated points.
    std::vector<Vec2> q;
    q.reserve(points.size());
    for (const Vec2& p : points) {
        const Vec2 s = xform.xform(p);
        // Points closer than 0.0001 pixel are merged, as a segment without length has no direction
        // to take a normal from.
        if (q.empty() || s.distance_squared_to(q.back()) > 1e-8) q.push_back(s);
    }
    // A closed outline that repeats its first point at the end would otherwise close with such an
    // empty segment.
    if (closed && q.size() > 2 && q.front().distance_squared_to(q.back()) <= 1e-8) q.pop_back();
    if (q.size() < 2) return;
    // Two points enclose nothing, so they are drawn as a plain line and not there and back.
    if (q.size() < 3) closed = false;

    double w = width * transform_scale(xform);
    color = clamp01(color);
    if (w < 1.0) {  // hairlines keep one pixel and fade instead of vanishing
        // A width of 0.5 at scale 0.5 gives 0.25: one pixel wide at a quarter of the alpha. A
        // negative width ends at alpha 0 and is dropped below.
        color.a *= std::max(w, 0.0);
        w = 1.0;
    }
    if (color.a <= 0.0) return;
    const double half = w * 0.5;
    const double feather = antialiased ? 1.0 : 0.0;
    {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Vec2& p : q) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        // Miter joins reach at most four half-widths out.
        const double pad = 4.0 * (half + feather);
        if (culled(x0 - pad, y0 - pad, x1 + pad, y1 + pad)) return;
    }
    const Color edge = color.with_alpha(0.0);

    const std::size_t n = q.size();
    use(nullptr, TextureFilter::Nearest);
    const int base = static_cast<int>(_vertices.size());
    // The index pass relies on this order at each point: solid plus side, solid minus side, then
    // the transparent outer plus and minus sides.
    const int per_point = antialiased ? 4 : 2;
    for (std::size_t i = 0; i < n; ++i) {
        const bool has_prev = closed || i > 0;
        const bool has_next = closed || i + 1 < n;
        // The wrapped neighbour at the ends of an open line is read but not used; has_prev and
        // has_next guard it.
        const Vec2 prev = q[(i + n - 1) % n], cur = q[i], next = q[(i + 1) % n];
        Vec2 n0 = has_prev ? (cur - prev).normalized().orthogonal() : Vec2{};
        Vec2 n1 = has_next ? (next - cur).normalized().orthogonal() : Vec2{};
        if (!has_prev) n0 = n1;
        if (!has_next) n1 = n0;
        Vec2 m = (n0 + n1).normalized();
        double scale = 1.0;
        const double d = m.dot(n1);
        // The join runs along the middle of both normals, and dividing by d keeps the edges half a
        // width from each segment: a right-angle turn has d near 0.71 and stretches by 1.41. Below
        // 0.25 the stretch would pass 4, beyond the margin allowed for in the cull test.
        if (m == Vec2{} || d < 0.25) {  // hairpin: fall back to the segment's own normal
            m = n1;
        } else {
            scale = 1.0 / d;
        }
        const Vec2 off = m * (half * scale);
        push(cur + off, color);
        push(cur - off, color);
        if (antialiased) {
            const Vec2 foff = m * ((half + feather) * scale);
            push(cur + foff, edge);
            push(cur - foff, edge);
        }
    }
    // A closed line has one more segment, from the last point back to the first.
    const std::size_t segs = closed ? n : n - 1;
    for (std::size_t i = 0; i < segs; ++i) {
        const int a = base + static_cast<int>(i) * per_point;
        const int b = base + static_cast<int>((i + 1) % n) * per_point;
        tri(a, a + 1, b + 1);
        tri(a, b + 1, b);
        if (antialiased) {
            // The fringe on each side runs from the solid edge to the outer vertices, where the
            // alpha reaches 0.
            tri(a + 2, a, b);
            tri(a + 2, b, b + 2);
            tri(a + 1, a + 3, b + 3);
            tri(a + 1, b + 3, b + 1);
        }
    }
}

void DrawList::fill_circle(const Transform2D& xform, Vec2 center, double radius, Color color, int segments,
                           bool antialiased) {
    color = clamp01(color);
    // Written as a negation so that a NaN radius is turned away too.
    if (!(radius > 0.0) || color.a <= 0.0) return;
    const double screen_r = radius * std::max(xform.x.length(), xform.y.length()) + 1.0;
    const Vec2 c = xform.xform(center);
    if (culled(c.x - screen_r, c.y - screen_r, c.x + screen_r, c.y + screen_r)) return;
    // One or two segments enclose no area, so those counts are replaced just like 0.
    const int segs = segments > 2 ? segments : auto_segments(radius * transform_scale(xform));
    use(nullptr, TextureFilter::Nearest);
    const int ci = push(c, color);
    const int first = static_cast<int>(_vertices.size());
    const Color edge = color.with_alpha(0.0);
    for (int k = 0; k < segs; ++k) {
        const double a = TAU * static_cast<double>(k) / static_cast<double>(segs);
        const Vec2 p = xform.xform(center + Vec2{std::cos(a), std::sin(a)} * radius);
        push(p, color);
        // The outer rim is offset after the transform, so the soft edge is one canvas pixel wide
        // at any scale.
        if (antialiased) push(p + (p - c).normalized(), edge);
    }
    const int stride = antialiased ? 2 : 1;
    for (int k = 0; k < segs; ++k) {
        const int a = first + k * stride;
        // The remainder joins the last rim point to the first: with 12 segments, k = 11 ends at
        // point 0.
        const int b = first + ((k + 1) % segs) * stride;
        tri(ci, a, b);
        if (antialiased) {
            tri(a, a + 1, b + 1);
            tri(a, b + 1, b);
        }
    }
}

void DrawList::textured_quad(const Texture* texture, TextureFilter filter, const Transform2D& xform, Rect2 dest,
                             Rect2 src, Color color, bool flip_h, bool flip_v) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    color = clamp01(color);
    if (color.a <= 0.0) return;
    const double tw = static_cast<double>(texture->width());
    const double th = static_cast<double>(texture->height());
    if (!src.has_area()) src = Rect2{0.0, 0.0, tw, th};
    // A region reaching past the texture shows only the part inside it, at the same scale, so
    // the back end never samples outside the picture.
    if (src.position.x < 0.0 || src.position.y < 0.0 || src.end().x > tw || src.end().y > th) {
        const Rect2 inside = src.intersection(Rect2{0.0, 0.0, tw, th});
        if (!inside.has_area()) return;
        const Vec2 k{dest.size.x / src.size.x, dest.size.y / src.size.y};
        // Flipping mirrors the region inside the destination, so the kept part moves with it.
        const double lead_x = flip_h ? src.end().x - inside.end().x : inside.position.x - src.position.x;
        const double lead_y = flip_v ? src.end().y - inside.end().y : inside.position.y - src.position.y;
        // For a texture 16 wide, a region from -4 to 12 drawn 32 wide has k.x = 2: the kept 12
        // texels start 8 units in and cover 24. Flipped, the missing part lies on the right, so
        // the start does not move.
        dest = Rect2{dest.position + Vec2{lead_x * k.x, lead_y * k.y}, Vec2{inside.size.x * k.x, inside.size.y * k.y}};
        src = inside;
    }
    float u0 = static_cast<float>(src.position.x / tw), u1 = static_cast<float>(src.end().x / tw);
    float v0 = static_cast<float>(src.position.y / th), v1 = static_cast<float>(src.end().y / th);
    // Only the texture coordinates swap, after the clipping above, which needs the region
    // unflipped; the corners keep their places.
    if (flip_h) std::swap(u0, u1);
    if (flip_v) std::swap(v0, v1);
    const Vec2 a = dest.position, b = dest.end();
    const Vec2 p0 = xform.xform(a), p1 = xform.xform({b.x, a.y}), p2 = xform.xform(b), p3 = xform.xform({a.x, b.y});
    // Under rotation any corner can be the outermost, so all four are compared.
    if (culled(std::min({p0.x, p1.x, p2.x, p3.x}), std::min({p0.y, p1.y, p2.y, p3.y}), std::max({p0.x, p1.x, p2.x, p3.x}),
               std::max({p0.y, p1.y, p2.y, p3.y})))
        return;
    use(texture, filter);
    const int i0 = push(p0, color, u0, v0);
    const int i1 = push(p1, color, u1, v0);
    const int i2 = push(p2, color, u1, v1);
    const int i3 = push(p3, color, u0, v1);
    tri(i0, i1, i2);
    tri(i0, i2, i3);
}

}  // namespace zorps
