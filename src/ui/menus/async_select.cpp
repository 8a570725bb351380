#include "ui/menus/async_select.hpp"

#include <memory>

#include "services/screens.hpp"

namespace zorps {

AsyncSelect::AsyncSelect() : BackOnlyScreen("AsyncSelect", "Async Play", "Turn-by-turn matches through the web service come with online play.") {}

void AsyncSelect::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<AsyncSelect>(); });
}

}  // namespace zorps
