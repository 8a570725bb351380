#include "ui/menus/lobby_screen.hpp"

#include <memory>

#include "services/screens.hpp"

namespace zorps {

LobbyScreen::LobbyScreen() : BackOnlyScreen("LobbyScreen", "Multiplayer", "Hosting and joining rooms on the network comes with online play.") {}

void LobbyScreen::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<LobbyScreen>(); });
}

}  // namespace zorps
