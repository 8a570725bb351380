/*
 * Answers a match's questions about its online session. Whether there is a session is read from
 * Game's is_online at the moment of a call and not stored, so clearing it mid-match turns the same
 * object into a local companion. Teams and scheme come from the shared configuration, and both
 * ways out go through leave_session, which disconnects before it clears the session.
 */
#include "net/online_companion.hpp"

#include "services/game.hpp"
#include "services/net.hpp"
#include "services/services.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_link.hpp"

namespace zorps {

OnlineCompanion::OnlineCompanion(MatchController& match, Role role)
    : Node("OnlineCompanion"), _match(match), _role(role) {}

OnlineCompanion* OnlineCompanion::make_for(MatchController& match) {
    const Game* game = services::game(match);
    if (game == nullptr || !game->is_online) return nullptr;
    const Net* net = services::net(match);
    // Without a Net the role is CLIENT, so decides_match is false while the session lasts.
    const Role role = net != nullptr && net->is_server ? Role::SERVER : Role::CLIENT;
    return match.emplace_child<OnlineCompanion>(match, role);
}

void OnlineCompanion::leave_session(Node& from, Game& game) {
    // Clearing the session alone would leave the transport open and the peers waiting.
    if (Net* net = services::net(from); net != nullptr && (net->peer || game.is_online)) net->disconnect_match();
    game.clear_online_session();
}

std::optional<MatchConfigRecord> OnlineCompanion::shared_config() const {
    const Game* game = services::game(_match);
    if (game == nullptr || !game->is_online) return std::nullopt;
    const nlohmann::json& cfg = game->online_match_config;
    // An empty object counts as no configuration, just like a value that is no object.
    if (!cfg.is_object() || cfg.empty()) return std::nullopt;
    return cfg.get<MatchConfigRecord>();
}

bool OnlineCompanion::shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) {
    // The shared configuration decides, as it is; without one the teams of a local match play.
    const std::optional<MatchConfigRecord> cfg = shared_config();
    if (!cfg) return false;
    // Scheme and teams are taken separately: a configuration with a scheme but no teams keeps the
    // caller's teams and still returns true.
    if (cfg->scheme_id) scheme_id = *cfg->scheme_id;
    if (!cfg->teams.empty()) teams = cfg->teams;
    return true;
}

bool OnlineCompanion::_in_session() const {
    const Game* game = services::game(_match);
    return game != nullptr && game->is_online;
}

int OnlineCompanion::local_team() const {
    // The result is -1 offline, and also online while the match has no link.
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
    leave_session(_match, *game);
    game->open_lobby();
    return true;
}

void OnlineCompanion::leave() {
    if (Game* game = services::game(_match)) leave_session(_match, *game);
}

}  // namespace zorps
