#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/game.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "sim/match/match_controller.hpp"
#include "tests/support/match_services.hpp"
#include "tests/support/temp_dir.hpp"

namespace zorps::testing {

// A real local match on a headless tree, for frame tests and benchmarks: the services a match
// needs with their files in a folder of its own, then a quick game of two teams started and
// stepped through its start-up. Resources come from `resource_root` (empty: none at all).
class MatchScene {
    // First, so it outlives the tree whose services write into it.
    TempDir _dir{"zorps_match_scene"};
    // The same map, spawns and weather every run, so frames and timings compare.
    ScopedFixedEntropy _entropy{20261231};

public:
    explicit MatchScene(const std::filesystem::path& resource_root = {}) {
        std::filesystem::create_directories(_dir.path() / "user");
        std::filesystem::create_directories(_dir.path() / "res");
        set_user_data_dir(_dir.path() / "user");
        set_resource_roots({resource_root.empty() ? _dir.path() / "res" : resource_root});
        _services = MatchServices::add_to(tree, _dir.path() / "user");
        settings = _services.settings;
        game = _services.game;
        teams = _services.teams;
    }
    ~MatchScene() { set_resource_roots({}); }
    MatchScene(const MatchScene&) = delete;
    MatchScene& operator=(const MatchScene&) = delete;

    // Starts the match on `theme` and steps until its start-up has finished (at most
    // `max_frames`); null when it did not finish.
    MatchController* start(const std::string& theme, int max_frames = 900) {
        _services.set_up_local_match();
        game->current_map_theme = theme;
        auto* mc = static_cast<MatchController*>(tree.set_current_scene(std::make_unique<MatchController>()));
        for (int i = 0; i < max_frames && !mc->startup_finished(); ++i) tree.step(1);
        return mc->startup_finished() ? mc : nullptr;
    }

    SceneTree tree;
    Settings* settings = nullptr;
    Game* game = nullptr;
    Teams* teams = nullptr;

private:
    MatchServices _services;
};

}  // namespace zorps::testing
