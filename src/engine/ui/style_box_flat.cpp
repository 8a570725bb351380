/*
 * Draws a filled rectangle with rounded corners and a border of separate widths per side. draw()
 * limits the radii, builds an inner outline for the fill and an outer one at the edge, and joins
 * the two into a triangle ring for the border. The ring relies on both outlines having the same
 * number of points in the same order. Widths run left, top, right, bottom; corners run clockwise
 * from the top left.
 */
#include "engine/ui/style_box_flat.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/canvas.hpp"

namespace zorps {

namespace {

constexpr double PI = 3.14159265358979323846;

// The outline of a rounded rectangle, clockwise from the top-left corner, `detail` + 1 points a
// corner, so two outlines of one detail pair up point for point.
std::vector<Vec2> rounded_outline(Rect2 r, const double radius[4], int detail) {
    std::vector<Vec2> pts;
    pts.reserve(static_cast<std::size_t>(4 * (detail + 1)));
    // Each arc's centre lies one radius in from its corner along both axes, so the arc meets the
    // two sides without a kink.
    const Vec2 centres[4] = {
        r.position + Vec2{radius[0], radius[0]},
        Vec2{r.end().x - radius[1], r.position.y + radius[1]},
        r.end() - Vec2{radius[2], radius[2]},
        Vec2{r.position.x + radius[3], r.end().y - radius[3]},
    };
    for (int c = 0; c < 4; ++c) {
        // Angle PI points left, and with y growing downwards a rising angle turns clockwise: the
        // first corner sweeps from left to up, the next from up to right.
        const double start = PI + c * (PI / 2.0);
        for (int i = 0; i <= detail; ++i) {
            // Divides by `detail`, which must be at least 1; draw() makes sure of that.
            const double a = start + (PI / 2.0) * (static_cast<double>(i) / detail);
            // A radius of 0 repeats the corner point `detail` + 1 times, which keeps the point
            // count equal for square corners.
            pts.push_back(centres[c] + Vec2{std::cos(a), std::sin(a)} * radius[c]);
        }
    }
    return pts;
}

}  // namespace

std::shared_ptr<StyleBoxFlat> StyleBoxFlat::make(Color bg, Color border, double border_w, double radius,
                                                 double margin_h, double margin_v) {
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = bg;
    box->border_color = border;
    box->set_border_width_all(border_w);
    box->set_corner_radius_all(radius);
    // Content margins count from the outer edge, so the border width is not added to them.
    box->set_content_margins(margin_h, margin_v, margin_h, margin_v);
    return box;
}

void StyleBoxFlat::draw(Canvas& canvas, Rect2 rect) const {
    if (rect.size.x <= 0.0 || rect.size.y <= 0.0) return;
    // Half the shorter side is the largest radius at which two neighbouring arcs still fit: a 100
    // by 20 box allows 10.
    const double max_r = 0.5 * std::min(rect.size.x, rect.size.y);
    double outer_r[4];
    for (int i = 0; i < 4; ++i) outer_r[i] = std::clamp(corner_radius[i], 0.0, max_r);
    const int detail = std::max(1, corner_detail);
    const bool bordered = border_width[0] > 0.0 || border_width[1] > 0.0 || border_width[2] > 0.0 || border_width[3] > 0.0;

    // Inner edge: inset by the border; each corner keeps what is left of its radius.
    const Rect2 inner{rect.position + Vec2{border_width[0], border_width[1]},
                      Vec2{std::max(0.0, rect.size.x - border_width[0] - border_width[2]),
                           std::max(0.0, rect.size.y - border_width[1] - border_width[3])}};
    const double inner_max = 0.5 * std::min(inner.size.x, inner.size.y);
    double inner_r[4];
    // A corner touches two borders and loses the wider one from its radius: outer radius 8 between
    // borders of 2 and 3 leaves 5 inside, and a border wider than the radius makes the inner
    // corner square.
    const double bw_corner[4] = {std::max(border_width[0], border_width[1]), std::max(border_width[2], border_width[1]),
                                 std::max(border_width[2], border_width[3]), std::max(border_width[0], border_width[3])};
    for (int i = 0; i < 4; ++i) inner_r[i] = std::clamp(outer_r[i] - bw_corner[i], 0.0, inner_max);

    const std::vector<Vec2> in_pts = rounded_outline(inner, inner_r, detail);
    // The fill stops at the inner edge, so a translucent border does not show the background
    // colour under it.
    if (draw_center && bg_color.a > 0.0 && inner.size.x > 0.0 && inner.size.y > 0.0)
        canvas.draw_polygon(in_pts, bg_color);
    if (!bordered || border_color.a <= 0.0) return;

    const std::vector<Vec2> out_pts = rounded_outline(rect, outer_r, detail);
    std::vector<Vec2> pts = out_pts;
    // Outer points take indices 0 to n - 1 and inner ones n to 2n - 1, so point i faces n + i.
    pts.insert(pts.end(), in_pts.begin(), in_pts.end());
    const int n = static_cast<int>(out_pts.size());
    std::vector<int> idx;
    idx.reserve(static_cast<std::size_t>(n) * 6);
    for (int i = 0; i < n; ++i) {
        // Wraps at the last point to close the ring. Each step adds two triangles between the
        // outlines: with detail 4, n is 20, giving 40 points and 120 indices.
        const int j = (i + 1) % n;
        idx.insert(idx.end(), {i, j, n + i, j, n + j, n + i});
    }
    canvas.draw_mesh(std::move(pts), std::vector<Color>(static_cast<std::size_t>(2 * n), border_color), std::move(idx));
}

}  // namespace zorps
