#pragma once

#include <memory>

#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/intent_source.hpp"

namespace zorps::testing {

// What the match does for its active creature, on a stage without a match: each physics step,
// before the creatures move, one intent from `source` goes to `zorp`.
class IntentFeeder : public Node {
public:
    IntentFeeder(ZorpActor* creature, IntentSource* from) : Node("IntentFeeder"), zorp(creature), source(from) {
        set_physics_priority(-100);
    }
    void physics_process(double /*dt*/) override {
        ZorpActor* z = zorp.get();
        if (z == nullptr || source == nullptr) return;
        last = source->next_intent(z->team_id());
        z->take_intent(last);
    }

    NodeRef<ZorpActor> zorp;
    IntentSource* source = nullptr;
    PlayerIntent last;
    // A source the feeder keeps alive, when it has one of its own.
    std::unique_ptr<IntentSource> owned;
};

// A source that hands the same intent every step (a held pad), with one-step presses cleared.
class HeldIntent : public IntentSource {
public:
    PlayerIntent next_intent(int /*team_id*/) override {
        PlayerIntent out = intent;
        intent.jump = intent.backflip = intent.fire_pressed = intent.fire_released = false;
        intent.aim_up_pressed = intent.aim_down_pressed = false;
        intent.mark = intent.unmark = intent.cancel = intent.skip = false;
        intent.aim_point_set = false;
        intent.weapon.clear();
        return out;
    }
    PlayerIntent intent;
};

}  // namespace zorps::testing
