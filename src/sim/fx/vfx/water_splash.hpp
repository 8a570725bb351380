/*
 * Declares a splash effect whose droplets and rings are advanced by step, painted by draw and open
 * to outside code for reading only.
 */
#pragma once

#include <string>
#include <vector>

#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {

// Droplets and two spreading rings where something enters the water.
class WaterSplash : public EffectNode {
public:
    explicit WaterSplash(double strength);
    struct Ring {
        double radius;
        double alpha;
    };
    const std::vector<Particle>& droplets() const { return _droplets; }
    const std::vector<Ring>& rings() const { return _rings; }
    void draw(Canvas& canvas) override;

protected:
    void step(double dt) override;

private:
    // Also sets how fast the rings widen: 95 units a second at strength 1.
    double _strength;
    std::vector<Particle> _droplets;
    std::vector<Ring> _rings;
};

}  // namespace zorps::vfx
