#pragma once

#include "engine/core/vec2.hpp"
#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

// Under the terrain image there is only air and sea: nothing there can stop a falling object,
// and no creature lives that deep. A shell or mine that sinks that far has left the match, so it
// bursts just below the image instead of holding the turn while it falls out of sight.
constexpr double BELOW_WORLD_MARGIN = 24.0;

// Where a falling object bursts: just below the terrain image, or `without_image` without one.
inline double fall_out_y(const PixelTerrain* terrain, double without_image) {
    if (terrain == nullptr || !terrain->has_image()) return without_image;
    return terrain->height() + BELOW_WORLD_MARGIN;
}

// A point under the terrain image and the sea: nobody there to see a blast.
inline bool below_world(const PixelTerrain* terrain, Vec2 p) {
    return terrain != nullptr && terrain->has_image() && p.y > terrain->height() && p.y > terrain->water_line_y;
}

}  // namespace zorps
