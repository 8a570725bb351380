/*
 * Records drawing calls as command values in one list, in call order; no pixels are produced here.
 * Transform changes go into the same list, so their place among the drawing commands is kept.
 * Shapes that could not be drawn, such as a polygon with two points, are dropped before they are
 * recorded.
 */
#include "engine/render/canvas.hpp"

#include "engine/render/texture.hpp"

#include <cmath>
#include <numbers>

namespace zorps {

void Canvas::draw_line(Vec2 from, Vec2 to, Color color, double width, bool antialiased) {
    _commands.emplace_back(CanvasLine{from, to, color, width, antialiased});
}

void Canvas::draw_polyline(std::vector<Vec2> points, Color color, double width, bool antialiased) {
    if (points.size() < 2) return;
    _commands.emplace_back(CanvasPolyline{std::move(points), color, width, antialiased, false});
}

void Canvas::draw_circle(Vec2 center, double radius, Color color, int segments, bool antialiased) {
    // Written as a negation so that a NaN radius is rejected along with zero and negative ones.
    if (!(radius > 0.0)) return;
    _commands.emplace_back(CanvasCircle{center, radius, color, segments, antialiased});
}

void Canvas::draw_ring(Vec2 center, double radius, Color color, int segments, double width, bool antialiased) {
    // A ring is an arc over the full turn, from 0 to 2 pi, and relies on the arc's radius check.
    draw_arc(center, radius, 0.0, 2.0 * std::numbers::pi, segments, color, width, antialiased);
}

void Canvas::draw_arc(Vec2 center, double radius, double start_angle, double end_angle, int segments, Color color,
                      double width, bool antialiased) {
    if (!(radius > 0.0)) return;
    _commands.emplace_back(CanvasArc{center, radius, start_angle, end_angle, segments, color, width, antialiased});
}

void Canvas::draw_polygon(std::vector<Vec2> points, Color color) {
    if (points.size() < 3) return;
    // A single colour entry stands for the whole polygon, the same form that draw_colored_polygon
    // can record.
    _commands.emplace_back(CanvasPolygon{std::move(points), {color}, {}, false});
}

void Canvas::draw_colored_polygon(std::vector<Vec2> points, std::vector<Color> colors) {
    if (points.size() < 3 || colors.empty()) return;
    // Colours come as one for all points or one per point. Any other count falls back to the
    // first: four points with three colours keep one. The list is known to be non-empty here, so
    // resize only shrinks it.
    if (colors.size() != 1 && colors.size() != points.size()) colors.resize(1);
    _commands.emplace_back(CanvasPolygon{std::move(points), std::move(colors), {}, false});
}

void Canvas::draw_mesh(std::vector<Vec2> points, std::vector<Color> colors, std::vector<int> indices) {
    // Unlike a coloured polygon, a mesh has no fallback for colours: their count must equal the
    // point count or nothing is recorded.
    if (points.empty() || indices.size() < 3 || colors.size() != points.size()) return;
    const int n = static_cast<int>(points.size());
    // One index outside the points drops the whole mesh, so a recorded mesh can be read without
    // further range checks.
    for (int i : indices)
        if (i < 0 || i >= n) return;
    // Keeps whole triangles: seven indices become 7 / 3 * 3 = 6, and the leftover one is cut off.
    indices.resize(indices.size() / 3 * 3);
    _commands.emplace_back(CanvasMesh{std::move(points), std::move(colors), std::move(indices)});
}

void Canvas::draw_rect(Rect2 rect, Color color, bool filled, double width) {
    _commands.emplace_back(CanvasRect{rect, color, filled, width});
}

void Canvas::draw_texture(std::shared_ptr<const Texture> texture, Vec2 position, Color modulate,
                          TextureFilter filter) {
    if (!texture) return;
    CanvasTexture cmd;
    // The size is read before the pointer is moved into the command; after the move, texture would
    // be null.
    cmd.dest = Rect2{position, Vec2{static_cast<double>(texture->width()), static_cast<double>(texture->height())}};
    cmd.texture = std::move(texture);
    cmd.modulate = modulate;
    cmd.filter = filter;
    _commands.emplace_back(std::move(cmd));
}

void Canvas::draw_texture_rect(std::shared_ptr<const Texture> texture, Rect2 dest, Color modulate, bool flip_h,
                               bool flip_v, TextureFilter filter) {
    // Passes a default Rect2 as the source region and leaves the null check to
    // draw_texture_region.
    draw_texture_region(std::move(texture), dest, Rect2{}, modulate, flip_h, flip_v, filter);
}

void Canvas::draw_texture_region(std::shared_ptr<const Texture> texture, Rect2 dest, Rect2 src, Color modulate,
                                 bool flip_h, bool flip_v, TextureFilter filter) {
    if (!texture) return;
    _commands.emplace_back(CanvasTexture{std::move(texture), dest, src, modulate, flip_h, flip_v, filter});
}

void Canvas::draw_text(Vec2 position, std::string text, const TextStyle& style) {
    if (text.empty()) return;
    _commands.emplace_back(CanvasText{position, std::move(text), style});
}

void Canvas::set_transform(Vec2 offset, double rotation, Vec2 scale) {
    // Recorded without any check, even when the values equal those already in force.
    _commands.emplace_back(CanvasSetTransform{offset, rotation, scale});
}

}  // namespace zorps
