#pragma once

#include "engine/core/vec2.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class Control;

// The slow float of a logo or title: a child named "BrandFloatDriver" of the control it moves,
// ending with it. It moves the control about the resting placement it captured; a screen that
// moves or resizes the control calls capture_base() (deferred) so the float follows.
class BrandFloatDriver : public Node {
public:
    static constexpr const char* NAME = "BrandFloatDriver";
    static constexpr double MIN_STRENGTH = 0.35;
    static constexpr double MAX_STRENGTH = 2.0;

    BrandFloatDriver(Control& target, double strength);

    void capture_base();
    void process(double dt) override;

    double strength() const { return _strength; }
    bool captured() const { return _captured; }
    double elapsed() const { return _t; }
    Vec2 base_position() const { return _base_position; }
    bool placed_by_offsets() const { return _by_offsets; }

private:
    void update_pivot(Control& target) const;

    NodeRef<Control> _target;
    double _strength;
    Vec2 _base_position;
    double _base_offsets[4] = {0.0, 0.0, 0.0, 0.0};
    bool _by_offsets = false;
    double _t = 0.0;
    bool _captured = false;
};

}  // namespace zorps
