#pragma once

#include "engine/core/color.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/signal.hpp"
#include "services/team_record.hpp"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorps {

// The player's roster of teams, kept in teams.json of the user-data folder, with the team
// colours, the creatures' looks and the speech bank. Service node "Teams"; it loads (or seeds)
// the roster when it enters the tree.
class Teams : public Node {
public:
    static constexpr const char* NAME = "Teams";
    static constexpr const char* PATH = "teams.json";
    static constexpr int MAX_MATCH_TEAMS = 4;
    // Team ids are 0 to MAX_TEAM_ID; a loaded id outside that, or one already taken, gets a free one.
    static constexpr int MAX_TEAM_ID = 999'999;
    // The most teams the roster holds: what the team editor's list and the battle setup's team
    // choice can still be worked through by hand. A longer teams.json keeps its first teams (the
    // whole file set aside as teams.json.bad), and add_team does nothing at the bound.
    static constexpr int MAX_ROSTER = 32;
    static constexpr std::string_view DEFAULT_SPEECH_BANK = "british_lab";

    static constexpr std::array<Color, 6> TEAM_COLORS = {{
        {0.95, 0.25, 0.25},  // red
        {0.25, 0.55, 0.95},  // blue
        {0.25, 0.85, 0.35},  // green
        {0.95, 0.85, 0.2},   // yellow
        {0.85, 0.35, 0.85},  // magenta
        {0.95, 0.55, 0.15},  // orange
    }};

    struct TeamTemplate {
        std::string_view name;
        std::array<std::string_view, 4> zorp_names;
        std::string_view special_weapon;
        int color_index;
    };
    static constexpr std::array<TeamTemplate, 4> SHOWCASE_TEAMS = {{
        {"Scarlet Swarm", {"Blaze", "Ember", "Crimson", "Flare"}, "holy_hand_culture", 0},
        {"Cobalt Colony", {"Frost", "Tide", "Azure", "Drift"}, "flamethrower", 1},
        {"Venom Legion", {"Toxin", "Sludge", "Venom", "Mire"}, "air_strike", 2},
        {"Solar Spores", {"Spark", "Flash", "Quasar", "Nova"}, "spore_cluster", 3},
    }};
    // Used in this order by ensure_min_teams; the colour comes from the new id.
    static constexpr std::array<TeamTemplate, 4> FILLER_TEAMS = {{
        SHOWCASE_TEAMS[2],
        SHOWCASE_TEAMS[3],
        {"Gel Guardians", {"Jelly", "Wobble", "Bounce", "Quiver"}, "dynamite", 0},
        {"Biohazard Boys", {"Toxic", "Hazard", "Spill", "Leak"}, "petrol_bomb", 0},
    }};
    static constexpr std::array<std::string_view, 6> LEGACY_DEFAULT_NAMES = {
        "Petri Dishers", "Agar Avengers", "Culture Club", "Spore Spores", "Gel Guardians", "Biohazard Boys"};

    // The roster in order. Readers that keep a team take a copy.
    std::vector<TeamRecord> teams;
    // Raised at the end of every save_teams, whether the write succeeded or not.
    Signal<> teams_changed;

    // teams.json in the user-data folder.
    Teams();
    // Another file (tests, tools).
    explicit Teams(std::filesystem::path file);

    // Start-up: load or seed the roster, pad it, refresh old default names, normalise looks.
    void ready() override;

    // Writes the roster atomically (the old file is kept when that fails); true when written.
    // A file that existed but could not be read at load is never written over in this run.
    bool save_teams();
    // False when the file is missing, unreadable or not a JSON array; otherwise the roster
    // becomes its objects, and the result says whether any team was read. Ids out of range or
    // repeated are given free ones, colour indexes out of range taken mod 6 (each logged).
    bool load_teams();
    // Appends computer filler teams until the roster holds `min_count`; saves when it added any.
    void ensure_min_teams(int min_count = MAX_MATCH_TEAMS);
    // A human team named `name` trimmed ("New Culture" when empty); saves.
    void add_team(std::string_view name);
    // False (nothing changed) outside the roster or when two teams or fewer are left.
    bool remove_team(int index);
    // The next of the six colours; 0 and no change outside the roster.
    int cycle_color(int index);
    // Stores a copy of the look in memory only; ignored outside the roster.
    void set_zorp_look(int team_index, const std::string& zorp_name, const LookRecord& look);

    static Color get_color(const TeamRecord& team);
    // The look a creature of `team` is shown with.
    static LookRecord get_zorp_look(const TeamRecord& team, std::string_view zorp_name, int index = 0);
    // The body every creature of team `team_id` wears: 1 to 3.
    static int body_for_team(int team_id);
    static LookRecord default_look(int team_id);

    // A random line / voice key of the bank's event, from the process's default random
    // source; "..." / "" for an event the bank lacks. Unknown banks speak "british_lab".
    static std::string speech_line(std::string_view bank, std::string_view event);
    static std::string speech_voice_key(std::string_view bank, std::string_view event);

    const std::filesystem::path& file_path() const { return _path; }

private:
    TeamRecord _make_team(int id, const TeamTemplate& from, bool is_ai) const;
    int _next_id() const;
    // True when any id or colour index had to change.
    bool _repair_ids_and_colors();
    void _seed_showcase();
    bool _refresh_legacy_names();
    bool _normalize_looks();

    std::filesystem::path _path;
    bool _keep_file_untouched = false;
    bool _unsaved_repairs = false;  // ids or colours changed on load and not yet written
};

}  // namespace zorps
