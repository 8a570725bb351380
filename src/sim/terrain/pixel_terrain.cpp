#include "sim/terrain/pixel_terrain.hpp"

#include <algorithm>
#include <limits>

#include "engine/physics/static_body_2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/terrain/pixel_terrain_math.hpp"
#include "sim/terrain/terrain_display.hpp"

namespace zorps {

using terrain_px::clamp_range;
using terrain_px::floor_i;
using terrain_px::trunc_i;

PixelTerrain::PixelTerrain(std::string name) : Node2D(std::move(name)) {}

PixelTerrain::~PixelTerrain() {
    if (_rebuild_timer) _rebuild_timer->cancel();
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void PixelTerrain::enter_tree() {
    add_to_group("terrain");
    _display_ready = true;
    // Shown from the start, whoever owns the terrain (the match, the preview, the map editor).
    TerrainDisplay::attach(*this);
    if (!_collision_holder) _collision_holder = emplace_child<Node2D>("TerrainCollision");
    if (defer_ready_build) {
        if (has_image()) _refresh_display();
        return;
    }
    if (!has_image() && auto_generate) generate_hills(gen_size.x, gen_size.y);
}

void PixelTerrain::ready() {}

void PixelTerrain::exit_tree() {
    // The rebuild timer belongs to the scene: leaving it drops a pending rebuild.
    if (_rebuild_timer) _rebuild_timer->cancel();
    _rebuild_timer.reset();
    _rebuild_queued = false;
}

void PixelTerrain::process(double /*dt*/) { _flush_display(); }

StaticBody2D* PixelTerrain::collision_body() const {
    if (!_collision_holder) return nullptr;
    for (const auto& child : _collision_holder->children())
        if (auto* body = dynamic_cast<StaticBody2D*>(child.get()); body != nullptr && !body->is_queued_for_deletion())
            return body;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Display

void PixelTerrain::_mark_display_dirty(const Rect2i& r) {
    if (!has_image()) return;
    _display_dirty.add(r.intersection(Rect2i{0, 0, width(), height()}));
}

void PixelTerrain::_refresh_display() {
    if (!has_image() || !_display_ready) return;
    _mark_display_dirty(Rect2i{0, 0, width(), height()});
}

std::vector<Rect2i> PixelTerrain::take_display_dirty() { return _display_dirty.take(); }

void PixelTerrain::_flush_display() {
    if (!has_image() || !_display_uploader) return;
    const IntSize size{width(), height()};
    if (size != _display_size) {
        _display_remake = true;
        _display_size = size;
    }
    if (_display_remake) {
        _display_dirty.clear();
        _display_dirty.add(Rect2i{0, 0, size.x, size.y});
    }
    if (_display_dirty.empty()) return;
    const bool remake = _display_remake;
    _display_remake = false;
    _display_uploader(*image, take_display_dirty(), remake);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool PixelTerrain::is_solid(Vec2 p) const {
    if (!image) return false;
    const double w = image->width(), h = image->height();
    // Also false for NaN.
    if (!(p.x >= 0.0 && p.y >= 0.0 && p.x < w && p.y < h)) return false;
    return solid_px(static_cast<int>(p.x), static_cast<int>(p.y));
}

bool PixelTerrain::is_strike_solid(Vec2 p) const {
    if (!is_solid(p)) return false;
    const int cx = static_cast<int>(p.x), cy = static_cast<int>(p.y);
    const int w = width(), h = height();
    int count = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        const int y = cy + dy;
        if (y < 0 || y >= h) continue;
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = cx + dx;
            if (x < 0 || x >= w) continue;
            if (solid_px(x, y) && ++count >= 3) return true;
        }
    }
    return false;
}

int PixelTerrain::_column_surface_y(int x, int rows) const {
    if (!has_image() || x < 0 || x >= width()) return -1;
    const int n = std::min(rows, height());
    const std::uint8_t* a = image->data() + static_cast<std::size_t>(x) * 4 + 3;
    const std::size_t stride = image->stride();
    for (int y = 0; y < n; ++y, a += stride)
        if (*a >= SOLID_ALPHA) return y;
    return -1;
}

double PixelTerrain::floor_y_near(double world_x, double from_y, bool from_top) const {
    if (!has_image()) return water_line_y;
    const int w = width(), h = height();
    const int x = std::clamp(floor_i(world_x), 0, w - 1);
    const int pref = from_top ? 0 : std::clamp(floor_i(from_y), 0, h - 1);
    const std::uint8_t* col = image->data() + static_cast<std::size_t>(x) * 4 + 3;
    const std::size_t stride = image->stride();
    auto solid = [&](int y) { return col[static_cast<std::size_t>(y) * stride] >= SOLID_ALPHA; };
    auto is_floor = [&](int y) { return y >= 1 && y < h && solid(y) && !solid(y - 1); };

    if (from_top) {
        for (int y = 1; y < h; ++y)
            if (is_floor(y)) return y;
    } else {
        // Nearest floor pixel; at equal distance the upper one.
        const int reach = std::max(pref, h - 1 - pref);
        for (int d = 0; d <= reach; ++d) {
            if (pref - d >= 1 && is_floor(pref - d)) return pref - d;
            if (d > 0 && pref + d < h && is_floor(pref + d)) return pref + d;
        }
    }
    for (int y = pref; y < h; ++y)
        if (solid(y)) return y;
    for (int y = pref; y >= 0; --y)
        if (solid(y)) return y;
    return water_line_y;
}

double PixelTerrain::surface_y_at(double world_x) const { return floor_y_near(world_x, 0.0, true); }

bool PixelTerrain::has_headroom(Vec2 p, int height_px) const {
    if (!has_image()) return false;
    const int x = std::clamp(floor_i(p.x), 0, width() - 1);
    const int row = std::clamp(floor_i(p.y), 0, height() - 1);
    for (int i = 0; i < height_px; ++i) {
        const int y = row - i;
        if (y < 0) return true;
        if (solid_px(x, y)) return false;
    }
    return true;
}

double PixelTerrain::spawn_y_at(double world_x) const {
    if (!has_image()) return water_line_y - 40.0;
    const int w = width(), h = height();
    const int x = std::clamp(floor_i(world_x), 0, w - 1);
    const int limit = std::min(h, trunc_i(water_line_y) - 20);
    // Rows above row 0 count as air.
    constexpr int FAR = std::numeric_limits<int>::max() / 2;
    int air_above = FAR;
    for (int y = 0; y < limit; ++y) {
        if (solid_px(x, y)) {
            if (y >= 1 && air_above >= 30) return y;
            air_above = 0;
        } else if (air_above < FAR) {
            ++air_above;
        }
    }
    const double s = surface_y_at(x);
    if (s >= water_line_y - 20.0) return water_line_y - 80.0;
    return s;
}

double PixelTerrain::find_dry_spawn_x(double preferred_x, bool search_right) const {
    if (!has_image()) return preferred_x;
    const int w = width(), h = height();
    const int lo = 40, hi = w - 40;
    const int x0 = clamp_range(floor_i(preferred_x), lo, hi);
    const int dir = search_right ? 1 : -1;
    const int dry_below = trunc_i(water_line_y) - 50;
    for (int step = 0; step <= 414; step += 6) {
        const int x = clamp_range(x0 + step * dir, lo, hi);
        const int s = _column_surface_y(x, h);
        if (s >= 0 && s < dry_below && has_headroom(Vec2(x, s - 18), 28)) return x;
    }
    for (int step = 0; step <= 414; step += 6) {
        const int x = clamp_range(x0 - step * dir, lo, hi);
        const int s = _column_surface_y(x, h);
        if (s >= 0 && s < dry_below) return x;
    }
    return preferred_x;
}

bool PixelTerrain::_in_spawn_band_x(int x, int width) {
    return x < trunc_i(0.34 * width) || x > trunc_i(0.66 * width);
}

}  // namespace zorps
