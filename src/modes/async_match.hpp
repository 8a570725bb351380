#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/node.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/task.hpp"
#include "sim/match/match_companion.hpp"

namespace zorps {

class MatchController;
class ZorpActor;

// The companion of an asynchronous match, node "AsyncMatch". It loads the match from the web
// service before the scene is built, resumes the built match as the record says (waiting for the
// second player, the finished view, a fresh start, the opponent's last action replayed, the local
// turn or waiting on the opponent), records the local turn's last action and sends it with the
// checkpoint after it, once per visit, then returns to the asynchronous match screen.
// The team that opens an asynchronous match as its record says: the host's, else the record's
// active team; none when the record names neither.
std::optional<int> async_opening_team(const nlohmann::json& record);

class AsyncMatch : public Node, public MatchCompanion {
public:
    static constexpr const char* NAME = "AsyncMatch";
    static constexpr const char* SCREEN = "scenes/menus/async_select";
    static constexpr double BANNER_SECONDS = 1.8;
    static constexpr double LEAVE_OPEN_SEC = 2.4;
    static constexpr double LEAVE_WAITING_SEC = 2.2;
    static constexpr double LEAVE_SUBMITTED_SEC = 1.6;
    static constexpr double REPLAY_LEAD_SEC = 0.5;
    static constexpr double REPLAY_TAIL_SEC = 0.2;
    static constexpr double REPLAY_TEST_SEC = 0.1;
    static constexpr int REPLAY_TESTS = 450;

    AsyncMatch();

    void setup(MatchController* controller);
    // True when the match loaded; its terms, scheme, theme, seed and teams are then in Game.
    Task<bool> prepare_config();
    // Run last by the start-up, in place of starting the turn machine.
    Task<void> begin_session();

    // --- the match's companion ---
    // Loads the match (prepare_config); on failure goes back to the asynchronous match screen.
    Task<bool> prepare() override;
    // The loaded match's teams and scheme, put into Game by prepare_config.
    bool shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) override;
    bool starts_turns() const override { return true; }
    Task<void> begin_match() override { return begin_session(); }
    int local_team() const override { return local_team_id; }
    bool replays_turn() const override { return replaying; }
    std::optional<int> opening_team() const override;
    bool hands_turn(int team_id) const override { return local_controls_team(team_id); }
    // Ending during play is submitted here; a replay's outcome is the checkpoint after it.
    bool take_match_over(int winner_id) override;
    bool offers_elimination_card() const override { return false; }
    bool replays_others() const override { return true; }
    bool builds_shared_world() const override { return true; }
    bool resumes_checkpoint() const override;
    // The loaded match's "config" map, its seed this machine's when it names none.
    std::optional<MatchConfigRecord> shared_config() const override;
    std::string spawn_mode(std::size_t team_count) const override { return team_count <= 2 ? "sides" : "scatter"; }
    std::string banner_head() const override { return "ASYNC"; }
    std::string results_exit_scene() const override { return "scenes/menus/async_select"; }

    bool local_controls_team(int team_id) const;
    void record_fire(ZorpActor* zorp, const std::string& weapon_id, double charge);
    void record_skip(ZorpActor* zorp, const std::string& reason);
    void on_turn_started(ZorpActor* zorp);
    void on_turn_ended(ZorpActor* zorp);
    void on_match_over(int winner_id);

    NodeRef<MatchController> match_controller;
    std::string match_uid;
    nlohmann::json match_info = nlohmann::json::object();
    bool your_turn = false;
    std::int64_t local_user_id = 0;
    int local_team_id = -1;
    nlohmann::json pending_action = nlohmann::json::object();
    bool replaying = false;
    bool submitting = false;
    bool freeze_turns = false;
    bool _bootstrapped = false;
    bool _session_ready = false;
    // How many times this visit sent a turn (at most one).
    int submissions = 0;

private:
    Task<void> _send_opening_checkpoint();
    Task<void> _play_action(nlohmann::json action);
    Task<void> _submit_and_exit(std::optional<int> winner_team_id);
    Task<void> _submit_after_turn_end();
    Task<void> _leave_after(double seconds);
    void _apply_checkpoint_object(const nlohmann::json& checkpoint);
    void _start_fresh();
    void _enable_local_control();
    void _freeze_world();
    void _banner(const std::string& text);
    void _on_shot_starting(ZorpActor* zorp);

    // The seed of the local turn's last shot: its draws are replayed from it.
    std::optional<std::uint32_t> _shot_seed;
};

}  // namespace zorps
