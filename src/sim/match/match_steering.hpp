#pragma once

#include <array>
#include <map>

#include "engine/scene/node_ref.hpp"
#include "engine/scene/signal.hpp"
#include "sim/match/intent_source.hpp"

namespace zorps {

class MatchController;
class Node;
class ZorpActor;

// Who steers each team, chosen once at start-up, and the one road of intents: every physics
// step, before any creature moves, the intent of the team whose turn it is is taken from that
// team's source and applied: to the creature (walking, jumping, aiming, and through it to its
// tool) and to the match (weapon choice, the aim point, marks, the hold-to-charge and firing,
// skipping, walker detonation, hand placement). Whoever steers, the same intents do the same.
class MatchSteering {
public:
    explicit MatchSteering(MatchController& mc) : _mc(mc) {}

    // Once, when the teams are known: the team this machine's player plays (-1: none, a
    // spectator or the dedicated server); the companion says who steers the others.
    void choose(int local_team);
    Steering steering_of(int team_id) const;
    // Whether a creature of the team gets its controls at its turn's start and in its retreat;
    // the computer opponent switches its own on for the moves of its turn.
    bool hands_controls(int team_id) const;
    // Whether the local player's input drives the team now: a LOCAL team, and in an asynchronous
    // match only while its driver hands the user the turn.
    bool local_input_drives(int team_id) const;

    // A source that lives in a node names it as `keeper`: once that node is gone the source is.
    void set_source(Steering kind, IntentSource* source, Node* keeper = nullptr);
    void set_team_source(int team_id, IntentSource* source);
    void forget_source(IntentSource* source);
    IntentQueue& fed() { return _fed; }

    // The physics step's intake, run before the creatures' ticks.
    void step(double dt);
    // The intent last taken for the team whose turn it is.
    const PlayerIntent& last_intent() const { return _last; }

    // Every intent taken, with its team, in step order (the online bridge sends a client's own;
    // asynchronous play records them).
    Signal<int, const PlayerIntent&>& intent_taken() { return _intent_taken; }

private:
    PlayerIntent _next(int team_id);
    void _apply(ZorpActor& zorp, const PlayerIntent& in, double dt);
    // Strike, teleport and homing marks; true when the intent was spent on one.
    bool _apply_marks(const PlayerIntent& in);
    void _apply_aim_point(const PlayerIntent& in, double dt);
    void _apply_placement(double dt);

    MatchController& _mc;
    std::map<int, Steering> _steering;
    struct Kept {
        IntentSource* source = nullptr;
        bool kept = false;
        NodeRef<Node> keeper;
        IntentSource* get() const { return kept && !keeper ? nullptr : source; }
    };
    std::array<Kept, 4> _sources{};
    std::map<int, IntentSource*> _team_sources;
    IntentQueue _fed;
    PlayerIntent _last;
    Signal<int, const PlayerIntent&> _intent_taken;
};

}  // namespace zorps
