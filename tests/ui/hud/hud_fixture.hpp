#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/gui_system.hpp"
#include "services/input_bootstrap.hpp"
#include "services/weapons.hpp"
#include "ui/hud/match_hud.hpp"
#include "ui/hud/touch_platform.hpp"
#include "tests/support/unhandled_probe.hpp"

namespace zorps::test {

// A headless tree with the game's interface and match actions, the weapon catalogue, and a HUD
// made for a desktop or a touch device.
class HudFixture : public ::testing::Test {
protected:
    void make_hud(bool touch, Vec2 viewport = {1280.0, 720.0}) {
        Viewport::of(tree).set_size(viewport);
        // Bound as the game binds them: its keyboard table, then the gamepad pass.
        InputMap& map = tree.extension<InputMap>();
        install_default_key_bindings(map);
        InputBootstrap::apply(map);
        weapons = tree.root().add_child(std::make_unique<Weapons>());
        probe = tree.root().emplace_child<UnhandledProbe>();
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
    UnhandledProbe* probe = nullptr;
    MatchHUD* hud = nullptr;
};

}  // namespace zorps::test
