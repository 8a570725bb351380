/*
 * Animates and draws the sea: a wavy surface with bands, foam and sparkles, bubbles that rise to
 * it, and below it a shaded grid held by a child node. setup creates that child once and hands it
 * tint, place and size; the setters pass on later changes, and process passes on the clock. Both
 * draw methods first work out which part of their own space is on screen and build mesh vertices
 * for that part alone. The sines of the fixed x positions come from tables, which draw itself
 * brings up to date when the width changes, so no extra call is needed after setup.
 */
#include "visual/water_plane.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/core/random.hpp"
#include "engine/render/canvas.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

namespace {

double c01(double v) { return std::clamp(v, 0.0, 1.0); }

// A cell count or index from a view that may reach far past the sea, clamped before it is an int.
int clamped_int(double v, int lo, int hi) { return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi))); }

// Samples of the surface from the sea's left end to its right end, both included.
int sample_count(int world_w) {
    // With a world 3600 wide the sea spans 7200 px, so 7200 / 8 + 1 = 901 samples. A width that is
    // no multiple of the step leaves the last sample a little short of the right end.
    return static_cast<int>(std::floor((world_w + 2.0 * WaterPlane::SIDE_ROOM) / WaterPlane::SAMPLE_STEP)) + 1;
}

// The part of a node's own space the screen shows; all of it for a node in no tree.
Rect2 visible_local_rect(const Node2D& node) {
    SceneTree* tree = node.tree();
    if (!tree) return Rect2{{-1e15, -1e15}, {2e15, 2e15}};
    Viewport& vp = Viewport::of(*tree);
    // Canvas times global transform takes a local point to the screen, so its inverse takes the
    // screen's corners back into the node's space.
    const Transform2D to_local = (vp.canvas_transform() * node.global_transform()).affine_inverse();
    const Vec2 s = vp.size();
    const Vec2 corners[4] = {to_local.xform({0.0, 0.0}), to_local.xform({s.x, 0.0}), to_local.xform({0.0, s.y}),
                             to_local.xform(s)};
    Vec2 lo = corners[0], hi = corners[0];
    // Under rotation the screen's corners are no longer an upright box here, so the result is the
    // box around all four. It may take in too much but never leaves out something visible.
    for (const Vec2& p : corners) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect2{lo, hi - lo};
}

}  // namespace

WaterPlane::WaterPlane(std::string name) : Node2D(std::move(name)) {}

WaterBody* WaterPlane::body() const { return _body.get(); }

Vec2 WaterPlane::body_position() const { return {-SIDE_ROOM, water_line_y}; }
Vec2 WaterPlane::body_size() const {
    // The body reaches 1200 px below the world's bottom edge, so a line at 620 in a world 900 high
    // gives 1480. The floor of 8 keeps the height positive when the line lies far below the world.
    return {_w + 2.0 * SIDE_ROOM, std::max(_h - water_line_y + 1200.0, 8.0)};
}

// May be called again for a new match: the old bubbles go, the body child is reused rather than
// added twice, and the wave clock runs on. The stored tint is handed over as it stands; the alpha
// scaling happens in set_tint alone.
void WaterPlane::setup(int width, int height, double line_y) {
    _w = width;
    _h = height;
    water_line_y = line_y;
    set_name("WaterPlane");
    set_z_index(8);
    _bubbles.clear();
    if (!_body) {
        auto* b = add_child(std::make_unique<WaterBody>());
        _body = NodeRef<WaterBody>(b);
    }
    _body->tint = water_tint;
    _body->time_scale = TIME_SCALE;
    _body->caustic_strength = CAUSTIC_STRENGTH;
    _place_body();
    // The first bubbles are spread over nearly the whole depth, so the sea does not start empty
    // while process slowly adds more.
    for (int i = 0; i < 10; ++i) _bubbles.push_back(_make_bubble(true));
    queue_redraw();
}

