#pragma once

#include "engine/scene/node2d.hpp"

namespace zorps {

class Canvas;
class RandomSource;

// Burning ground: every 0.35 s it scorches the living creatures whose torso is in reach and makes
// them hop, crediting nobody, until its time runs out. It burns on through later turns and the
// turn never waits for it. Ticks on the physics step; the hops draw from the stream it is given
// (the match's gameplay stream, which outlives it). In "fire_patches".
class FirePatch : public Node2D {
public:
    static constexpr double BURN_INTERVAL = 0.35;
    static constexpr double REACH_MARGIN = 6.0;
    static constexpr int DRAW_LAYER = 12;

    explicit FirePatch(std::string name = "FirePatch");

    double lifetime = 18.0;
    double radius = 22.0;
    double dps = 14.0;
    double _tick = 0.0;

    void configure(Vec2 world_pos, RandomSource& rng, double burn_seconds = 18.0, double patch_radius = 22.0);

    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

private:
    void _burn();

    RandomSource* _rng = nullptr;
};

}  // namespace zorps
