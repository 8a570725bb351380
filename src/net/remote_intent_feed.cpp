/*
 * Buffers the steps of each remote team and hands them back one at a time, oldest first; the last
 * step handed out is remembered by its held keys alone, so an empty queue can repeat it.
 */
#include "net/remote_intent_feed.hpp"

#include <algorithm>

namespace zorps {

PlayerIntent RemoteIntentFeed::held_part(const PlayerIntent& in) {
    PlayerIntent out;
    out.move_axis = in.move_axis;
    out.move_held = in.move_held;
    out.face = in.face;
    out.jump_held = in.jump_held;
    out.aim_up = in.aim_up;
    out.aim_down = in.aim_down;
    out.aim_stick = in.aim_stick;
    out.fire_held = in.fire_held;
    return out;
}

bool RemoteIntentFeed::has_press(const PlayerIntent& in) {
    return in.jump || in.backflip || in.aim_up_pressed || in.aim_down_pressed || !in.weapon.empty() ||
           in.aim_point_set || in.fire_pressed || in.fire_released || in.mark || in.unmark || in.cancel || in.skip;
}

void RemoteIntentFeed::push(int team_id, const PlayerIntent& intent) {
    std::deque<PlayerIntent>& q = _queued[team_id];
    q.push_back(intent);
    while (q.size() > MAX_QUEUED) {
        // A step may go only where it repeats the one before it: no press, the same keys held.
        auto still = q.end();
        // The first step has no predecessor and stays. Erasing a repeat leaves the next step
        // beside one with the same keys held, so later comparisons come out as before: 31 equal
        // steps without a press lose the second, and 30 remain.
        for (auto it = std::next(q.begin()); it != q.end(); ++it)
            if (!has_press(*it) && held_part(*it) == held_part(*std::prev(it))) {
                still = it;
                break;
            }
        // Nothing is left to shed, so the queue may stay above 30, up to the hard cap.
        if (still == q.end()) break;
        q.erase(still);
    }
    while (q.size() > HARD_CAP) q.pop_front();
}

PlayerIntent RemoteIntentFeed::next_intent(int team_id) {
    std::deque<PlayerIntent>& q = _queued[team_id];
    if (q.empty()) return held_part(_held[team_id]);
    PlayerIntent next = std::move(q.front());
    q.pop_front();
    _held[team_id] = held_part(next);
    return next;
}

std::size_t RemoteIntentFeed::queued(int team_id) const {
    const auto it = _queued.find(team_id);
    return it == _queued.end() ? 0 : it->second.size();
}

void RemoteIntentFeed::clear() {
    _queued.clear();
    _held.clear();
}

}  // namespace zorps
