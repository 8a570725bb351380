/*
 * Presents a whole match to the rest of the program as one scene node, while the work sits in
 * member parts such as _startup, _teams, _aiming and _firing. Most functions here hand their
 * arguments to a part and return its answer, so a change of behaviour belongs in that part.
 * ready() sets the start-up going, and from then on each physics step runs the steering and then
 * the frame loop. When a turn starts, a creature dies or the match ends, the part reacts first and
 * the matching event goes out to listeners after it. The few bodies with logic of their own set up
 * a quick match, work out the world's size, or wrap a service that may be absent.
 */
#include "sim/match/match_controller.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/core/log.hpp"
#include "services/audio_bus.hpp"
#include "services/debug_log.hpp"
#include "services/game.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/teams.hpp"
#include "sim/fx/camera_fx.hpp"
#include "sim/maps/wind_service.hpp"
#include "sim/match/turn_machine.hpp"
#include "sim/tools/zorp_tool.hpp"
#include "sim/creature/zorp_actor.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/match_view.hpp"
#include "visual/aim_reticle.hpp"
#include "visual/soft_props.hpp"
#include "visual/water_plane.hpp"
#include "visual/weather_fx.hpp"
#include "visual/world_backdrop.hpp"

namespace zorps {

// The step's intents come first, so every creature and tool of the step sees them.
MatchController::MatchController() : Node2D("Match") { set_physics_priority(-100); }

// Defaulted here and not in the class, so the members' destructors are generated where the headers
// included above have made their types complete.
MatchController::~MatchController() = default;

// Registers a factory, not an instance: every call of it builds a new controller and hands its
// ownership to the caller, so no member state carries over from one match to the next.
void MatchController::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<MatchController>(); });
}

// Fills in the match settings on `game` and then starts the match. Everything after the clamp uses
// `n`, not `team_count`, so the roster, the id list and the started match agree on the number of
// teams.
void MatchController::start_quick_local_match(Game& game, int team_count) {
    // A request for 0 or 1 team becomes 2, and one above MAX_MATCH_TEAMS becomes that maximum.
    // std::clamp needs its lower bound to be no greater than the upper, so MAX_MATCH_TEAMS must
    // stay at 2 or more.
    const int n = std::clamp(team_count, 2, Game::MAX_MATCH_TEAMS);
    // Asks the roster for at least `n` teams before the ids 0 to n-1 are listed below. Without a
    // Teams service the step is skipped and the ids are listed all the same.
    if (Teams* roster = services::teams(game)) roster->ensure_min_teams(n);
    game.local_match_team_count = n;
    // The loop only appends, so the list has to be emptied first. With n = 3 it ends as 0, 1, 2;
    // without the clear, a two-team match played before would leave 0, 1, 0, 1, 2.
    game.active_team_ids.clear();
    for (int i = 0; i < n; ++i) game.active_team_ids.push_back(i);
    game.spawn_mode = "sides";
    // Comes last because the team count, the ids and the spawn mode above have to be in place on
    // `game` when the match starts.
    game.start_local_match("", "", n);
}

// Does not wait for the start-up, which is a task that can suspend, so the function may return
// before the match is fully built. Code in the node's other callbacks should not take a finished
// start-up for granted.
void MatchController::ready() {
    // The start-up lives on this node: leaving the match destroys it wherever it waits.
    start(_run_start_up());
}

// --- the match objects ------------------------------------------------------------------------

PixelTerrain* MatchController::terrain() const { return _terrain.get(); }
// Like its neighbours, lends out a plain pointer and keeps the object: the caller must not delete
// it. The pointer can be null while the match holds no such object, which is why
// weapon_world_size() tests the terrain before using it.
WindService* MatchController::wind() const { return _wind.get(); }
CameraFX* MatchController::camera() const { return _camera.get(); }
TurnMachine* MatchController::turn_machine() const { return _turn_machine.get(); }
WeatherFX* MatchController::weather() const { return _weather.get(); }
WaterPlane* MatchController::water_plane() const { return _water_plane.get(); }

// --- the public face, each operation forwarded to its part ---------------------------------

// --- MatchStartup ------------------------------------------------------------------------------

