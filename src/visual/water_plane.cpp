#include "visual/water_plane.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/random.hpp"
#include "engine/render/canvas.hpp"

namespace zorps {

namespace {
double c01(double v) { return std::clamp(v, 0.0, 1.0); }
}  // namespace

WaterPlane::WaterPlane(std::string name) : Node2D(std::move(name)) {}

WaterBody* WaterPlane::body() const { return _body.get(); }

Vec2 WaterPlane::body_position() const { return {-SIDE_ROOM, water_line_y}; }
Vec2 WaterPlane::body_size() const {
    return {_w + 2.0 * SIDE_ROOM, std::max(_h - water_line_y + 1200.0, 8.0)};
}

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

void WaterPlane::set_water_line(double y) {
    water_line_y = y;
    _place_body();
}

void WaterPlane::set_tint(Color color) {
    water_tint = Color{color.r, color.g, color.b, std::clamp(color.a * 0.55, 0.22, 0.4)};
    if (WaterBody* b = _body.get()) {
        b->tint = water_tint;
        b->queue_redraw();
    }
}

WaterPlane::Bubble WaterPlane::_make_bubble(bool whole_depth) {
    RandomSource& r = default_random();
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
    RandomSource& r = default_random();
    while (_emission > 0.18) {
        _emission -= r.randf_range(0.12, 0.35);
        if (static_cast<int>(_bubbles.size()) < MAX_BUBBLES && r.randf() < 0.7) _bubbles.push_back(_make_bubble(false));
    }
    for (Bubble& b : _bubbles) {
        b.phase += dt * b.wobble;
        b.pos.x += std::sin(b.phase) * 10.0 * dt;
        b.pos.y -= b.speed * dt;
    }
    std::erase_if(_bubbles, [&](const Bubble& b) { return b.pos.y <= water_line_y + 2.0; });
    if (WaterBody* body = _body.get()) {
        body->time = _t;
        body->queue_redraw();
    }
    queue_redraw();
}

void WaterPlane::draw(Canvas& c) {
    const double y0 = water_line_y;
    const double left = -SIDE_ROOM, right = _w + SIDE_ROOM;
    const double r = water_tint.r, g = water_tint.g, b = water_tint.b;
    const double t = _t;
    const Color foam{c01(0.55 * r + 0.55), c01(0.45 * g + 0.72), c01(0.35 * b + 0.85), 0.75};
    const Color shadow{0.4 * r, 0.5 * g, 0.55 * b, 0.28};

    std::vector<Vec2> back, front;
    for (double x = left; x <= right; x += 8.0) {
        back.push_back({x, y0 + wave(x, 0.028, 3.6, 5.5, t) + wave(x, 0.051, -2.4, 2.8, t) + 3.0});
        front.push_back({x, y0 + wave(x, 0.041, 4.1, 4.2, t) + wave(x, 0.019, -1.7, 3.5, t) - 1.0});
    }
    if (back.size() < 2) return;

    std::vector<Vec2> back_band = back;
    back_band.push_back({back.back().x, y0 + 18.0});
    back_band.push_back({back.front().x, y0 + 18.0});
    c.draw_polygon(std::move(back_band), {r, g, b, 0.18});
    std::vector<Vec2> front_band = front;
    front_band.push_back({front.back().x, y0 + 12.0});
    front_band.push_back({front.front().x, y0 + 12.0});
    c.draw_polygon(std::move(front_band), foam.with_alpha(0.14));

    c.draw_polyline(back, shadow, 4.0, true);
    c.draw_polyline(front, foam, 2.6, true);

    for (std::size_t i = 0; i < front.size(); i += 3) {
        const Vec2 p = front[i];
        const double peak = 2.0 + 3.5 * std::abs(std::sin(2.5 * t + 0.05 * p.x));
        c.draw_circle(p + Vec2{0.0, -1.5}, 0.55 * peak, {1, 1, 1, 0.4});
        c.draw_circle(p + Vec2{0.6 * peak, 0.5}, 1.4, foam.with_alpha(0.28));
    }

    const double span = right - left;
    for (int i = 0; i < 12; ++i) {
        const double x = left + std::fmod((28.0 + 3.0 * i) * t + 97.0 * i, span);
        const double y = y0 + wave(x, 0.041, 4.1, 4.2, t) - 2.0;
        c.draw_circle({x, y}, 2.0 + (i % 3), {0.9, 0.98, 1.0, 0.12 + 0.12 * std::sin(4.0 * t + 1.7 * i)});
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
    const double cell_w = 64.0, cell_h = 48.0;
    const int cols = std::max(1, static_cast<int>(std::ceil(size.x / cell_w)));
    const int rows = std::max(1, static_cast<int>(std::ceil(size.y / cell_h)));
    const double tt = time * time_scale;
    std::vector<Vec2> pts;
    std::vector<Color> cols_v;
    pts.reserve(static_cast<std::size_t>((cols + 1) * (rows + 1)));
    cols_v.reserve(pts.capacity());
    for (int j = 0; j <= rows; ++j) {
        const double y = std::min(size.y, j * cell_h);
        const double depth = std::clamp(y / 600.0, 0.0, 1.0);
        for (int i = 0; i <= cols; ++i) {
            const double x = std::min(size.x, i * cell_w);
            const double band = 0.5 * (std::sin(0.011 * x + 0.017 * y + 1.3 * tt) + std::sin(0.007 * x - 0.021 * y - 0.9 * tt));
            const double light = caustic_strength * std::max(0.0, band) * (1.0 - 0.7 * depth);
            Color col{tint.r + (1.0 - tint.r) * light, tint.g + (1.0 - tint.g) * light, tint.b + (1.0 - tint.b) * light,
                      std::min(1.0, tint.a * (1.0 + 0.9 * depth) + 0.12 * light)};
            col.r *= 1.0 - 0.35 * depth;
            col.g *= 1.0 - 0.3 * depth;
            col.b *= 1.0 - 0.2 * depth;
            pts.push_back({x, y});
            cols_v.push_back(col);
        }
    }
    std::vector<int> idx;
    idx.reserve(static_cast<std::size_t>(cols * rows * 6));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const int a = j * (cols + 1) + i, b = a + 1, d = a + cols + 1, e = d + 1;
            idx.insert(idx.end(), {a, b, e, a, e, d});
        }
    c.draw_mesh(std::move(pts), std::move(cols_v), std::move(idx));
}

}  // namespace zorps
