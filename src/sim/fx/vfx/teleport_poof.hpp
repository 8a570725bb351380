#pragma once

#include <string>
#include <vector>

#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {

// The burst where a creature vanishes or appears.
class TeleportPoof : public EffectNode {
public:
    TeleportPoof();
    const std::vector<Particle>& particles() const { return _particles; }
    void draw(Canvas& canvas) override;

protected:
    void step(double dt) override;

private:
    std::vector<Particle> _particles;
};

}  // namespace zorps::vfx
