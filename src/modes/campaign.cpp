/*
 * Loads a mission from its JSON file, shapes the match's teams and scheme from it, and follows the
 * match until the mission is won. shape_teams must come first, as it fills the `mission` member
 * that begin_match, the objective checks and the result text read. From begin on, match events
 * raise the two counters and test the objectives. An objective met in play and a match won by team
 * 0 both end in _complete, and the `completed` flag keeps that from happening twice.
 */
#include "modes/campaign.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json_file.hpp"
#include "engine/io/paths.hpp"
#include "modes/match_note.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "sim/match/match_controller.hpp"

namespace zorps {

namespace {

// Leaves `out` untouched when the key is missing or of the wrong type, so the record's own default
// stays.
template <typename T>
void take(const nlohmann::json& j, const char* key, T& out) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    // Caught per key, so one value of the wrong type costs that key and not the whole mission.
    try {
        out = it->get<T>();
    } catch (const nlohmann::json::exception&) {
        engine_log(LogLevel::Warning, "campaign", std::string("mission key \"") + key + "\" has the wrong type");
    }
}

// A seed as the record loaders read numbers: fraction dropped, held to the 64-bit range, since a
// float past that range has no value as a whole number.
void take(const nlohmann::json& j, const char* key, std::int64_t& out) {
    using Limits = std::numeric_limits<std::int64_t>;
    // Chosen over the template for a 64-bit target such as the seed, since a plain function wins
    // over a template on an equal match.
    const auto it = j.find(key);
    if (it == j.end()) return;
    // Asked first because the library also reports unsigned numbers as integers. A value of 2^63
    // read as signed would come out negative; here it becomes the largest signed value.
    if (it->is_number_unsigned()) {
        const auto u = it->get<std::uint64_t>();
        out = u > static_cast<std::uint64_t>(Limits::max()) ? Limits::max() : static_cast<std::int64_t>(u);
    } else if (it->is_number_integer()) {
        out = it->get<std::int64_t>();
    } else if (it->is_number_float() && !std::isnan(it->get<double>())) {
        // -2.9 becomes -2. The largest signed value rounds up to 2^63 as a double, which no longer
        // fits, so the test below uses >= and not >.
        const double t = std::trunc(it->get<double>());
        out = t >= static_cast<double>(Limits::max())   ? Limits::max()
              : t <= static_cast<double>(Limits::min()) ? Limits::min()
                                                        : static_cast<std::int64_t>(t);
    } else {
        engine_log(LogLevel::Warning, "campaign", std::string("mission key \"") + key + "\" is not a number");
    }
}

TeamRecord team_from(const nlohmann::json& j) {
    TeamRecord t;
    from_json(j, t);
    return t;
}

}  // namespace

Campaign::Campaign() : Node("Campaign") {}

MissionRecord Campaign::mission_from_json(const nlohmann::json& j) {
    MissionRecord m;
    // Gives a record with its defaults, which load_mission's callers test with empty().
    if (!j.is_object()) return m;
    m.raw = j;
    take(j, "id", m.id);
    take(j, "title", m.title);
    take(j, "briefing", m.briefing);
    take(j, "win_text", m.win_text);
    take(j, "map_seed", m.map_seed);
    take(j, "scheme_id", m.scheme_id);
    // An empty object counts as no team, so teams_for_mission uses the player's own team.
    if (const auto it = j.find("player_team"); it != j.end() && it->is_object() && !it->empty())
        m.player_team = team_from(*it);
    if (const auto it = j.find("enemy_teams"); it != j.end() && it->is_array())
        for (const auto& e : *it)
            if (e.is_object()) {
                TeamRecord enemy = team_from(e);
                // A mission team that names no level plays at 2.
                if (!e.contains("ai_difficulty")) enemy.ai_difficulty = 2;
                m.enemy_teams.push_back(std::move(enemy));
            }
    // Kept as raw JSON; objective_type and objective_amount check the entries each time they are
    // read.
    if (const auto it = j.find("objectives"); it != j.end() && it->is_array()) m.objectives = *it;
    return m;
}

