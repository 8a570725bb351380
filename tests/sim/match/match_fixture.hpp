#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/scene/window_control.hpp"
#include "modes/match_terms.hpp"
#include "services/cutscenes.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "services/weapons.hpp"
#include "sim/maps/map_pool.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "ui/hud/match_hud.hpp"
#include "tests/support/match_probe.hpp"
#include "tests/support/match_services.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps::testing {


// A folder of its own for one test: user data and (empty) game resources.
class MatchTempDir : public TempDir {
public:
    MatchTempDir() : TempDir("zorps_match") {
        std::filesystem::create_directories(path() / "user");
        std::filesystem::create_directories(path() / "res");
    }
};

// Makes the tree believe a window is open, so the opening reveal plays.
class FakeWindow : public WindowControl {
public:
    void set_fullscreen(bool on) override { _full = on; }
    bool is_fullscreen() const override { return _full; }
    Vec2 size() const override { return {1280.0, 720.0}; }
    void set_title(const char*) override {}

private:
    bool _full = false;
};

// A controller that does not start its start-up by itself: tests drive single steps.
class IdleMatch : public MatchController {
public:
    void ready() override {}
};

// The process-wide services a match needs, on a headless tree, with files in a temp folder and
// no game resources (so no theme bitmap, no built-in maps, no sprites).
class MatchWorld : public ::testing::Test {
protected:
    void SetUp() override {
        set_user_data_dir(dir.path() / "user");
        set_resource_roots({dir.path() / "res"});
        ::testing::internal::CaptureStdout();
        match_services = MatchServices::add_to(tree, dir.path() / "user");
        ::testing::internal::GetCapturedStdout();
        log = match_services.log;
        settings = match_services.settings;
        game = match_services.game;
        weapons = match_services.weapons;
        schemes = match_services.schemes;
        teams = match_services.teams;
        pool = match_services.pool;
        MatchController::register_screen();
    }
    void TearDown() override {
        tree.set_window(nullptr);
        set_resource_roots({});
    }

    // A local match as the quick game sets it up, the match scene made current at once.
    MatchController* start_local(int team_count = 2, const std::string& spawn = "sides",
                                 const std::string& theme = "classic") {
        match_services.set_up_local_match(team_count, spawn);
        game->current_map_theme = theme;
        return enter_match();
    }

    // The match scene as the registry builds it, made current now, with the trace connected.
    MatchController* enter_match() {
        auto made = std::make_unique<MatchController>();
        made->terrain_size = world;
        made->_trace = [this](std::string_view step) { steps.emplace_back(step); };
        auto* mc = static_cast<MatchController*>(tree.set_current_scene(std::move(made)));
        return mc;
    }

    // Steps until the start-up has finished (or `max_frames` passed).
    void run_start_up(MatchController* mc, int max_frames = 600) {
        for (int i = 0; i < max_frames && !mc->startup_finished(); ++i) tree.step(1);
    }

    bool logged(std::string_view needle) const {
        for (const std::string& line : log->lines())
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }

    // Each match's "fresh" start-up seed is fixed, so a test plays the same layouts every run.
    ScopedFixedEntropy fixed_entropy{20261231};
    MatchTempDir dir;
    SceneTree tree;
    MatchServices match_services;
    DebugLog* log = nullptr;
    Settings* settings = nullptr;
    Game* game = nullptr;
    Weapons* weapons = nullptr;
    Schemes* schemes = nullptr;
    Teams* teams = nullptr;
    MapPool* pool = nullptr;
    PixelTerrain::IntSize world{3600, 900};
    std::vector<std::string> steps;
};

}  // namespace zorps::testing
