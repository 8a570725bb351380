#pragma once

// A small software rasteriser: shapes are signed distance functions in local coordinates,
// drawn through an affine transform with coverage anti-aliasing (one pixel wide edge ramp)
// into a premultiplied RGBA float buffer.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"

namespace zorps::assetgen {

struct Affine {
    // x' = a x + c y + tx, y' = b x + d y + ty
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const;  // this after o
    Affine inverse() const;
    double scale_factor() const;

    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotate(double radians);
};

struct Box {
    double x0, y0, x1, y1;
};

// A shape: signed distance (negative inside) and a local bounding box.
struct Shape {
    std::function<double(Vec2)> sd;
    Box box;
};

Shape circle(Vec2 c, double r);
Shape ellipse(Vec2 c, double rx, double ry, double rotation = 0.0);
Shape capsule(Vec2 a, Vec2 b, double r);
Shape rounded_rect(Vec2 c, double hw, double hh, double radius, double rotation = 0.0);
Shape polygon(std::vector<Vec2> points);
// Everything on the side of `point` that `normal` points away from.
Shape half_plane(Vec2 point, Vec2 normal);
Shape unite(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape grow(Shape s, double by);  // negative shrinks
Shape ring_of(Shape s, double width);  // a band of `width` centred on the outline

using Paint = std::function<Color(Vec2)>;
Paint solid(Color c);
Paint linear_gradient(Vec2 from, Vec2 to, Color c0, Color c1);
Paint radial_gradient(Vec2 centre, double radius, Color inner, Color outer);

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return _w; }
    int height() const { return _h; }

    void clear(Color c);
    void set_transform(const Affine& t) { _t = t; }
    const Affine& transform() const { return _t; }
    // Only pixels in [x0, x1) x [y0, y1) are touched.
    void set_clip(int x0, int y0, int x1, int y1);
    void reset_clip() { set_clip(0, 0, _w, _h); }

    void fill(const Shape& s, const Paint& paint, double opacity = 1.0);
    void fill(const Shape& s, Color c, double opacity = 1.0) { fill(s, solid(c), opacity); }
    // Dark rim of `outline` px around the shape, then the shape itself.
    void fill_outlined(const Shape& s, Color fill_color, Color outline_color, double outline);
    void fill_outlined(const Shape& s, const Paint& paint, Color outline_color, double outline);
    void stroke(const Shape& s, Color c, double line_width, double opacity = 1.0);

    // Straight (not premultiplied) colour of a pixel.
    Color get(int x, int y) const;
    // Replaces a pixel (straight colour).
    void set(int x, int y, Color c);
    // Source-over of a straight colour with extra coverage.
    void blend(int x, int y, Color c, double coverage);

    // Whole canvas with another drawn over it at (dx, dy).
    void draw_canvas(const Canvas& src, int dx, int dy, double opacity = 1.0);
    // Multiplies every alpha by `opacity`.
    void fade(double opacity);

    std::vector<std::uint8_t> to_rgba8() const;

private:
    int _w;
    int _h;
    std::vector<float> _px;  // premultiplied r, g, b, a
    Affine _t;
    int _cx0 = 0, _cy0 = 0, _cx1 = 0, _cy1 = 0;
};

}  // namespace zorps::assetgen
