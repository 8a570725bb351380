#pragma once

#include <string>
#include <vector>

#include "engine/scene/node.hpp"
#include "sim/match/match_companion.hpp"

namespace zorps {

// The companion of a local match from the menu (a child of the match): the menu's slots field
// the teams, the first for the player and every other for the computer at the menu's level; the
// menu's arena kind narrows the layouts, three or more teams may meet on islands, and the
// players may place their creatures by hand.
class LocalMatchCompanion : public Node, public MatchCompanion {
public:
    LocalMatchCompanion();

    std::vector<TeamRecord> menu_teams() override;
    // The slots' teams are fielded as a local match's.
    bool shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) override;
    std::string arena_filter() const override;
    bool may_draw_islands() const override;
    bool places_by_hand() const override { return true; }

private:
    // The menu's team count, held to what a match fields.
    int _team_count() const;
};

}  // namespace zorps
