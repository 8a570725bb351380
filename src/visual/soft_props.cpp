/*
 * Stores the world size and a terrain reference and fixes name and draw order; blast reports
 * change nothing.
 */
#include "visual/soft_props.hpp"

#include "sim/terrain/pixel_terrain.hpp"

namespace zorps {

void SoftProps::setup(int width, int height, PixelTerrain* terrain_ref) {
    _world_w = width;
    _world_h = height;
    _terrain = NodeRef<PixelTerrain>(terrain_ref);
    set_name("SoftProps");
    set_z_index(5);
}

void SoftProps::on_blast(Vec2 /*origin*/, double /*radius*/) {}

}  // namespace zorps
