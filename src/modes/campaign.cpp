#include "modes/campaign.hpp"

#include "engine/core/log.hpp"
#include "engine/io/json_file.hpp"
#include "engine/io/paths.hpp"

namespace zorps {

namespace {

template <typename T>
void take(const nlohmann::json& j, const char* key, T& out) {
    const auto it = j.find(key);
    if (it == j.end()) return;
    try {
        out = it->get<T>();
    } catch (const nlohmann::json::exception&) {
        engine_log(LogLevel::Warning, "campaign", std::string("mission key \"") + key + "\" has the wrong type");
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
    if (!j.is_object()) return m;
    m.raw = j;
    take(j, "id", m.id);
    take(j, "title", m.title);
    take(j, "briefing", m.briefing);
    take(j, "win_text", m.win_text);
    take(j, "map_seed", m.map_seed);
    take(j, "scheme_id", m.scheme_id);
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
    if (const auto it = j.find("objectives"); it != j.end() && it->is_array()) m.objectives = *it;
    return m;
}

MissionRecord Campaign::load_mission(std::string_view mission_id) {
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
    player.id = 0;
    player.is_ai = false;
    teams.push_back(std::move(player));
    int id = 1;
    for (TeamRecord enemy : mission.enemy_teams) {
        enemy.id = id++;
        enemy.is_ai = true;
        teams.push_back(std::move(enemy));
    }
    return teams;
}

void Campaign::begin(MatchController* /*controller*/, const MissionRecord& mission_data) { mission = mission_data; }

}  // namespace zorps
