/*
 * Draws two concentric rings from age alone: over 0.45 s the outer one grows from 0.35 to 1.95
 * times the given radius while its opacity falls from 0.85 to 0.
 */
#include "sim/fx/vfx/shockwave.hpp"

#include <algorithm>

#include "engine/render/canvas.hpp"

namespace zorps::vfx {

Shockwave::Shockwave(double radius) : EffectNode("Shockwave", 0.45, 39), _radius(radius) {}

void Shockwave::step(double /*dt*/) { queue_redraw(); }

void Shockwave::draw(Canvas& c) {
    const double t = std::clamp(age() / 0.45, 0.0, 1.0);
    const double r = _radius * (0.35 + 1.6 * t);
    const double a = 0.85 * (1.0 - t);
    c.draw_ring({}, r, {1.0, 0.95, 0.55, a}, 48, 3.5, true);
    c.draw_ring({}, 0.82 * r, {1.0, 0.55, 0.15, 0.55 * a}, 40, 2.0, true);
}

}  // namespace zorps::vfx
