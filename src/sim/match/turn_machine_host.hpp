#pragma once

namespace zorps {

class RandomSource;

// What the turn machine asks of the node it lives under (the match controller).
class TurnMachineHost {
public:
    virtual ~TurnMachineHost() = default;

    // True while the match wants the current settle held open (a camera hold still showing
    // the aftermath). A quiet world then keeps running down its quiet time but cannot end the turn.
    virtual bool should_hold_settle() = 0;
    // The match's seeded gameplay stream; the turn order takes one draw from it.
    virtual RandomSource& turn_random() = 0;
};

}  // namespace zorps
