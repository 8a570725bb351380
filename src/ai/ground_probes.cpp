/*
 * Answers yes-or-no questions about the ground near a creature by sampling single terrain pixels.
 * solid() does the pixel reading; the edge, jump and fall probes place points around an origin and
 * combine its answers, so a point outside the image counts as air for them too. y grows downward,
 * so positive offsets look below the origin.
 */
#include "ai/ground_probes.hpp"

#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

GroundProbes::GroundProbes(const PixelTerrain* terrain)
    : _terrain(terrain != nullptr && terrain->has_image() ? terrain : nullptr) {}

bool GroundProbes::solid(Vec2 p) const {
    // The negated comparison also refuses NaN, and it stops -0.5 from being truncated to column 0.
    if (_terrain == nullptr || !(p.x >= 0.0 && p.y >= 0.0)) return false;
    const auto x = static_cast<unsigned>(p.x), y = static_cast<unsigned>(p.y);
    if (x >= static_cast<unsigned>(_terrain->width()) || y >= static_cast<unsigned>(_terrain->height())) return false;
    return _terrain->solid_px(static_cast<int>(x), static_cast<int>(y));
}

bool GroundProbes::_near_edge(Vec2 origin) const {
    if (_terrain == nullptr) return false;
    return !solid(origin + Vec2{-EDGE_REACH, FLOOR_OFFSET}) || !solid(origin + Vec2{EDGE_REACH, FLOOR_OFFSET});
}

bool GroundProbes::_should_ai_jump(Vec2 origin, int direction) const {
    if (_terrain == nullptr) return false;
    const double d = direction;
    const Vec2 ahead = origin + Vec2{16.0 * d, 0.0};
    const bool blocked = solid(ahead + Vec2{0.0, -8.0}) || solid(ahead + Vec2{0.0, -18.0});
    const bool headroom = !solid(origin + Vec2{0.0, -36.0});
    // Air is needed at both 16 and 28 px ahead, so a narrower crack is no pit.
    const bool pit = !solid(ahead + Vec2{0.0, 18.0}) && !solid(ahead + Vec2{12.0 * d, 18.0});
    return headroom && (blocked || pit);
}

bool GroundProbes::_step_is_suicide(Vec2 origin, int direction, double water_line_y) const {
    if (_terrain == nullptr) return false;
    const double water_margin = water_line_y - 8.0;
    for (int i = 0; i < 5; ++i) {
        const double x = origin.x + direction * (20.0 + 14.0 * i);
        for (int k = 0; k < 12; ++k) {
            const double y = origin.y + 8.0 * k;
            // Deeper samples of this column would lie past the margin too.
            if (y >= water_margin) break;
            if (solid({x, y})) return false;
        }
    }
    return true;
}

}  // namespace zorps
