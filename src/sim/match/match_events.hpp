#pragma once

#include <string>

#include "engine/core/vec2.hpp"
#include "engine/scene/signal.hpp"

namespace zorps {

class ZorpActor;

// What happened in a match, for those above the rules core: the view, the modes, the online
// bridge, the computer opponent, tests. Each is raised once, synchronously, when the rules have
// decided it; a listener may read the match but must not change it from inside the call.
struct MatchEvents {
    // A creature's turn began (after the turn hooks handed it control).
    Signal<ZorpActor*> turn_begun;
    // Just before a weapon's behaviour fires (whoever steers may seed the turn's draws here).
    Signal<ZorpActor*, const std::string&> shot_starting;
    // A shot was accepted: its firer, weapon and charge.
    Signal<ZorpActor*, const std::string&, double> shot_fired;
    // A creature lost health: how much.
    Signal<ZorpActor*, double> damage_dealt;
    // A creature's turn ended and the match goes on (null when the creature is gone).
    Signal<ZorpActor*> turn_ended;
    // The player whose turn it is skipped it.
    Signal<ZorpActor*> turn_skipped;
    // A creature died.
    Signal<ZorpActor*> creature_died;
    // Every blast the rules make (centre, radius, a bomblet's): what a watcher elsewhere is shown.
    Signal<Vec2, double, bool> blasted;
    // The match is over: the winning team's id, -1 for a draw.
    Signal<int> match_over;
};

}  // namespace zorps
