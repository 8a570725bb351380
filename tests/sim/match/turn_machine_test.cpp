/*
 * Drives the turn machine through whole matches on a small scene tree, with fake creatures,
 * shells, mines and crates whose flags the tests flip by hand. The machine sits under a fake host
 * that supplies the random stream, the opener and the camera hold. Time passes only by stepping
 * the tree, 60 steps to the second, so durations are checked as step counts. A turn runs from
 * ACTIVE, perhaps through RETREAT, into SETTLE, which ends once the world has been quiet long
 * enough or a cap is reached; then either the next turn starts or the match is over. Several tests
 * write the machine's fields directly to reach a state without playing up to it.
 */
#include "sim/match/turn_machine.hpp"

#include <gtest/gtest.h>

#include "tests/support/log_capture.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "tests/support/turn_fakes.hpp"

namespace zorps {
namespace {

using testing::TurnFakeCrate;
using testing::TurnFakeCreature;
using testing::TurnFakeHost;
using testing::TurnFakeMine;
using testing::TurnFakeProjectile;
using State = TurnMachine::State;

// The defaults are long enough that no turn or round clock runs out unless a test asks for a short
// one. Times are in seconds except the round, which is in minutes; a round of 0 means no round
// clock.
SchemeRecord make_scheme(int turn_time = 45, int retreat_time = 5, int round_minutes = 10, bool sudden = true) {
    SchemeRecord s;
    s.id = "test";
    s.turn_time = turn_time;
    s.retreat_time = retreat_time;
    s.round_time_minutes = round_minutes;
    s.sudden_death = sudden;
    return s;
}

// Captures log lines for the life of the object.
using testing::LogCapture;

// Steps the tree until `done` holds, at most `limit` steps, calling `before` with the step's number
// (from 0) ahead of each; returns the steps taken, limit + 1 when `done` never held.
int steps_until(SceneTree& tree, const std::function<bool()>& done, int limit,
                const std::function<void(int)>& before = {}) {
    // The condition is tested after a step, not before the first one, so a condition that already
    // holds still costs one step and returns 1. An action keyed to number n in `before` runs when
    // n whole steps have passed.
    for (int i = 1; i <= limit; ++i) {
        if (before) before(i - 1);
        tree.step(1);
        if (done()) return i;
    }
    return limit + 1;
}

// Shared fixture: a tree holding the game, the host and the machine, plus a record of what the
// machine's signals delivered. The tree owns the nodes, and the pointers here only refer to them.
class TurnMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = tree.root().add_child(std::make_unique<Game>());
        // The game node and its mode are in place before the machine joins the tree.
        game->mode = Game::Mode::LOCAL_MATCH;
        host = tree.root().add_child(std::make_unique<TurnFakeHost>());
        tm = host->add_child(std::make_unique<TurnMachine>());
        // The three listeners are connected before any match starts, because start_match already
        // emits turn_started, and match_over too when nobody is alive.
        tm->turn_started.connect([this](Node* z) { started.push_back(z); });
        tm->turn_ended.connect([this](Node* z) { ended.push_back(z); });
        tm->match_over.connect([this](int w) { winners.push_back(w); });
        // Fixes the stream so that a drawn order is straight, team 0 first, unless a test asks
        // otherwise. It needs the host, hence its place after the nodes are made.
        set_team_order(false);
    }

    TurnFakeCreature* add_zorp(int team, const std::string& name, bool exempt = false) {
        return host->add_child(std::make_unique<TurnFakeCreature>(team, name, exempt));
    }

    // Seeds the match's stream so that the one draw of the turn order does (or does not) reverse it.
    void set_team_order(bool reversed) {
        // Tries seeds 1, 2, 3 and so on with a separate generator until the first draw falls on
        // the wanted side of 0.5; below 0.5 means reversed. The host's stream then starts fresh on
        // that seed, so the next draw from it must be the one for the turn order.
        for (std::uint64_t seed = 1;; ++seed) {
            RandomNumberGenerator probe(seed);
            if ((probe.randf() < 0.5) == reversed) {
                host->rng.set_seed(seed);
                return;
            }
        }
    }

    std::vector<std::string> order_names() const {
        std::vector<std::string> out;
        // The order holds references that turn null when their creature is freed, so a freed slot
        // shows up as text and is not dereferenced.
        for (const auto& ref : tm->_turn_order) out.push_back(ref ? ref->name() : "<freed>");
        return out;
    }

    std::string active_name() const { return tm->active_zorp ? tm->active_zorp->name() : ""; }

    int frames_until(const std::function<bool()>& pred, int limit) { return steps_until(tree, pred, limit); }

    // Two teams: A (team 0) a1 a2 a3, B (team 1) b1 b2.
    void two_teams() {
        // Creates the creatures and fills `teams`, but starts nothing; the test passes `teams` to
        // start_match itself. The unequal sizes leave a3 without a partner in the third slot.
        a1 = add_zorp(0, "a1");
        a2 = add_zorp(0, "a2");
        a3 = add_zorp(0, "a3");
        b1 = add_zorp(1, "b1");
        b2 = add_zorp(1, "b2");
        teams = {{0, {"a1", "a2", "a3"}}, {1, {"b1", "b2"}}};
    }

    SceneTree tree;
    Game* game = nullptr;
    TurnFakeHost* host = nullptr;
    TurnMachine* tm = nullptr;
    std::vector<TurnTeam> teams;
    // Set by two_teams() and null in tests that don't call it. A pointer whose creature was freed
    // must not be used again.
    TurnFakeCreature *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *b1 = nullptr, *b2 = nullptr;
    std::vector<Node*> started;
    std::vector<Node*> ended;
    std::vector<int> winners;
};

// --- turn order ---------------------------------------------------------------------------------

