#pragma once

#include <array>

#include "engine/core/vec2.hpp"
#include "sim/tools/zorp_tool.hpp"

namespace zorps {

// The flamethrower: while "fire" is held it sprays bursts of four flames along the aim that
// hurt and nudge enemies, nick the terrain and light one fire patch per burst. Letting go or
// running out ends the turn. On a computer or remote turn it sprays by itself for a while.
class FlamethrowerTool : public ZorpTool {
public:
    static constexpr double GRACE = 0.18;
    static constexpr double FUEL = 2.4;
    static constexpr double SELF_RUN = 1.6;
    static constexpr double BURST_INTERVAL = 0.07;
    static constexpr int FLAMES = 4;
    static constexpr double SPREAD_DEG = 12.0;
    static constexpr double FLAME_REACH = 18.0;
    static constexpr double FLAME_DAMAGE = 3.5;
    static constexpr double CARVE_CHANCE = 0.35;
    static constexpr double CARVE_RADIUS = 4.0;
    // The one flame of a burst that lights a patch.
    static constexpr int PATCH_FLAME = 2;
    static constexpr double PATCH_SECONDS = 10.0;
    static constexpr double PATCH_RADIUS = 14.0;

    double _grace = GRACE;
    double _fuel = FUEL;
    double _spray_cd = 0.0;
    double _auto_ai = 0.0;

    FlamethrowerTool();

    // The distance of flame i from the muzzle, before its spread.
    static double flame_distance(int i);
    void burst();
    void finish();

    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

protected:
    void _setup() override;
    void _restore_creature(ZorpActor& creature) override;

private:
    bool _sprayed = false;
    bool _spraying = false;
    std::array<Vec2, FLAMES> _flames{};
    double _flame_glow = 0.0;
};

}  // namespace zorps
