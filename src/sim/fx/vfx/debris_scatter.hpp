#pragma once

#include <string>
#include <vector>

#include "sim/fx/vfx/effect_node.hpp"

namespace zorps::vfx {


// Bits of dirt and embers fanned upward that bounce once or not on a flat floor and settle.
class DebrisScatter : public EffectNode {
public:
    struct Bit {
        Particle p;
        bool bounce_left = false;
        bool resting = false;
        double alpha = 1.0;
    };
    DebrisScatter(double radius, Node* terrain);
    static int count_for(double radius);
    const std::vector<Bit>& bits() const { return _bits; }
    double floor_y() const { return _floor; }
    void draw(Canvas& canvas) override;

protected:
    void step(double dt) override;

private:
    double _radius;
    double _floor;
    std::vector<Bit> _bits;
    NodeHandlePtr _terrain;  // kept, never consulted
};

}  // namespace zorps::vfx
