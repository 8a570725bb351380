/*
 * Checks how a match's teams, scheme, spawn mode and companion follow from the game's mode and
 * settings. A test fills the shared game and team store, creates a fresh idle match, runs
 * configure_mode or a single step of it through MatchProbe, and reads the result from the
 * controller. Nothing is spawned; the tests stop at the roster that spawning would use. Because
 * the game object outlives each idle match, tests that loop over cases set the fields they depend
 * on again every time.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "match_fixture.hpp"
#include "modes/async_match.hpp"
#include "modes/campaign.hpp"
#include "modes/local_match_companion.hpp"
#include "modes/match_companions.hpp"
#include "modes/training_mode.hpp"
#include "net/online_companion.hpp"

namespace zorps {
namespace {

using testing::IdleMatch;
using testing::MatchProbe;
using testing::MatchWorld;

// The colour index follows the id, and a team is played by a person unless is_ai is passed.
TeamRecord team(int id, std::string name, std::vector<std::string> zorps, bool is_ai = false) {
    TeamRecord t;
    t.id = id;
    t.name = std::move(name);
    t.zorp_names = std::move(zorps);
    t.is_ai = is_ai;
    t.color_index = id;
    return t;
}

std::vector<std::string> names_of(const TeamRecord& t) { return t.zorp_names; }

class MatchTeams : public MatchWorld {
protected:
    // Replaces the current scene, which owns the match, so a pointer from an earlier call must not
    // be used afterwards.
    IdleMatch* idle() {
        return static_cast<IdleMatch*>(tree.set_current_scene(std::make_unique<IdleMatch>()));
    }
    // Sets the menu's choices only. The ids are cleared because looping tests call this several
    // times on the same game.
    void local(int count) {
        game->mode = Game::Mode::LOCAL_MATCH;
        game->local_match_team_count = count;
        game->active_team_ids.clear();
        for (int i = 0; i < count; ++i) game->active_team_ids.push_back(i);
    }
};

TEST_F(MatchTeams, LocalMatchFieldsFourPerTeamForTwoTeamsAndThreeForMore) {
    for (const int count : {2, 3, 4}) {
        local(count);
        IdleMatch* mc = idle();
        testing::MatchProbe::configure_mode(*mc);
        ASSERT_EQ(static_cast<int>(mc->match_teams().size()), count);
        // Two teams give 8 creatures, three give 9 and four give 12.
        const std::size_t per = count >= 3 ? 3 : 4;
        for (const TeamRecord& t : mc->match_teams()) EXPECT_EQ(t.zorp_names.size(), per) << t.name;
        EXPECT_EQ(testing::MatchProbe::build_spawn_roster(*mc).size(), per * static_cast<std::size_t>(count));
    }
}

// Missing names are made from the first four characters of the team name and a Greek letter.
// Counting starts at Alpha however many names the team already has: "Venom Legion" has two and
// gets "Veno Alpha" and "Veno Beta". A shorter name such as "Bo" is used whole.
TEST_F(MatchTeams, ShortTeamsGetNamesFromTheirTeamName) {
    teams->teams = {team(0, "Venom Legion", {"Toxin", "Sludge"}), team(1, "Bo", {})};
    local(2);
    IdleMatch* mc = idle();
    testing::MatchProbe::configure_mode(*mc);
    ASSERT_EQ(mc->match_teams().size(), 2u);
    EXPECT_EQ(names_of(mc->match_teams()[0]), (std::vector<std::string>{"Toxin", "Sludge", "Veno Alpha", "Veno Beta"}));
    EXPECT_EQ(names_of(mc->match_teams()[1]),
              (std::vector<std::string>{"Bo Alpha", "Bo Beta", "Bo Gamma", "Bo Delta"}));
}

TEST_F(MatchTeams, LocalSlotZeroIsThePlayerAndEveryOtherSlotTheComputerAtOneLevel) {
    // The stored flags are the reverse of the wanted result for the first three teams, so the test
    // shows that the slot decides and the record does not.
    teams->teams = {team(0, "A", {"a"}, true), team(1, "B", {"b"}), team(2, "C", {"c"}), team(3, "D", {"d"})};
    struct Row {
        int level;
        int expected;
    };
    // The level is clamped to 1 through 5: 3 stays, 7 becomes 5 and 0 becomes 1.
    for (const Row row : {Row{3, 3}, Row{7, 5}, Row{0, 1}}) {
        local(3);
        game->local_ai_difficulty = row.level;
        IdleMatch* mc = idle();
        testing::MatchProbe::configure_mode(*mc);
        ASSERT_EQ(mc->match_teams().size(), 3u);
        EXPECT_FALSE(mc->match_teams()[0].is_ai);
        EXPECT_TRUE(mc->match_teams()[1].is_ai);
        EXPECT_TRUE(mc->match_teams()[2].is_ai);
        EXPECT_EQ(mc->match_teams()[1].ai_difficulty, row.expected);
        EXPECT_EQ(mc->match_teams()[2].ai_difficulty, row.expected);
        EXPECT_FALSE(testing::MatchProbe::team_is_ai(*mc, 0));
        EXPECT_TRUE(testing::MatchProbe::team_is_ai(*mc, 2));
        // An id that no team has counts as not played by the computer.
        EXPECT_FALSE(testing::MatchProbe::team_is_ai(*mc, 42));
    }
}

// Teams from the online config are not adjusted as local ones are: three names stay three although
// a local match of two teams fields four, and the ids 1 and 2 are not renumbered from 0.
TEST_F(MatchTeams, OnlineConfigTeamsAreKeptExactly) {
    game->mode = Game::Mode::LOBBY;
    game->is_online = true;
    game->online_match_config = {
        {"seed", 42},
        {"scheme_id", "pro"},
        {"teams",
         {{{"id", 1}, {"name", "Host"}, {"zorp_names", {"h1", "h2", "h3"}}, {"is_ai", false}},
          {{"id", 2}, {"name", "Guest"}, {"zorp_names", {"g1", "g2", "g3"}}, {"is_ai", false}}}}};
    IdleMatch* mc = idle();
    testing::MatchProbe::configure_mode(*mc);
    ASSERT_EQ(mc->match_teams().size(), 2u);
    EXPECT_EQ(mc->match_teams()[0].id, 1);
    EXPECT_EQ(names_of(mc->match_teams()[0]), (std::vector<std::string>{"h1", "h2", "h3"}));
    EXPECT_EQ(names_of(mc->match_teams()[1]), (std::vector<std::string>{"g1", "g2", "g3"}));
    EXPECT_FALSE(mc->match_teams()[1].is_ai);
    EXPECT_EQ(mc->scheme_id, "pro");
}

// The second team is dropped, the first keeps one of its four names, and its computer flag is
// cleared so that the player has control.
TEST_F(MatchTeams, TrainingFieldsTheFirstCreatureOfTheFirstTeamAlone) {
    game->mode = Game::Mode::TRAINING;
    teams->teams = {team(0, "A", {"w", "x", "y", "z"}, true), team(1, "B", {"b"})};
    IdleMatch* mc = idle();
    testing::MatchProbe::configure_mode(*mc);
    ASSERT_EQ(mc->match_teams().size(), 1u);
    EXPECT_EQ(names_of(mc->match_teams()[0]), std::vector<std::string>{"w"});
    EXPECT_FALSE(mc->match_teams()[0].is_ai);
    EXPECT_EQ(mc->scheme_id, "training");
    EXPECT_TRUE(dynamic_cast<TrainingMode*>(mc->companion()));

    // The edit goes to the team store, so a new match has to be configured to see it. A team
    // without names still gets one creature to train with.
    teams->teams[0].zorp_names.clear();
    IdleMatch* again = idle();
    testing::MatchProbe::configure_mode(*again);
    EXPECT_EQ(names_of(again->match_teams()[0]), std::vector<std::string>{"Trainee"});
}

// The player's team is renumbered from 5 to 0 and cut from four names to its first two, matching
// the two creatures of each computer team. Rank 4 also decides the number of opponents, their
// level of 2 and the scheme.
TEST_F(MatchTeams, LadderRankFourFieldsTwoComputerLabs) {
    game->mode = Game::Mode::DEATHMATCH;
    game->deathmatch_rank = 4;
    teams->teams = {team(5, "Mine", {"m1", "m2", "m3", "m4"}), team(1, "B", {"b"})};
    IdleMatch* mc = idle();
    testing::MatchProbe::configure_mode(*mc);
    ASSERT_EQ(mc->match_teams().size(), 3u);
    EXPECT_EQ(mc->match_teams()[0].id, 0);
    EXPECT_EQ(names_of(mc->match_teams()[0]), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(mc->match_teams()[1].name, "Rank 4 Lab 1");
    EXPECT_EQ(mc->match_teams()[2].name, "Rank 4 Lab 2");
    EXPECT_EQ(names_of(mc->match_teams()[2]), (std::vector<std::string>{"Rank 4-1", "Rank 4-2"}));
    EXPECT_EQ(mc->match_teams()[2].ai_difficulty, 2);
    EXPECT_TRUE(mc->match_teams()[1].is_ai);
    EXPECT_EQ(mc->scheme_id, "intermediate");
}

TEST_F(MatchTeams, CampaignFallsBackToTheFirstMissionAndTakesItsSeedSchemeAndTeams) {
    // The mission file must be in place before configure_mode runs, as the mission is loaded
    // during that call.
    std::filesystem::create_directories(dir.path() / "res" / "resources" / "missions");
    std::ofstream(dir.path() / "res" / "resources" / "missions" / "mission_01.json")
        << R"({"id": "mission_01", "map_seed": 777, "scheme_id": "beginner",
              "enemy_teams": [{"name": "Rogues", "zorp_names": ["r1"]},
                              {"name": "Elite", "zorp_names": ["e1"], "ai_difficulty": 5}]})";
    game->mode = Game::Mode::CAMPAIGN;
    // This id matches no mission, so the match falls back to mission_01.
    game->campaign_mission_id = "no_such_mission";
    IdleMatch* mc = idle();
    testing::MatchProbe::configure_mode(*mc);
    ASSERT_TRUE(dynamic_cast<Campaign*>(mc->companion()));
    EXPECT_EQ(mc->scheme_id, "beginner");
    EXPECT_EQ(game->rng.seed(), 777u);
    ASSERT_EQ(mc->match_teams().size(), 3u);
    EXPECT_EQ(mc->match_teams()[0].id, 0);
    EXPECT_FALSE(mc->match_teams()[0].is_ai);
    EXPECT_EQ(mc->match_teams()[1].id, 1);
    // The first enemy team gives no difficulty and gets 2; the second keeps its own 5. Enemies are
    // numbered from 1 in file order, after the player's 0.
    EXPECT_EQ(mc->match_teams()[1].ai_difficulty, 2);
    EXPECT_EQ(mc->match_teams()[2].id, 2);
    EXPECT_EQ(mc->match_teams()[2].ai_difficulty, 5);
    EXPECT_TRUE(mc->match_teams()[2].is_ai);
}

// The match terms take precedence over the scheme chosen earlier, and the game's current scheme is
// updated so that the two do not disagree.
TEST_F(MatchTeams, TheTermsSchemeWinsAndIsWrittenBack) {
    local(2);
    game->current_scheme_id = "beginner";
    MatchTermsRecord terms;
    terms.scheme_id = "pro";
    game->match_terms = terms;
    IdleMatch* mc = idle();
    testing::MatchProbe::configure_mode(*mc);
    EXPECT_EQ(mc->scheme_id, "pro");
    EXPECT_EQ(game->current_scheme_id, "pro");
}

TEST_F(MatchTeams, SpawnModeByMode) {
    struct Row {
        Game::Mode mode;
        bool online;
        int teams;
        std::string chosen;
        std::string expected;
    };
    // In the rows outside a local match the menu's choice is ignored: they use sides, except for
    // three online teams, which scatter. A local match keeps a known choice, reads "random" as
    // scatter and turns an unknown word into sides.
    const Row rows[] = {
        {Game::Mode::TRAINING, false, 1, "wild", "sides"},
        {Game::Mode::CAMPAIGN, false, 3, "pick", "sides"},
        {Game::Mode::LOBBY, true, 2, "cliffs", "sides"},
        {Game::Mode::LOBBY, true, 3, "cliffs", "scatter"},
        {Game::Mode::ASYNC, false, 2, "wild", "sides"},
        {Game::Mode::LOCAL_MATCH, false, 2, "random", "scatter"},
        {Game::Mode::LOCAL_MATCH, false, 4, "cliffs", "cliffs"},
        {Game::Mode::LOCAL_MATCH, false, 2, "pick", "pick"},
        {Game::Mode::LOCAL_MATCH, false, 2, "sideways", "sides"},
    };
    for (const Row& r : rows) {
        game->mode = r.mode;
        game->is_online = r.online;
        game->spawn_mode = r.chosen;
        IdleMatch* mc = idle();
        // A mode's match has its companion, which may answer for the menu's choice.
        if (r.mode == Game::Mode::TRAINING) MatchProbe::add_companion<TrainingMode>(*mc);
        if (r.mode == Game::Mode::CAMPAIGN) MatchProbe::add_companion<Campaign>(*mc);
        if (r.mode == Game::Mode::ASYNC) MatchProbe::add_companion<AsyncMatch>(*mc);
        if (r.online) MatchProbe::add_companion<OnlineCompanion>(*mc, *mc, OnlineCompanion::Role::CLIENT);
        // configure_mode does not run here, so the teams are added by hand; their number matters
        // to the online rows.
        for (int i = 0; i < r.teams; ++i) MatchProbe::match_teams(*mc).push_back(team(i, "T", {"z"}));
        EXPECT_EQ(testing::MatchProbe::resolve_spawn_mode(*mc), r.expected) << r.chosen << " teams " << r.teams;
    }
}

TEST_F(MatchTeams, EveryModesMatchHasACompanionAndOnlyALocalMatchAsksItsMenu) {
    struct Row {
        Game::Mode mode;
        int teams;
        bool has_companion;
        std::string filter;
        bool islands;
        bool by_hand;
    };
    // Islands need a local match with at least three teams, which is why the two local rows
    // differ. The last mode has no companion, so its remaining columns are never compared.
    const Row rows[] = {
        {Game::Mode::LOCAL_MATCH, 3, true, "caves", true, true},
        {Game::Mode::LOCAL_MATCH, 2, true, "caves", false, true},
        {Game::Mode::TRAINING, 3, true, "any", false, false},
        {Game::Mode::CAMPAIGN, 3, true, "any", false, false},
        {Game::Mode::DEATHMATCH, 3, true, "any", false, false},
        {Game::Mode::ASYNC, 3, true, "any", false, false},
        {Game::Mode::BOOT, 3, false, "", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.mode));
        game->mode = r.mode;
        game->arena_filter = "caves";
        game->local_match_team_count = r.teams;
        IdleMatch* mc = idle();
        const MatchCompanion* c = make_mode_companion(*mc);
        // A mismatch ends the test here, so the null check below skips only the row that expects
        // no companion.
        ASSERT_EQ(c != nullptr, r.has_companion);
        if (c == nullptr) continue;
        EXPECT_EQ(dynamic_cast<const LocalMatchCompanion*>(c) != nullptr, r.mode == Game::Mode::LOCAL_MATCH);
        // The menu asks for caves in every row, but only the local companion passes that on; the
        // others answer "any".
        EXPECT_EQ(c->arena_filter(), r.filter);
        EXPECT_EQ(c->may_draw_islands(), r.islands);
        EXPECT_EQ(c->places_by_hand(), r.by_hand);
        EXPECT_FALSE(c->shared_config()) << "no machine shares this match's world";
    }
}

// Seven teams give eight entries: A has two names, and G has none but still gets a single "Zorp".
// Ids 1 to 3 go to the right. Of the higher ids, 4 and 8 stay left while the computer's team 6
// goes right.
TEST_F(MatchTeams, RosterSidesAndOrder) {
    IdleMatch* mc = idle();
    MatchProbe::match_teams(*mc) = {team(0, "A", {"a1", "a2"}), team(1, "B", {"b1"}), team(2, "C", {"c1"}),
                       team(3, "D", {"d1"}),       team(4, "E", {"e1"}), team(6, "F", {"f1"}, true),
                       team(8, "G", {})};
    const auto roster = testing::MatchProbe::build_spawn_roster(*mc);
    ASSERT_EQ(roster.size(), 8u);
    const std::vector<std::pair<std::string, bool>> expected{
        {"a1", false}, {"a2", false}, {"b1", true}, {"c1", true}, {"d1", true},
        {"e1", false}, {"f1", true},  {"Zorp", false}};
    for (std::size_t i = 0; i < roster.size(); ++i) {
        EXPECT_EQ(roster[i].zorp_name, expected[i].first);
        EXPECT_EQ(roster[i].on_right, expected[i].second) << roster[i].zorp_name;
    }
    EXPECT_EQ(roster[1].name_i, 1);
    // Roster entries point into the controller's team list, so that list must not be resized while
    // a roster is in use.
    EXPECT_EQ(roster[1].team, &mc->match_teams()[0]);
    EXPECT_TRUE(roster[6].is_ai);
}

// Both questions must be answered without a turn machine. The answer is no for each, even though
// one of the teams is played by the computer.
TEST_F(MatchTeams, NobodyControlsATurnBeforeTheTurnMachineExists) {
    IdleMatch* mc = idle();
    MatchProbe::match_teams(*mc) = {team(0, "A", {"a"}), team(1, "B", {"b"}, true)};
    EXPECT_FALSE(testing::MatchProbe::human_controls_active_zorp(*mc));
    EXPECT_FALSE(testing::MatchProbe::is_ai_turn_active(*mc));
}

}  // namespace
}  // namespace zorps
