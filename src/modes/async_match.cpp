#include "modes/async_match.hpp"

#include <vector>

#include "modes/match_terms.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_controller_util.hpp"
#include "sim/match/turn_machine.hpp"

namespace zorps {

AsyncMatch::AsyncMatch() : Node(NAME) {}

void AsyncMatch::setup(MatchController* mc) {
    set_name(NAME);
    controller = mc;
    if (const Game* game = services::game(*this)) match_uid = game->async_match_uid;
}

Task<bool> AsyncMatch::prepare_config() {
    Game* game = services::game(*this);
    if (game == nullptr || match_uid.empty()) co_return false;
    const nlohmann::json& data = game->async_match_data;
    if (!data.is_object() || !data.contains("config") || !data["config"].is_object()) co_return false;
    const nlohmann::json& config = data["config"];
    const MatchTermsRecord terms = MatchTerms::merge_from_config(config);
    game->match_terms = terms;
    game->current_scheme_id = terms.scheme_id;
    const std::string theme = match_util::text_of(config, "map_theme", "");
    if (!theme.empty()) game->current_map_theme = theme;
    if (const auto seed = match_util::seed_of(config)) game->rng.set_seed(*seed);
    game->async_match_teams.clear();
    if (const auto it = data.find("teams"); it != data.end() && it->is_array()) {
        for (const auto& t : *it) {
            if (!t.is_object()) continue;
            TeamRecord team;
            from_json(t, team);
            team.is_ai = false;
            game->async_match_teams.push_back(std::move(team));
        }
    }
    ready_to_play = true;
    co_return true;
}

Task<void> AsyncMatch::begin_session() {
    MatchController* mc = controller.get();
    if (mc == nullptr || mc->turn_machine() == nullptr) co_return;
    std::vector<TurnTeam> teams;
    for (const TeamRecord& t : mc->match_teams()) teams.push_back(TurnTeam{t.id, t.zorp_names});
    mc->turn_machine()->start_match(std::move(teams), mc->_resolved_scheme());
    co_return;
}

bool AsyncMatch::local_controls_team(int team_id) const {
    return ready_to_play && !replaying && local_team_id >= 0 && team_id == local_team_id;
}

void AsyncMatch::on_turn_started(ZorpActor* /*zorp*/) {}

void AsyncMatch::on_turn_ended(ZorpActor* /*zorp*/) {}

void AsyncMatch::record_skip(ZorpActor* /*zorp*/, const std::string& /*reason*/) {}

}  // namespace zorps
