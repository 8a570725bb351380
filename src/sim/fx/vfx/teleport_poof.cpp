/*
 * Throws 16 particles out from the node's origin under a short flash of one disc and two rings.
 * The constructor fixes direction, speed, size and hue; step then moves and fades the particles,
 * while draw works out the flash from age alone.
 */
#include "sim/fx/vfx/teleport_poof.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "engine/render/canvas.hpp"

namespace zorps::vfx {

TeleportPoof::TeleportPoof() : EffectNode("TeleportPoof", 0.45, 45) {
    RandomSource& r = cosmetic_random();
    for (int i = 0; i < 16; ++i) {
        // Even steps of 22.5 degrees, shifted by up to 0.1 radian, so the burst looks uneven
        // without leaving a wide gap.
        const double a = 2.0 * std::numbers::pi * i / 16.0 + r.randf_range(-0.1, 0.1);
        const double speed = r.randf_range(70.0, 160.0);
        const double size = r.randf_range(2.2, 5.0);
        const Color col = i % 2 == 0 ? Color{0.45, 1.0, 0.72, 0.95} : Color{0.95, 1.0, 0.55, 0.9};
        _particles.push_back({{}, Vec2{det_math::det_cos(a), det_math::det_sin(a)} * speed, size, col});
    }
}

void TeleportPoof::step(double dt) {
    // Replaces the opacity set at construction and reaches 0 after about 0.4 s.
    const double alpha = std::max(0.0, 0.95 - 2.4 * age());
    for (Particle& p : _particles) {
        p.vel *= 0.92;  // once a frame, whatever its length
        p.pos += p.vel * dt;
        p.color.a = alpha;
    }
    queue_redraw();
}

void TeleportPoof::draw(Canvas& c) {
    const double t = age();
    // The flash is over after 1 / 3.5, about 0.29 s.
    const double flash = std::clamp(1.0 - 3.5 * t, 0.0, 1.0);
    if (flash > 0.0) {
        c.draw_circle({}, 10.0 + 48.0 * t, {0.55, 1.0, 0.75, 0.35 * flash});
        c.draw_ring({}, 8.0 + 70.0 * t, {0.85, 1.0, 0.55, 0.85 * flash}, 0, 2.4, true);
        c.draw_ring({}, 4.0 + 40.0 * t, {1.0, 1.0, 1.0, 0.7 * flash}, 0, 1.6, true);
    }
    for (const Particle& p : _particles) c.draw_circle(p.pos, p.size * (1.0 - 0.8 * t), p.color);
}

}  // namespace zorps::vfx
