#pragma once

#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "services/weapon_record.hpp"

namespace zorps {

class Canvas;
class WorldHost;
class ZorpActor;

// A placed charge (dynamite, the vase): it burns its fuse down where it was put and then blows up
// through the controller's explode_at. It never moves, whatever happens to the ground under it.
// In "fuses" until it has gone off.
class FuseCharge : public Node2D {
public:
    static constexpr int DRAW_LAYER = 24;

    explicit FuseCharge(std::string name = "FuseCharge");

    WeaponRecord weapon;
    NodeRef<ZorpActor> source;
    double fuse = 5.0;

    void configure(const WeaponRecord& definition, ZorpActor* placer, WorldHost* match_controller,
                   double fuse_seconds);

    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

    bool is_done() const { return _done; }

    // The match it was configured with; null once that match is gone (or without one).
    WorldHost* controller() const { return _host_node ? _host : nullptr; }

private:
    NodeRef<Node> _host_node;
    WorldHost* _host = nullptr;
    double _total = 5.0;
    bool _done = false;
};

}  // namespace zorps
