#include "modes/deathmatch_mode.hpp"

#include <algorithm>
#include <cstdio>

namespace zorps {

namespace {

std::string format_rank(const char* pattern, int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

}  // namespace

LadderRank DeathmatchMode::rank_config(int rank) {
    const int r = std::clamp(rank, 1, MAX_RANK);
    LadderRank out;
    out.rank = r;
    out.title = format_rank("Rank %d", r, 0);
    out.ai_difficulty = std::clamp(1 + (r - 1) / 2, 1, 5);
    out.enemy_count = 1 + (r - 1) / 3;
    out.enemy_zorps = 1 + (r - 1) / 2;
    out.scheme_id = r < 4 ? "beginner" : (r < 8 ? "intermediate" : "pro");
    return out;
}

std::vector<TeamRecord> DeathmatchMode::teams_for_rank(int rank, const TeamRecord& player_team) {
    const LadderRank cfg = rank_config(rank);
    std::vector<TeamRecord> teams;
    TeamRecord player = player_team;
    player.id = 0;
    player.is_ai = false;
    if (player.zorp_names.empty())
        player.zorp_names = {"Blobbo"};
    else if (player.zorp_names.size() > 2)
        player.zorp_names.resize(2);
    teams.push_back(std::move(player));
    for (int n = 1; n <= cfg.enemy_count; ++n) {
        TeamRecord enemy;
        enemy.id = n;
        enemy.name = format_rank("Rank %d Lab %d", rank, n);
        enemy.color_index = n;
        for (int z = 1; z <= cfg.enemy_zorps; ++z) enemy.zorp_names.push_back(format_rank("Rank %d-%d", rank, z));
        enemy.is_ai = true;
        enemy.ai_difficulty = cfg.ai_difficulty;
        enemy.special_weapon = "culture_sheep";
        teams.push_back(std::move(enemy));
    }
    return teams;
}

}  // namespace zorps
