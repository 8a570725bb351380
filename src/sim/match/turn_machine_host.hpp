#pragma once

#include <optional>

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
    // The team that opens as the mode's record fixes it (-1: the order as listed), none when
    // the order is drawn.
    virtual std::optional<int> opening_team() const { return std::nullopt; }
};

}  // namespace zorps