TEST_F(TurnMachineTest, OrderInterleavesTeamsSlotBySlotAndMayBeReversed) {
    // Reversal swaps the teams within each slot and does not turn the whole list round: slot 1
    // becomes b1 a1, slot 2 b2 a2, and a3 still comes last.
    struct Case {
        bool reversed;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {false, {"a1", "b1", "a2", "b2", "a3"}},
        {true, {"b1", "a1", "b2", "a2", "a3"}},
    };
    two_teams();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reversed ? "reversed" : "straight");
        // Reseeding before each start matters, because the previous start has already used its
        // draw. The second start also shows that a running match can be replaced by a new one.
        set_team_order(c.reversed);
        tm->start_match(teams, make_scheme());
        EXPECT_EQ(order_names(), c.order);
        // The turns then follow the order and wrap around.
        std::vector<std::string> played{active_name()};
        for (int i = 0; i < 5; ++i) {
            tm->skip_turn();
            // skip_turn leaves ACTIVE at once, so waiting for ACTIVE means waiting for the
            // following turn. In a quiet world that takes 60 steps, well under the limit.
            frames_until([&] { return tm->state == State::ACTIVE; }, 200);
            played.push_back(active_name());
        }
        std::vector<std::string> expected = c.order;
        // Five skips after the opening turn give six names: the whole order and then its first
        // creature again.
        expected.push_back(c.order.front());
        EXPECT_EQ(played, expected);
    }
}

TEST_F(TurnMachineTest, OrderTakesOneDrawOfTheMatchStream) {
    two_teams();
    // A copy of the host's generator, advanced by one draw. Equal states afterwards prove that
    // start_match drew exactly once, which keeps later draws of the match in step.
    RandomNumberGenerator probe = host->rng;
    probe.randf();
    tm->start_match(teams, make_scheme());
    EXPECT_EQ(host->rng.state(), probe.state());

    // One team: no draw at all.
    auto* solo = tm;
    // The stream has moved on since the first start, so its state is read again before the start
    // with a single team.
    const std::uint64_t before = host->rng.state();
    solo->start_match({{0, {"a1", "a2", "a3"}}}, make_scheme());
    EXPECT_EQ(host->rng.state(), before);
    EXPECT_EQ(order_names(), (std::vector<std::string>{"a1", "a2", "a3"}));
}

TEST_F(TurnMachineTest, AnOpenerTheModeFixesOpensWithoutDrawing) {
    // A value of -1 or one that names no team leaves the listed order, yet it still skips the
    // draw, just as a valid team does.
    struct Case {
        int opener;
        std::string first;
    };
    const Case cases[] = {
        {0, "a1"},
        {1, "b1"},
        {-1, "a1"},  // the order as listed
        {9, "a1"},   // not a team of the match
    };
    two_teams();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        host->opener = c.opener;
        const std::uint64_t before = host->rng.state();
        tm->start_match(teams, make_scheme());
        EXPECT_EQ(active_name(), c.first);
        // The name alone would not prove it: with the seed from SetUp, a draw would put a1 first
        // as well in the first row. The unchanged state shows that nothing was drawn.
        EXPECT_EQ(host->rng.state(), before);
    }
}

TEST_F(TurnMachineTest, DeadCreatureInTheOrderIsPassedOver) {
    two_teams();
    tm->start_match(teams, make_scheme());
    ASSERT_EQ(active_name(), "a1");
    // The flag is changed without a damage report, and b2 is still alive, so team 1 stays in the
    // match and the turn simply passes on to a2.
    b1->alive = false;
    tm->skip_turn();
    frames_until([&] { return tm->state == State::ACTIVE; }, 200);
    EXPECT_EQ(active_name(), "a2");
    EXPECT_EQ(b1->activations, 0);
    // The dead creature keeps its slot.
    EXPECT_EQ(order_names().size(), 5u);
}

TEST_F(TurnMachineTest, FreedCreatureIsPassedOver) {
    two_teams();
    tm->start_match(teams, make_scheme());
    b1->queue_free();
    // queue_free only marks the node; the step carries the removal out, leaving an empty reference
    // in the order. From here on b1 points to nothing and is not used.
    tree.step(1);
    tm->skip_turn();
    frames_until([&] { return tm->state == State::ACTIVE; }, 200);
    EXPECT_EQ(active_name(), "a2");
}

TEST_F(TurnMachineTest, RosterComesFromNamesElseFromTeamIdInTreeOrder) {
    // Team 0 names two of its three creatures; team 1's names match nobody; team 2 has no
    // creature at all. Exempt creatures never join.
    add_zorp(0, "x");
    add_zorp(0, "y");
    add_zorp(0, "z");
    // Named in team 0's list below and still left out, so being exempt outweighs being named.
    auto* target = add_zorp(0, "dummy", true);
    // Team 1's creatures join "zorps" against their tree order.
    auto* q = host->add_child(std::make_unique<TurnFakeCreature>(1, "q", false, false));
    // The last argument keeps q and p from joining the group by themselves. They join by hand, p
    // first, while q comes first in the tree.
    auto* p = host->add_child(std::make_unique<TurnFakeCreature>(1, "p", false, false));
    p->add_to_group("zorps");
    q->add_to_group("zorps");
    (void)target;
    // Names decide both who joins and in what order: z comes before x although x is earlier in the
    // tree, and y is left out because other names did match. Team 1 matches nobody and falls back
    // to its team id.
    tm->start_match({{0, {"z", "nobody", "x", "dummy"}}, {1, {"nope"}}, {2, {"ghost"}}}, make_scheme());
    // The rosters are z x for team 0, q p for team 1 and none for team 2. Interleaving gives z q,
    // then x p.
    EXPECT_EQ(order_names(), (std::vector<std::string>{"z", "q", "x", "p"}));
}

// --- start-up -----------------------------------------------------------------------------------

TEST_F(TurnMachineTest, StartMatchDeliversTheFirstTurnBeforeReturning) {
    two_teams();
    // The listener copies the machine's fields at the moment of the signal. The starting values
    // are ones the first turn cannot produce, so a listener that never ran would be noticed.
    State seen_state = State::WAITING;
    Node* seen_active = nullptr;
    int seen_count = -1;
    double seen_clock = -1.0;
    tm->turn_started.connect([&](Node*) {
        seen_state = tm->state;
        seen_active = tm->active_zorp.get();
        seen_count = tm->turn_count;
        seen_clock = tm->_time_remaining;
    });
    tm->start_match(teams, make_scheme(30, 3, 8, true));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], a1);
    EXPECT_EQ(seen_state, State::ACTIVE);
    EXPECT_EQ(seen_active, a1);
    EXPECT_EQ(seen_count, 1);
    EXPECT_DOUBLE_EQ(seen_clock, 30.0);
    EXPECT_TRUE(a1->active);
    EXPECT_DOUBLE_EQ(tm->retreat_time, 3.0);
    // Eight minutes is 480 s. No step has been taken, so the full round is still on the clock.
    EXPECT_DOUBLE_EQ(tm->round_time_left, 480.0);
    EXPECT_EQ(tm->_order_cursor, 0);
}

