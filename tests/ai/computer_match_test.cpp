#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "sim/match/turn_machine.hpp"
#include "tests/support/headless_match.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps {
namespace {

// What a player cares about: over fixed seeds, the strongest opponent beats the weakest in most
// whole matches, and every match comes to an end. Each level plays first on half the seeds.
TEST(ComputerMatchTest, LevelFiveBeatsLevelOneInMostMatchesAndEveryMatchEnds) {
    testing::TempDir dir("zorps_ai_match");
    int strong = 0, weak = 0, draws = 0;
    std::string lines;
    constexpr std::uint64_t SEEDS = 16;
    for (std::uint64_t seed = 1; seed <= SEEDS; ++seed) {
        const bool strong_first = seed % 2 == 1;
        const auto folder = dir.path() / std::to_string(seed);
        testing::HeadlessMatch match(folder, seed, strong_first ? 5 : 1, strong_first ? 1 : 5);
        ASSERT_TRUE(match.start()) << seed;
        match.run(1800.0);
        ASSERT_TRUE(match.over()) << "seed " << seed << " still running after " << match.turns() << " turns";
        const int winner = match.winner();
        const bool first_won = winner == match.first_team_id();
        if (winner < 0) {
            ++draws;
        } else if (first_won == strong_first) {
            ++strong;
        } else {
            ++weak;
        }
        char line[120];
        std::snprintf(line, sizeof line, "seed %llu: level %d first, winner team %d, %d turns, %.0f s\n",
                      static_cast<unsigned long long>(seed), strong_first ? 5 : 1, winner, match.turns(),
                      match.tree.now());
        lines += line;
    }
    std::printf("%slevel 5 won %d, level 1 won %d, draws %d\n", lines.c_str(), strong, weak, draws);
    EXPECT_GT(strong, static_cast<int>(SEEDS) / 2) << lines;
    EXPECT_GT(strong, weak) << lines;
}

}  // namespace
}  // namespace zorps
