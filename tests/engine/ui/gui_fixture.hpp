/*
 * Gives interface tests a scene tree to send input through, with helpers that turn a key tap,
 * click, touch or drag into the events a device would produce. Events enter at the tree, so they
 * pass through the same dispatch to the controls, and what no control takes is recorded by the
 * probe. Tests add controls under the layer and call layout() before they rely on positions.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/input/input_map.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/gui_system.hpp"
#include "tests/support/unhandled_probe.hpp"

namespace zorps::test {

// A tree with the interface actions bound as the game binds them, and one screen-space layer
// to put controls in.
class GuiFixture : public ::testing::Test {
protected:
    // A derived fixture that overrides this has to call it first, because layer and probe are null
    // until it has run.
    void SetUp() override {
        InputMap& map = tree.extension<InputMap>();
        bind(map, "ui_accept", {key::RETURN, key::SPACE});
        bind(map, "ui_cancel", {key::ESCAPE});
        bind(map, "ui_left", {key::LEFT});
        bind(map, "ui_right", {key::RIGHT});
        bind(map, "ui_up", {key::UP});
        bind(map, "ui_down", {key::DOWN});
        map.action_add_binding("ui_accept", InputBinding::joy_button(joy::A));
        map.action_add_binding("ui_down", InputBinding::joy_button(joy::DPAD_DOWN));
        map.action_add_binding("ui_right", InputBinding::joy_button(joy::DPAD_RIGHT));
        layer = tree.root().emplace_child<CanvasLayer>("Layer", 10);
        probe = tree.root().emplace_child<UnhandledProbe>();
    }
    static void bind(InputMap& map, const char* action, std::initializer_list<std::int32_t> keys) {
        map.add_action(action);
        for (auto k : keys) map.action_add_binding(action, InputBinding::key(k));
    }
    GuiSystem& gui() { return GuiSystem::of(tree); }
    void layout() { gui().layout_now(); }
    void key(std::int32_t code, bool down, bool echo = false) { tree.dispatch_input(InputEvent::key(code, down, echo)); }
    void tap_key(std::int32_t code) {
        key(code, true);
        key(code, false);
    }
    // Sends two events, so a click that nothing takes leaves two entries in the probe.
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
    // Nothing derives rel from at, so the caller passes a matching pair: a finger going from y 95
    // to y 60 needs {0, -35}.
    void drag(int index, Vec2 at, Vec2 rel) {
        InputEvent e;
        e.type = InputEvent::Type::TouchDrag;
        e.touch_index = index;
        e.position = at;
        e.relative = rel;
        tree.dispatch_input(e);
    }

    SceneTree tree;
    // Both point at children of the tree's root and are valid only while those nodes live.
    CanvasLayer* layer = nullptr;
    UnhandledProbe* probe = nullptr;
};

}  // namespace zorps::test
