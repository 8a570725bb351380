/*
 * Runs one visit to a match whose players take turns at different times. prepare_config loads the
 * match record into Game and must finish before shape_teams and shared_config can answer from it;
 * setup connects the controller's events, and begin_session then picks the course of the visit
 * from the record. During a local turn the events fill pending_action, and the end of the turn or
 * match submits it with a checkpoint and leaves for SCREEN. The flags replaying, submitting,
 * freeze_turns and your_turn decide which events count, so they are set before the steps that can
 * raise events.
 */
#include "modes/async_match.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <vector>

#include "engine/scene/awaitables.hpp"
#include "engine/scene/scene_tree.hpp"
#include "modes/async_snapshot.hpp"
#include "modes/match_terms.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/services.hpp"
#include "services/zorps_api.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/match/match_controller.hpp"
#include "sim/match/turn_machine.hpp"

namespace zorps {

namespace {

using json = nlohmann::json;

// Gives a shared null value when the key is missing or holds something else, so callers test the
// result with is_object. Otherwise the reference points into obj and lasts only while obj is left
// unchanged.
const json& object_at(const json& obj, const char* key) {
    static const json none;
    if (!obj.is_object()) return none;
    const auto it = obj.find(key);
    return it != obj.end() && it->is_object() ? *it : none;
}

std::int64_t integer_at(const json& obj, const char* key, std::int64_t fallback) {
    if (!obj.is_object()) return fallback;
    const auto it = obj.find(key);
    return it != obj.end() && it->is_number_integer() ? it->get<std::int64_t>() : fallback;
}

// A number that is not finite counts as missing, so positions and angles taken from a record stay
// finite.
double real_at(const json& obj, const char* key, double fallback) {
    if (!obj.is_object()) return fallback;
    const auto it = obj.find(key);
    return it != obj.end() && it->is_number() && std::isfinite(it->get<double>()) ? it->get<double>() : fallback;
}

std::string text_at(const json& obj, const char* key, const std::string& fallback) {
    if (!obj.is_object()) return fallback;
    const auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Has no fallback, so the caller can tell a missing id from a real one. The range is checked
// before the cast to int.
std::optional<int> integer_in(const nlohmann::json& obj, const char* key) {
    if (!obj.is_object()) return std::nullopt;
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

// With host_user_id 7 and teams {id 0, user 5} and {id 1, user 7}, the result is 1 whatever
// active_team_id says. If no team matches the host, or its id is unusable, active_team_id is used.
std::optional<int> async_opening_team(const nlohmann::json& record) {
    if (const auto host = record.is_object() ? record.find("host_user_id") : record.end();
        host != record.end() && host->is_number_integer()) {
        if (const auto teams = record.find("teams"); teams != record.end() && teams->is_array())
            for (const auto& t : *teams)
                if (t.is_object() && t.contains("user_id") && t["user_id"] == *host)
                    if (const auto id = integer_in(t, "id")) return id;
    }
    return integer_in(record, "active_team_id");
}

AsyncMatch::AsyncMatch() : Node(NAME) {}

std::optional<int> AsyncMatch::opening_team() const {
    // The order is rebuilt on every visit while the checkpoint's cursor indexes the order of the
    // first one, so the opener must not follow the team to move now: the host's team opens
    // whenever the record names one, the active team only where it does not.
    const Game* game = services::game(*this);
    if (game == nullptr) return std::nullopt;
    // A record that names no opener gives -1; nullopt is kept for the case where there is no Game.
    return async_opening_team(game->async_match_data).value_or(-1);
}

bool AsyncMatch::resumes_checkpoint() const {
    const Game* game = services::game(*this);
    if (game == nullptr) return false;
    const auto it = game->async_match_data.find("checkpoint");
    return it != game->async_match_data.end() && it->is_object();
}

void AsyncMatch::setup(MatchController* mc) {
    set_name(NAME);
    match_controller = mc;
    if (const Game* game = services::game(*this)) match_uid = game->async_match_uid;
    if (const ZorpsAPI* api = services::zorps_api(*this)) local_user_id = api->user.id();
    if (mc != nullptr) {
        // This handler has to run before the one for shot_fired, because it sets the _shot_seed
        // that record_fire stores in the action.
        mc->events.shot_starting.connect(handle(), [this](ZorpActor* z, const std::string&) { _on_shot_starting(z); });
        mc->events.shot_fired.connect(handle(), [this](ZorpActor* z, const std::string& weapon, double charge) {
            if (!replaying) record_fire(z, weapon, charge);
        });
        mc->events.turn_begun.connect(handle(), [this](ZorpActor* z) { on_turn_started(z); });
        mc->events.turn_ended.connect(handle(), [this](ZorpActor* z) { on_turn_ended(z); });
        mc->events.turn_skipped.connect(handle(), [this](ZorpActor* z) { record_skip(z, "skip"); });
    }
}

Task<bool> AsyncMatch::prepare_config() {
    Game* game = services::game(*this);
    ZorpsAPI* api = services::zorps_api(*this);
    if (game == nullptr || api == nullptr || match_uid.empty()) co_return false;
    const ApiResult r = co_await api->get_match(match_uid);
    if (!r.ok()) {
        if (DebugLog* log = services::debug_log(*this)) log->warn(NAME, "Async match load failed: " + r.error_or("?"));
        co_return false;
    }
    match_info = r["match"].is_object() ? r["match"] : json::object();
    your_turn = r["your_turn"].is_boolean() && r["your_turn"].get<bool>();
    game->async_match_data = match_info;

    // One branch makes a temporary, so config is bound to a copy with its own lifetime and not to
    // a part of match_info.
    const json& config = object_at(match_info, "config").is_object() ? object_at(match_info, "config") : json::object();
    const MatchTermsRecord terms = MatchTerms::merge_from_config(config);
    game->match_terms = terms;
    game->current_scheme_id = terms.scheme_id;
    const std::string theme = text_at(config, "map_theme", "");
    if (!theme.empty()) game->current_map_theme = theme;
    // Without a seed in the config the generator keeps the one it has, and shared_config later
    // reports that one.
    if (const auto seed = config.get<MatchConfigRecord>().seed) game->rng.set_seed(*seed);

    game->async_match_teams.clear();
    local_team_id = -1;
    if (const auto it = match_info.find("teams"); it != match_info.end() && it->is_array()) {
        for (const json& t : *it) {
            if (!t.is_object()) continue;
            TeamRecord team;
            from_json(t, team);
            // Teams here belong to users, so the flag is forced off whatever the record says.
            team.is_ai = false;
            game->async_match_teams.push_back(std::move(team));
            if (integer_at(t, "user_id", 0) == local_user_id) local_team_id = static_cast<int>(integer_at(t, "id", -1));
        }
    }
    co_return true;
}

// A failed load sends the player back to SCREEN as well as returning false, so the caller only has
// to stop.
Task<bool> AsyncMatch::prepare() {
    const bool loaded = co_await prepare_config();
    if (!loaded) {
        std::fprintf(stderr, "Async match failed to load\n");
        if (Game* game = services::game(*this)) game->go_to(SCREEN);
    }
    co_return loaded;
}

// Returns false and leaves both arguments untouched when prepare_config has stored no teams.
bool AsyncMatch::shape_teams(std::vector<TeamRecord>& teams, std::string& scheme_id) {
    const Game* game = services::game(*this);
    if (game == nullptr || game->async_match_teams.empty()) return false;
    scheme_id = game->current_scheme_id;
    teams = game->async_match_teams;
    return true;
}

std::optional<MatchConfigRecord> AsyncMatch::shared_config() const {
    const Game* game = services::game(*this);
    if (game == nullptr || !game->async_match_data.is_object() || game->async_match_data.empty()) return std::nullopt;
    const json& config = object_at(game->async_match_data, "config");
    MatchConfigRecord record = config.is_object() ? config.get<MatchConfigRecord>() : MatchConfigRecord{};
    // Filling in the generator's own seed makes the returned config always name one.
    if (!record.seed) record.seed = game->rng.seed();
    return record;
}

// Returns true when the end of the match is dealt with here. During a replay that means ignoring
// it, since the stored checkpoint is applied afterwards. Once a submission has begun, or for a
// finished match, it returns false.
bool AsyncMatch::take_match_over(int winner_id) {
    if (_session_ready && !replaying && !submitting) {
        on_match_over(winner_id);
        return true;
    }
    return replaying;
}

// Checks the cases in order: no opponent yet, match finished, no checkpoint yet, a replay to show
// first, and last a plain resume. Each branch returns, so only one of them sets up the world.
Task<void> AsyncMatch::begin_session() {
    MatchController* mc = match_controller.get();
    if (mc == nullptr) co_return;
    const std::string status = text_at(match_info, "status", "");

    if (status == "open") {
        _banner("Waiting for opponent to join…");
        freeze_turns = true;
        if (TurnMachine* tm = mc->turn_machine()) tm->set_physics_process(false);
        co_await _leave_after(LEAVE_OPEN_SEC);
        co_return;
    }

    if (status == "finished") {
        if (object_at(match_info, "checkpoint").is_object())
            _apply_checkpoint_object(object_at(match_info, "checkpoint"));
        else
            _start_fresh();
        const int winner = static_cast<int>(integer_at(match_info, "winner_team_id", -1));
        mc->mode_host().set_match_winner_id(winner);
        _session_ready = true;
        freeze_turns = true;
        // No turn is sent for a finished match: submitting makes the recording and submitting
        // handlers return, and take_match_over answers false when end_match follows.
        submitting = true;
        _freeze_world();
        mc->mode_host().end_match(winner);
        co_return;
    }

    // This reference points into match_info and is used again after the replay's waits, so
    // match_info must not be reassigned during them.
    const json& checkpoint = object_at(match_info, "checkpoint");
    if (!(checkpoint.is_object() && checkpoint.contains("state") && checkpoint["state"].is_object())) {
        _start_fresh();
        const bool creator = integer_at(match_info, "host_user_id", 0) == local_user_id;
        if (creator) start(_send_opening_checkpoint());
        _session_ready = true;
        // The host may play at once if the record gives its team the first turn, even if the
        // service's your_turn was false.
        if (creator && integer_at(match_info, "active_team_id", 0) == local_team_id) your_turn = true;
        if (your_turn) {
            _enable_local_control();
            co_return;
        }
        // The second player came before the first turn: the service would refuse any turn
        // played here, so the visit waits as on the opponent's turn.
        freeze_turns = true;
        _freeze_world();
        _banner("Waiting on opponent…");
        co_await _leave_after(LEAVE_WAITING_SEC);
        co_return;
    }

    const json& replay = object_at(match_info, "pending_replay");
    // A replay needs the opponent's action, the local player's turn and a base checkpoint to start
    // from. One's own last action is not shown again.
    const bool replay_due = replay.is_object() && object_at(replay, "action").is_object() &&
                            integer_at(replay, "actor_user_id", 0) != local_user_id && your_turn &&
                            object_at(match_info, "base_checkpoint").is_object();
    if (replay_due) {
        replaying = true;
        freeze_turns = true;
        // The replay starts from the base checkpoint, and the action is played on top of it.
        _apply_checkpoint_object(object_at(match_info, "base_checkpoint"));
        _freeze_world();
        // _freeze_world has just stopped the turn machine along with all input. The machine must
        // run for the replayed turn to end, while the creatures stay without input.
        if (TurnMachine* tm = mc->turn_machine()) tm->set_physics_process(true);
        _banner("Opponent's move…");
        co_await wait_seconds(*tree(), REPLAY_LEAD_SEC);
        co_await _play_action(object_at(replay, "action"));
        co_await wait_seconds(*tree(), REPLAY_TAIL_SEC);
        // The scene may have gone during the waits, so the controller is looked up again before
        // the world is touched.
        if (match_controller.get() == nullptr) co_return;
        // The stored checkpoint replaces whatever the replay produced, so the local turn starts
        // from the submitted state even if the replay differed or was cut short.
        _apply_checkpoint_object(checkpoint);
        replaying = false;
        freeze_turns = false;
        _session_ready = true;
        your_turn = true;
        _enable_local_control();
        _banner("Your turn");
        co_return;
    }

    _apply_checkpoint_object(checkpoint);
    _session_ready = true;
    if (your_turn) {
        _enable_local_control();
        _banner("Your turn");
        co_return;
    }
    freeze_turns = true;
    _freeze_world();
    _banner("Waiting on opponent…");
    co_await _leave_after(LEAVE_WAITING_SEC);
}

// True only for the local team while it may act. Clearing freeze_turns or setting your_turn alone
// is not enough; the session must also be ready and no replay running.
bool AsyncMatch::local_controls_team(int team_id) const {
    return _session_ready && !replaying && !freeze_turns && your_turn && team_id == local_team_id;
}

// Each call replaces pending_action, so the last recorded action is the one submitted.
void AsyncMatch::record_fire(ZorpActor* zorp, const std::string& weapon_id, double charge) {
    const MatchController* mc = match_controller.get();
    if (replaying || submitting || mc == nullptr) return;
    json extra = json::object();
    extra["aim_x"] = mc->aim_reticle_world().x;
    extra["aim_y"] = mc->aim_reticle_world().y;
    // Homing coordinates are stored only when a target is armed, because _play_action arms one
    // whenever homing_x is present.
    if (mc->homing_armed()) {
        extra["homing_x"] = mc->homing_target().x;
        extra["homing_y"] = mc->homing_target().y;
    }
    if (_shot_seed) extra["seed"] = *_shot_seed;
    pending_action = AsyncSnapshot::export_action(zorp, "fire", weapon_id, charge, extra);
}

// The reason becomes the action's type. _play_action fires only for "fire", so "skip", "timeout"
// and "match_over" all replay as a skipped turn.
void AsyncMatch::record_skip(ZorpActor* zorp, const std::string& reason) {
    if (replaying || submitting) return;
    pending_action = AsyncSnapshot::export_action(zorp, reason, "skip_go", 0.0);
}

void AsyncMatch::on_turn_started(ZorpActor* zorp) {
    if (!_session_ready || replaying || submitting || zorp == nullptr) return;
    if (zorp->team_id() == local_team_id && your_turn) zorp->enable_input(true);
}

void AsyncMatch::on_turn_ended(ZorpActor* zorp) {
    if (!_session_ready || replaying || submitting || zorp == nullptr || zorp->team_id() != local_team_id) return;
    // Nothing was fired or skipped during this turn, so the submission gets an explicit action.
    if (pending_action.empty()) record_skip(zorp, "timeout");
    start(_submit_after_turn_end());
}

// Submits straight away with the winner, unlike on_turn_ended, which waits to see whether the
// match is over. If no action was recorded, the active creature gets a "match_over" one.
void AsyncMatch::on_match_over(int winner_id) {
    if (!_session_ready || replaying || submitting) return;
    if (pending_action.empty()) {
        const MatchController* mc = match_controller.get();
        const TurnMachine* tm = mc != nullptr ? mc->turn_machine() : nullptr;
        if (ZorpActor* z = tm != nullptr ? tm->active_zorp_as<ZorpActor>() : nullptr) record_skip(z, "match_over");
    }
    start(_submit_and_exit(winner_id));
}

Task<void> AsyncMatch::_send_opening_checkpoint() {
    co_await next_frame(*tree());
    MatchController* mc = match_controller.get();
    ZorpsAPI* api = services::zorps_api(*this);
    // _bootstrapped is set before the request is awaited, so a second call can't send another
    // opening.
    if (mc == nullptr || api == nullptr || _bootstrapped) co_return;
    _bootstrapped = true;
    json state = AsyncSnapshot::export_checkpoint(*mc);
    // The opening state names the local team as the one to move, or team 0 if the local team is
    // unknown.
    state["active_team_id"] = local_team_id >= 0 ? local_team_id : 0;
    json opening = json::object();
    opening["type"] = std::string();
    const ApiResult r = co_await api->submit_turn(match_uid, opening, state, AsyncSnapshot::export_terrain_b64(*mc));
    if (!r.ok()) {
        if (DebugLog* log = services::debug_log(*this)) log->warn(NAME, "Opening checkpoint not taken: " + r.error_or("?"));
        co_return;
    }
    if (r["match"].is_object()) match_info = r["match"];
    your_turn = true;
}

// Takes the action by value, so the coroutine keeps its own copy across the waits. It puts the
// creature where the action was taken, fires or skips, then waits for the turn to pass.
Task<void> AsyncMatch::_play_action(json action) {
    MatchController* mc = match_controller.get();
    if (mc == nullptr) co_return;
    ZorpActor* z = AsyncSnapshot::_find_zorp(*mc, static_cast<int>(integer_at(action, "team_id", -1)),
                                             text_at(action, "zorp_name", ""));
    if (z == nullptr) co_return;
    Vec2 p = z->global_position();
    // A missing or unusable coordinate leaves the creature where the checkpoint put it.
    p.x = real_at(action, "pos_x", p.x);
    p.y = real_at(action, "pos_y", p.y);
    z->set_global_position(p);
    if (const auto f = integer_at(action, "facing", 0); f != 0) z->face(f < 0 ? -1 : 1);
    z->aim_at(real_at(action, "aim", z->aim().angle));
    z->set_active(true);
    TurnMachine* tm = mc->turn_machine();
    // The turn machine must hold this creature as the active one, since the wait loop below takes
    // a different active creature as the end of the replay.
    if (tm != nullptr) {
        tm->active_zorp = z;
        tm->state = TurnMachine::State::ACTIVE;
    }
    if (CameraFX* cam = mc->camera()) cam->follow(z, 1.1, CameraFX::FollowMode::FULL, true);

    const std::string type = text_at(action, "type", "skip");
    const std::string weapon = text_at(action, "weapon_id", mc->selected_weapon_id());
    if (type == "fire" && weapon != "skip_go") {
        mc->set_selected_weapon_id(weapon);
        z->hold_weapon(weapon);
        // Without this test an action that has no aim point would move the reticle to (0, 0).
        if (action.contains("aim_x"))
            mc->set_aim_reticle_world({real_at(action, "aim_x", 0.0), real_at(action, "aim_y", 0.0)});
        if (action.contains("homing_x"))
            mc->arm_homing_target({real_at(action, "homing_x", 0.0), real_at(action, "homing_y", 0.0)});
        const auto seed = action.find("seed");
        // Clearing first keeps a seed from an earlier shot out of this one. The seed is set only
        // around fire_ai_weapon, so _on_shot_starting has to run inside that call to use it.
        _shot_seed.reset();
        if (seed != action.end() && seed->is_number_unsigned()) _shot_seed = seed->get<std::uint32_t>();
        // A missing charge becomes 0.65, and others are held to 0.1 to 1.0, so 1.7 fires at 1.0.
        mc->fire_ai_weapon(z, weapon, std::clamp(real_at(action, "charge", 0.65), 0.1, 1.0));
        _shot_seed.reset();
    } else if (tm != nullptr) {
        tm->skip_turn();
    }

    // The creature may be removed during the shot, so it is held through a NodeRef across the
    // waits and not as a raw pointer.
    const NodeRef<ZorpActor> actor(z);
    // Polls until the match ends or another creature's turn is active, and gives up after
    // REPLAY_TESTS tries so a stalled turn can't hold the visit for ever.
    for (int i = 0; i < REPLAY_TESTS; ++i) {
        co_await wait_seconds(*tree(), REPLAY_TEST_SEC);
        MatchController* m = match_controller.get();
        TurnMachine* t = m != nullptr ? m->turn_machine() : nullptr;
        if (t == nullptr) break;
        if (t->state == TurnMachine::State::MATCH_OVER) break;
        if (t->state == TurnMachine::State::ACTIVE && t->active_zorp.get() != actor.get()) break;
    }
}

void AsyncMatch::_on_shot_starting(ZorpActor* zorp) {
    MatchController* mc = match_controller.get();
    if (mc == nullptr || zorp == nullptr) return;
    // The shot's draws come from a seed the action carries, so its replay lands where it landed.
    if (replaying) {
        if (_shot_seed) mc->gameplay_random().set_seed(*_shot_seed);
        return;
    }
    if (submitting || zorp->team_id() != local_team_id) return;
    // The seed is drawn from the generator and then set on it, so the live shot starts from the
    // same generator state as its replay.
    const std::uint32_t seed = mc->gameplay_random().randi();
    mc->gameplay_random().set_seed(seed);
    _shot_seed = seed;
}

// If the end of the turn also decided the match, the state reads MATCH_OVER after these two
// frames. The submission is then left to on_match_over, which knows the winner.
Task<void> AsyncMatch::_submit_after_turn_end() {
    co_await next_frame(*tree());
    co_await next_frame(*tree());
    const MatchController* mc = match_controller.get();
    const TurnMachine* tm = mc != nullptr ? mc->turn_machine() : nullptr;
    if (submitting || (tm != nullptr && tm->state == TurnMachine::State::MATCH_OVER)) co_return;
    co_await _submit_and_exit(std::nullopt);
}

Task<void> AsyncMatch::_submit_and_exit(std::optional<int> winner_team_id) {
    if (submitting) co_return;
    // Set before the first wait, so a second caller returns at once. Nothing below clears it
    // again, and a failed submission also leaves for SCREEN.
    submitting = true;
    freeze_turns = true;
    _freeze_world();
    _banner("Submitting turn…");
    MatchController* mc = match_controller.get();
    ZorpsAPI* api = services::zorps_api(*this);
    if (mc == nullptr || api == nullptr) co_return;
    json action = pending_action;
    // The service gets an explicit skip when no action was recorded.
    if (action.empty()) {
        action["type"] = std::string("skip");
        action["weapon_id"] = std::string("skip_go");
    }
    ++submissions;
    // The checkpoint and terrain are exported after _freeze_world, before the coroutine waits for
    // the answer.
    const ApiResult r = co_await api->submit_turn(match_uid, action, AsyncSnapshot::export_checkpoint(*mc),
                                                  AsyncSnapshot::export_terrain_b64(*mc), winner_team_id);
    _banner(r.ok() ? "Turn submitted — waiting on opponent" : "Submit failed: " + r.error_or("?"));
    co_await _leave_after(LEAVE_SUBMITTED_SEC);
}

Task<void> AsyncMatch::_leave_after(double seconds) {
    co_await wait_seconds(*tree(), seconds);
    // Game is looked up after the wait, since it may no longer be there.
    if (Game* game = services::game(*this)) game->go_to(SCREEN);
}

// Imports the world first and then restores the turn machine. Without a state object the import is
// skipped and the machine is restored from an empty object and the match scheme.
void AsyncMatch::_apply_checkpoint_object(const json& checkpoint) {
    MatchController* mc = match_controller.get();
    if (mc == nullptr) return;
    const json& state = object_at(checkpoint, "state");
    const std::string terrain = text_at(checkpoint, "terrain_b64", "");
    if (state.is_object()) AsyncSnapshot::import_checkpoint(*mc, state, terrain);
    AsyncSnapshot::restore_turn_machine(*mc, state.is_object() ? state : json::object(), mc->mode_host().match_scheme());
}

// Starts the turn machine from the controller's teams, for a match that has no checkpoint to
// restore.
void AsyncMatch::_start_fresh() {
    MatchController* mc = match_controller.get();
    TurnMachine* tm = mc != nullptr ? mc->turn_machine() : nullptr;
    if (tm == nullptr) return;
    std::vector<TurnTeam> teams;
    for (const TeamRecord& t : mc->match_teams()) teams.push_back(TurnTeam{t.id, t.zorp_names});
    tm->start_match(std::move(teams), mc->mode_host().match_scheme());
}

// Undoes _freeze_world for the active creature only, and only if it belongs to the local team on
// its turn. Otherwise nothing changes, so input stays off and a stopped machine stays stopped.
void AsyncMatch::_enable_local_control() {
    MatchController* mc = match_controller.get();
    TurnMachine* tm = mc != nullptr ? mc->turn_machine() : nullptr;
    if (!your_turn || tm == nullptr) return;
    ZorpActor* z = tm->active_zorp_as<ZorpActor>();
    if (z == nullptr || z->team_id() != local_team_id) return;
    z->enable_input(true);
    tm->set_physics_process(true);
    if (CameraFX* cam = mc->camera()) cam->follow(z, 1.08, CameraFX::FollowMode::FULL, true);
}

// Stops the turn machine and takes input from every creature. It doesn't touch freeze_turns, which
// callers set themselves.
void AsyncMatch::_freeze_world() {
    MatchController* mc = match_controller.get();
    if (mc == nullptr) return;
    if (TurnMachine* tm = mc->turn_machine()) tm->set_physics_process(false);
    for (ZorpActor* z : mc->creatures()) z->enable_input(false);
}

void AsyncMatch::_banner(const std::string& text) {
    const MatchController* mc = match_controller.get();
    if (MatchView* view = mc != nullptr ? mc->view() : nullptr) view->flash_banner(text, BANNER_SECONDS);
}

}  // namespace zorps
