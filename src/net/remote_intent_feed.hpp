#pragma once

#include <cstddef>
#include <deque>
#include <map>

#include "sim/match/intent_source.hpp"

namespace zorps {

// The intents of remote players on the server, one taken a physics step for the team whose turn
// it is. Intents come over the network in bursts and gaps: a step with nothing queued repeats
// what the player is holding (walk, aim, fire) without the one-step presses, so a held charge is
// not taken for a release; a queue grown longer than MAX_QUEUED sheds its oldest steps that only
// repeat the step before them (no press, the same keys held), so the lag behind the player stays
// bounded and no press, release or change of keys is lost.
class RemoteIntentFeed : public IntentSource {
public:
    static constexpr std::size_t MAX_QUEUED = 30;
    // Past this even steps with presses go: a peer cannot grow the server's memory.
    static constexpr std::size_t HARD_CAP = 600;

    void push(int team_id, const PlayerIntent& intent);
    PlayerIntent next_intent(int team_id) override;
    std::size_t queued(int team_id) const;
    // Forgets every team's queue and held controls (a turn starts, a player left).
    void clear();

    // The controls of `intent` that stay down from step to step.
    static PlayerIntent held_part(const PlayerIntent& intent);
    static bool has_press(const PlayerIntent& intent);

private:
    std::map<int, std::deque<PlayerIntent>> _queued;
    std::map<int, PlayerIntent> _held;
};

}  // namespace zorps
