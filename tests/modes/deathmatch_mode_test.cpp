/*
 * Checks the ranked ladder: the opponents that a rank fields, and the highest unlocked rank kept
 * in a config file. The rank tests look at returned records alone, while the progress tests write
 * a file, call DeathmatchMode and read the file back. Completing a rank unlocks the next one, and
 * the stored value neither falls nor passes ten. A file that can't be parsed is put aside and
 * progress starts again, while one that can't be read stays where it is and the win is reported as
 * not stored.
 */
#include "modes/deathmatch_mode.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/io/config_file.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

// Points the process-wide user data folder at a temporary one for the length of a test. The folder
// is a member, so it is built before SetUp and destroyed only after TearDown has restored the old
// path.
class LadderProgress : public ::testing::Test {
protected:
    void SetUp() override {
        _old = user_data_dir();
        set_user_data_dir(dir.path());
    }
    void TearDown() override { set_user_data_dir(_old); }

    std::filesystem::path file() const { return dir / DeathmatchMode::PROGRESS_FILE; }
    // The unnamed stream replaces the old content and closes at the end of the statement, so the
    // text is in the file before the next call reads it.
    void write(const std::string& text) const { std::ofstream(file()) << text; }
    // Reads the file directly, because highest_unlocked clamps and would hide a wrong stored
    // number. The default of -1 is no valid rank, so a missing key shows up as a failure.
    int stored() const {
        ConfigFile cfg;
        EXPECT_TRUE(cfg.load(file()));
        return cfg.get_value<int>("progress", "highest_rank", -1);
    }

    testing::TempDir dir{"zorps_ladder"};

private:
    std::filesystem::path _old;
};

TEST(LadderRanks, TableOfTheTenRanks) {
    // Level and creatures per enemy team rise together at every second rank, and a further enemy
    // team joins at ranks 4, 7 and 10. The last two rows lie outside the ladder and take the
    // nearest rank: 0 acts as 1 and 99 as 10, in the title too.
    const struct {
        int rank, level, teams, zorps;
        const char* scheme;
    } rows[] = {{1, 1, 1, 1, "beginner"},     {2, 1, 1, 1, "beginner"},     {3, 2, 1, 2, "beginner"},
                {4, 2, 2, 2, "intermediate"}, {5, 3, 2, 3, "intermediate"}, {6, 3, 2, 3, "intermediate"},
                {7, 4, 3, 4, "intermediate"}, {8, 4, 3, 4, "pro"},          {9, 5, 3, 5, "pro"},
                {10, 5, 4, 5, "pro"},         {0, 1, 1, 1, "beginner"},     {99, 5, 4, 5, "pro"}};
    for (const auto& r : rows) {
        const LadderRank cfg = DeathmatchMode::rank_config(r.rank);
        SCOPED_TRACE(r.rank);
        EXPECT_EQ(cfg.ai_difficulty, r.level);
        EXPECT_EQ(cfg.enemy_count, r.teams);
        EXPECT_EQ(cfg.enemy_zorps, r.zorps);
        EXPECT_EQ(cfg.scheme_id, r.scheme);
        EXPECT_EQ(cfg.title, "Rank " + std::to_string(std::clamp(r.rank, 1, 10)));
    }
}

TEST(LadderRanks, RankFourFieldsTwoLabsAndThePlayersFirstTwoNames) {
    TeamRecord player;
    player.id = 7;
    player.zorp_names = {"A", "B", "C", "D"};
    // Rank 4 plays two creatures a side, so the player's four names are cut to A and B, and the id
    // 7 gives way to 0.
    const auto teams = DeathmatchMode::teams_for_rank(4, player);
    ASSERT_EQ(teams.size(), 3u);
    EXPECT_EQ(teams[0].id, 0);
    EXPECT_FALSE(teams[0].is_ai);
    EXPECT_EQ(teams[0].zorp_names, (std::vector<std::string>{"A", "B"}));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(teams[n].id, n);
        EXPECT_EQ(teams[n].name, "Rank 4 Lab " + std::to_string(n));
        EXPECT_EQ(teams[n].zorp_names, (std::vector<std::string>{"Rank 4-1", "Rank 4-2"}));
        EXPECT_EQ(teams[n].ai_difficulty, 2);
        EXPECT_TRUE(teams[n].is_ai);
    }
    // Four computer teams and the player.
    EXPECT_EQ(DeathmatchMode::teams_for_rank(10, player).size(), 5u);
}

