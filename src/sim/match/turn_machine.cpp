/*
 * Steps a match through its turns as a state machine: a turn is ACTIVE, may pass into RETREAT,
 * then stays in SETTLE until the world is quiet or a cap runs out, and BETWEEN leads to the next
 * creature. start_match must come first, since it loads the clocks and builds the order that
 * _next_turn walks. After that physics_process drives the clocks, and listeners hear of changes
 * through signals. A wipeout found during a turn is kept in _pending_winner, so the world can
 * settle before _finalize_match_over announces the result.
 */
#include "sim/match/turn_machine.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "sim/match/turn_crate.hpp"
#include "sim/match/turn_creature.hpp"
#include "sim/match/turn_machine_host.hpp"
#include "sim/match/turn_mine.hpp"
#include "sim/match/turn_projectile.hpp"

namespace zorps {

namespace {

constexpr const char* LOG_TAG = "turn";

// Clocks run down by frame times that do not sum exactly; a remainder this small is zero.
constexpr double CLOCK_EPSILON = 1e-9;

// Never returns a negative clock: 0.01 s left less a 0.016 s frame gives 0.0, so callers can test
// for zero.
double run_down(double value, double dt) {
    value -= dt;
    return value < CLOCK_EPSILON ? 0.0 : value;
}

// A node queued for deletion still exists until it is freed, but it counts as gone at once, so a
// dying shell or creature no longer affects the turn.
bool gone(const Node* n) { return n == nullptr || n->is_queued_for_deletion(); }

TurnCreature* creature_of(Node* n) { return gone(n) ? nullptr : dynamic_cast<TurnCreature*>(n); }

// The path of child indices from just below the root down to the node. Vectors compare element by
// element, so {0, 2} sorts before its child {0, 2, 1}, and both before {1}, which is depth-first
// tree order.
std::vector<int> tree_position(const Node* n) {
    std::vector<int> pos;
    for (; n != nullptr && n->parent() != nullptr; n = n->parent()) pos.push_back(n->index_in_parent());
    std::reverse(pos.begin(), pos.end());
    return pos;
}

// The creatures of "zorps" in tree order (the group itself keeps joining order).
std::vector<std::pair<Node*, TurnCreature*>> creatures_in_tree_order(const SceneTree& tree) {
    std::vector<std::pair<std::vector<int>, std::pair<Node*, TurnCreature*>>> keyed;
    for (Node* n : tree.nodes_in_group("zorps"))
        if (TurnCreature* c = creature_of(n)) keyed.push_back({tree_position(n), {n, c}});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<Node*, TurnCreature*>> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(k.second);
    return out;
}

void push_unique(std::vector<int>& list, int id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

}  // namespace

TurnMachine::TurnMachine(std::string name) : Node(std::move(name)) {}

// Null when the parent is no host; the callers then neither hold the settle nor reverse the team
// order.
TurnMachineHost* TurnMachine::_host() const { return dynamic_cast<TurnMachineHost*>(parent()); }

TurnCreature* TurnMachine::active_creature() const { return creature_of(active_zorp.get()); }

// --- operations --------------------------------------------------------------------------------

void TurnMachine::start_match(std::vector<TurnTeam> teams, const SchemeRecord& match_scheme) {
    teams_data = std::move(teams);
    scheme = match_scheme;
    turn_time = static_cast<double>(scheme.turn_time);
    retreat_time = static_cast<double>(scheme.retreat_time);
    round_time_left = static_cast<double>(scheme.round_time_minutes) * 60.0;
    sudden_death = false;
    turn_count = 0;
    // Must be cleared before _next_turn: a winner left from an earlier match would make
    // _check_for_match_over return at once.
    _pending_winner = NO_RESULT;
    _pending_since = 0.0;
    _settle_left = 0.0;
    _settle_elapsed = 0.0;
    _settle_was_busy = false;
    active_zorp.reset();
    state = State::BETWEEN;
    _build_turn_order();
    _next_turn();
}

void TurnMachine::skip_turn() {
    if (state != State::ACTIVE) return;
    if (TurnCreature* c = active_creature()) c->strip_walk_control();
    begin_settle(SETTLE_DEFAULT);
}

// Also allowed from SETTLE, because a shot may already have started the settle. That settle took
// the walk control away, so the creature is activated again.
void TurnMachine::begin_retreat() {
    if (state != State::ACTIVE && state != State::SETTLE) return;
    state = State::RETREAT;
    _time_remaining = retreat_time;
    if (TurnCreature* c = active_creature()) {
        c->set_active(true);
        c->block_move_input();
    }
    retreat_started.emit(retreat_time);
}

void TurnMachine::begin_settle(double min_seconds) {
    if (state == State::MATCH_OVER) return;
    // Only a fresh settle restarts the elapsed time. A repeated request must not, or a chain of
    // requests could push the cap back for ever.
    if (state != State::SETTLE) {
        _settle_elapsed = 0.0;
        _pending_since = 0.0;
    }
    state = State::SETTLE;
    // A request can only lengthen the wait, and by no more than SETTLE_REQUEST_MAX allows: with 2
    // s left, asking for 1 s changes nothing.
    _settle_left = std::max(_settle_left, std::min(min_seconds, SETTLE_REQUEST_MAX));
    // Called for its side effects: it refreshes _settle_was_busy and may take resting mines and
    // crates out of "fuses".
    _world_busy();
    if (TurnCreature* c = active_creature()) c->strip_walk_control();
}

void TurnMachine::apply_damage(Node* /*target*/, double /*amount*/, Node* /*source*/) {
    SceneTree* t = tree();
    if (t == nullptr) {
        // Outside a running tree there is no frame to wait for.
        _check_for_match_over();
        return;
    }
    // Deferred so that damage dealt in the same pass is complete before the count. If one blast
    // kills the last creatures of both teams, the check sees both dead and finds a draw. Further
    // queued checks return early once a winner is pending.
    t->call_deferred(*this, [this] { _check_for_match_over(); });
}

// --- per tick ----------------------------------------------------------------------------------

void TurnMachine::physics_process(double dt) {
    if (state == State::MATCH_OVER) return;
    _tick_round_clock(dt);
    // A sudden-death listener may have ended the match.
    if (state == State::MATCH_OVER) return;
    if (state == State::SETTLE) {
        _settle_step(dt);
        return;
    }
    if (state != State::ACTIVE && state != State::RETREAT) return;
    _time_remaining = run_down(_time_remaining, dt);
    // A turn that runs out of time settles for SETTLE_DEFAULT, a finished retreat only for
    // QUIET_BEAT.
    if (_time_remaining <= 0.0) begin_settle(state == State::ACTIVE ? SETTLE_DEFAULT : QUIET_BEAT);
}

void TurnMachine::_tick_round_clock(double dt) {
    // The round clock runs during settles too. A scheme with 0 minutes starts at zero and returns
    // here, so it never brings sudden death by the clock.
    if (round_time_left <= 0.0 || sudden_death) return;
    round_time_left = run_down(round_time_left, dt);
    if (round_time_left > 0.0 || !scheme.sudden_death) return;
    sudden_death = true;
    sudden_death_started.emit();
}

double TurnMachine::_settle_cap() const {
    // Asked afresh on each settle step. A pending winner takes precedence over walkers, and its
    // allowance counts from the moment of the wipeout, not from the start of the settle.
    if (_pending_winner != NO_RESULT) return _pending_since + SETTLE_WIPEOUT_CAP;
    if (const SceneTree* t = tree()) {
        for (Node* n : t->nodes_in_group("walkers"))
            if (!gone(n)) return SETTLE_WALKER_CAP;
    }
    return SETTLE_HARD_CAP;
}

void TurnMachine::_settle_step(double dt) {
    _settle_elapsed += dt;
    const double cap = _settle_cap();
    if (_settle_elapsed >= cap - CLOCK_EPSILON) {
        // The cap ends the settle either way; it is a timeout only when something still moves. A
        // quiet world here is only short of the rest of its quiet time or of a camera hold.
        const bool busy = _world_busy();
        char line[128];
        if (busy) {
            std::snprintf(line, sizeof line, "settle timeout after %.1fs pending_winner=%s busy=true", _settle_elapsed,
                          std::to_string(_pending_winner).c_str());
            engine_log(LogLevel::Warning, LOG_TAG, line);
        } else {
            std::snprintf(line, sizeof line, "settle ends at its %.1fs cap with the world quiet pending_winner=%s",
                          _settle_elapsed, std::to_string(_pending_winner).c_str());
            engine_log(LogLevel::Info, LOG_TAG, line);
        }
        _finish_settle();
        return;
    }
    if (_world_busy()) {
        // Any movement sets the wait to QUIET_BEAT, even if a longer request was running, so the
        // quiet time is counted from the last busy step.
        _settle_left = QUIET_BEAT;
        return;
    }
    _settle_left = run_down(_settle_left, dt);
    // The quiet clock has already been run down, so a settle held by the host can finish on the
    // first step after the hold ends. Only the cap above overrides a hold.
    if (TurnMachineHost* host = _host(); host != nullptr && host->should_hold_settle()) return;
    if (_settle_left <= 0.0) _finish_settle();
}

void TurnMachine::_finish_settle() {
    if (_pending_winner != NO_RESULT) {
        // The last turn of a match ends with the match, without a turn end of its own.
        _finalize_match_over();
        return;
    }
    Node* ended = active_zorp.get();
    if (TurnCreature* c = creature_of(ended)) {
        c->set_active(false);
        turn_ended.emit(ended);
        // A listener may have closed the match (a mission objective met at the turn's end);
        // starting another turn now would hand control back after the results.
        if (state == State::MATCH_OVER) return;
    }
    active_zorp.reset();
    _settle_left = 0.0;
    state = State::BETWEEN;
    _check_for_match_over();
    if (state == State::MATCH_OVER) return;
    // A winner stored while the state was still SETTLE makes the check above return early, so the
    // match is closed here. A winner the check finds itself is finalized at once from BETWEEN.
    if (_pending_winner != NO_RESULT) {
        _finalize_match_over();
        return;
    }
    _next_turn();
}

// --- quiet world -------------------------------------------------------------------------------

bool TurnMachine::_world_busy() {
    const SceneTree* t = tree();
    // Wrapped in a lambda so that every early return still passes through the assignment to
    // _settle_was_busy.
    const auto busy = [&]() -> bool {
        if (t == nullptr) return false;
        for (Node* n : t->nodes_in_group("projectiles")) {
            if (gone(n)) continue;
            const auto* shell = dynamic_cast<const TurnProjectile*>(n);
            // A node in "projectiles" that does not implement TurnProjectile cannot say whether it
            // is live, so it counts as busy.
            if (shell == nullptr || shell->is_live()) return true;
        }
        for (Node* n : t->nodes_in_group("walkers"))
            if (!gone(n)) return true;
        for (Node* n : t->nodes_in_group("fuses")) {
            if (gone(n)) continue;
            if (const auto* mine = dynamic_cast<const TurnMine*>(n)) {
                if (!mine->is_live()) continue;
                if (mine->is_physically_busy() || !mine->is_armed()) return true;
                // An armed mine at rest no longer holds the turn.
                n->remove_from_group("fuses");
                continue;
            }
            if (const auto* crate = dynamic_cast<const TurnCrate*>(n)) {
                if (crate->is_physically_busy()) return true;
                n->remove_from_group("fuses");
                continue;
            }
            // Charges, idols, and the busy markers of tools and quakes.
            return true;
        }
        for (Node* n : t->nodes_in_group("zorps"))
            if (const TurnCreature* c = creature_of(n); c != nullptr && c->is_physically_busy()) return true;
        // Mines and crates taken out of "fuses" are still watched through their own groups, so one
        // that is knocked loose later holds the turn while it moves.
        for (Node* n : t->nodes_in_group("mines")) {
            if (gone(n)) continue;
            if (const auto* mine = dynamic_cast<const TurnMine*>(n); mine != nullptr && mine->is_physically_busy())
                return true;
        }
        for (Node* n : t->nodes_in_group("crates")) {
            if (gone(n)) continue;
            if (const auto* crate = dynamic_cast<const TurnCrate*>(n); crate != nullptr && crate->is_physically_busy())
                return true;
        }
        return false;
    }();
    _settle_was_busy = busy;
    return busy;
}

// --- turn order --------------------------------------------------------------------------------

void TurnMachine::_build_turn_order() {
    _turn_order.clear();
    // One before the first slot, so that step 1 in _next_turn lands on index 0.
    _order_cursor = -1;
    const SceneTree* t = tree();
    if (t == nullptr) return;
    const auto creatures = creatures_in_tree_order(*t);

    std::vector<int> team_ids;
    std::vector<std::vector<Node*>> rosters;
    for (const TurnTeam& team : teams_data) {
        // A team id listed twice keeps its first roster.
        if (std::find(team_ids.begin(), team_ids.end(), team.id) != team_ids.end()) continue;
        std::vector<Node*> roster;
        bool matched_any = false;
        for (const std::string& name : team.zorp_names) {
            for (const auto& [node, c] : creatures) {
                if (c->turn_team_id() != team.id || c->turn_zorp_name() != name) continue;
                // Set even for an exempt creature: the name did fit, so the fallback by team id
                // stays off. The break takes the first creature in tree order, and a name listed
                // twice adds its creature once.
                matched_any = true;
                if (!c->is_turn_exempt() && std::find(roster.begin(), roster.end(), node) == roster.end())
                    roster.push_back(node);
                break;
            }
        }
        if (!matched_any) {
            // Names that fit nobody: the team still plays with whatever creatures carry its id.
            for (const auto& [node, c] : creatures)
                if (c->turn_team_id() == team.id && !c->is_turn_exempt()) roster.push_back(node);
        }
        if (roster.empty()) continue;
        team_ids.push_back(team.id);
        rosters.push_back(std::move(roster));
    }

    // The two lists run in parallel and must be reversed together.
    if (_reverse_team_list(team_ids)) {
        std::reverse(team_ids.begin(), team_ids.end());
        std::reverse(rosters.begin(), rosters.end());
    }

    std::size_t longest = 0;
    for (const auto& r : rosters) longest = std::max(longest, r.size());
    // Deals one creature per team in turn; shorter rosters drop out. Rosters {a1, a2, a3} and {b1}
    // give a1, b1, a2, a3.
    for (std::size_t slot = 0; slot < longest; ++slot)
        for (const auto& r : rosters)
            if (slot < r.size()) _turn_order.emplace_back(r[slot]);
}

bool TurnMachine::_reverse_team_list(const std::vector<int>& team_ids) {
    if (team_ids.size() < 2) return false;
    // Without a host (a bare machine) the order stays as listed.
    TurnMachineHost* host = _host();
    if (host == nullptr) return false;
    // A mode's record says which team opens; no draw is made.
    if (const std::optional<int> opener = host->opening_team())
        return *opener != team_ids.front() && std::find(team_ids.begin(), team_ids.end(), *opener) != team_ids.end();
    return host->turn_random().randf() < 0.5;
}

void TurnMachine::_next_turn() {
    if (_turn_order.empty()) _build_turn_order();
    const int n = static_cast<int>(_turn_order.size());
    if (n == 0) {
        // Nobody to step through: there is nothing to divide the cursor by.
        _check_for_match_over();
        return;
    }
    for (int step = 1; step <= n; ++step) {
        // Wraps round the order: with 4 entries and the cursor at 3, step 1 gives 0. Step n
        // returns to the cursor's own entry, so a sole creature able to play gets the next turn
        // again.
        const int index = ((_order_cursor + step) % n + n) % n;
        Node* node = _turn_order[static_cast<std::size_t>(index)].get();
        TurnCreature* c = creature_of(node);
        if (c == nullptr || !c->is_alive() || c->is_turn_exempt()) continue;
        _order_cursor = index;
        // The whole turn state is set before turn_started goes out, because listeners read the
        // active creature and turn_count from the machine.
        c->set_active(true);
        active_zorp = NodeRef<Node>(node);
        state = State::ACTIVE;
        _time_remaining = turn_time;
        _settle_left = 0.0;
        ++turn_count;
        turn_started.emit(node);
        return;
    }
    _check_for_match_over();
}

// --- the end -----------------------------------------------------------------------------------

void TurnMachine::_check_for_match_over() {
    if (state == State::MATCH_OVER || _pending_winner != NO_RESULT) return;
    const SceneTree* t = tree();

    std::vector<int> teams_in_match;
    std::vector<int> surviving;
    bool any_order_alive = false;
    for (const auto& ref : _turn_order) {
        const TurnCreature* c = creature_of(ref.get());
        if (c == nullptr) continue;
        // Dead creatures still present count as taking part, so a beaten team keeps the contest at
        // two teams.
        push_unique(teams_in_match, c->turn_team_id());
        if (!c->is_alive()) continue;
        any_order_alive = true;
        if (!c->is_turn_exempt()) push_unique(surviving, c->turn_team_id());
    }
    if (teams_in_match.size() <= 1) return;
    // With everyone in the order dead, living creatures outside it may still decide the match, so
    // the whole group is searched.
    if (!any_order_alive && t != nullptr) {
        for (Node* n : t->nodes_in_group("zorps")) {
            const TurnCreature* c = creature_of(n);
            if (c != nullptr && c->is_alive() && !c->is_turn_exempt()) push_unique(surviving, c->turn_team_id());
        }
    }
    if (surviving.size() > 1) return;

    _pending_winner = surviving.empty() ? DRAW : surviving.front();
    engine_log(LogLevel::Info, LOG_TAG,
               "wipeout pending winner=" + std::to_string(_pending_winner) +
                   " state=" + std::to_string(static_cast<int>(state)));
    if (TurnCreature* c = active_creature()) c->release_input();
    // A wipeout 4 s into a settle stores 4, so the cap becomes 4 s plus SETTLE_WIPEOUT_CAP. From
    // another state the settle starts afresh, so 0 fits.
    _pending_since = state == State::SETTLE ? _settle_elapsed : 0.0;
    if (state == State::ACTIVE || state == State::RETREAT || state == State::SETTLE)
        begin_settle(SETTLE_DEFAULT);
    else
        _finalize_match_over();
}

void TurnMachine::_finalize_match_over() {
    if (state == State::MATCH_OVER) return;
    const int winner = _pending_winner;
    _pending_winner = NO_RESULT;
    if (TurnCreature* c = active_creature()) {
        c->set_active(false);
        c->release_input();
    }
    active_zorp.reset();
    // Set before the signal, so a listener that calls back finds the match closed and match_over
    // is not sent twice.
    state = State::MATCH_OVER;
    match_over.emit(winner);
}

}  // namespace zorps
