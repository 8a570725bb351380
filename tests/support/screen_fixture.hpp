#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/io/files.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/png_writer.hpp"
#include "engine/platform/sdl/render_backend_sdl.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/gui_system.hpp"
#include "services/input_bootstrap.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/screens.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "services/weapons.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps::test {

// Stands in for the screens an editor leads to, so leaving it only swaps scenes.
class StandInScreen : public Node {
public:
    explicit StandInScreen(std::string name) : Node(std::move(name)) {}
};

// A headless tree with the services the option and editor screens use, the interface actions
// bound, and the user's files in a temporary folder.
class ScreenFixture : public ::testing::Test {
protected:
    static constexpr const char* STAND_INS[] = {Game::SCENE_MAIN_MENU, Game::SCENE_MATCH};

    void SetUp() override {
        set_user_data_dir(dir.path());
        set_resource_roots({dir.path() / "res"});
        // Bound as the game binds them: its keyboard table, then the gamepad pass.
        InputMap& map = tree.extension<InputMap>();
        install_default_key_bindings(map);
        InputBootstrap::apply(map);
        start_services();
        for (const char* path : STAND_INS) {
            const std::string name(path);
            Screens::register_screen(path, [name] { return std::make_unique<StandInScreen>(name); });
        }
    }
    void TearDown() override {
        for (const char* path : STAND_INS) Screens::unregister_screen(path);
        set_resource_roots({});
    }

    // The services as a fresh start of the game makes them from the same user folder.
    void start_services() {
        settings = tree.root().add_child(std::make_unique<Settings>(dir.path() / "settings.cfg"));
        ::testing::internal::CaptureStdout();
        game = tree.root().add_child(std::make_unique<Game>());
        ::testing::internal::GetCapturedStdout();
        weapons = tree.root().add_child(std::make_unique<Weapons>());
        schemes = tree.root().add_child(std::make_unique<Schemes>(*weapons));
        teams = tree.root().add_child(std::make_unique<Teams>(dir.path() / "teams.json"));
    }
    // As quitting and starting again: every service and the screen go, then come back.
    void restart() {
        tree.set_current_scene(std::make_unique<Node>("Empty"));
        for (Node* n : std::vector<Node*>{settings, game, weapons, schemes, teams}) tree.root().remove_child(n);
        start_services();
    }

    template <typename T>
    T* open(const char* path) {
        auto* screen = static_cast<T*>(tree.set_current_scene(Screens::create(path)));
        tree.step(1);
        GuiSystem::of(tree).layout_now();
        return screen;
    }
    // A pointer press and release at the middle of the control, as a player clicks it.
    void click(Control* c) {
        click_without_frame(c);
        tree.step(1);
    }
    // The same click with no frame after it: what the press itself did can be read before
    // anything it started (a request, a timer) goes on.
    void click_without_frame(Control* c) {
        GuiSystem::of(tree).layout_now();
        const Rect2 r = c->canvas_rect();
        const Vec2 at{r.position.x + r.size.x / 2, r.position.y + r.size.y / 2};
        tree.dispatch_input(InputEvent::mouse_button(1, true, at));
        tree.dispatch_input(InputEvent::mouse_button(1, false, at));
    }
    std::string scene_name() const { return tree.current_scene() ? tree.current_scene()->name() : std::string(); }
    void tap(std::int32_t code) {
        tree.dispatch_input(InputEvent::key(code, true));
        tree.dispatch_input(InputEvent::key(code, false));
    }
    // The current frame drawn off screen and kept beside the build for a person to look at.
    void render_png(const std::string& png_name) {
        GuiSystem::of(tree).layout_now();
        auto backend = SdlRenderBackend::create_offscreen(1280, 720);
        ASSERT_TRUE(backend);
        Renderer renderer(*backend);
        renderer.render_frame(tree);
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(backend->read_pixels(px, w, h));
        write_file_atomic(std::filesystem::path(ZORPS_BUILD_DIR) / png_name,
                          encode_png_rgba(px, w, h, static_cast<std::size_t>(w) * 4));
    }

    ::zorps::testing::TempDir dir{"zorps_screens"};
    SceneTree tree;
    Settings* settings = nullptr;
    Game* game = nullptr;
    Weapons* weapons = nullptr;
    Schemes* schemes = nullptr;
    Teams* teams = nullptr;
};

}  // namespace zorps::test
