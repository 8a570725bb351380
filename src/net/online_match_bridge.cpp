#include "net/online_match_bridge.hpp"

#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/match/match_controller.hpp"

namespace zorps {

OnlineMatchBridge::OnlineMatchBridge() : Node(NAME) {}

void OnlineMatchBridge::setup(MatchController* mc) {
    set_name(NAME);
    controller = mc;
}

bool OnlineMatchBridge::local_controls_team(int team_id) const {
    const Game* game = services::game(*this);
    if (game == nullptr || !game->is_online) return true;
    return local_team_id >= 0 && local_team_id == team_id;
}

}  // namespace zorps
