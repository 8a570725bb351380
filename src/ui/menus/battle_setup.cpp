/*
 * Fills two pages of the main menu and starts local matches from them. The choices live in Game
 * and in the menu's team count, not here, so a page can be rebuilt at will. Handlers change that
 * state and then relabel the button they belong to, or rebuild the page when the number of slots
 * changes. Both ways to start a match end in _start_deferred().
 */
#include "ui/menus/battle_setup.hpp"

#include <algorithm>
#include <array>
#include <set>

#include "engine/core/random.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/settings.hpp"
#include "services/teams.hpp"
#include "sim/maps/map_themes.hpp"
#include "ui/brand_motion.hpp"
#include "ui/menus/main_menu.hpp"

namespace zorps {

namespace {

constexpr std::array<const char*, 5> DIFFICULTY_NAMES{"Easy", "Normal", "Hard", "Expert", "Nightmare"};

}  // namespace

// Levels count from 1 and the array from 0, so 1 gives "Easy" and 5 "Nightmare", while 0 or 6
// gives "AI".
std::string BattleSetup::difficulty_name(int level) {
    return level >= 1 && level <= 5 ? DIFFICULTY_NAMES[static_cast<std::size_t>(level - 1)] : "AI";
}

void BattleSetup::_press_feedback() const {
    if (AudioBus* bus = services::audio_bus(_menu)) {
        bus->unlock_web_audio();
        bus->play_sfx("ui_click");
    }
}

// --- quick game ---

void BattleSetup::build_quick_diff() {
    Game* game = services::game(_menu);
    // Without a Game the middle level, 3, is taken. The clamp guarantees that one of the five
    // buttons matches, gets the "last" mark and takes the focus.
    const int current = std::clamp(game ? game->local_ai_difficulty : 3, 1, 5);
    _menu._add_heading(QUICK_HEADING);
    Button* focus = nullptr;
    for (int level = 1; level <= 5; ++level) {
        const std::string name = difficulty_name(level);
        Button* b = _menu._add_button(level == current ? name + "  \u00b7  last" : name);
        b->pressed.connect(_menu.handle(), [this, level] { start_quick_game(level); });
        if (level == current) focus = b;
    }
    _menu._add_button("Back")->pressed.connect(_menu.handle(), [this] { _menu.show_page(MainMenu::Page::HOME); });
    _menu._set_hint(QUICK_HINT);
    if (focus != nullptr)
        focus->grab_focus();
    else
        _menu._focus_first();
}

// The clamped level is stored in Game for this match and in the settings as the next default. The
// rest sets up a fixed match of two teams on opposite entries of the roster, 0 and 1.
void BattleSetup::start_quick_game(int level) {
    _press_feedback();
    Game* game = services::game(_menu);
    if (game == nullptr) return;
    game->local_ai_difficulty = std::clamp(level, 1, 5);
    if (Settings* settings = services::settings(_menu)) {
        settings->default_ai_difficulty = game->local_ai_difficulty;
        settings->save_settings();
    }
    // The roster must hold two teams before ids 0 and 1 are put in the slots.
    if (Teams* teams = services::teams(_menu)) teams->ensure_min_teams(2);
    _menu._battle_team_count = 2;
    game->local_match_team_count = 2;
    game->active_team_ids = {0, 1};
    game->ensure_active_team_slots(2);
    game->spawn_mode = "sides";
    RandomNumberGenerator roll;
    roll.randomize();
    // The roll runs from 0 to 99, both included: 0 to 44 gives "caves" (45 in 100), 45 to 69
    // "wild" (25) and 70 to 99 "any" (30).
    const int r = roll.randi_range(0, 99);
    game->arena_filter = r < 45 ? "caves" : (r < 70 ? "wild" : "any");
    _start_deferred({}, {}, 2);
}

void BattleSetup::_start_deferred(const std::string& scheme_id, const std::string& map_theme, int team_count) {
    SceneTree* tree = _menu.tree();
    if (tree == nullptr) return;
    // The lambda copies both strings, since the references may point to temporaries of the caller
    // that are gone when it runs. The tree is asked for again inside because the menu may have
    // left it by then.
    tree->call_deferred(_menu, [this, scheme_id, map_theme, team_count] {
        _menu.clear_busy();
        if (SceneTree* t = _menu.tree()) BrandMotion::clear_spin(*t);
        if (Game* game = services::game(_menu)) game->start_local_match(scheme_id, map_theme, team_count);
    });
}

// --- custom battle ---

std::string BattleSetup::slot_label(int slot) const {
    const Game* game = services::game(_menu);
    const Teams* teams = services::teams(_menu);
    const int roster = teams ? static_cast<int>(teams->teams.size()) : 0;
    int index = game && slot < static_cast<int>(game->active_team_ids.size())
                    ? game->active_team_ids[static_cast<std::size_t>(slot)]
                    : slot;
    // Keeps the index inside the roster: with three teams, id 7 shows the third. An empty roster
    // clamps to 0 and is labelled "Team 1". Slots also count from 0, so slot 1 reads "AI2".
    index = std::clamp(index, 0, std::max(0, roster - 1));
    std::string name;
    if (teams && index < roster) name = teams->teams[static_cast<std::size_t>(index)].name;
    if (name.empty()) name = "Team " + std::to_string(index + 1);
    return slot == 0 ? "You: " + name : "AI" + std::to_string(slot + 1) + ": " + name;
}

std::string BattleSetup::_map_label() const {
    const Game* game = services::game(_menu);
    const std::string id = game ? game->current_map_theme : std::string("classic");
    const auto& ids = MapThemes::theme_ids();
    // An id that is not in the theme list is shown as "classic"; the stored id is left alone.
    const bool known = std::find(ids.begin(), ids.end(), id) != ids.end();
    return MapThemes::get_theme(known ? id : std::string("classic")).display_name;
}

void BattleSetup::build_battle() {
    Game* game = services::game(_menu);
    const int count = _menu._battle_team_count;
    _menu._add_heading(BATTLE_HEADING);
    _menu._add_button("Teams: " + std::to_string(count))->pressed.connect(_menu.handle(), [this] { cycle_team_count(); });
    // The slots must exist before slot_label() reads them. Button texts on this page begin with
    // fixed prefixes such as "Arena:", by which the handlers find them again.
    if (game) game->ensure_active_team_slots(count);
    // Two controls a row, in their order, so that Start Battle and Back stand in a 1280 x 720
    // window with four teams.
    HBoxContainer* row = nullptr;
    for (int slot = 0; slot < count; ++slot) {
        if (slot % 2 == 0) row = _menu._add_row();
        _menu._add_button(slot_label(slot), row)->pressed.connect(_menu.handle(), [this, slot] { press_slot(slot); });
    }
    const std::string arena = game ? game->arena_filter_label() : std::string("Any");
    const std::string spawn = game ? game->spawn_mode_label() : std::string("Sides");
    row = _menu._add_row();
    _menu._add_button("Arena: " + arena, row)->pressed.connect(_menu.handle(), [this] { cycle_arena(); });
    _menu._add_button("Spawn: " + spawn, row)->pressed.connect(_menu.handle(), [this] { cycle_spawn(); });
    _menu._add_button("Map: " + _map_label())->pressed.connect(_menu.handle(), [this] { cycle_map(); });
    row = _menu._add_row();
    _menu._add_button("Start Battle", row)->pressed.connect(_menu.handle(), [this] { start_battle(); });
    _menu._add_button("Back", row)->pressed.connect(_menu.handle(), [this] { _menu.show_page(MainMenu::Page::PLAY); });
    _menu._set_hint(BATTLE_HINT);
}

void BattleSetup::cycle_team_count() {
    _press_feedback();
    const int next = _menu._battle_team_count >= Game::MAX_MATCH_TEAMS ? 2 : _menu._battle_team_count + 1;
    _menu._battle_team_count = next;
    if (Game* game = services::game(_menu)) {
        game->local_match_team_count = next;
        game->ensure_active_team_slots(next);
    }
    // A new count means a different number of slot buttons, so the page is built anew. The pressed
    // button is replaced in the process, hence the search for its successor to give it the focus.
    _menu.build_page(MainMenu::Page::BATTLE, false);
    if (Button* b = _menu.find_button("Teams:")) b->grab_focus();
}

void BattleSetup::press_slot(int slot) {
    _press_feedback();
    Game* game = services::game(_menu);
    Teams* teams = services::teams(_menu);
    if (game == nullptr || teams == nullptr) return;
    const int count = _menu._battle_team_count;
    teams->ensure_min_teams(count);
    game->ensure_active_team_slots(count);
    const int roster = static_cast<int>(teams->teams.size());
    if (slot < 0 || slot >= static_cast<int>(game->active_team_ids.size()) || roster <= 0) return;
    // Ids held by the other slots are skipped, so a press does not pick a team that is already
    // taken.
    std::set<int> others;
    for (int i = 0; i < static_cast<int>(game->active_team_ids.size()); ++i)
        if (i != slot) others.insert(game->active_team_ids[static_cast<std::size_t>(i)]);
    int& held = game->active_team_ids[static_cast<std::size_t>(slot)];
    int next = (held + 1) % roster;
    // Walks the roster in a circle for at most one round. With four teams, slot 0 on team 0 and
    // the others on 1 and 2, it tries 1 and 2 and settles on 3. If no team is free it comes back
    // to the slot's own id.
    for (int steps = 1; others.count(next) != 0 && steps < roster; ++steps) next = (next + 1) % roster;
    // Every other team is held: the slot keeps its own.
    if (others.count(next) == 0) held = next;
    // The prefix must match the start of what slot_label() returns for this slot, or the button is
    // not found and keeps its old text.
    _relabel(slot == 0 ? std::string("You:") : "AI" + std::to_string(slot + 1) + ":", slot_label(slot));
}

void BattleSetup::cycle_arena() {
    _press_feedback();
    if (Game* game = services::game(_menu)) {
        game->cycle_arena_filter();
        _relabel("Arena:", "Arena: " + game->arena_filter_label());
    }
}

void BattleSetup::cycle_spawn() {
    _press_feedback();
    if (Game* game = services::game(_menu)) {
        game->cycle_spawn_mode();
        _relabel("Spawn:", "Spawn: " + game->spawn_mode_label());
    }
}

void BattleSetup::cycle_map() {
    _press_feedback();
    if (Game* game = services::game(_menu)) {
        game->cycle_map_theme();
        _relabel("Map:", "Map: " + _map_label());
    }
}

void BattleSetup::start_battle() {
    _press_feedback();
    Game* game = services::game(_menu);
    if (game == nullptr) return;
    game->local_match_team_count = _menu._battle_team_count;
    game->ensure_active_team_slots(_menu._battle_team_count);
    _start_deferred(game->current_scheme_id, game->current_map_theme, _menu._battle_team_count);
}

// Changes the text in place, so the button keeps its position and handler. Nothing happens when no
// button has the prefix.
void BattleSetup::_relabel(const std::string& prefix, const std::string& text) const {
    if (Button* b = _menu.find_button(prefix)) b->set_text(text);
}

}  // namespace zorps
