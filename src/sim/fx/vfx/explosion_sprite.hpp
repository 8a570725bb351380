#pragma once

#include <string>
#include <vector>

#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {


// The shared explosion animation played once over a blast; nothing without at least two frames.
class ExplosionSprite : public EffectNode {
public:
    explicit ExplosionSprite(double radius);
    void ready() override;
    bool has_sprite() const { return _has_sprite; }

protected:
    void step(double dt) override;

private:
    double _radius;
    bool _has_sprite = false;
};

}  // namespace zorps::vfx
