#pragma once

#include <string>
#include <vector>

#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {

// The fireball of a blast: a flash with sparks and dirt thrown out under gravity.
class ExplosionBurst : public EffectNode {
public:
    ExplosionBurst(double radius, bool light);
    const std::vector<Particle>& particles() const { return _particles; }
    int spark_count() const { return _sparks; }
    void draw(Canvas& canvas) override;

protected:
    void step(double dt) override;

private:
    double _radius;
    int _sparks = 0;
    std::vector<Particle> _particles;
};

}  // namespace zorps::vfx
