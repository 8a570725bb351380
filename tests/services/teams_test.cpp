/*
 * Covers the team roster service from its first run to repair, editing and failed writes, along
 * with its team colours, creature looks and speech lines. Most tests write a roster file, start
 * the service in a scene tree, and compare the records in memory with those read back from disk.
 * Start-up loads the file, repairs ids and looks, fills the roster up to four teams and saves the
 * result. Later edits through the service normally save and signal, except for looks, which change
 * memory only.
 */
#include "services/teams.hpp"

#include "engine/core/random.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json_file.hpp"
#include "engine/scene/scene_tree.hpp"
#include "service_temp_dir.hpp"

#include <gtest/gtest.h>

#include "tests/support/log_capture.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace zorps {
namespace {

using testing::read_text;
using testing::ServiceTempDir;
using testing::write_text;

// Gives each test its own folder, tree and signal counter. The folder is declared before the tree,
// so the tree and the services it owns are destroyed first, while their files still exist.
class TeamsTest : public ::testing::Test {
protected:
    std::filesystem::path file() const { return dir / "teams.json"; }

    // Starts the service on the file, counting teams_changed from the first moment.
    Teams* start() {
        auto t = std::make_unique<Teams>(file());
        // The listener is connected before the node enters the tree, because start-up already
        // saves and signals inside add_child; connecting later would miss that first signal. The
        // tree owns the service afterwards, and the returned pointer is only borrowed.
        t->teams_changed.connect([this] { ++changed; });
        return tree.root().add_child(std::move(t));
    }

    // Reads the roster straight from disk, without going through the service, so a comparison with
    // teams->teams shows whether memory and file agree. A file that cannot be read or is not an
    // array gives an empty list.
    std::vector<TeamRecord> saved() const {
        std::vector<TeamRecord> out;
        const auto j = read_json_file(file());
        if (!j || !j->is_array()) return out;
        for (const auto& e : *j) out.push_back(e.get<TeamRecord>());
        return out;
    }

    ServiceTempDir dir;
    SceneTree tree;
    int changed = 0;
};

TEST_F(TeamsTest, FirstRunSeedsTheShowcaseTeamsAndSavesThem) {
    Teams* teams = start();
    ASSERT_EQ(teams->teams.size(), 4u);
    const char* names[] = {"Scarlet Swarm", "Cobalt Colony", "Venom Legion", "Solar Spores"};
    const char* specials[] = {"holy_hand_culture", "flamethrower", "air_strike", "spore_cluster"};
    // The body follows the team id as id mod 3 + 1, so ids 0, 1, 2 and 3 give 1, 2, 3 and 1.
    const int bodies[] = {1, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TeamRecord& t = teams->teams[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.id, i);
        EXPECT_EQ(t.name, names[i]);
        EXPECT_EQ(t.is_ai, i != 0);
        EXPECT_EQ(t.color_index, i);
        EXPECT_EQ(t.special_weapon, specials[i]);
        EXPECT_EQ(t.ai_difficulty, 3);
        EXPECT_EQ(t.speech_bank, "british_lab");
        EXPECT_EQ(t.grave, "cross");
        EXPECT_EQ(t.alliance_color, i);
        ASSERT_EQ(t.zorp_names.size(), 4u);
        EXPECT_EQ(t.zorp_looks.size(), 4u);
        for (const std::string& n : t.zorp_names) {
            // The stored look and the one computed by get_zorp_look are checked separately, since
            // the second does not depend on the first.
            EXPECT_EQ(t.zorp_looks.at(n), (LookRecord{bodies[i], "none", "none", "none"}));
            EXPECT_EQ(Teams::get_zorp_look(t, n).body_id, bodies[i]);
        }
    }
    EXPECT_EQ(teams->teams[0].zorp_names, (std::vector<std::string>{"Blaze", "Ember", "Crimson", "Flare"}));
    EXPECT_EQ(saved(), teams->teams);
    // Seeding four teams signals once in total, not once per team.
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "teams.json.bad"));
}

