/*
 * Starts a headless match at the top ladder rank and checks that all five teams take part, each
 * creature on its own spot. Mode and rank must be set before the match is entered, and the counts
 * are taken only after the start-up has finished.
 */
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "modes/deathmatch_mode.hpp"
#include "tests/sim/match/match_fixture.hpp"

namespace zorps {
namespace {

using testing::MatchWorld;

class LadderMatch : public MatchWorld {};

// The top rank fields the player and four computer teams of five: every one of them plays.
TEST_F(LadderMatch, TopRankPlaysFiveTeams) {
    teams->ensure_min_teams(2);
    game->mode = Game::Mode::DEATHMATCH;
    game->deathmatch_rank = 10;
    MatchController* mc = enter_match();
    run_start_up(mc, 2400);
    ASSERT_TRUE(mc->startup_finished());
    ASSERT_EQ(mc->match_teams().size(), 5u);

    std::map<int, int> per_team;
    std::set<std::pair<int, int>> spots;
    for (ZorpActor* z : testing::MatchProbe::living_zorps(*mc)) {
        ++per_team[z->team_id()];
        // Positions are cut to whole units, so creatures less than a unit apart can count as
        // sharing a spot.
        spots.insert({static_cast<int>(z->position().x), static_cast<int>(z->position().y)});
    }
    // The player's team brings two creatures and the others five each: 2 + 4 × 5 = 22 spots.
    EXPECT_EQ(per_team, (std::map<int, int>{{0, 2}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}));
    EXPECT_EQ(spots.size(), 22u) << "no two creatures share a spot";
    ASSERT_TRUE(mc->turn_machine());
    EXPECT_EQ(mc->turn_machine()->state, TurnMachine::State::ACTIVE);
}

}  // namespace
}  // namespace zorps
