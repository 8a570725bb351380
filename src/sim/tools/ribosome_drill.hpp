#pragma once

#include "sim/tools/held_dig_tool.hpp"

namespace zorps {

// The pneumatic drill: while "fire" is held it cuts a shaft straight down under the creature's
// feet and pushes the creature down it. It sets no creature flag, so the creature keeps its
// gravity and may walk sideways while drilling. Letting go or running out ends the turn.
class RibosomeDrill : public HeldDigTool {
public:
    static constexpr double FUEL = 2.4;
    static constexpr double SELF_RUN = 1.2;
    static constexpr double HALF_WIDTH = 9.0;
    // The cut, measured down from the creature's origin (its feet are at +18).
    static constexpr double CUT_TOP = 10.0;
    static constexpr double CUT_BOTTOM = 38.0;
    static constexpr double SINK_SPEED = 50.0;
    static constexpr double SINK_VELOCITY = 90.0;

    RibosomeDrill();

    void carve_step(double dt) override;

    void physics_process(double dt) override;

protected:
    void _setup() override;
    void _restore_creature(ZorpActor& creature) override;

private:
    // The shaft is narrower than the terrain's collision boxes can show, so while the drill cuts,
    // the creature's body passes through the boxes and its own pixel probes find the shaft floor.
    void _pass_through_boxes(ZorpActor& z);
    bool _boxes_lifted = false;
};

}  // namespace zorps
