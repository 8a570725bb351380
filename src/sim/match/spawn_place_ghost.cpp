/*
 * Draws a placement pin around the node's own origin: a faint disc inside a ring, with a stem and
 * knob above. set_state moves the node, stores validity and colour, then queues the redraw that
 * shows them.
 */
#include "sim/match/spawn_place_ghost.hpp"

#include <utility>

#include "engine/render/canvas.hpp"

namespace zorps {

SpawnPlaceGhost::SpawnPlaceGhost(std::string name) : Node2D(std::move(name)) { set_z_index(Z_INDEX); }

void SpawnPlaceGhost::set_state(Vec2 world_point, bool valid, Color team_color) {
    set_position(world_point);
    _valid = valid;
    _color = team_color.with_alpha(valid ? 0.95 : 0.45);
    queue_redraw();
}

void SpawnPlaceGhost::draw(Canvas& canvas) {
    const Color c = draw_color();
    canvas.draw_circle(Vec2{0.0, 0.0}, 16.0, c.with_alpha(0.28));
    canvas.draw_ring(Vec2{0.0, 0.0}, 18.0, c, 40, 2.5, true);
    canvas.draw_line(Vec2{0.0, -28.0}, Vec2{0.0, -10.0}, c, 2.0);
    canvas.draw_circle(Vec2{0.0, -32.0}, 3.5, c);
}

}  // namespace zorps