TEST_F(TurnMachineTest, StartMatchWithNobodyToPlayStaysBetween) {
    tm->start_match({{0, {"a"}}, {1, {"b"}}}, make_scheme());
    // An order with no creatures at all gives no result. That differs from an order of dead
    // creatures, which start_match declares a draw.
    EXPECT_EQ(tm->state, State::BETWEEN);
    EXPECT_FALSE(tm->active_zorp);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(winners.empty());
}

TEST_F(TurnMachineTest, NextTurnWithAnEmptyOrderDoesNothing) {
    // Nobody in the match: building the order yields nothing, and stepping a cursor through
    // an empty order must not be attempted.
    tm->_next_turn();
    // Called before any match, the machine keeps the state it was in, here WAITING and below
    // BETWEEN, and the cursor keeps its -1.
    EXPECT_EQ(tm->state, State::WAITING);
    EXPECT_EQ(tm->_order_cursor, -1);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(winners.empty());

    tm->state = State::BETWEEN;
    tm->_next_turn();
    EXPECT_EQ(tm->state, State::BETWEEN);
    EXPECT_TRUE(started.empty());
}

TEST_F(TurnMachineTest, NextTurnBuildsAnEmptyOrderFirst) {
    two_teams();
    // Only the team list is supplied, without start_match, so _next_turn has to build the order
    // before it can move the cursor to its first slot.
    tm->teams_data = teams;
    tm->state = State::BETWEEN;
    tm->_next_turn();
    EXPECT_EQ(order_names().size(), 5u);
    EXPECT_EQ(active_name(), "a1");
    EXPECT_EQ(tm->state, State::ACTIVE);
}

// --- clocks -------------------------------------------------------------------------------------

TEST_F(TurnMachineTest, TurnClockEndsTheTurnThroughASettle) {
    two_teams();
    tm->start_match(teams, make_scheme(2, 5, 10, true));
    // A turn of 2 s is 120 steps; 119 of them leave a little time on the clock and the next one
    // ends the turn.
    tree.step(119);
    EXPECT_EQ(tm->state, State::ACTIVE);
    EXPECT_GT(tm->_time_remaining, 0.0);
    tree.step(1);
    EXPECT_EQ(tm->state, State::SETTLE);
    EXPECT_DOUBLE_EQ(tm->_time_remaining, 0.0);
    // The step that starts the settle does not count towards it, so a full second, 60 steps, is
    // still owed.
    EXPECT_DOUBLE_EQ(tm->_settle_left, 1.0);
    EXPECT_GE(a1->walk_strips, 1);
    // A quiet world ends the settle after 1.0 s, and the next turn starts in the same frame.
    tree.step(59);
    EXPECT_EQ(tm->state, State::SETTLE);
    EXPECT_TRUE(ended.empty());
    // Counted from the start of the turn this is step 180: 120 for the turn and 60 for the settle.
    tree.step(1);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], a1);
    EXPECT_FALSE(a1->active);
    EXPECT_EQ(tm->state, State::ACTIVE);
    EXPECT_EQ(active_name(), "b1");
    EXPECT_EQ(tm->turn_count, 2);
}

TEST_F(TurnMachineTest, TurnEndedIsDeliveredBeforeTheNextTurnStarts) {
    two_teams();
    tm->start_match(teams, make_scheme());
    std::vector<std::string> events;
    // The state is recorded as its number, so a change in the order of State's enumerators changes
    // the text expected below.
    tm->turn_ended.connect([&](Node* z) {
        events.push_back("ended " + z->name() + " state=" + std::to_string(static_cast<int>(tm->state)));
    });
    tm->turn_started.connect([&](Node* z) { events.push_back("started " + z->name()); });
    tm->skip_turn();
    frames_until([&] { return tm->state == State::ACTIVE; }, 200);
    EXPECT_EQ(events, (std::vector<std::string>{"ended a1 state=3", "started b1"}));
}

TEST_F(TurnMachineTest, RetreatRunsItsClockThenSettles) {
    two_teams();
    tm->start_match(teams, make_scheme(45, 5, 10, true));
    std::vector<double> retreats;
    tm->retreat_started.connect([&](double s) { retreats.push_back(s); });
    // The start of the turn has already activated the creature, so the counts are compared with a
    // baseline and not with zero.
    const int activations = a1->activations;
    const int blocks = a1->move_blocks;
    tm->begin_retreat();
    EXPECT_EQ(tm->state, State::RETREAT);
    EXPECT_DOUBLE_EQ(tm->_time_remaining, 5.0);
    EXPECT_EQ(retreats, std::vector<double>{5.0});
    // A retreat activates the creature once more and blocks its moves once, in addition to
    // starting the clock.
    EXPECT_EQ(a1->activations, activations + 1);
    EXPECT_EQ(a1->move_blocks, blocks + 1);

    // Five seconds are 300 steps, so the retreat is still running after 299.
    tree.step(299);
    EXPECT_EQ(tm->state, State::RETREAT);
    tree.step(1);
    EXPECT_EQ(tm->state, State::SETTLE);
    // The end of the retreat asks for a quiet beat, which a request caps at 1.0 s.
    EXPECT_DOUBLE_EQ(tm->_settle_left, 1.0);
}

