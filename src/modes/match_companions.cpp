/*
 * Maps the game's mode to the companion node that runs it, creating that node as a child of the
 * match, which owns it; callers must not delete the returned pointer.
 */
#include "modes/match_companions.hpp"

#include "modes/async_match.hpp"
#include "modes/campaign.hpp"
#include "modes/ladder_companion.hpp"
#include "modes/local_match_companion.hpp"
#include "modes/training_mode.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/match/match_controller.hpp"

namespace zorps {

MatchCompanion* make_mode_companion(MatchController& mc) {
    const Game* game = services::game(mc);
    if (game == nullptr) return nullptr;
    switch (game->mode) {
        case Game::Mode::LOCAL_MATCH: return mc.emplace_child<LocalMatchCompanion>();
        case Game::Mode::TRAINING: return mc.emplace_child<TrainingMode>();
        case Game::Mode::CAMPAIGN: return mc.emplace_child<Campaign>();
        case Game::Mode::DEATHMATCH: return mc.emplace_child<LadderCompanion>();
        case Game::Mode::ASYNC: {
            AsyncMatch* am = mc.emplace_child<AsyncMatch>();
            // AsyncMatch is handed the controller right after it is made, before the caller sees
            // it.
            am->setup(&mc);
            return am;
        }
        default: return nullptr;
    }
}

}  // namespace zorps
