#include "net/online_companion.hpp"

#include "services/game.hpp"
#include "services/net.hpp"
#include "services/services.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_controller_util.hpp"
#include "sim/match/match_link.hpp"

namespace zorps {

OnlineCompanion::OnlineCompanion(MatchController& match, Role role)
    : Node("OnlineCompanion"), _match(match), _role(role) {}

OnlineCompanion* OnlineCompanion::make_for(MatchController& match) {
    const Game* game = services::game(match);
    if (game == nullptr || !game->is_online) return nullptr;
    const Net* net = services::net(match);
    const Role role = net != nullptr && net->is_server ? Role::SERVER : Role::CLIENT;
    return match.emplace_child<OnlineCompanion>(match, role);
}

bool OnlineCompanion::shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) {
    // The shared configuration's teams are fielded before the companion is asked.
    (void)teams;
    (void)scheme_id;
    return false;
}

bool OnlineCompanion::_in_session() const {
    const Game* game = services::game(_match);
    return game != nullptr && game->is_online;
}

int OnlineCompanion::local_team() const {
    const MatchLink* link = _in_session() ? _match.link() : nullptr;
    return link != nullptr ? link->local_team() : -1;
}

std::string OnlineCompanion::spawn_mode(std::size_t team_count) const {
    if (!_in_session()) return {};
    return team_count <= 2 ? "sides" : "scatter";
}

bool OnlineCompanion::take_results_continue() {
    Game* game = services::game(_match);
    if (game == nullptr || !game->is_online) return false;
    match_util::leave_online_game(_match, *game);
    game->open_lobby();
    return true;
}

}  // namespace zorps
