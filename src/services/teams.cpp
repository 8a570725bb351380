/*
 * Keeps the roster of teams: loads it from a JSON file, repairs it, fills it up, edits it and
 * writes it back. Start-up runs in a fixed order: load or seed, fill to the match minimum, refresh
 * old names, then set the looks. The edits change the shared list in memory and mostly save at
 * once, and a save also emits teams_changed. Ids are kept unique, because a team's body and first
 * colour derive from its id, not its place in the list.
 */
#include "services/teams.hpp"

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json_file.hpp"
#include "engine/io/paths.hpp"

#include <algorithm>
#include <set>

namespace zorps {

namespace {

// Indexes taken from a count stay in range for negative inputs too.
int wrap(int value, int count) {
    // The remainder takes the sign of the dividend: -1 % 6 is -1, which becomes 5.
    const int m = value % count;
    return m < 0 ? m + count : m;
}

std::string_view trim(std::string_view s) {
    constexpr std::string_view space = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(space);
    // Text that is all blanks comes back empty, which add_team turns into a default name.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

bool is_legacy_name(std::string_view name) {
    // Matches a whole family of names, "Team 1" as much as "Team Red"; the space matters, so
    // "Teamwork" does not match.
    if (name.starts_with("Team ")) return true;
    return std::find(Teams::LEGACY_DEFAULT_NAMES.begin(), Teams::LEGACY_DEFAULT_NAMES.end(), name) !=
           Teams::LEGACY_DEFAULT_NAMES.end();
}

std::vector<std::string> names_of(const Teams::TeamTemplate& t) {
    return {t.zorp_names.begin(), t.zorp_names.end()};
}

}  // namespace

Teams::Teams() : Teams(user_data_dir() / PATH) {}

Teams::Teams(std::filesystem::path file) : Node(NAME), _path(std::move(file)) {}

void Teams::ready() {
    // Asked before anything is written, so a first start without a file does not try to set one
    // aside.
    const bool existed = path_exists(_path);
    if (!load_teams()) {
        // Reached for a missing, unreadable or malformed file and also for a list that yields no
        // team.
        _seed_showcase();
        if (!_keep_file_untouched) {
            // Whatever was there is kept beside the fresh roster rather than lost.
            if (existed && keep_bad_file(_path)) {
                engine_log(LogLevel::Warning, "teams", "teams.json held no roster; kept as teams.json.bad");
            }
            save_teams();
        }
    }
    ensure_min_teams(MAX_MATCH_TEAMS);
    // Comes before the looks are normalised, because it can swap in new creature names that have
    // no look yet.
    if (_refresh_legacy_names()) save_teams();
    // Ids repaired on load go out with the next save, or with one of their own at the end.
    if (_normalize_looks() || _unsaved_repairs) save_teams();
}

bool Teams::save_teams() {
    if (_keep_file_untouched) {
        engine_log(LogLevel::Warning, "teams", "teams.json could not be read at start-up; not written over");
        // Emitted although nothing was written: the roster in memory may have changed, and
        // listeners follow that, not the file.
        teams_changed.emit();
        return false;
    }
    nlohmann::ordered_json roster = nlohmann::ordered_json::array();
    for (const TeamRecord& t : teams) {
        nlohmann::ordered_json j;
        to_json(j, t);
        roster.push_back(std::move(j));
    }
    const bool ok = write_json_file(_path, roster);
    // Cleared only after a successful write, so repairs stay pending when the disk refuses them.
    if (ok) _unsaved_repairs = false;
    if (!ok) engine_log(LogLevel::Warning, "teams", "teams.json could not be written; the old file is kept");
    teams_changed.emit();
    return ok;
}

bool Teams::load_teams() {
    JsonFileStatus status = JsonFileStatus::Ok;
    // Reset first, so a failed load does not inherit the flag of an earlier one.
    _unsaved_repairs = false;
    const auto j = read_json_file(_path, &status);
    if (!j) {
        if (status == JsonFileStatus::Unreadable) {
            // Out of reach, not corrupt: it may be the player's roster, so it stays as it is.
            _keep_file_untouched = true;
            engine_log(LogLevel::Warning, "teams",
                       "teams.json exists but cannot be read; the showcase teams are used for this run and the "
                       "file left as it is");
        }
        return false;
    }
    if (!j->is_array()) {
        engine_log(LogLevel::Warning, "teams", "teams.json is not a list of teams");
        return false;
    }
    // The failures above return before this line and leave the old roster alone; from here on it
    // is replaced.
    teams.clear();
    bool capped = false;
    for (const auto& e : *j) {
        // Counts teams taken, not entries read, so skipped entries use up no place. A file with
        // exactly MAX_ROSTER teams and nothing after them is not capped.
        if (static_cast<int>(teams.size()) >= MAX_ROSTER) {
            capped = true;
            break;
        }
        if (!e.is_object()) {
            engine_log(LogLevel::Warning, "teams", "teams.json: an entry that is not a team was skipped");
            continue;
        }
        // A missing key takes the record's default, so two entries without an id both get 0; the
        // repair below separates them.
        teams.push_back(e.get<TeamRecord>());
    }
    // Runs once the whole list is in, since a repeated id can only be judged against all the
    // others.
    _unsaved_repairs = _repair_ids_and_colors();
    if (capped) {
        // The whole file stays beside the shorter roster, which the start-up then writes.
        engine_log(LogLevel::Warning, "teams",
                   "teams.json holds " + std::to_string(j->size()) + " entries; the first " +
                       std::to_string(MAX_ROSTER) + " teams are kept and the file set aside as teams.json.bad");
        keep_bad_file(_path);
        _unsaved_repairs = true;
    }
    return !teams.empty();
}

// Works in two passes so that no repair takes an id a later team holds. With ids 3, 3, 4 the first
// pass collects 3 and 4, and the second team then gets 5; numbering it on the spot would have
// given it 4 and pushed the third team off its own id.
bool Teams::_repair_ids_and_colors() {
    bool changed = false;
    std::set<int> taken;
    std::vector<std::size_t> needs_id;
    for (std::size_t i = 0; i < teams.size(); ++i) {
        TeamRecord& t = teams[i];
        if (t.id < 0 || t.id > MAX_TEAM_ID) {
            engine_log(LogLevel::Warning, "teams",
                       "teams.json: team \"" + t.name + "\" has id " + std::to_string(t.id) + ", out of range");
            needs_id.push_back(i);
        } else if (!taken.insert(t.id).second) {
            engine_log(LogLevel::Warning, "teams",
                       "teams.json: team \"" + t.name + "\" repeats id " + std::to_string(t.id));
            needs_id.push_back(i);
        }
        const int colors = static_cast<int>(TEAM_COLORS.size());
        if (t.color_index < 0 || t.color_index >= colors) {
            const int fixed = wrap(t.color_index, colors);
            engine_log(LogLevel::Warning, "teams",
                       "teams.json: team \"" + t.name + "\" colour index " + std::to_string(t.color_index) +
                           " taken as " + std::to_string(fixed));
            t.color_index = fixed;
            changed = true;
        }
    }
    for (const std::size_t i : needs_id) {
        // One above the highest id in use, or the lowest free one when that is the last.
        int id = taken.empty() ? 0 : *taken.rbegin() + 1;
        if (id > MAX_TEAM_ID) {
            id = 0;
            while (taken.count(id) != 0) ++id;
        }
        // Recorded at once so the next repair sees it: ids 2, -1, -1 become 2, 3, 4.
        taken.insert(id);
        engine_log(LogLevel::Warning, "teams", "teams.json: team \"" + teams[i].name + "\" given id " + std::to_string(id));
        // The body follows the id, so a look loaded under the old one may no longer fit; ready
        // puts that right in _normalize_looks.
        teams[i].id = id;
        changed = true;
    }
    return changed;
}

int Teams::_next_id() const {
    if (teams.empty()) return 0;
    int highest = teams.front().id;
    for (const TeamRecord& t : teams) highest = std::max(highest, t.id);
    // Gaps are left alone while there is room above: ids 0 and 2 give 3, not 1.
    if (highest < MAX_TEAM_ID) return highest + 1;
    // Ids are kept in range on load, so a free one exists below the top.
    std::set<int> taken;
    for (const TeamRecord& t : teams) taken.insert(t.id);
    // Reached only when the top id is in use; ids 0, 1 and MAX_TEAM_ID give 2.
    int id = 0;
    while (taken.count(id) != 0) ++id;
    return id;
}

// Bodies run from 1 to 3: ids 0, 1, 2, 3 give 1, 2, 3, 1.
int Teams::body_for_team(int team_id) { return wrap(team_id, 3) + 1; }

LookRecord Teams::default_look(int team_id) {
    LookRecord look;
    look.body_id = body_for_team(team_id);
    return look;
}

// Builds a record from a template but takes the colour from the id; the template's own color_index
// is not used here, so _seed_showcase sets it afterwards. The looks are keyed by name, so two
// creatures of one name would share a look.
TeamRecord Teams::_make_team(int id, const TeamTemplate& from, bool is_ai) const {
    TeamRecord t;
    t.id = id;
    t.name = std::string(from.name);
    t.color_index = wrap(id, static_cast<int>(TEAM_COLORS.size()));
    t.zorp_names = names_of(from);
    for (const std::string& n : t.zorp_names) t.zorp_looks[n] = default_look(id);
    t.is_ai = is_ai;
    t.special_weapon = std::string(from.special_weapon);
    t.alliance_color = id;
    return t;
}

void Teams::_seed_showcase() {
    teams.clear();
    for (std::size_t i = 0; i < SHOWCASE_TEAMS.size(); ++i) {
        // The first showcase team is the human one, the rest are played by the computer.
        TeamRecord t = _make_team(static_cast<int>(i), SHOWCASE_TEAMS[i], i != 0);
        t.color_index = SHOWCASE_TEAMS[i].color_index;
        teams.push_back(std::move(t));
    }
}

void Teams::ensure_min_teams(int min_count) {
    bool added = false;
    while (static_cast<int>(teams.size()) < min_count) {
        const int i = static_cast<int>(teams.size());
        // The filler depends on the roster size: a third team (i = 2) takes filler 0, a fourth
        // takes 1, a seventh starts over at 0. The id comes from _next_id instead, because
        // removals leave gaps.
        const TeamTemplate& filler = FILLER_TEAMS[static_cast<std::size_t>((i + 2) % 4)];
        teams.push_back(_make_team(_next_id(), filler, true));
        added = true;
    }
    // One save for the whole batch, and none when the roster was already long enough.
    if (added) save_teams();
}

bool Teams::_refresh_legacy_names() {
    bool changed = false;
    // Teams are matched with the showcase by position, not by id, and those beyond its length are
    // left alone.
    const std::size_t n = std::min(teams.size(), SHOWCASE_TEAMS.size());
    for (std::size_t p = 0; p < n; ++p) {
        TeamRecord& t = teams[p];
        if (!is_legacy_name(t.name)) continue;
        const TeamTemplate& show = SHOWCASE_TEAMS[p];
        t.name = std::string(show.name);
        // The looks still belong to the old names after this; _normalize_looks adds the missing
        // ones. Id, is_ai and alliance_color stay as they were.
        t.zorp_names = names_of(show);
        t.color_index = show.color_index;
        t.special_weapon = std::string(show.special_weapon);
        changed = true;
    }
    return changed;
}

// Gives each named creature a look with its team's body and no accessories. Looks stored under
// other names are not touched. The result tells ready whether a save is due.
bool Teams::_normalize_looks() {
    bool changed = false;
    for (TeamRecord& t : teams) {
        const int body = body_for_team(t.id);
        for (const std::string& name : t.zorp_names) {
            auto it = t.zorp_looks.find(name);
            if (it == t.zorp_looks.end()) {
                t.zorp_looks.emplace(name, default_look(t.id));
                changed = true;
                continue;
            }
            LookRecord& look = it->second;
            if (look.eyes != "none" || look.mouth != "none" || look.hat != "none") {
                look.eyes = look.mouth = look.hat = "none";
                changed = true;
            }
            if (look.body_id != body) {
                look.body_id = body;
                changed = true;
            }
        }
    }
    return changed;
}

void Teams::add_team(std::string_view name) {
    if (static_cast<int>(teams.size()) >= MAX_ROSTER) {
        engine_log(LogLevel::Warning, "teams", "the roster is full (" + std::to_string(MAX_ROSTER) + " teams); no team added");
        return;
    }
    const std::string_view trimmed = trim(name);
    // The template merely views the caller's text; _make_team copies it into strings before this
    // returns. The last 0 is a colour that _make_team passes over in favour of one from the id.
    TeamTemplate human{trimmed.empty() ? std::string_view("New Culture") : trimmed,
                       {"Zorp A", "Zorp B", "Zorp C", "Zorp D"},
                       "holy_hand_culture",
                       0};
    teams.push_back(_make_team(_next_id(), human, false));
    save_teams();
}

bool Teams::remove_team(int index) {
    // Two teams must remain, so a roster of two refuses any removal.
    if (index < 0 || index >= static_cast<int>(teams.size()) || teams.size() <= 2) return false;
    // Later teams move down one index but keep their ids, so their bodies do not change.
    teams.erase(teams.begin() + index);
    save_teams();
    return true;
}

int Teams::cycle_color(int index) {
    // A bad index gives 0, which is also a valid colour, so the result alone does not show a
    // failure.
    if (index < 0 || index >= static_cast<int>(teams.size())) return 0;
    TeamRecord& t = teams[static_cast<std::size_t>(index)];
    // The last colour is followed by the first: with six of them, 5 goes to 0.
    t.color_index = wrap(t.color_index + 1, static_cast<int>(TEAM_COLORS.size()));
    save_teams();
    return t.color_index;
}

// Changes memory only: unlike the other edits it neither saves nor emits teams_changed, so the
// change reaches the file with the next save_teams. A name the team does not have gets an entry of
// its own.
void Teams::set_zorp_look(int team_index, const std::string& zorp_name, const LookRecord& look) {
    if (team_index < 0 || team_index >= static_cast<int>(teams.size())) return;
    teams[static_cast<std::size_t>(team_index)].zorp_looks[zorp_name] = look;
}

Color Teams::get_color(const TeamRecord& team) {
    // Wrapped here as well as on load, because the field is public and the record may come from
    // elsewhere; -1 gives the last colour.
    return TEAM_COLORS[static_cast<std::size_t>(wrap(team.color_index, static_cast<int>(TEAM_COLORS.size())))];
}

LookRecord Teams::get_zorp_look(const TeamRecord& team, std::string_view zorp_name, int /*index*/) {
    const auto it = team.zorp_looks.find(std::string(zorp_name));
    // A creature without a stored look gets the default for its team, so callers need no check.
    if (it == team.zorp_looks.end()) return default_look(team.id);
    // Accessories are not drawn yet: every creature shows its team's bare body.
    LookRecord look = it->second;
    look.body_id = body_for_team(team.id);
    look.eyes = look.mouth = look.hat = "none";
    return look;
}

}  // namespace zorps