TEST_F(TeamsTest, FileIsAnArrayOfRecordsInKeyOrder) {
    start();
    // The ordered reader is needed because this test compares the keys in the sequence the file
    // has them.
    const auto j = read_json_file_ordered(file());
    ASSERT_TRUE(j && j->is_array());
    std::vector<std::string> keys;
    for (auto it = (*j)[0].begin(); it != (*j)[0].end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "color_index", "zorp_names", "zorp_looks", "is_ai",
                                              "ai_difficulty", "special_weapon", "grave", "flag", "fanfare",
                                              "speech_bank", "alliance_color"}));
}

TEST_F(TeamsTest, LegacyNamesAreRefreshedAndFillersAdded) {
    // Both names are old defaults. Such a team takes the showcase name, weapon, creature names and
    // colour of its place in the roster, while its id and its is_ai flag stay: the first team
    // keeps id 7 but swaps colour 5 for 0 and "mine" for the first showcase weapon.
    write_text(file(), R"([
        {"id": 7, "name": "Team 7", "color_index": 5, "zorp_names": ["Al"], "is_ai": false, "special_weapon": "mine"},
        {"id": 2, "name": "Petri Dishers", "zorp_names": ["Bo", "Cy"], "is_ai": true}
    ])");
    Teams* teams = start();
    ASSERT_EQ(teams->teams.size(), 4u);
    const TeamRecord& first = teams->teams[0];
    EXPECT_EQ(first.name, "Scarlet Swarm");
    EXPECT_EQ(first.id, 7);
    EXPECT_FALSE(first.is_ai);
    EXPECT_EQ(first.color_index, 0);
    EXPECT_EQ(first.special_weapon, "holy_hand_culture");
    EXPECT_EQ(first.zorp_names, (std::vector<std::string>{"Blaze", "Ember", "Crimson", "Flare"}));
    EXPECT_EQ(Teams::get_zorp_look(first, "Blaze").body_id, 2);  // 7 mod 3 + 1
    EXPECT_EQ(teams->teams[1].name, "Cobalt Colony");
    EXPECT_EQ(teams->teams[1].id, 2);
    EXPECT_TRUE(teams->teams[1].is_ai);
    EXPECT_EQ(teams->teams[2].name, "Venom Legion");
    // Filler ids continue after the highest one in use, so 7 is followed by 8 and 9. Their colours
    // come from the id mod 6: 8 gives 2 and 9 gives 3.
    EXPECT_EQ(teams->teams[2].id, 8);
    EXPECT_EQ(teams->teams[2].color_index, 2);
    EXPECT_TRUE(teams->teams[2].is_ai);
    EXPECT_EQ(teams->teams[3].name, "Solar Spores");
    EXPECT_EQ(teams->teams[3].id, 9);
    EXPECT_EQ(teams->teams[3].color_index, 3);
    EXPECT_EQ(saved(), teams->teams);
}

TEST_F(TeamsTest, ARosterOfOneGrowsAndItsBiohazardFillerIsRenamed) {
    write_text(file(), R"([{"id": 0, "name": "Mighty Mites", "zorp_names": ["Ann"]}])");
    Teams* teams = start();
    ASSERT_EQ(teams->teams.size(), 4u);
    // This name is not an old default, so the team is left as the player named it.
    EXPECT_EQ(teams->teams[0].name, "Mighty Mites");
    EXPECT_EQ(teams->teams[1].name, "Cobalt Colony");  // was "Biohazard Boys"
    EXPECT_EQ(teams->teams[1].special_weapon, "flamethrower");
    EXPECT_EQ(teams->teams[1].id, 1);
    EXPECT_EQ(teams->teams[2].name, "Venom Legion");
    EXPECT_EQ(teams->teams[3].name, "Solar Spores");
}

TEST_F(TeamsTest, AddTeamTrimsItsNameAndTakesTheNextId) {
    Teams* teams = start();
    // A name of blanks alone is empty after trimming and is replaced by a stock name.
    teams->add_team("   ");
    ASSERT_EQ(teams->teams.size(), 5u);
    // This reference may only be used before the next add_team, because a growing vector can move
    // its records. The id 4 also explains the two checks further down: colour 4 mod 6 = 4 and body
    // 4 mod 3 + 1 = 2.
    const TeamRecord& t = teams->teams[4];
    EXPECT_EQ(t.id, 4);
    EXPECT_EQ(t.name, "New Culture");
    EXPECT_FALSE(t.is_ai);
    EXPECT_EQ(t.color_index, 4);
    EXPECT_EQ(t.special_weapon, "holy_hand_culture");
    EXPECT_EQ(t.zorp_names, (std::vector<std::string>{"Zorp A", "Zorp B", "Zorp C", "Zorp D"}));
    EXPECT_EQ(t.zorp_looks.at("Zorp A").body_id, 2);
    teams->add_team("\t Mighty Mites  ");
    EXPECT_EQ(teams->teams[5].name, "Mighty Mites");
    EXPECT_EQ(teams->teams[5].color_index, 5);
    EXPECT_EQ(saved(), teams->teams);
}

