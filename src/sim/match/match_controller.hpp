#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/color.hpp"
#include "engine/core/random.hpp"
#include "engine/core/vec2.hpp"
#include "engine/scene/node2d.hpp"
#include "engine/scene/node_ref.hpp"
#include "engine/scene/signal.hpp"
#include "engine/scene/task.hpp"
#include "services/scheme_record.hpp"
#include "services/team_record.hpp"
#include "sim/maps/layout_record.hpp"
#include "sim/terrain/pixel_terrain.hpp"
#include "sim/match/spawn_roster_entry.hpp"
#include "sim/terrain/spawn_spot.hpp"
#include "sim/maps/theme_record.hpp"
#include "sim/match/crate_drops.hpp"
#include "sim/match/made_face.hpp"
#include "sim/match/match_companion.hpp"
#include "sim/match/match_link.hpp"
#include "sim/match/match_link_host.hpp"
#include "sim/match/match_mode_host.hpp"
#include "sim/match/match_opponent.hpp"
#include "sim/match/match_view.hpp"
#include "sim/match/match_view_host.hpp"
#include "sim/match/explosion_routine.hpp"
#include "sim/match/match_aiming.hpp"
#include "sim/match/match_deaths.hpp"
#include "sim/match/match_end.hpp"
#include "sim/match/match_firing.hpp"
#include "sim/match/match_frame_loop.hpp"
#include "sim/match/match_input.hpp"
#include "sim/match/match_results.hpp"
#include "sim/match/match_spawning.hpp"
#include "sim/match/match_startup.hpp"
#include "sim/match/match_steering.hpp"
#include "sim/match/match_teams.hpp"
#include "sim/match/mine_spawner.hpp"
#include "sim/match/shot_spawner.hpp"
#include "sim/match/turn_hooks.hpp"
#include "sim/match/turn_machine_host.hpp"
#include "sim/match/world_spawners.hpp"
#include "sim/match/zorp_match_hooks.hpp"
#include "sim/tools/tool_host.hpp"
#include "weapons/weapon_host.hpp"
#include "weapons/weapon_runtime.hpp"
#include "sim/match/match_events.hpp"