TEST_F(TurnMachineTest, OperationsInTheWrongStateAreIgnored) {
    two_teams();
    tm->start_match(teams, make_scheme());
    std::vector<double> retreats;
    tm->retreat_started.connect([&](double s) { retreats.push_back(s); });

    tm->begin_retreat();
    ASSERT_EQ(tm->state, State::RETREAT);
    tm->begin_retreat();  // already retreating
    EXPECT_EQ(retreats.size(), 1u);
    // Skipping works from ACTIVE alone. If it worked here, the retreat would be cut short into a
    // settle.
    tm->skip_turn();  // not ACTIVE
    EXPECT_EQ(tm->state, State::RETREAT);

    tm->begin_settle();
    ASSERT_EQ(tm->state, State::SETTLE);
    tm->skip_turn();
    EXPECT_EQ(tm->state, State::SETTLE);
    tm->begin_retreat();  // allowed from a settle
    EXPECT_EQ(tm->state, State::RETREAT);
    EXPECT_EQ(retreats.size(), 2u);

    // The state is forced, as a machine left to itself would not stay BETWEEN with creatures ready
    // to play. Neither the state nor the signal count may react.
    tm->state = State::BETWEEN;
    tm->begin_retreat();
    EXPECT_EQ(tm->state, State::BETWEEN);
    EXPECT_EQ(retreats.size(), 2u);
}

TEST_F(TurnMachineTest, SkipTurnStripsWalkingAndSettles) {
    two_teams();
    tm->start_match(teams, make_scheme());
    // Both flags are raised first, so that finding them down afterwards shows that the skip
    // cleared them.
    a1->input_enabled = true;
    a1->charging = true;
    tm->skip_turn();
    EXPECT_EQ(tm->state, State::SETTLE);
    EXPECT_FALSE(a1->input_enabled);
    EXPECT_FALSE(a1->charging);
    EXPECT_GE(a1->walk_strips, 1);
    EXPECT_DOUBLE_EQ(tm->_settle_left, 1.0);
}

// --- settling -----------------------------------------------------------------------------------

TEST_F(TurnMachineTest, SettleRequestsCountForAtMostOneSecondAndBusyFramesRearm) {
    two_teams();
    for (const double request : {TurnMachine::SETTLE_DEFAULT, TurnMachine::QUIET_BEAT}) {
        // Each request needs a fresh match: a second request in the same settle would find 1.0 s
        // already owed and prove nothing.
        tm->start_match(teams, make_scheme());
        tm->begin_settle(request);
        EXPECT_DOUBLE_EQ(tm->_settle_left, 1.0) << request;
    }
    // A shorter request never shortens the quiet time still owed.
    tm->begin_settle(0.2);
    EXPECT_DOUBLE_EQ(tm->_settle_left, 1.0);

    // A busy step sets the quiet time back to the full QUIET_BEAT, which is longer than 1.0 s. The
    // limit of one second therefore applies to requests and not to this re-arming.
    a1->busy = true;
    tree.step(1);
    EXPECT_DOUBLE_EQ(tm->_settle_left, TurnMachine::QUIET_BEAT);
    EXPECT_TRUE(tm->_settle_was_busy);
    a1->busy = false;
    tree.step(1);
    // The first quiet step already counts, taking one physics step off the beat.
    EXPECT_NEAR(tm->_settle_left, TurnMachine::QUIET_BEAT - SceneTree::PHYSICS_DT, 1e-12);
    EXPECT_FALSE(tm->_settle_was_busy);
    // So the settle ends 1.15 s after the last busy frame.
    EXPECT_EQ(frames_until([&] { return tm->state != State::SETTLE; }, 200), 68);
}

TEST_F(TurnMachineTest, RepeatedSettleRequestsKeepTheElapsedTime) {
    two_teams();
    tm->start_match(teams, make_scheme());
    auto* marker = host->add_child(std::make_unique<Node>("QuakeMarker"));
    // Membership of "fuses" is enough to make a plain node count as busy, so this settle can end
    // only at its cap.
    marker->add_to_group("fuses");
    tm->begin_settle();
    tree.step(300);
    EXPECT_NEAR(tm->_settle_elapsed, 5.0, 1e-9);
    tm->begin_settle();  // another blast mid-settle
    // Restarting the elapsed time here would let a chain of blasts put off the cap again and
    // again.
    EXPECT_NEAR(tm->_settle_elapsed, 5.0, 1e-9);
    // The 10 s cap still counts from the first request.
    EXPECT_NEAR(frames_until([&] { return tm->state != State::SETTLE; }, 1000), 300, 1);
}

