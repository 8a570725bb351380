#pragma once

#include "engine/core/vec2.hpp"

namespace zorps {

class CameraFX;
class Node;
class PixelTerrain;
class RandomSource;
class TurnMachine;
class ZorpActor;
struct WeaponRecord;

// What the small match objects (placed charges, mines, the energy ball) ask of the match they
// live in (the match controller). The objects are children of the host's node, so the host
// outlives them; they still keep its node as a NodeRef and treat a freed host as none. Any getter
// may answer null while the match lacks that object (early in the build, a test's small stage).
class WorldHost {
public:
    virtual ~WorldHost() = default;

    // The node match objects and their effects are added under.
    virtual Node& world_host_node() = 0;
    virtual PixelTerrain* world_terrain() const = 0;
    virtual CameraFX* world_camera() const = 0;
    virtual TurnMachine* world_turn_machine() const = 0;
    // The match's seeded gameplay stream: every draw that decides the match comes from it.
    virtual RandomSource& world_random() = 0;

    // The match's one explosion routine with the record's damage, radius, bomblets and id. The
    // blast may free creatures, mines and the caller's neighbours before it returns.
    virtual void explode_at(Vec2 position, const WeaponRecord& weapon, ZorpActor* source) = 0;
    // A mine went off under `by` (called right after its blast): stepping on a mine ends one's turn.
    virtual void on_mine_triggered(ZorpActor* by) = 0;
    // The player whose turn it is still holds "fire" (in the intent of the last step).
    virtual bool world_fire_held() const = 0;
    // Kill credit: `target` was last attacked by `team_id` (and `source`, when known).
    virtual void note_attacker(ZorpActor* target, int team_id, ZorpActor* source) = 0;
};

}  // namespace zorps
