#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/node2d.hpp"

namespace zorps {

// The screens of the game by scene path ("scenes/menus/main_menu", "scenes/match/match", ...).
// Each screen's owner registers a factory once at start-up; Game::go_to builds from here.
class Screens {
public:
    using Factory = std::function<std::unique_ptr<Node>()>;

    Screens() = delete;

    // Replaces an earlier factory of the same path.
    static void register_screen(const std::string& path, Factory factory);
    static void unregister_screen(std::string_view path);
    static bool has_screen(std::string_view path);
    // The screen at `path`; a PlaceholderScreen when none is registered or its factory gives nothing.
    static std::unique_ptr<Node> create(const std::string& path);
};

// Stands in for a screen not built yet: shows its path and goes back to the main menu on
// "ui_cancel".
class PlaceholderScreen : public Node2D {
public:
    explicit PlaceholderScreen(std::string screen_path);

    const std::string& screen_path() const { return _screen_path; }

    void draw(Canvas& canvas) override;
    void unhandled_input(const InputEvent& event) override;

private:
    std::string _screen_path;
};

}  // namespace zorps