TEST_F(LadderProgress, NoFileUnlocksRankOneAndAWinStoresTwo) {
    EXPECT_EQ(DeathmatchMode::highest_unlocked(), 1);
    EXPECT_TRUE(DeathmatchMode::is_unlocked(1));
    EXPECT_FALSE(DeathmatchMode::is_unlocked(2));
    EXPECT_TRUE(DeathmatchMode::complete_rank(1));
    EXPECT_EQ(stored(), 2);
    EXPECT_TRUE(DeathmatchMode::is_unlocked(2));
}

TEST_F(LadderProgress, StoredRankNeverGoesDownOrPastTen) {
    write("[progress]\nhighest_rank = 7\n");
    // Winning rank 3 would unlock 4, which is below the stored 7, so 7 stays. Winning rank 10
    // would lead to 11 and is held at 10.
    DeathmatchMode::complete_rank(3);
    EXPECT_EQ(stored(), 7);
    DeathmatchMode::complete_rank(10);
    EXPECT_EQ(stored(), 10);
}

TEST_F(LadderProgress, OtherContentOfTheFileStays) {
    write("[progress]\nhighest_rank = 2\nnote = \"kept\"\n[extra]\nx = 1\n");
    DeathmatchMode::complete_rank(2);
    ConfigFile cfg;
    ASSERT_TRUE(cfg.load(file()));
    EXPECT_EQ(cfg.get_value<int>("progress", "highest_rank", 0), 3);
    EXPECT_EQ(cfg.get_value("progress", "note", ""), "kept");
    EXPECT_EQ(cfg.get_value<int>("extra", "x", 0), 1);
}

TEST_F(LadderProgress, ValuesOutsideTheRangeAreClamped) {
    // A fraction is cut, so 4.9 gives 4. Text in place of a number, or the key under another
    // section, counts as no progress and gives rank 1.
    const struct {
        const char* text;
        int expected;
    } rows[] = {{"[progress]\nhighest_rank = 0\n", 1},      {"[progress]\nhighest_rank = -4\n", 1},
                {"[progress]\nhighest_rank = 55\n", 10},    {"[progress]\nhighest_rank = \"five\"\n", 1},
                {"[progress]\nhighest_rank = 4.9\n", 4},    {"[other]\nhighest_rank = 6\n", 1}};
    for (const auto& r : rows) {
        write(r.text);
        EXPECT_EQ(DeathmatchMode::highest_unlocked(), r.expected) << r.text;
    }
}

TEST_F(LadderProgress, BrokenFileIsKeptAsideAndProgressStartsAgain) {
    write("[progress\nhighest_rank = = 9");
    EXPECT_EQ(DeathmatchMode::highest_unlocked(), 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "deathmatch_progress.cfg.bad"));
    // The broken content is out of the way by now, so this win can start a new file with rank 2.
    EXPECT_TRUE(DeathmatchMode::complete_rank(1));
    EXPECT_EQ(stored(), 2);
}

TEST_F(LadderProgress, UnreadableFileIsNeverWrittenOver) {
    // A folder in the file's place cannot be read, whoever runs the test.
    std::filesystem::create_directory(file());
    std::ofstream(file() / "inside") << "x";
    EXPECT_EQ(DeathmatchMode::highest_unlocked(), 1);
    EXPECT_FALSE(DeathmatchMode::complete_rank(1));
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    EXPECT_TRUE(std::filesystem::exists(file() / "inside"));
    // Being unreadable is not the same as being broken: nothing is moved aside here, since the
    // content might still be good.
    EXPECT_FALSE(std::filesystem::exists(dir / "deathmatch_progress.cfg.bad"));
}

}  // namespace
}  // namespace zorps
