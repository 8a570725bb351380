/*
 * Launches eight small particles upward from one point, lets them fall under light gravity and
 * redraws them every step as they fade.
 */
#include "sim/fx/vfx/landing_dust.hpp"

#include <algorithm>

#include "engine/core/random.hpp"
#include "engine/render/canvas.hpp"

namespace zorps::vfx {

LandingDust::LandingDust() : EffectNode("LandingDust", 0.4, 18) {
    RandomSource& r = cosmetic_random();
    for (int i = 0; i < 8; ++i) {
        const double vx = r.randf_range(-60.0, 60.0);
        // Negative is up; the fastest, at -40, peaks after about 0.22 s under the pull of 180.
        const double vy = r.randf_range(-40.0, -10.0);
        const double size = r.randf_range(2.0, 4.0);
        _particles.push_back({{}, {vx, vy}, size, {0.55, 0.4, 0.22, 0.8}});
    }
}

void LandingDust::step(double dt) {
    // Starts from the 0.8 given at creation and reaches zero at 0.32 s, ahead of the 0.4 s
    // lifetime.
    const double alpha = std::max(0.0, 0.8 - 2.5 * age());
    for (Particle& p : _particles) {
        p.vel.y += 180.0 * dt;
        p.pos += p.vel * dt;
        p.color.a = alpha;
    }
    queue_redraw();
}

void LandingDust::draw(Canvas& c) {
    for (const Particle& p : _particles) c.draw_circle(p.pos, p.size, p.color);
}

}  // namespace zorps::vfx
