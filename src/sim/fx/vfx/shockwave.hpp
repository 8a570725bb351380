#pragma once

#include <string>
#include <vector>

#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {

// Two rings racing out from a blast.
class Shockwave : public EffectNode {
public:
    explicit Shockwave(double radius);
    void draw(Canvas& canvas) override;

protected:
    void step(double dt) override;

private:
    double _radius;
};

}  // namespace zorps::vfx
