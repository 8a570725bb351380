/*
 * Builds screens from their scene paths through one process-wide table of factories. Registration
 * fills the table, and create looks a path up in it and falls back to a placeholder node, so its
 * caller gets a screen either way. The placeholder draws its path and leads back to the main menu.
 */
#include "services/screens.hpp"

#include <map>

#include "engine/input/input_map.hpp"
#include "engine/render/canvas.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"

namespace zorps {

namespace {
// Made on the first call, so a factory can be registered even from another file's static
// initialiser. The std::less<> comparison lets a string_view be looked up without building a
// string.
std::map<std::string, Screens::Factory, std::less<>>& registry() {
    static std::map<std::string, Screens::Factory, std::less<>> factories;
    return factories;
}
}  // namespace

void Screens::register_screen(const std::string& path, Factory factory) { registry()[path] = std::move(factory); }

void Screens::unregister_screen(std::string_view path) {
    auto& r = registry();
    if (auto it = r.find(path); it != r.end()) r.erase(it);
}

bool Screens::has_screen(std::string_view path) { return registry().count(path) > 0; }

std::unique_ptr<Node> Screens::create(const std::string& path) {
    auto& r = registry();
    if (auto it = r.find(path); it != r.end() && it->second) {
        if (std::unique_ptr<Node> screen = it->second()) return screen;
    }
    return std::make_unique<PlaceholderScreen>(path);
}

PlaceholderScreen::PlaceholderScreen(std::string screen_path)
    : Node2D("Placeholder"), _screen_path(std::move(screen_path)) {}

void PlaceholderScreen::draw(Canvas& canvas) {
    TextStyle style;
    style.size = 28;
    style.shadow = true;
    canvas.draw_text({48.0, 48.0}, _screen_path, style);
}

void PlaceholderScreen::unhandled_input(const InputEvent& event) {
    SceneTree* t = tree();
    if (!t || !t->extension<InputMap>().event_is_action_pressed(event, "ui_cancel")) return;
    t->set_input_as_handled();
    // A placeholder may be standing in for the main menu itself; stopping here keeps it from
    // reopening itself.
    if (_screen_path == Game::SCENE_MAIN_MENU) return;
    if (Game* game = t->root().get_node<Game>(Game::NAME)) {
        game->open_main_menu();
    } else {
        t->change_scene(Screens::create(Game::SCENE_MAIN_MENU));
    }
}

}  // namespace zorps
