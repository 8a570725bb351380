#pragma once

#include <string>
#include <vector>

#include "services/team_record.hpp"

namespace zorps {

// One rank of the ladder.
struct LadderRank {
    int rank = 1;
    std::string title = "Rank 1";
    int ai_difficulty = 1;
    int enemy_count = 1;  // computer teams
    int enemy_zorps = 1;  // creatures per computer team
    std::string scheme_id = "beginner";

    bool operator==(const LadderRank&) const = default;
};

// The ten-rank ladder against computer sides. Its progress file comes with the ladder screens;
// this holds what a ladder match needs to start.
class DeathmatchMode {
public:
    static constexpr int MAX_RANK = 10;

    DeathmatchMode() = delete;

    static LadderRank rank_config(int rank);
    // The player's team (id 0, human, its first two creatures) and then the rank's computer teams.
    static std::vector<TeamRecord> teams_for_rank(int rank, const TeamRecord& player_team);
};

}  // namespace zorps
