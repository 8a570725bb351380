#pragma once

#include <deque>
#include <map>

#include "sim/match/player_intent.hpp"

namespace zorps {

// Who steers a team, chosen once when the match starts.
enum class Steering : int {
    LOCAL = 0,     // keys, gamepad and touch on this machine
    COMPUTER = 1,  // the computer opponent
    REMOTE = 2,    // a peer of a real-time match, through the online bridge
    REPLAY = 3,    // the recorded turn of an asynchronous match
};

const char* steering_name(Steering steering);

// Anything that steers a team: asked once per physics step, only for the team whose turn is
// open, for what the player does in that step. A source answers on the main loop and must not
// change the match while it answers.
class IntentSource {
public:
    virtual ~IntentSource() = default;
    virtual PlayerIntent next_intent(int team_id) = 0;
};

// The seam for intents that arrive from outside (the online bridge, an asynchronous replay, a
// test's script): fed in order, one taken a step; a step with nothing queued is a still step.
class IntentQueue : public IntentSource {
public:
    void feed(int team_id, const PlayerIntent& intent) { _queued[team_id].push_back(intent); }
    PlayerIntent next_intent(int team_id) override;
    std::size_t queued(int team_id) const;
    void clear() { _queued.clear(); }

private:
    std::map<int, std::deque<PlayerIntent>> _queued;
};

}  // namespace zorps