Task<void> MatchController::_run_start_up() { return _startup._run_start_up(); }
LayoutRecord MatchController::_pick_match_layout() { return _startup._pick_match_layout(); }
std::string MatchController::_pick_match_weather(const ThemeRecord& theme) { return _startup._pick_match_weather(theme); }
bool MatchController::_reveal_allowed() const { return _startup._reveal_allowed(); }
// Goes to the firing part, unlike the calls above it, which belong to the start-up.
void MatchController::_on_terrain_carved(Vec2 at, double radius) { _firing._on_terrain_carved(at, radius); }

// --- MatchTeams --------------------------------------------------------------------------------

void MatchController::_configure_mode() { _teams._configure_mode(); }
bool MatchController::_team_is_ai(int team_id) const { return _teams._team_is_ai(team_id); }
bool MatchController::_human_controls_active_zorp() const { return _teams._human_controls_active_zorp(); }
bool MatchController::_is_ai_turn_active() const { return _teams._is_ai_turn_active(); }
ZorpActor* MatchController::active_creature() const { return _teams._active_zorp(); }
bool MatchController::_decides_match() const { return _teams._decides_match(); }
TeamRecord MatchController::_team_data(int team_id) const { return _teams._team_data(team_id); }
std::string MatchController::_resolve_spawn_mode() const { return _teams._resolve_spawn_mode(); }
std::vector<SpawnRosterEntry> MatchController::_build_spawn_roster() const { return _teams._build_spawn_roster(); }
SchemeRecord MatchController::_raw_scheme() const { return _teams._raw_scheme(); }
// Not const, unlike _raw_scheme(), so const members of this class can ask only for the raw scheme.
SchemeRecord MatchController::_resolved_scheme() { return _teams._resolved_scheme(); }

// --- MatchSpawning -----------------------------------------------------------------------------

std::vector<ZorpActor*> MatchController::creatures() const { return _spawning._all_zorps(); }
std::vector<ZorpActor*> MatchController::_living_zorps() const { return _spawning._living_zorps(); }
int MatchController::_living_zorp_count() const { return _spawning._living_zorp_count(); }
// Returns the part's task as it is. Neither this nor the other Task functions here are coroutines
// themselves, so they add no suspension point, and waiting for the work is up to whoever receives
// the task.
Task<void> MatchController::_spawn_teams_async() { return _spawning._spawn_teams_async(); }
// The roster passed in is const and keeps its order. The new order exists only in the returned
// list, so the caller has to carry on with that one.
std::vector<SpawnRosterEntry> MatchController::_interleave_roster_by_team(
    const std::vector<SpawnRosterEntry>& roster) const { return _spawning._interleave_roster_by_team(roster); }
// Called on the class, not on _spawning, because the function is static: the count is taken from
// `spots` without a match to look at.
int MatchController::_count_cave_spots(const std::vector<SpawnSpot>& spots) { return MatchSpawning::_count_cave_spots(spots); }
std::vector<SpawnSpot> MatchController::_classic_side_spots(const std::vector<SpawnRosterEntry>& roster) { return _spawning._classic_side_spots(roster); }
void MatchController::_spawn_roster_at_spots(const std::vector<SpawnRosterEntry>& roster,
                                             const std::vector<SpawnSpot>& spots, bool classic_sides) { _spawning._spawn_roster_at_spots(roster, spots, classic_sides); }
ZorpActor* MatchController::_spawn_zorp_entry(const SpawnRosterEntry& entry, const std::optional<SpawnSpot>& spot,
                                              bool classic_sides, bool seat_now) { return _spawning._spawn_zorp_entry(entry, spot, classic_sides, seat_now); }
