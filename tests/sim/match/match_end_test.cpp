/*
 * Checks how a match ends: the awards, the results shown, and the bookkeeping of deaths that feeds
 * them. The award test hands bare creatures to MatchEnd::compute_match_awards with no match around
 * them. The others start a headless local match through the MatchEnding fixture, then either kill
 * creatures or call MatchProbe::on_match_over with a chosen winner, and read match_results().
 * After kills the tree has to be stepped before the result is read, which is why until_results or
 * a stepping loop stands between the two.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ai/zorp_ai.hpp"
#include "match_fixture.hpp"
#include "modes/campaign.hpp"
#include "modes/deathmatch_mode.hpp"
#include "modes/ladder_companion.hpp"
#include "modes/training_mode.hpp"

namespace zorps {
namespace {

using testing::MatchProbe;
using testing::MatchWorld;

// --- awards ------------------------------------------------------------------------------------

struct Stats {
    const char* name;
    int kills = 0;
    double dealt = 0.0;
    double taken = 0.0;
    // Order of death counted from 0; -1 is a creature that has not died, the same value a living
    // creature carries in a match.
    int death = -1;
    bool drowned = false;
};

// Turns each row into a creature and returns the award lines. The list holds raw pointers only, so
// `keep` owns the nodes and has to outlive the call that computes the awards.
std::vector<std::string> awards_for(const std::vector<Stats>& rows) {
    std::vector<std::unique_ptr<Node>> keep;
    std::vector<Node*> list;
    for (const Stats& r : rows) {
        auto z = std::make_unique<ZorpActor>();
        z->set_identity({.zorp_name = r.name});
        z->set_stats({r.kills, r.dealt, r.taken, r.death, r.drowned});
        // The raw pointer is taken before the move below empties `z`; the creature itself stays
        // where it is.
        list.push_back(z.get());
        keep.push_back(std::move(z));
    }
    // Whatever is not a creature is passed over.
    keep.push_back(std::make_unique<Node>("NotACreature"));
    // The stray node goes into the middle, so there are creatures on both sides of it: with three
    // rows it lands at index 1, between A and B.
    list.insert(list.begin() + static_cast<long>(list.size() / 2), keep.back().get());
    return MatchEnd::compute_match_awards(list);
}

TEST(MatchAwards, FromTheMatchCounters) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<Stats> rows;
        V want;
    };
    // Some rows turn on ties. In the second, B's 10.000001 beats both 10.0s for most damage yet
    // prints as 10, and C is more useless than A with the same damage because it has no kill. In
    // the last, A and B both took 100, the tie goes to A, and as A is already the most useless no
    // punching bag is named; it does not pass on to B. With no kills in a row, no biggest killer
    // is named.
    const Case cases[] = {
        {"nobody did anything: the first is the most useless", {{"A"}, {"B"}, {"C"}}, V{"Most useless: A (0 dmg)"}},
        {"equal damage: fewer kills, then more damage taken",
         {{"A", 1, 10.0, 0.0}, {"B", 0, 10.000001, 3.0}, {"C", 0, 10.0, 5.0}},
         V{"Biggest killer: A (1)", "Most damage: B (10)", "Most useless: C (10 dmg)"}},
        {"equal kills: more damage wins, the first on a full tie",
         {{"A", 2, 50.0, 20.0}, {"B", 2, 80.4, 10.0}, {"C", 2, 80.4, 0.0}, {"D", 0, 0.0, 0.0}},
         V{"Biggest killer: B (2)", "Most damage: B (80)", "Most useless: D (0 dmg)", "Punching bag: A (20 taken)"}},
        {"the punching bag is left out when it is the most useless one",
         {{"A", 1, 60.0, 0.0}, {"B", 0, 5.0, 140.6}}, V{"Biggest killer: A (1)", "Most damage: A (60)", "Most useless: B (5 dmg)"}},
        {"first to die and the first drowned; the bag ties go to the first, the most useless one",
         {{"A", 0, 0.0, 100.0, 1, true}, {"B", 0, 30.0, 100.0, 0, false}, {"C", 0, 0.0, 0.0, 2, true}, {"D", 0, 12.0, 0.0}},
         V{"Most damage: B (30)", "Most useless: A (0 dmg)", "First to die: B", "Went for a swim: A"}},
    };
    for (const Case& k : cases) EXPECT_EQ(awards_for(k.rows), k.want) << k.what;
    // No creatures means no awards, not even a most useless one.
    EXPECT_TRUE(MatchEnd::compute_match_awards({}).empty());
}

// --- headless matches to their end -------------------------------------------------------------

class MatchEnding : public MatchWorld {
protected:
    // A local match on its first turn with every team steered by hand and no computer opponent.
    MatchController* started(int team_count = 2) {
        world = {2400, 900};
        MatchController* mc = start_local(team_count);
        run_start_up(mc);
        EXPECT_TRUE(mc->startup_finished());
        for (TeamRecord& t : MatchProbe::match_teams(*mc)) t.is_ai = false;
        // Who steers is chosen at start-up; here every team is this machine's.
        MatchProbe::steering(*mc).choose(-1);
        if (ZorpAI* ai = ZorpAI::of(*mc)) ai->queue_free();
        // The computer opponent is only queued for removal above; the tick lets that happen before
        // a test goes on.
        tree.step(1);
        return mc;
    }
    // Returns a separate list of those alive at the time of the call. Tests keep it and go on
    // indexing it while its members die, so entries may be dead later on.
    std::vector<ZorpActor*> team(MatchController* mc, int team_id) const {
        std::vector<ZorpActor*> out;
        for (ZorpActor* z : testing::MatchProbe::living_zorps(*mc))
            if (z->team_id() == team_id) out.push_back(z);
        return out;
    }
    // `by` shoots `victim` dead, as the explosion routine would report it.
    void kill(MatchController* mc, ZorpActor* victim, ZorpActor* by = nullptr) {
        // The attacker has to be noted before the damage, because the death is credited to whoever
        // was noted last. Without `by` nothing is written and an earlier note stays in force.
        if (by != nullptr) mc->weapon_host().note_attacker(victim, by->team_id(), by);
        // Goes 1000 beyond the current health, so the hit kills however much health the victim
        // has: at 100 health it deals 1100.
        victim->take_damage(victim->health() + 1000.0, by);
    }
    // Gives up silently after `seconds` of simulated time, so a caller that depends on the results
    // has to check results_shown() itself.
    void until_results(MatchController* mc, double seconds = 20.0) {
        for (double t = 0.0; t < seconds && !mc->results_shown(); t += SceneTree::PHYSICS_DT) tree.step(1);
    }
    std::string team_name(MatchController* mc, int id) const { return testing::MatchProbe::team_name(*mc, id); }
};

TEST_F(MatchEnding, TheLastTeamStandingWinsAndTheResultIsLogged) {
    MatchController* mc = started();
    // Neither a team nor the -1 of a draw, so a signal that never fires cannot pass for a result.
    int ended_with = -5;
    game->match_ended.connect([&ended_with](int w) { ended_with = w; });
    ZorpActor* shooter = team(mc, 0).front();
    const auto victims = team(mc, 1);
    for (ZorpActor* z : victims) kill(mc, z, shooter);
    until_results(mc);
    ASSERT_TRUE(mc->results_shown());
    const MatchResults& r = mc->match_results();
    EXPECT_EQ(r.winner_id, 0);
    EXPECT_EQ(mc->match_winner_id(), 0);
    EXPECT_EQ(r.title, "VICTORY");
    EXPECT_EQ(r.subtitle, team_name(mc, 0) + " wins the match!");
    EXPECT_TRUE(r.player_won);
    EXPECT_EQ(ended_with, 0);
    EXPECT_EQ(mc->turn_machine()->state, TurnMachine::State::MATCH_OVER);
    ASSERT_FALSE(r.awards.empty());
    // One kill for each member of the other team, which makes four creatures a side in this match.
    EXPECT_EQ(r.awards.front(), "Biggest killer: " + shooter->zorp_name() + " (4)");
    // Looked up anywhere in the list, since only the killer's line has a fixed place at the front.
    // The victims die in list order, so the first of them has the lowest death number.
    EXPECT_NE(std::find(r.awards.begin(), r.awards.end(), "First to die: " + victims.front()->zorp_name()), r.awards.end());
    EXPECT_TRUE(logged("I/match match_over winner=0 mode=2"));
    EXPECT_TRUE(logged("I/match results VICTORY: "));
    // Covers the winners too: nobody can be steered once the match is over, alive or not.
    for (ZorpActor* z : mc->creatures()) EXPECT_FALSE(z->input_enabled()) << z->zorp_name();
    // Nothing more happens: the results are shown once.
    testing::MatchProbe::on_match_over(*mc, 1);
    // Team 1 as the winner would read DEFEAT for this player, so an unchanged title shows that the
    // second call left the results alone.
    EXPECT_EQ(mc->match_results().title, "VICTORY");
}

TEST_F(MatchEnding, LosingAndWipingEveryoneOutSayWhatHappened) {
    {
        MatchController* mc = started();
        for (ZorpActor* z : team(mc, 0)) kill(mc, z);
        until_results(mc);
        ASSERT_TRUE(mc->results_shown());
        EXPECT_EQ(mc->match_results().title, "DEFEAT");
        EXPECT_EQ(mc->match_results().subtitle, team_name(mc, 1) + " wins the match.");
        EXPECT_FALSE(mc->match_results().player_won);
    }
    {
        MatchController* mc = started();
        // Everyone dies before the next tick, so no tick sees one team standing alone and the
        // match ends as a draw instead of a win.
        for (ZorpActor* z : testing::MatchProbe::living_zorps(*mc)) kill(mc, z);
        until_results(mc);
        ASSERT_TRUE(mc->results_shown());
        EXPECT_EQ(mc->match_results().winner_id, -1);
        EXPECT_EQ(mc->match_results().title, "DRAW");
        EXPECT_EQ(mc->match_results().subtitle, "Everyone wiped out.");
        EXPECT_TRUE(logged("I/match match_over winner=-1 mode=2"));
    }
}

TEST_F(MatchEnding, ACampaignSaysMissionFailedForEverythingButAWin) {
    struct Case {
        int winner;
        const char* title;
        const char* subtitle;
    };
    // The title still follows the winner, so a draw stays DRAW; only the subtitle is replaced by
    // the campaign's own text.
    const Case cases[] = {{0, "VICTORY", "Hold the bridge!"}, {1, "DEFEAT", "Mission failed."}, {-1, "DRAW", "Mission failed."}};
    for (const Case& k : cases) {
        // Each case needs a fresh match, because a match shows its results only once.
        MatchController* mc = started();
        game->mode = Game::Mode::CAMPAIGN;
        Campaign* c = MatchProbe::add_companion<Campaign>(*mc);
        c->mission.win_text = "Hold the bridge!";
        testing::MatchProbe::on_match_over(*mc, k.winner);
        EXPECT_EQ(mc->match_results().title, k.title) << k.winner;
        EXPECT_EQ(mc->match_results().subtitle, k.subtitle) << k.winner;
    }
    // Outside a campaign a loss is never "Mission failed.".
    MatchController* mc = started();
    game->mode = Game::Mode::DEATHMATCH;
    testing::MatchProbe::on_match_over(*mc, 1);
    EXPECT_EQ(mc->match_results().subtitle, team_name(mc, 1) + " wins the match.");
}

TEST_F(MatchEnding, ALadderWinClearsItsRank) {
    MatchController* mc = started();
    game->mode = Game::Mode::DEATHMATCH;
    MatchProbe::add_companion<LadderCompanion>(*mc);
    game->deathmatch_rank = 3;
    EXPECT_EQ(DeathmatchMode::highest_unlocked(), 1);
    testing::MatchProbe::on_match_over(*mc, 0);
    EXPECT_EQ(mc->match_results().subtitle, "Rank 3 cleared! " + team_name(mc, 0) + " wins the match!");
    // Clearing rank 3 opens rank 4 directly. The new value comes from the rank that was played,
    // not from adding one to the old value of 1, which would give 2.
    EXPECT_EQ(DeathmatchMode::highest_unlocked(), 4);
}

TEST_F(MatchEnding, CompletingAMissionEndsTheMatchAtOnceWithoutAResultFromTheTurns) {
    MatchController* mc = started();
    TurnMachine* tm = mc->turn_machine();
    int delivered = 0;
    // Counts what the turn machine itself announces. The mission has to put it into MATCH_OVER
    // without this signal, or a second result would follow the first.
    tm->match_over.connect([&delivered](int) { ++delivered; });
    mc->mode_host().complete_mission("The bridge holds.");
    ASSERT_TRUE(mc->results_shown());
    EXPECT_EQ(mc->match_results().title, "VICTORY");
    EXPECT_EQ(mc->match_results().subtitle, "The bridge holds.");
    EXPECT_EQ(mc->match_results().winner_id, 0);
    EXPECT_EQ(tm->state, TurnMachine::State::MATCH_OVER);
    // The turns have stopped: killing the player's team now changes nothing.
    for (ZorpActor* z : team(mc, 0)) kill(mc, z);
    // Leaves six seconds in which a wiped-out team could still be noticed and turned into a
    // defeat.
    tree.step_seconds(6.0);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(mc->match_results().title, "VICTORY");
}

TEST_F(MatchEnding, TrainingNeverOpensTheResults) {
    MatchController* mc = started();
    game->mode = Game::Mode::TRAINING;
    MatchProbe::add_companion<TrainingMode>(*mc);
    testing::MatchProbe::on_match_over(*mc, 0);
    EXPECT_FALSE(mc->results_shown());
    // The winner is recorded even though the results stay closed.
    EXPECT_EQ(mc->match_winner_id(), 0);
}

// --- deaths ------------------------------------------------------------------------------------

TEST_F(MatchEnding, KillsAreCreditedToTheLastAttackerAndEnemyKillsAreReported) {
    MatchController* mc = started();
    std::vector<int> enemy_kills;
    mc->objective_updated.connect([&enemy_kills](const std::string& name, const MatchController::ObjectiveData& d) {
        if (name == "enemy_killed") enemy_kills.push_back(d.source_team_id);
    });
    const auto ours = team(mc, 0);
    const auto theirs = team(mc, 1);
    // Two of ours die below while the third does the shooting, so fewer than three would index
    // past the end.
    ASSERT_GE(ours.size(), 3u);
    ASSERT_GE(theirs.size(), 3u);

    kill(mc, ours[0], ours[0]);  // its own shot
    EXPECT_EQ(ours[0]->stats().kills, 0);
    EXPECT_TRUE(enemy_kills.empty());

    kill(mc, ours[1], ours[2]);  // a teammate's
    // A teammate's death counts in the shooter's own kills but is not reported as an enemy kill;
    // the two tallies follow different rules.
    EXPECT_EQ(ours[2]->stats().kills, 1);
    EXPECT_TRUE(enemy_kills.empty());

    // Hit by an enemy earlier, then an attack with no creature: the team changes, the creature stays.
    mc->weapon_host().note_attacker(theirs[0], 0, ours[2]);
    mc->weapon_host().note_attacker(theirs[0], 0, nullptr);
    // No attacker is passed, so the notes made above decide the credit; passing one would
    // overwrite them.
    kill(mc, theirs[0]);
    // One from the teammate and one from this enemy.
    EXPECT_EQ(ours[2]->stats().kills, 2);
    EXPECT_EQ(enemy_kills, std::vector<int>{0});

    // Death numbers follow the order of the deaths.
    EXPECT_EQ(ours[0]->stats().death_index, 0);
    EXPECT_EQ(ours[1]->stats().death_index, 1);
    EXPECT_EQ(theirs[0]->stats().death_index, 2);
    EXPECT_EQ(theirs[1]->stats().death_index, -1);
}

TEST_F(MatchEnding, TurnsPassOverTheDead) {
    MatchController* mc = started();
    TurnMachine* tm = mc->turn_machine();
    const auto theirs = team(mc, 1);
    // Starts at 1 to leave theirs[0] as the only survivor of its team.
    for (std::size_t i = 1; i < theirs.size(); ++i) kill(mc, theirs[i]);
    std::vector<const ZorpActor*> turns;
    tm->turn_started.connect([&turns](Node* n) { turns.push_back(dynamic_cast<ZorpActor*>(n)); });
    for (int i = 0; i < 9; ++i) {
        const std::size_t n = turns.size();
        tm->skip_turn();
        // Waits until the handler has recorded a new turn. If none comes within 900 ticks the list
        // stays short and the size check below fails.
        for (int f = 0; f < 900 && turns.size() == n; ++f) tree.step(1);
    }
    // The order goes slot by slot: the dead slots pass to the next living creature, so the
    // survivor keeps its one slot a round and its team's other slots fall to the other side.
    ASSERT_EQ(turns.size(), 9u);
    int survivor_turns = 0;
    for (const ZorpActor* z : turns) {
        ASSERT_NE(z, nullptr);
        EXPECT_TRUE(z->is_alive()) << z->zorp_name();
        if (z->team_id() == 1) {
            EXPECT_EQ(z, theirs[0]);
            ++survivor_turns;
        }
    }
    // With four creatures a side a round has eight slots, so nine turns run just past one round
    // and the survivor's single slot comes up once or twice; 3 leaves a little room.
    EXPECT_GE(survivor_turns, 1);
    EXPECT_LE(survivor_turns, 3);
}

TEST_F(MatchEnding, TheLocalTeamWipedOutAmongThreeOrMoreSeesTheEliminationCardOnce) {
    // With four teams three rivals remain after the local team is gone, so the match is not
    // decided and the card has a reason to appear.
    MatchController* mc = started(4);
    TurnMachine* tm = mc->turn_machine();
    for (ZorpActor* z : team(mc, 0)) kill(mc, z);
    bool shown = false;
    for (int f = 0; f < 900 && !shown; ++f) {
        tree.step(1);
        shown = MatchProbe::deaths(*mc).elimination_hold();
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "ELIMINATED");
    // The turn machine stands still while the card is up, so no turns pass until the player
    // chooses to watch.
    EXPECT_FALSE(tm->is_physics_processing());
    EXPECT_FALSE(mc->results_shown());

    static_cast<MatchViewHost*>(mc)->watch_after_elimination();
    EXPECT_EQ(MatchHUD::of(*mc)->banner_text(), "SPECTATING");
    EXPECT_TRUE(tm->is_physics_processing());
    EXPECT_FALSE(MatchProbe::deaths(*mc).elimination_hold());
    // Never a second time, and the match plays on to its result.
    MatchProbe::pending_elim_check(*mc) = true;
    // The check has been requested again by hand; two ticks give it the chance to raise the card a
    // second time.
    tree.step(2);
    EXPECT_FALSE(MatchProbe::deaths(*mc).elimination_hold());
    for (ZorpActor* z : team(mc, 2)) kill(mc, z);
    for (ZorpActor* z : team(mc, 3)) kill(mc, z);
    until_results(mc);
    EXPECT_EQ(mc->match_results().winner_id, 1);
    EXPECT_EQ(mc->match_results().title, "DEFEAT");
}

TEST_F(MatchEnding, NoEliminationCardForAnotherTeamOrWhenOnlyOneRivalIsLeft) {
    {
        MatchController* mc = started(4);
        for (ZorpActor* z : team(mc, 2)) kill(mc, z);
        tree.step_seconds(5.0);
        EXPECT_FALSE(MatchProbe::deaths(*mc).elimination_hold());
        // The hold alone would miss a card that had come and gone; this flag tells whether the
        // player was ever prompted.
        EXPECT_FALSE(MatchProbe::deaths(*mc).local_elim_prompted());
    }
    {
        MatchController* mc = started(4);
        // All three teams fall before the next tick, leaving one rival, so the match goes straight
        // to its result.
        for (int t : {0, 2, 3})
            for (ZorpActor* z : team(mc, t)) kill(mc, z);
        until_results(mc);
        EXPECT_FALSE(MatchProbe::deaths(*mc).local_elim_prompted());
        EXPECT_EQ(mc->match_results().winner_id, 1);
    }
    {
        MatchController* mc = started(2);
        for (ZorpActor* z : team(mc, 0)) kill(mc, z);
        until_results(mc);
        EXPECT_FALSE(MatchProbe::deaths(*mc).local_elim_prompted());
        EXPECT_EQ(mc->match_results().title, "DEFEAT");
    }
}

TEST_F(MatchEnding, AScriptedMatchBetweenTwoSidesEndsWithAWinnerAndItsAwards) {
    MatchController* mc = started();
    TurnMachine* tm = mc->turn_machine();
    // Every turn the active creature picks off one enemy, then passes.
    tm->turn_started.connect([this, mc, tm](Node* n) {
        auto* shooter = dynamic_cast<ZorpActor*>(n);
        // The shot is deferred so that the kill and the skip do not run inside the turn_started
        // signal that is still being delivered. By then the creature may be gone or the turn over,
        // hence the NodeRef and the check on the state.
        tree.call_deferred(*mc, [this, mc, tm, ref = NodeRef<ZorpActor>(shooter)] {
            ZorpActor* s = ref.get();
            if (s == nullptr || tm->state != TurnMachine::State::ACTIVE) return;
            for (ZorpActor* z : testing::MatchProbe::living_zorps(*mc))
                if (z->team_id() != s->team_id()) {
                    kill(mc, z, s);
                    // One kill a turn. Without the break the first shooter would wipe out the
                    // other side at once.
                    break;
                }
            tm->skip_turn();
        });
    });
    // The first turn began before the handler was connected, so it is skipped to set the chain
    // going.
    tm->skip_turn();
    // With four a side and one kill a turn, up to seven kills may be needed, which takes longer
    // than the default 20 seconds.
    until_results(mc, 120.0);
    ASSERT_TRUE(mc->results_shown());
    // Which side wins depends on the turn order, but a draw cannot happen: each kill is made by a
    // living creature on an enemy.
    EXPECT_GE(mc->match_results().winner_id, 0);
    EXPECT_TRUE(logged("I/match match_over winner="));
    EXPECT_TRUE(logged("Biggest killer: "));
    EXPECT_TRUE(logged("First to die: "));
}

}  // namespace
}  // namespace zorps
