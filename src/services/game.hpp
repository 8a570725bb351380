#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/random.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/signal.hpp"

namespace zorps {

// The process-wide game state: the mode, the set-up of the next (or current) match, the one
// seeded generator, and the only road between screens. Node "Game" at the root.
class Game : public Node {
public:
    static constexpr const char* NAME = "Game";
    static constexpr const char* VERSION = "0.4.14";

    enum class Mode : int {
        BOOT = 0,
        MENU = 1,
        LOCAL_MATCH = 2,
        TRAINING = 3,
        CAMPAIGN = 4,
        DEATHMATCH = 5,
        LOBBY = 6,
        EDITOR = 7,
        ASYNC = 8,
    };

    static constexpr std::array<std::string_view, 5> SPAWN_MODES{"sides", "scatter", "cliffs", "wild", "pick"};

    // Scene paths of the screens.
    static constexpr const char* SCENE_MATCH = "scenes/match/match";
    static constexpr const char* SCENE_MAIN_MENU = "scenes/menus/main_menu";
    static constexpr const char* SCENE_LOBBY = "scenes/menus/lobby";

    Game();

    // Signals.
    Signal<const std::string&> scene_change_requested;
    Signal<int> match_ended;  // winner team id; negative for a draw

    // Fields (all survive screen changes).
    Mode mode = Mode::BOOT;
    std::string current_scheme_id = "intermediate";
    std::string current_map_theme = "classic";
    std::vector<int> active_team_ids{0, 1, 2, 3};  // roster positions per local-match slot
    int editor_team_index = -1;
    int local_match_team_count = 4;
    int local_ai_difficulty = 3;
    std::string spawn_mode = "sides";
    std::string arena_filter = "any";
    bool is_online = false;
    nlohmann::json online_match_config = nlohmann::json::object();  // MatchConfig
    std::string campaign_mission_id;
    int deathmatch_rank = 1;
    std::string last_layout_id;
    std::string async_match_uid;
    nlohmann::json async_match_data = nlohmann::json::object();  // AsyncMatchRecord
    RandomNumberGenerator rng;
};

}  // namespace zorps