// The roster is taken by value and then moved on, so the caller's own list is untouched and the
// entries are not copied a second time on the way to the part.
Task<void> MatchController::_run_pick_placement(std::vector<SpawnRosterEntry> roster) { return _spawning._run_pick_placement(std::move(roster)); }
void MatchController::_banner_placement() { _spawning._banner_placement(); }
void MatchController::_ensure_place_ghost() { _spawning._ensure_place_ghost(); }
void MatchController::_teardown_placement() { _spawning._teardown_placement(); }
void MatchController::_update_placement(double dt) { _spawning._update_placement(dt); }
void MatchController::_update_free_camera_pan(double dt) { _spawning._update_free_camera_pan(dt); }
bool MatchController::_handle_placement_input(const InputEvent& event) { return _spawning._handle_placement_input(event); }
// The result can be empty. _commit_placement_pad() wants a real SpawnSpot, so the optional has to
// be checked before its value is passed on.
std::optional<SpawnSpot> MatchController::_resolve_place_pad(Vec2 world_point) const { return _spawning._resolve_place_pad(world_point); }
bool MatchController::_placement_spot_ok(Vec2 stand, bool cavern) const { return _spawning._placement_spot_ok(stand, cavern); }
void MatchController::_commit_placement_pad(const SpawnSpot& pad) { _spawning._commit_placement_pad(pad); }
void MatchController::_place_current_random() { _spawning._place_current_random(); }
// Leaves `spots` unchanged and gives the adjusted positions back as a new list, so a caller that
// ignores the result gains nothing from the call.
std::vector<SpawnSpot> MatchController::_nudge_spots_from_zorps(const std::vector<SpawnSpot>& spots) const { return _spawning._nudge_spots_from_zorps(spots); }
void MatchController::_release_intro_drops(bool snap_to_floor) { _spawning._release_intro_drops(snap_to_floor); }
void MatchController::_arm_match_drown(bool enabled) { _spawning._arm_match_drown(enabled); }
void MatchController::_ensure_living_roster_or_rescue() { _spawning._ensure_living_roster_or_rescue(); }
Vec2 MatchController::_spawn_position(int index, int total) const { return _spawning._spawn_position(index, total); }
Task<void> MatchController::_play_battlefield_reveal() { return _spawning._play_battlefield_reveal(); }
Task<void> MatchController::_camera_pan_to(Vec2 point, double zoom, double duration) { return _spawning._camera_pan_to(point, zoom, duration); }

// --- MatchAiming -------------------------------------------------------------------------------

void MatchController::_build_aim_reticle() { _aiming._build_aim_reticle(); }
// Returns the limited point and stores nothing. In MatchAiming, arm_homing() and
// point_reticle_at() pass their points through this clamp, while set_aim_point() takes its point
// as given, so a caller of the latter has to clamp first if it needs to.
Vec2 MatchController::_clamp_aim(Vec2 p) const { return _aiming._clamp_aim(p); }
Vec2 MatchController::_screen_to_world(Vec2 screen) const { return _aiming._screen_to_world(screen); }
Vec2 MatchController::_pointer_screen() const { return _aiming._pointer_screen(); }
void MatchController::move_aim(Vec2 delta) { _aiming.move_aim_reticle(delta); }
void MatchController::_on_weapon_selected(const std::string& weapon_id) { _aiming._on_weapon_selected(weapon_id); }
void MatchController::begin_girder_placement() { _aiming.begin_girder_placement(); }
void MatchController::_remember_team_weapon(int team_id, const std::string& weapon_id) { _aiming._remember_team_weapon(team_id, weapon_id); }
std::string MatchController::_weapon_for_team(int team_id) { return _aiming._weapon_for_team(team_id); }
void MatchController::_sync_weapon_tip(const std::string& weapon_id) { _aiming._sync_weapon_tip(weapon_id); }
int MatchController::_ammo_for_panel(const std::string& weapon_id) const { return _aiming._ammo_for_panel(weapon_id); }
bool MatchController::_teleport_space_ok(Vec2 stand, const ZorpActor* ignore_zorp) const { return _aiming._teleport_space_ok(stand, ignore_zorp); }
// True means that the warp has begun, not that it is over: the sequence runs on as a task. Code
// that needs the creature at its landing cannot read the position straight after this call.
bool MatchController::perform_teleport(ZorpActor& zorp) { return _aiming.perform_teleport(zorp); }

// --- MatchFrameLoop ----------------------------------------------------------------------------

void MatchController::process(double dt) { _frame_loop.process(dt); }
// The steering goes first so that the frame loop of the same step already works with the intents
// it applied. Swapped, the frame loop would act on the state of the step before. Both get the same
// `dt`.
void MatchController::physics_process(double dt) {
    _steering.step(dt);
    _frame_loop.physics_step(dt);
}
void MatchController::focus_active_creature() { _frame_loop._focus_camera_on_active_zorp(); }
void MatchController::_request_camera_recenter(bool snap) { _frame_loop._request_camera_recenter(snap); }
void MatchController::cancel_mark() { _frame_loop._on_cancel_mark_pressed(); }
// Like cancel_mark(), enters through the frame loop although the mark's state lives in
// MatchAiming. MatchAiming::arm_homing() by itself sets only the target, the reticle point, the
// two homing flags and the grace.
void MatchController::arm_homing_target(Vec2 world_pos) { _frame_loop.arm_homing_target(world_pos); }
bool MatchController::should_hold_settle() { return _frame_loop.should_hold_settle(); }

