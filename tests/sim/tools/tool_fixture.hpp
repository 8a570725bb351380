#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.hpp"
#include "engine/input/input_map.hpp"
#include "engine/render/viewport.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/weapon_record.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/zorp_match_hooks.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/tools/tool_host.hpp"
#include "sim/tools/zorp_tool.hpp"
#include "tests/support/intent_feeder.hpp"
#include "tests/support/synthetic_terrain.hpp"
#include "ui/hud/local_player_input.hpp"
#include "ui/hud/match_hud.hpp"
#include "weapons/weapon_runtime.hpp"

namespace zorps::testing {

// A stand-in for the match controller: it hosts one tool as the controller does (a release
// frees the live tool, a channel finish forgets it) and records what the tools asked of it.
class FakeToolHost : public Node2D, public ToolHost, public ZorpMatchHooks {
public:
    struct FireCall {
        Vec2 at;
        double seconds;
        double radius;
    };
    struct AttackNote {
        ZorpActor* target;
        int team_id;
        ZorpActor* source;
    };

    NodeRef<PixelTerrain> terrain;
    NodeRef<MatchHUD> hud;
    NodeRef<CameraFX> camera;
    NodeRef<WindService> wind;
    WeaponRuntime runtime;
    NodeRef<ZorpTool> live_tool;

    bool runs_itself = false;

    std::vector<bool> releases;
    int channel_finishes = 0;
    int ammo_refreshes = 0;
    std::vector<FireCall> fire_patches;
    std::vector<AttackNote> attack_notes;

    FakeToolHost() : Node2D("Match") {}

    RandomNumberGenerator rng{7};

    template <typename T>
    T* attach(ZorpActor* z) {
        if (ZorpTool* old = live_tool.get()) old->queue_free();
        T* tool = add_child(std::make_unique<T>());
        live_tool = tool;
        tool->setup(z, terrain.get(), this, WeaponRecord{});
        return tool;
    }

    Node& tool_host_node() override { return *this; }
    CameraFX* tool_camera() const override { return camera.get(); }
    WindService* tool_wind() const override { return wind.get(); }
    WeaponRuntime* tool_weapon_runtime() override { return &runtime; }
    MatchView* tool_view() const override { return hud.get(); }
    RandomSource& tool_random() override { return rng; }
    bool tool_turn_runs_itself() const override { return runs_itself; }
    void tool_note_attacker(ZorpActor* target, int team_id, ZorpActor* source) override {
        attack_notes.push_back({target, team_id, source});
    }
    void tool_spawn_fire_patch(Vec2 at, double seconds, double radius) override {
        fire_patches.push_back({at, seconds, radius});
    }
    void tool_refresh_ammo() override { ++ammo_refreshes; }
    void release_tool(bool end_turn) override {
        releases.push_back(end_turn);
        if (ZorpTool* t = live_tool.get()) t->queue_free();
        live_tool.reset();
    }
    void on_channel_tool_finished() override {
        ++channel_finishes;
        live_tool.reset();
    }

    PixelTerrain* match_terrain() const override { return terrain.get(); }
    WindService* match_wind_service() const override { return wind.get(); }
};

// A headless tree whose scene is a fake host with a terrain, a HUD and the input actions; the
// first creature added is steered by this machine's keys and pointer through the local producer,
// its intents handed over each step as the match hands them. Creatures are added under the host,
// before the tools, as in a match. Without a camera a window point is the same world point.
struct ToolStage {
    SceneTree tree;
    FakeToolHost* host = nullptr;
    PixelTerrain* terrain = nullptr;
    ScopedCosmeticRandom random{7};
    LocalPlayerInput* local = nullptr;
    IntentFeeder* feeder = nullptr;

    explicit ToolStage(const Image& img, double water_line_y = 100000.0) {
        host = static_cast<FakeToolHost*>(tree.set_current_scene(std::make_unique<FakeToolHost>()));
        terrain = add_terrain(*host, img, water_line_y);
        host->terrain = terrain;
        host->hud = host->add_child(std::make_unique<MatchHUD>());
        InputMap& map = tree.extension<InputMap>();
        for (const char* a : {"fire", "skip_go", "aim_up", "aim_down", "jump", "backflip", "move_left", "move_right",
                              "face_left", "face_right", "ui_cancel"})
            map.add_action(a);
        local = host->add_child(std::make_unique<LocalPlayerInput>());
        local->setup(nullptr);
    }

    // An ACTIVE creature with its input on, at `pos`.
    ZorpActor* add_zorp(Vec2 pos, int team_id = 0, const char* name = "Zorp") {
        auto made = std::make_unique<ZorpActor>(name);
        made->set_identity({.team_id = team_id, .zorp_name = name});
        made->set_position(pos);
        made->set_water_line(terrain->water_line_y);
        ZorpActor* z = host->add_child(std::move(made));
        z->set_active(true);
        z->enable_input(true);
        if (feeder == nullptr) feeder = host->add_child(std::make_unique<IntentFeeder>(z, local));
        return z;
    }

    // The pointer rests over a world point.
    void point_at(Vec2 world) { Viewport::of(tree).set_pointer_position(world); }

    void press(const char* action, bool down = true) {
        tree.push_input(InputEvent::action_event(action, down));
    }
    void click(int button, Vec2 screen) {
        tree.push_input(InputEvent::mouse_button(button, true, screen));
        tree.push_input(InputEvent::mouse_button(button, false, screen));
    }
    // Steps until `done` holds or `max_ticks` pass; returns the ticks taken.
    template <typename F>
    int step_until(F done, int max_ticks) {
        for (int i = 1; i <= max_ticks; ++i) {
            tree.step(1);
            if (done()) return i;
        }
        return max_ticks + 1;
    }
    const std::string& banner() const { return host->hud->banner_text(); }
};

}  // namespace zorps::testing
