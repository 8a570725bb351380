/*
 * Holds the set-up of the next or current match and turns each menu choice into a screen change.
 * The start_ methods fill in the mode, the match terms and whatever their kind of match needs, and
 * call go_to last, so the new screen finds the state complete. Settings and Teams are looked up in
 * the tree on each use, and the code has a fallback where either is absent. The cycle_ methods
 * step a choice round its list; spawn mode and arena filter are also saved as defaults, the map
 * theme is not. One generator, rng, is shared by all modes, so each entry decides whether to
 * randomise it, seed it or leave it.
 */
#include "services/game.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/scene_tree.hpp"
#include "modes/match_terms.hpp"
#include "services/audio_bus.hpp"
#include "services/screens.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"

namespace zorps {

namespace {

// Searched by id, so the row order is free. "random" has a row although SPAWN_MODES lacks it, so
// an unconverted alias still gets the label of the mode it stands for.
constexpr std::string_view SPAWN_MODE_LABELS[][2] = {
    {"sides", "Sides"}, {"scatter", "Scatter"}, {"cliffs", "Cliffs"},
    {"wild", "Wild"},   {"pick", "Pick"},       {"random", "Scatter"},
};

// The seed of a configuration: a whole number (negative ones by their bits) or a real cut down.
std::optional<std::uint64_t> config_seed(const nlohmann::json& config) {
    const auto it = config.find("seed");
    if (it == config.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    // The bits are kept, so -1 becomes 18446744073709551615 and distinct negative seeds stay
    // distinct.
    if (it->is_number_integer()) return static_cast<std::uint64_t>(it->get<std::int64_t>());
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // NaN would pass through the clamp below unchanged, and converting it to an integer is
        // undefined.
        if (!std::isfinite(d)) return std::nullopt;
        // The bounds lie just inside the signed 64-bit range, because converting a larger double
        // is undefined. The fraction is dropped towards zero: 7.9 gives 7, and -2.7 gives -2, then
        // taken by its bits.
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::clamp(d, -9.2e18, 9.2e18)));
    }
    return std::nullopt;
}

}  // namespace

Game::Game() : Node(NAME) { rng.randomize(); }

// Null while this node is outside a tree, so callers test the result before using it.
Settings* Game::settings() const {
    return tree() ? tree()->root().get_node<Settings>("Settings") : nullptr;
}

Teams* Game::teams() const { return tree() ? tree()->root().get_node<Teams>("Teams") : nullptr; }

MatchTermsRecord Game::terms_from_settings() const {
    const Settings* s = settings();
    return s ? MatchTerms::from_settings(*s) : MatchTerms::defaults();
}

std::optional<std::string> Game::known_spawn_mode(std::string_view mode_id) {
    // The alias is tested first because the list below does not contain it.
    if (mode_id == "random") return std::string("scatter");
    for (std::string_view m : SPAWN_MODES)
        if (m == mode_id) return std::string(m);
    return std::nullopt;
}

bool Game::is_arena_filter(std::string_view filter_id) {
    const auto& f = ARENA_FILTERS;
    return std::find(f.begin(), f.end(), filter_id) != f.end();
}

void Game::ready() {
    rng.randomize();
    // A saved value that is not recognised leaves the member's initial value in place; the
    // computer level is instead forced into 1 to 5.
    if (const Settings* s = settings()) {
        if (auto m = known_spawn_mode(s->default_spawn_mode)) spawn_mode = *m;
        if (is_arena_filter(s->default_arena_filter)) arena_filter = s->default_arena_filter;
        local_ai_difficulty = std::clamp(s->default_ai_difficulty, 1, 5);
    }
    std::printf("Zorps %s\n", VERSION);
    std::fflush(stdout);
}

// --- navigation ---

void Game::go_to(const std::string& path) {
    // Raised before the tree check, so listeners hear of the request even when no screen can be
    // changed.
    scene_change_requested.emit(path);
    SceneTree* t = tree();
    if (!t) return;
    if (auto* audio = t->root().get_node<AudioBus>(AudioBus::NAME)) audio->stop_all_sfx();
    t->change_scene(Screens::create(path));
}

void Game::clear_online_session() {
    is_online = false;
    online_match_config.clear();
    // clear() empties a JSON value but keeps its type: a string would stay a string. This restores
    // the object that lookups by key expect.
    if (!online_match_config.is_object()) online_match_config = nlohmann::json::object();
}