// --- MatchInput --------------------------------------------------------------------------------

void MatchController::unhandled_input(const InputEvent& event) { _input.unhandled_input(event); }
void MatchController::leave_match() { _input._leave_match(); }
bool MatchController::_handle_camera_zoom_input(const InputEvent& event) { return _input._handle_camera_zoom_input(event); }
bool MatchController::_handle_camera_drag_input(const InputEvent& event) { return _input._handle_camera_drag_input(event); }
bool MatchController::_is_pointer_over_blocking_ui() const { return _input._is_pointer_over_blocking_ui(); }
void MatchController::_apply_user_zoom_steps(double steps) { _input._apply_user_zoom_steps(steps); }
// Takes the path of the zoom button's handler, not a direct call to _apply_user_zoom_steps(), so a
// zoom asked for from outside and a press of the button are treated alike.
void MatchController::zoom_by_steps(double steps) { _input._on_zoom_button(steps); }
void MatchController::zoom_to(double amount) { _input._on_zoom_slider(amount); }

// --- MatchFiring -------------------------------------------------------------------------------

bool MatchController::_fire_selected(ZorpActor* zorp, double charge) { return _firing._fire_selected(zorp, charge); }
void MatchController::_lock_firer(ZorpActor* zorp) { _firing._lock_firer(zorp); }
bool MatchController::fire_ai_weapon(ZorpActor* zorp, const std::string& weapon_id, double charge) { return _firing.fire_ai_weapon(zorp, weapon_id, charge); }
void MatchController::begin_hitscan_spray(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir) { _firing.begin_hitscan_spray(zorp, weapon, aim_dir); }
void MatchController::begin_kamikaze_dive(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir) { _firing.begin_kamikaze_dive(zorp, weapon, aim_dir); }

// --- ShotSpawner -------------------------------------------------------------------------------

Projectile* MatchController::spawn_weapon_projectile(ZorpActor& firer, const WeaponRecord& weapon, double charge, Vec2 aim_dir,
                                                     bool lobbed) { return _shots.spawn_weapon_projectile(firer, weapon, charge, aim_dir, lobbed); }
Projectile* MatchController::spawn_strike_projectile(ZorpActor* firer, const WeaponRecord& weapon, Vec2 sky_point,
                                                     Vec2 initial_velocity) { return _shots.spawn_strike_projectile(firer, weapon, sky_point, initial_velocity); }
void MatchController::fire_hitscan(ZorpActor* firer, Vec2 aim_dir, const WeaponRecord& weapon, bool spray_pellet) { _shots.fire_hitscan(firer, aim_dir, weapon, spray_pellet); }
// The helper is static and has no match to ask, so the terrain is handed to it as an argument.
Vec2 MatchController::_hitscan_terrain_point(Vec2 origin, Vec2 dir, double reach) const { return ShotSpawner::hitscan_terrain_point(_terrain.get(), origin, dir, reach); }
Projectile* MatchController::_best_projectile_to_follow() const { return _shots.best_projectile_to_follow(); }

// --- ExplosionRoutine --------------------------------------------------------------------------

void MatchController::_on_projectile_exploded(Vec2 position, double damage, double radius, ZorpActor* source, int cluster_count,
                                              const std::string& weapon_id) { _explosions.on_projectile_exploded(position, damage, radius, source, cluster_count, weapon_id); }
void MatchController::explode_at(Vec2 position, const WeaponRecord& weapon, ZorpActor* source) { _explosions.explode_at(position, weapon, source); }
void MatchController::show_blast(Vec2 position, double radius, bool light) { _explosions.show_blast(position, radius, light); }
// Goes to the frame loop, unlike the blast functions around it, which belong to the explosion
// part.
void MatchController::show_remote_shot(std::optional<Vec2> at) { _frame_loop.show_remote_shot(at); }
void MatchController::on_mine_triggered(ZorpActor* by) { _explosions.on_mine_triggered(by); }
FirePatch* MatchController::spawn_fire_patch(Vec2 world_pos, double burn_seconds, double patch_radius) { return _explosions.spawn_fire_patch(world_pos, burn_seconds, patch_radius); }

// --- MineSpawner -------------------------------------------------------------------------------