namespace zorps {

class AimReticle;
class CameraFX;
class EnergyBall;
class FirePatch;
class Game;
class Projectile;
class SoftProps;
class SpawnPlaceGhost;
class TurnMachine;
class WaterPlane;
class WeatherFX;
class WindService;
class SupplyCrate;
class WorldBackdrop;
class ZorpActor;
class ZorpMine;
class ZorpTool;
struct InputEvent;

namespace testing {
struct MatchProbe;
}

// The root of the match scene and the hub of a match. When it enters the tree it builds every
// match object in a fixed order, then the turn machine runs the turns.
//
// How the hub is put together (follow this when adding to it):
// - Each concern of the match is a part: a plain class in its own file under src/sim/match
//   (MatchStartup, MatchTeams, MatchSpawning, MatchAiming, MatchFrameLoop, MatchInput,
//   MatchSteering, MatchFiring, TurnHooks, MatchDeaths, MatchEnd, ...) that owns that concern's
//   state, private, and its algorithms. A part is made with the controller and lives exactly as
//   long as it.
// - Each kind of caller sees a face of its own: weapons and world objects WeaponHost, tools
//   ToolHost, the turn machine TurnMachineHost, creatures ZorpMatchHooks, the view
//   MatchViewHost, the online bridge MatchLinkHost, the modes MatchModeHost; the public
//   operations below are the few every caller shares. Each forwards to the part that owns it,
//   in one line in match_controller.cpp. This file holds no algorithm.
// - Everything else is private. Parts are friends: a part reaches the match objects
//   (`_mc._terrain`, `_mc._camera`, ...), the shared helpers and the other parts' methods
//   (`_mc._aiming.strike_targeting()`) through its `_mc`; it never writes another part's state.
//   Tests reach the private side through testing::MatchProbe.
// - A new part is: its header and source, one `friend class`, one member below, and the
//   operations it adds to a face.
class MatchController : public Node2D,
                        public TurnMachineHost,
                        public ZorpMatchHooks,
                        public WeaponHost,
                        public ToolHost,
                        public MatchViewHost,
                        public MatchLinkHost,
                        public MatchModeHost {
public:
    static constexpr const char* SCENE_PATH = "scenes/match/match";
    static constexpr double INTRO_DROP_HEIGHT = 110.0;
    static constexpr double FLOOR_OFFSET = 18.0;
    static constexpr double PLACE_SPACING = 36.0;
    static constexpr int MAX_INTERLEAVED_PER_TEAM = 33;
    static constexpr double DROP_WAIT_MAX = 1.55;
    static constexpr double DROP_WAIT_MIN = 0.4;
    static constexpr double TOUR_ZOOM = 1.14;
    static constexpr double TOUR_SPEED = 700.0;
    static constexpr Color PLACE_BANNER_COLOR{0.55, 0.95, 0.75};
    static constexpr Color PLACE_REFUSED_COLOR{1.0, 0.45, 0.35};
    static constexpr Color PLACE_DONE_COLOR{0.7, 1.0, 0.55};
    static constexpr Color PLACE_NO_TEAM_COLOR{0.45, 0.95, 0.55, 0.9};
    static constexpr Vec2 NO_POINT = MatchAiming::NO_POINT;
    static constexpr const char* FALLBACK_WEAPONS[5] = {"spore_bazooka", "culture_grenade", "serum_shotgun",
                                                        "pilus_rope", "skip_go"};

    // What an objective event carries besides its name.
    struct ObjectiveData {
        int team_id = -1;         // "turn_ended"
        int source_team_id = -1;  // "enemy_killed"
        MatchController* match = nullptr;
    };

    MatchController();
    ~MatchController() override;

    // Puts the match scene into the screen registry ("scenes/match/match"): a fresh controller
    // as its root. Called once at start-up, before any match starts.
    static void register_screen();
    // Starts a local match of the player's team against `team_count` - 1 computer teams, set
    // up as the main menu's quick game sets it up (the first roster teams, spawn "sides").
    static void start_quick_local_match(Game& game, int team_count = 2);

    // --- settings of the scene, set before it enters the tree ---
    std::string scheme_id = "intermediate";
    PixelTerrain::IntSize terrain_size{3600, 900};
    // Each start-up step reports its name here as it runs (tests, diagnostics).
    std::function<void(std::string_view)> _trace;

    Signal<const std::string&, const ObjectiveData&> objective_updated;
    // What happened, for the players and companions of the match.
    MatchEvents events;

    // --- the match objects (none until the start-up made them) ---
    PixelTerrain* terrain() const;
    WindService* wind() const;
    CameraFX* camera() const;
    // The players and companions of the match, each null unless the layer above registered its
    // maker (MadeFace<Face>::set_maker): what shows the match (made at start-up), the computer
    // opponent (made with the turn machine), the link to other machines (made online once the
    // creatures stand) and the companion, an online session's or the mode's (made first).
    MatchView* view() const { return _view.get(); }
    MatchOpponent* opponent() const { return _opponent.get(); }
    MatchLink* link() const { return _link.get(); }
    MatchCompanion* companion() const { return _companion.get(); }
    // What the online bridge and the modes may ask besides the operations below.
    MatchLinkHost& link_host() { return *this; }
    MatchModeHost& mode_host() { return *this; }
    TurnMachine* turn_machine() const;
    WeaponRuntime& weapon_runtime() { return _weapon_runtime; }
    const WeaponRuntime& weapon_runtime() const { return _weapon_runtime; }
    WeatherFX* weather() const;
    WaterPlane* water_plane() const;

    // --- match state ---
    const std::vector<TeamRecord>& match_teams() const { return _teams.match_teams(); }
    const std::string& selected_weapon_id() const { return _aiming.selected_weapon_id(); }
    void set_selected_weapon_id(std::string weapon_id) { _aiming.select_weapon(std::move(weapon_id)); }
    int match_winner_id() const { return _end.match_winner_id(); }
    // The weapon each team last chose or fired.
    const std::map<int, std::string>& selected_weapon_by_team() const { return _aiming.selected_weapon_by_team(); }
    bool homing_armed() const { return _aiming.homing_armed(); }
    Vec2 homing_target() const { return _aiming.homing_target(); }
    // What the results show once they are presented (winner -2 before).
    const MatchResults& match_results() const { return _end.results(); }
    bool results_shown() const { return _end.results_shown(); }
    Vec2 aim_reticle_world() const { return _aiming.aim_reticle_world(); }
    void set_aim_reticle_world(Vec2 world) { _aiming.set_aim_point(world); }
    // Shots still due in the turn's multi-shot sequence; 0 when none runs.
    int turn_shots_left() const { return _firing.turn_shots_left(); }
    // The gameplay stream: drawn by whatever decides the match, read by the state digest.
    RandomNumberGenerator& gameplay_random() { return _rng; }
    const RandomNumberGenerator& gameplay_random() const { return _rng; }
    // True once the whole start-up has run.
    bool startup_finished() const { return _startup.startup_done(); }

    // --- lifecycle ---
    void ready() override;
    void process(double dt) override;
    // Takes the step's intent for the team whose turn it is, before any creature moves.
    void physics_process(double dt) override;
    void unhandled_input(const InputEvent& event) override;

    // --- who steers (MatchSteering): the face of whoever hands the match intents ---
    // Chosen once at start-up: LOCAL, COMPUTER, REMOTE or REPLAY.
    Steering steering_of(int team_id) const { return _steering.steering_of(team_id); }
    // The source of every team of that kind (the local input, the computer opponent); REMOTE
    // and REPLAY teams take the fed intents unless given a source of their own.
    // A source living in a node names it as `keeper`, and is forgotten with it.
    void set_intent_source(Steering kind, IntentSource* source, Node* keeper = nullptr) {
        _steering.set_source(kind, source, keeper);
    }
    // One team's own source in place of its kind's (null gives the kind's back).
    void set_team_intent_source(int team_id, IntentSource* source) { _steering.set_team_source(team_id, source); }
    void forget_intent_source(IntentSource* source) { _steering.forget_source(source); }
    // The seam of the online bridge and of asynchronous replays: intents queued per team, taken
    // one a step while that team's turn is open.
    void feed_intent(int team_id, const PlayerIntent& intent) { _steering.fed().feed(team_id, intent); }
    IntentQueue& fed_intents() { return _steering.fed(); }
    Signal<int, const PlayerIntent&>& intent_taken() { return _steering.intent_taken(); }
    // A strike, teleport or homing mark is being placed.
    bool in_mark_mode() const { return _aiming.in_mark_mode(); }

    // --- the creatures ---
    // The creature whose turn it is, null between turns.
    ZorpActor* active_creature() const;
    // Every creature of the match, fallen ones too, in the order they were fielded.
    std::vector<ZorpActor*> creatures() const;
    // The HUD's tip names that weapon (the computer's choice, shown without the player's marks).
    void show_weapon_tip(const std::string& weapon_id) { _sync_weapon_tip(weapon_id); }

    // --- what steers a creature by itself (the computer opponent, replays) ---
    // The firing entry of a steerer that names its weapon; ignored (false) unless `zorp` is the
    // active creature in ACTIVE. True when the shot was accepted.
    bool fire_ai_weapon(ZorpActor* zorp, const std::string& weapon_id, double charge);
    // Locks a homing target.
    void arm_homing_target(Vec2 world_pos);

    // --- the faces the match hands its weapons, world objects and tools ---
    WeaponHost& weapon_host() { return *this; }
    ToolHost& tool_host() { return *this; }

private:
    // --- world spawners, tool hosting and the earthquake ---
    // The live tool of the turn, null when none (a freed tool is none).
    Node* active_tool() const override { return _world.active_tool(); }
    void activate_tool(std::unique_ptr<ZorpTool> tool, ZorpActor& zorp, const WeaponRecord& weapon) override;
    void release_tool(bool end_turn = false) override;
    void on_channel_tool_finished() override;
    void start_earthquake(ZorpActor* source = nullptr) override;

    // --- crates, water and the HUD feed ---
    // The water line becomes `y` for the terrain, every creature and crate, the water and the weather.
    void hand_on_water_line(double y) override;

    // --- deaths and elimination ---
    void note_attacker(ZorpActor* target, int team_id, ZorpActor* source = nullptr) override;

    // --- firing ---
    void begin_hitscan_spray(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir) override;
    void begin_kamikaze_dive(ZorpActor& zorp, const WeaponRecord& weapon, Vec2 aim_dir) override;

    // --- shells and instant shots ---
    Projectile* spawn_weapon_projectile(ZorpActor& firer, const WeaponRecord& weapon, double charge, Vec2 aim_dir,
                                        bool lobbed = false) override;
    Projectile* spawn_strike_projectile(ZorpActor* firer, const WeaponRecord& weapon, Vec2 sky_point,
                                        Vec2 initial_velocity) override;
    void fire_hitscan(ZorpActor* firer, Vec2 aim_dir, const WeaponRecord& weapon, bool spray_pellet = false) override;

    // --- blasts ---
    void explode_at(Vec2 position, const WeaponRecord& weapon, ZorpActor* source = nullptr) override;
    void on_mine_triggered(ZorpActor* by) override;
    FirePatch* spawn_fire_patch(Vec2 world_pos, double burn_seconds = 18.0, double patch_radius = 22.0);

    // --- mines ---
    ZorpMine* spawn_mine(Vec2 world_pos, const WeaponRecord& weapon, ZorpActor* placer, Vec2 initial_velocity = {},
                         bool prearmed = false) override;

    // --- what weapons and match objects ask (WeaponHost) ---
    Node& world_host_node() override { return *this; }
    PixelTerrain* world_terrain() const override { return terrain(); }
    CameraFX* world_camera() const override { return camera(); }
    TurnMachine* world_turn_machine() const override { return turn_machine(); }
    RandomSource& world_random() override { return _rng; }
    MatchView* weapon_view() const override { return view(); }
    Vec2 weapon_aim_point() const override { return _aiming.aim_reticle_world(); }
    void hide_aim_reticle() override;
    Vec2 weapon_world_size() const override;
    bool world_fire_held() const override { return _steering.last_intent().fire_held; }
    // The warp and the girder preview (MatchAiming).
    bool perform_teleport(ZorpActor& zorp) override;
    void begin_girder_placement() override;

    // --- what tools ask (ToolHost) ---
    Node& tool_host_node() override { return *this; }
    CameraFX* tool_camera() const override { return camera(); }
    WindService* tool_wind() const override { return wind(); }
    WeaponRuntime* tool_weapon_runtime() override { return &_weapon_runtime; }
    MatchView* tool_view() const override { return view(); }
    RandomSource& tool_random() override { return _rng; }
    bool tool_turn_runs_itself() const override { return _is_ai_turn_active(); }
    void tool_note_attacker(ZorpActor* target, int team_id, ZorpActor* source) override {
        note_attacker(target, team_id, source);
    }
    void tool_spawn_fire_patch(Vec2 world_pos, double burn_seconds, double patch_radius) override {
        spawn_fire_patch(world_pos, burn_seconds, patch_radius);
    }
    void tool_refresh_ammo() override;

    // --- what the turn machine and the creatures ask ---
    bool should_hold_settle() override;
    RandomSource& turn_random() override { return _rng; }
    std::optional<int> opening_team() const override {
        return _companion.get() != nullptr ? _companion.get()->opening_team() : std::nullopt;
    }
    PixelTerrain* match_terrain() const override;
    WindService* match_wind_service() const override;

    // --- what the view asks (MatchViewHost) ---
    void select_weapon(const std::string& weapon_id) override { _on_weapon_selected(weapon_id); }
    void move_aim(Vec2 delta) override;
    void focus_active_creature() override;
    void cancel_mark() override;
    void zoom_by_steps(double steps) override;
    void zoom_to(double amount) override;
    void continue_after_results() override;
    void watch_after_elimination() override;
    void leave_after_elimination() override;
    void leave_match() override;

    // --- what the online bridge asks (MatchLinkHost) ---
    Vec2 clamp_aim(Vec2 point) const override { return _clamp_aim(point); }
    void end_match(int winner_id) override { _on_match_over(winner_id); }
    void set_match_winner_id(int winner_id) override { _end.set_match_winner_id(winner_id); }
    void show_turn_begun(ZorpActor& active) override;
    void show_retreat(double seconds) override { _on_retreat(seconds); }
    void take_match_awards(std::vector<std::string> awards) override;
    void show_blast(Vec2 position, double radius, bool light) override;
    void show_remote_shot(std::optional<Vec2> at) override;

    // --- what the modes ask (MatchModeHost) ---
    SchemeRecord match_scheme() override { return _resolved_scheme(); }
    Vec2 spawn_position(int index, int total) const override { return _spawn_position(index, total); }
    void handle_death(ZorpActor* zorp) override { _on_zorp_died(zorp); }
    SupplyCrate* place_crate(Vec2 position, CrateType type, int team_lock, bool resting) override {
        return _spawn_crate_at(position, type, team_lock, resting);
    }
    SupplyCrate* spawn_objective_crate() override;
    nlohmann::json& mission_flags() override { return _mission_flags; }
    void set_selected_weapon_by_team(std::map<int, std::string> table) override {
        _aiming.set_selected_weapon_by_team(std::move(table));
    }
    void complete_mission(const std::string& text) override;

    // The operations the parts share with each other, none of them a caller's.
    Vec2 _spawn_position(int index, int total) const;
    Vec2 _clamp_aim(Vec2 p) const;
    Vec2 _screen_to_world(Vec2 screen) const;
    // After every carve: mines near it re-check their footing, creatures caught in the ground are freed.
    void _on_terrain_carved(Vec2 at, double radius);
    void _configure_mode();
    bool _human_controls_active_zorp() const;
    bool _is_ai_turn_active() const;
    bool _team_is_ai(int team_id) const;
    std::string _resolve_spawn_mode() const;
    std::vector<SpawnRosterEntry> _build_spawn_roster() const;
    SchemeRecord _resolved_scheme();
    Task<void> _spawn_teams_async();
    void _spawn_roster_at_spots(const std::vector<SpawnRosterEntry>& roster, const std::vector<SpawnSpot>& spots,
                                bool classic_sides);
    ZorpActor* _spawn_zorp_entry(const SpawnRosterEntry& entry, const std::optional<SpawnSpot>& spot,
                                 bool classic_sides = false, bool seat_now = false);
    std::vector<SpawnRosterEntry> _interleave_roster_by_team(const std::vector<SpawnRosterEntry>& roster) const;
    void _banner_placement();
    void _update_placement(double dt);
    bool _handle_placement_input(const InputEvent& event);
    void _release_intro_drops(bool snap_to_floor);
    int _living_zorp_count() const;
    void _arm_match_drown(bool enabled);
    void _ensure_living_roster_or_rescue();
    Task<void> _camera_pan_to(Vec2 point, double zoom, double duration);
    // The living creatures of "zorps".
    std::vector<ZorpActor*> _living_zorps() const;
    void _on_weapon_selected(const std::string& weapon_id);
    void _sync_weapon_tip(const std::string& weapon_id);
    bool _teleport_space_ok(Vec2 stand, const ZorpActor* ignore_zorp) const;
    void _quake_shove_world(double bias, double strength);
    void _maybe_drop_crate();
    SupplyCrate* _spawn_crate_at(Vec2 position, CrateType type, int team_lock, bool resting = false);
    void _say(ZorpActor* zorp, const std::string& event);
    // The top bar: who plays, the clock, the wind, the weapon, every team's health.
    void _update_hud();
    std::string _team_health_summary() const;
    void _on_turn_started(Node* zorp);
    void _on_retreat(double seconds);
    void _on_zorp_died(ZorpActor* zorp);
    void _show_local_elimination_card();
    void _on_match_over(int winner_id);
    int _local_player_team_id() const;
    std::string _team_name(int team_id) const;
    // The one firing entry: local release, confirmed marks, remote and replayed shots. True when
    // the shot was accepted (and spent); false when nothing happened.
    bool _fire_selected(ZorpActor* zorp, double charge);
    void _on_projectile_exploded(Vec2 position, double damage, double radius, ZorpActor* source = nullptr,
                                 int cluster_count = 0, const std::string& weapon_id = "");
    void _log_warn(std::string_view tag, std::string_view text) const;
    void _flash(const std::string& text, double seconds, Color color = Color{1.0, 0.95, 0.35}) const;
    Task<void> _run_start_up();
    LayoutRecord _pick_match_layout();
    std::string _pick_match_weather(const ThemeRecord& theme);
    // Hides the reveal: a headless display, the web build.
    bool _reveal_allowed() const;
    // A player's intents steer the active creature (local, remote or replay), not the computer.
    bool _player_controls_active_zorp() const { return _teams._player_controls_active_zorp(); }
    // The match team with that id, an empty record when none.
    TeamRecord _team_data(int team_id) const;
    // The raw scheme of scheme_id (no match terms).
    SchemeRecord _raw_scheme() const;
    // This machine's rules decide the match, as its companion answers (all but an online client).
    bool _decides_match() const;
    std::vector<SpawnSpot> _classic_side_spots(const std::vector<SpawnRosterEntry>& roster);
    static int _count_cave_spots(const std::vector<SpawnSpot>& spots);
    Task<void> _run_pick_placement(std::vector<SpawnRosterEntry> roster);
    void _ensure_place_ghost();
    void _teardown_placement();
    std::optional<SpawnSpot> _resolve_place_pad(Vec2 world_point) const;
    bool _placement_spot_ok(Vec2 stand, bool cavern) const;
    void _commit_placement_pad(const SpawnSpot& pad);
    void _place_current_random();
    std::vector<SpawnSpot> _nudge_spots_from_zorps(const std::vector<SpawnSpot>& spots) const;
    void _update_free_camera_pan(double dt);
    Task<void> _play_battlefield_reveal();
    void _build_aim_reticle();
    // The screen position of the pointer (the camera's viewport), (0, 0) without a camera.
    Vec2 _pointer_screen() const;
    void _remember_team_weapon(int team_id, const std::string& weapon_id);
    std::string _weapon_for_team(int team_id);
    // The ammo the HUD's weapon panel shows: the active team's, else the first match team's.
    int _ammo_for_panel(const std::string& weapon_id) const;
    void _request_camera_recenter(bool snap = true);
    bool _handle_camera_zoom_input(const InputEvent& event);
    bool _handle_camera_drag_input(const InputEvent& event);
    bool _is_pointer_over_blocking_ui() const;
    void _apply_user_zoom_steps(double steps);
    void _on_crate_picked(SupplyCrate* crate, ZorpActor* zorp);
    void _rise_water(double delta);
    void _play_weapon_action_anim(ZorpActor* zorp, const std::string& weapon_id);
    void _on_sudden_death();
    void _on_turn_ended(Node* zorp);
    void _try_prompt_local_elimination();
    int _team_living_count(int team_id) const;
    int _surviving_team_count_except(int team_id) const;
    void _present_match_results(int winner_id, const std::string& title, const std::string& subtitle,
                                bool player_won);
    std::vector<std::string> _build_match_awards() const;
    void _lock_firer(ZorpActor* zorp);
    // The first solid point along the ray within reach, NO_POINT when none.
    Vec2 _hitscan_terrain_point(Vec2 origin, Vec2 dir, double reach) const;
    // The live shell most worth watching, null when none flies.
    Projectile* _best_projectile_to_follow() const;
    // The prearmed mines of the match start; gives how many were placed.
    int _spawn_landscape_mines(const SchemeRecord& scheme);
    Game* _game() const;
    void _log_info(std::string_view tag, std::string_view text) const;
    void _play_sfx(const std::string& key, double pitch = 1.0) const;
    void _play_music(const std::string& key) const;

    friend class MatchStartup;
    friend class MatchTeams;
    friend class MatchSpawning;
    friend class MatchAiming;
    friend class MatchFrameLoop;
    friend class MatchInput;
    friend class MatchSteering;
    friend class MatchFiring;
    friend class ShotSpawner;
    friend class ExplosionRoutine;
    friend class MineSpawner;
    friend class TurnHooks;
    friend class MatchDeaths;
    friend class MatchEnd;
    friend class WorldSpawners;
    friend class CrateDrops;
    friend struct testing::MatchProbe;

    void _step(std::string_view name) const {
        if (_trace) _trace(name);
    }
    // The start-up must end as soon as the scene is on its way out.
    bool _leaving() const { return is_queued_for_deletion() || !is_inside_tree(); }

    // The match objects, each made once by the start-up.
    NodeRef<PixelTerrain> _terrain;
    NodeRef<WindService> _wind;
    NodeRef<CameraFX> _camera;
    MadeFace<MatchView> _view;
    MadeFace<MatchOpponent> _opponent;
    MadeFace<MatchLink> _link;
    MadeFace<MatchCompanion> _companion;
    NodeRef<TurnMachine> _turn_machine;
    WeaponRuntime _weapon_runtime;
    NodeRef<AimReticle> _reticle_node;
    NodeRef<WorldBackdrop> _backdrop;
    NodeRef<WeatherFX> _weather;
    NodeRef<WaterPlane> _water_plane;
    NodeRef<SoftProps> _soft_props;

    // Match state no single part owns.
    // The match's one seeded gameplay stream: layouts, spawns, crates, mines, the wind, the turn
    // order, weapons' spreads, world objects, tools and the computer opponent all draw from it,
    // in tick order. Looks and sounds never do (they draw from cosmetic_random()).
    RandomNumberGenerator _rng;
    nlohmann::json _mission_flags = nlohmann::json::object();

    // The parts, in the order they are made.
    MatchStartup _startup{*this};
    MatchTeams _teams{*this};
    MatchSpawning _spawning{*this};
    MatchAiming _aiming{*this};
    MatchFrameLoop _frame_loop{*this};
    MatchInput _input{*this};
    MatchSteering _steering{*this};
    MatchFiring _firing{*this};
    ShotSpawner _shots{*this};
    ExplosionRoutine _explosions{*this};
    MineSpawner _mines{*this};
    TurnHooks _turn_hooks{*this};
    MatchDeaths _deaths{*this};
    MatchEnd _end{*this};
    WorldSpawners _world{*this};
    CrateDrops _crate_drops{*this};
};

}  // namespace zorps