void WaterPlane::_place_body() {
    WaterBody* b = _body.get();
    if (!b) return;
    b->set_position(body_position());
    b->size = body_size();
    b->queue_redraw();
}

// Bubbles keep their world positions when the line moves. Those left above a lowered line are
// dropped by the next process.
void WaterPlane::set_water_line(double y) {
    water_line_y = y;
    _place_body();
}

void WaterPlane::set_tint(Color color) {
    // Alpha is scaled down and held in a narrow range, so the water stays see-through yet visible:
    // 1.0 gives 0.55, held to 0.4; 0.5 gives 0.275; 0 gives 0.22.
    water_tint = Color{color.r, color.g, color.b, std::clamp(color.a * 0.55, 0.22, 0.4)};
    if (WaterBody* b = _body.get()) {
        b->tint = water_tint;
        b->queue_redraw();
    }
}

// Picks a random bubble either anywhere below the line or, for one emitted later, in the lower
// part of the water. With a depth of 280 the offsets are 18 to 238 and 126 to 266. The max calls
// keep each range in ascending order when the water is shallow or the depth is negative.
WaterPlane::Bubble WaterPlane::_make_bubble(bool whole_depth) {
    RandomSource& r = cosmetic_random();
    Bubble b;
    const double depth = _h - water_line_y;
    const double x = r.randf_range(20.0, _w - 20.0);
    const double y = whole_depth ? water_line_y + r.randf_range(18.0, std::max(40.0, 0.85 * depth))
                                 : water_line_y + r.randf_range(std::max(40.0, 0.45 * depth), std::max(60.0, 0.95 * depth));
    b.pos = {x, y};
    b.speed = r.randf_range(18.0, 42.0);
    b.wobble = r.randf_range(0.8, 2.2);
    b.phase = r.randf_range(0.0, 2.0 * std::numbers::pi);
    b.size = r.randf_range(1.2, 3.4);
    b.alpha = r.randf_range(0.18, 0.42);
    return b;
}

void WaterPlane::process(double dt) {
    _t += dt;
    _emission += dt;
    RandomSource& r = cosmetic_random();
    // A small random timer: each round takes 0.12 to 0.35 s off the saved time, which may leave it
    // below zero and so delay the next round. As every round removes at least 0.12, a long frame
    // is worked off in a finite number of rounds. Rounds at the bubble limit still use up their
    // time, so no burst follows once there is room again.
    while (_emission > 0.18) {
        _emission -= r.randf_range(0.12, 0.35);
        if (static_cast<int>(_bubbles.size()) < MAX_BUBBLES && r.randf() < 0.7) _bubbles.push_back(_make_bubble(false));
    }
    for (Bubble& b : _bubbles) {
        b.phase += dt * b.wobble;
        b.pos.x += std::sin(b.phase) * 10.0 * dt;
        b.pos.y -= b.speed * dt;
    }
    // Bubbles end 2 px below the resting line, whatever the waves are doing above them. This runs
    // after the move, so a bubble that has just arrived is not drawn again.
    std::erase_if(_bubbles, [&](const Bubble& b) { return b.pos.y <= water_line_y + 2.0; });
    if (WaterBody* body = _body.get()) {
        // The body has no clock of its own; its caustics stand still unless this is passed on.
        body->time = _t;
        body->queue_redraw();
    }
    queue_redraw();
}

void WaterPlane::_build_tables() {
    const double left = -SIDE_ROOM;
    const int samples = sample_count(_w);
    // These frequencies belong to the phase speeds and amplitudes used in draw. The sparkles there
    // repeat 0.041 in their call to wave, so a change here must be made there as well.
    for (auto [table, f] : {std::pair{&_back1, 0.028}, {&_back2, 0.051}, {&_front1, 0.041}, {&_front2, 0.019},
                            {&_foam, 0.05}}) {
        table->f = f;
        table->s.resize(static_cast<std::size_t>(samples));
        table->c.resize(static_cast<std::size_t>(samples));
        for (int k = 0; k < samples; ++k) {
            const double x = left + SAMPLE_STEP * k;
            table->s[static_cast<std::size_t>(k)] = std::sin(f * x);
            table->c[static_cast<std::size_t>(k)] = std::cos(f * x);
        }
    }
}

