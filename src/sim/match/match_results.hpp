#pragma once

#include <string>
#include <vector>

namespace zorps {

// What the results card of a match shows, as the match end decided it.
struct MatchResults {
    // A team id wins; -1 a draw.
    int winner_id = -2;
    // "VICTORY", "DEFEAT" or "DRAW".
    std::string title;
    // The line under the title: who won, the mission's text or "Mission failed.", a cleared rank.
    std::string subtitle;
    // The local player's team won.
    bool player_won = false;
    std::vector<std::string> awards;
};

}  // namespace zorps
