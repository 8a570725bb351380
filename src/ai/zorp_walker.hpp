#pragma once

#include "ai/ground_probes.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/task.hpp"

namespace zorps {

class AiMatchHost;
class AiPad;
class RandomSource;
class SceneTree;
class ZorpActor;

// Moves the computer opponent's creature on foot through its pad: walks toward a point, hops
// steps and small pits, stops before a drop into a fall or the water, and decides whether and
// where to step before a shot.
class ZorpWalker {
public:
    static constexpr double STUCK_JUMP_SECONDS = 0.45;
    static constexpr double STUCK_MOVE_PX = 0.4;

    ZorpWalker(SceneTree& tree, AiMatchHost& host, RandomSource& rng, AiPad& pad);

    const GroundProbes& probes() const { return _probes; }

    bool _should_walk(const ZorpActor& zorp, const ZorpActor& target, int level);
    // A short step toward the target, or with some chance away from a near one.
    Task<void> _walk_toward(NodeRef<ZorpActor> zorp, Vec2 target, int level);
    // Ends halted: arrived within `arrive_dist`, blocked by a drop, at the time limit, or when
    // the turn is no longer the creature's.
    Task<void> _walk_to_point(NodeRef<ZorpActor> zorp, Vec2 goal, int level, double max_seconds, double arrive_dist);

    // Walk axis 0 and no sideways speed.
    void _halt_move(ZorpActor* zorp);

private:
    SceneTree& _tree;
    AiMatchHost& _host;
    RandomSource& _rng;
    AiPad& _pad;
    GroundProbes _probes;
};

}  // namespace zorps
