#pragma once

#include "engine/scene/node2d.hpp"

namespace zorps {

// The mark at the match's one aim point, in one of three styles around its own position. It holds
// no aim state: the match controller places, shows, hides and styles it.
class AimReticle : public Node2D {
public:
    enum class Style { CROSS = 0, STRIKE = 1, HOMING = 2 };

    explicit AimReticle(std::string name = "AimReticle");

    Style style = Style::CROSS;
    void set_style(Style new_style);

    void process(double dt) override;
    void draw(Canvas& canvas) override;

    // 0.55 + 0.45 sin(0.008 ms): the homing pulse at a given process clock.
    static double pulse_at_msec(double msec);
};

}  // namespace zorps