TEST_F(TeamsTest, RemoveTeamNeverLeavesFewerThanTwo) {
    write_text(file(), R"([{"id": 0, "name": "A"}, {"id": 1, "name": "B"}])");
    auto t = std::make_unique<Teams>(file());
    t->load_teams();  // without start-up, so the roster stays at two
    // With exactly two teams even a valid index is refused, and the roster must be unchanged.
    EXPECT_FALSE(t->remove_team(0));
    EXPECT_EQ(t->teams.size(), 2u);

    // Starting on the same file fills the roster up to four. Index 4 is then just past the end,
    // and removing index 1 moves the third team into its place. Two removals bring the roster down
    // to two, so the last call is refused.
    Teams* teams = start();
    EXPECT_FALSE(teams->remove_team(4));
    EXPECT_FALSE(teams->remove_team(-1));
    EXPECT_TRUE(teams->remove_team(1));
    ASSERT_EQ(teams->teams.size(), 3u);
    EXPECT_EQ(teams->teams[1].name, "Venom Legion");
    EXPECT_EQ(saved().size(), 3u);
    EXPECT_TRUE(teams->remove_team(0));
    EXPECT_FALSE(teams->remove_team(0));
}

TEST_F(TeamsTest, CycleColorWrapsAndStaysInRange) {
    Teams* teams = start();
    // The next colour is the old index plus one, wrapped into 0 to 5 even from a stored value
    // outside that range: -3 + 1 = -2 wraps to 4, and 11 + 1 = 12 wraps to 0.
    const struct {
        int from, to;
    } cases[] = {{5, 0}, {0, 1}, {-1, 0}, {-3, 4}, {11, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        teams->teams[2].color_index = c.from;
        EXPECT_EQ(teams->cycle_color(2), c.to);
        EXPECT_EQ(teams->teams[2].color_index, c.to);
    }
    // The last row ended at 0, and the file has to show it, so cycling saves as well. A team index
    // outside the roster returns 0.
    EXPECT_EQ(saved()[2].color_index, 0);
    EXPECT_EQ(teams->cycle_color(9), 0);
    EXPECT_EQ(teams->cycle_color(-1), 0);
}

TEST(TeamColors, IndexTakenModuloSix) {
    // Negative indexes wrap upwards instead of keeping the sign that the C++ remainder would give:
    // -1 and -7 both land on 5, the last colour, while 13 lands on 1.
    const struct {
        int index;
        Color want;
    } cases[] = {{0, {0.95, 0.25, 0.25}}, {1, {0.25, 0.55, 0.95}}, {2, {0.25, 0.85, 0.35}},
                 {3, {0.95, 0.85, 0.2}},  {4, {0.85, 0.35, 0.85}}, {5, {0.95, 0.55, 0.15}},
                 {6, {0.95, 0.25, 0.25}}, {13, {0.25, 0.55, 0.95}}, {-1, {0.95, 0.55, 0.15}},
                 {-7, {0.95, 0.55, 0.15}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        TeamRecord t;
        t.color_index = c.index;
        EXPECT_EQ(Teams::get_color(t), c.want);
    }
}

TEST(TeamLooks, StoredAccessoriesAndBodiesGiveWayToTheTeamLook) {
    TeamRecord t;
    t.id = 4;
    t.zorp_names = {"Pip"};
    t.zorp_looks["Pip"] = {3, "goggles", "grin", "tophat"};
    // Everything in the stored look is ignored: team id 4 gives body 4 mod 3 + 1 = 2, and the
    // accessories are all "none". A name with no stored look gets the same answer.
    EXPECT_EQ(Teams::get_zorp_look(t, "Pip"), (LookRecord{2, "none", "none", "none"}));
    EXPECT_EQ(Teams::get_zorp_look(t, "Nobody"), (LookRecord{2, "none", "none", "none"}));
    t.id = -1;  // from a hand-edited file
    // The remainder is wrapped to stay positive, so -1 counts as 2 and gives body 3. A plain C++
    // remainder would give 0, which is outside the bodies 1 to 3. In the same way -3 counts as 0
    // and gives body 1.
    EXPECT_EQ(Teams::get_zorp_look(t, "Pip").body_id, 3);
    t.id = -3;
    EXPECT_EQ(Teams::get_zorp_look(t, "Pip").body_id, 1);
}

TEST_F(TeamsTest, StartUpNormalisesStoredLooksAndSaves) {
    write_text(file(), R"([
        {"id": 4, "name": "Alpha", "zorp_names": ["Pip", "Ned"],
         "zorp_looks": {"Pip": {"body_id": 3, "eyes": "none", "mouth": "none", "hat": "tophat"},
                        "Gone": {"body_id": 1, "eyes": "x", "mouth": "none", "hat": "none"}}},
        {"id": -1, "name": "Beta", "zorp_names": ["Zed"]},
        {"id": 5, "name": "Gamma"}, {"id": 6, "name": "Delta"}
    ])");
    Teams* teams = start();
    const TeamRecord& a = teams->teams[0];
    // Pip's stored body 3 and hat are overwritten by the team look, and Ned, who had no entry,
    // gets one.
    EXPECT_EQ(a.zorp_looks.at("Pip"), (LookRecord{2, "none", "none", "none"}));
    EXPECT_EQ(a.zorp_looks.at("Ned"), (LookRecord{2, "none", "none", "none"}));
    EXPECT_EQ(a.zorp_looks.at("Gone").eyes, "x");  // names no longer in the team are left alone
    // Team ids are 0 or more: the -1 is given the free id 7, and its body follows that id.
    EXPECT_EQ(teams->teams[1].id, 7);
    EXPECT_EQ(teams->teams[1].zorp_looks.at("Zed").body_id, 2);
    EXPECT_EQ(saved(), teams->teams);
    // Repairing looks and replacing the id share a single save and signal.
    EXPECT_EQ(changed, 1);
}

TEST_F(TeamsTest, SetZorpLookChangesMemoryOnly) {
    Teams* teams = start();
    const std::string before = read_text(file());
    teams->set_zorp_look(1, "Frost", {3, "none", "none", "cap"});
    teams->set_zorp_look(1, "Newcomer", {1, "none", "none", "none"});
    // Team index 7 is beyond the four seeded teams, so this call must do nothing, neither growing
    // the roster nor failing.
    teams->set_zorp_look(7, "Frost", {3, "none", "none", "cap"});
    EXPECT_EQ(teams->teams[1].zorp_looks.at("Frost").hat, "cap");
    EXPECT_EQ(teams->teams[1].zorp_looks.at("Newcomer").body_id, 1);
    EXPECT_EQ(read_text(file()), before);
}

TEST_F(TeamsTest, UnreadableRosterIsKeptAsBadBeforeTheShowcaseIsSaved) {
    const struct {
        // Three ways for a roster to be unusable: JSON that is cut short, an object where an array
        // is expected, and an array with no team object in it.
        const char* text;
    } cases[] = {{"[{\"id\": 0, \"name\": \"Mine\""}, {"{\"id\": 0}"}, {"[1, 2]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // An older copy is already in place, so each pass also checks that the plain .bad name
        // goes to the newest file.
        write_text(dir / "teams.json.bad", "older");
        write_text(file(), c.text);
        // A new tree per pass starts a separate service on the rewritten file, and the previous
        // one is destroyed with its own tree.
        SceneTree local;
        auto* teams = local.root().add_child(std::make_unique<Teams>(file()));
        EXPECT_EQ(read_text(dir / "teams.json.bad"), c.text);  // the newest one
        ASSERT_EQ(teams->teams.size(), 4u);
        EXPECT_EQ(teams->teams[0].name, "Scarlet Swarm");
        EXPECT_EQ(saved(), teams->teams);
    }
}

// Ids past the range (which would overflow the next id) and repeated ids (whose second team the
// turn order would drop) are given free ids on load, and the repaired roster is saved; colour
// indexes out of range are taken mod 6.
TEST_F(TeamsTest, IdsOutOfRangeOrRepeatedGetFreeIdsAndColoursAreWrapped) {
    struct Case {
        const char* roster;
        std::vector<int> ids;
        std::vector<int> colors;
    };
    // Valid ids that appear first are kept; the others take the number after the highest valid id.
    // In the first row only 1 is valid, so the oversized id becomes 2 and the fillers get 3 and 4.
    // Once 999999 is taken there is no higher number in range, and the search goes to the lowest
    // free ids, starting at 0. A missing colour loads as 0 and fillers use id mod 6; in the last
    // row 2147483647 mod 6 = 1 and -1 wraps to 5.
    const Case cases[] = {
        {R"([{"id": 2147483647, "name": "A"}, {"id": 1, "name": "B"}])", {2, 1, 3, 4}, {0, 0, 3, 4}},
        {R"([{"id": 1e300, "name": "A"}, {"id": -5, "name": "B"}, {"id": 0, "name": "C"}])", {1, 2, 0, 3},
         {0, 0, 0, 3}},
        {R"([{"id": 3, "name": "A"}, {"id": 3, "name": "B"}, {"id": 3, "name": "C"}])", {3, 4, 5, 6}, {0, 0, 0, 0}},
        {R"([{"id": 999999, "name": "A"}, {"id": 999999, "name": "B"}])", {999999, 0, 1, 2}, {0, 0, 1, 2}},
        {R"([{"id": 0, "name": "A", "color_index": 2147483647}, {"id": 1, "name": "B", "color_index": -1}])",
         {0, 1, 2, 3}, {1, 5, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roster);
        write_text(file(), c.roster);
        SceneTree local;
        auto* teams = local.root().add_child(std::make_unique<Teams>(file()));
        std::vector<int> ids, colors;
        for (const TeamRecord& t : teams->teams) {
            ids.push_back(t.id);
            colors.push_back(t.color_index);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(colors, c.colors);
        EXPECT_EQ(saved(), teams->teams);
        // A set drops duplicates, so equal sizes mean that no two teams share an id.
        std::set<int> distinct(ids.begin(), ids.end());
        EXPECT_EQ(distinct.size(), ids.size());
        // Adding a team still finds a free id in range, and cycling colours stays in range.
        teams->add_team("More");
        EXPECT_GE(teams->teams.back().id, 0);
        EXPECT_LE(teams->teams.back().id, Teams::MAX_TEAM_ID);
        EXPECT_EQ(std::count_if(teams->teams.begin(), teams->teams.end(),
                                [&](const TeamRecord& t) { return t.id == teams->teams.back().id; }),
                  1);
        EXPECT_LT(teams->cycle_color(0), 6);
    }
}

// A roster far longer than the screens can show keeps its first teams, says so once, and the
// whole file stays beside it; the roster then takes no more.
TEST_F(TeamsTest, AnOverlongRosterIsCappedOnceAndTheFileKept) {
    std::string text = "[";
    // Fifty times the limit of 32 makes 1600 entries, so a message logged per dropped team would
    // break the bound of three log lines below.
    const int written = Teams::MAX_ROSTER * 50;
    for (int i = 0; i < written; ++i)
        text += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i) + R"(, "name": "Crew )" +
                std::to_string(i) + R"(", "zorp_names": ["A", "B"]})";
    text += "]";
    write_text(file(), text);
    // The capture has to exist before start, because the message about the dropped teams is logged
    // during loading.
    testing::LogCapture log;
    Teams* teams = start();
    ASSERT_EQ(static_cast<int>(teams->teams.size()), Teams::MAX_ROSTER);
    EXPECT_EQ(teams->teams.back().name, "Crew " + std::to_string(Teams::MAX_ROSTER - 1));
    EXPECT_EQ(log.count_containing("teams.json holds " + std::to_string(written) + " entries; the first 32"), 1);
    EXPECT_LE(static_cast<int>(log.lines.size()), 3);
    // The copy must match the full original text, so the teams cut from the roster can still be
    // recovered from it.
    EXPECT_EQ(read_text_file(dir / "teams.json.bad").value_or(""), text);
    EXPECT_EQ(static_cast<int>(saved().size()), Teams::MAX_ROSTER);
    // Adding to a full roster leaves the size as it was and logs the reason.
    teams->add_team("One Too Many");
    EXPECT_EQ(static_cast<int>(teams->teams.size()), Teams::MAX_ROSTER);
    EXPECT_EQ(log.count_containing("the roster is full"), 1);
}

