#pragma once

#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "services/weapon_record.hpp"

namespace zorps {

class Canvas;
class PixelTerrain;
class WorldHost;
class ZorpActor;

// The walking bomb: it runs one way over the terrain's pixels, hopping all the time, climbing
// steps and turning at walls, and blows up through the match's explosion routine when its player
// presses "fire" again, after its lifetime, at the water, or once it leaves the map sideways. It
// is no physics body and never touches creatures. In "walkers" while it lives, so the turn waits.
class ExplosiveWalker : public Node2D {
public:
    static constexpr double LIFETIME = 12.0;
    static constexpr double SPEED = 190.0;
    static constexpr double HOP_VELOCITY = -460.0;
    static constexpr double MAX_FALL = 720.0;
    static constexpr double ARMING_GRACE = 0.2;
    // Held "fire" keeps it unarmed at most this long.
    static constexpr double ARMING_HOLD_MAX = 1.25;
    static constexpr double FEET_OFFSET = 10.0;
    static constexpr double WALL_COOLDOWN = 0.16;
    static constexpr double WATER_TRIGGER = 4.0;
    static constexpr double SIDE_MARGIN = 80.0;
    static constexpr double GRAVITY = 980.0;
    static constexpr int DRAW_LAYER = 22;

    explicit ExplosiveWalker(std::string name = "ExplosiveWalker");

    WeaponRecord definition;
    NodeRef<ZorpActor> owner_zorp;
    int direction = 1;
    double lifetime = LIFETIME;
    Vec2 velocity;
    // The map's width used when the terrain has no image.
    double world_width = 3600.0;

    // A direction of 0 or more walks right, a negative one left.
    void setup(const WeaponRecord& weapon, ZorpActor* owner, WorldHost* match_controller, double direction_x);
    // The player's second press: false when it has gone off already or is not yet armed.
    bool try_remote_detonate();

    void enter_tree() override;
    void physics_process(double dt) override;
    void draw(Canvas& canvas) override;

    bool is_armed() const { return _armed; }
    bool has_exploded() const { return _exploded; }
    WorldHost* controller() const { return _host_node ? _host : nullptr; }

    // One step of pixel walking over `terrain` by velocity × dt (exposed for tests).
    void walk(const PixelTerrain& terrain, double dt);

private:
    bool _try_step_up(const PixelTerrain& terrain);
    void _detonate();
    bool _fire_held() const;

    NodeRef<Node> _host_node;
    WorldHost* _host = nullptr;
    bool _armed = false;
    double _arming_grace = ARMING_GRACE;
    double _arming_wait = 0.0;
    double _hop_cd = 0.0;
    double _wall_cd = 0.0;
    bool _exploded = false;
    double _clock = 0.0;
};

}  // namespace zorps
