#pragma once

#include <string>

namespace zorps {

class MainMenu;

// The two menu pages that start local matches: the quick game's five difficulties and the
// custom battle's teams, slots, arena, spawn and map.
class BattleSetup {
public:
    static constexpr const char* QUICK_HEADING = "QUICK GAME \u00b7 DIFFICULTY";
    static constexpr const char* QUICK_HINT = "Nightmare aims true and plays for kills \u2014 no mercy";
    static constexpr const char* BATTLE_HEADING = "BATTLE SETUP";
    static constexpr const char* BATTLE_HINT = "Cycle slots to pick teams \u00b7 More \u2192 Edit Teams to create / rename";

    explicit BattleSetup(MainMenu& menu) : _menu(menu) {}

    // "Easy" … "Nightmare"; "AI" for a level without a name.
    static std::string difficulty_name(int level);

    void build_quick_diff();
    void build_battle();

    void start_quick_game(int level);
    void cycle_team_count();
    void press_slot(int slot);
    void cycle_arena();
    void cycle_spawn();
    void cycle_map();
    void start_battle();

    // "You: %s" for slot 0, "AI%d: %s" for the others.
    std::string slot_label(int slot) const;

private:
    void _press_feedback() const;
    void _relabel(const std::string& prefix, const std::string& text) const;
    std::string _map_label() const;
    // The match starts at the next idle moment, past any spin still running.
    void _start_deferred(const std::string& scheme_id, const std::string& map_theme, int team_count);

    MainMenu& _menu;
};

}  // namespace zorps
