#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/node.hpp"
#include "services/team_record.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/match_controller.hpp"

namespace zorps {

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

// One campaign mission inside its match: its teams, its briefing on screen, and the objective
// events of the match counted until one objective is met (or the player's team wins).
class Campaign : public Node, public MatchCompanion {
public:
    static constexpr const char* MISSIONS_DIR = "resources/missions";
    static constexpr std::string_view BRIEFING_NODE = "CampaignBriefing";

    Campaign();

    MissionRecord mission;
    int kills = 0;
    int turns_survived = 0;
    bool completed = false;

    // Every mission file of the missions folder that loads, sorted by id.
    static std::vector<MissionRecord> list_missions();
    // The parsed mission file, or an empty record when it is missing or not a JSON object.
    static MissionRecord load_mission(std::string_view mission_id);
    static MissionRecord mission_from_json(const nlohmann::json& j);

    // The player's team as id 0 (the mission's, else a copy of `base_team`), human, then the
    // mission's enemy teams with ids 1, 2, ..., computer, level 2 unless they give one.
    std::vector<TeamRecord> teams_for_mission(const TeamRecord& base_team) const;

    // Keeps the mission, listens to the match's objective events, shows the briefing and asks for
    // the objective crate when an objective needs one.
    void begin(MatchController* controller, const MissionRecord& mission_data);
    // Called by the match end when a team has won: true when the mission is (now) completed.
    bool check_match_end(MatchController* controller, int winner_id);
    // --- the match's companion (a child of the match) ---
    // Loads the game's mission (the first one when it cannot be read), its seed, scheme and teams.
    bool shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) override;
    Task<void> begin_match() override;
    // A won match completes the mission and says its text; anything else fails it.
    std::string results_subtitle(int winner_id, bool player_won, const std::string& subtitle) override;
    bool draws_theme() const override { return true; }
    std::string spawn_mode(std::size_t) const override { return "sides"; }
    // The first mission always, the others now and then.
    bool wants_safe_layout(RandomNumberGenerator& rng) override;
    std::string results_exit_scene() const override { return "scenes/menus/campaign_select"; }

    // Whether one objective record is met now; `crate_collected` is the match's mission flag.
    bool objective_met(const nlohmann::json& objective, bool crate_collected) const;
    bool has_objective(std::string_view type) const;

private:
    void _add_briefing(MatchController& mc);
    void _on_objective_updated(const std::string& event_name, const MatchController::ObjectiveData& data);
    void _complete(MatchController* mc);
};

}  // namespace zorps
