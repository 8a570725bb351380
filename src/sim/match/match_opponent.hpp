#pragma once

namespace zorps {

class IntentSource;
class ZorpActor;

// What the rules core asks of the computer opponent, the steerer of every COMPUTER team: the
// intents it hands the match, a turn to play, and to hold still while the match shows a card
// or only mirrors a server. It reads the match through its own face (AiMatchHost).
class MatchOpponent {
public:
    virtual ~MatchOpponent() = default;

    virtual IntentSource& opponent_intents() = 0;
    // The turn of `zorp` has begun; the opponent plays it at `level` (1 to 5).
    virtual void play_turn(ZorpActor& zorp, int level) = 0;
    virtual void hold(bool held) = 0;
};

}  // namespace zorps
