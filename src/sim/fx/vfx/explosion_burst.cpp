/*
 * Throws sparks and dirt in all directions from one point and paints them over a brief flash. The
 * constructor fills one list, sparks first, then dirt; step() moves and fades the whole list, and
 * draw() works out the flash from the age alone.
 */
#include "sim/fx/vfx/explosion_burst.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "engine/render/canvas.hpp"

namespace zorps::vfx {

// A light burst has 14 particles and lasts 0.45 s; a full one has 34 and lasts 0.7 s.
ExplosionBurst::ExplosionBurst(double radius, bool light)
    : EffectNode("ExplosionBurst", light ? 0.45 : 0.7, 40), _radius(radius) {
    RandomSource& r = cosmetic_random();
    _sparks = light ? 10 : 22;
    const int dirt = light ? 4 : 12;
    _particles.reserve(static_cast<std::size_t>(_sparks + dirt));
    for (int i = 0; i < _sparks; ++i) {
        const double a = r.randf_range(0.0, 2.0 * std::numbers::pi);
        // Spark speed scales with the radius, so larger blasts spread wider: radius 50 gives 55 to
        // 160 per second.
        const double speed = r.randf_range(1.1 * radius, 3.2 * radius);
        const double green = r.randf_range(0.3, 0.9);
        const double size = light ? r.randf_range(3.0, 8.0) : r.randf_range(3.0, 11.0);
        _particles.push_back({{}, Vec2{det_math::det_cos(a), det_math::det_sin(a)} * speed, size, {1.0, green, 0.08, 1.0}});
    }
    for (int i = 0; i < dirt; ++i) {
        const double a = r.randf_range(0.0, 2.0 * std::numbers::pi);
        const double speed = r.randf_range(30.0, 1.4 * radius);
        const double size = r.randf_range(2.5, 6.0);
        _particles.push_back({{}, Vec2{det_math::det_cos(a), det_math::det_sin(a)} * speed, size, {0.45, 0.28, 0.12, 1.0}});
    }
}

void ExplosionBurst::step(double dt) {
    // Reaches zero at 0.625 s, so a full burst is invisible before it is freed, while a light one
    // ends at about 0.28.
    const double alpha = std::max(0.0, 1.0 - 1.6 * age());
    for (Particle& p : _particles) {
        p.vel.y += 420.0 * dt;
        p.pos += p.vel * dt;
        p.color.a = alpha;
    }
    queue_redraw();
}

void ExplosionBurst::draw(Canvas& c) {
    const double t = age();
    // The flash is gone after about 0.31 s. Until then its outer circle grows, from 27.5 at the
    // start to 60.5 at 0.3 s for radius 50.
    const double flash = std::clamp(1.0 - 3.2 * t, 0.0, 1.0);
    if (flash > 0.0) {
        c.draw_circle({}, _radius * (0.55 + 2.2 * t), {1.0, 0.85, 0.3, 0.65 * flash});
        c.draw_circle({}, 0.35 * _radius, {1.0, 1.0, 1.0, flash});
    }
    for (const Particle& p : _particles) c.draw_circle(p.pos, p.size * (1.0 - 0.7 * t), p.color);
}

}  // namespace zorps::vfx
