/*
 * Simulates square bits thrown up from a blast and landing on a flat floor below it. The
 * constructor draws all starting values at random; step() then applies gravity, drag, one optional
 * bounce and settling, and draw() paints what is still visible. Positions are relative to the
 * node, and the floor depends on the radius alone, not on the terrain.
 */
#include "sim/fx/vfx/debris_scatter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/det_math.hpp"
#include "engine/core/random.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps::vfx {

// Radius 40 gives 21.2, cut to 21; small blasts still get 12 bits and large ones stop at 28.
int DebrisScatter::count_for(double radius) {
    return std::clamp(static_cast<int>(std::trunc(10.0 + 0.28 * radius)), 12, 28);
}

DebrisScatter::DebrisScatter(double radius, Node* terrain)
    : EffectNode("DebrisScatter", 1.7, 28), _radius(radius), _floor(0.85 * radius + 28.0) {
    end_on_reach = true;
    if (terrain) _terrain = terrain->handle();
    RandomSource& r = cosmetic_random();
    const int n = count_for(radius);
    _bits.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Bit b;
        // With y pointing down, negative angles aim upward; the 5% cut from each end avoids nearly
        // flat throws.
        const double a = r.randf_range(-0.95 * std::numbers::pi, -0.05 * std::numbers::pi);
        const double speed = r.randf_range(90.0, 200.0 + 1.4 * radius) * r.randf_range(0.65, 1.15);
        b.p.vel = Vec2{det_math::det_cos(a), det_math::det_sin(a)} * speed;
        b.p.pos.x = r.randf_range(-0.25 * radius, 0.25 * radius);
        b.p.pos.y = r.randf_range(-6.0, 4.0);
        if (r.randf() < 0.72) {
            b.p.size = r.randf_range(1.6, 4.2);
            b.p.color = {0.42, 0.28, 0.14, 1.0};
        } else {
            b.p.size = r.randf_range(1.2, 2.6);
            b.p.color = {1.0, r.randf_range(0.35, 0.75), 0.1, 1.0};
        }
        b.bounce_left = r.randf() < 0.5;
        _bits.push_back(b);
    }
}

void DebrisScatter::step(double dt) {
    const double life = lifetime();
    // Full until 45% of the life, 0.765 s, then a straight fade to 0. Dividing by 0.55 makes the
    // fade start at exactly 1, so there is no jump.
    const double fade = age() < 0.45 * life ? 1.0 : std::clamp((1.0 - age() / life) / 0.55, 0.0, 1.0);
    RandomSource& r = cosmetic_random();
    for (Bit& b : _bits) {
        if (b.resting) continue;
        Particle& p = b.p;
        p.vel.y += 780.0 * dt;
        p.vel.x *= 1.0 - 0.35 * dt;
        p.pos += p.vel * dt;
        b.alpha = fade;
        // The speed test keeps a bit that has just bounced or stopped from counting as a new hit
        // at once.
        if (p.pos.y > _floor && p.vel.y > 40.0) {
            if (b.bounce_left) {
                b.bounce_left = false;
                p.vel.y *= -r.randf_range(0.28, 0.48);
                p.vel.x *= r.randf_range(0.55, 0.85);
                // Lifting the bit above the floor lets the bounce start clear of it.
                p.pos.y = _floor - p.size;
            } else {
                // Each such hit keeps 40% of the sideways speed: leaving drag aside, 100 falls to
                // 40, 16 and 6.4, which is below 8, so the bit rests. A resting bit is skipped
                // from then on and keeps its last alpha.
                p.vel = {0.4 * p.vel.x, 0.0};
                if (std::abs(p.vel.x) < 8.0) {
                    b.resting = true;
                    b.alpha = 0.55 * fade;
                }
            }
        }
    }
    // Redraws on every second frame to halve the painting work; without a tree there is no frame
    // count, so it redraws each time.
    if (!tree() || tree()->frame_count() % 2 == 0) queue_redraw();
}

void DebrisScatter::draw(Canvas& c) {
    for (const Bit& b : _bits) {
        if (b.alpha <= 0.02) continue;
        const Particle& p = b.p;
        const Color col = p.color.with_alpha(b.alpha);
        c.draw_rect(Rect2{p.pos - Vec2{p.size, p.size} * 0.5, {p.size, p.size}}, col);
        if (p.size > 2.4) {
            const double hs = 0.35 * p.size;
            const Color hi = p.color.lerp(colors::WHITE, 0.25).with_alpha(0.8 * b.alpha);
            c.draw_rect(Rect2{p.pos - Vec2{0.2 * p.size, 0.2 * p.size}, {hs, hs}}, hi);
        }
    }
}

}  // namespace zorps::vfx