std::vector<MissionRecord> Campaign::list_missions() {
    std::vector<MissionRecord> out;
    const auto dir = resolve_resource(MISSIONS_DIR);
    if (!dir) return out;
    for (const std::string& name : list_files(*dir, ".json")) {
        // Cuts the five characters of ".json", so "mission_01.json" is loaded as "mission_01"
        // through the same checks as a single mission. A file that gives an empty record is left
        // out of the list.
        MissionRecord m = load_mission(std::string_view(name).substr(0, name.size() - 5));
        if (!m.empty()) out.push_back(std::move(m));
    }
    // Sorted by the id inside the record, not by file name; equal ids keep the order in which the
    // files were listed.
    std::stable_sort(out.begin(), out.end(), [](const MissionRecord& a, const MissionRecord& b) { return a.id < b.id; });
    return out;
}

MissionRecord Campaign::load_mission(std::string_view mission_id) {
    // The id becomes part of a path, so it is checked before the path is built. This and the
    // failures below all return an empty record.
    if (mission_id.empty() || !is_safe_relative_path(mission_id)) return {};
    const auto path = resolve_resource(std::string(MISSIONS_DIR) + "/" + std::string(mission_id) + ".json");
    if (!path) return {};
    const auto j = read_json_file(*path);
    if (!j || !j->is_object()) return {};
    return mission_from_json(*j);
}

std::vector<TeamRecord> Campaign::teams_for_mission(const TeamRecord& base_team) const {
    std::vector<TeamRecord> teams;
    TeamRecord player = mission.player_team ? *mission.player_team : base_team;
    // The player is team 0 whatever the record says. The kill and turn counters and
    // check_match_end all compare with 0.
    player.id = 0;
    player.is_ai = false;
    teams.push_back(std::move(player));
    int id = 1;
    // Copied by value so that the mission's own list stays as loaded. Three enemies get the ids 1,
    // 2 and 3 in mission order, and their AI flag is set regardless of the file.
    for (TeamRecord enemy : mission.enemy_teams) {
        enemy.id = id++;
        enemy.is_ai = true;
        teams.push_back(std::move(enemy));
    }
    return teams;
}

namespace {

// An objective's "count" or "turns": 1 when missing or not a whole number.
int objective_amount(const nlohmann::json& objective, const char* key) {
    const auto it = objective.find(key);
    if (it == objective.end() || !it->is_number()) return 1;
    // Whole numbers are held to the int range but not raised to 1: a count of 0 is met at the
    // first event that tests it.
    if (it->is_number_integer()) return static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), INT32_MIN, INT32_MAX));
    const double d = it->get<double>();
    // The fraction is dropped, so 3.7 gives 3, while 0.5 and anything from 1e9 up give 1.
    return d >= 1.0 && d < 1e9 ? static_cast<int>(d) : 1;
}

