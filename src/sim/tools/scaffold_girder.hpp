#pragma once

#include "engine/core/vec2.hpp"
#include "sim/tools/zorp_tool.hpp"

namespace zorps {


// The girder: a preview beam follows the pointer within reach of the creature, the aim keys
// turn it in steps, and a click or "fire" paints it into the terrain as steel. Placing one
// spends one girder and ends the turn; cancelling spends nothing and leaves the turn running.
// On a computer or remote turn it places itself in front of the creature after a moment.
class ScaffoldGirder : public ZorpTool {
public:
    static constexpr double LENGTH = 168.0;
    static constexpr double THICKNESS = 18.0;
    static constexpr double MAX_RANGE = 280.0;
    // A point set within reach stays placeable while the creature strays this much further.
    static constexpr double RANGE_SLACK = 8.0;
    static constexpr double ROT_STEP = 15.0;
    static constexpr double GRACE = 0.18;
    static constexpr double SELF_RUN = 0.55;
    // An aim flatter than this starts a horizontal girder.
    static constexpr double FLAT_AIM = 35.0;
    static constexpr double MAX_START_ANGLE = 75.0;
    static constexpr int DRAW_ORDER = 40;
    static constexpr const char* WEAPON_ID = "scaffold";

    double _grace = GRACE;
    // 0 is horizontal, positive turns clockwise on screen; kept in (-180, 180].
    double _angle_deg = 0.0;
    Vec2 _center;
    double _auto_ai = 0.0;
    bool _placed = false;

    ScaffoldGirder();

    // The raw angle on the nearest step (halves away from zero), brought into (-180, 180].
    static double snap_angle(double raw_deg);
    // A point beyond reach moved onto the reach circle around the creature.
    Vec2 clamp_to_reach(Vec2 world_point) const;
    // The whole beam at the centre and angle lies inside the terrain's picture: a beam the
    // picture would clip is refused, so what the preview shows is what gets placed.
    bool fits_whole() const;
    // The preview shows a beam that a try would refuse: out of reach or not wholly placeable.
    bool refused() const;
    // True when the girder was placed.
    bool try_place();
    void cancel();

    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

protected:
    void _setup() override;

private:
    bool _accepts_pointer() const;
    void _targeting_off() const;
};

}  // namespace zorps
