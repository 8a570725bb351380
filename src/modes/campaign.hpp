#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/node.hpp"
#include "services/team_record.hpp"

namespace zorps {

class MatchController;

// The content of one mission file (resources/missions/<id>.json).
struct MissionRecord {
    std::string id;
    std::string title = "Mission";
    std::string briefing;
    std::string win_text = "Mission complete!";
    std::int64_t map_seed = 0;
    std::string scheme_id = "intermediate";
    std::optional<TeamRecord> player_team;
    std::vector<TeamRecord> enemy_teams;
    nlohmann::json objectives = nlohmann::json::array();
    // The object as read; empty when nothing was loaded.
    nlohmann::json raw = nlohmann::json::object();

    bool empty() const { return raw.empty(); }
};

// One campaign mission inside its match. This version loads the mission and builds its teams;
// the briefing, the objectives and their completion come with the campaign's own work.
class Campaign : public Node {
public:
    static constexpr const char* MISSIONS_DIR = "resources/missions";

    Campaign();

    MissionRecord mission;
    int kills = 0;
    int turns_survived = 0;
    bool completed = false;

    // The parsed mission file, or an empty record when it is missing or not a JSON object.
    static MissionRecord load_mission(std::string_view mission_id);
    static MissionRecord mission_from_json(const nlohmann::json& j);

    // The player's team as id 0 (the mission's, else a copy of `base_team`), human, then the
    // mission's enemy teams with ids 1, 2, ..., computer, level 2 unless they give one.
    std::vector<TeamRecord> teams_for_mission(const TeamRecord& base_team) const;

    void begin(MatchController* controller, const MissionRecord& mission_data);
};

}  // namespace zorps
