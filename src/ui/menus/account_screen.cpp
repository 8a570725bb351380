#include "ui/menus/account_screen.hpp"

#include <memory>

#include "services/screens.hpp"

namespace zorps {

AccountScreen::AccountScreen() : BackOnlyScreen("AccountScreen", "Account", "Signing up and signing in come with online play.") {}

void AccountScreen::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<AccountScreen>(); });
}

}  // namespace zorps
