#pragma once

#include "engine/core/vec2.hpp"
#include "sim/tools/zorp_tool.hpp"

namespace zorps {

// The jet pack: the creature flies on a limited fuel of thrust time. The creature's own jetting
// step gives it light gravity; the jet adds thrust and, once it has thrust, moves the creature a
// second time per tick. Ends the turn when the fuel is out or the player stops it.
class CytokineJet : public ZorpTool {
public:
    static constexpr double FUEL = 4.5;
    static constexpr double SETUP_GRACE = 0.28;
    static constexpr double KICK_SPEED = -220.0;
    static constexpr Vec2 THRUST_ACCEL{640.0, 980.0};
    static constexpr double MAX_VX = 320.0;
    static constexpr double MIN_VY = -520.0;
    static constexpr double MAX_VY = 380.0;
    static constexpr int PHYSICS_ORDER = 10;

    double fuel = FUEL;
    double _grace = SETUP_GRACE;
    bool _thrusting = false;

    CytokineJet();

    // The thrust asked this tick, each axis -1..1 (y negative climbs); reading it consumes the
    // virtual pad's jump pulse.
    Vec2 read_thrust(ZorpActor& z);

    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

protected:
    void _setup() override;
    void _restore_creature(ZorpActor& creature) override;

private:
    bool _burning = false;
};

}  // namespace zorps
