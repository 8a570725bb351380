#pragma once

#include <vector>

#include "engine/core/color.hpp"
#include "engine/scene/node2d.hpp"

namespace zorps::vfx {

// One particle of an effect, relative to the effect's position (y down).
struct Particle {
    Vec2 pos;
    Vec2 vel;
    double size = 0.0;
    Color color;
};

// Base of the effect nodes: keeps the age and frees the node on the first frame its age passes
// the lifetime. Subclasses animate in step() and redraw as they need.
class EffectNode : public Node2D {
public:
    EffectNode(const char* name, double lifetime, int z);

    double age() const { return _age; }
    double lifetime() const { return _lifetime; }

    void process(double dt) override;

protected:
    virtual void step(double dt) = 0;
    // Debris ends when its age reaches the lifetime; the others once it is passed.
    bool end_on_reach = false;
    double _lifetime;

private:
    double _age = 0.0;
};

}  // namespace zorps::vfx
