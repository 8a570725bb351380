/*
 * Plays campaign missions and training lessons in a headless match, from entering it to the
 * results. A mission is written as a JSON file first and then chosen by its id, while a lesson
 * needs only the id. After the start-up the tests emit the match's objective_updated signal by
 * hand in place of real kills, turns and pickups, and the Campaign node counts these events and
 * completes the mission. The player is team 0 and the opponents are team 1.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/label.hpp"
#include "modes/campaign.hpp"
#include "modes/training_mode.hpp"
#include "sim/world/supply_crate.hpp"
#include "tests/sim/match/match_fixture.hpp"

namespace zorps {
namespace {

using testing::MatchWorld;

// Campaign and training inside a real headless match.
class ModeMatch : public MatchWorld {
protected:
    // The objectives text is pasted into the file as it stands, so it must be a valid JSON array.
    // The file has to be written before enter_match, because the match looks the mission up by its
    // id.
    MatchController* start_mission(const std::string& objectives) {
        const auto missions = dir.path() / "res" / "resources" / "missions";
        std::filesystem::create_directories(missions);
        std::ofstream(missions / "test_mission.json") << R"({"id": "test_mission", "title": "Spore Patrol",
            "briefing": "Clear the ridge.", "win_text": "The ridge is ours!", "scheme_id": "beginner",
            "enemy_teams": [{"name": "Mold", "zorp_names": ["M1", "M2", "M3"], "ai_difficulty": 1}],
            "objectives": )" + objectives + "}";
        teams->ensure_min_teams(2);
        game->mode = Game::Mode::CAMPAIGN;
        game->campaign_mission_id = "test_mission";
        MatchController* mc = enter_match();
        run_start_up(mc, 2400);
        return mc;
    }
    MatchController* start_lesson(const std::string& id) {
        teams->ensure_min_teams(2);
        game->mode = Game::Mode::TRAINING;
        // Training takes its lesson id from the same field that holds the mission id in a
        // campaign.
        game->campaign_mission_id = id;
        MatchController* mc = enter_match();
        run_start_up(mc, 2400);
        return mc;
    }
    // Sends one event as the match would. For a kill, source is the team that made it; for
    // turn_ended, team is the one whose turn is over. The tests pass -1 for what an event doesn't
    // use.
    static void emit(MatchController* mc, const std::string& event, int team, int source) {
        MatchController::ObjectiveData data;
        data.team_id = team;
        data.source_team_id = source;
        data.match = mc;
        mc->objective_updated.emit(event, data);
    }
    // Finds the node by its name, so renaming it makes the tests stop at their null checks.
    Campaign* campaign(MatchController* mc) { return mc->get_node<Campaign>("Campaign"); }
};

TEST_F(ModeMatch, MissionShowsItsBriefingAndTheSecondKillCompletesIt) {
    MatchController* mc = start_mission(R"([{"type": "kill_count", "count": 2}])");
    ASSERT_TRUE(mc->startup_finished());
    const auto* briefing = dynamic_cast<Label*>(mc->find_child("CampaignBriefing"));
    ASSERT_NE(briefing, nullptr);
    EXPECT_EQ(briefing->text(), "Spore Patrol\nClear the ridge.");
    Campaign* c = campaign(mc);
    ASSERT_NE(c, nullptr);

    emit(mc, "enemy_killed", -1, 1);  // an enemy team's kill counts nothing
    emit(mc, "enemy_killed", -1, 0);
    EXPECT_EQ(c->kills, 1);
    EXPECT_FALSE(c->completed);
    // The second counted kill meets the objective inside the emit itself: the results are already
    // shown below, with no step of the scene tree in between.
    emit(mc, "enemy_killed", -1, 0);
    EXPECT_TRUE(c->completed);
    ASSERT_TRUE(mc->results_shown());
    EXPECT_EQ(mc->match_results().title, "VICTORY");
    EXPECT_EQ(mc->match_results().subtitle, "The ridge is ours!");
    emit(mc, "enemy_killed", -1, 0);
    EXPECT_EQ(c->kills, 2) << "events after the completion are ignored";
}

TEST_F(ModeMatch, SurvivingThreeOwnTurnsCompletesTheMission) {
    MatchController* mc = start_mission(R"([{"type": "survive_turns", "turns": 3}])");
    Campaign* c = campaign(mc);
    ASSERT_NE(c, nullptr);
    // The opponents' turn doesn't count. The next two bring the player to 2 of 3, and only the
    // last emit completes the mission.
    emit(mc, "turn_ended", 1, -1);
    emit(mc, "turn_ended", 0, -1);
    emit(mc, "turn_ended", 0, -1);
    EXPECT_FALSE(c->completed);
    emit(mc, "turn_ended", 0, -1);
    EXPECT_TRUE(c->completed);
}

TEST_F(ModeMatch, CrateMissionDropsOneObjectiveCrateAndAPickupCompletesIt) {
    MatchController* mc = start_mission(R"([{"type": "collect_crate"}, {"type": "collect_crate"}])");
    Campaign* c = campaign(mc);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(tree.nodes_in_group_as<SupplyCrate>("crates").size(), 1u) << "one crate for both objectives";
    emit(mc, "crate_collected", -1, -1);
    EXPECT_FALSE(c->completed) << "the flag is what counts";
    // The event only makes the objectives be looked at again; this flag decides. Setting it
    // without another event would not be noticed here, so the emit has to follow.
    mc->mode_host().mission_flags()["crate_collected"] = true;
    emit(mc, "crate_collected", -1, -1);
    EXPECT_TRUE(c->completed);
}

TEST_F(ModeMatch, WithoutEventObjectivesOnlyThePlayersWinCompletes) {
    // Neither type can be met by an event: kill_all waits for the end of the match and "dance" is
    // unknown. The kill below therefore changes nothing.
    MatchController* mc = start_mission(R"([{"type": "kill_all"}, {"type": "dance"}])");
    Campaign* c = campaign(mc);
    ASSERT_NE(c, nullptr);
    emit(mc, "enemy_killed", -1, 0);
    EXPECT_FALSE(c->completed);
    // The second argument is the winning team. A win by team 1 leaves the mission open, and a win
    // by team 0 completes it with the mission's own win text.
    EXPECT_FALSE(c->check_match_end(mc, 1));
    EXPECT_FALSE(c->completed);
    EXPECT_TRUE(c->check_match_end(mc, 0));
    EXPECT_TRUE(c->completed);
    EXPECT_EQ(mc->match_results().subtitle, "The ridge is ours!");
    EXPECT_TRUE(c->check_match_end(mc, 1)) << "once completed it stays so";
}

TEST_F(ModeMatch, LessonsSelectTheirWeaponShowTheirTipAndPlaceTheirTargets) {
    struct Case {
        std::string id;
        std::string weapon;
        std::size_t targets;
        std::string title;
    };
    // The movement lesson selects no weapon and places no targets. An unknown id falls back to the
    // Aim Basics lesson instead of failing.
    const std::vector<Case> cases{
        {"shotgun_two_shot", "serum_shotgun", 2, "Shotgun"},
        {"movement", "", 0, "Movement"},
        {"no_such_lesson", "spore_bazooka", 2, "Aim Basics"},
    };
    for (const Case& c : cases) {
        MatchController* mc = start_lesson(c.id);
        ASSERT_TRUE(mc->startup_finished()) << c.id;
        EXPECT_EQ(mc->selected_weapon_id(), c.weapon) << c.id;
        const auto* tip = dynamic_cast<Label*>(mc->find_child("TrainingTip"));
        ASSERT_NE(tip, nullptr) << c.id;
        // Searching backwards from position 0 can match only at the start, so this tests the title
        // line and leaves the wording of the tip free.
        EXPECT_EQ(tip->text().rfind(c.title + "\n", 0), 0u) << tip->text();
        std::vector<std::string> names;
        for (ZorpActor* z : mc->creatures())
            if (z->team_id() == 1) {
                EXPECT_TRUE(z->is_turn_exempt()) << z->zorp_name();
                names.push_back(z->zorp_name());
            }
        EXPECT_EQ(names.size(), c.targets) << c.id;
        if (c.targets == 2) {
            EXPECT_EQ(names, (std::vector<std::string>{"Target 1", "Target 2"}));
        }
    }
}

}  // namespace
}  // namespace zorps
