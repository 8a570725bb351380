#pragma once

#include <string>
#include <vector>

#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/signal.hpp"
#include "services/scheme_record.hpp"
#include "sim/match/turn_team.hpp"

namespace zorps {

class TurnCreature;
class TurnMachineHost;

// Whose turn it is, the turn, retreat and round clocks, and the end of a match. One per match,
// a child of the match controller (its TurnMachineHost). Runs on the physics tick; switching
// physics processing off suspends every clock and settle, while the operations still act when
// called.
//
// Creatures are the nodes of "zorps" that implement TurnCreature; the quiet-world test reads
// "projectiles" (TurnProjectile), "walkers", "fuses", "mines" (TurnMine) and "crates" (TurnCrate).
// Every event is delivered synchronously, before the operation that raised it returns.
class TurnMachine : public Node {
public:
    // The numbers travel in snapshots; SUDDEN_DEATH is never entered, it only keeps the numbering.
    enum class State : int {
        WAITING = 0,
        ACTIVE = 1,
        RETREAT = 2,
        SETTLE = 3,
        BETWEEN = 4,
        SUDDEN_DEATH = 5,
        MATCH_OVER = 6,
    };

    // Winner ids: a team id (0 or more) wins, DRAW when every team is gone, NO_RESULT otherwise.
    static constexpr int DRAW = -1;
    static constexpr int NO_RESULT = -2;

    static constexpr double SETTLE_DEFAULT = 1.05;
    static constexpr double QUIET_BEAT = 1.15;
    static constexpr double SETTLE_HARD_CAP = 10.0;
    // Counted from the moment the result was decided, so what the deciding blast set going may land.
    static constexpr double SETTLE_WIPEOUT_CAP = 4.0;
    static constexpr double SETTLE_WALKER_CAP = 20.0;
    // A settle request never asks for more quiet time than this.
    static constexpr double SETTLE_REQUEST_MAX = 1.0;

    explicit TurnMachine(std::string name = "TurnMachine");

    // --- events ---
    Signal<Node*> turn_started;
    Signal<Node*> turn_ended;
    Signal<double> retreat_started;
    Signal<> sudden_death_started;
    Signal<int> match_over;

    // --- state (several fields are written directly by restores, snapshots and the results) ---
    State state = State::WAITING;
    std::vector<TurnTeam> teams_data;
    SchemeRecord scheme;
    NodeRef<Node> active_zorp;
    double turn_time = 45.0;
    double retreat_time = 5.0;
    double round_time_left = 0.0;  // 0: no round clock
    bool sudden_death = false;
    double water_rise_rate = 8.0;  // px/s
    double _time_remaining = 0.0;
    double _settle_left = 0.0;
    double _settle_elapsed = 0.0;
    bool _settle_was_busy = false;
    int turn_count = 0;
    std::vector<NodeRef<Node>> _turn_order;
    int _order_cursor = -1;
    int _pending_winner = NO_RESULT;
    // How far into the current settle the pending result was decided: its cap counts from there.
    double _pending_since = 0.0;

    // --- operations ---
    // Keeps copies of both, sets the clocks from the scheme, builds the order and starts the
    // first turn: turn_started has been delivered when this returns. With nobody able to play,
    // returns with no active creature (MATCH_OVER when the win check decided, else BETWEEN).
    void start_match(std::vector<TurnTeam> teams, const SchemeRecord& match_scheme);
    // ACTIVE only.
    void skip_turn();
    // From ACTIVE or SETTLE only.
    void begin_retreat();
    // Ignored in MATCH_OVER. A request counts for at most SETTLE_REQUEST_MAX of quiet time, and
    // repeating it while settling keeps the elapsed time, so the caps still hold.
    void begin_settle(double min_seconds = SETTLE_DEFAULT);
    // A damage report: one win check after this tick's processing, once every creature hurt
    // by the same blast has been hurt.
    void apply_damage(Node* target, double amount, Node* source = nullptr);

    // Also used by the checkpoint restore.
    void _build_turn_order();
    void _next_turn();
    void _check_for_match_over();
    void _finalize_match_over();
    bool _world_busy();

    // The active creature's turn interface, null when none (or freed).
    TurnCreature* active_creature() const;
    template <typename T>
    T* active_zorp_as() const {
        return dynamic_cast<T*>(active_zorp.get());
    }

    void physics_process(double dt) override;

private:
    void _tick_round_clock(double dt);
    void _settle_step(double dt);
    void _finish_settle();
    double _settle_cap() const;
    bool _reverse_team_list(const std::vector<int>& team_ids);
    TurnMachineHost* _host() const;
};

}  // namespace zorps
