#pragma once

#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"

namespace zorps {

class Canvas;
class WorldHost;
class ZorpActor;
struct WeaponRecord;

// The heavy idol dropped from the sky: it falls straight down ever faster, bores a shaft through
// any terrain, crushes every creature it passes but its dropper, and blows up 8 px above the water
// (or below y 2000). No physics body: its own tick moves it. In "fuses" and "projectiles" from
// `configure` until it is freed, so the turn cannot settle while it falls. Nothing pushes it,
// nothing picks it up, and it ends no other way.
class VaduraroRodudo : public Node2D {
public:
    static constexpr double START_SPEED = 120.0;
    static constexpr double ACCELERATION = 1400.0;
    static constexpr double TOP_SPEED = 900.0;
    static constexpr double CARVE_RADIUS = 22.0;
    static constexpr double CARVE_MID_RADIUS = 18.0;
    static constexpr double CRUSH_HALF_WIDTH = 28.0;
    static constexpr double CRUSH_SHARE = 0.55;
    static constexpr double CRUSH_ABOVE = 8.0;
    static constexpr double CRUSH_BELOW = 20.0;
    static constexpr double WATER_TRIGGER = 8.0;
    static constexpr double NO_WATER_Y = 900.0;
    static constexpr double SAFETY_FLOOR_Y = 2000.0;
    static constexpr double BLAST_SHAKE = 22.0;
    static constexpr double PUSH_REACH = 2.2;
    static constexpr int DRAW_LAYER = 30;

    explicit VaduraroRodudo(std::string name = "VaduraroRodudo");

    NodeRef<ZorpActor> source;
    double damage = 95.0;
    double blast_radius = 70.0;
    double velocity_y = 0.0;

    // Takes "damage" and "blast_radius" from the record (95 and 70 when it has none), starts the
    // fall at 120 px/s and joins "fuses" and "projectiles". Without a match it still falls and
    // frees itself at the bottom, harming nobody.
    void configure(WorldHost* match_controller, ZorpActor* placer, const WeaponRecord& definition);

    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

    bool is_done() const { return _done; }
    // The match it was configured with; null once that match is gone (or without one).
    WorldHost* controller() const { return _host_node ? _host : nullptr; }

private:
    void _crush(double from_y);
    void _detonate();

    NodeRef<Node> _host_node;
    WorldHost* _host = nullptr;
    bool _done = false;
    double _spin = 0.0;
};

}  // namespace zorps