// A roster that exists but cannot be read is not taken for a broken one: no .bad copy, no save
// over it; the showcase teams serve this run only.
TEST_F(TeamsTest, UnreadableRosterIsLeftAloneAndNeverWrittenOver) {
    write_text(file(), R"([{"id": 0, "name": "Mine"}])");
    // The original text stays at the front of the grown file, but at one byte over the limit the
    // file counts as unreadable.
    std::filesystem::resize_file(file(), DEFAULT_MAX_FILE_BYTES + 1);
    Teams* teams = start();
    ASSERT_EQ(teams->teams.size(), 4u);
    EXPECT_EQ(teams->teams[0].name, "Scarlet Swarm");
    // Adding still works in memory, while save_teams returns false and the size check at the end
    // shows that the file was not replaced.
    teams->add_team("New");
    EXPECT_FALSE(teams->save_teams());
    EXPECT_GT(changed, 0);  // listeners still hear of every change
    EXPECT_FALSE(std::filesystem::exists(dir / "teams.json.bad"));
    EXPECT_EQ(std::filesystem::file_size(file()), DEFAULT_MAX_FILE_BYTES + 1);
}

// A team with thousands of creatures saves and loads whole, in key order.
TEST_F(TeamsTest, LargeRosterRoundTrips) {
    Teams* teams = start();
    TeamRecord& t = teams->teams[0];
    t.zorp_names.clear();
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "Zorp " + std::to_string(i);
        t.zorp_names.push_back(name);
        // Bodies run through 1, 2 and 3 instead of following the team id, so equality after the
        // save shows that save_teams writes looks as they stand and does not normalise them.
        t.zorp_looks[name] = LookRecord{1 + i % 3, "none", "none", "none"};
    }
    ASSERT_TRUE(teams->save_teams());
    EXPECT_EQ(saved(), teams->teams);
    const std::string text = read_text(file());
    // The quotes are part of the search text, so "body_id" inside a look cannot be taken for the
    // "id" key.
    EXPECT_LT(text.find("\"id\""), text.find("\"zorp_looks\""));
    EXPECT_LT(text.find("\"zorp_looks\""), text.find("\"alliance_color\""));
}

