/*
 * Sets up a ladder match from the game's chosen rank and records the win. shape_teams keeps only
 * the first incoming team, as the player's, and replaces the rest with the rank's;
 * results_subtitle saves progress as a side effect, so each call on a won match tries to save
 * again.
 */
#include "modes/ladder_companion.hpp"

#include <cstdio>

#include "modes/deathmatch_mode.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/services.hpp"

namespace zorps {

LadderCompanion::LadderCompanion() : Node("LadderCompanion") {}

bool LadderCompanion::shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) {
    if (teams.empty()) return false;
    const Game* game = services::game(*this);
    const int rank = game != nullptr ? game->deathmatch_rank : 1;
    teams = DeathmatchMode::teams_for_rank(rank, teams.front());
    const LadderRank cfg = DeathmatchMode::rank_config(rank);
    scheme_id = cfg.scheme_id.empty() ? std::string("intermediate") : cfg.scheme_id;
    return true;
}

std::string LadderCompanion::results_subtitle(int /*winner_id*/, bool player_won, const std::string& subtitle) {
    const Game* game = services::game(*this);
    if (!player_won || game == nullptr) return subtitle;
    if (!DeathmatchMode::complete_rank(game->deathmatch_rank))
        if (DebugLog* log = services::debug_log(*this)) log->warn("match", "ladder progress could not be saved");
    // A long subtitle is cut to fit; a failed save still shows the rank as cleared.
    char cleared[320];
    std::snprintf(cleared, sizeof cleared, "Rank %d cleared! %s", game->deathmatch_rank, subtitle.c_str());
    return cleared;
}

}  // namespace zorps
