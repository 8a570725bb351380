#pragma once

#include <string_view>

#include "engine/core/vec2.hpp"

namespace zorps {

class WeaponHost;
class ZorpActor;

// What performs one weapon. The firing entry of the match asks the weapon runtime for a fresh
// behaviour per shot, calls `fire` once and drops it: a behaviour keeps no state between shots
// beyond the weapon record it was made with (each subclass holds it as `weapon`).
//
// `fire` may call back into the match (its spawners, the hitscan, the spray, tools), but it
// never tests or spends ammo and never decides what the turn does next: the firing entry does
// both after an accepted shot.
class WeaponBehavior {
public:
    virtual ~WeaponBehavior() = default;

    // `zorp` fires with `power`, the charge (0.1 to 1.0; exactly 1.0 for weapons that do not
    // charge and for confirmed marks), along `aim_dir`, the creature's unit aim direction.
    // True when the weapon was used, false when nothing happened (nothing is spent then).
    // The base logs that it cannot fire and answers false.
    virtual bool fire(ZorpActor& zorp, double power, Vec2 aim_dir, WeaponHost& match_controller);

    // The class name, for the log.
    virtual std::string_view behavior_name() const { return "WeaponBehavior"; }
};

}  // namespace zorps
