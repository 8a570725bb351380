#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_options.hpp"
#include "app/app_services.hpp"
#include "app/app_start.hpp"
#include "engine/scene/scene_tree.hpp"
#include "services/services.hpp"
#include "modes/match_terms.hpp"
#include "services/cutscenes.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/schemes.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "services/input_bootstrap.hpp"
#include "services/weapons.hpp"
#include "engine/input/input_map.hpp"
#include "sim/maps/map_pool.hpp"
#include "ui/hud/match_hud.hpp"

namespace zorps::testing {

// The process-wide services a local match reads, added to a headless tree with their files in
// `user` (a folder that exists): the log writes there and never to the console or the web.
struct MatchServices {
    DebugLog* log = nullptr;
    Settings* settings = nullptr;
    Game* game = nullptr;
    Weapons* weapons = nullptr;
    Schemes* schemes = nullptr;
    Teams* teams = nullptr;
    MapPool* pool = nullptr;

    static MatchServices add_to(SceneTree& tree, const std::filesystem::path& user) {
        MatchServices s;
        Node& root = tree.root();
        DebugLog::Options opts;
        opts.file = user / "zorps_debug.log";
        opts.remote = false;
        opts.echo_stdout = false;
        s.log = root.add_child(std::make_unique<DebugLog>(opts));
        s.settings = root.add_child(std::make_unique<Settings>(user / "settings.cfg"));
        s.game = root.add_child(std::make_unique<Game>());
        s.weapons = root.add_child(std::make_unique<Weapons>());
        s.schemes = root.add_child(std::make_unique<Schemes>(*s.weapons));
        s.teams = root.add_child(std::make_unique<Teams>(user / "teams.json"));
        root.add_child(std::make_unique<Cutscenes>());
        s.pool = root.add_child(std::make_unique<MapPool>());
        // The game's own keyboard, mouse and gamepad bindings, as its start-up binds them.
        install_default_key_bindings(tree.extension<InputMap>());
        InputBootstrap::apply(tree.extension<InputMap>());
        // As the game registers them at start-up: every match shows a HUD, fields the computer
        // opponent, and the companions of its mode and online link.
        register_match_players();
        return s;
    }

    // The game's own service set (create_services), audio included unless `audio` is false,
    // with the log written to `user`. Settings and teams live in the user-data folder, which the
    // caller points at `user` first.
    static MatchServices game_set(SceneTree& tree, const std::filesystem::path& user, bool audio = true) {
        ServiceChoices choices;
        DebugLog::Options log;
        log.file = user / "zorps_debug.log";
        log.remote = false;
        log.echo_stdout = false;
        choices.log = log;
        choices.audio = audio;
        AppOptions options;
        options.headless = true;
        create_services(tree, options, choices);
        register_match_players();
        MatchServices s;
        s.log = services::debug_log(tree);
        s.settings = services::settings(tree);
        s.game = services::game(tree);
        s.weapons = services::weapons(tree);
        s.schemes = services::schemes(tree);
        s.teams = services::teams(tree);
        s.pool = tree.root().get_node<MapPool>(MapPool::NAME);
        return s;
    }

    // A local match of the first `team_count` teams, as the quick game sets it up.
    void set_up_local_match(int team_count = 2, const std::string& spawn = "sides") const {
        game->mode = Game::Mode::LOCAL_MATCH;
        teams->ensure_min_teams(team_count);
        game->local_match_team_count = team_count;
        game->active_team_ids.clear();
        for (int i = 0; i < team_count; ++i) game->active_team_ids.push_back(i);
        game->spawn_mode = spawn;
        game->arena_filter = "any";
        game->match_terms = MatchTerms::from_settings(*settings);
    }
};

}  // namespace zorps::testing
