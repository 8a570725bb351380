#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/random.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/signal.hpp"
#include "modes/match_terms_record.hpp"
#include "services/team_record.hpp"
#include "zorps_version.hpp"

namespace zorps {

class Settings;
class Teams;

// The process-wide game state: the mode, the set-up of the next (or current) match, the one
// seeded generator, and the only road between screens: every entry ends in go_to.
// Node "Game" at the root; Settings must be in the tree before it (it copies the match defaults
// when it starts).
class Game : public Node {
public:
    static constexpr const char* NAME = "Game";
    static constexpr const char* VERSION = ZORPS_VERSION;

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
    // The kinds of map a local match may be narrowed to; the layout catalogue knows what each takes.
    static constexpr std::array<std::string_view, 5> ARENA_FILTERS{"any", "twin", "islands", "caves", "wild"};
    static constexpr std::array<std::string_view, 5> ARENA_FILTER_LABELS{"Any", "Twin", "Islands", "Caves", "Wild"};
    static constexpr int MIN_MATCH_TEAMS = 2;
    static constexpr int MAX_MATCH_TEAMS = 4;

    // Scene paths of the screens.
    static constexpr const char* SCENE_MATCH = "scenes/match/match";
    static constexpr const char* SCENE_MAIN_MENU = "scenes/menus/main_menu";
    static constexpr const char* SCENE_LOBBY = "scenes/menus/lobby";

    Game();

    // Start-up: copies the saved spawn mode, arena filter and computer level, prints the start line.
    void ready() override;

    // --- signals ---
    Signal<const std::string&> scene_change_requested;
    Signal<int> match_ended;  // winner team id; negative for a draw

    // --- fields (all survive screen changes) ---
    Mode mode = Mode::BOOT;
    std::string current_scheme_id = "intermediate";
    std::string current_map_theme = "classic";
    // The theme catalogue's ids, sorted; handed in by whoever starts the services, since the
    // catalogue sits above them. Empty: the theme stays as it is.
    std::vector<std::string> map_theme_ids;
    std::vector<int> active_team_ids{0, 1, 2, 3};  // roster positions per local-match slot, slot 0 the player's
    int editor_team_index = -1;
    int local_match_team_count = 4;
    int local_ai_difficulty = 3;
    std::string spawn_mode = "sides";
    std::string arena_filter = "any";
    bool is_online = false;
    nlohmann::json online_match_config = nlohmann::json::object();  // MatchConfig; empty when none
    std::string campaign_mission_id;                                  // also the lesson id in training
    int deathmatch_rank = 1;
    std::string last_layout_id;
    std::string async_match_uid;
    nlohmann::json async_match_data = nlohmann::json::object();  // AsyncMatchRecord; empty when none
    std::vector<TeamRecord> async_match_teams;
    std::optional<MatchTermsRecord> match_terms;  // empty until an entry or the scheme resolution sets it
    RandomNumberGenerator rng;

    // --- navigation ---
    // Raises scene_change_requested, stops the effect voices (when the audio service exists),
    // then replaces the current screen at the end of the frame.
    void go_to(const std::string& path);
    void clear_online_session();

    std::string cycle_spawn_mode();
    std::string spawn_mode_label(std::string_view mode_id = "") const;
    std::string cycle_arena_filter();
    std::string arena_filter_label(std::string_view filter_id = "") const;
    std::string cycle_map_theme();

    void ensure_active_team_slots(int count = -1);
    std::vector<TeamRecord> resolve_local_match_teams(int count = -1);

    void start_local_match(const std::string& scheme_id = "", const std::string& map_theme = "", int team_count = -1);
    void start_online_match();
    void start_training(const std::string& lesson_id);
    void start_campaign_mission(const std::string& mission_id);
    void start_deathmatch(int rank);
    void start_async_match(const std::string& uid);
    void open_lobby();
    void open_main_menu();

    // "random" becomes "scatter"; a spawn mode or arena filter outside its list gives nothing.
    static std::optional<std::string> known_spawn_mode(std::string_view mode_id);
    static bool is_arena_filter(std::string_view filter_id);

private:
    Settings* settings() const;
    Teams* teams() const;
    MatchTermsRecord terms_from_settings() const;
    void save_settings_default(void (*write)(Settings&, const std::string&), const std::string& value);
};

}  // namespace zorps
