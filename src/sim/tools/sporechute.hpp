#pragma once

#include "engine/scene/node_ref.hpp"
#include "sim/tools/zorp_tool.hpp"

namespace zorps {

class WindService;

// The parachute: it opens once the creature falls, slows the fall, lets the wind drift the
// creature and closes on landing. It never ends the turn.
class Sporechute : public ZorpTool {
public:
    static constexpr double SETUP_GRACE = 0.2;
    // Falling faster than this (px/s, downward) opens the canopy.
    static constexpr double OPEN_FALL_SPEED = 55.0;
    static constexpr double OPEN_SPEED_CAP = 110.0;
    static constexpr double WIND_DRIFT = 210.0;
    static constexpr double LANDING_KEEP_VX = 0.35;
    static constexpr int PHYSICS_ORDER = 10;

    NodeRef<WindService> wind;
    bool _open = false;
    double _grace = SETUP_GRACE;
    double _sfx_cd = 0.0;

    Sporechute();

    bool is_falling() const;
    void open();

    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

protected:
    void _setup() override;
    void _restore_creature(ZorpActor& creature) override;
};

}  // namespace zorps
