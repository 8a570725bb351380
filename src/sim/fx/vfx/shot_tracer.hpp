#pragma once

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"
#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {

// The streak of an instant shot from its origin to where it stopped, fading out.
class ShotTracer : public EffectNode {
public:
    static constexpr int DRAW_LAYER = 35;

    ShotTracer(Vec2 from, Vec2 to, double width, Color color, double fade_seconds);
    void draw(Canvas& canvas) override;

    Vec2 from() const { return _from; }
    Vec2 to() const { return _to; }
    double width() const { return _width; }
    double alpha() const;

protected:
    void step(double dt) override;

private:
    Vec2 _from;
    Vec2 _to;
    double _width;
    Color _color;
};

}  // namespace zorps::vfx
