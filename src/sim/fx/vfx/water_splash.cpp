/*
 * Simulates a burst of droplets under gravity together with two widening, fading rings. The
 * constructor creates them all from one strength value, step advances them, and draw reads the
 * result without changing it.
 */
#include "sim/fx/vfx/water_splash.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "engine/render/canvas.hpp"

namespace zorps::vfx {

WaterSplash::WaterSplash(double strength) : EffectNode("WaterSplash", 0.7, 12), _strength(strength) {
    RandomSource& r = cosmetic_random();
    // Strength scales count, speed and size alike: 1 gives 14 droplets, 0.5 gives 7 smaller and
    // slower ones, 0 gives none.
    const int n = static_cast<int>(std::lround(14.0 * strength));
    for (int i = 0; i < n; ++i) {
        Particle p;
        p.pos.x = r.randf_range(-6.0, 6.0);
        p.pos.y = r.randf_range(-2.0, 2.0);
        // From -153 to -27 degrees; y grows downward, so the droplets start upward and step's
        // gravity pulls them back.
        const double a = r.randf_range(-0.85 * std::numbers::pi, -0.15 * std::numbers::pi);
        const double speed = r.randf_range(90.0, 220.0) * strength;
        p.vel = Vec2{det_math::det_cos(a), det_math::det_sin(a)} * speed;
        p.size = r.randf_range(1.8, 4.2) * strength;
        p.color = {0.75, 0.92, 1.0, 0.95};
        _droplets.push_back(p);
    }
    _rings = {{4.0, 0.7}, {10.0, 0.45}};
}

void WaterSplash::step(double dt) {
    const double alpha = std::max(0.0, 0.95 - 1.8 * age());
    for (Particle& p : _droplets) {
        p.vel.y += 520.0 * dt;
        p.pos += p.vel * dt;
        p.color.a = alpha;
    }
    for (Ring& ring : _rings) {
        ring.radius += (55.0 + 40.0 * _strength) * dt;
        // The rings start at 0.7 and 0.45, so they fade out after about 0.52 s and 0.33 s.
        ring.alpha = std::max(0.0, ring.alpha - 1.35 * dt);
    }
    queue_redraw();
}

void WaterSplash::draw(Canvas& c) {
    for (const Ring& ring : _rings) {
        if (ring.alpha <= 0.01) continue;
        c.draw_ring({}, ring.radius, {0.7, 0.92, 1.0, 0.85 * ring.alpha}, 0, 2.0, true);
        c.draw_arc({}, 0.7 * ring.radius, 0.05 * std::numbers::pi, 0.95 * std::numbers::pi, 0,
                   {1.0, 1.0, 1.0, 0.35 * ring.alpha}, 1.2, true);
    }
    for (const Particle& p : _droplets) {
        c.draw_circle(p.pos, p.size, p.color);
        // A smaller white dot at half the droplet's opacity, shifted down by 0.4 of its size.
        c.draw_circle(p.pos + Vec2{0.0, 0.4 * p.size}, 0.45 * p.size, {1.0, 1.0, 1.0, 0.5 * p.color.a});
    }
}

}  // namespace zorps::vfx