// Takes a plain function pointer, so the lambdas passed in cannot capture; the value travels as an
// argument. Without Settings the choice still holds in this node but is not saved.
void Game::save_settings_default(void (*write)(Settings&, const std::string&), const std::string& value) {
    if (Settings* s = settings()) {
        write(*s, value);
        s->save_settings();
    }
}

std::string Game::cycle_spawn_mode() {
    const auto it = std::find(SPAWN_MODES.begin(), SPAWN_MODES.end(), spawn_mode);
    // An unknown mode counts as index 0, so the step lands on "scatter". From "pick", (4 + 1) % 5
    // wraps to "sides".
    const std::size_t i = it == SPAWN_MODES.end() ? 0 : static_cast<std::size_t>(it - SPAWN_MODES.begin());
    spawn_mode = std::string(SPAWN_MODES[(i + 1) % SPAWN_MODES.size()]);
    save_settings_default([](Settings& s, const std::string& v) { s.default_spawn_mode = v; }, spawn_mode);
    return spawn_mode;
}

std::string Game::spawn_mode_label(std::string_view mode_id) const {
    const std::string_view id = mode_id.empty() ? std::string_view(spawn_mode) : mode_id;
    for (const auto& row : SPAWN_MODE_LABELS)
        if (row[0] == id) return std::string(row[1]);
    return "Sides";
}

std::string Game::cycle_arena_filter() {
    const auto& f = ARENA_FILTERS;
    const auto it = std::find(f.begin(), f.end(), arena_filter);
    const std::size_t i = it == f.end() ? 0 : static_cast<std::size_t>(it - f.begin());
    arena_filter = std::string(f[(i + 1) % f.size()]);
    save_settings_default([](Settings& s, const std::string& v) { s.default_arena_filter = v; }, arena_filter);
    return arena_filter;
}

std::string Game::arena_filter_label(std::string_view filter_id) const {
    const std::string_view id = filter_id.empty() ? std::string_view(arena_filter) : filter_id;
    const auto& f = ARENA_FILTERS;
    for (std::size_t i = 0; i < f.size(); ++i)
        if (f[i] == id) return std::string(ARENA_FILTER_LABELS[i]);
    return "Any";
}

std::string Game::cycle_map_theme() {
    const auto& ids = map_theme_ids;
    if (ids.empty()) return current_map_theme;
    const auto it = std::find(ids.begin(), ids.end(), current_map_theme);
    // Unlike the other two cycles, an unknown theme goes to the first entry rather than the
    // second.
    current_map_theme = it == ids.end() ? ids.front() : ids[static_cast<std::size_t>(it - ids.begin() + 1) % ids.size()];
    return current_map_theme;
}

// Makes active_team_ids exactly n entries long, keeping earlier picks where it can and moving
// clashes to the next free position. With a roster of 4 and three slots holding 0, 0, 5, the first
// stays 0, the second moves on to 1, and 5 is clamped to 3, giving 0, 1, 3.
void Game::ensure_active_team_slots(int count) {
    int n = count > 0 ? count : local_match_team_count;
    n = std::clamp(n, MIN_MATCH_TEAMS, MAX_MATCH_TEAMS);
    Teams* roster = teams();
    if (roster) roster->ensure_min_teams(n);
    // Without a roster service every slot keeps a distinct position of its own.
    const int r = roster ? std::max(1, static_cast<int>(roster->teams.size())) : std::max(n, 1);
    std::vector<int> slots;
    slots.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        int pos = i < static_cast<int>(active_team_ids.size()) ? active_team_ids[static_cast<std::size_t>(i)] : i;
        pos = std::clamp(pos, 0, r - 1);
        // Stops after r steps: if every position is taken, the search is back where it began and
        // the duplicate is accepted instead of looping forever.
        for (int tries = 0; tries < r && std::find(slots.begin(), slots.end(), pos) != slots.end(); ++tries)
            pos = (pos + 1) % r;
        slots.push_back(pos);
    }
    active_team_ids = std::move(slots);
    local_match_team_count = n;
}

// Returns copies of the roster entries in slot order, and also updates the slots and the team
// count through ensure_active_team_slots. Empty when there is no roster service.
std::vector<TeamRecord> Game::resolve_local_match_teams(int count) {
    ensure_active_team_slots(count);
    std::vector<TeamRecord> out;
    Teams* roster = teams();
    if (!roster) return out;
    if (roster->teams.empty()) roster->ensure_min_teams(std::max(2, count));
    const int size = static_cast<int>(roster->teams.size());
    for (int pos : active_team_ids)
        if (pos >= 0 && pos < size) out.push_back(roster->teams[static_cast<std::size_t>(pos)]);
    if (out.empty()) {
        const int n = std::clamp(count > 0 ? count : local_match_team_count, MIN_MATCH_TEAMS, MAX_MATCH_TEAMS);
        for (int i = 0; i < std::min(n, size); ++i) out.push_back(roster->teams[static_cast<std::size_t>(i)]);
    }
    return out;
}

