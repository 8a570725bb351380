#pragma once

#include <string>

#include "engine/core/color.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"

namespace zorps {

// The pin that follows the pointer while players place their creatures by hand: where the
// creature would stand, in its team's colour, or red where it may not.
class SpawnPlaceGhost : public Node2D {
public:
    static constexpr Color INVALID_COLOR{0.95, 0.35, 0.3, 0.55};
    static constexpr Color START_COLOR{0.45, 0.95, 0.55, 0.9};
    static constexpr int Z_INDEX = 60;

    explicit SpawnPlaceGhost(std::string name = "SpawnPlaceGhost");

    // `world_point` is the origin the creature would have (18 px above the floor), or the raw
    // pointer point when no floor was found.
    void set_state(Vec2 world_point, bool valid, Color team_color);

    bool is_valid() const { return _valid; }
    Color color() const { return _color; }
    Color draw_color() const { return _valid ? _color : INVALID_COLOR; }

    void draw(Canvas& canvas) override;

private:
    bool _valid = false;
    Color _color = START_COLOR;
};

}  // namespace zorps