TEST_F(TurnMachineTest, SettleCapsDependOnWalkersAndAPendingResult) {
    // At 60 steps a second the caps are 10 s normally, 20 s with a walker alive and 4 s once a
    // result is pending. The last row shows that a pending result outweighs the walker.
    struct Case {
        const char* name;
        bool walker;
        bool pending;
        int frames;  // from the settle request to its end
    };
    const Case cases[] = {
        {"busy world", false, false, 600},
        {"walker alive", true, false, 1200},
        {"result pending", false, true, 240},
        {"result pending with a walker", true, true, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own tree, so nothing left from an earlier row can keep the world busy.
        SceneTree t;
        auto* h = t.root().add_child(std::make_unique<TurnFakeHost>());
        auto* m = h->add_child(std::make_unique<TurnMachine>());
        h->add_child(std::make_unique<TurnFakeCreature>(0, "a"));
        auto* b = h->add_child(std::make_unique<TurnFakeCreature>(1, "b"));
        // Keeps the world busy throughout.
        h->add_child(std::make_unique<Node>("Charge"))->add_to_group("fuses");
        if (c.walker) h->add_child(std::make_unique<Node>("Walker"))->add_to_group("walkers");
        std::vector<int> over;
        m->match_over.connect([&](int w) { over.push_back(w); });
        m->start_match({{0, {"a"}}, {1, {"b"}}}, make_scheme());
        LogCapture log;
        if (c.pending) {
            // With b dead, the check made during an active turn does not end the match. It notes
            // team 0 as the pending winner and starts the settle itself, which is why skip_turn is
            // needed only in the other branch.
            b->alive = false;
            m->_check_for_match_over();
            ASSERT_EQ(m->_pending_winner, 0);
        } else {
            m->skip_turn();
        }
        ASSERT_EQ(m->state, State::SETTLE);
        int frames = 0;
        // The bound lies above the longest cap, 1200 steps, so a settle that never ends fails the
        // count below and does not hang the test.
        while (m->state == State::SETTLE && frames < 2000) {
            t.step(1);
            ++frames;
        }
        EXPECT_NEAR(frames, c.frames, 1);
        // The message tests for an empty capture first, since back() on an empty vector is
        // undefined.
        EXPECT_TRUE(log.has("W/turn settle timeout after")) << (log.lines.empty() ? "" : log.lines.back());
        // -2 is how the log shows NO_RESULT.
        EXPECT_TRUE(log.has(c.pending ? "pending_winner=0 busy=true" : "pending_winner=-2 busy=true"));
        if (c.pending) {
            EXPECT_EQ(over, std::vector<int>{0});
            EXPECT_EQ(m->state, State::MATCH_OVER);
        } else {
            EXPECT_TRUE(over.empty());
            EXPECT_EQ(m->state, State::ACTIVE);  // the turn ended at the cap and the next began
        }
    }
}

// A bare match of two creatures a (team 0) and b (team 1) on its own tree, for the tables below.
struct BareMatch {
    // The creatures join before start_match, which collects the roster from the tree. The listener
    // captures this object's address, so a BareMatch has to stay where it was built. The order
    // draw is left to the host's own stream, and the tests that use this type do not depend on who
    // opens.
    BareMatch() {
        host = tree.root().add_child(std::make_unique<TurnFakeHost>());
        machine = host->add_child(std::make_unique<TurnMachine>());
        a = host->add_child(std::make_unique<TurnFakeCreature>(0, "a"));
        b = host->add_child(std::make_unique<TurnFakeCreature>(1, "b"));
        machine->match_over.connect([this](int w) { winners.push_back(w); });
        machine->start_match({{0, {"a"}}, {1, {"b"}}}, make_scheme());
    }
    // Steps until the settle has ended, calling `each` with the step's number before it; returns
    // the steps taken.
    int settle(const std::function<void(int)>& each, int limit = 2000) {
        // The predicate also holds if no settle is running, so a caller has to start one first;
        // otherwise the call returns after a single step.
        return steps_until(tree, [this] { return machine->state != State::SETTLE; }, limit, each);
    }
    SceneTree tree;
    TurnFakeHost* host = nullptr;
    TurnMachine* machine = nullptr;
    TurnFakeCreature* a = nullptr;
    TurnFakeCreature* b = nullptr;
    std::vector<int> winners;
};

// The cap ends a settle whatever still holds it, but only something busy there makes it a
// timeout: a quiet beat or a camera hold running past the cap ends without the warning. Before,
// both logged "settle timeout ... busy=false".
TEST(TurnMachineSettleCap, OnlyABusyWorldAtTheCapIsATimeout) {
    // busy_steps of 1000 lies beyond the cap of 600 steps, so the charge stays in throughout. With
    // 570 the quiet beat of 69 steps would last until 639, past the cap. With 0 the charge leaves
    // before the first step, and only the camera hold is left.
    struct Case {
        const char* name;
        int busy_steps;  // the charge in "fuses" goes off after these
        bool hold;
        bool warned;
    };
    const Case cases[] = {
        {"busy to the cap", 1000, false, true},
        {"busy until 9.5 s, its quiet beat running past the cap", 570, false, false},
        {"quiet, with a camera hold running past the cap", 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareMatch m;
        Node* charge = m.host->add_child(std::make_unique<Node>("Charge"));
        charge->add_to_group("fuses");
        m.host->hold = c.hold;
        // Capture starts before the settle, so its warning cannot be missed.
        LogCapture log;
        m.machine->skip_turn();
        const int steps = m.settle([&](int step) {
            // Runs ahead of the step with that number, so exactly busy_steps steps have seen the
            // charge.
            if (step == c.busy_steps) charge->remove_from_group("fuses");
        });
        EXPECT_NEAR(steps, 600, 1) << "the cap ends it either way";
        EXPECT_EQ(m.machine->state, State::ACTIVE);
        EXPECT_EQ(log.has("W/turn settle timeout after 10.0s pending_winner=-2 busy=true"), c.warned);
        EXPECT_FALSE(log.has("busy=false"));
    }
}

// A match decided late in a settle still lets what is in flight come down: its 4 s count from the
// decision. Before, they counted from the settle's start, so a match decided 5 s into a settle
// ended on the next step with a shell still in the air.
TEST(TurnMachineSettleCap, ADecidedMatchWaitsAtMostFourSecondsFromTheDecision) {
    // The 4 s are 240 steps, counted from decided_at. A shell landing at 360 ends the match 69
    // steps later, at 429, before the limit of 540. A decision at 540 moves the end to 780, beyond
    // the ordinary cap of 600.
    struct Case {
        const char* name;
        int decided_at;  // the step the last enemy falls in
        int lands_at;    // the step the shell is spent in; -1 never
        int steps;       // from the settle's start to the match's end
    };
    const Case cases[] = {
        {"decided at the start, the shell never lands", 0, -1, 240},
        {"decided 5 s in, the shell landing 1 s later", 300, 360, 360 + 69},
        {"decided 5 s in, the shell never landing", 300, -1, 300 + 240},
        {"decided 9 s in, the shell never landing", 540, -1, 540 + 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareMatch m;
        auto* shell = m.host->add_child(std::make_unique<TurnFakeProjectile>(true));
        m.machine->skip_turn();
        const int steps = m.settle([&](int step) {
            if (step == c.decided_at) {
                m.b->alive = false;
                // The flag alone would go unnoticed during the settle; the damage report is what
                // makes the machine look for a winner.
                m.machine->apply_damage(m.b, 100.0);
            }
            if (step == c.lands_at) shell->live = false;
        });
        // The tolerance leaves room for the check that follows a damage report, which runs after
        // the report and not within it.
        EXPECT_NEAR(steps, c.steps, 2);
        EXPECT_EQ(m.winners, std::vector<int>{0});
    }
}

TEST_F(TurnMachineTest, CameraHoldKeepsAQuietWorldFromEndingTheTurn) {
    two_teams();
    tm->start_match(teams, make_scheme());
    // The hold is set before the skip, so it covers the settle from its first step.
    host->hold = true;
    tm->skip_turn();
    tree.step(120);
    EXPECT_EQ(tm->state, State::SETTLE);
    // The clock stops at zero and does not go negative. With the quiet time used up, one step
    // without the hold is enough to end the turn.
    EXPECT_DOUBLE_EQ(tm->_settle_left, 0.0);  // the quiet time ran out meanwhile
    EXPECT_GT(host->hold_questions, 0);
    host->hold = false;
    tree.step(1);
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(active_name(), "b1");
}

// --- quiet-world test ---------------------------------------------------------------------------

TEST(TurnMachineQuietWorld, BusyRules) {
    // Each row builds a small world under the host. The group decides much of the answer: a plain
    // node counts as busy in "projectiles", "walkers" or "fuses", but not in "zorps", where the
    // creature itself has to report being busy.
    struct Case {
        const char* name;
        std::function<void(Node&)> build;
        bool busy;
    };
    // As the rows use them, the four mine flags are live, armed, moving and placed in "fuses"; the
    // two crate flags are falling and placed in "fuses".
    const Case cases[] = {
        {"nothing", [](Node&) {}, false},
        {"live shell", [](Node& h) { h.add_child(std::make_unique<TurnFakeProjectile>(true)); }, true},
        {"spent shell", [](Node& h) { h.add_child(std::make_unique<TurnFakeProjectile>(false)); }, false},
        {"idol in projectiles",
         [](Node& h) { h.add_child(std::make_unique<Node>("Idol"))->add_to_group("projectiles"); }, true},
        {"walker", [](Node& h) { h.add_child(std::make_unique<Node>("Walker"))->add_to_group("walkers"); }, true},
        {"freed walker",
         [](Node& h) {
             auto* w = h.add_child(std::make_unique<Node>("Walker"));
             w->add_to_group("walkers");
             // No step follows, so the walker is still in the tree when the test asks. Being
             // marked for removal is enough for it not to count.
             w->queue_free();
         },
         false},
        {"charge in fuses", [](Node& h) { h.add_child(std::make_unique<Node>("Charge"))->add_to_group("fuses"); },
         true},
        {"arming mine", [](Node& h) { h.add_child(std::make_unique<TurnFakeMine>(true, false, false, true)); }, true},
        {"moving armed mine", [](Node& h) { h.add_child(std::make_unique<TurnFakeMine>(true, true, true, true)); },
         true},
        {"resting armed mine",
         [](Node& h) { h.add_child(std::make_unique<TurnFakeMine>(true, true, false, true)); }, false},
        {"exploded unarmed mine in fuses",
         [](Node& h) { h.add_child(std::make_unique<TurnFakeMine>(false, false, false, true)); }, false},
        {"falling crate", [](Node& h) { h.add_child(std::make_unique<TurnFakeCrate>(true, true)); }, true},
        {"resting crate", [](Node& h) { h.add_child(std::make_unique<TurnFakeCrate>(false, true)); }, false},
        {"busy creature",
         [](Node& h) { h.add_child(std::make_unique<TurnFakeCreature>(0, "z"))->busy = true; }, true},
        {"busy mine outside fuses",
         [](Node& h) { h.add_child(std::make_unique<TurnFakeMine>(true, true, true, false)); }, true},
        {"busy crate outside fuses", [](Node& h) { h.add_child(std::make_unique<TurnFakeCrate>(true, false)); },
         true},
        {"plain node in zorps", [](Node& h) { h.add_child(std::make_unique<Node>("Prop"))->add_to_group("zorps"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTree t;
        auto* h = t.root().add_child(std::make_unique<TurnFakeHost>());
        auto* m = h->add_child(std::make_unique<TurnMachine>());
        c.build(*h);
        // The question can be put without a match running. Besides returning the answer, the call
        // stores it in _settle_was_busy.
        EXPECT_EQ(m->_world_busy(), c.busy);
        EXPECT_EQ(m->_settle_was_busy, c.busy);
    }
}

TEST(TurnMachineQuietWorld, RestingMinesAndCratesLeaveFusesOthersStay) {
    SceneTree t;
    auto* h = t.root().add_child(std::make_unique<TurnFakeHost>());
    auto* m = h->add_child(std::make_unique<TurnMachine>());
    auto* resting_mine = h->add_child(std::make_unique<TurnFakeMine>(true, true, false, true));
    auto* resting_crate = h->add_child(std::make_unique<TurnFakeCrate>(false, true));
    auto* exploded = h->add_child(std::make_unique<TurnFakeMine>(false, true, false, true));
    // This call does the work checked below: while looking for something busy, it takes resting
    // mines and crates out of "fuses". They keep their other groups.
    EXPECT_FALSE(m->_world_busy());
    EXPECT_FALSE(resting_mine->is_in_group("fuses"));
    EXPECT_FALSE(resting_crate->is_in_group("fuses"));
    EXPECT_TRUE(resting_mine->is_in_group("mines"));
    EXPECT_TRUE(exploded->is_in_group("fuses"));  // passed over, not touched

    // The test stops at the first busy member: a resting mine behind a busy one stays.
    SceneTree t2;
    auto* h2 = t2.root().add_child(std::make_unique<TurnFakeHost>());
    auto* m2 = h2->add_child(std::make_unique<TurnMachine>());
    // This mine is still arming, so the search ends with it and does not get to the resting one
    // behind.
    h2->add_child(std::make_unique<TurnFakeMine>(true, false, false, true));
    auto* later = h2->add_child(std::make_unique<TurnFakeMine>(true, true, false, true));
    EXPECT_TRUE(m2->_world_busy());
    EXPECT_TRUE(later->is_in_group("fuses"));
}

TEST_F(TurnMachineTest, BusyShellHoldsTheTurnUntilItIsSpent) {
    two_teams();
    tm->start_match(teams, make_scheme());
    auto* shell = host->add_child(std::make_unique<TurnFakeProjectile>(true));
    tm->begin_settle();
    // Five seconds is far beyond a quiet settle but short of the 10 s cap, so only the shell can
    // be holding the turn.
    tree.step(300);
    EXPECT_EQ(tm->state, State::SETTLE);
    shell->live = false;
    // The last busy step left the whole quiet beat owed, 69 steps. The end comes at step 369, so
    // the cap plays no part.
    EXPECT_EQ(frames_until([&] { return tm->state != State::SETTLE; }, 200), 69);
}

// --- winning ------------------------------------------------------------------------------------

TEST_F(TurnMachineTest, DamageReportChecksForAWinnerAfterTheFrame) {
    two_teams();
    tm->start_match(teams, make_scheme());
    b1->alive = false;
    // At this point b2 still stands, so a check made inside the call would find no winner. The
    // report only schedules one.
    tm->apply_damage(b1, 50.0);
    // Another creature of the same blast is hurt after the report: the check must count it.
    b2->alive = false;
    EXPECT_EQ(tm->_pending_winner, TurnMachine::NO_RESULT);
    LogCapture log;
    // The deferred check runs in this step, sees both dead, starts the settle and makes the active
    // creature let go of its input.
    tree.step(1);
    EXPECT_EQ(tm->_pending_winner, 0);
    EXPECT_EQ(tm->state, State::SETTLE);
    EXPECT_GE(a1->input_releases, 1);
    EXPECT_TRUE(log.has("I/turn wipeout pending winner=0 state=1"));
}

TEST_F(TurnMachineTest, LastEnemyDyingEndsTheMatchWithinFourSecondsWithoutATurnEnd) {
    two_teams();
    tm->start_match(teams, make_scheme());
    host->add_child(std::make_unique<Node>("Charge"))->add_to_group("fuses");  // never quiet
    b1->alive = false;
    b2->alive = false;
    // A single report is enough, because the check looks at all creatures of the order and not
    // just at the one reported.
    tm->apply_damage(b2, 100.0);
    tree.step(1);
    ASSERT_EQ(tm->state, State::SETTLE);
    const int frames = frames_until([&] { return !winners.empty(); }, 1000);
    // The 4 s limit on a pending result applies here, since the charge keeps the world from going
    // quiet.
    EXPECT_NEAR(frames, 240, 1);
    EXPECT_EQ(winners, std::vector<int>{0});
    // The match ends in the middle of a turn, so turn_ended is not emitted. The active creature is
    // still stood down and the pending result cleared.
    EXPECT_TRUE(ended.empty());
    EXPECT_EQ(tm->state, State::MATCH_OVER);
    EXPECT_FALSE(tm->active_zorp);
    EXPECT_FALSE(a1->active);
    EXPECT_EQ(tm->_pending_winner, TurnMachine::NO_RESULT);
}

TEST_F(TurnMachineTest, EveryTeamWipedOutIsADraw) {
    two_teams();
    tm->start_match(teams, make_scheme());
    for (auto* z : {a1, a2, a3, b1, b2}) {
        z->alive = false;
        // Five reports in one frame must lead to a single result, which the comparison with a list
        // of one entry checks.
        tm->apply_damage(z, 100.0);
    }
    frames_until([&] { return !winners.empty(); }, 400);
    EXPECT_EQ(winners, std::vector<int>{TurnMachine::DRAW});
}

TEST_F(TurnMachineTest, TeamFoundWipedAtTurnEndLosesAtOnce) {
    two_teams();
    tm->start_match(teams, make_scheme());
    // Gone without a damage report: the turn's end finds it.
    b1->alive = false;
    b2->alive = false;
    // Without a report nothing is pending, so the settle runs its normal second and turn_ended
    // comes first. The check after it finds team 1 gone and ends the match without another settle
    // or a new turn.
    tm->skip_turn();
    frames_until([&] { return !winners.empty(); }, 200);
    EXPECT_EQ(ended, std::vector<Node*>{a1});
    EXPECT_EQ(winners, std::vector<int>{0});
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(TurnMachineTest, NoCreatureOfTheOrderAliveLooksAtEveryCreature) {
    two_teams();
    tm->start_match(teams, make_scheme());
    // A creature outside the order (a rescued straggler of team 7) is the only one standing.
    add_zorp(7, "straggler");
    for (auto* z : {a1, a2, a3, b1, b2}) z->alive = false;
    // In BETWEEN the check announces a result immediately. During an active turn it would only
    // mark the winner as pending and wait for a settle.
    tm->state = State::BETWEEN;
    tm->_check_for_match_over();
    EXPECT_EQ(winners, std::vector<int>{7});
}

TEST_F(TurnMachineTest, ThreeTeamsWithTwoStandingFightOn) {
    two_teams();
    auto* c1 = add_zorp(2, "c1");
    // The fixture's list is extended before the start, so c1 takes a slot in the order and its
    // death is a real loss for team 2.
    teams.push_back({2, {"c1"}});
    tm->start_match(teams, make_scheme());
    c1->alive = false;
    tm->apply_damage(c1, 100.0);
    tree.step(1);
    EXPECT_EQ(tm->_pending_winner, TurnMachine::NO_RESULT);
    // A damage report that decides nothing leaves the turn running.
    EXPECT_EQ(tm->state, State::ACTIVE);
}

TEST_F(TurnMachineTest, SingleTeamOrderIsNeverDecided) {
    // A lesson: one team and practice targets that take no turns.
    auto* trainee = add_zorp(0, "Trainee");
    // The exempt targets take no slot, so the order has one team, and one team left standing
    // cannot count as a victory. Otherwise the lesson would be won as soon as it began.
    add_zorp(1, "target1", true);
    add_zorp(1, "target2", true);
    tm->start_match({{0, {"Trainee"}}}, make_scheme(999, 10, 0, false));
    ASSERT_EQ(active_name(), "Trainee");
    trainee->alive = false;
    tm->apply_damage(trainee, 100.0);
    tm->begin_settle();
    frames_until([&] { return tm->state != State::SETTLE; }, 200);
    EXPECT_TRUE(winners.empty());
    // With its only creature dead the machine has no turn to give and waits. The further 120 steps
    // show that it neither retries into a turn nor declares a draw.
    EXPECT_EQ(tm->state, State::BETWEEN);
    EXPECT_FALSE(tm->active_zorp);
    tree.step(120);
    EXPECT_EQ(tm->state, State::BETWEEN);
}

TEST_F(TurnMachineTest, StartMatchWithEveryoneDeadIsADrawAtOnce) {
    two_teams();
    for (auto* z : {a1, a2, a3, b1, b2}) z->alive = false;
    // The order is built, dead creatures included, and the check finds nobody alive before a first
    // turn is given. No step is needed.
    tm->start_match(teams, make_scheme());
    EXPECT_EQ(winners, std::vector<int>{TurnMachine::DRAW});
    EXPECT_EQ(tm->state, State::MATCH_OVER);
    EXPECT_TRUE(started.empty());
}

TEST_F(TurnMachineTest, ListenerEndingTheMatchAtTurnEndStopsTheNextTurn) {
    two_teams();
    tm->start_match(teams, make_scheme());
    // A mission objective met at the turn's end: the results put the machine out of play.
    tm->turn_ended.connect([&](Node*) { tm->state = State::MATCH_OVER; });
    tm->skip_turn();
    // Long enough for the 60 steps of settle and for a following turn to have started, had there
    // been one.
    tree.step(200);
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(b1->activations, 0);
    EXPECT_EQ(tm->state, State::MATCH_OVER);
}

TEST_F(TurnMachineTest, MatchOverIsFinal) {
    two_teams();
    tm->start_match(teams, make_scheme(45, 5, 1, true));
    b1->alive = false;
    b2->alive = false;
    tm->state = State::BETWEEN;
    tm->_check_for_match_over();
    ASSERT_EQ(winners, std::vector<int>{0});
    // A running clock would lose 2 s over the 120 steps below, so an equal value shows that it has
    // stopped.
    const double round_left = tm->round_time_left;
    tree.step(120);
    EXPECT_DOUBLE_EQ(tm->round_time_left, round_left);
    tm->begin_settle();
    EXPECT_EQ(tm->state, State::MATCH_OVER);
    a1->alive = false;
    tm->_check_for_match_over();
    // A pending result is planted by hand so that _finalize_match_over has something to announce;
    // the match being over must still keep it silent.
    tm->_pending_winner = 1;
    tm->_finalize_match_over();
    EXPECT_EQ(winners.size(), 1u);
    tm->skip_turn();
    tm->begin_retreat();
    EXPECT_EQ(tm->state, State::MATCH_OVER);
}

// --- round clock --------------------------------------------------------------------------------

TEST_F(TurnMachineTest, RoundClockStartsSuddenDeathOnceWhenTheSchemeAllows) {
    // The round clock reaching zero starts sudden death only if the scheme allows it. A round of 0
    // minutes also reads 0.0 but counts as no clock, so it must not trigger on the first step.
    struct Case {
        const char* name;
        int round_minutes;
        bool scheme_sudden_death;
        bool expect_sudden_death;
        double round_left_after;
    };
    const Case cases[] = {
        {"sudden death on", 1, true, true, 0.0},
        {"sudden death off", 1, false, false, 0.0},
        {"no round clock", 0, true, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTree t;
        auto* h = t.root().add_child(std::make_unique<TurnFakeHost>());
        auto* m = h->add_child(std::make_unique<TurnMachine>());
        h->add_child(std::make_unique<TurnFakeCreature>(0, "a"));
        h->add_child(std::make_unique<TurnFakeCreature>(1, "b"));
        int events = 0;
        m->sudden_death_started.connect([&] { ++events; });
        // Short turns, so the clock also runs through settles.
        m->start_match({{0, {"a"}}, {1, {"b"}}}, make_scheme(3, 5, c.round_minutes, c.scheme_sudden_death));
        // One minute is 3600 steps; this stops one short of it.
        t.step(3599);
        EXPECT_EQ(events, 0);
        EXPECT_FALSE(m->sudden_death);
        t.step(1);
        EXPECT_EQ(events, c.expect_sudden_death ? 1 : 0);
        EXPECT_EQ(m->sudden_death, c.expect_sudden_death);
        // Ten more seconds at zero must not start sudden death a second time.
        t.step(600);
        EXPECT_EQ(events, c.expect_sudden_death ? 1 : 0);
        EXPECT_DOUBLE_EQ(m->round_time_left, c.round_left_after);
        // A turn of 180 steps and a settle of 60 make 240, so about 17 turns fit into 4200 steps.
        // This confirms that the round clock ran across many settles.
        EXPECT_GT(m->turn_count, 10);
    }
}

TEST_F(TurnMachineTest, StartMatchClearsSuddenDeathAndThePendingResult) {
    two_teams();
    tm->start_match(teams, make_scheme());
    // Leftovers of an earlier match are planted by hand. turn_count comes out as 1 and not 0,
    // because start_match already begins the first turn.
    tm->sudden_death = true;
    tm->_pending_winner = 1;
    tm->turn_count = 9;
    tm->start_match(teams, make_scheme());
    EXPECT_FALSE(tm->sudden_death);
    EXPECT_EQ(tm->_pending_winner, TurnMachine::NO_RESULT);
    EXPECT_EQ(tm->turn_count, 1);
}

TEST_F(TurnMachineTest, SuspendedMachineRunsNoClock) {
    two_teams();
    tm->start_match(teams, make_scheme(2, 5, 10, true));
    // With its physics processing off, the machine gets no steps. The 300 steps would otherwise
    // outlast the turn of 2 s, and both clocks have to keep their starting values.
    tm->set_physics_process(false);
    tree.step(300);
    EXPECT_EQ(tm->state, State::ACTIVE);
    EXPECT_DOUBLE_EQ(tm->_time_remaining, 2.0);
    EXPECT_DOUBLE_EQ(tm->round_time_left, 600.0);
    // Operations still act.
    tm->skip_turn();
    // skip_turn is called directly and does not depend on processing, so the state changes
    // although no clock will count the settle down.
    EXPECT_EQ(tm->state, State::SETTLE);
}

}  // namespace
}  // namespace zorps
