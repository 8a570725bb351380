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

// The ten-rank ladder against computer sides, and the player's progress through it, kept in
// deathmatch_progress.cfg ([progress] highest_rank) in the user-data folder.
class DeathmatchMode {
public:
    static constexpr int MAX_RANK = 10;
    static constexpr const char* PROGRESS_FILE = "deathmatch_progress.cfg";

    DeathmatchMode() = delete;

    static LadderRank rank_config(int rank);
    // The highest rank the player may play, 1..MAX_RANK; 1 when the file is missing or bad.
    static int highest_unlocked();
    static bool is_unlocked(int rank);
    // Winning `rank` unlocks the next one; the stored rank never goes down. False when the
    // progress could not be written.
    static bool complete_rank(int rank);
    // The player's team (id 0, human, its first two creatures) and then the rank's computer teams.
    static std::vector<TeamRecord> teams_for_rank(int rank, const TeamRecord& player_team);
};

}  // namespace zorps
