#pragma once

#include "engine/core/vec2.hpp"
#include "sim/tools/zorp_tool.hpp"

namespace zorps {


// The swing rope: shot along the aim, it fixes to the first terrain it meets and holds the
// creature on a circle around that anchor. The aim keys reel it in and pay it out, the walking
// axis swings, "fire" lets go (keeping the swing's momentum) and the next "fire" shoots again.
// It never ends itself: it lives until the host frees it.
class PilusRope : public ZorpTool {
public:
    static constexpr double ROPE_MIN = 36.0;
    static constexpr double ROPE_MAX = 420.0;
    static constexpr double REEL_SPEED = 220.0;
    // Pull toward the anchor while reeling in at the rope's end, as a share of the reel speed, per second.
    static constexpr double REEL_PULL = 0.55;
    static constexpr double SWING_ACCEL = 720.0;
    static constexpr double SHOT_STEP = 3.0;
    static constexpr double SHOT_START = 8.0;
    static constexpr double SETUP_GRACE = 0.25;
    static constexpr double HIT_GRACE = 0.15;
    static constexpr double DETACH_GRACE = 0.12;
    static constexpr double HOP_SPEED = -90.0;
    static constexpr const char* SWING_BANNER = "SWING · UP PULL IN · DOWN PAY OUT · FIRE DETACH";

    Vec2 anchor;
    bool attached = false;
    double rope_length = 160.0;
    double _shoot_reach = 260.0;
    double _grace = 0.0;

    PilusRope();

    // One rope shot along the creature's aim; true when it fixed somewhere.
    bool shoot();
    // Lets go: the creature keeps its velocity and may aim again.
    void detach();

    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

protected:
    void _setup() override;
    void _restore_creature(ZorpActor& creature) override;

private:
    double _reel_axis(const ZorpActor& z) const;
};

}  // namespace zorps