TEST_F(TeamsTest, FailedSaveReportsItKeepsTheOldFileAndStillSignals) {
    Teams* teams = start();
    const std::string before = read_text(file());
    testing::block_atomic_write(file());
    teams->teams[0].name = "Renamed";
    // The count is taken just before the save, as start-up has already signalled once. The failed
    // save must add exactly one more, because the renamed team is in memory even though the disk
    // still has the old name.
    const int signals = changed;
    EXPECT_FALSE(teams->save_teams());
    EXPECT_EQ(changed, signals + 1);
    EXPECT_EQ(read_text(file()), before);
}

TEST_F(TeamsTest, WrongTypesFallBackPerKey) {
    // The second entry is plain text and is skipped, which leaves exactly four teams, so no filler
    // is added to blur the result.
    write_text(file(), R"([
        {"id": 0, "name": 42, "color_index": "red", "zorp_names": "Bob", "zorp_looks": [1],
         "is_ai": "yes", "ai_difficulty": 4.7, "special_weapon": null},
        "not a team",
        {"id": 1, "name": "Two", "zorp_names": ["Ann", 5, "Bea"],
         "zorp_looks": {"Ann": "tall", "Bea": {"body_id": "big", "hat": 3}}},
        {"id": 2.9, "name": "Three"}, {"id": 3, "name": "Four"}
    ])");
    Teams* teams = start();
    ASSERT_EQ(teams->teams.size(), 4u);
    const TeamRecord& a = teams->teams[0];
    // A value of the wrong type is replaced alone, without rejecting its team: text becomes empty,
    // the colour 0, lists empty and the flag false. The numeric 4.7 is still usable and is cut to
    // 4.
    EXPECT_EQ(a.name, "");
    EXPECT_EQ(a.color_index, 0);
    EXPECT_TRUE(a.zorp_names.empty());
    EXPECT_TRUE(a.zorp_looks.empty());
    EXPECT_FALSE(a.is_ai);
    EXPECT_EQ(a.ai_difficulty, 4);
    EXPECT_EQ(a.special_weapon, "");
    const TeamRecord& b = teams->teams[1];
    // The number among the names is dropped and its neighbours move together. Team id 1 then gives
    // both creatures body 1 mod 3 + 1 = 2, whatever their broken looks said.
    EXPECT_EQ(b.zorp_names, (std::vector<std::string>{"Ann", "Bea"}));
    EXPECT_EQ(b.zorp_looks.at("Ann"), (LookRecord{2, "none", "none", "none"}));  // added as default
    EXPECT_EQ(b.zorp_looks.at("Bea"), (LookRecord{2, "none", "none", "none"}));
    // A fractional id is cut like the difficulty, so 2.9 becomes 2, which is still free here.
    EXPECT_EQ(teams->teams[2].id, 2);
}