ZorpMine* MatchController::spawn_mine(Vec2 world_pos, const WeaponRecord& weapon, ZorpActor* placer, Vec2 initial_velocity,
                                      bool prearmed) { return _mines.spawn_mine(world_pos, weapon, placer, initial_velocity, prearmed); }
int MatchController::_spawn_landscape_mines(const SchemeRecord& scheme) { return _mines.spawn_landscape_mines(scheme); }

// --- weapon host ---------------------------------------------------------------------------------

void MatchController::hide_aim_reticle() {
    // Does nothing while there is no reticle node. Only the drawing is hidden: the aim point and
    // the mark flags in MatchAiming stay as they are, so hiding the reticle does not cancel a
    // mark.
    if (AimReticle* r = _reticle_node.get()) r->hide();
}

// The size in world units, with one terrain pixel counted as one unit. The terrain's image decides
// when there is one; otherwise the configured terrain_size stands in.
Vec2 MatchController::weapon_world_size() const {
    const PixelTerrain* t = _terrain.get();
    // The null test must come before has_image(), since the terrain can be missing altogether. An
    // image of 2400 by 900 pixels gives {2400.0, 900.0}, and terrain_size is then not read.
    if (t != nullptr && t->has_image()) return {static_cast<double>(t->width()), static_cast<double>(t->height())};
    return {static_cast<double>(terrain_size.x), static_cast<double>(terrain_size.y)};
}

// A tool spent ammo: the top bar and an open weapon panel show the new stock.
void MatchController::tool_refresh_ammo() {
    // Runs whether or not there is a view; only the weapon panel's refresh below depends on one.
    _update_hud();
    if (MatchView* v = view()) v->refresh_weapon_panel();
}

// --- WorldSpawners ----------------------------------------------------------------------------

void MatchController::activate_tool(std::unique_ptr<ZorpTool> tool, ZorpActor& zorp, const WeaponRecord& weapon) { _world.activate_tool(std::move(tool), zorp, weapon); }
// The counterpart of activate_tool(), which takes the tool as a unique_ptr and moves it on. The
// caller gives up ownership there and has to end the tool's use through the match.
void MatchController::release_tool(bool end_turn) { _world.release_tool(end_turn); }
void MatchController::on_channel_tool_finished() { _world.on_channel_tool_finished(); }
void MatchController::start_earthquake(ZorpActor* source) { _world.start_earthquake(source); }
void MatchController::_quake_shove_world(double bias, double strength) { _world._quake_shove_world(bias, strength); }

// --- CrateDrops --------------------------------------------------------------------------------

void MatchController::_maybe_drop_crate() { _crate_drops._maybe_drop_crate(); }
SupplyCrate* MatchController::_spawn_crate_at(Vec2 position, CrateType type, int team_lock, bool resting) { return _crate_drops._spawn_crate_at(position, type, team_lock, resting); }
SupplyCrate* MatchController::spawn_objective_crate() { return _crate_drops.spawn_objective_crate(); }
void MatchController::_on_crate_picked(SupplyCrate* crate, ZorpActor* zorp) { _crate_drops._on_crate_picked(crate, zorp); }
void MatchController::_rise_water(double delta) { _crate_drops._rise_water(delta); }
void MatchController::hand_on_water_line(double y) { _crate_drops.hand_on_water_line(y); }
// This and the next three functions are served by the crate part although they concern the whole
// match: _update_hud(), for one, is also what tool_refresh_ammo() relies on. Look there when
// changing them.
void MatchController::_say(ZorpActor* zorp, const std::string& event) { _crate_drops._say(zorp, event); }
void MatchController::_update_hud() { _crate_drops._update_hud(); }
std::string MatchController::_team_health_summary() const { return _crate_drops._team_health_summary(); }
void MatchController::_play_weapon_action_anim(ZorpActor* zorp, const std::string& weapon_id) { _crate_drops._play_weapon_action_anim(zorp, weapon_id); }

// --- TurnHooks ---------------------------------------------------------------------------------

