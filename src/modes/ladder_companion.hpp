#pragma once

#include <string>
#include <vector>

#include "engine/scene/node.hpp"
#include "sim/match/match_companion.hpp"

namespace zorps {

// One rank of the ladder inside its match (a child of the match): the rank's teams and scheme,
// and the rank cleared, the next one unlocked, when the player's team wins.
class LadderCompanion : public Node, public MatchCompanion {
public:
    LadderCompanion();

    bool shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) override;
    std::string results_subtitle(int winner_id, bool player_won, const std::string& subtitle) override;
    std::string results_exit_scene() const override { return "scenes/menus/deathmatch_select"; }
};

}  // namespace zorps