TEST(TeamSpeech, BankHoldsItsLinesAndVoiceKeys) {
    // A fixed seed makes the random picks repeat on each run, so the counts below cannot pass one
    // time and fail the next.
    ScopedCosmeticRandom seeded(2024);
    const struct {
        const char* event;
        std::size_t lines;
        int voices;
    } events[] = {{"hurt", 15, 10},   {"fire", 18, 12}, {"drown", 9, 6}, {"death", 14, 10},
                  {"victory", 10, 8}, {"miss", 10, 6},  {"ready", 9, 6}};
    std::set<std::string> all_lines;
    int exclaimed = 0;
    for (const auto& e : events) {
        SCOPED_TRACE(e.event);
        std::set<std::string> lines;
        std::set<std::string> voices;
        // Lines are picked at random, so the full set is found by drawing often: with at most 18
        // lines per event, 3000 draws leave practically no chance of missing one.
        for (int i = 0; i < 3000; ++i) {
            lines.insert(Teams::speech_line("british_lab", e.event));
            voices.insert(Teams::speech_voice_key("british_lab", e.event));
        }
        EXPECT_EQ(lines.size(), e.lines);
        std::set<std::string> want_voices;
        // Voice keys are numbered from 1 up to and including the count, so "hurt" runs from
        // voice_hurt_1 to voice_hurt_10. Comparing whole sets also catches a key outside that
        // range.
        for (int n = 1; n <= e.voices; ++n) want_voices.insert("voice_" + std::string(e.event) + "_" + std::to_string(n));
        EXPECT_EQ(voices, want_voices);
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            EXPECT_LE(line.size(), 34u);
            // Reading through a stream splits the line at whitespace, so punctuation attached to a
            // word does not count as a word.
            std::istringstream words(line);
            int count = 0;
            for (std::string w; words >> w;) ++count;
            EXPECT_GE(count, 1);
            EXPECT_LE(count, 7);
            if (line.back() == '!') ++exclaimed;
            all_lines.insert(line);
        }
    }
    // The line counts of the seven events add up to 85, so a set of that size means that no line
    // is shared between two events.
    EXPECT_EQ(all_lines.size(), 85u);
    EXPECT_GE(exclaimed, 80);
}

TEST(TeamSpeech, MissingEventsAndOtherBanks) {
    // An unknown event gives a visible placeholder for the text but an empty voice key.
    EXPECT_EQ(Teams::speech_line("british_lab", "sneeze"), "...");
    EXPECT_EQ(Teams::speech_voice_key("british_lab", "sneeze"), "");
    ScopedCosmeticRandom seeded(1);
    std::set<std::string> other;
    // A bank other than british_lab still yields voice keys, and the 500 draws find the same
    // number for "ready" as above, 6.
    for (int i = 0; i < 500; ++i) other.insert(Teams::speech_voice_key("pirate_crew", "ready"));
    EXPECT_EQ(other.size(), 6u);
    EXPECT_EQ(other.count("voice_ready_1"), 1u);
}

}  // namespace
}  // namespace zorps
