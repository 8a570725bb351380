/*
 * Checks how mission records are read from JSON, how a mission becomes a list of teams and when a
 * single objective counts as met. No match runs here: the tests parse short JSON texts, or set the
 * counters of a Campaign by hand, and look at what comes back. The shipped missions are the one
 * outside input, so a change to that data can fail the first and the fourth test.
 */
#include "modes/campaign.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace zorps {
namespace {

TEST(CampaignMissions, ShippedMissionsLoadSortedAndUseEveryObjective) {
    const auto missions = Campaign::list_missions();
    ASSERT_GE(missions.size(), 8u);
    std::set<std::string> types;
    for (std::size_t i = 0; i < missions.size(); ++i) {
        const MissionRecord& m = missions[i];
        // Strictly less, so two missions with the same id fail as well as a wrong order. Ids
        // compare as text, where "mission_10" comes before "mission_2", so the numbers need their
        // leading zero.
        if (i > 0) {
            EXPECT_LT(missions[i - 1].id, m.id);
        }
        EXPECT_FALSE(m.title.empty());
        EXPECT_FALSE(m.briefing.empty());
        EXPECT_FALSE(m.enemy_teams.empty()) << m.id;
        EXPECT_LE(m.enemy_teams.size(), 3u) << m.id;  // a local match holds four teams
        for (const auto& o : m.objectives) types.insert(o.value("type", ""));
    }
    EXPECT_EQ(missions.front().id, "mission_01");
    // The sets must be equal: a type that no mission uses fails, and so does a misspelled one or
    // an objective without a type, which adds an empty string.
    EXPECT_EQ(types, (std::set<std::string>{"kill_all", "kill_count", "survive_turns", "collect_crate"}));
}

TEST(CampaignMissions, BadRecordsFallBackToTheirDefaults) {
    const struct {
        const char* json;
        bool empty;
        const char* title;
        std::size_t enemies;
    } rows[] = {
        {R"({"id": "m", "title": "T"})", false, "T", 0},
        {R"({})", true, "Mission", 0},
        {R"([1, 2])", true, "Mission", 0},
        {R"({"id": 5, "title": ["x"], "enemy_teams": "no", "objectives": 3})", false, "Mission", 0},
        {R"({"id": "m", "enemy_teams": [{"name": "E"}, 4, null]})", false, "Mission", 1},
    };
    for (const auto& r : rows) {
        const MissionRecord m = Campaign::mission_from_json(nlohmann::json::parse(r.json));
        EXPECT_EQ(m.empty(), r.empty) << r.json;
        EXPECT_EQ(m.title, r.title) << r.json;
        EXPECT_EQ(m.enemy_teams.size(), r.enemies) << r.json;
        // Holds even where the file gives 3, so callers can loop over the objectives without
        // testing their type.
        EXPECT_TRUE(m.objectives.is_array()) << r.json;
    }
}

// A seed of any number a mission file can hold is read as a whole number within 64 bits; one past
// that range is held to its end, and one that is no number keeps the default.
TEST(CampaignMissions, SeedsAreWholeNumbersHeldToSixtyFourBits) {
    // Fractions are cut toward zero, so 41.9 gives 41. The value 18446744073709551615 still fits
    // an unsigned 64-bit number, and a plain cast to a signed one would turn it into -1 instead of
    // the upper end.
    const struct {
        const char* json;
        std::int64_t seed;
    } rows[] = {
        {R"({"map_seed": 12345})", 12345},
        {R"({"map_seed": -7})", -7},
        {R"({"map_seed": 41.9})", 41},
        {R"({"map_seed": 14999999999999999999999980805})", INT64_MAX},
        {R"({"map_seed": -1.5e28})", INT64_MIN},
        {R"({"map_seed": 18446744073709551615})", INT64_MAX},
        {R"({"map_seed": "9"})", 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Campaign::mission_from_json(nlohmann::json::parse(r.json)).map_seed, r.seed) << r.json;
    }
}

TEST(CampaignMissions, UnknownOrUnsafeIdsLoadNothing) {
    EXPECT_TRUE(Campaign::load_mission("no_such_mission").empty());
    EXPECT_TRUE(Campaign::load_mission("../missions/mission_01").empty());
    EXPECT_TRUE(Campaign::load_mission("").empty());
    // Shows that the missions can be found at all; without it the empty results above could come
    // from a missing folder.
    EXPECT_FALSE(Campaign::load_mission("mission_01").empty());
}

TEST(CampaignMissions, TeamsPutThePlayerFirstThenNumberedComputers) {
    Campaign c;
    c.mission = Campaign::mission_from_json(nlohmann::json::parse(
        R"({"id": "m", "enemy_teams": [{"name": "A", "is_ai": false}, {"name": "B", "ai_difficulty": 5}]})"));
    TeamRecord base;
    base.id = 3;
    base.name = "Mine";
    base.is_ai = true;
    // The id 3 and the computer flag of the base team must both be replaced. Enemies are numbered
    // from 1 in list order and become computer teams even where the file says otherwise, as for A,
    // which also gets level 2 because it names none.
    const auto teams = c.teams_for_mission(base);
    ASSERT_EQ(teams.size(), 3u);
    EXPECT_EQ(teams[0].name, "Mine");
    EXPECT_EQ(teams[0].id, 0);
    EXPECT_FALSE(teams[0].is_ai);
    EXPECT_EQ(teams[1].id, 1);
    EXPECT_TRUE(teams[1].is_ai);
    EXPECT_EQ(teams[1].ai_difficulty, 2);
    EXPECT_EQ(teams[2].id, 2);
    EXPECT_EQ(teams[2].ai_difficulty, 5);
}

TEST(CampaignObjectives, EachTypeIsMetByItsOwnCount) {
    Campaign c;
    const auto obj = [](const char* j) { return nlohmann::json::parse(j); };
    EXPECT_FALSE(c.objective_met(obj(R"({"type": "kill_count", "count": 2})"), false));
    c.kills = 1;
    EXPECT_FALSE(c.objective_met(obj(R"({"type": "kill_count", "count": 2})"), false));
    EXPECT_TRUE(c.objective_met(obj(R"({"type": "kill_count"})"), false));  // count 1 by default
    c.kills = 2;
    EXPECT_TRUE(c.objective_met(obj(R"({"type": "kill_count", "count": 2})"), false));
    c.turns_survived = 2;
    EXPECT_FALSE(c.objective_met(obj(R"({"type": "survive_turns", "turns": 3})"), false));
    c.turns_survived = 3;
    EXPECT_TRUE(c.objective_met(obj(R"({"type": "survive_turns", "turns": 3})"), false));
    EXPECT_FALSE(c.objective_met(obj(R"({"type": "collect_crate"})"), false));
    EXPECT_TRUE(c.objective_met(obj(R"({"type": "collect_crate"})"), true));
    // Winning the match is what settles kill_all, so this call reports it as not met even with a
    // crate collected. An unknown type or a value that is no object gives false too, without
    // throwing.
    EXPECT_FALSE(c.objective_met(obj(R"({"type": "kill_all"})"), true));
    EXPECT_FALSE(c.objective_met(obj(R"({"type": "capture_flag"})"), true));
    EXPECT_FALSE(c.objective_met(obj(R"("kill_count")"), true));
}

}  // namespace
}  // namespace zorps
