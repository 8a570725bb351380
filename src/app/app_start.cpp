#include "app/app_start.hpp"

#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/match/match_controller.hpp"

namespace zorps {

void register_screens() { MatchController::register_screen(); }

bool open_first_screen(SceneTree& tree) {
    Game* game = services::game(tree);
    if (game == nullptr) return false;
    MatchController::start_quick_local_match(*game, 2);
    return true;
}

}  // namespace zorps
