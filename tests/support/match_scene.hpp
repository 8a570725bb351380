#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/random.hpp"
#include "engine/io/paths.hpp"
#include "engine/scene/scene_tree.hpp"
#include "modes/match_terms.hpp"
#include "services/cutscenes.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "services/weapons.hpp"
#include "sim/maps/map_pool.hpp"
#include "sim/match/match_controller.hpp"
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
        DebugLog::Options opts;
        opts.file = _dir.path() / "user" / "zorps_debug.log";
        opts.remote = false;
        opts.echo_stdout = false;
        tree.root().add_child(std::make_unique<DebugLog>(opts));
        settings = tree.root().add_child(std::make_unique<Settings>(_dir.path() / "user" / "settings.cfg"));
        game = tree.root().add_child(std::make_unique<Game>());
        auto* weapons = tree.root().add_child(std::make_unique<Weapons>());
        tree.root().add_child(std::make_unique<Schemes>(*weapons));
        teams = tree.root().add_child(std::make_unique<Teams>(_dir.path() / "user" / "teams.json"));
        tree.root().add_child(std::make_unique<Cutscenes>());
        tree.root().add_child(std::make_unique<MapPool>());
    }
    ~MatchScene() { set_resource_roots({}); }
    MatchScene(const MatchScene&) = delete;
    MatchScene& operator=(const MatchScene&) = delete;

    // Starts the match on `theme` and steps until its start-up has finished (at most
    // `max_frames`); null when it did not finish.
    MatchController* start(const std::string& theme, int max_frames = 900) {
        game->mode = Game::Mode::LOCAL_MATCH;
        teams->ensure_min_teams(2);
        game->local_match_team_count = 2;
        game->active_team_ids = {0, 1};
        game->spawn_mode = "sides";
        game->arena_filter = "any";
        game->match_terms = MatchTerms::from_settings(*settings);
        game->current_map_theme = theme;
        auto* mc = static_cast<MatchController*>(tree.set_current_scene(std::make_unique<MatchController>()));
        for (int i = 0; i < max_frames && !mc->startup_finished(); ++i) tree.step(1);
        return mc->startup_finished() ? mc : nullptr;
    }

    SceneTree tree;
    Settings* settings = nullptr;
    Game* game = nullptr;
    Teams* teams = nullptr;
};

}  // namespace zorps::testing
