#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/gui_system.hpp"
#include "services/weapons.hpp"
#include "ui/hud/match_hud.hpp"
#include "ui/hud/touch_platform.hpp"

namespace zorps::test {

// Records what reaches the game after the interface.
class GameProbe : public Node {
public:
    GameProbe() : Node("GameProbe") {}
    void unhandled_input(const InputEvent& e) override { seen.push_back(e); }
    std::vector<InputEvent> seen;
};

// A headless tree with the game's interface and match actions, the weapon catalogue, and a HUD
// made for a desktop or a touch device.
class HudFixture : public ::testing::Test {
protected:
    void make_hud(bool touch, Vec2 viewport = {1280.0, 720.0}) {
        Viewport::of(tree).set_size(viewport);
        InputMap& map = tree.extension<InputMap>();
        auto bind = [&](const char* action, std::initializer_list<std::int32_t> keys) {
            map.add_action(action);
            for (auto k : keys) map.action_add_binding(action, InputBinding::key(k));
        };
        bind("ui_accept", {key::RETURN, key::SPACE});
        bind("ui_cancel", {key::ESCAPE});
        bind("ui_left", {key::LEFT});
        bind("ui_right", {key::RIGHT});
        bind("ui_up", {key::UP});
        bind("ui_down", {key::DOWN});
        map.action_add_binding("ui_accept", InputBinding::joy_button(joy::A));
        for (const char* a : {"move_left", "move_right", "aim_up", "aim_down", "face_left", "face_right", "jump",
                              "backflip", "fire", "skip_go"})
            map.add_action(a);
        map.action_add_binding("fire", InputBinding::key(key::SPACE));
        weapons = tree.root().add_child(std::make_unique<Weapons>());
        probe = tree.root().emplace_child<GameProbe>();
        TouchPlatform::Scoped as(touch);
        hud = tree.root().add_child(std::make_unique<MatchHUD>());
        tree.step(1);
        GuiSystem::of(tree).layout_now();
    }
    GuiSystem& gui() { return GuiSystem::of(tree); }
    void key(std::int32_t code, bool down, bool echo = false) { tree.dispatch_input(InputEvent::key(code, down, echo)); }
    void click(Vec2 at, int button = 1) {
        tree.dispatch_input(InputEvent::mouse_button(button, true, at));
        tree.dispatch_input(InputEvent::mouse_button(button, false, at));
    }
    void touch(int index, bool down, Vec2 at) {
        InputEvent e;
        e.type = InputEvent::Type::Touch;
        e.pressed = down;
        e.touch_index = index;
        e.position = at;
        tree.dispatch_input(e);
    }
    void drag(int index, Vec2 at) {
        InputEvent e;
        e.type = InputEvent::Type::TouchDrag;
        e.touch_index = index;
        e.position = at;
        tree.dispatch_input(e);
    }
    // The middle of a control in window pixels.
    static Vec2 centre_of(const Control& c) { return c.canvas_rect().center(); }

    SceneTree tree;
    Weapons* weapons = nullptr;
    GameProbe* probe = nullptr;
    MatchHUD* hud = nullptr;
};

}  // namespace zorps::test