// --- entries ---

void Game::start_local_match(const std::string& scheme_id, const std::string& map_theme, int team_count) {
    mode = Mode::LOCAL_MATCH;
    match_terms = terms_from_settings();
    if (scheme_id.empty()) {
        current_scheme_id = match_terms->scheme_id;
    } else {
        // Written to both places so that the terms and current_scheme_id agree.
        match_terms->scheme_id = scheme_id;
        current_scheme_id = scheme_id;
    }
    local_match_team_count = std::clamp(team_count > 0 ? team_count : local_match_team_count, MIN_MATCH_TEAMS,
                                        MAX_MATCH_TEAMS);
    ensure_active_team_slots(local_match_team_count);

    if (auto m = known_spawn_mode(spawn_mode)) {
        spawn_mode = *m;
    } else {
        const Settings* s = settings();
        spawn_mode = known_spawn_mode(s ? s->default_spawn_mode : "").value_or("sides");
    }
    if (!is_arena_filter(arena_filter)) arena_filter = "any";

    // Must come before the theme draw, which would otherwise continue the sequence left by an
    // earlier seeded match.
    rng.randomize();
    if (!map_theme.empty()) {
        current_map_theme = map_theme;
    } else if (!map_theme_ids.empty()) {
        // randi_range includes its upper bound, hence the size less one.
        current_map_theme = map_theme_ids[static_cast<std::size_t>(rng.randi_range(0, static_cast<int>(map_theme_ids.size()) - 1))];
    }
    clear_online_session();
    go_to(SCENE_MATCH);
}

void Game::start_online_match() {
    mode = Mode::LOBBY;
    is_online = true;
    if (!online_match_config.empty()) {
        match_terms = MatchTerms::merge_from_config(online_match_config);
        current_scheme_id = match_terms->scheme_id;
        const auto theme = online_match_config.find("map_theme");
        // Any other JSON type would make get<std::string> throw, so the current theme is kept
        // instead.
        if (theme != online_match_config.end() && theme->is_string()) current_map_theme = theme->get<std::string>();
        // Peers that share the configuration must draw the same sequence: seeded, never randomised.
        rng.set_seed(config_seed(online_match_config).value_or(rng.seed()));
    } else {
        match_terms = terms_from_settings();
    }
    go_to(SCENE_MATCH);
}

void Game::start_training(const std::string& lesson_id) {
    mode = Mode::TRAINING;
    campaign_mission_id = lesson_id;
    match_terms = terms_from_settings();
    // An online match may have left a fixed seed behind; fresh randomness keeps it from carrying
    // over.
    rng.randomize();
    clear_online_session();
    go_to(SCENE_MATCH);
}

void Game::start_campaign_mission(const std::string& mission_id) {
    mode = Mode::CAMPAIGN;
    campaign_mission_id = mission_id;
    match_terms = terms_from_settings();
    rng.randomize();
    clear_online_session();
    go_to(SCENE_MATCH);
}

void Game::start_deathmatch(int rank) {
    mode = Mode::DEATHMATCH;
    deathmatch_rank = rank;
    match_terms = terms_from_settings();
    rng.randomize();
    clear_online_session();
    go_to(SCENE_MATCH);
}

void Game::start_async_match(const std::string& uid) {
    mode = Mode::ASYNC;
    async_match_uid = uid;
    // Drops the record of the match opened before, so it cannot be taken for this one's.
    async_match_data = nlohmann::json::object();
    match_terms = terms_from_settings();
    clear_online_session();
    // rng is left alone: the loader seeds it from the match's own configuration.
    go_to(SCENE_MATCH);
}

// Leaves online_match_config and match_terms as they are; only the mode and the online flag
// change.
void Game::open_lobby() {
    mode = Mode::LOBBY;
    is_online = true;
    go_to(SCENE_LOBBY);
}

void Game::open_main_menu() {
    mode = Mode::MENU;
    async_match_uid.clear();
    async_match_data = nlohmann::json::object();
    async_match_teams.clear();
    // Empty terms mean that no match is set up. Local choices such as teams, theme and spawn mode
    // are kept for the next one.
    match_terms.reset();
    clear_online_session();
    go_to(SCENE_MAIN_MENU);
}

}  // namespace zorps
