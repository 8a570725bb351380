#pragma once

#include <string>
#include <vector>

#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {

// A small puff of dust kicked up by a landing or a blast.
class LandingDust : public EffectNode {
public:
    LandingDust();
    const std::vector<Particle>& particles() const { return _particles; }
    void draw(Canvas& canvas) override;

protected:
    void step(double dt) override;

private:
    std::vector<Particle> _particles;
};

}  // namespace zorps::vfx