void MatchController::_on_turn_started(Node* node) {
    // The hooks run before the event, so listeners of turn_begun find the turn already set up by
    // them.
    _turn_hooks._on_turn_started(node);
    // The node arrives as a plain Node. If it is null or not a ZorpActor the cast gives null and
    // no event goes out, though the hooks above have run by then.
    if (auto* z = dynamic_cast<ZorpActor*>(node)) events.turn_begun.emit(z);
}
void MatchController::_on_retreat(double seconds) { _turn_hooks._on_retreat(seconds); }
// Takes the same path as a turn started by the rules, so the hooks run and turn_begun is emitted
// too. The reference rules out a null creature, and the cast back to ZorpActor succeeds.
void MatchController::show_turn_begun(ZorpActor& active) { _on_turn_started(&active); }
void MatchController::_on_sudden_death() { _turn_hooks._on_sudden_death(); }
void MatchController::_on_turn_ended(Node* node) { _turn_hooks._on_turn_ended(node); }

// --- MatchDeaths -------------------------------------------------------------------------------

void MatchController::_on_zorp_died(ZorpActor* z) {
    // The deaths part handles the creature before creature_died is emitted, so listeners see the
    // match after that handling. Keep the order if either line is changed.
    _deaths._on_zorp_died(z);
    events.creature_died.emit(z);
}
void MatchController::note_attacker(ZorpActor* target, int team_id, ZorpActor* source) { _deaths.note_attacker(target, team_id, source); }
void MatchController::_try_prompt_local_elimination() { _deaths._try_prompt_local_elimination(); }
int MatchController::_team_living_count(int team_id) const { return _deaths._team_living_count(team_id); }
int MatchController::_surviving_team_count_except(int team_id) const { return _deaths._surviving_team_count_except(team_id); }
void MatchController::_show_local_elimination_card() { _deaths._show_local_elimination_card(); }
void MatchController::watch_after_elimination() { _deaths._on_elimination_watch(); }
void MatchController::leave_after_elimination() { _deaths._on_elimination_leave(); }

// --- MatchEnd ----------------------------------------------------------------------------------

void MatchController::_on_match_over(int winner_id) {
    // The end part goes first and returns nothing that is looked at here, so match_over is emitted
    // whichever way it handled the end.
    _end._on_match_over(winner_id);
    events.match_over.emit(winner_id);
}
void MatchController::_present_match_results(int winner_id, const std::string& title, const std::string& subtitle,
                                             bool player_won) { _end._present_match_results(winner_id, title, subtitle, player_won); }
void MatchController::complete_mission(const std::string& text) { _end.complete_mission(text); }
void MatchController::continue_after_results() { _end._on_results_continue(); }
int MatchController::_local_player_team_id() const { return _end._local_player_team_id(); }
std::string MatchController::_team_name(int team_id) const { return _end._team_name(team_id); }
std::vector<std::string> MatchController::_build_match_awards() const { return _end._build_match_awards(); }
// Takes finished award lines in place of ones worked out on the spot. The list is moved into the
// end part, so a caller that no longer needs its copy can move it in as well.
void MatchController::take_match_awards(std::vector<std::string> awards) { _end.take_given_awards(std::move(awards)); }

// --- what the turn machine and the creatures ask -----------------------------------------------

PixelTerrain* MatchController::match_terrain() const { return _terrain.get(); }

// The same pointer as wind() returns, just as match_terrain() matches terrain(). Both names must
// keep reading the same member, or callers would see different objects.
WindService* MatchController::match_wind_service() const { return _wind.get(); }

// --- helpers -----------------------------------------------------------------------------------

Game* MatchController::_game() const { return services::game(*this); }

// Looks the log service up on each call and keeps no pointer to it. When there is none, the line
// goes to the engine's log, so a message is not lost.
void MatchController::_log_info(std::string_view tag, std::string_view text) const {
    if (DebugLog* log = services::debug_log(*this))
        log->info(tag, text);
    else
        engine_log(LogLevel::Info, tag, text);
}

// Works like _log_info(), with the warning level kept on both paths.
void MatchController::_log_warn(std::string_view tag, std::string_view text) const {
    if (DebugLog* log = services::debug_log(*this))
        log->warn(tag, text);
    else
        engine_log(LogLevel::Warning, tag, text);
}

// Without a view the banner is dropped, not stored for later, so rules must not depend on its
// having been shown.
void MatchController::_flash(const std::string& text, double seconds, Color color) const {
    if (MatchView* v = view()) v->flash_banner(text, seconds, color);
}

// Stays silent when there is no audio service, so callers can ask for a sound without testing for
// one.
void MatchController::_play_sfx(const std::string& key, double pitch) const {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx(key, pitch);
}

void MatchController::_play_music(const std::string& key) const {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_music(key);
}

}  // namespace zorps
