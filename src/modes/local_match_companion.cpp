/*
 * Supplies a menu-started match with its teams, arena kind and island choice, read from the game
 * service at each call. A missing game service has fallbacks: two teams, level 3, any arena.
 * _team_count feeds both menu_teams and may_draw_islands, so the two work from the same number.
 */
#include "modes/local_match_companion.hpp"

#include <algorithm>

#include "services/game.hpp"
#include "services/services.hpp"
#include "services/teams.hpp"

namespace zorps {

namespace {

std::vector<TeamRecord> first_roster_teams(const Teams& roster, int n) {
    std::vector<TeamRecord> out;
    for (int i = 0; i < n && i < static_cast<int>(roster.teams.size()); ++i) out.push_back(roster.teams[i]);
    return out;
}

}  // namespace

LocalMatchCompanion::LocalMatchCompanion() : Node("LocalMatchCompanion") {}

int LocalMatchCompanion::_team_count() const {
    const Game* game = services::game(*this);
    return std::clamp(game ? game->local_match_team_count : 2, Game::MIN_MATCH_TEAMS, Game::MAX_MATCH_TEAMS);
}

std::vector<TeamRecord> LocalMatchCompanion::menu_teams() {
    Game* game = services::game(*this);
    Teams* roster = services::teams(*this);
    const int n = _team_count();
    // Comes before the teams are picked, since the fallback below copies at most as many as the
    // roster holds.
    if (roster) roster->ensure_min_teams(n);
    std::vector<TeamRecord> teams;
    if (game) teams = game->resolve_local_match_teams(n);
    if (teams.empty() && roster) teams = first_roster_teams(*roster, n);
    const int level = std::clamp(game ? game->local_ai_difficulty : 3, 1, 5);
    for (std::size_t i = 0; i < teams.size(); ++i) {
        // Slot 0 is forced to human and the others to computer, whatever the records said.
        teams[i].is_ai = i > 0;
        if (i > 0) teams[i].ai_difficulty = level;
    }
    return teams;
}

bool LocalMatchCompanion::shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) {
    (void)teams;
    (void)scheme_id;
    return false;
}

std::string LocalMatchCompanion::arena_filter() const {
    const Game* game = services::game(*this);
    return game ? game->arena_filter : std::string("any");
}

bool LocalMatchCompanion::may_draw_islands() const { return _team_count() >= 3; }

}  // namespace zorps
