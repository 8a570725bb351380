#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/io/paths.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/gui_system.hpp"
#include "services/input_bootstrap.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "sim/maps/map_themes.hpp"
#include "tests/support/temp_dir.hpp"
#include "ui/menus/boot_screen.hpp"
#include "ui/menus/main_menu.hpp"

namespace zorps::test {

// Stands in for the match and the other screens, so leaving the menu only swaps scenes.
class StubScreen : public Node {
public:
    explicit StubScreen(std::string name) : Node(std::move(name)) {}
};

// A headless tree with the services the menus use, the interface actions bound as the game
// binds them, and the user's files in a temporary folder. `with_assets` also reads the
// generated pictures of the build (the logo, so that spins are drawn).
class MenuFixture : public ::testing::Test {
protected:
    void start(bool with_assets = false, Vec2 window = {1280.0, 720.0}) {
        set_user_data_dir(dir.path());
        if (with_assets)
            set_resource_roots({std::filesystem::path(ZORPS_BUILD_DIR) / "bin"});
        else
            set_resource_roots({dir.path() / "res"});
        Viewport::of(tree).set_size(window);
        // Bound as the game binds them: its keyboard table, then the gamepad pass.
        InputMap& map = tree.extension<InputMap>();
        install_default_key_bindings(map);
        InputBootstrap::apply(map);
        settings = tree.root().add_child(std::make_unique<Settings>(dir.path() / "settings.cfg"));
        ::testing::internal::CaptureStdout();
        game = tree.root().add_child(std::make_unique<Game>());
        ::testing::internal::GetCapturedStdout();
        // As the app's service wiring fills it.
        game->map_theme_ids = MapThemes::theme_ids();
        game->local_match_team_count = 2;
        teams = tree.root().add_child(std::make_unique<Teams>(dir.path() / "teams.json"));
        for (const char* path : {Game::SCENE_MATCH, Game::SCENE_LOBBY, "scenes/menus/campaign_select",
                                 "scenes/menus/training_select", "scenes/menus/deathmatch_select",
                                 "scenes/menus/account", "scenes/menus/options", "scenes/editors/team_editor",
                                 "scenes/editors/scheme_editor", "scenes/editors/map_editor"}) {
            const std::string name(path);
            Screens::register_screen(path, [name] { return std::make_unique<StubScreen>(name); });
        }
        MainMenu::register_screen();
        Boot::register_screen();
    }
    void TearDown() override {
        for (const char* path : {Game::SCENE_MATCH, Game::SCENE_LOBBY, "scenes/menus/campaign_select",
                                 "scenes/menus/training_select", "scenes/menus/deathmatch_select",
                                 "scenes/menus/account", "scenes/menus/options", "scenes/editors/team_editor",
                                 "scenes/editors/scheme_editor", "scenes/editors/map_editor"})
            Screens::unregister_screen(path);
        set_resource_roots({});
    }

    MainMenu* open_menu() {
        auto* menu = static_cast<MainMenu*>(tree.set_current_scene(Screens::create(MainMenu::SCENE_PATH)));
        tree.step(1);
        GuiSystem::of(tree).layout_now();
        return menu;
    }
    std::string scene_name() const { return tree.current_scene() ? tree.current_scene()->name() : std::string(); }
    void tap(std::int32_t code) {
        tree.dispatch_input(InputEvent::key(code, true));
        tree.dispatch_input(InputEvent::key(code, false));
    }

    ::zorps::testing::TempDir dir{"zorps_menu"};
    SceneTree tree;
    Settings* settings = nullptr;
    Game* game = nullptr;
    Teams* teams = nullptr;
};

}  // namespace zorps::test
