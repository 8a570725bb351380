#include "app/app_start.hpp"

#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "sim/match/match_controller.hpp"
#include "ai/zorp_ai.hpp"
#include "modes/match_companions.hpp"
#include "net/online_companion.hpp"
#include "net/online_link_maker.hpp"
#include "ui/editors/map_editor.hpp"
#include "ui/editors/scheme_editor.hpp"
#include "ui/hud/match_hud.hpp"
#include "ui/editors/team_editor.hpp"
#include "ui/menus/account_screen.hpp"
#include "ui/menus/async_select.hpp"
#include "ui/menus/boot_screen.hpp"
#include "ui/menus/campaign_select.hpp"
#include "ui/menus/deathmatch_select.hpp"
#include "ui/menus/lobby_screen.hpp"
#include "ui/menus/main_menu.hpp"
#include "ui/menus/options_screen.hpp"
#include "ui/menus/training_select.hpp"

// The screens and the first one, shared by the desktop and the browser build.

namespace zorps {

void register_match_players() {
    MatchHUD::register_view();
    ZorpAI::register_opponent();
    register_online_link();
    // Who steers the teams is chosen here, once per match: the machines of an online session,
    // else the mode's companion, else the teams' own records (local keys or the computer).
    MadeFace<MatchCompanion>::set_maker([](MatchController& mc) -> MatchCompanion* {
        if (MatchCompanion* online = OnlineCompanion::make_for(mc)) return online;
        return make_mode_companion(mc);
    });
}

void register_screens() {
    MatchController::register_screen();
    register_match_players();
    Boot::register_screen();
    MainMenu::register_screen();
    LobbyScreen::register_screen();
    AccountScreen::register_screen();
    AsyncSelect::register_screen();
    OptionsScreen::register_screen();
    TeamEditor::register_screen();
    SchemeEditor::register_screen();
    MapEditor::register_screen();
    CampaignSelect::register_screen();
    DeathmatchSelect::register_screen();
    TrainingSelect::register_screen();
}

bool open_first_screen(SceneTree& tree) {
    if (services::game(tree) == nullptr) return false;
    tree.change_scene(Screens::create(Boot::SCENE_PATH));
    return true;
}

}  // namespace zorps
