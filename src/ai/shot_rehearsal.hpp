#pragma once

#include <vector>

#include "engine/core/vec2.hpp"
#include "engine/scene/scene_tree.hpp"

namespace zorps {

class Node;
class PixelTerrain;
class Projectile;
class Weapons;
class WindService;
class ZorpActor;
struct WeaponRecord;

// Flies the match's own shell, as the match would fire it, on a stage of its own: a scene tree
// holding a copy of the terrain's collision body, the wind, and a stand-in for every living
// creature, while the terrain's pixels are read in place. The shell meets what the real one
// meets (its body against the collision blocks, its bounces, rolls and fuse, creatures in its
// path) and bursts where the real one would. Nothing here draws a random number or changes the
// match: the stage is built from copies and thrown away with the rehearsal.
//
// A flight costs one physics tick of the stage per 1/60 s of flight (a timed shell at rest is
// followed no further, see `fly`); building the stage copies the collision boxes once.
class ShotRehearsal {
public:
    // A creature of the match as the stage shows it.
    struct Figure {
        Vec2 position;
        int team_id = 0;
    };
    struct Burst {
        bool burst = false;  // false: the shell was still flying after MAX_TICKS
        Vec2 at;             // where it burst (or where it was)
        int ticks = 0;
    };

    static constexpr int MAX_TICKS = 600;

    // `firer` is the creature that shoots; `others` every other living creature. The terrain
    // must outlive the rehearsal.
    ShotRehearsal(const PixelTerrain& terrain, const Weapons* weapons, double wind_force, const Figure& firer,
                  const std::vector<Figure>& others);
    ~ShotRehearsal();
    ShotRehearsal(const ShotRehearsal&) = delete;
    ShotRehearsal& operator=(const ShotRehearsal&) = delete;

    // One shot of `weapon` at `charge` with the firer aiming at `aim_angle` degrees to `facing`;
    // a homing weapon steers to `homing_mark`.
    Burst fly(const WeaponRecord& weapon, double charge, double aim_angle, int facing, Vec2 homing_mark);

    long flights() const { return _flights; }
    long ticks() const { return _ticks; }

private:
    ZorpActor* _stand_in(const Figure& f);

    const PixelTerrain& _terrain;
    const Weapons* _weapons;
    SceneTree _tree;
    Node* _stage = nullptr;
    WindService* _wind = nullptr;
    ZorpActor* _firer = nullptr;
    long _flights = 0;
    long _ticks = 0;
};

}  // namespace zorps
