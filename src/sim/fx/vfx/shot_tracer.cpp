/*
 * Draws one line of fixed course and width whose opacity falls linearly with age, so step has
 * nothing to move and just asks for a redraw.
 */
#include "sim/fx/vfx/shot_tracer.hpp"

#include <algorithm>

#include "engine/render/canvas.hpp"

namespace zorps::vfx {

ShotTracer::ShotTracer(Vec2 from, Vec2 to, double width, Color color, double fade_seconds)
    : EffectNode("ShotTracer", fade_seconds, DRAW_LAYER), _from(from), _to(to), _width(width), _color(color) {}

double ShotTracer::alpha() const {
    // The floor of 1e-6 keeps a zero lifetime from dividing by zero.
    return _color.a * std::clamp(1.0 - age() / std::max(lifetime(), 1e-6), 0.0, 1.0);
}

void ShotTracer::step(double /*dt*/) { queue_redraw(); }

void ShotTracer::draw(Canvas& canvas) {
    Color c = _color;
    c.a = alpha();
    canvas.draw_line(_from, _to, c, _width, true);
}

}  // namespace zorps::vfx
