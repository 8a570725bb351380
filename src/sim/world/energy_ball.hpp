#pragma once

#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "services/weapon_record.hpp"

namespace zorps {

class Canvas;
class WorldHost;
class ZorpActor;

// A short, fast bolt flying level from the firer's muzzle: it hits the first enemy creature it
// meets, stops at terrain, or fades after 0.38 s. In "fuses" and "projectiles" until it finishes.
class EnergyBall : public Node2D {
public:
    static constexpr double HIT_RADIUS = 22.0;
    static constexpr int DRAW_LAYER = 34;

    explicit EnergyBall(std::string name = "EnergyBall");

    NodeRef<ZorpActor> source;
    double damage = 30.0;
    int facing = 1;
    double speed = 520.0;
    double life = 0.38;

    // Before the ball enters the match. Without a placer it has nobody to fly for: it finishes
    // at once and frees itself.
    void configure(ZorpActor* placer, WorldHost* match_controller, const WeaponRecord& definition);

    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

    bool is_finished() const { return _hit; }

    // The match it was configured with; null once that match is gone (or without one).
    WorldHost* controller() const { return _host_node ? _host : nullptr; }

private:
    NodeRef<Node> _host_node;
    WorldHost* _host = nullptr;
    void _strike(ZorpActor& target);
    void _finish();

    int _source_team = -1;
    bool _hit = false;
};

}  // namespace zorps