void WaterPlane::draw(Canvas& c) {
    const double y0 = water_line_y;
    const double left = -SIDE_ROOM, right = _w + SIDE_ROOM;
    const double r = water_tint.r, g = water_tint.g, b = water_tint.b;
    const double t = _t;
    const Color foam{c01(0.55 * r + 0.55), c01(0.45 * g + 0.72), c01(0.35 * b + 0.85), 0.75};
    const Color shadow{0.4 * r, 0.5 * g, 0.55 * b, 0.28};

    const int samples = sample_count(_w);
    // Comparing the sample count is enough: the samples start at a fixed left end with a fixed
    // step, so a width change that keeps the count also keeps every table value.
    if (samples >= 2 && static_cast<int>(_back1.s.size()) != samples) _build_tables();
    const Rect2 view = visible_local_rect(*this);
    // The surface rises at most 12 px above the line and its bands end 18 px below; lines,
    // foam and sparkles reach a few px further.
    const bool surface_seen = samples >= 2 && view.position.y <= y0 + 24.0 && view.end().y >= y0 - 24.0;
    if (surface_seen) {
        // As many columns as the view is wide, with one more on each side so the lines run on past
        // its edges: the count changes only with the zoom, and the bands' indices never do.
        const int n = clamped_int(std::ceil(view.size.x / SAMPLE_STEP) + 3.0, 2, samples);
        const int k0 = clamped_int(std::floor((view.position.x - left) / SAMPLE_STEP) - 1.0, 0, samples - n);
        const std::size_t quads = static_cast<std::size_t>(n - 1);
        // Grows and never shrinks. The indices of a column do not depend on how many columns
        // follow, so a narrower view simply uses the front part of the list.
        for (std::size_t q = _band_indices.size() / 6; q < quads; ++q) {
            const int a = static_cast<int>(2 * q);
            // Column q owns vertices 2q on the line and 2q + 1 on the floor; the next column's are
            // 2q + 2 and 2q + 3. Two triangles fill the quad between them.
            _band_indices.insert(_band_indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
        }
        // Time enters each wave only through this pair, worked out once a frame. A negative speed
        // makes the wave travel to the right, a positive one to the left.
        auto phase = [&](double v) { return std::pair{std::cos(v * t), std::sin(v * t)}; };
        const auto [cb1, sb1] = phase(3.6);
        const auto [cb2, sb2] = phase(-2.4);
        const auto [cf1, sf1] = phase(4.1);
        const auto [cf2, sf2] = phase(-1.7);
        _back.resize(static_cast<std::size_t>(n));
        _front.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(k0 + i);
            const double x = left + SAMPLE_STEP * (k0 + i);
            // a sin(f x + v t) = a (sin f x cos v t + cos f x sin v t)
            const double back = 5.5 * (_back1.s[k] * cb1 + _back1.c[k] * sb1) + 2.8 * (_back2.s[k] * cb2 + _back2.c[k] * sb2);
            const double front = 4.2 * (_front1.s[k] * cf1 + _front1.c[k] * sf1) + 3.5 * (_front2.s[k] * cf2 + _front2.c[k] * sf2);
            // The back line stays between 5.3 px above and 11.3 px below the resting line, the
            // front one between 8.7 above and 6.7 below. Both therefore stay above their band
            // floors at 18 and 12, and no quad turns over. Larger amplitudes need deeper floors
            // and a wider surface_seen margin.
            _back[static_cast<std::size_t>(i)] = {x, y0 + back + 3.0};
            _front[static_cast<std::size_t>(i)] = {x, y0 + front - 1.0};
        }

        // Each band: the line over a floor, one quad a column.
        auto band = [&](const std::vector<Vec2>& line, double floor_y, Color color) {
            std::vector<Vec2> pts;
            pts.reserve(2 * line.size());
            for (const Vec2& p : line) {
                pts.push_back(p);
                pts.push_back({p.x, floor_y});
            }
            std::vector<int> idx(_band_indices.begin(), _band_indices.begin() + static_cast<std::ptrdiff_t>(6 * quads));
            c.draw_mesh(std::move(pts), std::vector<Color>(2 * line.size(), color), std::move(idx));
        };
        band(_back, y0 + 18.0, {r, g, b, 0.18});
        band(_front, y0 + 12.0, foam.with_alpha(0.14));

        c.draw_polyline(_back, shadow, 4.0, true);
        c.draw_polyline(_front, foam, 2.6, true);

        // Foam on every third point of the whole line, counted from its left end.
        const auto [cp, sp] = phase(2.5);
        // Starts at the first multiple of 3 at or after k0: 224 gives 225. Counting from k0
        // instead would make the dots jump along the wave as the view scrolls.
        for (int k = k0 + (3 - k0 % 3) % 3; k < k0 + n; k += 3) {
            const Vec2 p = _front[static_cast<std::size_t>(k - k0)];
            const double peak =
                2.0 + 3.5 * std::abs(_foam.s[static_cast<std::size_t>(k)] * cp + _foam.c[static_cast<std::size_t>(k)] * sp);
            c.draw_circle(p + Vec2{0.0, -1.5}, 0.55 * peak, {1, 1, 1, 0.4});
            c.draw_circle(p + Vec2{0.6 * peak, 0.5}, 1.4, foam.with_alpha(0.28));
        }

        const double span = right - left;
        for (int i = 0; i < 12; ++i) {
            // Each sparkle runs right at its own speed and wraps at the right end of the sea, so
            // its place follows from the clock alone and nothing is stored.
            const double x = left + std::fmod((28.0 + 3.0 * i) * t + 97.0 * i, span);
            // Follows only the first of the front line's two waves, so a sparkle can sit up to 3.5
            // px off that wave's sum.
            const double y = y0 + wave(x, 0.041, 4.1, 4.2, t) - 2.0;
            c.draw_circle({x, y}, 2.0 + (i % 3), {0.9, 0.98, 1.0, 0.12 + 0.12 * std::sin(4.0 * t + 1.7 * i)});
        }
    }

    for (const Bubble& bub : _bubbles) {
        c.draw_circle(bub.pos, bub.size, {0.75, 0.92, 1.0, 0.35 * bub.alpha});
        c.draw_ring(bub.pos, bub.size, {0.95, 1.0, 1.0, bub.alpha}, 12, 1.0, true);
        c.draw_circle(bub.pos + Vec2{-0.28 * bub.size, -0.28 * bub.size}, std::max(0.6, 0.28 * bub.size),
                      {1, 1, 1, 0.7 * bub.alpha});
    }
}

