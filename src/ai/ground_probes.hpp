#pragma once

#include "engine/core/vec2.hpp"

namespace zorps {

class PixelTerrain;

// Point probes of the terrain around a creature on foot, read straight from the terrain's
// pixels. A creature's origin stands FLOOR_OFFSET px above the floor it stands on. Every probe
// answers false without a terrain.
class GroundProbes {
public:
    static constexpr double FLOOR_OFFSET = 18.0;
    static constexpr double EDGE_REACH = 34.0;

    explicit GroundProbes(const PixelTerrain* terrain);

    bool has_terrain() const { return _terrain != nullptr; }
    bool solid(Vec2 p) const;

    // The floor level 34 px to the left or to the right of `origin` is air.
    bool _near_edge(Vec2 origin) const;
    // A step or a wall ahead to hop onto, or a small pit to hop over, with room overhead.
    bool _should_ai_jump(Vec2 origin, int direction) const;
    // None of the five columns 20..76 px ahead has floor within 88 px below the origin and above
    // the water margin (`water_line_y` - 8): a step that way ends in a fall or the water.
    bool _step_is_suicide(Vec2 origin, int direction, double water_line_y) const;

private:
    const PixelTerrain* _terrain;
};

}  // namespace zorps
