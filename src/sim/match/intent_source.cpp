/*
 * Names the ways a team is steered and hands out queued intents in the order they were fed,
 * separately for each team.
 */
#include "sim/match/intent_source.hpp"

namespace zorps {

const char* steering_name(Steering steering) {
    switch (steering) {
        case Steering::LOCAL: return "local";
        case Steering::COMPUTER: return "computer";
        case Steering::REMOTE: return "remote";
        case Steering::REPLAY: return "replay";
    }
    return "local";
}

PlayerIntent IntentQueue::next_intent(int team_id) {
    const auto it = _queued.find(team_id);
    // Uses find, so asking for an unknown team adds no entry; it gets a default intent, as does a
    // drained queue.
    if (it == _queued.end() || it->second.empty()) return {};
    PlayerIntent next = std::move(it->second.front());
    it->second.pop_front();
    return next;
}

std::size_t IntentQueue::queued(int team_id) const {
    const auto it = _queued.find(team_id);
    return it == _queued.end() ? 0 : it->second.size();
}

}  // namespace zorps
