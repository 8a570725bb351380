#include "sim/match/match_end.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "ai/zorp_ai.hpp"
#include "modes/async_match.hpp"
#include "net/online_match_bridge.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/weapons.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/match_controller_util.hpp"
#include "sim/match/turn_machine.hpp"
#include "ui/hud/match_hud.hpp"
#include "visual/aim_reticle.hpp"

namespace zorps {

void MatchEnd::_on_match_over(int winner_id) {
    match_winner_id = winner_id;
    _mc._deaths._elimination_hold = false;
    _mc._deaths._pending_elim_check = false;
    char line[64];
    std::snprintf(line, sizeof line, "match over winner=%d", winner_id);
    _mc._log_info("match", line);
    if (_mc._is_async()) return;
    if (_results_shown) return;
    _results_shown = true;
    const bool player_won = winner_id >= 0 && !_mc._team_is_ai(winner_id);
    const std::string title = winner_id < 0 ? "DRAW" : (player_won ? "VICTORY" : "DEFEAT");
    if (AudioBus* bus = services::audio_bus(_mc)) {
        bus->stop_all_sfx();
        bus->play_music(player_won ? "victory" : "defeat");
    }
    if (_mc._turn_machine) _mc._turn_machine->state = TurnMachine::State::MATCH_OVER;
    for (ZorpActor* z : _mc._all_zorps()) z->release_input();
    _mc._flash(title, 4.0);
    if (Game* game = _mc._game()) game->match_ended.emit(winner_id);
}

void MatchEnd::_on_results_continue() {
    Game* game = _mc._game();
    if (game == nullptr) return;
    if (game->is_online) {
        game->clear_online_session();
        game->open_lobby();
        return;
    }
    switch (game->mode) {
        case Game::Mode::CAMPAIGN: game->go_to("scenes/menus/campaign_select"); break;
        case Game::Mode::DEATHMATCH: game->go_to("scenes/menus/deathmatch_select"); break;
        case Game::Mode::TRAINING: game->go_to("scenes/menus/training_select"); break;
        case Game::Mode::ASYNC: game->go_to("scenes/menus/async_select"); break;
        default: game->open_main_menu(); break;
    }
}

}  // namespace zorps