void WaterBody::draw(Canvas& c) {
    // A grid of cells whose vertex colours carry two drifting caustic bands; deeper water is a
    // little darker and more opaque, so the body reads as depth rather than a flat sheet.
    const int cols = std::max(1, static_cast<int>(std::ceil(size.x / CELL_W)));
    const int rows = std::max(1, static_cast<int>(std::ceil(size.y / CELL_H)));
    const Rect2 view = visible_local_rect(*this);
    if (view.end().x < 0.0 || view.end().y < 0.0 || view.position.x > size.x || view.position.y > size.y) return;
    // As many cells as the view spans, placed over it: the grid's size changes only with the
    // zoom, and with it the indices.
    const int gc = clamped_int(std::ceil(view.size.x / CELL_W) + 1.0, 1, cols);
    const int gr = clamped_int(std::ceil(view.size.y / CELL_H) + 1.0, 1, rows);
    const int i0 = clamped_int(std::floor(view.position.x / CELL_W), 0, cols - gc);
    const int j0 = clamped_int(std::floor(view.position.y / CELL_H), 0, rows - gr);
    if (gc != _grid_cols || gr != _grid_rows) {
        _grid_cols = gc;
        _grid_rows = gr;
        _indices.clear();
        _indices.reserve(static_cast<std::size_t>(gc * gr * 6));
        for (int j = 0; j < gr; ++j)
            for (int i = 0; i < gc; ++i) {
                // A row of gc cells has gc + 1 vertices, so d lies directly below a, and e below
                // b. The vertex loops further down must push row by row from the left to match.
                const int a = j * (gc + 1) + i, b = a + 1, d = a + gc + 1, e = d + 1;
                _indices.insert(_indices.end(), {a, b, e, a, e, d});
            }
    }
    // The tables cover every column of the body, not just those in view, so scrolling never
    // rebuilds them. The starting width of -1 makes the first draw fill them.
    if (_table_width != size.x) {
        _table_width = size.x;
        for (auto* v : {&_sin_a, &_cos_a, &_sin_b, &_cos_b}) v->resize(static_cast<std::size_t>(cols + 1));
        for (int i = 0; i <= cols; ++i) {
            // The last column is pulled back to the body's edge: at 7200 wide there are 113
            // columns, and the last one would otherwise end at 7232. The vertex loop applies the
            // same limit, so tables and positions agree.
            const double x = std::min(size.x, i * CELL_W);
            const std::size_t k = static_cast<std::size_t>(i);
            _sin_a[k] = std::sin(0.011 * x);
            _cos_a[k] = std::cos(0.011 * x);
            _sin_b[k] = std::sin(0.007 * x);
            _cos_b[k] = std::cos(0.007 * x);
        }
    }

    const double tt = time * time_scale;
    std::vector<Vec2> pts;
    std::vector<Color> cols_v;
    pts.reserve(static_cast<std::size_t>((gc + 1) * (gr + 1)));
    cols_v.reserve(pts.capacity());
    for (int j = j0; j <= j0 + gr; ++j) {
        const double y = std::min(size.y, j * CELL_H);
        const double depth = std::clamp(y / 600.0, 0.0, 1.0);
        // sin(0.011 x + 0.017 y + 1.3 tt) and sin(0.007 x - 0.021 y - 0.9 tt), split at x.
        const double p1 = 0.017 * y + 1.3 * tt, p2 = -0.021 * y - 0.9 * tt;
        const double s1 = std::sin(p1), c1 = std::cos(p1), s2 = std::sin(p2), c2 = std::cos(p2);
        for (int i = i0; i <= i0 + gc; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            const double x = std::min(size.x, i * CELL_W);
            // The mean of two sines lies in -1 to 1, and its negative half is cut off below, which
            // leaves bright patches with plain water between them.
            const double band = 0.5 * ((_sin_a[k] * c1 + _cos_a[k] * s1) + (_sin_b[k] * c2 + _cos_b[k] * s2));
            // Caustics weaken with depth: at a strength of 0.28 the peak is 0.28 at the surface
            // and 0.084 from 600 px down.
            const double light = caustic_strength * std::max(0.0, band) * (1.0 - 0.7 * depth);
            Color col{tint.r + (1.0 - tint.r) * light, tint.g + (1.0 - tint.g) * light, tint.b + (1.0 - tint.b) * light,
                      std::min(1.0, tint.a * (1.0 + 0.9 * depth) + 0.12 * light)};
            // Darkening comes after the light is mixed in, so deep caustics dim too. Red loses the
            // most and blue the least, which shifts deep water towards blue.
            col.r *= 1.0 - 0.35 * depth;
            col.g *= 1.0 - 0.3 * depth;
            col.b *= 1.0 - 0.2 * depth;
            pts.push_back({x, y});
            cols_v.push_back(col);
        }
    }
    // The vertices are this frame's and are given away; the index list is a member that later
    // frames use again, so it must not be moved from.
    c.draw_mesh(std::move(pts), std::move(cols_v), _indices);
}

}  // namespace zorps
