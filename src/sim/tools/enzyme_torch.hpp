#pragma once

#include "engine/core/vec2.hpp"
#include "sim/tools/held_dig_tool.hpp"

namespace zorps {

// The blowtorch: while "fire" is held it bores a straight tunnel along the aim, steerable with
// the aim keys, and carries the creature along it (the creature's tunnelling step keeps it
// still and weightless meanwhile). Digging stops when "fire" is let go or the fuel runs out,
// and the turn ends. On a computer or remote turn it digs by itself for a while.
class EnzymeTorch : public HeldDigTool {
public:
    static constexpr double FUEL = 2.8;
    static constexpr double SELF_RUN = 1.35;
    static constexpr double DIG_SPEED = 64.0;
    static constexpr double DIG_VELOCITY = 48.0;
    static constexpr double STEER_RATE = 95.0;  // degrees per second

    Vec2 _dig_dir{1.0, 0.0};

    EnzymeTorch();

    // Burns the tunnel ahead and moves the creature one tick along it.
    void carve_step(double dt) override;

    void physics_process(double dt) override;

protected:
    void _setup() override;
    void _restore_creature(ZorpActor& creature) override;

private:
    void _steer(ZorpActor& z, double dt);
};

}  // namespace zorps
