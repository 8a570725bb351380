/*
 * Draws small images of opaque dirt on transparent air, loads them into a live terrain node and
 * places creatures in the same scene. The image builders stack on each other: a flat floor is air
 * plus one filled band, and a step is a flat floor plus a second band. The world makes its scene
 * first and its terrain next, so creatures added later can copy the terrain's water line.
 */
#include "tests/support/synthetic_terrain.hpp"

#include <algorithm>
#include <string>

#include "sim/terrain/pixel_terrain.hpp"
#include "sim/creature/zorp_actor.hpp"

namespace zorps::testing {

namespace {
constexpr Rgba8 DIRT{138, 84, 45, 255};
constexpr Rgba8 AIR{0, 0, 0, 0};
}  // namespace

Image air_image(int w, int h) { return Image(w, h, AIR); }

void fill_solid(Image& img, int x0, int y0, int x1, int y1) {
    // Corners become a size here, and a reversed pair gives a zero width or height instead of a
    // negative one.
    img.fill_rect(Rect2i{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)}, DIRT);
}

void clear_air(Image& img, int x0, int y0, int x1, int y1) {
    img.fill_rect(Rect2i{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)}, AIR);
}

Image flat_terrain_image(int w, int h, int floor_y) {
    Image img = air_image(w, h);
    fill_solid(img, 0, floor_y, w, h);
    return img;
}

Image step_terrain_image(int w, int h, int floor_y, int step_x, int step_height) {
    Image img = flat_terrain_image(w, h, floor_y);
    // With floor_y 100 and step_height 20 this fills rows 80 to 99, directly on top of the floor
    // that starts at row 100.
    fill_solid(img, step_x, floor_y - step_height, w, floor_y);
    return img;
}

PixelTerrain* add_terrain(Node& parent, const Image& img, double water_line_y) {
    auto made = std::make_unique<PixelTerrain>("Terrain");
    // Both fields are set before add_child, so the node already carries them when it joins its
    // parent.
    made->auto_generate = false;
    made->water_line_y = water_line_y;
    PixelTerrain* terrain = parent.add_child(std::move(made));
    terrain->load_from_image(img);
    return terrain;
}

SyntheticWorld::SyntheticWorld() { scene = tree.set_current_scene(std::make_unique<Node>("World")); }

// Delegates first, because `scene` must exist before the terrain can be added to it.
SyntheticWorld::SyntheticWorld(const Image& img, double water_line_y) : SyntheticWorld() {
    terrain = add_terrain(*scene, img, water_line_y);
}

ZorpActor* SyntheticWorld::add_zorp(Vec2 pos, int team_id, const char* name) {
    auto made = std::make_unique<ZorpActor>(name);
    made->set_identity({.team_id = team_id, .zorp_name = name});
    made->set_position(pos);
    // As the spawner does: the creature keeps its own copy of the water line.
    if (terrain) made->set_water_line(terrain->water_line_y);
    return scene->add_child(std::move(made));
}

ZorpActor* SyntheticWorld::add_zorp_on_floor(double x, int floor_y, int team_id, const char* name) {
    // Rows count downwards, so subtracting the offset places the creature's position above the
    // floor row.
    return add_zorp({x, static_cast<double>(floor_y) - ZorpActor::FLOOR_OFFSET}, team_id, name);
}

}  // namespace zorps::testing
