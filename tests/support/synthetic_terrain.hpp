#pragma once

#include <memory>

#include "engine/core/rect2.hpp"
#include "engine/core/vec2.hpp"
#include "engine/io/image.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {
class PixelTerrain;
class ZorpActor;
}  // namespace zorps

namespace zorps::testing {

// Small hand-made terrains for simulation tests. Solid pixels are opaque dirt, everything else
// transparent air. Rows and columns are pixel indices; rectangles are half-open.

// w x h of air.
Image air_image(int w, int h);
// Makes [x0, x1) x [y0, y1) solid (clipped to the image).
void fill_solid(Image& img, int x0, int y0, int x1, int y1);
// Makes [x0, x1) x [y0, y1) air.
void clear_air(Image& img, int x0, int y0, int x1, int y1);
// Solid from row `floor_y` down: a creature stands at y = floor_y - 18.
Image flat_terrain_image(int w, int h, int floor_y);
// A flat floor with a ledge `step_height` px high from column `step_x` rightwards.
Image step_terrain_image(int w, int h, int floor_y, int step_x, int step_height);

// A terrain node added under `parent` (inside a tree) with the image loaded and its collision
// boxes built at once.
PixelTerrain* add_terrain(Node& parent, const Image& img, double water_line_y = 100000.0);

// A headless tree whose current scene holds a terrain: the stage of creature tests.
struct SyntheticWorld {
    SceneTree tree;
    Node* scene = nullptr;
    PixelTerrain* terrain = nullptr;

    // No terrain: `terrain` stays null.
    SyntheticWorld();
    explicit SyntheticWorld(const Image& img, double water_line_y = 100000.0);

    // A creature under the scene at `pos`, readied; IDLE with the defaults and the terrain's water
    // line as its own.
    ZorpActor* add_zorp(Vec2 pos, int team_id = 0, const char* name = "Zorp");
    // A creature standing on the floor at column x.
    ZorpActor* add_zorp_on_floor(double x, int floor_y, int team_id = 0, const char* name = "Zorp");
};

}  // namespace zorps::testing
