// The browser build's program: the user-data folder comes back from IndexedDB first, then the
// same services and first screen as the desktop, on the page's animation frames.
#include <cstdio>
#include <memory>

#include "app/app_options.hpp"
#include "app/app_services.hpp"
#include "app/app_start.hpp"
#include "engine/io/paths.hpp"
#include "engine/page/page_scripts.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/web/page_scripts_web.hpp"
#include "engine/platform/web/user_storage_web.hpp"
#include "engine/scene/scene_tree.hpp"

namespace {

constexpr const char* USER_DATA_DIR = "/userdata";

void start_game() {
    using namespace zorps;
    // The page's file system holds the resources at its root (assets/, resources/).
    set_resource_roots({"/"});
    auto* tree = new SceneTree;  // lives as long as the page
    // The page before the services: the audio service watches input for the unlock from its start.
    tree->extension<PageHost>().set_page(std::make_unique<BrowserPageScripts>());
    register_screens();
    create_services(*tree, AppOptions{});
    if (!open_first_screen(*tree)) {
        std::fprintf(stderr, "zorps: the game service did not start\n");
        return;
    }
    run_main_loop(*tree, LoopOptions{});
}

}  // namespace

int main() {
    zorps::mount_browser_user_data(USER_DATA_DIR, start_game);
    return 0;
}
