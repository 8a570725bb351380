#pragma once

#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class PixelTerrain;

// The scenery hook: told of every blast, holding no scenery and drawing nothing.
class SoftProps : public Node2D {
public:
    explicit SoftProps(std::string name = "SoftProps") : Node2D(std::move(name)) { set_z_index(5); }

    void setup(int width, int height, PixelTerrain* terrain_ref);
    void on_blast(Vec2 origin, double radius);

    int world_width() const { return _world_w; }
    int world_height() const { return _world_h; }

private:
    int _world_w = 3600;
    int _world_h = 900;
    NodeRef<PixelTerrain> _terrain;
};

}  // namespace zorps
