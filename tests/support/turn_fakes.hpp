#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/core/random.hpp"
#include "engine/scene/node.hpp"
#include "sim/match/turn_crate.hpp"
#include "sim/match/turn_creature.hpp"
#include "sim/match/turn_machine_host.hpp"
#include "sim/match/turn_mine.hpp"
#include "sim/match/turn_projectile.hpp"

namespace zorps::testing {

// A match controller stand-in: the settle hold and the gameplay stream.
class TurnFakeHost : public Node, public TurnMachineHost {
public:
    TurnFakeHost() : Node("Match") {}
    RandomSource& turn_random() override { return rng; }
    std::optional<int> opening_team() const override { return opener; }
    bool should_hold_settle() override {
        // Counted before the answer is given, so a test can tell that the question was asked even
        // when `hold` is false.
        ++hold_questions;
        return hold;
    }
    bool hold = false;
    int hold_questions = 0;
    RandomNumberGenerator rng;
    // While this is empty, opening_team() names no team.
    std::optional<int> opener;
};

// A creature that records what the turn machine did to it. Joins "zorps" when added.
class TurnFakeCreature : public Node, public TurnCreature {
public:
    TurnFakeCreature(int team, std::string zorp, bool exempt = false, bool join_group = true)
        : Node(zorp), team_id(team), zorp_name(std::move(zorp)), turn_exempt(exempt) {
        if (join_group) add_to_group("zorps");
    }

    int turn_team_id() const override { return team_id; }
    std::string turn_zorp_name() const override { return zorp_name; }
    bool is_turn_exempt() const override { return turn_exempt; }
    bool is_alive() const override { return alive; }
    // A dead creature is not busy, whatever the flag says.
    bool is_physically_busy() const override { return alive && busy; }
    void set_active(bool value) override {
        // A dead creature ignores the call completely, so neither counter moves.
        if (!alive) return;
        active = value;
        // Repeats count too: two calls with true leave `activations` at 2.
        ++(value ? activations : deactivations);
        // Only deactivation touches input. Activation does not give back input that was taken away
        // earlier.
        if (!value) {
            input_enabled = false;
            charging = false;
        }
    }
    void block_move_input() override { ++move_blocks; }
    void strip_walk_control() override {
        ++walk_strips;
        input_enabled = false;
        charging = false;
    }
    // Has the same effect on input as strip_walk_control(); the separate counters tell which of
    // the two was called.
    void release_input() override {
        ++input_releases;
        input_enabled = false;
        charging = false;
    }

    int team_id;
    std::string zorp_name;
    bool turn_exempt;
    bool alive = true;
    bool busy = false;
    bool active = false;
    bool input_enabled = true;
    bool charging = false;
    int activations = 0;
    int deactivations = 0;
    int move_blocks = 0;
    int walk_strips = 0;
    int input_releases = 0;
};

class TurnFakeProjectile : public Node, public TurnProjectile {
public:
    explicit TurnFakeProjectile(bool is_live_now = true) : Node("Shell"), live(is_live_now) {
        add_to_group("projectiles");
    }
    bool is_live() const override { return live; }
    bool live;
};

class TurnFakeMine : public Node, public TurnMine {
public:
    TurnFakeMine(bool is_live_now, bool is_armed_now, bool is_busy_now, bool in_fuses)
        : Node("Mine"), live(is_live_now), armed(is_armed_now), busy(is_busy_now) {
        add_to_group("mines");
        // Membership of "fuses" is chosen apart from the live, armed and busy flags, so a test can
        // combine them freely.
        if (in_fuses) add_to_group("fuses");
    }
    bool is_live() const override { return live; }
    bool is_armed() const override { return armed; }
    // A mine that is no longer live does not count as busy, even when `busy` is still true.
    bool is_physically_busy() const override { return live && busy; }
    bool live;
    bool armed;
    bool busy;
};

class TurnFakeCrate : public Node, public TurnCrate {
public:
    TurnFakeCrate(bool is_busy_now, bool in_fuses) : Node("Crate"), busy(is_busy_now) {
        add_to_group("crates");
        if (in_fuses) add_to_group("fuses");
    }
    bool is_physically_busy() const override { return busy; }
    bool busy;
};

}  // namespace zorps::testing
