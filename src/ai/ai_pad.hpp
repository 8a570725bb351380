#pragma once

#include "sim/match/intent_source.hpp"

namespace zorps {

// The computer opponent's controls: what its turn script wants of its creature, handed to the
// match as the creature's intent each physics step like any player's. A jump is one press,
// spent by the next step that asks.
class AiPad : public IntentSource {
public:
    double move_axis = 0.0;
    int face = 0;
    bool jump = false;

    void clear() {
        move_axis = 0.0;
        face = 0;
        jump = false;
    }
    PlayerIntent next_intent(int /*team_id*/) override {
        PlayerIntent intent;
        intent.move_axis = move_axis;
        intent.face = face;
        intent.jump = jump;
        jump = false;
        return intent;
    }
};

}  // namespace zorps