std::string objective_type(const nlohmann::json& objective) {
    // An entry that is no object, or has no text under "type", gets an empty type, which
    // objective_met treats like an unknown one.
    if (!objective.is_object()) return {};
    const auto it = objective.find("type");
    return it != objective.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

bool Campaign::has_objective(std::string_view type) const {
    return std::any_of(mission.objectives.begin(), mission.objectives.end(),
                       [&](const nlohmann::json& o) { return objective_type(o) == type; });
}

// Compares the running counters with the objective and changes nothing, so it can be asked after
// every event.
bool Campaign::objective_met(const nlohmann::json& objective, bool crate_collected) const {
    const std::string type = objective_type(objective);
    if (type == "kill_count") return kills >= objective_amount(objective, "count");
    if (type == "survive_turns") return turns_survived >= objective_amount(objective, "turns");
    if (type == "collect_crate") return crate_collected;
    return false;  // "kill_all" is met by winning the match; unknown types never
}

void Campaign::begin(MatchController* mc, const MissionRecord& mission_data) {
    mission = mission_data;
    if (mc == nullptr) return;
    // Connected before the objective crate is spawned, so an event raised by the spawning is
    // already heard.
    mc->objective_updated.connect(handle(), [this](const std::string& event_name,
                                                   const MatchController::ObjectiveData& data) {
        _on_objective_updated(event_name, data);
    });
    _add_briefing(*mc);
    // One objective crate however many crate objectives the mission lists.
    if (has_objective("collect_crate")) mc->mode_host().spawn_objective_crate();
}

void Campaign::_add_briefing(MatchController& mc) {
    MatchNote{std::string(BRIEFING_NODE), mission.title + "\n" + mission.briefing, {680.0, 74.0}, 18,
              Color{1.0, 0.95, 0.6}}
        .add_to(mc);
}

void Campaign::_on_objective_updated(const std::string& event_name, const MatchController::ObjectiveData& data) {
    // Stops the counters and the tests once the mission is complete.
    if (completed) return;
    // Counts a kill by the team it came from, and below a turn by the team whose turn ended; 0 is
    // the player's id from teams_for_mission.
    if (event_name == "enemy_killed" && data.source_team_id == 0) ++kills;
    if (event_name == "turn_ended" && data.team_id == 0) ++turns_survived;
    if (data.match == nullptr) return;
    const nlohmann::json& flags = data.match->mode_host().mission_flags();
    const auto it = flags.find("crate_collected");
    const bool crate_collected = it != flags.end() && it->is_boolean() && it->get<bool>();
    // One met objective is enough, the others need not be. With a "kill_count" of 3, the event of
    // the third kill completes the mission.
    for (const nlohmann::json& objective : mission.objectives)
        if (objective_met(objective, crate_collected)) {
            _complete(data.match);
            return;
        }
}

void Campaign::_complete(MatchController* mc) {
    // Set before the match is told, so an event raised while it completes the mission finds the
    // flag and returns.
    completed = true;
    // A mission without its own text keeps the record's default, "Mission complete!".
    if (mc != nullptr) mc->mode_host().complete_mission(mission.win_text);
}

bool Campaign::shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) {
    // The first team is the base for the player's, so without one there is nothing to shape.
    if (teams.empty()) return false;
    Game* game = services::game(*this);
    mission = load_mission(game != nullptr ? game->campaign_mission_id : std::string());
    // An id that is missing, refused or unreadable leads to the first mission.
    if (mission.empty()) mission = load_mission("mission_01");
    // Fixes the game's random sequence to the mission's seed. A negative seed wraps in the cast,
    // so -1 becomes the largest unsigned 64-bit value.
    if (game != nullptr) game->rng.set_seed(static_cast<std::uint64_t>(mission.map_seed));
    scheme_id = mission.scheme_id.empty() ? std::string("intermediate") : mission.scheme_id;
    // The argument refers to an element of the vector being assigned. That works because
    // teams_for_mission copies it and returns a finished list before the old one is replaced.
    teams = teams_for_mission(teams.front());
    return true;
}

Task<void> Campaign::begin_match() {
    // Expects this node to be a child of the match. With another parent the cast gives null, and
    // begin stores the mission without connecting or spawning anything.
    begin(dynamic_cast<MatchController*>(parent()), mission);
    co_return;
}

bool Campaign::wants_safe_layout(RandomNumberGenerator& rng) {
    const Game* game = services::game(*this);
    // This local is the id text and hides the `mission` member, the loaded record.
    const std::string mission = game != nullptr ? game->campaign_mission_id : std::string();
    // No id, an id ending in "01" such as "desert_01", or one containing "mission_01" counts as
    // the first mission.
    const bool first = mission.empty() || (mission.size() >= 2 && mission.ends_with("01")) ||
                       mission.find("mission_01") != std::string::npos;
    // The draw is skipped for a first mission, which leaves the generator's sequence untouched;
    // others get the layout about 35 times in 100.
    return first || rng.randf() < 0.35;
}

std::string Campaign::results_subtitle(int winner_id, bool player_won, const std::string& subtitle) {
    if (!player_won) return "Mission failed.";
    // A won mission completes here, so the results carry the mission's own text.
    check_match_end(dynamic_cast<MatchController*>(parent()), winner_id);
    // The match's own subtitle is used when the mission has no win text.
    return mission.win_text.empty() ? subtitle : mission.win_text;
}

bool Campaign::check_match_end(MatchController* mc, int winner_id) {
    // A mission completed by an objective stays won, whichever team wins the match afterwards.
    if (completed) return true;
    // Only team 0's win completes the mission here, which is how a "kill_all" mission is met.
    if (winner_id != 0) return false;
    _complete(mc);
    return true;
}

}  // namespace zorps
