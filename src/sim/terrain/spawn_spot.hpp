#pragma once

namespace zorps {

// A place for a creature to stand: a pixel column and the floor row under it.
struct SpawnSpot {
    double x = 0.0;
    double y = 0.0;
    // Under a roof or buried below the top surface rather than on the open surface.
    bool cave = false;
    // Set by the match controller for side spawns and placed creatures.
    bool on_right = false;

    constexpr bool operator==(const SpawnSpot&) const = default;
};

}  // namespace zorps
